#include "play/Scoring.h"

#include "engine/GameStateManager.h"
#include "engine/VXDebug.h"
#include "play/HitEffects.h"

int32_t gLastJudgement = JUDGEMENT_NONE;
bool gHealthLossPending = false;
bool gHealthGainPending = false;
float gJudgementTextTimer = 0.0f;
float gComboTextTimer = 0.0f;
float gScoreShown = 0.0f;

void JudgeNote(GameObjectInstance* beam, GameObjectInstance* note, bool held, EmitterPool* burstPool)
{
  const double y = note->pos.y;
  if (held && (int)note->pos.x == (int)beam->pos.x && (int)note->pos.y < -30) {
    gComboTextTimer = 0.5f;
    EmitHitBurst(burstPool, beam->pos.x);
    GameObjectInstanceDestroy(note);
    gCombo += 1;
    gHealthGainPending = true;
    // The gaps between the zones (-40 .. -38 and exactly -33) keep the code that stands.
    if (y < -40.0) gLastJudgement = JUDGEMENT_DEEP;
    if (y > -38.0 && y < -33.0) {
      gLastJudgement = JUDGEMENT_PERFECT;
      gHealthGainPending = false;
    }
    if (y > -33.0 && y < -30.0) {
      gLastJudgement = JUDGEMENT_GOOD;
      gScore += JUDGEMENT_GOOD;
      gHealthGainPending = false;
    } else if (gLastJudgement >= JUDGEMENT_CLEARED) {
      gScore += (uint32_t)gLastJudgement;
    }
  }
  if (y < -48.0) {
    GameObjectInstanceDestroy(note);
    gLastJudgement = JUDGEMENT_MISS;
    gCombo = 0;
  }
  // Runs for every lane and note on screen, and is reset only when it clears a text.
  gJudgementTextTimer += gFrameTime;
  if (gLastJudgement != JUDGEMENT_CLEARED && gJudgementTextTimer > 4.0f) {
    gLastJudgement = JUDGEMENT_CLEARED;
    gJudgementTextTimer = 0.0f;
  }
  if (gMaxCombo < gCombo) gMaxCombo = gCombo;
}

// The cover's step for health h: the same going down from h and back up to h.
static double CoverStep(int h) { return (double)(float)(h / 15.0) + 5.5; }

void PlayHealthStep(int* health, GameObjectInstance* cover)
{
  if (*health <= 0) return;
  if (gHealthLossPending) {
    cover->pos.x = (float)(cover->pos.x - CoverStep(*health));
    *health -= 1;
    if (*health < 0) *health = 0;
    gHealthLossPending = false;
  }
  if (*health <= 15 && gHealthGainPending) {
    *health += 1;
    gHealthGainPending = false;
    cover->pos.x = (float)(cover->pos.x + CoverStep(*health));
  }
}

VX_DEBUG_REGISTER
{
  VXDebugRegisterVar("gLastJudgement", &gLastJudgement);
  VXDebugRegisterVar("gHealthLossPending", &gHealthLossPending);
  VXDebugRegisterVar("gHealthGainPending", &gHealthGainPending);
  VXDebugRegisterVar("gJudgementTextTimer", &gJudgementTextTimer);
  VXDebugRegisterVar("gComboTextTimer", &gComboTextTimer);
  VXDebugRegisterVar("gScoreShown", &gScoreShown);
}
