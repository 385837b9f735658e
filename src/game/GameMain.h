// The game as a whole: start-up, the state loop and shutdown. The real game and the headless
// harness both run exactly this.
#pragma once

#include "engine/GameStateManager.h"

struct GameMainOptions
{
  int firstState = STATE_SPLASH;
};

// Runs the game until the quit pseudo-state; returns the process exit status.
int GameMain(const GameMainOptions& options = {});
// One frame of the loop, in its fixed order (exposed for benchmarks).
void GameFrame();
