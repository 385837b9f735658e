/*
 * Compares RGBA frames with PNG images stored in the source tree, or rewrites those images when an
 * environment variable asks for it. Frames reach the comparison directly, from the current back
 * buffer, or from screenshots that a scripted harness run leaves in its files. The caller's
 * tolerance decides how far a channel may stray and what share of the pixels may stray further.
 */
#include "golden_compare.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "harness_run.h"
#include "platform/gfx.h"

std::string GoldenPath(const char* name)
{
  return std::string(TEMBRAL_SOURCE_DIR) + "/tests/golden/" + name + ".png";
}

static bool UpdateRequested()
{
  const char* v = std::getenv("TEMBRAL_UPDATE_GOLDEN");
  return v && std::string(v) == "1";
}

::testing::AssertionResult MatchesGolden(const char* name, const std::vector<uint8_t>& rgba, int w, int h,
                                         GoldenTolerance tolerance)
{
  const std::string path = GoldenPath(name);
  // In update mode the frame replaces the stored image and nothing is compared, so a pass says
  // nothing about the picture.
  if (UpdateRequested()) {
    if (!gfx::WritePng(path.c_str(), rgba.data(), w, h))
      return ::testing::AssertionFailure() << "could not write " << path;
    return ::testing::AssertionSuccess() << "wrote " << path;
  }
  std::vector<uint8_t> golden;
  int gw = 0, gh = 0;
  if (!gfx::ReadPng(path.c_str(), &golden, &gw, &gh))
    return ::testing::AssertionFailure()
           << "no golden image " << path << " (TEMBRAL_UPDATE_GOLDEN=1 writes it)";
  const std::string actual = std::string(name) + ".actual.png";
  // This has to precede the pixel loop, which indexes both buffers by the frame's w and h.
  if (gw != w || gh != h) {
    gfx::WritePng(actual.c_str(), rgba.data(), w, h);
    return ::testing::AssertionFailure()
           << name << ": size " << w << "x" << h << ", golden " << gw << "x" << gh;
  }
  long differing = 0;
  int worst = 0;
  for (size_t i = 0, n = (size_t)w * h; i < n; i++) {
    int d = 0;
    // A pixel counts by its worst colour channel, and alpha is ignored: (10, 20, 30) against (12,
    // 20, 25) gives 5.
    for (int c = 0; c < 3; c++) d = std::max(d, std::abs((int)rgba[i * 4 + c] - (int)golden[i * 4 + c]));
    worst = std::max(worst, d);
    if (d > tolerance.perChannel) differing++;
  }
  // The cast rounds down: a share of 0.001 of 410 x 305 pixels is 125.05, so 125 may differ and
  // the 126th fails.
  const long allowed = (long)(tolerance.differingShare * w * h);
  if (differing > allowed) {
    gfx::WritePng(actual.c_str(), rgba.data(), w, h);
    return ::testing::AssertionFailure()
           << name << ": " << differing << " pixels differ by more than " << tolerance.perChannel
           << " (allowed " << allowed << ", worst " << worst << "); frame written to " << actual;
  }
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult BackBufferMatchesGolden(const char* name, GoldenTolerance tolerance)
{
  std::vector<uint8_t> rgba;
  int w = 0, h = 0;
  if (!gfx::ReadBackBuffer(&rgba, &w, &h)) return ::testing::AssertionFailure() << "no back buffer to read";
  return MatchesGolden(name, rgba, w, h, tolerance);
}

std::vector<uint8_t> EncodePng(const std::vector<uint8_t>& rgba, int w, int h)
{
  // mkstemp writes the unique name into this array, so it must stay writable. Failure yields an
  // empty vector, which callers must check, since two empty results compare equal.
  char path[] = "/tmp/tembral-png-XXXXXX";
  int fd = mkstemp(path);
  if (fd < 0) return {};
  std::vector<uint8_t> bytes;
  if (gfx::WritePng(path, rgba.data(), w, h)) {
    std::ifstream in(path, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  std::remove(path);
  close(fd);
  return bytes;
}

const GoldenSize kGoldenSizes[2] = {{"800x600", ""}, {"1920x1080", "--display 1920x1080"}};
const GoldenSize kWideGoldenSize = {"1280x720", "--size 1280x720"};

void PrintTo(const GoldenSize& size, std::ostream* out) { *out << size.name; }

// gtest accepts only letters, digits and underscores here, which limits how a size may be named.
std::string GoldenSizeName(const ::testing::TestParamInfo<GoldenSize>& info) { return info.param.name; }

void ExpectGoldenRun(const GoldenRun& run, const GoldenSize& size)
{
  SCOPED_TRACE(run.name);
  const HarnessRun harness(std::string("golden-") + run.name + "-" + size.name);
  ASSERT_EQ(harness.Run(std::string("--start ") + run.state + " " + size.args, run.script), 0)
      << run.name << "\n"
      << std::ifstream(harness.File("script.out")).rdbuf();
  for (const GoldenShot& shot : run.shots) {
    std::vector<uint8_t> rgba;
    int w = 0, h = 0;
    // An unreadable shot ends the loop, while a mismatch below still lets the remaining shots be
    // compared.
    ASSERT_TRUE(gfx::ReadPng(harness.File(shot.file).c_str(), &rgba, &w, &h)) << shot.file;
    EXPECT_TRUE(MatchesGolden((std::string(shot.golden) + "_" + size.name).c_str(), rgba, w, h));
  }
}
