// Instance pools: creation takes the lowest free record, destruction clears the flag, and
// the pool walks rebuild transforms and draw the records in use in pool order.
#include "objects/GameObjectInstance.h"

#include <bit>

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

// The instance's cosine and sine of dirCurr, worked out again only when dirCurr has changed
// since they were kept (the same input gives the same pair, so nothing else can differ).
static void DirectionCosSin(GameObjectInstance* inst, float* c, float* s)
{
  constexpr uint32_t ONE = std::bit_cast<uint32_t>(1.0f);
  const uint32_t dirBits = std::bit_cast<uint32_t>(inst->dirCurr);
  if (dirBits != inst->trigDirBits) {
    inst->trigDirBits = dirBits;
    inst->trigCosDiff = std::bit_cast<uint32_t>(VXCos(inst->dirCurr)) ^ ONE;
    inst->trigSin = VXSin(inst->dirCurr);
  }
  *c = std::bit_cast<float>(inst->trigCosDiff ^ ONE);
  *s = inst->trigSin;
}

void GameObjectInstanceUpdateTransforms(GameObjectInstance* pool, int count, size_t recordSize)
{
  for (int k = 0; k < count; ++k) {
    GameObjectInstance* inst = Record(pool, k, recordSize);
    if (!(inst->flag & FLAG_ACTIVE)) continue;
    // Translation x (rotation x scale), multiplied out: the same numbers as the three
    // matrices and two products, without the products' multiplications by 0 and 1.
    float c, s;
    DirectionCosSin(inst, &c, &s);
    const float size = inst->scale;
    inst->transform =
        Mat3{{c * size, -s * size, inst->pos.x, s * size, c * size, inst->pos.y, 0.0f, 0.0f, 1.0f}};
  }
}

void GameObjectInstanceDrawAll(GameObjectInstance* pool, int count, size_t recordSize)
{
  // Handed to the device a run at a time, so runs of one mesh are transformed together.
  constexpr int RUN = 256;
  VXGfxPlaced run[RUN];
  int n = 0;
  for (int k = 0; k < count; ++k) {
    GameObjectInstance* inst = Record(pool, k, recordSize);
    if (!(inst->flag & FLAG_ACTIVE)) continue;
    run[n++] = VXGfxPlaced{inst->pObject->pMesh, &inst->transform};
    if (n == RUN) {
      VXGfxDrawPlaced(run, n);
      n = 0;
    }
  }
  VXGfxDrawPlaced(run, n);
  Mat3 identity;
  VXMat3Identity(&identity);
  VXGfxSetTransform(&identity);
}
