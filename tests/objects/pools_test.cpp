// Instance pools and particle emitters: creation and reuse, transforms, drawing, and the
// emitter's spawn, stage and death rules.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "engine/GameStateManager.h"
#include "engine/VXGraphics.h"
#include "engine/engine_test_util.h"
#include "objects/Emitter.h"
#include "objects/GameObjectInstance.h"

namespace {

// Tests the record pools and the particle emitters built on them, mostly without a graphics
// device. Fixtures hold their pools as zeroed memory, in which a flag of 0 marks a free record,
// and tests call the create, update and clear functions directly, then look at the records. The
// emitter fixture also fixes the frame time and restarts the random numbers, so that spawns can be
// counted in frames. Only PoolDrawing opens a device and reads pixels back. The pool functions
// take the record count and this record size along with the pool.
constexpr size_t REC = sizeof(GameObjectInstance);

struct Pool : ::testing::Test
{
  static GameObjectInstance pool[GAME_OBJ_INST_NUM_MAX];
  void SetUp() override { std::memset(pool, 0, sizeof(pool)); }
  // The velocity (1, 2) goes with a position; without one both pointers are null, the case
  // NullPositionAndVelocityGiveZero needs.
  static GameObjectInstance* Create(int type, const Vec2* pos = nullptr, float scale = 10.0f,
                                    float dir = 0.0f)
  {
    const Vec2 vel{1, 2};
    return GameObjectInstanceCreate(type, scale, pos, pos ? &vel : nullptr, dir, gObjectList, pool,
                                    GAME_OBJ_INST_NUM_MAX, REC);
  }
};
GameObjectInstance Pool::pool[GAME_OBJ_INST_NUM_MAX];

TEST_F(Pool, CreatesInTheLowestFreeRecord)
{
  for (int k = 0; k < 10; ++k) ASSERT_EQ(Create(4), &pool[k]);
  GameObjectInstanceDestroy(&pool[3]);
  EXPECT_EQ(pool[3].flag, 0u);
  // Records 0 to 9 were taken and 3 was freed, so 3 is filled first and the create after it goes
  // to 10.
  EXPECT_EQ(Create(5), &pool[3]);
  EXPECT_EQ(pool[3].pObject, &gObjectList[5]);
  EXPECT_EQ(Create(5), &pool[10]);
}

TEST_F(Pool, AFullPoolCreatesNothing)
{
  // The remainder keeps the type inside the object list, so a null here could not come from a bad
  // type.
  for (int k = 0; k < GAME_OBJ_INST_NUM_MAX; ++k) ASSERT_NE(Create(k % GAME_OBJ_NUM_MAX), nullptr);
  std::vector<unsigned char> before((unsigned char*)pool, (unsigned char*)pool + sizeof(pool));
  EXPECT_EQ(Create(4), nullptr);
  EXPECT_EQ(std::memcmp(before.data(), pool, sizeof(pool)), 0);
}

TEST_F(Pool, NullPositionAndVelocityGiveZero)
{
  // Values other than zero, so the zeros checked below must have been written by the create and
  // not left over from SetUp.
  pool[0].pos = {9, 9};
  pool[0].vel = {9, 9};
  GameObjectInstance* inst = Create(4, nullptr, 5.0f, 1.5f);
  ASSERT_EQ(inst, &pool[0]);
  EXPECT_EQ(inst->pos.x, 0.0f);
  EXPECT_EQ(inst->pos.y, 0.0f);
  EXPECT_EQ(inst->vel.x, 0.0f);
  EXPECT_EQ(inst->vel.y, 0.0f);
  EXPECT_EQ(inst->scale, 5.0f);
  EXPECT_EQ(inst->dirCurr, 1.5f);
  EXPECT_EQ(inst->flag, FLAG_ACTIVE);
}

TEST_F(Pool, ATypeOutsideTheListCreatesNothing)
{
  for (int type : {-1, GAME_OBJ_NUM_MAX, 1000}) {
    EXPECT_EQ(Create(type), nullptr) << "type " << type;
    EXPECT_EQ(pool[0].flag, 0u);
  }
  // The first and last valid types, next to the refused -1 and GAME_OBJ_NUM_MAX.
  EXPECT_NE(Create(0), nullptr);
  EXPECT_NE(Create(GAME_OBJ_NUM_MAX - 1), nullptr);
}

TEST_F(Pool, TransformsScaleThenRotateThenMove)
{
  const Vec2 pos{5, 7};
  GameObjectInstance* inst = Create(4, &pos, 2.0f, 1.5707964f);
  GameObjectInstance* freed = Create(4, &pos);
  // A mark in a record that is then freed, to show that the update passes over it.
  freed->transform.m[0] = 42.0f;
  GameObjectInstanceDestroy(freed);
  GameObjectInstanceUpdateTransforms(pool, GAME_OBJ_INST_NUM_MAX, REC);
  // Stored by rows: m[0] to m[2] give x and m[3] to m[5] give y, with the move in m[2] and m[5].
  const float* m = inst->transform.m;
  // Mesh point (1, 0): scaled to (2, 0), turned to (0, 2), moved to (5, 9).
  EXPECT_NEAR(m[0] * 1 + m[1] * 0 + m[2], 5.0f, 1e-5);
  EXPECT_NEAR(m[3] * 1 + m[4] * 0 + m[5], 9.0f, 1e-5);
  // Mesh point (0, 1) goes to (3, 7).
  EXPECT_NEAR(m[1] + m[2], 3.0f, 1e-5);
  EXPECT_NEAR(m[4] + m[5], 7.0f, 1e-5);
  EXPECT_EQ(m[6], 0.0f);
  EXPECT_EQ(m[8], 1.0f);
  EXPECT_EQ(freed->transform.m[0], 42.0f) << "a free record keeps its old transform";
}

// A record keeps its direction's cosine and sine between frames; whatever writes the direction
// (a new value, the other zero, not a number, a record copied over it as a spawn copies the
// emitter's template), the next transform is the one worked out afresh.
TEST_F(Pool, TransformFollowsEveryChangeOfDirection)
{
  auto expected = [](const GameObjectInstance& r) {
    const float c = VXCos(r.dirCurr), s = VXSin(r.dirCurr);
    return Mat3{{c * r.scale, -s * r.scale, r.pos.x, s * r.scale, c * r.scale, r.pos.y, 0.0f, 0.0f, 1.0f}};
  };
  auto check = [&](GameObjectInstance* r, const char* what) {
    GameObjectInstanceUpdateTransforms(pool, GAME_OBJ_INST_NUM_MAX, REC);
    const Mat3 want = expected(*r);
    // Compared as bytes, because == would take 0 and -0 for equal and would fail for a NaN even
    // when both matrices hold the same one.
    EXPECT_EQ(std::memcmp(&r->transform, &want, sizeof want), 0) << what << ", direction " << r->dirCurr;
  };
  const Vec2 pos{3, -4};
  GameObjectInstance* inst = Create(4, &pos, 2.0f, 0.0f);
  check(inst, "a new record");
  // The repeated value tests an unchanged direction. -0 and 0 compare equal though their bits
  // differ, and a NaN is not equal even to itself, so a plain == cannot tell reliably whether the
  // direction changed.
  const float directions[] = {1.5707964f, 1.5707964f, -0.0f, 0.0f, 3.0f, -3.0f, 1e-20f, 1e20f,
                              std::nanf(""), 0.25f, 0.0f};
  for (float dir : directions) {
    inst->dirCurr = dir;
    check(inst, "direction set");
    inst->scale *= 0.5f;  // only the scale changes, as particles shrink
    check(inst, "scale changed");
  }
  // A template never transformed, copied over a record that was.
  GameObjectInstance templ = {};
  templ.pObject = inst->pObject;
  templ.flag = FLAG_ACTIVE;
  templ.scale = 0.35f;
  // All fields not set here are zero, so the copy brings a direction of 2.5 without a cosine and
  // sine worked out for it.
  templ.dirCurr = 2.5f;
  *inst = templ;
  check(inst, "template copied");
  // A record copied from one transformed at another direction, then turned back.
  GameObjectInstance* other = Create(4, &pos, 1.0f, 1.0f);
  check(other, "second record");
  *inst = *other;
  // The copy carries what was worked out for direction 1. 2.5 is also what this record had before
  // the copy, so values remembered from then must not hide the change.
  inst->dirCurr = 2.5f;
  check(inst, "copy turned");
}

// Drawing with meshes on a real device: pool order is painting order, and the world
// transform is the identity afterwards.
struct PoolDrawing : GraphicsDevice
{
  GameObjectInstance pool[4] = {};
  GameObject objects[2] = {};
  void SetUp() override
  {
    // The base opens the device, which must exist before the meshes are built; TearDown frees them
    // before it closes.
    GraphicsDevice::SetUp();
    const uint32_t colours[2] = {0xFFFF0000u, 0xFF0000FFu};
    for (int k = 0; k < 2; ++k) {
      VXGfxTriStart();
      VXGfxTriAdd(-1, -1, colours[k], 1, -1, colours[k], 1, 1, colours[k]);
      VXGfxTriAdd(-1, -1, colours[k], 1, 1, colours[k], -1, 1, colours[k]);
      objects[k] = {k, VXGfxTriEnd()};
    }
  }
  void TearDown() override
  {
    for (GameObject& o : objects) VXGfxFree(o.pMesh);
    GraphicsDevice::TearDown();
  }
};

TEST_F(PoolDrawing, LaterRecordsCoverEarlierOnesAndTheTransformIsResetAfter)
{
  const Vec2 a{0, 0}, b{5, 0};
  GameObjectInstanceCreate(0, 10.0f, &a, nullptr, 0.0f, objects, pool, 4, REC);  // red, x -10 .. 10
  GameObjectInstanceCreate(1, 10.0f, &b, nullptr, 0.0f, objects, pool, 4, REC);  // blue, x -5 .. 15
  GameObjectInstanceUpdateTransforms(pool, 4, REC);
  Frame([&] {
    GameObjectInstanceDrawAll(pool, 4, REC);
    // Untransformed after the pool: a quad at world (40 .. 50, 40 .. 50).
    VXGfxDrawQuad(40, 40, 0, 0xFF00FF00u, 50, 40, 0, 0xFF00FF00u, 50, 50, 0, 0xFF00FF00u, 40, 50, 0,
                  0xFF00FF00u);
  });
  // x = -8 is covered by red alone, x = 2 by both squares, so blue there proves the painting
  // order. Had the blue record's transform stayed set, the green quad's corner at x = 40 would
  // land at 40 * 10 + 5 = 405, far outside the view.
  EXPECT_EQ(Pixel(ScreenX(-8), ScreenY(0)), (Rgb{255, 0, 0}));
  EXPECT_EQ(Pixel(ScreenX(2), ScreenY(0)), (Rgb{0, 0, 255}));
  EXPECT_EQ(Pixel(ScreenX(45), ScreenY(45)), (Rgb{0, 255, 0}));
}

// Emitters. Pools are big, so the fixture's is static.
struct Emitters : ::testing::Test
{
  static EmitterPool pool;
  void SetUp() override
  {
    // The clear must come before the init, which sets each emitter's particle pointers; the other
    // way round it would wipe them.
    std::memset(&pool, 0, sizeof(pool));
    EmitterPoolInit(&pool);
    gFrameTime = 1.0f / 60.0f;
    VXRandReset();
  }
  static Emitter& First() { return pool.emitters[0]; }
  // Emits from the origin with particles falling 2 units a second. further tells how many of a to
  // e count; it must not be above 5, the number passed on.
  static void Start(float life, float duration, unsigned further = 0, GameObject* a = nullptr,
                    GameObject* b = nullptr, GameObject* c = nullptr, GameObject* d = nullptr,
                    GameObject* e = nullptr)
  {
    EmitterCreate(&pool, 1.5707964f, life, duration, 0, 0, 0, -2, 0, 50, &gObjectList[25], further, a, b, c,
                  d, e);
  }
};
EmitterPool Emitters::pool;

TEST_F(Emitters, ALifeOf1Point6SpawnsOnTheSeventhFrame)
{
  Start(1.6f, 1.0f);
  std::vector<int> spawnFrames;
  int live = 0;
  for (int frame = 1; frame <= 22; ++frame) {
    EmitterUpdateAll(&pool);
    if (First().live > live) spawnFrames.push_back(frame);
    live = First().live;
  }
  // A wait of life / 16, which also fits the 0.0375 s for a life of 0.6 further down, is 0.1 s
  // here. Six frames only reach it and the seventh, at 0.117 s, passes it. The even steps of 7
  // show that the timer restarts from zero: carrying the excess over would bring the second spawn
  // to frame 13.
  EXPECT_EQ(spawnFrames, (std::vector<int>{7, 14, 21}));
  const GameObjectInstance& p = *First().particle[0];
  EXPECT_EQ(p.flag, FLAG_ACTIVE);
  EXPECT_EQ(p.pObject, &gObjectList[25]);
  EXPECT_LT(p.scale, 0.35f);
  // Only x is checked: the particle has been falling since its spawn, so y has moved.
  EXPECT_LE(std::fabs(p.pos.x), 1.0f) << "spawned within a unit of the emitter";
}

TEST_F(Emitters, DurationZeroNeverSpawnsAndEndsAtOnce)
{
  Start(1.6f, 0.0f);
  ASSERT_TRUE(First().active);
  EmitterUpdateAll(&pool);
  EXPECT_FALSE(First().active);
  EXPECT_EQ(First().live, 0);
}

TEST_F(Emitters, SixObjectsAreSteppedThroughOneAtATime)
{
  GameObject* row = &gObjectList[30];
  // The duration of 0.06 s is over by the fourth frame, before a second wait could end, so there
  // is just one particle to follow.
  Start(0.6f, 0.06f, 5, &row[0], &row[1], &row[2], &row[3], &row[4]);
  ASSERT_EQ(First().objectCount, 6u);
  // One particle, spawned on the third frame (timer 0.05 > 0.0375); follow it until it dies.
  std::vector<GameObject*> seen;
  int frames = 0;
  // The emitter stays active until its particle has died, about 36 frames after the spawn; the
  // bound of 200 turns an endless one into a failure.
  while (First().active && frames < 200) {
    EmitterUpdateAll(&pool);
    ++frames;
    const GameObjectInstance& p = *First().particle[0];
    if (p.flag && (seen.empty() || seen.back() != p.pObject)) seen.push_back(p.pObject);
  }
  EXPECT_EQ(seen, (std::vector<GameObject*>{&gObjectList[25], &row[0], &row[1], &row[2], &row[3], &row[4]}));
  EXPECT_FALSE(First().active);
}

TEST_F(Emitters, MoreThanSevenFurtherObjectsUseTheFirstSeven)
{
  GameObject* g = gObjectList;
  EmitterCreate(&pool, 0, 1, 1, 0, 0, 0, 0, 0, 0, &g[25], 9u, &g[1], &g[2], &g[3], &g[4], &g[5], &g[6], &g[7],
                &g[8], &g[9]);
  // The first object and seven further ones make 8, so g[7] is the last kept and g[8] and g[9] are
  // dropped.
  EXPECT_EQ(First().objectCount, 8u);
  EXPECT_EQ(First().objects[7], &g[7]);
  // Aged far past its life, a particle still only ever shows the sequence's last object.
  for (int k = 0; k < 120; ++k) EmitterUpdateAll(&pool);
  // The stage picks an entry of objects, so it must stay below the count of 8 even after 120
  // frames, twice the life of 1 s.
  for (int j = 0; j < EMITTER_PARTICLE_NUM; ++j) EXPECT_LT(First().stage[j], 8u);
}

TEST_F(Emitters, The801stCreateIsRefused)
{
  for (int k = 0; k < EMITTER_NUM_MAX; ++k) Start(1.0f, 1.0f);
  // A copy of the full pool, to show that the refused create changes no byte of it.
  std::vector<unsigned char> before((unsigned char*)&pool, (unsigned char*)&pool + sizeof(pool));
  testing::internal::CaptureStdout();
  Start(1.0f, 1.0f);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Emitter did not create\n");
  EXPECT_EQ(std::memcmp(before.data(), &pool, sizeof(pool)), 0);
}

TEST_F(Emitters, AnUnclearedPoolCarriesOnAndAClearedOneStartsEmpty)
{
  Start(1.0f, 2.0f);
  for (int k = 0; k < 10; ++k) EmitterUpdateAll(&pool);
  // A copy by value, since the next update moves the record itself.
  const GameObjectInstance kept = *First().particle[0];
  ASSERT_EQ(kept.flag, FLAG_ACTIVE);
  // Leaving without a clear (the win screen) and coming back: the same particle moves on.
  EmitterUpdateAll(&pool);
  EXPECT_EQ(First().particle[0]->flag, FLAG_ACTIVE);
  // One frame at 2 units a second downwards.
  EXPECT_FLOAT_EQ(First().particle[0]->pos.y, kept.pos.y - 2.0f / 60.0f);
  const int live = First().live;
  EmitterPoolClear(&pool);
  EXPECT_FALSE(First().active);
  EXPECT_EQ(First().particle[0]->flag, 0u);
  EXPECT_EQ(First().live, live) << "a clear touches nothing but the flags";
  EmitterUpdateAll(&pool);
  EXPECT_EQ(First().particle[0]->flag, 0u);
}

TEST(EmitterPoolRegistry, InitAllLinksEveryRegisteredPool)
{
  // Static also because the registry keeps the pool's address after this test returns.
  static EmitterPool registered;
  EmitterPoolRegister(&registered);
  EmitterPoolRegister(&registered);  // twice is once
  // Breaks the last link, so the check below passes only if the init sets it again.
  registered.emitters[799].particle[39] = nullptr;
  EmitterPoolInitAll();
  EXPECT_EQ(registered.emitters[0].particle[0], &registered.particles[0]);
  EXPECT_EQ(registered.emitters[799].particle[39], &registered.particles[31999]);
  // Each emitter owns 40 particles in a row: 2 * 40 + 5 = 85, and 799 * 40 + 39 = 31999 for the
  // last.
  EXPECT_EQ(registered.emitters[2].particle[5], &registered.particles[85]);
}

}  // namespace
