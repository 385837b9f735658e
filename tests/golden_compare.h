// Golden-image checks shared by every module's tests: a frame (RGBA) is compared with
// tests/golden/NAME.png on RGB, allowing a small difference per channel and a small number
// of differing pixels (Mesa's rasteriser may differ by a level or two between processors).
// TEMBRAL_UPDATE_GOLDEN=1 (re)writes the golden instead; review the new image by eye.
// On a mismatch the frame is written next to the test's working directory as NAME.actual.png.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

struct GoldenTolerance
{
  int perChannel = 2;             // largest accepted difference of one channel
  double differingShare = 0.001;  // share of pixels allowed beyond perChannel
};

std::string GoldenPath(const char* name);  // tests/golden/NAME.png in the source tree
::testing::AssertionResult MatchesGolden(const char* name, const std::vector<uint8_t>& rgba, int w, int h,
                                         GoldenTolerance tolerance = {});
// The current back buffer of the drawing device.
::testing::AssertionResult BackBufferMatchesGolden(const char* name, GoldenTolerance tolerance = {});
// The PNG bytes the screenshot writer would produce for this frame.
std::vector<uint8_t> EncodePng(const std::vector<uint8_t>& rgba, int w, int h);

// The two sizes every screen's golden frames are made at: the 800x600 window, and the same
// frame stretched to a 1920x1080 full screen. A parameterised test takes them with
// INSTANTIATE_TEST_SUITE_P(Sizes, Suite, ::testing::ValuesIn(kGoldenSizes), GoldenSizeName).
struct GoldenSize
{
  const char* name;
  const char* args;  // harness options
};
extern const GoldenSize kGoldenSizes[2];
// A 16:9 window (the world wider than the art's 4:3 field), for the screens where text stands
// on art: their texts must stay on it.
extern const GoldenSize kWideGoldenSize;
void PrintTo(const GoldenSize& size, std::ostream* out);
std::string GoldenSizeName(const ::testing::TestParamInfo<GoldenSize>& info);

// A shot a script takes, FILE in the run's folder, compared with the golden GOLDEN_SIZE.
struct GoldenShot
{
  const char* golden;  // without the size
  const char* file;    // as the script names it
};

// One harness run from a first state: its script (DIR stands for the run's folder) and the
// shots it takes.
struct GoldenRun
{
  const char* name;
  const char* state;
  std::string script;
  std::vector<GoldenShot> shots;
};

// Runs the script at the given size and compares every shot with its golden.
void ExpectGoldenRun(const GoldenRun& run, const GoldenSize& size);
