// Triangle lists, their vertex copies across a lost device, culling, blend modes, the
// immediate draws and the deferred screen-mode switch, checked on the back buffer's pixels.
#include <gtest/gtest.h>
#include <unistd.h>

#include "engine/VXGraphics.h"
#include "engine/VXSystem.h"
#include "engine/engine_test_util.h"
#include "platform/gfx.h"
#include "platform/os.h"

namespace {

constexpr uint32_t RED = 0xFFFF0000, GREEN = 0xFF00FF00, BLUE = 0xFF0000FF;
const GraphicsDevice::Rgb BLACK_PX{0, 0, 0}, RED_PX{255, 0, 0}, GREEN_PX{0, 255, 0}, BLUE_PX{0, 0, 255};

// A rectangle of two counter-clockwise triangles (the world's y points up).
void AddRect(float x0, float y0, float x1, float y1, uint32_t c)
{
  VXGfxTriAdd(x0, y0, c, x1, y0, c, x1, y1, c);
  VXGfxTriAdd(x0, y0, c, x1, y1, c, x0, y1, c);
}

VXGfxVtxList* Rect(float x0, float y0, float x1, float y1, uint32_t c)
{
  VXGfxTriStart();
  AddRect(x0, y0, x1, y1, c);
  return VXGfxTriEnd();
}

void Identity()
{
  Mat3 m;
  VXMat3Identity(&m);
  VXGfxSetTransform(&m);
}

}  // namespace

TEST_F(GraphicsDevice, ListOf8192TrianglesIsAcceptedAndDrawn)
{
  VXGfxTriStart();
  for (uint32_t i = 0; i < VX_GFX_TRI_NUM_MAX; i++)
    VXGfxTriAdd(-10, -10, GREEN, 10, -10, GREEN, 0, 10, GREEN);
  VXGfxVtxList* list = VXGfxTriEnd();
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(VXGfxVtxListCount(list), 8192u * 3);
  EXPECT_EQ(VXGfxVertexCopyCount(), 8192u * 3);
  Frame([&] { VXGfxDraw(list); });
  EXPECT_EQ(Pixel(ScreenX(0), ScreenY(0)), GREEN_PX);
  VXGfxFree(list);
  EXPECT_EQ(VXGfxVertexCopyCount(), 0u);
}

// Every precondition report: its exact four lines (and message) and exit status 1.
struct FatalCase
{
  const char* name;
  void (*run)();
  const char* report;
};

class GraphicsFatal : public ::testing::TestWithParam<FatalCase>
{};

TEST_P(GraphicsFatal, PrintsTheReportAndExits1)
{
  const FatalCase& c = GetParam();
  // A fresh process: the GL driver's threads of earlier tests must not be forked.
  const std::string style = GTEST_FLAG_GET(death_test_style);
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        dup2(2, 1);
        c.run();
      },
      ::testing::ExitedWithCode(1), c.report);
  GTEST_FLAG_SET(death_test_style, style);
}

#define HEAD(kind, cond, func) kind ": " cond "\nLine: [0-9]+\nFunc: " func "\nFile: src\\\\VXGraphics\n"

INSTANTIATE_TEST_SUITE_P(
    Reports, GraphicsFatal,
    ::testing::Values(FatalCase{"Triangle8193",
                                [] {
                                  VXGfxTriStart();
                                  for (uint32_t i = 0; i <= VX_GFX_TRI_NUM_MAX; i++)
                                    VXGfxTriAdd(0, 0, 0, 1, 0, 0, 0, 1, 0);
                                },
                                HEAD("VX_ASSERT_MESG", "sTriNum < VX_GFX_TRI_NUM_MAX",
                                     "VXGfxTriAdd") "Mesg: triangle list overflow!!\n$"},
                      FatalCase{"TriStartTwice",
                                [] {
                                  VXGfxTriStart();
                                  VXGfxTriStart();
                                },
                                HEAD("VX_ASSERT_MESG", "sTriFlag == false",
                                     "VXGfxTriStart") "Mesg: triangle list was started already!!\n$"},
                      FatalCase{"TriAddWithoutStart", [] { VXGfxTriAdd(0, 0, 0, 1, 0, 0, 0, 1, 0); },
                                HEAD("VX_ASSERT_MESG", "sTriFlag",
                                     "VXGfxTriAdd") "Mesg: triangle list is NOT started yet!!\n$"},
                      FatalCase{"BlendMode3", [] { VXGfxSetBlendMode(3); },
                                "VX_ASSERT_PARM: \\(VX_GFX_BM_NONE <= blendMode\\) && \\(blendMode < "
                                "VX_GFX_BM_NUM\\)\nLine: [0-9]+\n"
                                "Func: VXGfxSetBlendMode\nFile: src\\\\VXGraphics\n$"},
                      FatalCase{"BlendModeMinus1", [] { VXGfxSetBlendMode(-1); },
                                "VX_ASSERT_PARM: \\(VX_GFX_BM_NONE <= blendMode\\) && \\(blendMode < "
                                "VX_GFX_BM_NUM\\)\nLine: [0-9]+\n"
                                "Func: VXGfxSetBlendMode\nFile: src\\\\VXGraphics\n$"},
                      FatalCase{"DrawNull", [] { VXGfxDraw(nullptr); },
                                HEAD("VX_ASSERT_PARM", "pVtxList", "VXGfxDraw") "$"},
                      FatalCase{"TriFreeNull", [] { VXGfxTriFree(nullptr); },
                                HEAD("VX_ASSERT_PARM", "pTriList", "VXGfxTriFree") "$"}),
    [](const ::testing::TestParamInfo<FatalCase>& info) { return std::string(info.param.name); });

TEST_F(GraphicsDevice, EmptyListCannotBeFinished)
{
  VXGfxTriStart();
  EXPECT_EQ(VXGfxTriEnd(), nullptr);
  EXPECT_EQ(VXGfxTriListCount(), 0u);
  VXGfxTriStart();  // the failed list is gone; a new one can begin
  VXGfxTriAdd(0, 0, RED, 1, 0, RED, 0, 1, RED);
  EXPECT_NE(VXGfxTriEnd(), nullptr);
}

// A failed finish drops the staged triangles and their copies, so a later reset still fills
// every list from its own vertices.
TEST_F(GraphicsDevice, FailedFinishLeavesTheCopiesMatchingTheRegistry)
{
  VXGfxVtxList* green = Rect(-70, -10, -50, 10, GREEN);
  VXGfxTriStart();
  AddRect(-10, -10, 10, 10, RED);
  gfx::FailNextVertexBuffers(1);
  EXPECT_EQ(VXGfxTriEnd(), nullptr);
  EXPECT_EQ(VXGfxVertexCopyCount(), 6u);
  VXGfxVtxList* blue = Rect(50, -10, 70, 10, BLUE);
  ASSERT_NE(blue, nullptr);
  EXPECT_EQ(VXGfxVertexCopyCount(), 12u);

  gfx::SimulateDeviceLost();
  gfx::SimulateDeviceReady();
  Frame([&] {
    VXGfxDraw(green);
    VXGfxDraw(blue);
  });
  EXPECT_EQ(Pixel(ScreenX(-60), ScreenY(0)), GREEN_PX);
  EXPECT_EQ(Pixel(ScreenX(60), ScreenY(0)), BLUE_PX);
  EXPECT_EQ(Pixel(ScreenX(0), ScreenY(0)), BLACK_PX);
}

// Freeing the first of three lists compacts the copies; after a lost device the other two
// are rebuilt from their own vertices.
TEST_F(GraphicsDevice, LostDeviceRestoresTheRemainingListsWithTheirOwnVertices)
{
  VXGfxVtxList* red = Rect(-70, -10, -50, 10, RED);
  VXGfxVtxList* green = Rect(-10, -10, 10, 10, GREEN);
  VXGfxVtxList* blue = Rect(50, -10, 70, 10, BLUE);
  VXGfxFree(red);
  EXPECT_EQ(VXGfxTriListCount(), 2u);
  EXPECT_EQ(VXGfxVertexCopyCount(), 12u);
  EXPECT_EQ(VXGfxVertexCopies()[0].colour, GREEN);
  EXPECT_EQ(VXGfxVertexCopies()[6].colour, BLUE);

  Frame([&] { VXGfxDraw(green); });
  gfx::SimulateDeviceLost();
  // Lost: frames run without drawing, each frame start sleeping 20 ms.
  uint64_t before = os::Counter();
  Frame([&] {
    VXGfxDraw(green);
    VXGfxDraw(blue);
  });
  EXPECT_EQ(os::Counter() - before, os::CounterFrequency() / 50);
  EXPECT_EQ(Pixel(ScreenX(60), ScreenY(0)), BLACK_PX) << "nothing is drawn while the device is lost";

  gfx::SimulateDeviceReady();
  Frame([&] {
    Identity();
    VXGfxDraw(green);
    VXGfxDraw(blue);
  });
  EXPECT_EQ(gfx::TestCooperativeLevel(), gfx::CoopLevel::Ok);
  EXPECT_EQ(gfx::DefaultPoolCount(), 2u);
  EXPECT_EQ(Pixel(ScreenX(-60), ScreenY(0)), BLACK_PX);
  EXPECT_EQ(Pixel(ScreenX(0), ScreenY(0)), GREEN_PX);
  EXPECT_EQ(Pixel(ScreenX(60), ScreenY(0)), BLUE_PX);
}

TEST_F(GraphicsDevice, ResetFailsWhileDefaultPoolObjectsAreAlive)
{
  VXGfxVtxList* list = Rect(-10, -10, 10, 10, RED);
  gfx::PresentParams params;
  params.backBufferWidth = CLIENT_W;
  params.backBufferHeight = CLIENT_H;
  EXPECT_FALSE(gfx::Reset(&params));
  EXPECT_TRUE(VXGfxResetDevice());  // releases, resets and restores
  Frame([&] { VXGfxDraw(list); });
  EXPECT_EQ(Pixel(ScreenX(0), ScreenY(0)), RED_PX);
}

// Only counter-clockwise triangles are visible, for lists and for the immediate quad.
TEST_F(GraphicsDevice, ClockwiseTrianglesAreCulled)
{
  VXGfxTriStart();
  VXGfxTriAdd(-70, -10, RED, -50, -10, RED, -60, 10, RED);  // counter-clockwise
  VXGfxTriAdd(-30, -10, RED, -40, 10, RED, -20, -10, RED);  // clockwise
  VXGfxVtxList* list = VXGfxTriEnd();
  Frame([&] {
    VXGfxDraw(list);
    VXGfxDrawQuad(10, -10, 0, GREEN, 30, -10, 0, GREEN, 30, 10, 0, GREEN, 10, 10, 0,
                  GREEN);                                                                 // counter-clockwise
    VXGfxDrawQuad(50, -10, 0, BLUE, 50, 10, 0, BLUE, 70, 10, 0, BLUE, 70, -10, 0, BLUE);  // clockwise
  });
  EXPECT_EQ(Pixel(ScreenX(-60), ScreenY(0)), RED_PX);
  EXPECT_EQ(Pixel(ScreenX(-30), ScreenY(-5)), BLACK_PX);
  // Both halves of the strip are drawn: a corner near each of the quad's four corners.
  EXPECT_EQ(Pixel(ScreenX(11), ScreenY(-9)), GREEN_PX);
  EXPECT_EQ(Pixel(ScreenX(29), ScreenY(9)), GREEN_PX);
  EXPECT_EQ(Pixel(ScreenX(29), ScreenY(-9)), GREEN_PX);
  EXPECT_EQ(Pixel(ScreenX(11), ScreenY(9)), GREEN_PX);
  EXPECT_EQ(Pixel(ScreenX(60), ScreenY(0)), BLACK_PX);
}

// A grey backdrop, then a half-transparent red rectangle in each mode.
TEST_F(GraphicsDevice, BlendModesMixAsTheirFactorsSay)
{
  VXGfxVtxList* grey = Rect(-80, -60, 80, 60, 0xFF404040);
  VXGfxVtxList* red = Rect(-10, -10, 10, 10, 0x80FF0000);
  Mat3 m;
  Frame([&] {
    VXGfxDraw(grey);
    const int modes[] = {VX_GFX_BM_NONE, VX_GFX_BM_BLEND, VX_GFX_BM_ADD};
    for (int i = 0; i < 3; i++) {
      VXGfxSetBlendMode(modes[i]);
      VXMat3Trans(&m, -40.0f + 40.0f * (float)i, 0);
      VXGfxSetTransform(&m);
      VXGfxDraw(red);
    }
  });
  EXPECT_EQ(Pixel(ScreenX(-40), ScreenY(0)), (Rgb{255, 0, 0}));
  Rgb blend = Pixel(ScreenX(0), ScreenY(0));  // 255 * 128/255 + 64 * 127/255
  EXPECT_NEAR(blend.r, 160, 1);
  EXPECT_NEAR(blend.g, 32, 1);
  Rgb add = Pixel(ScreenX(40), ScreenY(0));  // 64 + 255 * 128/255
  EXPECT_NEAR(add.r, 192, 1);
  EXPECT_NEAR(add.g, 64, 1);
  EXPECT_EQ(Pixel(ScreenX(70), ScreenY(0)), (Rgb{64, 64, 64}));
}

TEST_F(GraphicsDevice, WorldTransformMovesScalesAndRotates)
{
  VXGfxVtxList* list = Rect(0, 0, 10, 1, RED);  // a bar along +x
  Mat3 rot, scale, move, rs, all;
  VXMat3Rot(&rot, 1.5707964f);
  VXMat3Scale(&scale, 2, 2);
  VXMat3Trans(&move, 30, -20);
  VXMat3Concat(&rs, &rot, &scale);
  VXMat3Concat(&all, &move, &rs);
  Frame([&] {
    VXGfxSetTransform(&all);
    VXGfxDraw(list);
  });
  // Scaled to 20 long, turned to point up, moved to (30, -20).
  EXPECT_EQ(Pixel(ScreenX(29), ScreenY(-10)), RED_PX);
  EXPECT_EQ(Pixel(ScreenX(29), ScreenY(-1)), RED_PX);
  EXPECT_EQ(Pixel(ScreenX(35), ScreenY(-15)), BLACK_PX);
}

TEST_F(GraphicsDevice, PointLightsOnePixel)
{
  Frame([&] { VXGfxDrawPoint(0, 0, 0, GREEN); });
  int lit = 0, w, h;
  std::vector<uint8_t> rgba = Frame(&w, &h);
  for (size_t i = 0; i < rgba.size(); i += 4) lit += rgba[i + 1] != 0;
  EXPECT_EQ(lit, 1);
  EXPECT_EQ(Pixel(w / 2, h / 2), GREEN_PX);
}

// Two toggles before a frame start leave the mode unchanged but still switch once: the
// device is reset (blend mode back to none) and the window placed windowed at 800 x 600.
TEST_F(GraphicsDevice, ToggleTwiceBeforeAFrameIsOneSwitchWithAReset)
{
  const float maxX = gVXWorldMaxX;
  VXGfxSetBlendMode(VX_GFX_BM_ADD);
  VXGfxToggleFullScreen();
  VXGfxToggleFullScreen();
  EXPECT_EQ(VXGfxGetBlendMode(), VX_GFX_BM_ADD) << "the switch waits for the frame start";
  Frame(nullptr);
  EXPECT_FALSE(gVXFullScreen);
  EXPECT_TRUE(VXGfxIsWindowed());
  EXPECT_EQ(VXGfxGetBlendMode(), VX_GFX_BM_NONE);
  EXPECT_FALSE(os::IsFullScreenPlacement());
  EXPECT_EQ(VXGfxGetWindowWidth(), 800);
  EXPECT_EQ(VXGfxGetWindowHeight(), 600);
  EXPECT_EQ(gfx::BackBufferWidth(), CLIENT_W) << "the back buffer keeps the windowed size";
  EXPECT_EQ(gVXWorldMaxX, maxX);
}

// Full screen: the back buffer takes the display's size, the world keeps the windowed one.
TEST_F(GraphicsDevice, FullScreenStretchesTheWindowedWorld)
{
  VXGfxVtxList* list = Rect(-80, -60, -40, 60, RED);  // the left quarter
  VXGfxToggleFullScreen();
  Frame([&] { VXGfxDraw(list); });
  EXPECT_TRUE(gVXFullScreen);
  EXPECT_FALSE(VXGfxIsWindowed());
  EXPECT_EQ(gfx::BackBufferWidth(), DISPLAY_W);
  EXPECT_EQ(gfx::BackBufferHeight(), DISPLAY_H);
  EXPECT_FLOAT_EQ(gVXWorldMaxY, 60.0f);
  EXPECT_FLOAT_EQ(gVXWorldMaxX, 80.0f);
  EXPECT_EQ(Pixel(DISPLAY_W / 4 - 2, DISPLAY_H / 2), RED_PX);
  EXPECT_EQ(Pixel(DISPLAY_W / 4 + 2, DISPLAY_H / 2), BLACK_PX);
}

TEST_F(GraphicsDevice, InactiveWindowSleeps200msAndDrawsNothing)
{
  VXGfxVtxList* list = Rect(-10, -10, 10, 10, RED);
  gVXWindowActive = false;
  uint64_t before = os::Counter();
  Frame([&] { VXGfxDraw(list); });
  EXPECT_EQ(os::Counter() - before, os::CounterFrequency() / 5);
  gVXWindowActive = true;
  EXPECT_EQ(Pixel(ScreenX(0), ScreenY(0)), BLACK_PX);
}

// A reset abandons a list under construction together with its copies, so the next list is
// restored from its own vertices.
TEST_F(GraphicsDevice, ResetDuringABuildDropsTheAbandonedCopies)
{
  VXGfxTriStart();
  AddRect(-10, -10, 10, 10, RED);
  VXGfxResetDevice();
  EXPECT_EQ(VXGfxVertexCopyCount(), 0u);
  VXGfxVtxList* green = Rect(-10, -10, 10, 10, GREEN);
  gfx::SimulateDeviceLost();
  gfx::SimulateDeviceReady();
  Frame([&] { VXGfxDraw(green); });
  EXPECT_EQ(Pixel(ScreenX(0), ScreenY(0)), GREEN_PX);
}

namespace {

// A back buffer the device cannot make (out of video memory): the old one is kept with its
// size, a line says so, and frames go on drawing into it.
TEST_F(GraphicsDevice, ABackBufferThatCannotBeMadeKeepsTheOldOne)
{
  gfx::FailNextBackBuffers(1);
  VXGfxSetBackBufferSize(800, 600);
  ::testing::internal::CaptureStdout();
  EXPECT_TRUE(VXGfxResetDevice());
  EXPECT_EQ(
      ::testing::internal::GetCapturedStdout(),
      "Graphics: no back buffer of 800x600 (out of video memory (a test's failure)); the one of 400x300 is "
      "kept\n");
  EXPECT_EQ(gfx::BackBufferWidth(), CLIENT_W);
  EXPECT_EQ(gfx::BackBufferHeight(), CLIENT_H);
  int w = 0, h = 0;
  const std::vector<uint8_t> rgba = Frame(&w, &h);
  EXPECT_EQ(w, CLIENT_W);
  EXPECT_EQ(h, CLIENT_H);
  EXPECT_EQ(rgba.size(), (size_t)CLIENT_W * CLIENT_H * 4);
}

}  // namespace
