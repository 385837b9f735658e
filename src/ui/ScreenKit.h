// What a screen owns in the usual shape, and the steps its callbacks take with it: an instance
// pool over the object list, fonts made from its table for the current client size, and one
// music with its channel. A screen's Load reads as the list of what it owns.
#pragma once

#include "audio/SoundSystem.h"
#include "objects/GameObjectInstance.h"
#include "ui/ScreenFonts.h"

// An instance of an object type in a pool as the screens and the play field place them:
// scale 10, no velocity, direction 0, at world (x, y). Null when the pool is full.
GameObjectInstance* ScreenInstanceCreate(GameObjectInstance* pool, int count, int type, float x, float y);
