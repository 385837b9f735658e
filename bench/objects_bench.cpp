// Emitter updates on a saturated pool and on a typical play load, and the loading of the
// whole mesh art set (it runs at every state change).
#include <benchmark/benchmark.h>

#include "bench_host.h"

#include <cstring>

#include "engine/GameStateManager.h"
#include "engine/VXGraphics.h"
#include "engine/VXSystem.h"
#include "objects/CreateObjects.h"
#include "objects/Emitter.h"
#include "platform/gfx.h"
#include "platform/os.h"
#include "play/HitEffects.h"

static EmitterPool sPool;

// 800 emitters with all 40 particles alive, kept alive: a pool that cannot hold more.
static void BM_EmitterUpdateAllSaturated(benchmark::State& state)
{
  std::memset(&sPool, 0, sizeof(sPool));
  EmitterPoolInit(&sPool);
  gFrameTime = 1.0f / 60.0f;
  GameObject* g = gObjectList;
  for (int e = 0; e < EMITTER_NUM_MAX; ++e)
    EmitterCreate(&sPool, 1.5707964f, 1e6f, 1e6f, 0, 0, 0, 1, 0, 30, &g[25], 5u, &g[25], &g[26], &g[27],
                  &g[28], &g[29]);
  for (Emitter& em : sPool.emitters) {
    for (int j = 0; j < EMITTER_PARTICLE_NUM; ++j) {
      *em.particle[j] = em.templ;
      em.particle[j]->scale = 1e9f;  // never shrinks away during the run
      em.age[j] = em.life;
      em.stage[j] = 0;
    }
    em.live = EMITTER_PARTICLE_NUM;
  }
  for (auto _ : state) EmitterUpdateAll(&sPool);
}
BENCHMARK(BM_EmitterUpdateAllSaturated)->Unit(benchmark::kMillisecond);

// A play at five hits a second: each iteration is one 60 fps frame of a one-second cycle
// with a hit every twelfth frame (the hit effects of the play levels).
static void BM_EmitterUpdateAllTypicalPlay(benchmark::State& state)
{
  std::memset(&sPool, 0, sizeof(sPool));
  EmitterPoolInit(&sPool);
  gFrameTime = 1.0f / 60.0f;
  int frame = 0;
  for (auto _ : state) {
    if (frame % 12 == 0) EmitHitBurst(&sPool, -15.0f + 15.0f * (frame / 12 % 3));
    EmitterUpdateAll(&sPool);
    if (++frame == 60) frame = 0;
  }
}
BENCHMARK(BM_EmitterUpdateAllTypicalPlay)->Unit(benchmark::kMicrosecond);

static void BM_LoadObjectMeshes(benchmark::State& state)
{
  BenchOpenHeadlessHost();
  for (auto _ : state) {
    GameObjectListClear();
    LoadObjectMeshes();
    GameObjectFreeMeshes(gObjectList, GAME_OBJ_NUM_MAX);
  }
}
BENCHMARK(BM_LoadObjectMeshes)->Unit(benchmark::kMillisecond);
