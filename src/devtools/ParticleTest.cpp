// The particle test: two fountains of ten emitters each, then ten bursts at (-30, 0) half a
// second apart. R restarts it; the burst schedule outlives restarts, so waiting bursts
// still fire and ten new ones queue up behind them.
#include "devtools/ParticleTest.h"

#include <deque>

#include "engine/GameStateManager.h"
#include "engine/VXDebug.h"
#include "engine/VXGraphics.h"
#include "engine/VXInput.h"
#include "engine/VXMath.h"
#include "objects/CreateObjects.h"
#include "objects/Emitter.h"
#include "objects/ObjectTypes.h"

static EmitterPool sParticleTestEmitters;
static EmitterPoolRegistrar sParticleTestEmittersReg(&sParticleTestEmitters);

// Two queues of one length, used as one queue of (delay, position) pairs.
static std::deque<float> sBurstDelays;
static std::deque<Vec2> sBurstPositions;

// Indexed by the draw in ParticleTestInit; both fountains of a pair use the same entry.
static const Vec2 FOUNTAIN_VELOCITIES[5] = {{0, -2}, {2, -2}, {-2, -2}, {0, 2}, {2, 2}};
static const float HALF_PI = 1.5707964f;

static GameObject* RandomRowObject(int column)
{
  // The cast truncates, so a draw of 0.5 gives 2.5 and picks row 2.
  const int row = (int)(5.0f * VXRandFloat());
  return &gObjectList[ParticleRowFirst(row) + column];
}

// fountain: the opening fountains get a random direction; bursts go straight up.
static void StartEmitter(bool fountain, Vec2 pos, Vec2 vel)
{
  GameObject* further[5];
  // Each pick consumes a random number, and so do life and a fountain's direction below.
  // Reordering these lines changes what a given random sequence produces.
  for (int column = 4; column >= 0; --column) further[column] = RandomRowObject(column);
  GameObject* first = RandomRowObject(0);
  // The added 0.1 keeps the life above zero even when the draw is 0.
  const float life = VXRandFloat() + 0.1f;
  // A fountain's draw of 0.5 points straight up, and a draw of 0 turns it 0.35 radians away from
  // that. Bursts skip the draw.
  const float dir = fountain ? (VXRandFloat() - 0.5f) * 0.7f + HALF_PI : HALF_PI;
  EmitterCreate(&sParticleTestEmitters, dir, life, 1.0f, pos.x, pos.y, vel.x, vel.y, 0.0f, 50.0f, first, 5,
                further[0], further[1], further[2], further[3], further[4]);
}

// Writes the position only when it returns true. Each call ages the whole schedule by one frame
// time, so it must be called once per frame.
bool PopDueBurst(Vec2* position)
{
  if (sBurstDelays.empty()) return false;
  for (float& delay : sBurstDelays) delay -= gFrameTime;
  // Only the front is tested, so a due burst waits behind older ones. After a restart at 1.2 s,
  // seven old bursts remain, the last due in 3.3 s; by then the new delays 0 to 3.0 have run out
  // too, and those seven fire on consecutive calls.
  if (!(sBurstDelays.front() < 0.0f)) return false;
  *position = sBurstPositions.front();
  // Both queues must be popped together, or later delays would pair with the wrong positions.
  sBurstDelays.pop_front();
  sBurstPositions.pop_front();
  return true;
}

void ParticleTestLoad()
{
  GameObjectListClear();
  LoadObjectMeshes();
}

void ParticleTestInit()
{
  for (int k = 0; k < 10; ++k) {
    sBurstDelays.push_back(k * 0.5f);
    sBurstPositions.push_back(Vec2{-30.0f, 0.0f});
    // The integer division k / 2 widens the choice as k grows: k = 0 and 1 give index 0, while at
    // k = 9 a draw of 0.6 gives 2.4 and so index 2.
    const int index = (int)(VXRandFloat() * (float)(k / 2));
    StartEmitter(true, Vec2{-30.0f, 0.0f}, FOUNTAIN_VELOCITIES[index]);
    StartEmitter(true, Vec2{30.0f, 0.0f}, FOUNTAIN_VELOCITIES[index]);
  }
}

void ParticleTestUpdate()
{
  Vec2 burst;
  // Popping before the update puts a new burst in the pool in time for this frame's step.
  if (PopDueBurst(&burst)) StartEmitter(false, burst, Vec2{0.0f, 0.0f});
  EmitterUpdateAll(&sParticleTestEmitters);
  if (VXInputCheckTriggered('R')) gGameStateNext = STATE_RESTART;
}

void ParticleTestDraw() { EmitterDrawAll(&sParticleTestEmitters); }

// Leaves both burst queues alone, which is how waiting bursts survive a restart.
void ParticleTestFree() { EmitterPoolClear(&sParticleTestEmitters); }

void ParticleTestUnload() { GameObjectFreeMeshes(gObjectList, GAME_OBJ_NUM_MAX); }

int ParticleTestScheduleLength() { return (int)sBurstDelays.size(); }

int ParticleTestLiveEmitters() { return EmitterPoolActiveCount(&sParticleTestEmitters); }

int ParticleTestLiveParticles()
{
  int n = 0;
  for (const GameObjectInstance& p : sParticleTestEmitters.particles) n += (p.flag & FLAG_ACTIVE) ? 1 : 0;
  return n;
}

VX_DEBUG_REGISTER
{
  VXDebugRegisterGetter("particleTest.schedule", [](double* out) {
    *out = ParticleTestScheduleLength();
    return true;
  });
  VXDebugRegisterGetter("particleTest.frontDelay", [](double* out) {
    // Calling front() on an empty deque is undefined, so an empty schedule reports no value.
    if (sBurstDelays.empty()) return false;
    *out = sBurstDelays.front();
    return true;
  });
  VXDebugRegisterGetter("particleTest.emitters", [](double* out) {
    *out = ParticleTestLiveEmitters();
    return true;
  });
  VXDebugRegisterGetter("particleTest.particles", [](double* out) {
    *out = ParticleTestLiveParticles();
    return true;
  });
}
