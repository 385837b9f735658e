// CPU cost of the drawing device per frame: 40,000 particle-sized triangles (20,000 two-
// triangle particles, each with its own transform, as full particle pools draw them) and
// 1,024 instance-sized meshes. "Draw" is the particle path as the game runs it: a pool of
// particle instances has its transforms built (GameObjectInstanceUpdateTransforms, the
// emitters' per-frame step; a particle's direction never changes in its life, so its cosine
// and sine are worked out on its first frame only, as here on the first iteration) and is
// drawn (GameObjectInstanceDrawAll, which hands the device runs of instances together), the
// device's transform, cull and batch work included; "DrawPrebuiltTransforms" the device's
// one-instance-at-a-time path alone (set a transform, draw a list), as the play field's
// instances are drawn; "Frame" adds the frame start, the hand-over to SDL and Mesa's
// rasteriser, and the present.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "bench_host.h"
#include "engine/VXGraphics.h"
#include "engine/VXMath.h"
#include "engine/VXSystem.h"
#include "objects/GameObjectInstance.h"
#include "platform/gfx.h"
#include "platform/os.h"

namespace {

VXGfxVtxList* sParticle;
VXGfxVtxList* sMesh;
constexpr int PARTICLES = 20000;  // two triangles each
constexpr int INSTANCES = 1024;
constexpr int MESH_TRIANGLES = 24;

void OpenDevice()
{
  static bool sOpen = false;
  if (sOpen) return;
  sOpen = true;
  BenchOpenHeadlessHost();
  VXGfxTriStart();
  VXGfxTriAdd(-0.5f, -0.5f, 0xFFFFA040, 0.5f, -0.5f, 0xFFFFA040, 0.5f, 0.5f, 0x00FF2000);
  VXGfxTriAdd(-0.5f, -0.5f, 0xFFFFA040, 0.5f, 0.5f, 0x00FF2000, -0.5f, 0.5f, 0x00FF2000);
  sParticle = VXGfxTriEnd();
  VXGfxTriStart();
  for (int i = 0; i < MESH_TRIANGLES; i++)  // a fan: a disc of 24 slices
  {
    float a0 = 6.2831853f * (float)i / MESH_TRIANGLES, a1 = 6.2831853f * (float)(i + 1) / MESH_TRIANGLES;
    VXGfxTriAdd(0, 0, 0xFFFFFFFF, VXCos(a0), VXSin(a0), 0xFF3080FF, VXCos(a1), VXSin(a1), 0xFF3080FF);
  }
  sMesh = VXGfxTriEnd();
}

// Translation x (rotation x scale), as instances and particles build their transforms.
void Place(Mat3* out, float x, float y, float angle, float scale)
{
  Mat3 t, r, s, rs;
  VXMat3Trans(&t, x, y);
  VXMat3Rot(&r, angle);
  VXMat3Scale(&s, scale, scale);
  VXMat3Concat(&rs, &r, &s);
  VXMat3Concat(out, &t, &rs);
}

GameObject sParticleObject;
GameObjectInstance sParticles[PARTICLES];

void DrawParticles()
{
  if (!sParticleObject.pMesh) {
    sParticleObject.pMesh = sParticle;
    for (int i = 0; i < PARTICLES; i++) {
      GameObjectInstance& p = sParticles[i];
      p.pObject = &sParticleObject;
      p.flag = FLAG_ACTIVE;
      p.scale = 1.5f;
      p.pos = {(float)(i % 160) - 80.0f, (float)(i / 160 % 120) - 60.0f};
      p.dirCurr = (float)i * 0.01f;
    }
  }
  GameObjectInstanceUpdateTransforms(sParticles, PARTICLES, sizeof(GameObjectInstance));
  VXGfxSetBlendMode(VX_GFX_BM_ADD);
  GameObjectInstanceDrawAll(sParticles, PARTICLES, sizeof(GameObjectInstance));
  VXGfxSetBlendMode(VX_GFX_BM_NONE);
}

// The same particles with their transforms built beforehand: the device's share alone.
Mat3 sPrebuilt[PARTICLES];

void DrawParticlesPrebuilt()
{
  static bool sBuilt = false;
  if (!sBuilt) {
    for (int i = 0; i < PARTICLES; i++)
      Place(&sPrebuilt[i], (float)(i % 160) - 80.0f, (float)(i / 160 % 120) - 60.0f, (float)i * 0.01f, 1.5f);
    sBuilt = true;
  }
  VXGfxSetBlendMode(VX_GFX_BM_ADD);
  for (int i = 0; i < PARTICLES; i++) {
    VXGfxSetTransform(&sPrebuilt[i]);
    VXGfxDraw(sParticle);
  }
  VXGfxSetBlendMode(VX_GFX_BM_NONE);
}

void DrawInstances()
{
  Mat3 m;
  for (int i = 0; i < INSTANCES; i++) {
    Place(&m, (float)(i % 32) * 5.0f - 78.0f, (float)(i / 32) * 3.7f - 58.0f, (float)i * 0.1f, 2.0f);
    VXGfxSetTransform(&m);
    VXGfxDraw(sMesh);
  }
}

template <void (*DRAW)()>
void BM_Draw(benchmark::State& state)
{
  OpenDevice();
  for (auto _ : state) {
    state.PauseTiming();
    VXGfxFrameStart();
    state.ResumeTiming();
    DRAW();
    state.PauseTiming();
    VXGfxFrameEnd();
    state.ResumeTiming();
  }
}

template <void (*DRAW)()>
void BM_Frame(benchmark::State& state)
{
  OpenDevice();
  for (auto _ : state) {
    VXGfxFrameStart();
    DRAW();
    VXGfxFrameEnd();
  }
}

void BM_EmptyFrame(benchmark::State& state)
{
  OpenDevice();
  for (auto _ : state) {
    VXGfxFrameStart();
    VXGfxFrameEnd();
  }
}

}  // namespace

BENCHMARK(BM_Draw<DrawParticles>)->Name("Particles40kTriangles/Draw")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Draw<DrawParticlesPrebuilt>)
    ->Name("Particles40kTriangles/DrawPrebuiltTransforms")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Frame<DrawParticles>)->Name("Particles40kTriangles/Frame")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Draw<DrawInstances>)->Name("Instances1024Meshes/Draw")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Frame<DrawInstances>)->Name("Instances1024Meshes/Frame")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EmptyFrame)->Name("GraphicsEmptyFrame")->Unit(benchmark::kMillisecond);

// The callers' share of the particle figure: building the 20,000 transforms alone.
static void BM_ParticleTransformsOnly(benchmark::State& state)
{
  OpenDevice();
  DrawParticles();  // fills the pool
  for (auto _ : state) {
    GameObjectInstanceUpdateTransforms(sParticles, PARTICLES, sizeof(GameObjectInstance));
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_ParticleTransformsOnly)
    ->Name("Particles40kTriangles/TransformsOnly")
    ->Unit(benchmark::kMillisecond);

// What the particle batch costs where it is handed to SDL (which converts every vertex into
// its own buffer), timed alone: the batch as the particle path leaves it, read back.
static void BM_ParticleHandOver(benchmark::State& state)
{
  OpenDevice();
  for (auto _ : state) {
    state.PauseTiming();
    VXGfxFrameStart();
    DrawParticles();
    state.ResumeTiming();
    gfx::FlushBatch();
    state.PauseTiming();
    VXGfxFrameEnd();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_ParticleHandOver)->Name("Particles40kTriangles/HandOverToSdl")->Unit(benchmark::kMillisecond);

// The floor of the particle path: a plain copy of the vertex bytes its batch ends up holding
// (40,000 triangles of three SDL vertices), with no transform, cull or colour work.
static void BM_ParticleVertexCopyFloor(benchmark::State& state)
{
  constexpr size_t BYTES = (size_t)PARTICLES * 2 * 3 * 20;  // sizeof(SDL_Vertex) is 20
  std::vector<unsigned char> from(BYTES, 1), to(BYTES);
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), BYTES);
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_ParticleVertexCopyFloor)
    ->Name("Particles40kTriangles/VertexCopyFloor")
    ->Unit(benchmark::kMillisecond);

// A whole particle frame outside the timing: what the rasteriser, SDL's and Mesa's copies of
// the batch leave in the caches for the next frame's particle work.
static void UntimedParticleFrame(benchmark::State& state)
{
  state.PauseTiming();
  VXGfxFrameStart();
  DrawParticles();
  VXGfxFrameEnd();
  state.ResumeTiming();
}

// The same copy with the caches as a particle frame leaves them (the rasteriser, SDL's and
// Mesa's copies of the batch in between), as the particle path finds its records and batch.
static void BM_ParticleVertexCopyAfterFrame(benchmark::State& state)
{
  OpenDevice();
  constexpr size_t BYTES = (size_t)PARTICLES * 2 * 3 * 20;
  std::vector<unsigned char> from(BYTES, 1), to(BYTES);
  for (auto _ : state) {
    UntimedParticleFrame(state);
    std::memcpy(to.data(), from.data(), BYTES);
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
}
// A fixed count: the untimed frames around each copy take a hundred times as long as it does.
BENCHMARK(BM_ParticleVertexCopyAfterFrame)
    ->Name("Particles40kTriangles/VertexCopyAfterAFrame")
    ->Iterations(300)
    ->Unit(benchmark::kMillisecond);

// The particle path's memory passes with next to no arithmetic, with the caches as a particle
// frame leaves them: a transform written into each of the 20,000 records, then read back and
// six vertices a particle written to a batch, as UpdateTransforms and the draw do. No way of
// doing the transforms, culls and colours in these passes can cost less than this.
static std::vector<SDL_Vertex> sMemoryPassBatch((size_t)PARTICLES * 6);

static void BM_ParticleMemoryPassesAfterFrame(benchmark::State& state)
{
  OpenDevice();
  for (auto _ : state) {
    UntimedParticleFrame(state);
    for (GameObjectInstance& p : sParticles) {
      if (!(p.flag & FLAG_ACTIVE)) continue;
      p.transform = Mat3{{p.scale, 0.0f, p.pos.x, 0.0f, p.scale, p.pos.y, 0.0f, 0.0f, 1.0f}};
    }
    SDL_Vertex* out = sMemoryPassBatch.data();
    for (const GameObjectInstance& p : sParticles) {
      if (!(p.flag & FLAG_ACTIVE)) continue;
      const float* m = p.transform.m;
      for (int j = 0; j < 6; j++, out++) {
        out->position = SDL_FPoint{m[0] * (float)(j & 1) + m[2], m[4] * (float)(j >> 1) + m[5]};
        out->color = SDL_Color{255, 160, 64, 255};
        out->tex_coord = SDL_FPoint{0.0f, 0.0f};
      }
    }
    benchmark::DoNotOptimize(sMemoryPassBatch.data());
    benchmark::ClobberMemory();
  }
}
// As the copy after a frame: a fixed count, the untimed frames being the long part.
BENCHMARK(BM_ParticleMemoryPassesAfterFrame)
    ->Name("Particles40kTriangles/MemoryPassesAfterAFrame")
    ->Iterations(300)
    ->Unit(benchmark::kMillisecond);
