// What a judgement is worth: JudgeNote, which adds to the play results, the judgement state
// the HUD shows, and the health step.
#pragma once

#include <cstdint>

#include "objects/Emitter.h"
#include "objects/GameObjectInstance.h"
#include "play/PlayResults.h"

// Judgement codes, kept in gLastJudgement; a hit's code is also the points it scores.
constexpr int32_t JUDGEMENT_NONE = -1;    // no note judged yet in this play
constexpr int32_t JUDGEMENT_CLEARED = 0;  // the last text has run out (or a menu hides it)
constexpr int32_t JUDGEMENT_GOOD = 1;     // "Good": the shallow zone
constexpr int32_t JUDGEMENT_PERFECT = 2;  // " Perfect": the middle zone
constexpr int32_t JUDGEMENT_DEEP = 3;     // " Perfect": the deep zone, which also heals
constexpr int32_t JUDGEMENT_MISS = 4;     // "Miss"
extern int32_t gLastJudgement;
extern bool gHealthLossPending;  // flags, not counts: several misses in a frame cost one point
extern bool gHealthGainPending;
extern float gJudgementTextTimer;
extern float gComboTextTimer;
extern float gScoreShown;  // the HUD's rolling score figure

constexpr int PLAY_HEALTH_START = 15;
constexpr int PLAY_HEALTH_MAX = 16;

// Judges one note against one lane; beam gives the lane's x, held its key flag.
void JudgeNote(GameObjectInstance* beam, GameObjectInstance* note, bool held, EmitterPool* burstPool);
// Applies at most one pending loss and one pending gain to health and moves the cover.
void PlayHealthStep(int* health, GameObjectInstance* cover);
