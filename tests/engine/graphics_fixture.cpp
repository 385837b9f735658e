/*
 * Sets up a headless window and device, and turns the back buffer into values a test can compare.
 * Open records the client size that ScreenX and ScreenY scale by, so their results fit the device
 * opened last. A test opens, draws through the callback overload of Frame, reads pixels back, then
 * closes.
 */
#include "engine/graphics_fixture.h"

#include <ostream>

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
  // A point outside the buffer gives -1 in each channel, which no byte can equal, so a comparison
  // with a real colour fails instead of indexing past the vector.
  if (x < 0 || y < 0 || x >= w || y >= h) return {-1, -1, -1};
  const uint8_t* p = &rgba[((size_t)y * w + x) * 4];
  return {p[0], p[1], p[2]};
}

int GraphicsDevice::ScreenX(float x)
{
  return (int)((x - gVXWorldMinX) / (gVXWorldMaxX - gVXWorldMinX) * sClientW);
}
int GraphicsDevice::ScreenY(float y)
{
  // Measured down from the top edge, because world y points up while rows count downwards.
  return (int)((gVXWorldMaxY - y) / (gVXWorldMaxY - gVXWorldMinY) * sClientH);
}

std::ostream& operator<<(std::ostream& out, const GraphicsDevice::Rgb& c)
{
  return out << "(" << c.r << ", " << c.g << ", " << c.b << ")";
}
