// The particle test: a developer state (STATE_PARTICLE_TEST) with no text that fires two
// fountains and a timed series of bursts through the emitter system; R restarts it.
#pragma once

#include "engine/VXMath.h"

void ParticleTestLoad();
void ParticleTestInit();
void ParticleTestUpdate();
void ParticleTestDraw();
void ParticleTestFree();
void ParticleTestUnload();

// Takes the next due burst off the schedule (at most one per call).
bool PopDueBurst(Vec2* position);

// For tests and the harness.
int ParticleTestScheduleLength();
int ParticleTestLiveEmitters();
int ParticleTestLiveParticles();
