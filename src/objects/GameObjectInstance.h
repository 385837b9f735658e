// Instances: placed copies of object types in fixed pools of records with an in-use flag.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/VXMath.h"
#include "objects/CreateObjects.h"

// Callers own the record arrays; the pool walks step recordSize bytes at a time, so a larger
// struct beginning with a GameObjectInstance can be pooled too.
constexpr int GAME_OBJ_INST_NUM_MAX = 1024;
constexpr uint32_t FLAG_ACTIVE = 1u << 0;

struct GameObjectInstance
{
  GameObject* pObject;
  uint32_t flag;
  float scale;
  Vec2 pos;
  Vec2 vel;
  float dirCurr;
  // Stale after a move until GameObjectInstanceUpdateTransforms runs; drawing uses it as it
  // stands.
  Mat3 transform;
};

// Returns null when type is outside 0 to 88 or no record is free.
GameObjectInstance* GameObjectInstanceCreate(int type, float scale, const Vec2* pos, const Vec2* vel,
                                             float dir, GameObject* objectList, GameObjectInstance* pool,
                                             int count, size_t recordSize);
void GameObjectInstanceDestroy(GameObjectInstance* inst);
void GameObjectInstanceDestroyAll(GameObjectInstance* pool, int count, size_t recordSize);
void GameObjectInstanceUpdateTransforms(GameObjectInstance* pool, int count, size_t recordSize);
// Leaves the identity transform set afterwards.
void GameObjectInstanceDrawAll(GameObjectInstance* pool, int count, size_t recordSize);
