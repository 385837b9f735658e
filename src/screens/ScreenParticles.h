// Emitters whose particles age through the particle colour rows (row r is the five object
// types from ParticleRowFirst(r)): the main menu's bursts and side streams, and any screen
// that throws particles of one row or of a row per stage.
#pragma once

#include "objects/Emitter.h"
#include "objects/ObjectTypes.h"

// Where an emitter starts, where it heads and how long it and its particles live.
struct RowEmitter
{
  float dir;       // radians
  float life;      // of each particle, seconds
  float duration;  // of spawning, seconds
  Vec2 pos;
  Vec2 vel;    // of its particles
  Vec2 drift;  // its own speed along dir is the length of this
};

// First object from firstRow; stage k of the further objects from colour row stageRows[k].
void EmitterCreateRows(EmitterPool* pool, const RowEmitter& e, int firstRow,
                       const int stageRows[PARTICLE_ROW_LENGTH]);
// Every object from one colour row.
void EmitterCreateRow(EmitterPool* pool, const RowEmitter& e, int row);
