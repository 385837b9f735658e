// The beat-chart recorder driven through its own callbacks, frame by frame, without a window or
// a song (the channel calls act on a null handle, so the song never pauses here): recording,
// the lead-in, selection, shifting, removal, the appended records and what the chart reader
// makes of them. Each test works in a data folder of its own; the committed beats file is only
// read, and checked to be untouched.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <optional>
#include <random>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "click_track.h"
#include "devtools/ChartEditor.h"
#include "engine/GameStateManager.h"
#include "engine/VXDebug.h"
#include "engine/VXInput.h"
#include "play/BeatChart.h"
#include "play/LevelTable.h"
#include "play/play_test_util.h"
#include "private_mounts.h"

namespace fs = std::filesystem;

namespace {

const fs::path COMMITTED_BEATS =
    fs::path(TEMBRAL_SOURCE_DIR) / "game/assets/beats/formybaby_beats_tutorial.txt";

std::string ReadText(const fs::path& path)
{
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

double Var(const char* name)
{
  double value = 0;
  std::string text;
  EXPECT_TRUE(VXDebugReadVar(name, &value, &text)) << name;
  return value;
}

struct ChartEditorState : ::testing::Test
{
  fs::path startDir, dataDir;
  std::string committedBefore;

  void SetUp() override
  {
    committedBefore = ReadText(COMMITTED_BEATS);
    ASSERT_FALSE(committedBefore.empty());
    startDir = fs::current_path();
    dataDir = fs::temp_directory_path() / ("tembral-editor-" + std::to_string(getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dataDir);
    fs::create_directories(dataDir / "assets/beats");
    fs::current_path(dataDir);
    gFrameTime = 1.0f / 60.0f;
    gGameStateCurr = gGameStateNext = STATE_CHART_EDITOR;
    VXInputReset();
  }

  void TearDown() override
  {
    ChartEditorFree();  // a test that stopped half-way leaves no notes to the next one
    fs::current_path(startDir);
    fs::remove_all(dataDir);
    EXPECT_EQ(ReadText(COMMITTED_BEATS), committedBefore) << "the committed beats file changed";
  }

  static fs::path Beats() { return CHART_EDITOR_BEATS_PATH; }

  static void Frame(std::initializer_list<uint8_t> keys = {})
  {
    KeyFrame(keys);
    ChartEditorUpdate();
  }
  static void Frames(int n, std::initializer_list<uint8_t> keys = {})
  {
    for (int i = 0; i < n; ++i) Frame(keys);
  }
  // One frame with the keys down, one with them up; returns the play clock of the first.
  static float Tap(std::initializer_list<uint8_t> keys)
  {
    Frame(keys);
    const float clock = (float)Var("editor.playTime");
    Frame();
    return clock;
  }
  static void LeadIn()
  {
    while (Var("editor.started") == 0) Frame();
  }
  // Init, the lead-in, then the given lane keys tapped one second apart.
  static std::vector<float> Record(const char* keys)
  {
    ChartEditorInit();
    LeadIn();
    std::vector<float> clocks;
    for (const char* k = keys; *k; ++k) {
      if (k != keys) Frames(58);
      clocks.push_back(Tap({(uint8_t)*k}));
    }
    return clocks;
  }
  static std::vector<std::string> Lines(const std::string& text)
  {
    std::vector<std::string> lines;
    std::stringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
};

TEST_F(ChartEditorState, SongPositionShowsMinutesSecondsAndMilliseconds)
{
  const struct
  {
    unsigned ms;
    const char* text;
  } cases[] = {{65030, "1:5:30"}, {0, "0:0:0"}, {59999, "0:59:999"}, {600000, "10:0:0"}, {3601001, "60:1:1"}};
  for (const auto& c : cases) {
    char text[32];
    ChartEditorFormatSongPosition(c.ms, text, sizeof text);
    EXPECT_STREQ(text, c.text) << c.ms;
  }
}

struct FileCase
{
  const char* name;
  std::optional<std::string> before;  // none: no file yet
  std::vector<float> chartBefore;
};

void PrintTo(const FileCase& c, std::ostream* out) { *out << c.name; }

class ChartEditorAppend : public ChartEditorState, public ::testing::WithParamInterface<FileCase>
{};

// A, D and L three seconds apart: three records, lanes 1, 3 and 6 at 19 s plus the play clock
// of each tap, after whatever the file held, and the chart reader reads every one of them.
TEST_P(ChartEditorAppend, ThreeTapsBecomeThreeRecordsAfterTheFilesOwn)
{
  const FileCase& c = GetParam();
  if (c.before) std::ofstream(Beats(), std::ios::binary) << *c.before;
  ::testing::internal::CaptureStdout();
  ChartEditorInit();
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "formybaby_beats_tutorial loaded\n");
  EXPECT_TRUE(fs::exists(Beats())) << "appending creates a missing file";
  LeadIn();
  const float a = Tap({'A'});
  Frames(178);
  const float d = Tap({'D'});
  Frames(178);
  const float l = Tap({'L'});
  EXPECT_NEAR(d - a, 3.0f, 1e-4);
  EXPECT_NEAR(l - d, 3.0f, 1e-4);
  ChartEditorFree();

  const std::string after = ReadText(Beats());
  const std::string kept = c.before.value_or("");
  ASSERT_EQ(after.substr(0, kept.size()), kept) << "the file's own records stay as they were";
  const std::vector<std::string> added = Lines(after.substr(kept.size()));
  const std::vector<float> clocks = {a, d, l};
  const int lanes[] = {1, 3, 6};
  ASSERT_EQ(added.size(), (!kept.empty() && kept.back() != '\n') ? 4u : 3u) << after;
  EXPECT_NE(after.back(), '\n') << "no line break after the last record";

  BeatChart want = c.chartBefore;
  for (int k = 0; k < 3; ++k) {
    want.push_back((float)lanes[k]);
    want.push_back(clocks[k] + 19.0f);
  }
  const BeatChart chart = ReadBeatChart(Beats().c_str());
  ASSERT_EQ(chart.size(), want.size()) << after;
  for (size_t i = 0; i < want.size(); ++i) EXPECT_NEAR(chart[i], want[i], 1e-4) << "element " << i;
  EXPECT_EQ(ChartEditorNoteCount(), 0) << "written notes are cleared";
}

INSTANTIATE_TEST_SUITE_P(FileEndings, ChartEditorAppend,
                         ::testing::Values(FileCase{"no_final_break", "1|4.5\n3|5.25", {1, 4.5f, 3, 5.25f}},
                                           FileCase{"final_break", "1|4.5\n3|5.25\n", {1, 4.5f, 3, 5.25f}},
                                           FileCase{"crlf", "1|4.5\r\n3|5.25", {1, 4.5f, 3, 5.25f}},
                                           FileCase{"empty", "", {}}, FileCase{"missing", std::nullopt, {}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ChartEditorState, TheTutorialFileTakesTheRecordsAsItIs)
{
  fs::copy_file(COMMITTED_BEATS, Beats());
  const size_t notesBefore = ReadBeatChart(Beats().c_str()).size() / 2;
  Record("ADL");
  ChartEditorFree();
  const BeatChart chart = ReadBeatChart(Beats().c_str());
  ASSERT_EQ(chart.size() / 2, notesBefore + 3);
  EXPECT_EQ(chart[2 * notesBefore], 1.0f);
  EXPECT_EQ(chart[2 * notesBefore + 2], 3.0f);
  EXPECT_EQ(chart[2 * notesBefore + 4], 6.0f);
}

TEST_F(ChartEditorState, KeysInTheLeadInDoNothingButScroll)
{
  ChartEditorInit();
  const uint8_t keys[] = {'A', 'S', 'D', 'J', 'K', 'L', VK_UP, VK_DOWN, VK_DELETE};
  for (uint8_t key : keys) {
    Tap({key});
    Frames(5);
  }
  EXPECT_LT(Var("editor.timer"), 3.0);
  EXPECT_EQ(ChartEditorNoteCount(), 0);
  EXPECT_EQ(ChartEditorMarkerCount(), 0);
  EXPECT_EQ(Var("editor.beatTracker"), 0);
  EXPECT_EQ(Var("editor.playTime"), 0);
  LeadIn();
  Tap({'K'});
  EXPECT_EQ(ChartEditorNoteCount(), 1);
  EXPECT_EQ(ChartEditorNoteLane(0), 5);
  EXPECT_EQ(ChartEditorMarkerCount(), 1);
}

// Page Up never takes the chart or the song position before the song's start (the position
// is unsigned: one millisecond before 0 would be 49 days into the song).
TEST_F(ChartEditorState, PageUpAndDownScrollButNotBeforeTheStart)
{
  ChartEditorInit();  // in the lead-in, where no song clock overrides the chart position
  Frames(10, {VK_PRIOR});
  EXPECT_EQ(Var("editor.timeTracker"), 0.0);
  EXPECT_EQ(Var("editor.songPositionMs"), 0.0);
  Frames(50, {VK_NEXT});
  EXPECT_NEAR(Var("editor.timeTracker"), 0.05, 1e-5);
  EXPECT_EQ(Var("editor.songPositionMs"), 50.0);
  Frames(60, {VK_PRIOR});
  EXPECT_LT(Var("editor.timer"), 3.0);
  EXPECT_EQ(Var("editor.timeTracker"), 0.0);
  EXPECT_EQ(Var("editor.songPositionMs"), 0.0);
}

TEST_F(ChartEditorState, SelectionStaysBetweenTheFirstNoteAndAfterTheLast)
{
  Record("ASD");
  EXPECT_EQ(Var("editor.selectMode"), 1);
  const struct
  {
    uint8_t key;
    int selected;
  } steps[] = {{VK_UP, 1},   {VK_UP, 2},   {VK_UP, 3},   {VK_UP, 3},
               {VK_DOWN, 2}, {VK_DOWN, 1}, {VK_DOWN, 0}, {VK_DOWN, 0}};
  for (const auto& s : steps) {
    Tap({s.key});
    EXPECT_EQ(Var("editor.beatTracker"), s.selected) << (s.key == VK_UP ? "up" : "down");
  }
  // Space puts the selection after the last note.
  Tap({VK_SPACE});
  EXPECT_EQ(Var("editor.beatTracker"), 3);

  // A removed note is skipped both ways.
  Tap({VK_DOWN});
  Tap({VK_DOWN});
  EXPECT_EQ(Var("editor.beatTracker"), 1);
  Tap({VK_RETURN});
  Tap({VK_DELETE});
  EXPECT_EQ(Var("editor.beatTracker"), 0);
  Tap({VK_RETURN});
  Tap({VK_UP});
  EXPECT_EQ(Var("editor.beatTracker"), 2);
  Tap({VK_DOWN});
  EXPECT_EQ(Var("editor.beatTracker"), 0);
}

TEST_F(ChartEditorState, ShiftModeMovesTheSelectedNoteAndStopsAtZero)
{
  ChartEditorInit();
  LeadIn();
  Frame({'J'});  // the first frame of play: a clock of one frame
  ASSERT_EQ(ChartEditorNoteCount(), 1);
  const float t0 = ChartEditorNoteTime(0);
  EXPECT_LT(t0, 0.04f);
  Tap({VK_RETURN});
  EXPECT_EQ(Var("editor.selectMode"), 0);
  EXPECT_EQ(Var("editor.beatTracker"), 0);
  Frame({VK_DOWN});
  EXPECT_NEAR(ChartEditorNoteTime(0), t0 - 0.01f, 1e-6);
  Frames(2, {VK_DOWN});
  EXPECT_GT(ChartEditorNoteTime(0), 0.0f);
  EXPECT_LT(ChartEditorNoteTime(0), 0.01f);
  Frames(2, {VK_DOWN});  // below 0.01: it stops at 0
  EXPECT_EQ(ChartEditorNoteTime(0), 0.0f);
  Frames(10, {VK_UP, VK_CONTROL});
  EXPECT_NEAR(ChartEditorNoteTime(0), 0.01f, 1e-5);
  Frames(10, {VK_UP});
  EXPECT_NEAR(ChartEditorNoteTime(0), 0.11f, 1e-5);
  // Left and Right do nothing.
  Tap({VK_LEFT});
  Tap({VK_RIGHT});
  EXPECT_EQ(ChartEditorNoteLane(0), 4);
  // After the last note nothing is selected: the keys change nothing.
  Tap({VK_SPACE});
  Frames(5, {VK_UP});
  Tap({VK_DELETE});
  EXPECT_NEAR(ChartEditorNoteTime(0), 0.11f, 1e-5);
  EXPECT_EQ(ChartEditorMarkerCount(), 1);
}

TEST_F(ChartEditorState, RemovedNotesAreNotWrittenAndTheLastRecordEndsTheFile)
{
  std::ofstream(Beats(), std::ios::binary) << "2|1.5";
  const std::vector<float> clocks = Record("ASD");
  Tap({VK_RETURN});  // shift mode, the first note selected
  Tap({VK_DELETE});
  EXPECT_EQ(ChartEditorNoteLane(0), 0);
  EXPECT_EQ(Var("editor.beatTracker"), 0);
  EXPECT_EQ(ChartEditorMarkerCount(), 2);
  // A new note takes the removed note's marker slot; the removed note, still selected, is no
  // note to move or remove, so that marker stays.
  const float k = Tap({'K'});
  EXPECT_EQ(ChartEditorMarkerCount(), 3);
  Tap({VK_DELETE});
  Frames(3, {VK_UP});
  EXPECT_EQ(ChartEditorMarkerCount(), 3);
  EXPECT_EQ(ChartEditorNoteTime(0), 0.0f);

  Tap({VK_SPACE});   // after the last note
  Tap({VK_RETURN});  // select mode
  Tap({VK_DOWN});
  Tap({VK_DOWN});
  EXPECT_EQ(Var("editor.beatTracker"), 2);
  Tap({VK_RETURN});
  Tap({VK_DELETE});
  EXPECT_EQ(Var("editor.beatTracker"), 1);
  EXPECT_EQ(ChartEditorMarkerCount(), 2);
  ChartEditorFree();

  char want[64];
  std::snprintf(want, sizeof want, "2|1.5\n2|%g\n5|%g", (double)(clocks[1] + 19.0f), (double)(k + 19.0f));
  EXPECT_EQ(ReadText(Beats()), want);
  EXPECT_EQ(ReadBeatChart(Beats().c_str()).size(), 6u);
}

// A note shifted past its neighbour is written in its time order: the play loop takes a
// chart strictly in file order, so an earlier note after a later one would come late.
TEST_F(ChartEditorState, NotesAreWrittenInTimeOrder)
{
  const std::vector<float> clocks = Record("AS");
  Tap({VK_RETURN});
  Frames(150, {VK_UP});  // the first note 1.5 s on, past the second
  const float moved = ChartEditorNoteTime(0);
  EXPECT_GT(moved, clocks[1]);
  ChartEditorFree();
  const BeatChart chart = ReadBeatChart(Beats().c_str());
  ASSERT_EQ(chart.size(), 4u);
  EXPECT_EQ(chart[0], 2.0f);
  EXPECT_NEAR(chart[1], clocks[1] + 19.0f, 1e-4);
  EXPECT_EQ(chart[2], 1.0f);
  EXPECT_NEAR(chart[3], moved + 19.0f, 1e-4);
}

TEST_F(ChartEditorState, NoMoreThan1024Notes)
{
  ChartEditorInit();
  LeadIn();
  for (int i = 0; i < CHART_EDITOR_NOTE_NUM_MAX + 10; ++i) Tap({'A'});
  EXPECT_EQ(ChartEditorNoteCount(), CHART_EDITOR_NOTE_NUM_MAX);
  EXPECT_EQ(ChartEditorMarkerCount(), CHART_EDITOR_NOTE_NUM_MAX);
  ChartEditorFree();
  EXPECT_EQ(ReadBeatChart(Beats().c_str()).size(), 2u * CHART_EDITOR_NOTE_NUM_MAX);
}

// Each visit starts over (lead-in, clock, selection, mode) and saves its own notes once.
TEST_F(ChartEditorState, ASecondVisitRecordsAndSavesOnce)
{
  std::ofstream(Beats(), std::ios::binary) << "3|2";
  const std::vector<float> first = Record("AS");
  Tap({VK_RETURN});
  ChartEditorFree();
  EXPECT_EQ(ChartEditorMarkerCount(), 0);

  ChartEditorInit();
  EXPECT_EQ(ChartEditorNoteCount(), 0);
  EXPECT_EQ(ChartEditorMarkerCount(), 0);
  EXPECT_EQ(Var("editor.timer"), 0);
  EXPECT_EQ(Var("editor.started"), 0);
  EXPECT_EQ(Var("editor.playTime"), 0);
  EXPECT_EQ(Var("editor.selectMode"), 1);
  LeadIn();
  const float second = Tap({'L'});
  EXPECT_LT(second, 0.1f) << "the clock starts again with the song";
  ChartEditorFree();
  ChartEditorInit();
  ChartEditorFree();  // a visit without notes adds nothing

  char want[96];
  std::snprintf(want, sizeof want, "3|2\n1|%g\n2|%g\n6|%g", (double)(first[0] + 19.0f),
                (double)(first[1] + 19.0f), (double)(second + 19.0f));
  EXPECT_EQ(ReadText(Beats()), want);
}

// A file that cannot be opened is reported; the notes stay, with their markers on the next
// visit, and are saved once it can be written.
TEST_F(ChartEditorState, AnUnwritableFileIsReportedAndTheNotesKept)
{
  fs::remove_all(dataDir / "assets/beats");
  ::testing::internal::CaptureStdout();
  ChartEditorInit();
  EXPECT_EQ(::testing::internal::GetCapturedStdout(),
            "Unable to open file ./assets/beats/formybaby_beats_tutorial.txt: the recorded notes cannot be "
            "saved\n");
  LeadIn();
  Tap({'A'});
  Tap({'D'});
  ::testing::internal::CaptureStdout();
  ChartEditorFree();
  EXPECT_EQ(
      ::testing::internal::GetCapturedStdout(),
      "Recorder: 2 notes this visit; the song's onsets are unknown (it cannot be read)\n"
      "Unable to write ./assets/beats/formybaby_beats_tutorial.txt: 2 recorded notes are kept for the next "
      "visit\n");
  EXPECT_EQ(ChartEditorNoteCount(), 2);
  EXPECT_EQ(ChartEditorMarkerCount(), 0);

  fs::create_directories(dataDir / "assets/beats");
  ChartEditorInit();
  EXPECT_EQ(ChartEditorMarkerCount(), 2);
  ChartEditorFree();
  const BeatChart chart = ReadBeatChart(Beats().c_str());
  ASSERT_EQ(chart.size(), 4u);
  EXPECT_EQ(chart[0], 1.0f);
  EXPECT_EQ(chart[2], 3.0f);
  EXPECT_EQ(ChartEditorNoteCount(), 0);
}

// The song's onsets on the recorder's clock: with a click track for the song (clicks every half
// second from 1 s), a note tapped about 45 ms after a click reads as that much late, the
// visit's summary counts it outside 30 ms and the two taps on clicks inside.
TEST_F(ChartEditorState, NotesAreMeasuredAgainstTheSongsOnsets)
{
  fs::create_directories(dataDir / "assets/bgm");
  ASSERT_TRUE(WriteClickTrack(TUTORIAL_TABLE.songPath, 1.0, 0.5, 20));
  ChartEditorInit();
  LeadIn();
  const double songStart = Var("editor.playTime");  // the song starts on the next frame
  Frame();
  double count = 0;
  std::string text;
  ASSERT_TRUE(VXDebugReadVar("editor.onsets", &count, &text));
  EXPECT_GE(count, 20);
  EXPECT_LE(count, 21);  // aubio may take the noise floor's start for one

  // Taps at the first frames past 1.040, 1.995 and 2.995 s into the song.
  std::vector<double> late;
  for (const double at : {1.040, 1.995, 2.995}) {
    while (Var("editor.playTime") - songStart < at) Frame();
    const double songTime = Tap({'A'}) - songStart;
    late.push_back(songTime - std::round(songTime * 2.0) / 2.0);
  }
  ASSERT_EQ(Var("editor.beatTracker"), 0);  // the first note is selected
  // aubio places a click's attack a few milliseconds before its first sample.
  EXPECT_NEAR(Var("editor.selectedOnsetMs"), 1000.0 * late[0], 8.0);

  ::testing::internal::CaptureStdout();
  ChartEditorFree();
  const std::vector<std::string> lines = Lines(::testing::internal::GetCapturedStdout());
  ASSERT_FALSE(lines.empty());
  std::smatch m;
  ASSERT_TRUE(
      std::regex_match(lines[0], m,
                       std::regex("Recorder: 3 notes this visit, a median ([0-9.]+) ms from an onset, "
                                  "66\\.7 % within 30 ms; ([0-9.]+) ms (earlier|later) they would fit "
                                  "best \\([0-9.]+ % within\\)")))
      << lines[0];
  std::vector<double> distances = {std::fabs(late[0]), std::fabs(late[1]), std::fabs(late[2])};
  std::sort(distances.begin(), distances.end());
  EXPECT_NEAR(std::stod(m[1]), 1000.0 * distances[1], 8.0);
}

TEST_F(ChartEditorState, EscapeLeadsToTheMainMenu)
{
  ChartEditorInit();
  Frame({VK_ESCAPE});
  EXPECT_EQ(gGameStateNext, STATE_MAIN_MENU);
}

}  // namespace

namespace {

// No room left on the disk: the save fails and leaves the chart exactly as it was (no cut
// record that would read as a note), the notes stay, and the next visit with room saves
// them once.
TEST_F(ChartEditorState, AFullDiskLeavesTheChartAsItWas)
{
  TinyDisk disk(dataDir / "assets/beats", 64 << 10);
  SKIP_UNLESS_MOUNTED(disk);
  const std::string before = "1|4.5\n3|5.25";
  std::ofstream(Beats(), std::ios::binary) << before;
  {
    std::ofstream filler(dataDir / "assets/beats/filler", std::ios::binary);
    const std::string block(4096, 'x');
    while (filler.write(block.data(), block.size())) {}
  }
  Record("ADL");
  ::testing::internal::CaptureStdout();
  ChartEditorFree();
  EXPECT_EQ(
      ::testing::internal::GetCapturedStdout(),
      "Recorder: 3 notes this visit; the song's onsets are unknown (it cannot be read)\n"
      "Unable to write ./assets/beats/formybaby_beats_tutorial.txt: 3 recorded notes are kept for the next "
      "visit\n");
  EXPECT_EQ(ReadText(Beats()), before);
  EXPECT_EQ(ChartEditorNoteCount(), 3);

  fs::remove(dataDir / "assets/beats/filler");
  ChartEditorInit();
  ChartEditorFree();
  const BeatChart chart = ReadBeatChart(Beats().c_str());
  ASSERT_EQ(chart.size(), 10u) << ReadText(Beats());
  EXPECT_EQ(chart[4], 1.0f);
  EXPECT_EQ(chart[6], 3.0f);
  EXPECT_EQ(chart[8], 6.0f);
  EXPECT_EQ(std::distance(fs::directory_iterator(dataDir / "assets/beats"), fs::directory_iterator()), 1);
}

// One rule with the score save: a link at the chart is replaced by the chart itself; the file
// it pointed to is not written through it.
TEST_F(ChartEditorState, ALinkAtTheChartIsReplacedNotWrittenThrough)
{
  const fs::path target = dataDir / "elsewhere.txt";
  std::ofstream(target, std::ios::binary) << "2|1";
  fs::create_symlink(target, Beats());
  Record("A");
  ChartEditorFree();
  EXPECT_EQ(ReadText(target), "2|1");
  EXPECT_FALSE(fs::is_symlink(Beats()));
  const BeatChart chart = ReadBeatChart(Beats().c_str());
  ASSERT_EQ(chart.size(), 4u);
  EXPECT_EQ(chart[0], 2.0f);
  EXPECT_EQ(chart[2], 1.0f);
}

// A FIFO at the chart: the visit says the notes cannot be saved, without waiting for a writer.
TEST_F(ChartEditorState, AFifoAtTheChartIsNoChart)
{
  ASSERT_EQ(mkfifo(Beats().c_str(), 0600), 0);
  ::testing::internal::CaptureStdout();
  ChartEditorInit();
  EXPECT_EQ(::testing::internal::GetCapturedStdout(),
            "Unable to open file ./assets/beats/formybaby_beats_tutorial.txt: the recorded notes cannot be "
            "saved\n");
  Record("A");
  ::testing::internal::CaptureStdout();
  ChartEditorFree();
  EXPECT_NE(::testing::internal::GetCapturedStdout().find("1 recorded notes are kept"), std::string::npos);
  fs::remove(Beats());  // the notes go with the fixture's last Free
}

size_t ThreadCount()
{
  return (size_t)std::distance(fs::directory_iterator("/proc/self/task"), fs::directory_iterator());
}

// The recorder's save killed at any moment: the chart holds the old records and some number
// of whole visits' records after them, never a cut one.
TEST_F(ChartEditorState, KilledSavesLeaveTheOldOrTheNewChart)
{
  if (ThreadCount() != 1) GTEST_SKIP() << "needs a process of one thread: run this test on its own";
  std::string before;
  for (int k = 0; k < 3000; ++k)
    before += (k ? "\n" : "") + std::to_string(1 + k % 6) + "|" + std::to_string(k);
  std::ofstream(Beats(), std::ios::binary) << before;
  // Every visit records the same note at the same clock: its record is known.
  Record("A");
  ChartEditorFree();
  const std::string record = ReadText(Beats()).substr(before.size());
  ASSERT_EQ(record.substr(0, 3), "\n1|");
  std::ofstream(Beats(), std::ios::binary) << before;

  std::mt19937 random(4242);
  std::uniform_int_distribution<int> delayUs(0, 20000);
  size_t visitsBefore = 0;
  int killsInsideASave = 0;
  for (int kill = 0; kill < 100; ++kill) {
    std::fflush(stdout);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      std::freopen("/dev/null", "w", stdout);
      for (;;) {
        Record("A");
        ChartEditorFree();
      }
    }
    std::this_thread::sleep_for(std::chrono::microseconds(delayUs(random)));
    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    const std::string after = ReadText(Beats());
    ASSERT_EQ(after.substr(0, before.size()), before) << "kill " << kill;
    const std::string added = after.substr(before.size());
    const size_t visits = added.size() / record.size();
    ASSERT_EQ(added.size(), visits * record.size())
        << "kill " << kill << ": a cut record: " << added << " vs " << record;
    for (size_t v = 0; v < visits; ++v) ASSERT_EQ(added.substr(v * record.size(), record.size()), record);
    ASSERT_GE(visits, visitsBefore) << "kill " << kill << ": records lost";
    visitsBefore = visits;
    for (const fs::directory_entry& e : fs::directory_iterator(dataDir / "assets/beats"))
      killsInsideASave += e.path().filename() != Beats().filename() ? 1 : 0;
  }
  std::printf("100 kills, %zu visits saved, %d kills inside a save\n", visitsBefore, killsInsideASave);
  EXPECT_GT(visitsBefore, 0u);
}

}  // namespace
