/*
 * Puts the play code into a known state so that tests can call its functions directly. That state
 * lives in globals shared by the whole process, so a fixture resets them first and then sets what
 * its case needs. The particle pools outlive a test and keep their emitters until cleared.
 */
#include "play/play_test_util.h"

#include <cstring>

#include "audio/Settings.h"
#include "play/HitEffects.h"
#include "play/PauseMenu.h"
#include "play/PlayLoop.h"
#include "play/Scoring.h"

void ResetPlayGlobals()
{
  gScore = gCombo = gMaxCombo = 0;
  gLevel1Played = gLevel2Played = gLevel3Played = 0;
  // Differs from 0, the code left once a judgement's text has timed out.
  gLastJudgement = -1;
  gHealthLossPending = gHealthGainPending = false;
  gJudgementTextTimer = gComboTextTimer = gScoreShown = 0.0f;
  gPaused = gResuming = gResumeCountdown = gControlsShown = gControlsBlinkOn = false;
  gResumeTimer = gControlsBlinkTimer = 0.0f;
  gPauseMenuItem = 0;
  gLoseTimer = 0.0f;
  for (int k = 0; k < PLAY_KEY_NUM; ++k) {
    gLaneKeyHeld[k] = false;
    gLaneKeyHoldTime[k] = 0.0f;
  }
  gSweepState = gSweepStep = 0;
  gVolumeLevel = 10;
  gSoundOn = false;  // no song in these tests: the channel calls act on a null handle
  gGuidelineOn = true;
  gFrameTime = 1.0f / 60.0f;
  gGameStateCurr = gGameStateNext = STATE_LEVEL1;
  VXInputReset();
  VXRandReset();
}

void KeyFrame(std::initializer_list<uint8_t> down)
{
  // Must precede the key changes: it ends the previous frame, so a key down in both counts as
  // held, not newly pressed.
  VXInputUpdate();
  for (int k = 0; k < 256; ++k) VXInputKeyUp((uint8_t)k);
  for (uint8_t k : down) VXInputKeyDown(k);
}

static EmitterPool* LinkedPool(EmitterPool* pool, bool* linked)
{
  if (!*linked) EmitterPoolInit(pool);
  *linked = true;
  return pool;
}

EmitterPool* TestSparksPool()
{
  static EmitterPool pool;
  static bool linked = false;
  return LinkedPool(&pool, &linked);
}

EmitterPool* TestBurstsPool()
{
  static EmitterPool pool;
  static bool linked = false;
  return LinkedPool(&pool, &linked);
}

GameObjectInstance* PlaceNote(GameObjectInstance* pool, int count, float x, float y, float vy)
{
  const Vec2 pos = {x, y}, vel = {0.0f, vy};
  return GameObjectInstanceCreate(4, 5.0f, &pos, &vel, 1.5707964f, gObjectList, pool, count,
                                  sizeof(GameObjectInstance));
}

std::vector<int> SlotTypes(const PlayState& play, int first, int last)
{
  std::vector<int> types;
  // Dead records are skipped, so the result can be shorter than the range: slots 1000 to 1023 of
  // the tutorial give three types.
  for (int i = first; i < last; ++i)
    if (play.pool[i].flag & FLAG_ACTIVE) types.push_back((int)(play.pool[i].pObject - gObjectList));
  return types;
}
