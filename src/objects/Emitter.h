// Particle emitters: fixed pools of emitters, each spawning short-lived particles that move,
// shrink and step through a sequence of object types (colours) as they age.
#pragma once

#include <cstdint>

#include "objects/GameObjectInstance.h"

constexpr int EMITTER_NUM_MAX = 800;
constexpr int EMITTER_PARTICLE_NUM = 40;
constexpr int EMITTER_OBJECT_NUM_MAX = 8;

struct Emitter
{
  GameObjectInstance templ;  // the particle every spawn copies
  float life;
  float age[EMITTER_PARTICLE_NUM];
  GameObjectInstance* particle[EMITTER_PARTICLE_NUM];
  uint32_t stage[EMITTER_PARTICLE_NUM];
  GameObject* objects[EMITTER_OBJECT_NUM_MAX];
  float duration;
  Vec2 drift;
  Vec2 pos;
  bool active;
  uint32_t objectCount;
  int32_t live;
  float spawnTimer;
};

struct EmitterPool
{
  Emitter emitters[EMITTER_NUM_MAX];
  GameObjectInstance particles[EMITTER_NUM_MAX * EMITTER_PARTICLE_NUM];
  // Emitters [0, emittersUsed) are the only ones created since the last clear (creation takes
  // the first free one): the rest, and their particles, are untouched and need no walk.
  int emittersUsed;
};

void EmitterPoolInit(EmitterPool* pool);
void EmitterPoolClear(EmitterPool* pool);
void EmitterCreate(EmitterPool* pool, float dir, float life, float duration, float posX, float posY,
                   float velX, float velY, float driftX, float driftY, GameObject* first,
                   unsigned furtherCount, ...);
void EmitterUpdateAll(EmitterPool* pool);
void EmitterDrawAll(EmitterPool* pool);               // additive blend over the 32000 particle records
int EmitterPoolActiveCount(const EmitterPool* pool);  // emitters still running or with particles alive
// Every pool of the game, linked once at program start before the first state runs.
void EmitterPoolRegister(EmitterPool* pool);
void EmitterPoolInitAll();
// A module's static pool registers itself: static EmitterPoolRegistrar sReg(&sPool);
struct EmitterPoolRegistrar
{
  explicit EmitterPoolRegistrar(EmitterPool* pool) { EmitterPoolRegister(pool); }
};
