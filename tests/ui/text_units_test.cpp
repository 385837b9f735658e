// Text units on windows of every shape: text (u, v) lands on world (2u - 80, 60 - 2v), where
// the art is drawn, so texts and their panels stay together in a wide window too.
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/VXGraphics.h"
#include "engine/engine_test_util.h"
#include "ui/TextUnits.h"

namespace {

struct TextUnits : GraphicsDevice
{
  void SetUp() override {}
  void TearDown() override { Close(); }
};

TEST_F(TextUnits, LandOnTheWorldPointOfTheFieldAtEveryShape)
{
  const struct
  {
    int w, h;
  } windows[] = {{800, 600}, {1024, 768}, {1280, 720}, {1920, 1080}, {1366, 768}, {2560, 1080}, {640, 600}};
  const double points[][2] = {{0, 0}, {40, 30}, {21, 53.5}, {70, 48}, {80, 60}, {33.5, 29}};
  for (const auto& win : windows) {
    Open(win.w, win.h);
    for (const auto& p : points) {
      const float worldX = (float)(2.0 * p[0] - 80.0), worldY = (float)(60.0 - 2.0 * p[1]);
      EXPECT_LE(std::abs(TextUnitX(p[0]) - ScreenX(worldX)), 1) << win.w << "x" << win.h << " u " << p[0];
      EXPECT_LE(std::abs(TextUnitY(p[1]) - ScreenY(worldY)), 1) << win.w << "x" << win.h << " v " << p[1];
    }
    Close();
  }
}

TEST_F(TextUnits, AFourThreeWindowStartsTheGridAtItsLeftEdge)
{
  // The pixels every golden frame was made with: no offset, not even a rounding one.
  const struct
  {
    int w, h;
    double u;
    int x;
  } cases[] = {{800, 600, 36, 360}, {800, 600, 33.8, 338}, {1024, 768, 61, 780}, {400, 300, 70, 350}};
  for (const auto& c : cases) {
    Open(c.w, c.h);
    EXPECT_EQ(TextUnitX(c.u), c.x) << c.w << " u " << c.u;
    EXPECT_EQ(TextWholeUnitX((int)c.u), (int)c.u * (c.w / 80)) << c.w;
    Close();
  }
}

}  // namespace
