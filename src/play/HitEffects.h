// The particle effects of a hit: sparks bursting from a point beside the lanes with a
// fountain sweeping across the bottom (pool A), and a ring at the lane's hit point (pool B).
#pragma once

#include <cstdint>

#include "objects/Emitter.h"
#include "objects/GameObjectInstance.h"

// The fountain's phase (0 .. 3) and position counter; shared by every play and never reset.
extern int32_t gSweepState;
extern int32_t gSweepStep;

// Fires only for a note that the held lane of beam registers as a hit this frame.
void EmitLaneSparks(GameObjectInstance* note, GameObjectInstance* beam, EmitterPool* pool);
// 140 emitters: twenty directions from seven points along the lane's hit line.
void EmitHitBurst(EmitterPool* pool, float beamX);
