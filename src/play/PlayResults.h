// The results of the last play that later screens read: the score, the combo and the best
// combo, and which level it was. Valid from a play's Init until the next play's Init or
// level choice.
#pragma once

#include <cstdint>

extern uint32_t gScore;
extern uint32_t gCombo;
extern uint32_t gMaxCombo;
extern uint8_t gLevel1Played, gLevel2Played, gLevel3Played;

// The level played: 1 to 3 by the first level flag set, 0 when none is (the tutorial).
int PlayedLevel();
