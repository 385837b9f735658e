#include "ui/ScreenKit.h"

#include "objects/CreateObjects.h"

GameObjectInstance* ScreenInstanceCreate(GameObjectInstance* pool, int count, int type, float x, float y)
{
  const Vec2 pos = {x, y}, vel = {0.0f, 0.0f};
  return GameObjectInstanceCreate(type, 10.0f, &pos, &vel, 0.0f, gObjectList, pool, count,
                                  sizeof(GameObjectInstance));
}
