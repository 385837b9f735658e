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
  Mat3 transform;
  // The cosine and sine of dirCurr, kept from the last transform built: a particle keeps its
  // direction for its whole life, and the pair is redone only when dirCurr's bits change.
  // The cosine is held as its bits' difference from 1.0f, so a record of all zeros (a static
  // pool, a cleared record) already holds the true pair for its direction of 0.
  uint32_t trigDirBits;
  uint32_t trigCosDiff;
  float trigSin;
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
