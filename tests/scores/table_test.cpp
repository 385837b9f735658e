// The high-score table through the harness, each run in a data folder of its own: the files
// read at entry (their line counts on the console), F1 to F4 emptying files and restarting
// the screen with its music from the start, Enter back to the main menu.
#include <gtest/gtest.h>

#include "scores/scores_test_util.h"

namespace {

const char* const LEVEL1 = "1520\n38\nabcd\n990\n41\nzzzz";
const char* const LEVEL2 = "5\n5\nbbbb\n4\n4\ncccc\n3\n3\ndddd";
const char* const LEVEL3 = "70\n7\neeee";

struct ResetCase
{
  const char* key;
  bool emptied[3];
};

void PrintTo(const ResetCase& c, std::ostream* out) { *out << c.key; }

class HighScoreTableReset : public ::testing::TestWithParam<ResetCase>
{};

TEST_P(HighScoreTableReset, EmptiesFilesAndStartsOver)
{
  const ResetCase& c = GetParam();
  GameDataDir dir;
  const char* const before[3] = {LEVEL1, LEVEL2, LEVEL3};
  for (int level = 1; level <= 3; ++level) WriteBytes(dir.LevelFile(level), before[level - 1]);
  const std::string lines[3] = {"highscore.level1.lines", "highscore.level2.lines", "highscore.level3.lines"};
  std::string script =
      "expect highscore.level1.lines == 6\nexpect highscore.level2.lines == 9\n"
      "expect highscore.level3.lines == 3\nuntil highscore.musicMs > 2000 max 400\n";
  script += std::string("tap ") + c.key + "\nframes 1\nexpect gGameStateCurr == STATE_HIGHSCORE\n";
  script += "expect gGameStatePrev == STATE_HIGHSCORE\nexpect highscore.musicMs < 100\n";
  const int count[3] = {6, 9, 3};
  for (int level = 0; level < 3; ++level)
    script += "expect " + lines[level] + " == " + std::to_string(c.emptied[level] ? 1 : count[level]) + "\n";
  const HarnessResult run = RunHarness(dir, "STATE_HIGHSCORE", script);
  ASSERT_EQ(run.status, 0) << run.out;
  for (int level = 1; level <= 3; ++level) {
    SCOPED_TRACE(level);
    EXPECT_EQ(ReadBytes(dir.LevelFile(level)), c.emptied[level - 1] ? "" : before[level - 1]);
  }
  // The music was started twice: at the entry and after the reset.
  size_t plays = 0;
  for (size_t at = 0; (at = run.out.find("FMOD Playing WinnerDreamBGM.mp3", at)) != std::string::npos; ++at)
    ++plays;
  EXPECT_EQ(plays, 2u) << run.out;
}

INSTANTIATE_TEST_SUITE_P(Keys, HighScoreTableReset,
                         ::testing::Values(ResetCase{"F1", {true, true, true}},
                                           ResetCase{"F2", {true, false, false}},
                                           ResetCase{"F3", {false, true, false}},
                                           ResetCase{"F4", {false, false, true}}),
                         [](const auto& info) { return std::string(info.param.key); });

TEST(HighScoreTable, PrintsTheLineCountsAndLeavesOnEnter)
{
  GameDataDir dir;
  WriteBytes(dir.LevelFile(1), LEVEL1);
  WriteBytes(dir.LevelFile(2), "");
  // Level 3 has no file: its column stays empty and the screen does not create one.
  const HarnessResult run =
      RunHarness(dir, "STATE_HIGHSCORE", "frames 3\ntap RETURN\nuntil STATE_MAIN_MENU max 3\n");
  ASSERT_EQ(run.status, 0) << run.out;
  EXPECT_NE(run.out.find("File: ./assets/bgm/WinnerDreamBGM.mp3 loaded\n6\n1\nUnable to open file0\n"),
            std::string::npos)
      << run.out;
  EXPECT_FALSE(std::filesystem::exists(dir.LevelFile(3)));
}

}  // namespace
