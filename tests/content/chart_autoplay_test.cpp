// Every chart played through the headless game by the harness's perfect player: each note
// must be hit, and hit deep (3 points), or the chart has notes a player cannot make (a lane
// too busy, a note hidden behind another). The tutorial's too, guided part and practice.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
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
  // One name per test process: two checkouts tested at once share the temporary folder.
  const std::string path =
      testing::TempDir() + "autoplay_" + state + "_" + std::to_string(getpid()) + ".txt";
  std::ofstream(path) << script;
  const std::string cmd = "SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy '" TEMBRAL_HARNESS "' --start " +
                          state + " '" + path + "' 2>&1";
  std::string out;
  if (FILE* p = popen(cmd.c_str(), "r")) {
    char buf[512];
    while (fgets(buf, sizeof buf, p)) out += buf;
    pclose(p);
  }
  std::remove(path.c_str());
  return out;
}

// The last value printed for var (the first with first set).
long Printed(const std::string& out, const std::string& var, bool first = false)
{
  const std::string key = "harness: " + var + "=";
  const size_t at = first ? out.find(key) : out.rfind(key);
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

// The tutorial clears score and combo between its guided part (notes created before
// T = 16, at half speed) and its practice, and ends in level 1 instead of the win screen.
TEST(ChartAutoplayTutorial, EveryGuidedAndPracticeNoteIsHitInThePerfectZone)
{
  const BeatChart chart = ReadBeatChart(
      (std::string(TEMBRAL_SOURCE_DIR) + "/game/assets/beats/formybaby_beats_tutorial.txt").c_str());
  long guided = 0, practice = 0;
  for (size_t i = 1; i < chart.size(); i += 2) (chart[i] + 2.0 < 16.0 ? guided : practice) += 1;
  ASSERT_GT(guided, 0);
  ASSERT_GT(practice, 0);
  const std::string out = RunHarness("STATE_TUTORIAL",
                                     "until tutorial.page == 1 max 100\n"
                                     "tap RETURN\n"
                                     "autoplay on\n"
                                     "until sTutorialTime > 15.9 max 2000\n"
                                     "print gCombo gScore\n"
                                     "until play.endTimer > 4.9 max 6000\n"
                                     "print gMaxCombo gScore gCombo\n"
                                     "until STATE_LEVEL1 max 100\n");
  EXPECT_EQ(Printed(out, "gCombo", true), guided) << out;
  EXPECT_EQ(Printed(out, "gScore", true), 3 * guided) << out;
  EXPECT_EQ(Printed(out, "gCombo"), practice) << out;
  EXPECT_EQ(Printed(out, "gScore"), 3 * practice) << out;
  EXPECT_EQ(Printed(out, "gMaxCombo"), std::max(guided, practice)) << out;
  EXPECT_EQ(out.find("until STATE_LEVEL1"), std::string::npos) << out;  // and level 1 came
}

}  // namespace
