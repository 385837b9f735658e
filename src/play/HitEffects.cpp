/*
 * Turns a hit into emitters in the pools its callers pass in. Both effects pick a random row of
 * particle types from gObjectList and go round a circle in twenty steps. The spark effect also
 * advances a fountain, whose phase and step live in globals and so carry on from one hit to the
 * next.
 */
#include "play/HitEffects.h"

#include "engine/VXDebug.h"
#include "engine/VXMath.h"
#include "objects/ObjectTypes.h"
#include "play/Scoring.h"

int32_t gSweepState = 0;
int32_t gSweepStep = 0;

static const float kOriginX[6] = {-40.0f, -55.0f, -70.0f, 40.0f, 55.0f, 70.0f};
static const float kOriginY[6] = {40.0f, 30.0f, 20.0f, 10.0f, 0.0f, -10.0f};
static const float PI_TENTH = 0.31415927f;

// The generator returns exactly 1 now and then: that draw takes the last entry, so an
// origin index stays inside the six origins and a colour row inside the five rows.
static int RandIndex(int count)
{
  const int i = (int)(count * VXRandFloat());
  return i < count ? i : count - 1;
}

void EmitLaneSparks(GameObjectInstance* note, GameObjectInstance* beam, EmitterPool* pool)
{
  // The cast drops the fraction towards zero, so -30.9 becomes -30 and fails; the note must be at
  // -31 or lower.
  if ((int)note->pos.x != (int)beam->pos.x || !((int)note->pos.y < -30)) return;

  const float originX = kOriginX[RandIndex(6)];
  const float originY = kOriginY[RandIndex(6)];
  const int first = ParticleRowFirst(RandIndex(5));
  GameObject* o = gObjectList;
  for (int i = 0; i < 20; ++i) {
    // Twenty steps of 18 degrees make the full circle.
    const float a = (float)i * PI_TENTH;
    const float s1 = VXRandFloat(), s2 = VXRandFloat(), s3 = VXRandFloat(), s4 = VXRandFloat();
    const float c = VXCos(a), s = VXSin(a);
    const float spread = s1 * (float)gCombo + 10.0f;  // a longer combo spreads the ring faster
    EmitterCreate(pool, (float)((s4 + 0.1) * a), 0.5f, (float)(s3 + 0.1), originX, originY, -c * 2.0f * s2,
                  -s * 2.0f * s2, c * spread, s * spread, &o[first], 5, &o[first], &o[first + 1],
                  &o[first + 2], &o[first + 3], &o[first + 4]);
  }

  // The fountain steps 10 units per hit: two sweeps straight up, then two tilted.
  gSweepStep += (gSweepState == 0 || gSweepState == 2) ? 1 : -1;
  // Step 1 puts the fountain at x -90, step 19 at 90, and step 20 wraps round to -100.
  const float x = (float)((gSweepStep % 20) - 10) * 10.0f;
  const float dir = gSweepState == 2 ? 1.9707963f : gSweepState == 3 ? 1.1707964f : 1.5707964f;
  EmitterCreate(pool, dir, (float)(VXRandFloat() + 0.1), 1.0f, x, -45.0f, 0.0f, 0.0f, 0.0f, 25.0f, &o[first],
                5, &o[first], &o[first + 1], &o[first + 2], &o[first + 3], &o[first + 4]);
  // Phases 0 and 2 count up to 21, phases 1 and 3 down to 0, giving the cycle 0, 1, 2, 3, 0.
  if (gSweepStep > 20 && gSweepState == 0)
    gSweepState = 1;
  else if (gSweepStep > 20 && gSweepState == 2)
    gSweepState = 3;
  else if (gSweepStep < 1)
    gSweepState = (gSweepState == 0 || gSweepState == 1) ? 2 : 0;
}

void EmitHitBurst(EmitterPool* pool, float beamX)
{
  GameObject* type = &gObjectList[ParticleRowFirst(RandIndex(5)) + 2];
  for (int i = 0; i < 20; ++i) {
    const float a = (float)i * PI_TENTH;
    const float c = VXCos(a), s = VXSin(a);
    // Seven origins 0.8 apart, from beamX - 2.4 to beamX + 2.4.
    for (int j = -3; j <= 3; ++j)
      EmitterCreate(pool, a, 1.0f, 0.1f, (float)(beamX + 0.8 * j), -46.5f, c * 12.0f, s * 12.0f, -c * 2.0f,
                    -s * 2.0f, type, 0);
  }
}

VX_DEBUG_REGISTER
{
  VXDebugRegisterVar("gSweepState", &gSweepState);
  VXDebugRegisterVar("gSweepStep", &gSweepStep);
}
