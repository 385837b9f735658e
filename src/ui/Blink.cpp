/*
 * Keeps the shared text blink and the step that flips any blink.
 */
#include "ui/Blink.h"

#include "engine/GameStateManager.h"
#include "engine/VXDebug.h"

float sTextBlinkTimer = 0.0f;
bool sTextBlinkOn = false;

bool BlinkStep(float* timer, bool* on, float halfPeriod)
{
  // Strictly greater: a timer exactly at halfPeriod waits for the next step.
  if (*timer > halfPeriod) {
    *timer = 0.0f;
    *on = !*on;
  }
  return *on;
}

bool TextBlinkAdvance()
{
  sTextBlinkTimer += gFrameTime;
  return BlinkStep(&sTextBlinkTimer, &sTextBlinkOn, 0.2f);
}

VX_DEBUG_REGISTER
{
  VXDebugRegisterVar("sTextBlinkTimer", &sTextBlinkTimer);
  VXDebugRegisterVar("sTextBlinkOn", &sTextBlinkOn);
}
