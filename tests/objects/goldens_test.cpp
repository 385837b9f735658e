// Golden images: a contact sheet of all 89 object types as the engine draws them, and the
// particle test at 0.5 s and 2 s as the harness shows it. Both are the same bytes every run.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "engine/VXGfxText.h"
#include "engine/VXGraphics.h"
#include "engine/engine_test_util.h"
#include "golden_compare.h"
#include "objects/CreateObjects.h"
#include "platform/gfx.h"

namespace fs = std::filesystem;

namespace {

// Checks drawn frames against stored golden images in two ways. The contact sheet runs in process:
// its fixture opens a device and loads the object meshes, Draw lays them out in a labelled grid,
// and the frame is made twice before it is compared. The particle test instead starts the harness
// as a separate program, twice, and reads its screenshots back from a temporary folder. In both,
// the two results must have equal bytes, which is stricter than the golden comparison with its
// tolerance.
struct ContactSheet : GraphicsDevice
{
  fs::path oldCwd;
  void SetUp() override
  {
    // The label positions in Draw are in pixels of this 800 x 600 size.
    Open(800, 600);
    oldCwd = fs::current_path();
    // Mesh loading uses paths relative to the game folder, so the working directory must change
    // first; TearDown puts it back.
    fs::current_path(fs::path(TEMBRAL_SOURCE_DIR) / "game");
    GameObjectListClear();
    LoadObjectMeshes();
  }
  void TearDown() override
  {
    // The meshes are freed while the device that holds them is still open.
    GameObjectFreeMeshes(gObjectList, GAME_OBJ_NUM_MAX);
    fs::current_path(oldCwd);
    Close();
  }

  static float GameScale(int type) { return type == 4 ? 5.0f : (type >= 25 && type <= 49) ? 0.35f : 10.0f; }

  // Every type in a 10 x 9 grid at its in-game scale, shrunk only where it would not fit its
  // cell; the label gives the type and that shrink factor.
  static void Draw(VXGfxFont* font)
  {
    const float cellW = 16.0f, cellH = 120.0f / 9.0f;
    // The object meshes must be the last vertices recorded, in type order: their counts are taken
    // off the total to find where type 0 starts. With 1000 copies and 900 of them in these meshes,
    // that is index 900 below the end, 100. Loading another mesh after them would shift each box.
    uint32_t first = VXGfxVertexCopyCount();
    for (int k = 0; k < GAME_OBJ_NUM_MAX; ++k) first -= VXGfxVtxListCount(gObjectList[k].pMesh);
    const VXGfxVertex* v = VXGfxVertexCopies() + first;
    for (int k = 0; k < GAME_OBJ_NUM_MAX; ++k) {
      const uint32_t n = VXGfxVtxListCount(gObjectList[k].pMesh);
      float x0 = 1e9f, x1 = -1e9f, y0 = 1e9f, y1 = -1e9f;
      for (uint32_t i = 0; i < n; ++i) {
        x0 = std::min(x0, v[i].x), x1 = std::max(x1, v[i].x);
        y0 = std::min(y0, v[i].y), y1 = std::max(y1, v[i].y);
      }
      v += n;
      const bool turned = k == 4;  // notes fall turned a quarter turn
      if (turned) {
        // A quarter turn takes (x, y) to (-y, x), so a box of x 0 .. 1, y 0 .. 3 becomes x -3 ..
        // 0, y 0 .. 1. Fit and centring then work on the shape as it is seen.
        const float ox0 = x0, ox1 = x1;
        x0 = -y1, x1 = -y0, y0 = ox0, y1 = ox1;
      }
      const int col = k % 10, row = k / 10;
      const float left = -80.0f + col * cellW, top = 60.0f - row * cellH;
      VXGfxSetBlendMode(VX_GFX_BM_NONE);
      Mat3 identity;
      VXMat3Identity(&identity);
      VXGfxSetTransform(&identity);
      const uint32_t shade = 0xFF14141Eu;
      VXGfxDrawQuad(left + 0.3f, top - cellH + 0.3f, 0, shade, left + cellW - 0.3f, top - cellH + 0.3f, 0,
                    shade, left + cellW - 0.3f, top - 0.3f, 0, shade, left + 0.3f, top - 0.3f, 0, shade);
      const float scale = GameScale(k);
      // A mesh 2.9 wide at scale 10 covers 29 units, so it is shrunk by 14.5 / 29 = 0.5; the 1.0
      // keeps small ones from being enlarged.
      const float fit = std::min({1.0f, 14.5f / ((x1 - x0) * scale), 9.5f / ((y1 - y0) * scale)});
      const float s = scale * fit;
      // The box centre is subtracted because a mesh need not be centred on its origin. The top 3
      // units of the cell are left for the label.
      const float cx = left + cellW / 2 - (x0 + x1) / 2 * s, cy = top - 3.0f - 5.0f - (y0 + y1) / 2 * s;
      Mat3 t, r, sc;
      VXMat3Trans(&t, cx, cy);
      VXMat3Rot(&r, turned ? 1.5707964f : 0.0f);
      VXMat3Scale(&sc, s, s);
      // Scale first, then turn, then move: cx and cy were worked out from the turned, scaled box.
      VXMat3Concat(&r, &r, &sc);
      VXMat3Concat(&t, &t, &r);
      const bool added = k >= 25 && k <= 49, blended = k == 2 || k == 3 || k == 62;
      VXGfxSetBlendMode(added ? VX_GFX_BM_ADD : blended ? VX_GFX_BM_BLEND : VX_GFX_BM_NONE);
      VXGfxSetTransform(&t);
      VXGfxDraw(gObjectList[k].pMesh);
      VXGfxSetBlendMode(VX_GFX_BM_NONE);
      VXGfxSetTransform(&identity);
      char label[32];
      if (fit < 1.0f)
        std::snprintf(label, sizeof label, "%d x%.2f", k, fit);
      else
        std::snprintf(label, sizeof label, "%d", k);
      VXGfxPrint(col * 80 + 4, (int)(row * 600.0f / 9.0f) + 3, 0xFFCCCCCCu, label, font);
    }
  }
};

TEST_F(ContactSheet, AllObjectTypesMatchTheGolden)
{
  VXGfxFont* font = VXGfxCreateFont(12, 0, 400, false, "Arial");
  ASSERT_NE(font, nullptr);
  int w = 0, h = 0;
  Frame([&] { Draw(font); });
  const std::vector<uint8_t> first = GraphicsDevice::Frame(&w, &h);
  Frame([&] { Draw(font); });
  const std::vector<uint8_t> second = GraphicsDevice::Frame(&w, &h);
  VXGfxFreeFont(font);
  EXPECT_EQ(EncodePng(first, w, h), EncodePng(second, w, h)) << "the same frame twice gives the same bytes";
  EXPECT_TRUE(MatchesGolden("objects_contact_sheet", first, w, h));
}

std::string ReadBytes(const fs::path& path)
{
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The particle test through the harness, twice: at 0.5 s and at 2 s after entry.
TEST(ParticleTestGolden, FramesAtHalfASecondAndTwoSecondsMatch)
{
  // A folder of this run's own: suites of other trees may run this test at the same time.
  std::string tmpl = (fs::temp_directory_path() / "tembral-particle-golden-XXXXXX").string();
  // mkdtemp fills in the XXXXXX in place, so dir can only be taken from tmpl afterwards.
  ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
  const fs::path dir = tmpl;
  std::string runs[2][2];
  for (int run = 0; run < 2; ++run) {
    const fs::path script = dir / "shots.txt";
    const fs::path a = dir / ("half" + std::to_string(run) + ".png"),
                   b = dir / ("two" + std::to_string(run) + ".png");
    std::ofstream(script) << "frames 29\nshot " << a.string() << "\nframes 90\nshot " << b.string()
                          << "\nframes 1\n";
    const std::string cmd =
        std::string("ASAN_OPTIONS=detect_leaks=0 SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy ") +
        TEMBRAL_HARNESS + " --start STATE_PARTICLE_TEST " + script.string() + " > /dev/null 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    runs[run][0] = ReadBytes(a);
    runs[run][1] = ReadBytes(b);
    // A file that cannot be read gives an empty string, and two empty strings would compare equal.
    ASSERT_FALSE(runs[run][0].empty());
  }
  EXPECT_EQ(runs[0][0], runs[1][0]) << "0.5 s frame differs between runs";
  EXPECT_EQ(runs[0][1], runs[1][1]) << "2 s frame differs between runs";
  const char* names[2] = {"objects_particle_test_0_5s", "objects_particle_test_2s"};
  for (int k = 0; k < 2; ++k) {
    std::vector<uint8_t> rgba;
    int w = 0, h = 0;
    const fs::path png = dir / (k == 0 ? "half0.png" : "two0.png");
    ASSERT_TRUE(gfx::ReadPng(png.c_str(), &rgba, &w, &h));
    EXPECT_TRUE(MatchesGolden(names[k], rgba, w, h));
  }
  // A failed ASSERT returns before this, leaving the folder and its shots for inspection.
  fs::remove_all(dir);
}

}  // namespace
