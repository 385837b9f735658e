// Helpers for the play tests that run without a window: a zeroed set of play globals, key
// frames on the input snapshots, and a note placed by hand.
#pragma once

#include <initializer_list>
#include <vector>

#include "engine/GameStateManager.h"
#include "engine/VXInput.h"
#include "objects/Emitter.h"
#include "objects/GameObjectInstance.h"
#include "play/PlayLoop.h"

// Every play global back to its start value; gFrameTime 1/60.
void ResetPlayGlobals();
// One frame of input: the keys listed are down, every other key up.
void KeyFrame(std::initializer_list<uint8_t> down = {});
// Two particle pools for the effects, linked once (they are large: keep them static).
EmitterPool* TestSparksPool();
EmitterPool* TestBurstsPool();
// A note of type 4 at (x, y) in pool, moving by (0, vy) at its next move.
GameObjectInstance* PlaceNote(GameObjectInstance* pool, int count, float x, float y, float vy = 0.0f);
// The object types of the live records first..last-1 of a play's pool, in pool order.
std::vector<int> SlotTypes(const PlayState& play, int first, int last);
