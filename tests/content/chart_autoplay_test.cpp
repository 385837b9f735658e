// Every level chart played through the headless game by the harness's perfect player:
// each note must be hit, and hit deep (3 points), or the chart has notes a player cannot
// make (a lane too busy, a note hidden behind another).
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "play/BeatChart.h"

namespace {

struct LevelRun
{
  const char* state;
  const char* chart;
};

void PrintTo(const LevelRun& run, std::ostream* out) { *out << run.state; }

class ChartAutoplay : public testing::TestWithParam<LevelRun>
{};

std::string RunHarness(const std::string& state, const std::string& script)
{
  const std::string path = testing::TempDir() + "autoplay_" + state + ".txt";
  std::ofstream(path) << script;
  const std::string cmd = "SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy '" TEMBRAL_HARNESS "' --start " +
                          state + " '" + path + "' 2>&1";
  std::string out;
  if (FILE* p = popen(cmd.c_str(), "r")) {
    char buf[512];
    while (fgets(buf, sizeof buf, p)) out += buf;
    pclose(p);
  }
  return out;
}

long Printed(const std::string& out, const std::string& var)
{
  const std::string key = "harness: " + var + "=";
  const size_t at = out.rfind(key);
  return at == std::string::npos ? -1 : std::atol(out.c_str() + at + key.size());
}

TEST_P(ChartAutoplay, EveryNoteIsHitInThePerfectZone)
{
  const LevelRun& run = GetParam();
  const BeatChart chart =
      ReadBeatChart((std::string(TEMBRAL_SOURCE_DIR) + "/game/assets/beats/" + run.chart).c_str());
  const long notes = (long)chart.size() / 2;
  ASSERT_GT(notes, 0);
  // the longest song is 160 s: 10 000 frames at 60 per second before the win screen
  const std::string out = RunHarness(run.state,
                                     "autoplay on\n"
                                     "until STATE_WIN max 12000\n"
                                     "print gMaxCombo gScore gCombo\n");
  EXPECT_EQ(Printed(out, "gMaxCombo"), notes) << out;
  EXPECT_EQ(Printed(out, "gCombo"), notes) << out;
  EXPECT_EQ(Printed(out, "gScore"), 3 * notes) << out;
}

INSTANTIATE_TEST_SUITE_P(
    Levels, ChartAutoplay,
    testing::Values(LevelRun{"STATE_LEVEL1", "formybaby_beats.txt"},
                    LevelRun{"STATE_LEVEL2", "aprilsdance_beats.txt"},
                    LevelRun{"STATE_LEVEL3", "05 - Sonata for Strings in G Major_beats.txt"}),
    [](const testing::TestParamInfo<LevelRun>& info) { return std::string(info.param.state).substr(6); });

}  // namespace
