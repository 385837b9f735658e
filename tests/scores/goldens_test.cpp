// Golden frames of the name entry and the table at 800x600, stretched to a 1920x1080 full
// screen, and in a 1280x720 window. The table shows a full column (five entries, three shown), a partial one
// (four lines: one entry) and an empty one (no file). And the name entry's fonts follow a new window size on
// the next frame.
#include <gtest/gtest.h>

#include <algorithm>

#include "golden_compare.h"
#include "platform/gfx.h"
#include "scores/scores_test_util.h"

namespace {

class ScoresGoldens : public ::testing::TestWithParam<GoldenSize>
{};

void ExpectShot(const GameDataDir& dir, const char* golden, const GoldenSize& size)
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

// The width of the lime title (the leftmost to the rightmost lime pixel) in a frame.
int TitleWidth(const std::vector<uint8_t>& rgba, int w, int h)
{
  int left = w, right = -1;
  for (int y = 0; y < h / 4; ++y)
    for (int x = 0; x < w; ++x) {
      const uint8_t* p = &rgba[4 * (y * w + x)];
      if (p[0] > 150 && p[1] > 200 && p[2] < 80) left = std::min(left, x), right = std::max(right, x);
    }
  return right - left;
}

TEST(NameEntryFonts, FollowTheWindowSizeOnTheNextFrame)
{
  GameDataDir dir;
  const std::string a = (dir.path / "a.png").string(), b = (dir.path / "b.png").string();
  const HarnessResult run =
      RunHarness(dir, "STATE_NAME_ENTRY",
                 "frames 2\nshot " + a + "\nframes 1\nresize 400 300\nframes 1\nshot " + b + "\nframes 1\n");
  ASSERT_EQ(run.status, 0) << run.out;
  std::vector<uint8_t> rgbaA, rgbaB;
  int wa = 0, ha = 0, wb = 0, hb = 0;
  ASSERT_TRUE(gfx::ReadPng(a.c_str(), &rgbaA, &wa, &ha));
  ASSERT_TRUE(gfx::ReadPng(b.c_str(), &rgbaB, &wb, &hb));
  ASSERT_EQ(wb, 400);
  const int before = TitleWidth(rgbaA, wa, ha), after = TitleWidth(rgbaB, wb, hb);
  EXPECT_GT(before, 300);
  EXPECT_NEAR(after, before / 2, 8) << before << " then " << after;
}

INSTANTIATE_TEST_SUITE_P(Sizes, ScoresGoldens, ::testing::ValuesIn(kGoldenSizes), GoldenSizeName);
// In a 16:9 window the table's grid stands on the field in the middle, as every text does.
INSTANTIATE_TEST_SUITE_P(Wide, ScoresGoldens, ::testing::Values(kWideGoldenSize), GoldenSizeName);

}  // namespace
