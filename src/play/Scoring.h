// What a judgement is worth: the play results handed to the win screen and the name entry,
// the judgement state the HUD shows, JudgeNote and the health step.
#pragma once

#include <cstdint>

#include "objects/Emitter.h"
#include "objects/GameObjectInstance.h"

// Play results: valid from a play's Init until the next play's Init or level choice.
extern uint32_t gScore;
extern uint32_t gCombo;
extern uint32_t gMaxCombo;
extern uint8_t gLevel1Played, gLevel2Played, gLevel3Played;

// Judgement codes: -1 none yet, 0 cleared, 1 "Good", 2 and 3 " Perfect", 4 "Miss".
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
