// Client sizes beyond what the graphics device can draw into: the window is cut to the
// device's largest texture, and a screenshot afterwards is a picture of that size, not a
// memory error.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "harness_run.h"

namespace {

// The width and height in a PNG file's header.
bool PngSize(const std::string& path, unsigned* w, unsigned* h)
{
  std::ifstream in(path, std::ios::binary);
  unsigned char header[24];
  if (!in.read((char*)header, sizeof header)) return false;
  *w = (unsigned)header[16] << 24 | (unsigned)header[17] << 16 | (unsigned)header[18] << 8 | header[19];
  *h = (unsigned)header[20] << 24 | (unsigned)header[21] << 16 | (unsigned)header[22] << 8 | header[23];
  return true;
}

TEST(HostLimits, AnOversizedResizeIsCutToTheDevicesLargestTexture)
{
  const struct
  {
    int w, h;
  } sizes[] = {{1, 20000}, {2147483647, 1}, {100000, 200}, {200, 100000}};
  // (100000 x 100000 becomes the largest texture both ways, 16384 x 16384 with Mesa: a
  // picture of 1 GiB, too big a test for a shared machine.)
  HarnessRun run("oversized-resize");
  for (const auto& size : sizes) {
    SCOPED_TRACE(std::to_string(size.w) + "x" + std::to_string(size.h));
    char script[256];
    std::snprintf(script, sizeof script,
                  "frames 2\nresize %d %d\nframes 2\nshot DIR/shot.png\nframes 2\nprint gVXFrameTime\n",
                  size.w, size.h);
    std::remove(run.File("shot.png").c_str());
    const int status = run.Run("--start STATE_CREDITS", script);
    std::ifstream out(run.File("script.out"));
    const std::string text((std::istreambuf_iterator<char>(out)), std::istreambuf_iterator<char>());
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << text;
    unsigned w = 0, h = 0;
    ASSERT_TRUE(PngSize(run.File("shot.png"), &w, &h));
    EXPECT_GE(w, 160u);
    EXPECT_GE(h, 120u);
    EXPECT_LE(w, (unsigned)std::max(size.w, 160));
    EXPECT_LE(h, (unsigned)std::max(size.h, 120));
    EXPECT_LE(w, 65536u);
    EXPECT_LE(h, 65536u);
  }
}

}  // namespace
