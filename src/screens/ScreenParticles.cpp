/*
 * Looks up the objects for a particle's first look and its later stages in gObjectList, then
 * passes them to EmitterCreate.
 */
#include "screens/ScreenParticles.h"

void EmitterCreateRows(EmitterPool* pool, const RowEmitter& e, int firstRow,
                       const int stageRows[PARTICLE_ROW_LENGTH])
{
  GameObject* stage[PARTICLE_ROW_LENGTH];
  // Stage k takes column k of its row, so stageRows[2] = 3 picks the third object of row 3.
  for (int k = 0; k < PARTICLE_ROW_LENGTH; ++k) stage[k] = &gObjectList[ParticleRowFirst(stageRows[k]) + k];
  EmitterCreate(pool, e.dir, e.life, e.duration, e.pos.x, e.pos.y, e.vel.x, e.vel.y, e.drift.x, e.drift.y,
                &gObjectList[ParticleRowFirst(firstRow)], PARTICLE_ROW_LENGTH, stage[0], stage[1], stage[2],
                stage[3], stage[4]);
}

void EmitterCreateRow(EmitterPool* pool, const RowEmitter& e, int row)
{
  const int rows[PARTICLE_ROW_LENGTH] = {row, row, row, row, row};
  EmitterCreateRows(pool, e, row, rows);
}
