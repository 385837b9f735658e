// The game as a whole: start-up, the state loop and shutdown. The real game and the headless
// harness both run exactly this.
#pragma once

#include "engine/GameStateManager.h"

struct GameMainOptions
{
  int firstState = STATE_SPLASH;
  int framesPerSecond = -1;  // -1: the display's refresh in menus, four times it in play; 0: no limit
};

// The game's command line: "--start STATE" (a state's name, e.g. STATE_CHART_EDITOR, or its
// id) picks the first state in place of the splash screen; "--fps N" paces every screen to N
// frames per second (0: as fast as it draws). Returns -1 to go on, or the exit status after
// printing the usage: 0 for --help, 2 for an option or value it does not know.
int GameParseCommandLine(int argc, const char* const* argv, GameMainOptions* options);

// Runs the game until the quit pseudo-state; returns the process exit status.
int GameMain(const GameMainOptions& options = {});
// One frame of the loop, in its fixed order (exposed for benchmarks).
void GameFrame();
// The frame rate a state is paced to: framesPerSecond when it is 0 or more; otherwise the
// display's refresh in menus and results, and four times it in play, where every frame
// samples the keys for the judgement. Set by the loop before each state's Init.
double GameFrameCap(int state, int framesPerSecond, double refreshHz);
void GameApplyFrameCap(int state, int framesPerSecond);
