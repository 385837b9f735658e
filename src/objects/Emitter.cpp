// Particle emitters: every pool is a fixed block of 800 emitters and their 32000 particle
// records; nothing is allocated while the game runs.
#include "objects/Emitter.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

#include "engine/GameStateManager.h"
#include "engine/VXGraphics.h"

static std::vector<EmitterPool*>& PoolRegistry()
{
  static std::vector<EmitterPool*> sPools;  // filled during static initialisation
  return sPools;
}

void EmitterPoolRegister(EmitterPool* pool)
{
  for (EmitterPool* p : PoolRegistry())
    if (p == pool) return;
  PoolRegistry().push_back(pool);
}

void EmitterPoolInitAll()
{
  for (EmitterPool* p : PoolRegistry()) EmitterPoolInit(p);
}

void EmitterPoolInit(EmitterPool* pool)
{
  for (int e = 0; e < EMITTER_NUM_MAX; ++e)
    for (int j = 0; j < EMITTER_PARTICLE_NUM; ++j)
      pool->emitters[e].particle[j] = &pool->particles[e * EMITTER_PARTICLE_NUM + j];
}

// Only the emitters in use and their particles are cleared: the rest of the pool's 3 MiB is
// never touched, so a pool that saw few bursts costs neither time nor memory here.
void EmitterPoolClear(EmitterPool* pool)
{
  for (int i = 0; i < pool->emittersUsed * EMITTER_PARTICLE_NUM; ++i) pool->particles[i].flag = 0;
  for (int e = 0; e < pool->emittersUsed; ++e) pool->emitters[e].active = false;
  pool->emittersUsed = 0;
}

void EmitterCreate(EmitterPool* pool, float dir, float life, float duration, float posX, float posY,
                   float velX, float velY, float driftX, float driftY, GameObject* first,
                   unsigned furtherCount, ...)
{
  Emitter* em = nullptr;
  for (Emitter& e : pool->emitters)
    if (!e.active) {
      em = &e;
      break;
    }
  if (em && em - pool->emitters >= pool->emittersUsed) pool->emittersUsed = (int)(em - pool->emitters) + 1;
  if (!em) {
    std::printf("Emitter did not create\n");
    std::fflush(stdout);
    return;
  }

  em->templ.pObject = first;
  em->templ.flag = FLAG_ACTIVE;
  em->templ.scale = 0.35f;
  VXVec2Set(&em->templ.pos, posX, posY);
  VXVec2Set(&em->templ.vel, velX, velY);
  em->templ.dirCurr = dir;
  em->life = life;
  em->duration = duration;
  VXVec2Set(&em->drift, driftX, driftY);
  VXVec2Set(&em->pos, posX, posY);

  // The sequence holds the first object and at most seven more; further ones are dropped.
  const unsigned used = furtherCount < EMITTER_OBJECT_NUM_MAX - 1 ? furtherCount : EMITTER_OBJECT_NUM_MAX - 1;
  em->objects[0] = first;
  va_list args;
  va_start(args, furtherCount);
  for (unsigned k = 0; k < used; ++k) em->objects[k + 1] = va_arg(args, GameObject*);
  va_end(args);
  em->objectCount = used + 1;
  em->live = 0;
  em->spawnTimer = 0.0f;
  em->active = true;
}

static void EmitterUpdate(Emitter* em, float dt)
{
  em->duration -= dt;
  for (float& age : em->age) age -= dt;
  em->spawnTimer += dt;

  if (em->duration > 0.0f && em->spawnTimer > em->life * 0.0625f) {
    for (int j = 0; j < EMITTER_PARTICLE_NUM; ++j) {
      GameObjectInstance* p = em->particle[j];
      if (p->flag & FLAG_ACTIVE) continue;
      *p = em->templ;
      em->age[j] = em->life;
      const float r1 = VXRandFloat();
      const float r2 = VXRandFloat();
      p->pos.x = em->pos.x + 2.0f * (r1 - 0.5f);
      p->pos.y = em->pos.y + 2.0f * (r2 - 0.5f);
      em->stage[j] = 0;
      em->live += 1;
      break;
    }
    em->spawnTimer = 0.0f;
  }

  const float speed = VXVec2Length(&em->drift);
  em->pos.x += VXCos(em->templ.dirCurr) * speed * dt;
  em->pos.y += VXSin(em->templ.dirCurr) * speed * dt;

  for (int j = 0; j < EMITTER_PARTICLE_NUM; ++j) {
    GameObjectInstance* p = em->particle[j];
    if (!(p->flag & FLAG_ACTIVE)) continue;
    p->pos.x += p->vel.x * dt;
    p->pos.y += p->vel.y * dt;
    p->scale -= (em->age[j] / em->life) * dt;
    // Past its life the share exceeds 1; the stage never leaves the object sequence (the
    // particle dies in this same step anyway).
    if (em->stage[j] + 1 < em->objectCount &&
        (float)(em->stage[j] + 1) < ((em->life - em->age[j]) / em->life) * (float)em->objectCount) {
      em->stage[j] += 1;
      p->pObject = em->objects[em->stage[j]];
    }
    if (em->age[j] < 0.0f || p->scale < 0.0f) {
      p->flag = 0;
      em->live -= 1;
      em->age[j] = 0.0f;
    }
  }

  if (em->live == 0 && em->duration < 0.0f) em->active = false;
}

void EmitterUpdateAll(EmitterPool* pool)
{
  const float dt = gFrameTime;
  for (int i = 0; i < pool->emittersUsed; ++i) {
    Emitter& e = pool->emitters[i];
    if (!e.active) continue;
    EmitterUpdate(&e, dt);
    // Only an active emitter has particles in use (it goes inactive with its last one, and a
    // clear frees them all), so this rebuilds every in-use record of the 32000 without
    // walking the idle ones. The slots are the emitter's 40 consecutive records.
    if (e.active)
      GameObjectInstanceUpdateTransforms(e.particle[0], EMITTER_PARTICLE_NUM, sizeof(GameObjectInstance));
  }
}

int EmitterPoolActiveCount(const EmitterPool* pool)
{
  int n = 0;
  for (int i = 0; i < pool->emittersUsed; ++i) n += pool->emitters[i].active ? 1 : 0;
  return n;
}

void EmitterDrawAll(EmitterPool* pool)
{
  VXGfxSetBlendMode(VX_GFX_BM_ADD);
  GameObjectInstanceDrawAll(pool->particles, pool->emittersUsed * EMITTER_PARTICLE_NUM,
                            sizeof(GameObjectInstance));
  VXGfxSetBlendMode(VX_GFX_BM_NONE);
}
