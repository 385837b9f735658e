// Instances handed to the device a run at a time: the batch must hold the very bytes that
// setting each transform and drawing each list one by one leaves there (positions, colours,
// which triangles are culled, their order), with the wide and the baseline instructions, and
// the device must be left with the last instance's transform.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "engine/VXGraphics.h"
#include "engine/engine_test_util.h"
#include "platform/gfx.h"

namespace {

constexpr float INF = std::numeric_limits<float>::infinity();
constexpr float NaN = std::numeric_limits<float>::quiet_NaN();

Mat3 Flat(float a, float b, float c, float d, float e, float f) { return Mat3{{a, b, c, d, e, f, 0, 0, 1}}; }

// Translation x (rotation x scale), as instances build theirs.
Mat3 Placed(float angle, float scale, float x, float y)
{
  const float co = VXCos(angle), si = VXSin(angle);
  return Flat(co * scale, -si * scale, x, si * scale, co * scale, y);
}

// Ordinary placements and the awkward ones: nothing drawn, mirrored, degenerate, off screen,
// overflowing, not a number.
const std::vector<Mat3>& Placements()
{
  static const std::vector<Mat3> all = {
      Placed(0.0f, 1.0f, 0.0f, 0.0f),
      Placed(0.3f, 1.5f, -40.0f, 12.5f),
      Placed(2.0f, 0.35f, 61.25f, -33.0f),
      Placed(-1.2f, 3.0f, 0.1f, 0.2f),
      Placed(3.14159265f, 0.01f, 5.0f, 5.0f),
      Placed(1.0f, 0.0f, 10.0f, 10.0f),      // scale 0: every triangle has no area
      Placed(0.7f, -1.0f, -10.0f, 0.0f),     // turned half round, still facing the same way
      Flat(-1.0f, 0.0f, 20.0f, 0.0f, 1.0f, -20.0f),  // mirrored: the winding flips
      Flat(0.0f, 0.0f, 3.0f, 0.0f, 0.0f, 4.0f),      // every vertex on one point
      Flat(1.0f, 2.0f, 0.0f, 0.0f, 0.0f, 0.0f),      // a line
      Placed(0.5f, 1.0f, 5000.0f, -9000.0f),          // far off screen
      Placed(0.5f, 1e30f, 0.0f, 0.0f),                // coordinates overflow
      Placed(0.5f, 1e-30f, 1.0f, 1.0f),               // far below a pixel
      Flat(NaN, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f),
      Flat(1.0f, 0.0f, INF, 0.0f, 1.0f, 0.0f),
      Flat(1.0f, 0.0f, 0.0f, 0.0f, 1.0f, -INF),
      Flat(-0.0f, -0.0f, -0.0f, -0.0f, -0.0f, -0.0f),
      Placed(-2.5f, 7.0f, -79.0f, 59.0f),
  };
  return all;
}

struct Drawn
{
  VXGfxVtxList* list;
  Mat3 transform;
};

VXGfxVtxList* Quad(uint32_t inner, uint32_t outer)
{
  VXGfxTriStart();
  VXGfxTriAdd(-0.5f, -0.5f, inner, 0.5f, -0.5f, inner, 0.5f, 0.5f, outer);
  VXGfxTriAdd(-0.5f, -0.5f, inner, 0.5f, 0.5f, outer, -0.5f, 0.5f, outer);
  return VXGfxTriEnd();
}

// One counter-clockwise triangle (drawn), one clockwise (culled), one without area.
VXGfxVtxList* Mixed()
{
  VXGfxTriStart();
  VXGfxTriAdd(0, 0, 0xFF112233, 2, 0, 0x80445566, 0, 2, 0x00778899);
  VXGfxTriAdd(0, 0, 0xFFFFFFFF, 0, 2, 0xFFFFFFFF, 2, 0, 0xFFFFFFFF);
  VXGfxTriAdd(0, 0, 0xFF00FF00, 1, 1, 0xFF00FF00, 2, 2, 0xFF00FF00);
  return VXGfxTriEnd();
}

VXGfxVtxList* Fan(int slices, uint32_t colour)
{
  VXGfxTriStart();
  for (int i = 0; i < slices; i++) {
    const float a0 = 6.2831853f * (float)i / (float)slices, a1 = 6.2831853f * (float)(i + 1) / (float)slices;
    VXGfxTriAdd(0, 0, 0xFFFFFFFF, 1.9f * VXCos(a0), 1.9f * VXSin(a0), colour, 1.9f * VXCos(a1),
                1.9f * VXSin(a1), colour);
  }
  return VXGfxTriEnd();
}

// The batch of one frame's draws (an extra list drawn after them shows the transform left set).
template <class DRAW>
std::vector<uint8_t> BatchOf(DRAW draw, VXGfxVtxList* after)
{
  std::vector<uint8_t> bytes;
  GraphicsDevice::Frame([&] {
    VXGfxSetBlendMode(VX_GFX_BM_ADD);
    draw();
    VXGfxDraw(after);
    bytes = gfx::PendingBatchBytes();
    VXGfxSetBlendMode(VX_GFX_BM_NONE);
  });
  return bytes;
}

void ExpectSameBatch(const std::vector<Drawn>& drawn, VXGfxVtxList* after, const char* what)
{
  const std::vector<uint8_t> oneByOne = BatchOf(
      [&] {
        for (const Drawn& d : drawn) {
          VXGfxSetTransform(&d.transform);
          VXGfxDraw(d.list);
        }
      },
      after);
  ASSERT_FALSE(oneByOne.empty()) << what;
  for (bool baseline : {false, true}) {
    gfx::UseBaselineInstructions(baseline);
    std::vector<VXGfxPlaced> placed;
    for (const Drawn& d : drawn) placed.push_back({d.list, &d.transform});
    const std::vector<uint8_t> batched =
        BatchOf([&] { VXGfxDrawPlaced(placed.data(), (int)placed.size()); }, after);
    EXPECT_EQ(batched.size(), oneByOne.size()) << what << (baseline ? ", baseline" : ", widest");
    EXPECT_TRUE(batched == oneByOne) << what << (baseline ? ", baseline" : ", widest");
  }
  gfx::UseBaselineInstructions(false);
}

}  // namespace

TEST_F(GraphicsDevice, PlacedListsFillTheBatchAsOneByOneDrawsDo)
{
  VXGfxVtxList* quad = Quad(0xFFFFA040, 0x00FF2000);
  VXGfxVtxList* quad2 = Quad(0x80FFFFFF, 0xFF0000FF);  // the same shape, other colours
  VXGfxVtxList* mixed = Mixed();
  VXGfxVtxList* fan = Fan(10, 0x18FFF0C0);
  VXGfxVtxList* big = Fan(40, 0xFF3080FF);  // too many triangles for a group
  VXGfxVtxList* after = Quad(0xFF00FF00, 0xFF00FF00);
  const std::vector<Mat3>& at = Placements();

  // Every placement in every lane of a group of one mesh, and a count that leaves a rest.
  for (VXGfxVtxList* list : {quad, mixed, fan, big}) {
    std::vector<Drawn> drawn;
    for (size_t i = 0; i < at.size() * 3 + 5; i++) drawn.push_back({list, at[(i * 7) % at.size()]});
    ExpectSameBatch(drawn, after, "one mesh");
  }

  // Whole groups of ordinary placements with one awkward lane among them, at each lane.
  for (size_t odd = 5; odd < at.size(); odd++)
    for (int lane = 0; lane < 8; lane += 3) {
      std::vector<Drawn> drawn;
      for (int i = 0; i < 16; i++) drawn.push_back({quad, i % 8 == lane ? at[odd] : at[(size_t)i % 5]});
      ExpectSameBatch(drawn, after, "one awkward lane");
    }

  // Runs of several lengths, meshes changing between them as a pool's particles age.
  std::vector<Drawn> runs;
  VXGfxVtxList* lists[] = {quad, quad2, fan, mixed, big};
  size_t k = 0;
  for (int length : {1, 8, 3, 9, 16, 2, 7, 8, 8, 1, 12})
    for (int i = 0; i < length; i++, k++) runs.push_back({lists[k / 5 % 5], at[k % 5]});
  ExpectSameBatch(runs, after, "runs");

  // More than one hand-over's worth of instances.
  std::vector<Drawn> many;
  for (size_t i = 0; i < 700; i++) many.push_back({i % 300 < 290 ? quad : fan, at[i % at.size()]});
  ExpectSameBatch(many, after, "700 instances");

  // A frame's worth of particles: thousands of groups, with culled triangles, lanes drawn one
  // by one and single instances among them.
  std::vector<Drawn> frame;
  for (size_t i = 0; i < 7000; i++) {
    VXGfxVtxList* list = i % 97 < 90 ? quad : i % 97 < 93 ? mixed : i % 97 < 96 ? fan : big;
    frame.push_back({list, at[(i / 3 + i % 3) % at.size()]});
  }
  ExpectSameBatch(frame, after, "a frame of particles");

  for (VXGfxVtxList* list : {quad, quad2, mixed, fan, big, after}) VXGfxFree(list);
}

// The device's own entry: vertices off the z = 0 plane or not finite, the lighting's alpha-only
// colours, every cull mode, and a list without a buffer (lost with its device) in the run.
TEST_F(GraphicsDevice, InstanceDrawsMatchOneByOneForEveryMeshAndRenderState)
{
  struct MeshCase
  {
    const char* name;
    std::vector<gfx::Vertex> vertices;
  };
  const std::vector<MeshCase> meshes = {
      {"flat", {{0, 0, 0, 0xFF102030}, {2, 0, 0, 0x80405060}, {0, 2, 0, 0x00708090},
                {0, 0, 0, 0xFFFFFFFF}, {0, 2, 0, 0xFFFFFFFF}, {2, 0, 0, 0xFFFFFFFF}}},
      {"off the plane", {{0, 0, 5, 0xFF102030}, {2, 0, -3, 0x80405060}, {0, 2, 0, 0x00708090},
                         {0, 0, 0, 0xFFFFFFFF}, {0, 2, 0, 0xFFFFFFFF}, {2, 0, 0, 0xFFFFFFFF}}},
      {"minus zero z", {{0, 0, -0.0f, 0xFF102030}, {2, 0, 0, 0x80405060}, {0, 2, 0, 0x00708090}}},
      {"not finite", {{0, 0, 0, 0xFF102030}, {INF, 0, 0, 0x80405060}, {0, NaN, 0, 0x00708090},
                      {0, 0, 0, 0xFFAABBCC}, {2, 0, 0, 0xFFAABBCC}, {0, 2, 0, 0xFFAABBCC}}},
  };
  const std::vector<Mat3>& at = Placements();
  for (const MeshCase& mesh : meshes) {
    const uint32_t bytes = (uint32_t)(mesh.vertices.size() * sizeof(gfx::Vertex));
    gfx::VertexBuffer* vb = gfx::CreateVertexBuffer(bytes);
    ASSERT_NE(vb, nullptr);
    std::memcpy(gfx::Lock(vb), mesh.vertices.data(), bytes);
    gfx::Unlock(vb);
    const uint32_t triangles = (uint32_t)mesh.vertices.size() / 3;
    std::vector<gfx::InstanceDraw> draws;
    for (size_t i = 0; i < at.size() * 2 + 3; i++)
      draws.push_back({i == 11 ? nullptr : vb, triangles, at[(i * 5) % at.size()].m});
    for (gfx::Cull cull : {gfx::Cull::None, gfx::Cull::CW, gfx::Cull::CCW})
      for (bool lighting : {false, true}) {
        auto batch = [&](auto draw) {
          std::vector<uint8_t> out;
          Frame([&] {
            gfx::SetCullMode(cull);
            gfx::SetLighting(lighting);
            draw();
            gfx::DrawTriangleList(vb, 0, triangles);  // with the world left set
            out = gfx::PendingBatchBytes();
            gfx::SetCullMode(gfx::Cull::CW);
            gfx::SetLighting(false);
          });
          return out;
        };
        const std::vector<uint8_t> oneByOne = batch([&] {
          for (const gfx::InstanceDraw& d : draws) {
            const float* w = d.world;
            gfx::SetWorld2D(w[0], w[1], w[2], w[3], w[4], w[5]);
            if (d.vb) gfx::DrawTriangleList(d.vb, 0, d.triangles);
          }
        });
        for (bool baseline : {false, true}) {
          gfx::UseBaselineInstructions(baseline);
          const std::vector<uint8_t> batched =
              batch([&] { gfx::DrawTriangleListInstances(draws.data(), (uint32_t)draws.size()); });
          EXPECT_TRUE(batched == oneByOne) << mesh.name << ", cull " << (int)cull << ", lighting " << lighting
                                           << (baseline ? ", baseline" : ", widest") << ": "
                                           << batched.size() << " bytes against " << oneByOne.size();
        }
        gfx::UseBaselineInstructions(false);
      }
    gfx::Release(vb);
  }
}
