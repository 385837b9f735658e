// Every test runs the game's code headless: an offscreen window and no sound device, also
// when the test binary is started by hand.
#include <cstdlib>

namespace {

struct HeadlessEnvironment
{
  HeadlessEnvironment()
  {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
  }
} sHeadlessEnvironment;

}  // namespace
