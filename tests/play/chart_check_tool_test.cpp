// tembral-chartcheck as a level designer runs it: a click track with known onsets against a
// chart with known offsets (one note 40 ms late), a chart played 100 ms late, and the exit
// status 2 with the chart reader's and the sound layer's own messages for what cannot be read.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "click_track.h"
#include "platform/snd_wav.h"

namespace fs = std::filesystem;

namespace {

struct ToolRun
{
  int status = -1;
  std::string out;  // standard output and standard error together
};

ToolRun RunTool(const std::string& args)
{
  ToolRun run;
  const std::string cmd = std::string(TEMBRAL_CHARTCHECK) + " " + args + " 2>&1";
  FILE* pipe = popen(cmd.c_str(), "r");
  if (!pipe) return run;
  char buf[4096];
  for (size_t n; (n = fread(buf, 1, sizeof buf, pipe)) > 0;) run.out.append(buf, n);
  const int raw = pclose(pipe);
  run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  return run;
}

std::string Quote(const fs::path& p) { return "'" + p.string() + "'"; }

constexpr double FIRST_CLICK = 1.0, CLICK_GAP = 0.5;
constexpr int CLICKS = 20;
constexpr double CHART_OFFSET = 2.0;

struct ChartCheckTool : ::testing::Test
{
  fs::path dir, song, chart;
  void SetUp() override
  {
    dir = fs::temp_directory_path() / ("tembral-chartcheck-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    song = dir / "clicks.wav";
    chart = dir / "clicks_beats.txt";
    ASSERT_TRUE(WriteClickTrack(song, FIRST_CLICK, CLICK_GAP, CLICKS));
  }
  void TearDown() override { fs::remove_all(dir); }

  // One note per click, `late` seconds after it (lanes 1 to 6 in turn), plus the extra records.
  void WriteChart(const std::vector<double>& late, const std::string& extra = "")
  {
    std::ofstream out(chart);
    for (int k = 0; k < CLICKS; ++k) {
      char record[64];
      std::snprintf(record, sizeof record, "%d|%g\n", 1 + k % 6,
                    FIRST_CLICK + CLICK_GAP * k + CHART_OFFSET + late[k]);
      out << record;
    }
    out << extra;
  }
};

// aubio places the attack of a click a few milliseconds before its first sample (about 6 ms
// with these settings, measured), so a distance reads within that of the offset written.
constexpr double DETECTOR_SLACK_MS = 8.0;

double Number(const std::string& text, const std::string& pattern)
{
  std::smatch m;
  if (!std::regex_search(text, m, std::regex(pattern))) {
    ADD_FAILURE() << "no match for " << pattern << " in\n" << text;
    return NAN;
  }
  return std::stod(m[1]);
}

TEST_F(ChartCheckTool, ClickTrackReportsTheLateNoteAndTheSummary)
{
  std::vector<double> late(CLICKS, 0.0);
  late[3] = 0.010;
  late[5] = -0.012;
  late[8] = 0.040;  // lane 3: the only one beyond 30 ms
  late[11] = 0.015;
  late[14] = -0.020;
  // One note before the song's start and one after its end are reported, not checked.
  WriteChart(late, "2|0.5\n4|30\n");
  const ToolRun run = RunTool(Quote(chart) + " " + Quote(song) + " --offset 2");
  EXPECT_EQ(run.status, 0) << run.out;

  std::istringstream lines(run.out);
  std::string line;
  std::vector<std::string> got;
  while (std::getline(lines, line)) got.push_back(line);
  ASSERT_EQ(got.size(), 5u) << run.out;
  EXPECT_EQ(got[0], chart.string() + ": 22 notes, offset 2.000 s (--offset)");
  EXPECT_TRUE(
      std::regex_match(got[1], std::regex(std::regex_replace(song.string(), std::regex("[.]"), "[.]") +
                                          ": 12\\.0 s, 2[01] onsets \\(aubio specflux, threshold 0\\.3\\)")))
      << got[1];
  // The late note: its lane, its chart time as written, late, 40 ms.
  EXPECT_TRUE(std::regex_match(got[2], std::regex("lane 3 at 7\\.040 s: [0-9.]+ ms late"))) << got[2];
  EXPECT_NEAR(Number(got[2], "([0-9.]+) ms late"), 40.0, DETECTOR_SLACK_MS);
  EXPECT_EQ(got[3], "2 notes outside the song (before its start or after its end) are not checked");
  EXPECT_TRUE(std::regex_match(
      got[4],
      std::regex("20 notes: median [0-9.]+ ms from an onset, 95\\.0 % within 30 ms, best offset [0-9.]+ s "
                 "\\(95\\.0 %\\)")))
      << got[4];
  EXPECT_NEAR(Number(got[4], "median ([0-9.]+) ms"), 0.0, DETECTOR_SLACK_MS);
  EXPECT_NEAR(Number(got[4], "best offset ([0-9.]+) s"), CHART_OFFSET, DETECTOR_SLACK_MS / 1000.0);
}

TEST_F(ChartCheckTool, AChartPlayedLateFailsAndItsBestOffsetSaysBy)
{
  WriteChart(std::vector<double>(CLICKS, 0.100));
  const ToolRun run = RunTool(Quote(chart) + " " + Quote(song) + " --offset 2 --tolerance 30");
  EXPECT_EQ(run.status, 1) << run.out;
  EXPECT_NE(run.out.find("lane 1 at 3.100 s: "), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("0.0 % within 30 ms"), std::string::npos) << run.out;
  EXPECT_NEAR(Number(run.out, "best offset ([0-9.]+) s"), CHART_OFFSET + 0.100, DETECTOR_SLACK_MS / 1000.0);
  // A wider tolerance lets it pass.
  EXPECT_EQ(RunTool(Quote(chart) + " " + Quote(song) + " --offset 2 --tolerance 120").status, 0);
}

TEST_F(ChartCheckTool, BadArgumentsAndUnreadableFilesExitWithTwo)
{
  WriteChart(std::vector<double>(CLICKS, 0.0));
  std::ofstream(dir / "not_a_song.mp3") << "ID3? no, just text\n";
  const std::string c = Quote(chart), s = Quote(song);
  struct Case
  {
    std::string args;
    int status;
    std::string says;  // part of the output
  };
  const Case cases[] = {
      {"", 2, "a chart and its song are needed"},
      {c, 2, "a chart and its song are needed"},
      {c + " " + s + " " + s, 2, "one chart and one song only"},
      {c + " " + s + " --speed 2", 2, "unknown option: --speed"},
      {c + " " + s + " --offset", 2, "a value must follow: --offset"},
      {c + " " + s + " --offset two", 2, "not a number: two"},
      {c + " " + s + " --tolerance nan", 2, "not a number: nan"},
      {c + " " + s + " --tolerance 0", 2, "the tolerance must lie in 0 .. 1000 ms"},
      {Quote(dir / "missing_beats.txt") + " " + s, 2,
       "Unable to open file: " + (dir / "missing_beats.txt").string()},
      {Quote(dir) + " " + s, 2, "Unable to open file: " + dir.string()},
      {c + " " + Quote(dir / "missing.mp3"), 2,
       "FMOD error! (5): The sound file was not found or could not be opened."},
      {c + " " + Quote(dir / "not_a_song.mp3"), 2,
       "FMOD error! (6): The file is not a sound format that can be decoded."},
      {"--help", 0, "usage: tembral-chartcheck CHART SONG [--offset S] [--tolerance MS]"},
      {c + " " + s + " --offset 2", 0, "100.0 % within 30 ms"},
  };
  for (const Case& k : cases) {
    const ToolRun run = RunTool(k.args);
    EXPECT_EQ(run.status, k.status) << k.args << "\n" << run.out;
    EXPECT_NE(run.out.find(k.says), std::string::npos) << k.args << "\n" << run.out;
  }
}

// A song without an attack (digital silence) checks nothing, and says so: the chart fails.
TEST_F(ChartCheckTool, ASongWithoutOnsetsFails)
{
  WriteChart(std::vector<double>(CLICKS, 0.0));
  const fs::path silence = dir / "silence.wav";
  const std::vector<int16_t> zeros(48000 * 12, 0);
  snd::WavWriter w;
  ASSERT_TRUE(snd::WavOpen(&w, silence.c_str(), 48000, 1));
  ASSERT_TRUE(snd::WavWrite(&w, zeros.data(), (uint32_t)zeros.size()));
  ASSERT_TRUE(snd::WavClose(&w));
  const ToolRun run = RunTool(Quote(chart) + " " + Quote(silence) + " --offset 2");
  EXPECT_EQ(run.status, 1) << run.out;
  EXPECT_NE(run.out.find(silence.string() + ": 12.0 s without a single onset: no note can be checked"),
            std::string::npos)
      << run.out;
}

// A copy of a shipped chart keeps its level's lead-in, whatever --offset says.
TEST_F(ChartCheckTool, AShippedChartTakesItsOffsetFromTheLevelTable)
{
  const fs::path copy = dir / "formybaby_beats.txt";
  std::ofstream(copy) << "1|1.2\n2|1.7\n";  // clicks at 1.0 and 1.5, played 0.2 s later
  const ToolRun run = RunTool(Quote(copy) + " " + Quote(song) + " --offset 5");
  EXPECT_EQ(run.status, 0) << run.out;
  EXPECT_NE(run.out.find("--offset 5 is not used: " + copy.string() +
                         " is level 1's chart, played 0.2 s after its song"),
            std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find("2 notes, offset 0.200 s (level 1 in the level table)"), std::string::npos)
      << run.out;
}

}  // namespace
