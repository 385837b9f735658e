// The play states' costs: one full frame of level 3 (Update and Draw on the CPU side, the
// device's batching included, the present not) at the peak particle load of five hits within
// a second; and the Load + Init of a level whose song is already decoded.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>

#include "audio/Settings.h"
#include "audio/SoundSystem.h"
#include "bench_host.h"
#include "engine/GameStateManager.h"
#include "engine/VXGraphics.h"
#include "engine/VXSystem.h"
#include "game/GameMain.h"
#include "platform/os.h"
#include "play/HitEffects.h"
#include "play/Level3.h"
#include "play/LevelTable.h"
#include "play/PlayLoop.h"

namespace {

void OpenHost()
{
  static bool sOpen = false;
  if (sOpen) return;
  sOpen = true;
  BenchOpenHeadlessHost();
  SoundSystemCreate();
  gGameStateCurr = gGameStateNext = STATE_LEVEL3;
}

// One hit's effects in the middle lane: the sparks, the fountain and the burst.
void Hit(PlayState* play, int lane)
{
  GameObjectInstance note = {};
  note.pos = {play->beams[lane]->pos.x, -42.0f};
  EmitLaneSparks(&note, play->beams[lane], play->sparks);
  EmitHitBurst(play->bursts, play->beams[lane]->pos.x);
}

void BM_Level3PeakFrame(benchmark::State& state)
{
  OpenHost();
  Level3Load();
  Level3Init();
  PlayState* play = gPlayCurrent;
  gFrameTime = 1.0f / 60.0f;
  // Past the opening, with notes falling: one second of play, then a hit every 0.2 s.
  for (int f = 0; f < 600; ++f) {
    VXGfxFrameStart();
    Level3Update();
    Level3Draw();
    VXGfxFrameEnd();
  }
  int frame = 0, emitters = 0;
  for (auto _ : state) {
    state.PauseTiming();
    VXGfxFrameStart();
    if (frame++ % 12 == 0) Hit(play, frame % 6);
    state.ResumeTiming();
    Level3Update();
    Level3Draw();
    state.PauseTiming();
    VXGfxFrameEnd();
    emitters = 0;
    for (const Emitter& e : play->bursts->emitters) emitters += e.active ? 1 : 0;
    state.ResumeTiming();
  }
  state.counters["burst_emitters"] = emitters;
  Level3Free();
  Level3Unload();
}
BENCHMARK(BM_Level3PeakFrame)->Unit(benchmark::kMicrosecond)->Iterations(600);

void BM_Level3LoadInit(benchmark::State& state)
{
  OpenHost();
  // The song stays decoded while this handle holds it, as the level selection's preview does.
  const Sound held = SoundLoad(LEVEL3_TABLE.songPath);
  for (auto _ : state) {
    Level3Load();
    Level3Init();
    state.PauseTiming();
    Level3Free();
    Level3Unload();
    state.ResumeTiming();
  }
  SoundRelease(held);
}
BENCHMARK(BM_Level3LoadInit)->Unit(benchmark::kMillisecond);

}  // namespace
