// Every test runs the game's code headless: an offscreen window and no sound device, also
// when the test binary is started by hand. Death tests start a fresh copy of the binary
// rather than forking one whose graphics driver has threads running (a forked child can
// hang on a lock one of those threads held).
#include <gtest/gtest.h>

#include <cstdlib>

namespace {

struct HeadlessEnvironment : ::testing::Environment
{
  HeadlessEnvironment()
  {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
  }
  void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

::testing::Environment* const sHeadless = ::testing::AddGlobalTestEnvironment(new HeadlessEnvironment);

}  // namespace
