// One empty frame of the headless loop: frame clock, device frame start (clear, scene),
// message pump, the empty callbacks of a state, present, sound update, quit checks.
#include <benchmark/benchmark.h>

#include "bench_host.h"

#include <cstdlib>

#include "engine/GameStateManager.h"
#include "engine/VXSystem.h"
#include "game/GameMain.h"
#include "platform/os.h"

static void BM_EmptyHeadlessFrame(benchmark::State& state)
{
  BenchOpenHeadlessHost();
  gGameStateCurr = gGameStateNext = STATE_CREDITS;  // nothing registered: empty callbacks
  StateManagerUpdate();
  GameFrame();  // the first frame sets up the sound system and the screen mode
  for (auto _ : state) GameFrame();
}
BENCHMARK(BM_EmptyHeadlessFrame)->Unit(benchmark::kMicrosecond);
