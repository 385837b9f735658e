// The pause menu's keys, the resume and its countdown, the rolling score, and the hit
// effects' random origins and sweeping fountain.
#include <gtest/gtest.h>

#include "audio/Settings.h"
#include "play/HitEffects.h"
#include "play/PauseMenu.h"
#include "play/PlayHud.h"
#include "play/Scoring.h"
#include "play/play_test_util.h"

namespace {

struct PauseFixture : ::testing::Test
{
  GameObjectInstance cursor = {}, panel = {};
  void SetUp() override
  {
    ResetPlayGlobals();
    cursor.pos = {-300.0f, 13.0f};
    panel.pos = {-300.0f, 0.0f};
  }
  void TearDown() override { gSoundOn = true; }
  void Frame(std::initializer_list<uint8_t> down = {})
  {
    KeyFrame(down);
    UpdatePauseMenu(&cursor, &panel);
    KeyFrame();  // let go, so the next frame's keys trigger again
    UpdatePauseMenu(&cursor, &panel);
  }
};

TEST_F(PauseFixture, EscapeOpensTheMenuAndArrowsWrap)
{
  Frame({VK_DOWN});
  EXPECT_EQ(gPauseMenuItem, 0);  // not paused: the arrows do nothing
  Frame({VK_ESCAPE});
  EXPECT_TRUE(gPaused);
  EXPECT_EQ(cursor.pos.x, 0.0f);
  EXPECT_EQ(panel.pos.x, 0.0f);
  EXPECT_EQ(cursor.pos.y, 12.0f);
  const float ys[] = {-19, -13, -6, 0, 6, 12};
  for (int i = 0; i < 6; ++i) {
    Frame({VK_UP});
    EXPECT_EQ(gPauseMenuItem, 5 - i);
    EXPECT_EQ(cursor.pos.y, ys[i]);
  }
  Frame({VK_DOWN, VK_UP});  // Down wins
  EXPECT_EQ(gPauseMenuItem, 1);
}

TEST_F(PauseFixture, EnterActsOnTheSelectedEntry)
{
  struct
  {
    int item;
    int next;
    bool controls;
    float cursorX;
  } cases[] = {{0, STATE_LEVEL1, false, -300},
               {1, STATE_RESTART, false, 0},
               {4, STATE_LEVEL1, true, -500},
               {5, STATE_LEVEL_SELECT, false, 0}};
  for (const auto& c : cases) {
    SetUp();
    Frame({VK_ESCAPE});
    gPauseMenuItem = c.item;
    Frame({VK_RETURN});
    EXPECT_EQ(gGameStateNext, c.next) << c.item;
    EXPECT_EQ(gControlsShown, c.controls) << c.item;
    EXPECT_EQ(cursor.pos.x, c.cursorX) << c.item;
    EXPECT_EQ(gResuming, c.item == 0) << c.item;
    EXPECT_EQ(gPauseMenuItem, 0) << c.item;  // each leaves the cursor on "Resume"
  }
}

TEST_F(PauseFixture, VolumeAndGuidelineWithoutEnter)
{
  Frame({VK_ESCAPE});
  gPauseMenuItem = 2;
  Frame({VK_LEFT});
  EXPECT_EQ(gVolumeLevel, 9);
  for (int i = 0; i < 12; ++i) Frame({VK_LEFT});
  EXPECT_EQ(gVolumeLevel, 0);
  EXPECT_FALSE(gSoundOn);
  Frame({VK_RIGHT});
  EXPECT_EQ(gVolumeLevel, 1);
  EXPECT_TRUE(gSoundOn);
  Frame({VK_DOWN});
  Frame({VK_RIGHT});
  EXPECT_FALSE(gGuidelineOn);
  EXPECT_EQ(gVolumeLevel, 1);
  Frame({VK_LEFT});
  EXPECT_TRUE(gGuidelineOn);
  Frame({VK_RIGHT, VK_LEFT});  // both: it stays on
  EXPECT_TRUE(gGuidelineOn);
}

TEST_F(PauseFixture, SelectedEntrySurvivesIntoTheNextPause)
{
  Frame({VK_ESCAPE});
  Frame({VK_DOWN});
  Frame({VK_DOWN});
  Frame({VK_DOWN});
  // The play ends another way (song over while paused); the next play's pause opens there.
  gPaused = false;
  cursor.pos = {-300.0f, 13.0f};
  Frame({VK_ESCAPE});
  EXPECT_EQ(gPauseMenuItem, 3);
  EXPECT_EQ(cursor.pos.y, -6.0f);
}

TEST_F(PauseFixture, EscapeDuringTheCountdownKeepsTheMenuAway)
{
  gPaused = gResuming = true;
  Frame({VK_ESCAPE});
  EXPECT_TRUE(gPaused);
  EXPECT_EQ(cursor.pos.x, -300.0f);
  EXPECT_EQ(panel.pos.x, -300.0f);
}

TEST_F(PauseFixture, ResumeAtOnceOrAfterTheCountdown)
{
  gPaused = true;
  gLastJudgement = 3;
  UpdateResume(nullptr);  // the menu is up: the judgement text goes
  EXPECT_EQ(gLastJudgement, 0);
  EXPECT_TRUE(gPaused);

  gResuming = true;
  UpdateResume(nullptr);  // no countdown: at once
  EXPECT_FALSE(gPaused);
  EXPECT_FALSE(gResuming);

  gPaused = gResuming = gResumeCountdown = true;
  gFrameTime = 0.25f;
  const int expected[13] = {3, 3, 3, 0, 2, 2, 2, 0, 1, 1, 1, 0, 0};  // nothing at exactly 1, 2, 3
  for (int i = 0; i < 13; ++i) {
    EXPECT_TRUE(gPaused) << i;
    EXPECT_EQ(UpdateResumeCountdown(), expected[i]) << i;
  }
  EXPECT_FALSE(gPaused);  // resumed past 3 s, the timer ready for the next countdown
  EXPECT_FALSE(gResuming);
  EXPECT_EQ(gResumeTimer, 0.0f);
}

TEST(PlayScoreRoll, ClimbsAtSixtyAndOvershoots)
{
  ResetPlayGlobals();
  gScore = 3;
  gFrameTime = 1.0f / 60.0f;
  int frames = 0;
  while ((float)gScore > gScoreShown) PlayRollScore(), ++frames;
  EXPECT_EQ(frames, 3);
  EXPECT_NEAR(gScoreShown, 3.0f, 1e-5);
  gScore = 4;
  gFrameTime = 0.1f;  // slow frames: 6 points a frame
  PlayRollScore();
  EXPECT_NEAR(gScoreShown, 9.0f, 1e-4);  // shows more than the score until more points come
  PlayRollScore();
  EXPECT_NEAR(gScoreShown, 9.0f, 1e-4);
}

struct EffectsFixture : ::testing::Test
{
  GameObjectInstance beam = {}, note = {};
  void SetUp() override
  {
    ResetPlayGlobals();
    EmitterPoolClear(TestSparksPool());
    beam.pos = {10.0f, 4.0f};
    note.pos = {10.0f, -42.0f};
  }
  int Active()
  {
    int n = 0;
    for (const Emitter& e : TestSparksPool()->emitters) n += e.active ? 1 : 0;
    return n;
  }
};

TEST_F(EffectsFixture, SparksOnlyForANoteInTheHitZoneOfTheLane)
{
  note.pos.y = -30.5f;
  EmitLaneSparks(&note, &beam, TestSparksPool());
  note.pos = {-10.0f, -42.0f};
  EmitLaneSparks(&note, &beam, TestSparksPool());
  EXPECT_EQ(Active(), 0);
  note.pos.x = 10.0f;
  EmitLaneSparks(&note, &beam, TestSparksPool());
  EXPECT_EQ(Active(), 21);  // a ring of twenty and one fountain
  const Emitter& fountain = TestSparksPool()->emitters[20];
  EXPECT_FLOAT_EQ(fountain.pos.x, -90.0f);  // the first hit after program start
  EXPECT_FLOAT_EQ(fountain.pos.y, -45.0f);
  EXPECT_EQ(fountain.objectCount, 6u);
  // With a combo of 0 every ring emitter drifts at exactly 10.
  for (int i = 0; i < 20; ++i) EXPECT_NEAR(VXVec2Length(&TestSparksPool()->emitters[i].drift), 10.0f, 1e-4);
}

TEST_F(EffectsFixture, FountainSweepsUpBackAndTilted)
{
  std::vector<float> xs, dirs;
  for (int hit = 0; hit < 84; ++hit) {
    EmitterPoolClear(TestSparksPool());
    EmitLaneSparks(&note, &beam, TestSparksPool());
    xs.push_back(TestSparksPool()->emitters[20].pos.x);
    dirs.push_back(TestSparksPool()->emitters[20].templ.dirCurr);
  }
  EXPECT_FLOAT_EQ(xs[0], -90.0f);
  EXPECT_FLOAT_EQ(xs[18], 90.0f);    // step 19
  EXPECT_FLOAT_EQ(xs[19], -100.0f);  // step 20
  EXPECT_FLOAT_EQ(xs[20], -90.0f);   // step 21, then back down
  EXPECT_FLOAT_EQ(xs[21], -100.0f);  // step 20
  EXPECT_FLOAT_EQ(dirs[0], 1.5707964f);
  EXPECT_FLOAT_EQ(dirs[30], 1.5707964f);  // coming back: still straight up
  EXPECT_FLOAT_EQ(dirs[43], 1.9707963f);  // third sweep
  EXPECT_FLOAT_EQ(dirs[70], 1.1707964f);  // fourth
  EXPECT_EQ(gSweepState, 0);              // after 84 hits the four sweeps begin again
}

// The generator returns exactly 1 once in 32768 draws: every origin stays one of the six.
TEST_F(EffectsFixture, OriginsStayInsideTheTables)
{
  int seen = 0;
  for (int hit = 0; hit < 40000 / 22; ++hit) {
    EmitterPoolClear(TestSparksPool());
    EmitLaneSparks(&note, &beam, TestSparksPool());
    const Emitter& e = TestSparksPool()->emitters[0];
    const float x = e.pos.x, y = e.pos.y;
    const bool xOk = x == -40 || x == -55 || x == -70 || x == 40 || x == 55 || x == 70;
    const bool yOk = y == 40 || y == 30 || y == 20 || y == 10 || y == 0 || y == -10;
    EXPECT_TRUE(xOk && yOk) << x << " " << y;
    const ptrdiff_t type = e.objects[0] - gObjectList;
    EXPECT_TRUE(type >= 25 && type <= 45 && (type - 25) % 5 == 0) << type;
    seen += x == 70 ? 1 : 0;
  }
  EXPECT_GT(seen, 0);
}

}  // namespace
