// Golden frames of the name entry and the table at 800x600 and stretched to a 1920x1080 full
// screen. The table shows a full column (five entries, three shown), a partial one (four lines: one entry)
// and an empty one (no file).
#include <gtest/gtest.h>

#include "golden_compare.h"
#include "platform/gfx.h"
#include "scores/scores_test_util.h"

namespace {

struct Size
{
  const char* name;
  const char* args;
};

void PrintTo(const Size& size, std::ostream* out) { *out << size.name; }

class ScoresGoldens : public ::testing::TestWithParam<Size>
{};

void ExpectShot(const GameDataDir& dir, const char* golden, const Size& size)
{
  std::vector<uint8_t> rgba;
  int w = 0, h = 0;
  ASSERT_TRUE(gfx::ReadPng((dir.path / "shot.png").c_str(), &rgba, &w, &h));
  EXPECT_TRUE(MatchesGolden((std::string(golden) + "_" + size.name).c_str(), rgba, w, h));
}

TEST_P(ScoresGoldens, NameEntry)
{
  GameDataDir dir;
  // Two letters typed, one stepped, the third slot active; cursor and hint showing.
  const std::string script =
      "tap T\ntap SPACE\ntap O\ntap UP\ntap SPACE\nuntil sNameBlinkOn == 0\n"
      "until sNameBlinkOn == 1\nshot " +
      (dir.path / "shot.png").string() + "\nframes 1\n";
  const HarnessResult run = RunHarness(dir, "STATE_NAME_ENTRY", script, GetParam().args);
  ASSERT_EQ(run.status, 0) << run.out;
  ExpectShot(dir, "nameentry", GetParam());
}

TEST_P(ScoresGoldens, Table)
{
  GameDataDir dir;
  WriteBytes(dir.LevelFile(1), "486\n162\nwxyz\n470\n150\nabcd\n99\n41\nzzzz\n98\n3\nfour\n97\n2\nfive");
  WriteBytes(dir.LevelFile(2), "1245\n415\nmmmm\n300");
  const std::string script = "until sTextBlinkOn == 0\nuntil sTextBlinkOn == 1\nshot " +
                             (dir.path / "shot.png").string() + "\nframes 1\n";
  const HarnessResult run = RunHarness(dir, "STATE_HIGHSCORE", script, GetParam().args);
  ASSERT_EQ(run.status, 0) << run.out;
  ExpectShot(dir, "highscore", GetParam());
}

INSTANTIATE_TEST_SUITE_P(Sizes, ScoresGoldens,
                         ::testing::Values(Size{"800x600", ""}, Size{"1920x1080", "--display 1920x1080"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
