/*
 * Keeps the play results in globals that scoring code writes directly, and registers each under
 * its own name for debugging.
 */
#include "play/PlayResults.h"

#include "engine/VXDebug.h"

uint32_t gScore = 0;
uint32_t gCombo = 0;
uint32_t gMaxCombo = 0;
uint8_t gLevel1Played = 0, gLevel2Played = 0, gLevel3Played = 0;

// Lower levels win when several flags are set: 0, 1, 1 gives 2.
int PlayedLevel() { return gLevel1Played ? 1 : gLevel2Played ? 2 : gLevel3Played ? 3 : 0; }

VX_DEBUG_REGISTER
{
  VXDebugRegisterVar("gScore", &gScore);
  VXDebugRegisterVar("gCombo", &gCombo);
  VXDebugRegisterVar("gMaxCombo", &gMaxCombo);
  VXDebugRegisterVar("gLevel1Played", &gLevel1Played);
  VXDebugRegisterVar("gLevel2Played", &gLevel2Played);
  VXDebugRegisterVar("gLevel3Played", &gLevel3Played);
}
