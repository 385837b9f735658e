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

struct ScreenKit
{
  GameObjectInstance pool[GAME_OBJ_INST_NUM_MAX];
  ScreenFonts fonts;
  const ScreenFontSpec* fontSpecs;
  int fontCount;
  Sound music;
  Channel channel;
};

// Load: a fresh object list with the meshes and an empty pool; the fonts of the table (kept
// for the remakes); the music.
void ScreenKitLoadObjects(ScreenKit* kit);
void ScreenKitLoadFonts(ScreenKit* kit, const ScreenFontSpec* specs, int count);
void ScreenKitLoadMusic(ScreenKit* kit, const char* path);
// Init: the music from its start at a volume; instances in the pool.
void ScreenKitPlayMusic(ScreenKit* kit, float volume);
GameObjectInstance* ScreenKitCreate(ScreenKit* kit, int type, float x, float y);
// Update and Draw: fonts remade when the client size changed; the pool's instances.
void ScreenKitRefreshFonts(ScreenKit* kit);
void ScreenKitUpdateObjects(ScreenKit* kit);
void ScreenKitDrawObjects(ScreenKit* kit);
// Free: the music stopped, the pool's instances destroyed.
void ScreenKitStopMusic(ScreenKit* kit);
void ScreenKitDestroyObjects(ScreenKit* kit);
// Unload: the music released, the fonts freed, the meshes freed.
void ScreenKitUnload(ScreenKit* kit);
