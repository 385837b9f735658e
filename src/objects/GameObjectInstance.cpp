// Instance pools: creation takes the lowest free record, destruction clears the flag, and
// the pool walks rebuild transforms and draw the records in use in pool order.
#include "objects/GameObjectInstance.h"

#include "engine/VXGraphics.h"

static GameObjectInstance* Record(GameObjectInstance* pool, int k, size_t recordSize)
{
  return (GameObjectInstance*)((char*)pool + (size_t)k * recordSize);
}

GameObjectInstance* GameObjectInstanceCreate(int type, float scale, const Vec2* pos, const Vec2* vel,
                                             float dir, GameObject* objectList, GameObjectInstance* pool,
                                             int count, size_t recordSize)
{
  // A type outside the list would point the instance past gObjectList.
  if (type < 0 || type >= GAME_OBJ_NUM_MAX) return nullptr;
  for (int k = 0; k < count; ++k) {
    GameObjectInstance* inst = Record(pool, k, recordSize);
    if (inst->flag != 0) continue;
    inst->scale = scale;
    inst->pObject = &objectList[type];
    inst->flag = FLAG_ACTIVE;
    if (pos)
      inst->pos = *pos;
    else
      VXVec2Zero(&inst->pos);
    if (vel)
      inst->vel = *vel;
    else
      VXVec2Zero(&inst->vel);
    inst->dirCurr = dir;
    return inst;
  }
  return nullptr;
}

void GameObjectInstanceDestroy(GameObjectInstance* inst)
{
  if (inst->flag != 0) inst->flag = 0;
}

void GameObjectInstanceDestroyAll(GameObjectInstance* pool, int count, size_t recordSize)
{
  for (int k = 0; k < count; ++k) {
    GameObjectInstance* inst = Record(pool, k, recordSize);
    if (inst->flag & FLAG_ACTIVE) inst->flag = 0;
  }
}

void GameObjectInstanceUpdateTransforms(GameObjectInstance* pool, int count, size_t recordSize)
{
  for (int k = 0; k < count; ++k) {
    GameObjectInstance* inst = Record(pool, k, recordSize);
    if (!(inst->flag & FLAG_ACTIVE)) continue;
    // Translation x (rotation x scale), multiplied out: the same numbers as the three
    // matrices and two products, without the products' multiplications by 0 and 1.
    const float c = VXCos(inst->dirCurr), s = VXSin(inst->dirCurr), size = inst->scale;
    inst->transform =
        Mat3{{c * size, -s * size, inst->pos.x, s * size, c * size, inst->pos.y, 0.0f, 0.0f, 1.0f}};
  }
}

void GameObjectInstanceDrawAll(GameObjectInstance* pool, int count, size_t recordSize)
{
  for (int k = 0; k < count; ++k) {
    GameObjectInstance* inst = Record(pool, k, recordSize);
    if (!(inst->flag & FLAG_ACTIVE)) continue;
    VXGfxSetTransform(&inst->transform);
    VXGfxDraw(inst->pObject->pMesh);
  }
  Mat3 identity;
  VXMat3Identity(&identity);
  VXGfxSetTransform(&identity);
}
