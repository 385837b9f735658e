// The shared play loop without a window: Init's play field per level, the lane keys and
// their hold limit, note timing, misses, pause, the end of the song and the R restart.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "audio/Settings.h"
#include "engine/VXGraphics.h"
#include "play/HitEffects.h"
#include "play/LevelTable.h"
#include "play/PauseMenu.h"
#include "play/PlayLoop.h"
#include "play/Scoring.h"
#include "play/play_test_util.h"

namespace {

int CountType(const PlayState& play, int type)
{
  int n = 0;
  for (const GameObjectInstance& inst : play.pool)
    n += (inst.flag & FLAG_ACTIVE) && inst.pObject == &gObjectList[type] ? 1 : 0;
  return n;
}

// A level of the table with a chart written by the test.
struct PlayLoopFixture : ::testing::Test
{
  PlayLevel level = LEVEL1_TABLE;
  std::string beatsPath;
  std::unique_ptr<PlayState> play = std::make_unique<PlayState>();

  void SetUp() override { ResetPlayGlobals(); }
  void TearDown() override
  {
    if (play->sparks) PlayFree(play.get());
    gSoundOn = true;
  }

  void Start(const std::string& chart, const PlayLevel& row = LEVEL1_TABLE)
  {
    level = row;
    // One file per test process: CTest runs the tests side by side.
    beatsPath = ::testing::TempDir() + "/play_loop_chart_" + std::to_string(getpid()) + ".txt";
    std::ofstream(beatsPath, std::ios::binary) << chart;
    level.beatsPath = beatsPath.c_str();
    play->level = &level;
    play->sparks = TestSparksPool();
    play->bursts = TestBurstsPool();
    EmitterPoolClear(play->sparks);
    EmitterPoolClear(play->bursts);
    // The fonts stand for the current client size, so Update keeps them (there are none here).
    play->fonts.width = VXGfxGetWindowWidth();
    play->fonts.height = VXGfxGetWindowHeight();
    PlayInit(play.get());
  }
  void Frame(std::initializer_list<uint8_t> down = {})
  {
    KeyFrame(down);
    PlayUpdate(play.get());
  }
  GameObjectInstance* FirstNote()
  {
    for (GameObjectInstance& inst : play->pool)
      if (PlayIsNote(&inst)) return &inst;
    return nullptr;
  }
};

TEST_F(PlayLoopFixture, InitCreatesEachLevelFieldInItsOrder)
{
  struct
  {
    const PlayLevel* row;
    std::vector<int> types;
  } cases[] = {
      {&LEVEL1_TABLE, {58, 62, 5, 6, 17, 17, 61, 61, 60, 60, 60, 54, 54, 54, 51, 51, 51}},
      {&LEVEL2_TABLE, {57, 2, 5, 6, 60, 60, 60, 60, 54, 54, 54, 54, 17, 17, 17, 61, 61, 52, 52, 52, 52}},
      {&LEVEL3_TABLE, {59, 3,  5,  6,  60, 60, 60, 60, 60, 60, 54, 54, 54, 54, 54,
                       54, 17, 17, 17, 17, 17, 61, 61, 50, 50, 50, 50, 50, 50}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.row->stateId);
    Start("1|100", *c.row);
    EXPECT_EQ(SlotTypes(*play, 0, 1000), c.types);
    EXPECT_EQ(SlotTypes(*play, 1000, 1024), (std::vector<int>{12, 13}));
    EXPECT_EQ(play->pausePanel->pos.x, -300.0f);
    EXPECT_EQ(play->pauseCursor->pos.y, 13.0f);
    EXPECT_EQ(play->cover->pos.x, 90.0f);
    EXPECT_EQ(*c.row->playedFlag, 1);
    for (int k = 0; k < c.row->laneCount; ++k) {
      EXPECT_EQ(play->beams[k]->pos.x, c.row->laneX[k]);
      EXPECT_EQ(play->beams[k]->pos.y, 200.0f);
      EXPECT_EQ(play->keyMarkers[k]->pos.y, 200.0f);
    }
    PlayFree(play.get());
  }
}

TEST_F(PlayLoopFixture, NoteXFromLaneNumber)
{
  struct
  {
    const PlayLevel* row;
    float lane, x;
  } cases[] = {{&LEVEL1_TABLE, 1, -15}, {&LEVEL1_TABLE, 3, 15},  {&LEVEL1_TABLE, 2.5f, 7.5f},
               {&LEVEL2_TABLE, 1, -40}, {&LEVEL2_TABLE, 3, -10}, {&LEVEL2_TABLE, 4, 10},
               {&LEVEL2_TABLE, 6, 40},  {&LEVEL3_TABLE, 5, 25},  {&LEVEL3_TABLE, 0, -55}};
  for (const auto& c : cases) EXPECT_EQ(PlayNoteX(c.row, c.lane), c.x) << c.row->stateId << " " << c.lane;
}

TEST_F(PlayLoopFixture, GuidelinesOffAtInitNeverAppear)
{
  gGuidelineOn = false;
  Start("1|100");
  EXPECT_EQ(CountType(*play, 17), 0);
  gGuidelineOn = true;  // switched on in the pause menu: still none until a restart
  for (int i = 0; i < 10; ++i) Frame();
  EXPECT_EQ(CountType(*play, 17), 0);
  PlayFree(play.get());
  PlayInit(play.get());
  EXPECT_EQ(CountType(*play, 17), 2);
}

TEST_F(PlayLoopFixture, HoldCountsForOneSecond)
{
  Start("1|100");
  gFrameTime = 0.25f;
  for (int i = 0; i < 4; ++i) {
    Frame({'A'});
    EXPECT_TRUE(gLaneKeyHeld[0]) << i;
    EXPECT_EQ(play->beams[0]->pos.y, 4.0f);
    EXPECT_EQ(play->keyMarkers[0]->pos.y, -50.0f);
  }
  Frame({'A'});  // 1.25 s down: no longer counts
  EXPECT_FALSE(gLaneKeyHeld[0]);
  EXPECT_EQ(play->beams[0]->pos.y, 200.0f);
  Frame({'A'});
  EXPECT_FALSE(gLaneKeyHeld[0]);
  Frame();
  EXPECT_FLOAT_EQ(gLaneKeyHoldTime[0], 0.0f);
  Frame({'A'});
  EXPECT_TRUE(gLaneKeyHeld[0]);
}

TEST_F(PlayLoopFixture, NoteTimingFromCreationToMissLine)
{
  Start("2|1.5");
  int frame = 0;
  while (play->nextNote == 0 && frame < 1000) Frame(), ++frame;
  // Created in the first frame in which the song clock passes 1.5 + 2.0.
  EXPECT_GT(play->songClock, 3.5);
  EXPECT_LT(play->songClock - gFrameTime, 3.5);
  GameObjectInstance* note = FirstNote();
  ASSERT_NE(note, nullptr);
  EXPECT_EQ(note->pos.x, 0.0f);
  EXPECT_EQ(note->pos.y, 70.0f);  // no move in the frame it is created
  EXPECT_EQ(note->scale, 5.0f);
  EXPECT_EQ(note->dirCurr, 1.5707964f);
  int frames = 0;
  while (PlayIsNote(note) && frames < 200) Frame(), ++frames;
  // 118 units at 140 per second, plus the frame of creation: about 0.84 s.
  EXPECT_NEAR(frames / 60.0, 0.85, 0.03);
  EXPECT_EQ(gLastJudgement, 4);
  EXPECT_TRUE(gHealthLossPending);
  Frame();
  EXPECT_EQ(play->health, 14);
}

TEST_F(PlayLoopFixture, TwoMissesInOneFrameCostOnePoint)
{
  Start("1|100");
  PlaceNote(play->pool, GAME_OBJ_INST_NUM_MAX, -15.0f, -47.0f, -2.0f);
  PlaceNote(play->pool, GAME_OBJ_INST_NUM_MAX, 15.0f, -47.0f, -2.0f);
  gCombo = 4;
  Frame();
  EXPECT_EQ(play->health, 15);  // the health bar's slot comes first: applied next frame
  EXPECT_EQ(gLastJudgement, 4);
  EXPECT_EQ(gCombo, 0u);
  Frame();
  EXPECT_EQ(play->health, 14);
  Frame();
  EXPECT_EQ(play->health, 14);
}

TEST_F(PlayLoopFixture, HeldKeyHitsAndSparks)
{
  Start("1|100");
  GameObjectInstance* note = PlaceNote(play->pool, GAME_OBJ_INST_NUM_MAX, -15.0f, -40.0f, -2.0f);
  Frame({'A'});
  EXPECT_FALSE(PlayIsNote(note));
  EXPECT_EQ(gLastJudgement, 3);
  EXPECT_EQ(gScore, 3u);
  EXPECT_EQ(gCombo, 1u);
  EXPECT_EQ(gSweepStep, 1);  // one fountain step per hit
  int sparks = 0;
  for (const Emitter& e : play->sparks->emitters) sparks += e.active ? 1 : 0;
  EXPECT_EQ(sparks, 21);
  Frame({'A'});
  EXPECT_EQ(play->health, 16);
}

TEST_F(PlayLoopFixture, HeldLaneWithoutNoteMakesNoEffect)
{
  Start("1|100");
  for (int i = 0; i < 30; ++i) Frame({'A', 'S', 'D'});
  EXPECT_FALSE(play->sparks->emitters[0].active);
  EXPECT_FALSE(play->bursts->emitters[0].active);
}

TEST_F(PlayLoopFixture, PauseStopsClocksAndNotesButNotTheEndTimer)
{
  Start("1|0.5");
  while (!PlayIsNote(FirstNote() ? FirstNote() : &play->pool[0])) Frame();
  for (int i = 0; i < 5; ++i) Frame();
  Frame({VK_ESCAPE});
  ASSERT_TRUE(gPaused);
  EXPECT_EQ(play->pausePanel->pos.x, 0.0f);
  EXPECT_EQ(play->pauseCursor->pos.x, 0.0f);
  const double ready = play->readyClock, song = play->songClock;
  const Vec2 notePos = FirstNote()->pos;
  for (int i = 0; i < 30; ++i) Frame({'A'});
  EXPECT_EQ(play->readyClock, ready);
  EXPECT_EQ(play->songClock, song);
  EXPECT_EQ(FirstNote()->pos.y, notePos.y);
  EXPECT_EQ(play->beams[0]->pos.y, 200.0f);  // lanes stand still too
  EXPECT_EQ(play->endTimer, 0.0);

  // Resume and play on until the song end: then a pause no longer holds the end back.
  gPaused = false;
  while (play->endTimer == 0.0) Frame();
  Frame({VK_ESCAPE});
  ASSERT_TRUE(gPaused);
  int frames = 0;
  while (gGameStateNext == STATE_LEVEL1 && frames < 1000) Frame(), ++frames;
  EXPECT_EQ(gGameStateNext, STATE_WIN);
  EXPECT_NEAR(frames / 60.0, 4.0, 0.05);
}

TEST_F(PlayLoopFixture, WinFourSecondsAfterTheLastNoteIsDue)
{
  Start("1|0.5\n2|1.25");
  int frames = 0;
  while (gGameStateNext == STATE_LEVEL1 && frames < 2000) Frame(), ++frames;
  EXPECT_EQ(gGameStateNext, STATE_WIN);
  // Ready clock past 1.25 + 3.0, then 4 s of end timer.
  EXPECT_NEAR(play->readyClock, 1.25 + 3.0 + 4.0, 2.5 / 60.0);
  EXPECT_GT(play->endTimer, 4.0);
  EXPECT_EQ(gMaxCombo, 0u);
}

// Records the reader refused are gone; the notes around them fall and the level ends on time
// after the last good one (a note at nan would never come and the level would never end).
TEST_F(PlayLoopFixture, SkippedRecordsLeaveTheRestOfTheChartPlaying)
{
  ::testing::internal::CaptureStdout();
  Start("1|0.5\n2|nan\n1000000000|1\n3|1.25\ninf|2");
  EXPECT_EQ(::testing::internal::GetCapturedStdout(),
            "Beats file " + beatsPath +
                ", record 2 \"2|nan\": its time is not a finite number; the record is skipped\n" +
                "Beats file " + beatsPath +
                ", record 3 \"1000000000|1\": its lane is out of range; the record is skipped\n" +
                "Beats file " + beatsPath +
                ", record 5 \"inf|2\": its lane is out of range; the record is skipped\n");
  int frames = 0, mostOnScreen = 0;
  while (gGameStateNext == STATE_LEVEL1 && frames < 2000) {
    Frame(), ++frames;
    mostOnScreen = std::max(mostOnScreen, PlayNotesOnScreen(play.get()));
  }
  EXPECT_EQ(play->nextNote, 2);
  EXPECT_EQ(mostOnScreen, 2);
  EXPECT_EQ(gGameStateNext, STATE_WIN);
  EXPECT_NEAR(play->readyClock, 1.25 + 3.0 + 4.0, 2.5 / 60.0);
}

TEST_F(PlayLoopFixture, EmptyChartIsWonAfterOpeningAndEndTimer)
{
  level = LEVEL1_TABLE;
  level.beatsPath = "./no/such/beats.txt";
  play->level = &level;
  play->sparks = TestSparksPool();
  play->bursts = TestBurstsPool();
  play->fonts.width = VXGfxGetWindowWidth();
  play->fonts.height = VXGfxGetWindowHeight();
  ::testing::internal::CaptureStdout();
  PlayInit(play.get());
  ::testing::internal::GetCapturedStdout();
  int frames = 0;
  while (gGameStateNext == STATE_LEVEL1 && frames < 1000) Frame(), ++frames;
  EXPECT_EQ(gGameStateNext, STATE_WIN);
  EXPECT_NEAR(play->readyClock, 7.0, 2.5 / 60.0);
  EXPECT_EQ(gScore, 0u);
  EXPECT_EQ(play->health, 15);
}

// At 1000 frames a second a float clock loses about a millisecond in 3000 frames already.
TEST_F(PlayLoopFixture, ClocksDoNotDriftAtHighFrameRates)
{
  Start("1|1000");
  gFrameTime = 0.001f;
  for (int i = 0; i < 3000; ++i) Frame();
  EXPECT_NEAR(play->songClock, 3000 * (double)0.001f, 1e-9);
  EXPECT_NEAR(play->readyClock, 3000 * (double)0.001f, 1e-9);
}

TEST_F(PlayLoopFixture, RRestartsOnlyWhilePlaying)
{
  Start("1|100");
  Frame();
  Frame({'R'});
  EXPECT_EQ(gGameStateNext, STATE_RESTART);

  gGameStateNext = STATE_LEVEL1;
  Frame();
  Frame({VK_ESCAPE});
  Frame({'R'});
  EXPECT_EQ(gGameStateNext, STATE_LEVEL1);  // paused: the menu decides

  gPaused = false;
  play->health = 0;
  Frame();
  Frame({'R'});
  EXPECT_EQ(gGameStateNext, STATE_LEVEL1);
}

TEST_F(PlayLoopFixture, FreeResetsThePlayForARestart)
{
  Start("1|0.5");
  for (int i = 0; i < 240; ++i) Frame();
  EXPECT_TRUE(play->started);
  PlayFree(play.get());
  EXPECT_EQ(play->readyClock, 0.0);
  EXPECT_EQ(play->songClock, 0.0);
  EXPECT_EQ(play->nextNote, 0);
  EXPECT_TRUE(play->chart.empty());
  EXPECT_FALSE(play->started);
  EXPECT_TRUE(play->musicPending);
  EXPECT_EQ(SlotTypes(*play, 0, 1024), std::vector<int>{});
  EXPECT_EQ(gPlayCurrent, nullptr);
  PlayInit(play.get());
  EXPECT_EQ(play->chart.size(), 2u);
  EXPECT_EQ(gPlayCurrent, play.get());
}

}  // namespace
