// Game state ids, the three state variables, the installed callbacks and the registry that
// tells the manager which six functions belong to each state.
#pragma once

enum GameStateId
{
  STATE_LEVEL1 = 0,
  STATE_TUTORIAL,
  STATE_LEVEL2,
  STATE_LEVEL3,
  STATE_MAIN_MENU,
  STATE_LEVEL_SELECT,
  STATE_CHART_EDITOR,
  STATE_OPTIONS,
  STATE_PARTICLE_TEST,
  STATE_WIN,
  STATE_LOSE,
  STATE_NAME_ENTRY,
  STATE_HIGHSCORE,
  STATE_CREDITS,
  STATE_SPLASH,
  STATE_RESTART,
  STATE_QUIT,
  STATE_NUM_REAL = STATE_RESTART,  // ids 0 .. 14 are real states
};

extern int gGameStateCurr;
extern int gGameStatePrev;
extern int gGameStateNext;

extern float gFrameTime;  // seconds of the last measured frame: the clock of every state

using GameStateFn = void (*)();
struct GameStateCallbacks
{
  GameStateFn load, init, update, draw, free, unload;  // null means "does nothing"
};

extern GameStateFn GameStateLoad;
extern GameStateFn GameStateInit;
extern GameStateFn GameStateUpdate;
extern GameStateFn GameStateDraw;
extern GameStateFn GameStateFree;
extern GameStateFn GameStateUnload;

// Tells the manager the callbacks of a real state (0 .. 14). Tests may replace them.
void GameStateRegister(int id, const GameStateCallbacks& callbacks);
const GameStateCallbacks& GameStateRegistered(int id);
// Installs the callbacks of gGameStateCurr; an id outside 0 .. 16 is fatal.
void StateManagerUpdate();
const char* GameStateName(int id);        // "STATE_LEVEL1" ... or null
int GameStateFromName(const char* name);  // -1 when unknown
