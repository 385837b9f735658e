// What a judgement is worth: the zones of the hit table, the gaps that keep the standing
// code, the hit and miss in one frame, the text timer, and the health step with its cover.
#include <gtest/gtest.h>

#include "play/Scoring.h"
#include "play/play_test_util.h"

namespace {

struct JudgeFixture : ::testing::Test
{
  GameObjectInstance pool[4] = {};
  GameObjectInstance beam = {};
  void SetUp() override
  {
    ResetPlayGlobals();
    EmitterPoolClear(TestBurstsPool());
    beam.pos = {0.0f, 4.0f};
  }
  GameObjectInstance* Note(float x, float y) { return PlaceNote(pool, 4, x, y); }
};

struct ZoneCase
{
  int before;  // gLastJudgement before the hit
  float y;
  int code;  // gLastJudgement after
  uint32_t points;
  bool gain;
};

void PrintTo(const ZoneCase& c, std::ostream* out) { *out << "y " << c.y << " after code " << c.before; }

class JudgeZones : public JudgeFixture, public ::testing::WithParamInterface<ZoneCase>
{};

TEST_P(JudgeZones, CodePointsAndGain)
{
  const ZoneCase& c = GetParam();
  gLastJudgement = c.before;
  gScore = 100;
  GameObjectInstance* note = Note(0.0f, c.y);
  JudgeNote(&beam, note, true, TestBurstsPool());
  EXPECT_EQ(gLastJudgement, c.code);
  EXPECT_EQ(gScore, 100 + c.points);
  EXPECT_EQ(gHealthGainPending, c.gain);
  EXPECT_EQ(gCombo, 1u);
  EXPECT_EQ(gMaxCombo, 1u);
  EXPECT_EQ(note->flag & FLAG_ACTIVE, 0u);
  EXPECT_FLOAT_EQ(gComboTextTimer, 0.5f);
}

INSTANTIATE_TEST_SUITE_P(
    HeightTable, JudgeZones,
    ::testing::Values(
        ZoneCase{-1, -31.0f, 1, 1, false},  // the top of the zone: trunc(y) < -30
        ZoneCase{3, -32.9f, 1, 1, false}, ZoneCase{-1, -33.0f, -1, 0, true},  // exactly -33: a gap
        ZoneCase{3, -33.0f, 3, 3, true}, ZoneCase{-1, -33.1f, 2, 2, false}, ZoneCase{1, -37.9f, 2, 2, false},
        ZoneCase{-1, -38.0f, -1, 0, true},  // -40 .. -38: the gap keeps the code
        ZoneCase{3, -39.0f, 3, 3, true}, ZoneCase{4, -39.0f, 4, 4, true},  // right after a miss it scores 4
        ZoneCase{0, -40.0f, 0, 0, true},  // right after the text timed out: 0
        ZoneCase{-1, -40.1f, 3, 3, true}, ZoneCase{2, -47.9f, 3, 3, true}));

TEST_F(JudgeFixture, NoHitWithoutKeyOrLaneOrDepth)
{
  struct
  {
    bool held;
    float x, y;
  } cases[] = {{false, 0.0f, -42.0f}, {true, 15.0f, -42.0f}, {true, 0.9f, -30.9f}};
  for (const auto& c : cases) {
    GameObjectInstance* note = Note(c.x, c.y);
    JudgeNote(&beam, note, c.held, TestBurstsPool());
    EXPECT_NE(note->flag & FLAG_ACTIVE, 0u) << c.x << " " << c.y;
    GameObjectInstanceDestroy(note);
  }
  EXPECT_EQ(gCombo, 0u);
  EXPECT_EQ(gScore, 0u);
  EXPECT_EQ(gLastJudgement, -1);
  EXPECT_EQ(TestBurstsPool()->emitters[0].active, false);
}

TEST_F(JudgeFixture, TruncatedLaneXMatches)
{
  beam.pos.x = -15.0f;
  GameObjectInstance* note = Note(-15.4f, -42.0f);  // trunc -15 on both sides
  JudgeNote(&beam, note, true, TestBurstsPool());
  EXPECT_EQ(gLastJudgement, 3);
}

TEST_F(JudgeFixture, HitAndMissInOneFrame)
{
  gCombo = gMaxCombo = 7;
  GameObjectInstance* note = Note(0.0f, -48.5f);
  JudgeNote(&beam, note, true, TestBurstsPool());
  EXPECT_EQ(gScore, 3u);  // scored as a deep hit ...
  EXPECT_TRUE(gHealthGainPending);
  EXPECT_EQ(gLastJudgement, 4);  // ... then counted as a miss
  EXPECT_EQ(gCombo, 0u);
  EXPECT_EQ(gMaxCombo, 7u);  // the best combo is taken after the miss
}

TEST_F(JudgeFixture, MissBelowTheLineWithoutKey)
{
  gCombo = 5;
  GameObjectInstance* note = Note(0.0f, -48.01f);
  JudgeNote(&beam, note, false, TestBurstsPool());
  EXPECT_EQ(note->flag & FLAG_ACTIVE, 0u);
  EXPECT_EQ(gLastJudgement, 4);
  EXPECT_EQ(gCombo, 0u);
  EXPECT_EQ(gMaxCombo, 0u);
}

TEST_F(JudgeFixture, OneHitMakesOneBurstOf140Emitters)
{
  JudgeNote(&beam, Note(0.0f, -42.0f), true, TestBurstsPool());
  int active = 0;
  for (const Emitter& e : TestBurstsPool()->emitters) active += e.active ? 1 : 0;
  EXPECT_EQ(active, 140);
}

// The text timer grows in every call and is reset only when it clears a judgement, so a
// judgement after a long quiet stretch is cleared at once and the next one shows.
TEST_F(JudgeFixture, JudgementTextTimerRule)
{
  gLastJudgement = 0;
  gFrameTime = 0.5f;
  GameObjectInstance* far = Note(50.0f, 60.0f);
  for (int i = 0; i < 9; ++i) JudgeNote(&beam, far, false, TestBurstsPool());
  EXPECT_FLOAT_EQ(gJudgementTextTimer, 4.5f);  // code 0: nothing to clear
  EXPECT_EQ(gLastJudgement, 0);

  JudgeNote(&beam, Note(0.0f, -42.0f), true, TestBurstsPool());
  EXPECT_EQ(gLastJudgement, 0);  // set to 3, then cleared within the same call
  EXPECT_FLOAT_EQ(gJudgementTextTimer, 0.0f);
  EXPECT_EQ(gScore, 3u);

  JudgeNote(&beam, Note(0.0f, -35.0f), true, TestBurstsPool());
  EXPECT_EQ(gLastJudgement, 2);  // from a timer of 0 it stands
  EXPECT_FLOAT_EQ(gJudgementTextTimer, 0.5f);
}

TEST_F(JudgeFixture, MaxComboIsTheBestRun)
{
  for (int i = 0; i < 3; ++i) JudgeNote(&beam, Note(0.0f, -42.0f), true, TestBurstsPool());
  JudgeNote(&beam, Note(0.0f, -49.0f), false, TestBurstsPool());
  JudgeNote(&beam, Note(0.0f, -42.0f), true, TestBurstsPool());
  EXPECT_EQ(gCombo, 1u);
  EXPECT_EQ(gMaxCombo, 3u);
}

struct HealthFixture : ::testing::Test
{
  int health = PLAY_HEALTH_START;
  GameObjectInstance cover = {};
  void SetUp() override
  {
    ResetPlayGlobals();
    cover.pos = {90.0f, -55.0f};
  }
  void Step(bool loss, bool gain)
  {
    gHealthLossPending = gHealthLossPending || loss;
    gHealthGainPending = gHealthGainPending || gain;
    PlayHealthStep(&health, &cover);
  }
};

TEST_F(HealthFixture, FifteenMissesEndAtMinusHalf)
{
  float expected = 90.0f;
  for (int h = 15; h >= 1; --h) {
    Step(true, false);
    expected -= (float)h / 15.0f + 5.5f;
    EXPECT_EQ(health, h - 1);
    EXPECT_NEAR(cover.pos.x, expected, 1e-4);
  }
  EXPECT_NEAR(cover.pos.x, -0.5f, 1e-4);
  // At 0 nothing moves any more, and the flags stay set.
  Step(true, true);
  EXPECT_EQ(health, 0);
  EXPECT_NEAR(cover.pos.x, -0.5f, 1e-4);
  EXPECT_TRUE(gHealthLossPending);
  EXPECT_TRUE(gHealthGainPending);
}

TEST_F(HealthFixture, DownAndUpReturnsTheCover)
{
  Step(true, false);
  Step(true, false);
  Step(false, true);
  Step(false, true);
  EXPECT_EQ(health, 15);
  EXPECT_NEAR(cover.pos.x, 90.0f, 1e-4);
}

TEST_F(HealthFixture, SixteenKeepsAPendingGain)
{
  Step(false, true);
  EXPECT_EQ(health, 16);
  EXPECT_NEAR(cover.pos.x, 90.0f + 16.0f / 15.0f + 5.5f, 1e-4);  // about 96.57
  Step(false, true);                                             // a further gain waits at 16
  EXPECT_EQ(health, 16);
  EXPECT_TRUE(gHealthGainPending);
  const float at16 = cover.pos.x;
  Step(true, false);  // the next miss costs nothing: down to 15 and straight back
  EXPECT_EQ(health, 16);
  EXPECT_FALSE(gHealthLossPending);
  EXPECT_FALSE(gHealthGainPending);
  EXPECT_NEAR(cover.pos.x, at16, 1e-4);
}

TEST_F(HealthFixture, MissAtOneEndsAtZero)
{
  health = 1;
  Step(true, false);
  EXPECT_EQ(health, 0);
}

}  // namespace
