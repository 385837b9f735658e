// The game as a whole: start-up, the state loop and shutdown. The real game and the headless
// harness both run exactly this.
#pragma once

#include <string>

#include "engine/GameStateManager.h"

// How the window opens: as the saved settings say, or as a start option says for this run.
enum GameScreenMode
{
  GAME_SCREEN_SAVED,
  GAME_SCREEN_WINDOWED,
  GAME_SCREEN_FULL,
};

struct GameMainOptions
{
  int firstState = STATE_SPLASH;
  int screenMode = GAME_SCREEN_SAVED;
  int windowW = 0, windowH = 0;  // --size: the windowed client size; 0 keeps the host's
  std::string settingsPath;      // the settings file read at start and written on a change; empty: none
  int framesPerSecond = -1;      // -1: the display's refresh in menus, four times it in play; 0: no limit
  double audioOffsetMs = 0.0;    // the player's audio offset (positive: music heard later)
  bool audioOffsetGiven = false;  // --audio-offset was on the command line
  int audioBufferFrames = 0;     // the device buffer to ask for; 0: the game's choice
  bool clockLog = false;         // a line a second with the play clock and the song position
};

// The game's command line: "--start STATE" (a state's name, e.g. STATE_CHART_EDITOR, or its
// id) picks the first state in place of the splash screen; "--windowed", "--size WxH" and
// "--fullscreen" choose the window for this run; "--fps N" paces every screen to N frames per
// second (0: as fast as it draws); "--audio-offset MS" sets the player's audio offset,
// "--audio-buffer FRAMES" the device buffer, "--clock-log" the clock lines. Returns -1 to go
// on, or the exit status after printing the usage or the version: 0 for --help and --version,
// 2 for an option or value it does not know.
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
