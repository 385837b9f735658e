// The particle test: two fountains and a timed series of bursts.
#pragma once

void ParticleTestLoad();
void ParticleTestInit();
void ParticleTestUpdate();
void ParticleTestDraw();
void ParticleTestFree();
void ParticleTestUnload();
