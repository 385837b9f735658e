// The game as a whole: start-up, the state loop and shutdown. The real game and the headless
// harness both run exactly this.
#pragma once

#include "engine/GameStateManager.h"

struct GameMainOptions
{
  int firstState = STATE_SPLASH;
  double audioOffsetMs = 0.0;  // the player's audio offset (positive: music heard later)
  int audioBufferFrames = 0;   // the device buffer to ask for; 0: the game's choice
  bool clockLog = false;       // a line a second with the play clock and the song position
};

// The game's command line: "--start STATE" (a state's name, e.g. STATE_CHART_EDITOR, or its
// id) picks the first state in place of the splash screen; "--audio-offset MS" sets the
// player's audio offset, "--audio-buffer FRAMES" the device buffer, "--clock-log" the clock
// lines. Returns -1 to go on, or the exit
// status after printing the usage: 0 for --help, 2 for an option or state it does not know.
int GameParseCommandLine(int argc, const char* const* argv, GameMainOptions* options);

// Runs the game until the quit pseudo-state; returns the process exit status.
int GameMain(const GameMainOptions& options = {});
// One frame of the loop, in its fixed order (exposed for benchmarks).
void GameFrame();
