// Fonts and text: the face table, exact line heights and widths, clipping (at the edge and at
// a column), a lost device, and the golden images of the drawing device (blend modes,
// culling, the four faces).
#include <gtest/gtest.h>

#include <string>

#include "engine/VXGfxText.h"
#include "engine/VXGraphics.h"
#include "engine/engine_test_util.h"
#include "golden_compare.h"
#include "platform/gfx.h"

namespace {

// Columns and rows of the back buffer holding any lit pixel.
struct Ink
{
  // The bounds start inverted, so the first lit pixel replaces all four. With nothing lit maxX
  // stays -1, which makes a check such as maxX >= 10 fail on a blank buffer.
  int minX = 1 << 30, maxX = -1, minY = 1 << 30, maxY = -1;
};

Ink InkOf(const std::vector<uint8_t>& rgba, int w, int h)
{
  Ink ink;
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++) {
      const uint8_t* p = &rgba[((size_t)y * w + x) * 4];
      // Alpha is left out: a pixel is ink as soon as one colour channel is not zero, so the
      // backdrop must be pure black.
      if (p[0] | p[1] | p[2]) {
        ink.minX = std::min(ink.minX, x);
        ink.maxX = std::max(ink.maxX, x);
        ink.minY = std::min(ink.minY, y);
        ink.maxY = std::max(ink.maxY, y);
      }
    }
  return ink;
}

Ink BackBufferInk()
{
  int w = 0, h = 0;
  std::vector<uint8_t> rgba = GraphicsDevice::Frame(&w, &h);
  return InkOf(rgba, w, h);
}

std::string Basename(const char* path)
{
  std::string s = path;
  // Without a slash rfind gives npos, and npos + 1 wraps to 0, so the whole string is returned.
  return s.substr(s.rfind('/') + 1);
}

}  // namespace

// Besides the named faces, the cases cover a lower-case spelling, which must find the same file as
// "Terminal", and an unknown face, which must fall back to DejaVuSans.ttf.
TEST_F(GraphicsDevice, FacesComeFromTheTableNeverFromAnAlias)
{
  const struct
  {
    const char* face;
    const char* file;
  } cases[] = {{"Aharoni", "DejaVuSans-Bold.ttf"},      {"Bodoni MT Black", "DejaVuSerif-Bold.ttf"},
               {"Terminal", "DejaVuSansMono-Bold.ttf"}, {"terminal", "DejaVuSansMono-Bold.ttf"},
               {"Arial", "LiberationSans-Regular.ttf"}, {"Comic Whatever", "DejaVuSans.ttf"}};
  for (const auto& c : cases) {
    gfx::Font* font = gfx::CreateFont(20, 0, 400, false, c.face);
    ASSERT_NE(font, nullptr) << c.face;
    EXPECT_EQ(Basename(gfx::FontFile(font)), c.file) << c.face;
    gfx::ReleaseFont(font);
  }
}

// The line height equals the requested height for every face at the sizes the game uses.
TEST_F(GraphicsDevice, LineHeightIsTheRequestedHeight)
{
  for (const char* face : {"Aharoni", "Bodoni MT Black", "Terminal", "Arial"})
    for (int height : {9, 12, 15, 16, 23, 30, 47, 64}) {
      gfx::Font* font = gfx::CreateFont(height, 0, 400, false, face);
      ASSERT_NE(font, nullptr);
      EXPECT_EQ(gfx::FontLineHeight(font), height) << face << " " << height;
      gfx::ReleaseFont(font);
    }
}

// An explicit average width stretches the text: twice the width, about twice as wide.
TEST_F(GraphicsDevice, AverageWidthStretchesHorizontally)
{
  VXGfxFont* narrow = VXGfxCreateFont(24, 8, 400, false, "Arial");
  VXGfxFont* wide = VXGfxCreateFont(24, 16, 400, false, "Arial");
  const char* text = "abcdefghij";
  Frame([&] { VXGfxPrint(0, 0, 0xFFFFFFFF, text, narrow); });
  Ink a = BackBufferInk();
  Frame([&] { VXGfxPrint(0, 0, 0xFFFFFFFF, text, wide); });
  Ink b = BackBufferInk();
  // The cast comes first so the division is not done in integers, which would drop the fraction
  // the tolerance of 0.15 is about.
  const double ratio = (double)(b.maxX - b.minX) / (a.maxX - a.minX);
  EXPECT_NEAR(ratio, 2.0, 0.15);
  EXPECT_NEAR(a.maxX - a.minX, 8 * 10, 16) << "ten characters of about 8 pixels";
  EXPECT_EQ(b.maxY - b.minY, a.maxY - a.minY) << "the height stays";
  VXGfxFreeFont(narrow);
  VXGfxFreeFont(wide);
}

TEST_F(GraphicsDevice, FreeingAFontTwiceDoesNothingTheSecondTime)
{
  VXGfxFont* a = VXGfxCreateFont(20, 0, 400, false, "Arial");
  VXGfxFont* b = VXGfxCreateFont(20, 0, 400, false, "Aharoni");
  // One font already exists before these two, hence 3. After the three frees below the count is 2,
  // since only the first of them removes a font.
  EXPECT_EQ(VXGfxFontNum(), 3u);
  VXGfxFreeFont(a);
  VXGfxFreeFont(a);
  VXGfxFreeFont(nullptr);
  EXPECT_EQ(VXGfxFontNum(), 2u);
  // Printing with b shows that the repeated free of a did not take another font with it.
  Frame([&] { VXGfxPrint(10, 10, 0xFFFFFFFF, "still here", b); });
  EXPECT_GE(BackBufferInk().maxX, 10);
  VXGfxFreeFont(b);
}

// Text near the right edge is cut before the last column; nothing wraps to a new line, and
// a line feed starts the next line at x.
TEST_F(GraphicsDevice, TextIsClippedNotWrapped)
{
  // The text starts at column 370 and has 30 columns left, far too few for sixteen letters. Lit
  // pixels must therefore end at column 398, and a wrapped line would show up at row 36 or below.
  Frame([&] { VXGfxPrint(CLIENT_W - 30, 20, 0xFFFFFFFF, "WWWWWWWWWWWWWWWW"); });
  Ink ink = BackBufferInk();
  EXPECT_GE(ink.minX, CLIENT_W - 30);
  EXPECT_EQ(ink.maxX, CLIENT_W - 2) << "the last column stays clear";
  EXPECT_LT(ink.maxY, 20 + 16) << "no second line";

  // Starts at row 292 of 300, so the first line is cut by the bottom edge and the second, 16
  // pixels lower, would begin at row 308, outside the buffer.
  Frame([&] { VXGfxPrint(50, CLIENT_H - 8, 0xFFFFFFFF, "Wg\nWg"); });
  ink = BackBufferInk();
  EXPECT_LE(ink.maxY, CLIENT_H - 2) << "cut at the bottom too";

  Frame([&] { VXGfxPrint(50, 20, 0xFFFFFFFF, "W\nW"); });
  ink = BackBufferInk();
  EXPECT_GE(ink.maxY, 20 + 16) << "the second line is 16 pixels lower";
  EXPECT_LT(ink.maxX, 50 + 16) << "and starts at x again";
}

// A clipped print is cut at its own column as well (the quit question sliding into its box);
// a column past the back buffer's edge cuts no more than the edge does.
TEST_F(GraphicsDevice, ClippedTextStopsBeforeItsColumn)
{
  VXGfxFont* font = VXGfxCreateFont(16, 0, 400, false, "Arial");
  const struct
  {
    int right, maxX;
  } cases[] = {{120, 119}, {60, 59}, {CLIENT_W + 50, CLIENT_W - 2}};
  for (const auto& c : cases) {
    Frame([&] {
      VXGfxPrintClipped(40, 20, c.right, 0xFFFFFFFF, "WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW", font);
    });
    const Ink ink = BackBufferInk();
    EXPECT_GE(ink.minX, 40) << c.right;
    EXPECT_EQ(ink.maxX, c.maxX) << c.right;
  }
  Frame([&] { VXGfxPrintClipped(40, 20, 30, 0xFFFFFFFF, "WWWW", font); });
  EXPECT_EQ(BackBufferInk().maxX, -1) << "a column left of the text cuts all of it";
  VXGfxFreeFont(font);
}

// Fonts survive a lost device: the same text looks the same afterwards.
TEST_F(GraphicsDevice, TextAfterALostDeviceLooksTheSame)
{
  VXGfxFont* font = VXGfxCreateFont(30, 0, 700, false, "Bodoni MT Black");
  auto draw = [&] {
    VXGfxPrint(10, 10, 0xFFCCFF00, "Tembral 123", font);
    VXGfxPrint(10, 60, 0x80FFFFFF, "half white");
  };
  int w, h;
  Frame(draw);
  // This overload only reads the buffer, so it must follow the drawing call. The copy is compared
  // byte for byte with the one taken after the device has come back.
  std::vector<uint8_t> before = Frame(&w, &h);
  gfx::SimulateDeviceLost();
  Frame(draw);
  gfx::SimulateDeviceReady();
  Frame(draw);
  EXPECT_EQ(gfx::TestCooperativeLevel(), gfx::CoopLevel::Ok);
  EXPECT_TRUE(Frame(&w, &h) == before);
  VXGfxFreeFont(font);
}

// The text cache keeps only what is printed: a line not printed for a few frames is dropped.
TEST_F(GraphicsDevice, TextCacheDropsLinesNoLongerPrinted)
{
  // Counts are taken relative to this base, because the pool may already hold objects that are not
  // text. Each printed line adds one: "score 1" and "combo 1" give base + 2, and once only "score
  // 2" is printed the count must fall to base + 1.
  const uint32_t base = gfx::DefaultPoolCount();
  Frame([] { VXGfxPrint(0, 0, 0xFFFFFFFF, "score 1\ncombo 1"); });
  EXPECT_EQ(gfx::DefaultPoolCount(), base + 2);
  for (int i = 0; i < 10; i++) Frame([] { VXGfxPrint(0, 0, 0xFFFFFFFF, "score 2"); });
  EXPECT_EQ(gfx::DefaultPoolCount(), base + 1);
}

namespace {

// The golden scenes. Each is drawn in two fresh devices; the PNG bytes must be identical.
void BlendScene()
{
  static const uint32_t backdrop[3] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF};
  VXGfxTriStart();
  for (int i = 0; i < 3; i++)  // three opaque vertex-coloured fans, one per panel
  {
    // Panel centres are -60, 0 and 60. The glass triangle is moved by the same offsets below, so
    // each blend mode is seen over an identical backdrop.
    float x = -60.0f + 60.0f * (float)i;
    VXGfxTriAdd(x - 25, -40, backdrop[0], x + 25, -40, backdrop[1], x, 20, backdrop[2]);
  }
  VXGfxVtxList* back = VXGfxTriEnd();
  VXGfxTriStart();
  // Each corner has its own alpha (0x80, 0xC0, 0x40), so the image also covers alpha interpolated
  // across the triangle, not just one fixed opacity.
  VXGfxTriAdd(-15, -10, 0x80FFFFFF, 15, -10, 0xC0FFFF00, 0, 40, 0x40FF00FF);
  VXGfxVtxList* glass = VXGfxTriEnd();
  Mat3 m;
  GraphicsDevice::Frame([&] {
    VXMat3Identity(&m);
    VXGfxSetTransform(&m);
    VXGfxDraw(back);
    const int modes[3] = {VX_GFX_BM_NONE, VX_GFX_BM_BLEND, VX_GFX_BM_ADD};
    for (int i = 0; i < 3; i++) {
      VXGfxSetBlendMode(modes[i]);
      VXMat3Trans(&m, -60.0f + 60.0f * (float)i, 0);
      VXGfxSetTransform(&m);
      VXGfxDraw(glass);
    }
    VXGfxSetBlendMode(VX_GFX_BM_NONE);
  });
  // The lists are freed only after the frame has drawn them, and before the caller closes the
  // device they were built on.
  VXGfxFree(back);
  VXGfxFree(glass);
}

void CullScene()
{
  GraphicsDevice::Frame([] {
    Mat3 m;
    VXMat3Identity(&m);
    VXGfxSetTransform(&m);
    // Top row: counter-clockwise quads (drawn); bottom row: the same corners clockwise (culled).
    for (int i = 0; i < 3; i++) {
      float x = -60.0f + 40.0f * (float)i;
      VXGfxDrawQuad(x, 10, 0, 0xFFFF8000, x + 30, 10, 0, 0xFF00FF80, x + 30, 45, 0, 0xFF0080FF, x, 45, 0,
                    0xFFFFFFFF);
      VXGfxDrawQuad(x, -45, 0, 0xFFFF8000, x, -10, 0, 0xFFFFFFFF, x + 30, -10, 0, 0xFF0080FF, x + 30, -45, 0,
                    0xFF00FF80);
    }
    // The rotation is about the world origin, not the quad's own centre: 0.5 radians carries the
    // centre from (60, 0) to about (52.7, 28.8).
    VXMat3Rot(&m, 0.5f);
    VXGfxSetTransform(&m);
    VXGfxDrawQuad(45, -25, 0, 0xFFFFFF00, 75, -25, 0, 0xFFFFFF00, 75, 25, 0, 0xFFFF00FF, 45, 25, 0,
                  0xFFFF00FF);
    // The transform stays set until replaced, so without this the row of points would be drawn
    // rotated as well. The points run from x = -70 to 63 in steps of 7.
    VXMat3Identity(&m);
    VXGfxSetTransform(&m);
    for (int i = 0; i < 20; i++) VXGfxDrawPoint(-70.0f + 7.0f * (float)i, 55, 0, 0xFFFFFFFF);
  });
}

void TextScene()
{
  const char* faces[4] = {"Aharoni", "Bodoni MT Black", "Terminal", "Arial"};
  VXGfxFont* fonts[8];
  for (int i = 0; i < 4; i++) {
    // Fonts are stored in pairs: the even index holds a face's 16 pixel font, the odd one its 36
    // pixel font of weight 700. Only Arial's large font sets the flag before the face name.
    fonts[i * 2] = VXGfxCreateFont(16, 0, 400, false, faces[i]);
    fonts[i * 2 + 1] = VXGfxCreateFont(36, 0, 700, i == 3, faces[i]);
  }
  GraphicsDevice::Frame([&] {
    int y = 4;
    for (int i = 0; i < 4; i++) {
      std::string small = std::string(faces[i]) + " 16: Score 012345 Combo x9";
      VXGfxPrint(6, y, 0xFFFFFFFF, small.c_str(), fonts[i * 2]);
      y += 18;
      VXGfxPrint(6, y, i % 2 ? 0xFFCCFF00 : 0xFF66CCFF, " Perfect Good Miss", fonts[i * 2 + 1]);
      // Each face takes 18 + 40 = 58 rows, so the small lines start at 4, 62, 120 and 178. The
      // last large line starts at 196 and its 36 pixels end at 232, inside the scene's 240 rows.
      y += 40;
    }
    // No font is passed here, so this covers the default one, and the line feed covers its line
    // spacing.
    VXGfxPrint(420, 4, 0xFFFFFFFF, "default\nTerminal 16");
  });
  for (VXGfxFont* f : fonts) VXGfxFreeFont(f);
}

// One scene with the client size its device is opened at. The name serves both as the golden
// image's key and as the test's suffix, so it must be unique and use only letters, digits and
// underscores.
struct GoldenCase
{
  const char* name;
  void (*draw)();
  int w, h;
};

}  // namespace

// Not derived from GraphicsDevice, whose SetUp would open a device of the fixed size; the test
// opens and closes its own, twice.
class Golden : public ::testing::TestWithParam<GoldenCase>
{};

TEST_P(Golden, MatchesAndRepeatsByteForByte)
{
  const GoldenCase& c = GetParam();
  std::vector<uint8_t> png[2];
  for (int run = 0; run < 2; run++) {
    GraphicsDevice::Open(c.w, c.h);
    c.draw();
    int w, h;
    std::vector<uint8_t> rgba = GraphicsDevice::Frame(&w, &h);
    png[run] = EncodePng(rgba, w, h);
    // Only the first run is compared with the stored image. The second is held against the first
    // by its PNG bytes, which catches output that depends on state left from an earlier device.
    if (run == 0) {
      EXPECT_TRUE(MatchesGolden(c.name, rgba, w, h));
    }
    GraphicsDevice::Close();
  }
  // Two empty encodings would compare equal, so this keeps a failed encoder from passing the check
  // below.
  EXPECT_FALSE(png[0].empty());
  EXPECT_TRUE(png[0] == png[1]) << "two runs gave different bytes";
}

INSTANTIATE_TEST_SUITE_P(Graphics, Golden,
                         ::testing::Values(GoldenCase{"graphics_blend_modes", BlendScene, 400, 300},
                                           GoldenCase{"graphics_culling", CullScene, 400, 300},
                                           GoldenCase{"graphics_text_faces", TextScene, 640, 240}),
                         [](const ::testing::TestParamInfo<GoldenCase>& info) {
                           return std::string(info.param.name);
                         });
