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
