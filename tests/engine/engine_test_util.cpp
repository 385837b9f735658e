/*
 * Runs the engine headless for tests, in two ways. GraphicsDevice opens a window and the graphics,
 * draws single frames and reads pixels back; Open must come first and Close last. LoopFixture runs
 * the real GameMain with recorders registered for the state ids below STATE_NUM_REAL. They write
 * to a shared static log and pass each Update to onUpdate, from where a test can set
 * gGameStateNext to move on or quit. SetUp clears that shared state, so a test sets onUpdate after
 * it.
 */
#include "engine/engine_test_util.h"

#include <ostream>
#include <sstream>

#include "engine/VXGraphics.h"
#include "engine/VXSystem.h"
#include "platform/gfx.h"
#include "platform/os.h"

static const char* const kClass = "Graphics Test Window Class";
static int sClientW, sClientH;

static long IgnoreMessages(unsigned, uintptr_t, intptr_t) { return 0; }

void GraphicsDevice::Open(int clientW, int clientH)
{
  os::HostConfig config;
  config.headless = true;
  config.clientW = sClientW = clientW;
  config.clientH = sClientH = clientH;
  config.displayW = DISPLAY_W;
  config.displayH = DISPLAY_H;
  os::Configure(config);
  ASSERT_TRUE(os::RegisterWindowClass(kClass, IgnoreMessages));
  ASSERT_TRUE(os::CreateMainWindow(kClass, "Graphics Test", 100, 100, clientW, clientH));
  // The window procedure ignores its messages, so the flag is set by hand here and cleared in
  // Close.
  gVXWindowActive = true;
  ASSERT_TRUE(VXGfxInit());
}

void GraphicsDevice::Close()
{
  VXGfxExit();
  os::UnregisterWindowClass(kClass);
  gVXWindowActive = false;
}

void GraphicsDevice::Frame(const std::function<void()>& draw)
{
  VXGfxFrameStart();
  if (draw) draw();
  VXGfxFrameEnd();
}

std::vector<uint8_t> GraphicsDevice::Frame(int* w, int* h)
{
  std::vector<uint8_t> rgba;
  EXPECT_TRUE(gfx::ReadBackBuffer(&rgba, w, h));
  return rgba;
}

GraphicsDevice::Rgb GraphicsDevice::Pixel(int x, int y)
{
  int w = 0, h = 0;
  std::vector<uint8_t> rgba = Frame(&w, &h);
  // Real channels run from 0 to 255, so -1 cannot match a drawn colour.
  if (x < 0 || y < 0 || x >= w || y >= h) return {-1, -1, -1};
  const uint8_t* p = &rgba[((size_t)y * w + x) * 4];
  return {p[0], p[1], p[2]};
}

int GraphicsDevice::ScreenX(float x)
{
  // With a world from -10 to 10 and 800 pixels, x = 5 gives 15 / 20 * 800 = 600. The right edge
  // itself gives 800, one past the last column.
  return (int)((x - gVXWorldMinX) / (gVXWorldMaxX - gVXWorldMinX) * sClientW);
}
int GraphicsDevice::ScreenY(float y)
{
  // World y grows upwards and rows grow downwards, so the top of the world is row 0.
  return (int)((gVXWorldMaxY - y) / (gVXWorldMaxY - gVXWorldMinY) * sClientH);
}

std::ostream& operator<<(std::ostream& out, const GraphicsDevice::Rgb& c)
{
  return out << "(" << c.r << ", " << c.g << ", " << c.b << ")";
}

std::vector<std::string> LoopFixture::log;
std::function<void(int, int)> LoopFixture::onUpdate;
int LoopFixture::frameInState = 0;

namespace {

std::string Short(int id)
{
  std::string name = GameStateName(id);
  return name.substr(6);  // without "STATE_"
}

// The callbacks are plain functions without arguments, so the id is built into the type.
template <int ID>
struct Recorder
{
  static void Load() { LoopFixture::log.push_back(Short(ID) + ".Load"); }
  static void Init()
  {
    LoopFixture::frameInState = 0;
    LoopFixture::log.push_back(Short(ID) + ".Init");
  }
  static void Update()
  {
    // Counted before the call, so the first Update after an Init is frame 1.
    ++LoopFixture::frameInState;
    if (LoopFixture::onUpdate) LoopFixture::onUpdate(ID, LoopFixture::frameInState);
  }
  static void Draw() {}
  static void Free() { LoopFixture::log.push_back(Short(ID) + ".Free"); }
  static void Unload() { LoopFixture::log.push_back(Short(ID) + ".Unload"); }
  static GameStateCallbacks Callbacks() { return {Load, Init, Update, Draw, Free, Unload}; }
};

template <int... IDS>
void RegisterAll(std::integer_sequence<int, IDS...>)
{
  (GameStateRegister(IDS, Recorder<IDS>::Callbacks()), ...);
}

}  // namespace

void LoopFixture::SetUp()
{
  log.clear();
  onUpdate = nullptr;
  frameInState = 0;
  RegisterAll(std::make_integer_sequence<int, STATE_NUM_REAL>{});
}

os::HostConfig LoopFixture::Headless()
{
  os::HostConfig config;
  config.headless = true;
  return config;
}

int LoopFixture::Run(int first, os::HostConfig config)
{
  os::Configure(config);
  // Drops a hook that an earlier test may have left.
  os::SetPumpHook(nullptr);
  GameMainOptions options;
  options.firstState = first;
  return GameMain(options);
}

std::string LoopFixture::Log()
{
  std::ostringstream out;
  for (size_t i = 0; i < log.size(); ++i) out << (i ? " " : "") << log[i];
  return out.str();
}
