/*
 * Gives a screen's callbacks their steps over one ScreenKit, handing its pool to the instance
 * functions with slot count and stride. Object types sit in the global gObjectList, which loading
 * clears and unloading frees, so kits share one set of meshes. Fonts and music must be loaded
 * before they are refreshed or played.
 */
#include "ui/ScreenKit.h"

#include <cstring>

#include "objects/CreateObjects.h"

GameObjectInstance* ScreenInstanceCreate(GameObjectInstance* pool, int count, int type, float x, float y)
{
  const Vec2 pos = {x, y}, vel = {0.0f, 0.0f};
  return GameObjectInstanceCreate(type, 10.0f, &pos, &vel, 0.0f, gObjectList, pool, count,
                                  sizeof(GameObjectInstance));
}

void ScreenKitLoadObjects(ScreenKit* kit)
{
  GameObjectListClear();
  // Wipes the slots without destroying what they held, so a reused kit needs
  // ScreenKitDestroyObjects first.
  std::memset(kit->pool, 0, sizeof kit->pool);
  LoadObjectMeshes();
}

void ScreenKitLoadFonts(ScreenKit* kit, const ScreenFontSpec* specs, int count)
{
  // Only the pointer is kept, so the table must outlive every later ScreenKitRefreshFonts.
  kit->fontSpecs = specs;
  kit->fontCount = count;
  ScreenFontsCreate(&kit->fonts, specs, count);
}

void ScreenKitLoadMusic(ScreenKit* kit, const char* path) { kit->music = SoundLoad(path); }

void ScreenKitPlayMusic(ScreenKit* kit, float volume)
{
  kit->channel = SoundPlay(kit->music);
  ChannelSetVolume(kit->channel, volume);
}

GameObjectInstance* ScreenKitCreate(ScreenKit* kit, int type, float x, float y)
{
  return ScreenInstanceCreate(kit->pool, GAME_OBJ_INST_NUM_MAX, type, x, y);
}

void ScreenKitRefreshFonts(ScreenKit* kit)
{
  // Remaking frees the old fonts, so a font pointer taken from the kit earlier must not be used
  // afterwards.
  if (ScreenFontsStale(&kit->fonts)) ScreenFontsCreate(&kit->fonts, kit->fontSpecs, kit->fontCount);
}

void ScreenKitUpdateObjects(ScreenKit* kit)
{
  GameObjectInstanceUpdateTransforms(kit->pool, GAME_OBJ_INST_NUM_MAX, sizeof(GameObjectInstance));
}

void ScreenKitDrawObjects(ScreenKit* kit)
{
  GameObjectInstanceDrawAll(kit->pool, GAME_OBJ_INST_NUM_MAX, sizeof(GameObjectInstance));
}

void ScreenKitStopMusic(ScreenKit* kit) { ChannelStop(kit->channel); }

void ScreenKitDestroyObjects(ScreenKit* kit)
{
  GameObjectInstanceDestroyAll(kit->pool, GAME_OBJ_INST_NUM_MAX, sizeof(GameObjectInstance));
}

void ScreenKitUnload(ScreenKit* kit)
{
  SoundRelease(kit->music);
  kit->music = Sound();
  ScreenFontsFree(&kit->fonts);
  GameObjectFreeMeshes(gObjectList, GAME_OBJ_NUM_MAX);
}
