// The level selection's spectrum bars: where each band stands, how high a value draws it and
// the corner colours that shade the row from black at band 0.
#include <gtest/gtest.h>

#include <cstdint>

#include "screens/LevelSelect.h"

namespace {

uint32_t Corner(int band, uint32_t packed) { return 0xFF000000u + (uint32_t)band * packed / 64u; }

TEST(SpectrumBars, RowSpansFiftyFourToSixtySixPointEight)
{
  for (int band = 0; band < SPECTRUM_BAR_NUM; ++band) {
    const SpectrumBar bar = SpectrumBarFor(band, 0.5f, 10.0f);
    EXPECT_NEAR(bar.x0, 54.0f + 0.2f * (float)band, 1e-4f) << band;
    EXPECT_NEAR(bar.x1 - bar.x0, 0.2f, 1e-4f) << band;
    if (band > 0) {
      EXPECT_NEAR(bar.x0, SpectrumBarFor(band - 1, 0.5f, 10.0f).x1, 1e-4f) << band;  // the bars touch
    }
  }
  EXPECT_NEAR(SpectrumBarFor(SPECTRUM_BAR_NUM - 1, 0.0f, 0.0f).x1, 66.8f, 1e-4f);
}

TEST(SpectrumBars, HeightFollowsTheLogarithmOfTheValue)
{
  const struct
  {
    float value;
    float height;  // top - bottom
  } cases[] = {
      {0.0f, 0.1f},   // silence: the floor
      {1e-9f, 0.1f},  // below the floor's -5.4
      {1e-7f, 0.1f},  // 0.8 x -7 = -5.6, still the floor
      {1e-6f, 0.7f},  // 0.8 x -6 = -4.8
      {0.01f, 3.9f},  // 0.8 x -2 = -1.6
      {1.0f, 5.5f},   // full scale
  };
  for (const auto& c : cases) {
    for (float base : {10.0f, -6.0f, -23.0f}) {
      const SpectrumBar bar = SpectrumBarFor(7, c.value, base);
      EXPECT_FLOAT_EQ(bar.bottom, base - 5.0f) << c.value;
      EXPECT_NEAR(bar.top - bar.bottom, c.height, 1e-4f) << c.value << " on " << base;
    }
  }
}

TEST(SpectrumBars, CornerColoursShadeFromBlackAtBandZero)
{
  for (int band : {0, 1, 31, 63}) {
    const SpectrumBar bar = SpectrumBarFor(band, 0.3f, 10.0f);
    EXPECT_EQ(bar.topLeft, Corner(band, 0x000F0F)) << band;
    EXPECT_EQ(bar.topRight, Corner(band, 0x00FF30)) << band;
    EXPECT_EQ(bar.bottomLeft, Corner(band, 0xFF3400)) << band;
    EXPECT_EQ(bar.bottomRight, Corner(band, 0xFF0061)) << band;
  }
  const SpectrumBar first = SpectrumBarFor(0, 1.0f, 10.0f);
  for (uint32_t c : {first.topLeft, first.topRight, first.bottomLeft, first.bottomRight})
    EXPECT_EQ(c, 0xFF000000u);
  // The packed value is scaled whole, so a channel's carry spills into the next one down.
  EXPECT_EQ(SpectrumBarFor(63, 1.0f, 10.0f).bottomLeft, 0xFF000000u + 63u * 0xFF3400u / 64u);
  EXPECT_EQ(SpectrumBarFor(63, 1.0f, 10.0f).bottomLeft, 0xFFFB3730u);
}

TEST(SpectrumBars, BaseLineSitsBesideTheSelectedLine)
{
  EXPECT_EQ(SpectrumBaseY(0), 10.0f);
  EXPECT_EQ(SpectrumBaseY(1), -6.0f);
  EXPECT_EQ(SpectrumBaseY(2), -23.0f);
  // "Return to Main Menu" has no preview: the bars stand far outside the view.
  EXPECT_GT(SpectrumBarFor(0, 0.0f, SpectrumBaseY(LEVEL_SELECT_LINE_RETURN)).bottom, 1000.0f);
}

}  // namespace
