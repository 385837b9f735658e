// The blink of hints and prompts: a phase that flips every half period. Also the one text
// blink that the result screens, the tutorial's lose page and the high-score table share.
#pragma once

// A blink phase that flips once its timer passes halfPeriod (the timer restarts at 0);
// returns the phase after the step. The caller advances the timer where its screen does.
bool BlinkStep(float* timer, bool* on, float halfPeriod);

// The shared text blink: one timer and phase for all of them, advanced by whoever draws,
// never reset.
extern float sTextBlinkTimer;
extern bool sTextBlinkOn;
bool TextBlinkAdvance();  // adds gFrameTime, flips past 0.2 s, returns the phase
