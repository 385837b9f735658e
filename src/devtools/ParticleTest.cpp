#include "devtools/ParticleTest.h"

void ParticleTestLoad() {}
void ParticleTestInit() {}
void ParticleTestUpdate() {}
void ParticleTestDraw() {}
void ParticleTestFree() {}
void ParticleTestUnload() {}
