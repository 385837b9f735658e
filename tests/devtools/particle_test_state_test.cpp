// The particle test state: its schedule of bursts and the restart rule, driven through its
// own callbacks (the emitters need object pointers only, no meshes).
#include <gtest/gtest.h>

#include "devtools/ParticleTest.h"
#include "engine/GameStateManager.h"
#include "engine/VXMath.h"
#include "objects/CreateObjects.h"
#include "objects/Emitter.h"

namespace {

struct ParticleTestState : ::testing::Test
{
  void SetUp() override
  {
    EmitterPoolInitAll();  // what start-up does before the first state
    gFrameTime = 1.0f / 60.0f;
    VXRandReset();
    // The schedule lives for the whole process: drain what earlier tests left.
    Vec2 p;
    gFrameTime = 1000.0f;
    while (ParticleTestScheduleLength() > 0) PopDueBurst(&p);
    gFrameTime = 1.0f / 60.0f;
    ParticleTestFree();
  }
  void TearDown() override { ParticleTestFree(); }
};

TEST_F(ParticleTestState, InitStartsTwentyEmittersAndQueuesTenBursts)
{
  ParticleTestInit();
  EXPECT_EQ(ParticleTestLiveEmitters(), 20);
  EXPECT_EQ(ParticleTestScheduleLength(), 10);
  ParticleTestUpdate();  // the first burst is due on the first frame
  EXPECT_EQ(ParticleTestLiveEmitters(), 21);
  EXPECT_EQ(ParticleTestScheduleLength(), 9);
}

TEST_F(ParticleTestState, OneBurstLeavesPerFrameEvenAfterALongFrame)
{
  ParticleTestInit();
  gFrameTime = 3.0f;
  Vec2 p{0, 0};
  EXPECT_TRUE(PopDueBurst(&p));
  EXPECT_EQ(p.x, -30.0f);
  EXPECT_EQ(p.y, 0.0f);
  EXPECT_EQ(ParticleTestScheduleLength(), 9);
  gFrameTime = 0.0f;  // the delays already ran out; one more leaves with each call
  for (int k = 8; k >= 4; --k) {
    EXPECT_TRUE(PopDueBurst(&p));
    EXPECT_EQ(ParticleTestScheduleLength(), k);
  }
  EXPECT_FALSE(PopDueBurst(&p)) << "the burst at 3.0 s is not due yet";
}

TEST_F(ParticleTestState, ARestartKeepsWaitingBurstsAndQueuesTenMore)
{
  ParticleTestInit();
  for (int frame = 0; frame < 61; ++frame) ParticleTestUpdate();  // a second: bursts 0, 0.5, 1.0
  EXPECT_EQ(ParticleTestScheduleLength(), 7);
  ParticleTestFree();
  EXPECT_EQ(ParticleTestLiveEmitters(), 0);
  EXPECT_EQ(ParticleTestLiveParticles(), 0);
  ParticleTestInit();
  EXPECT_EQ(ParticleTestLiveEmitters(), 20);
  EXPECT_EQ(ParticleTestScheduleLength(), 17);
}

TEST_F(ParticleTestState, EmptyScheduleIsNeverDue)
{
  Vec2 p{1, 1};
  EXPECT_FALSE(PopDueBurst(&p));
  EXPECT_EQ(p.x, 1.0f);
}

}  // namespace
