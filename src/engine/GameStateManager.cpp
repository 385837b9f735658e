#include "engine/GameStateManager.h"

#include <cstring>

#include "engine/VXReport.h"

int gGameStateCurr = STATE_SPLASH;
int gGameStatePrev = STATE_SPLASH;
int gGameStateNext = STATE_SPLASH;
float gFrameTime = 0.0f;

static void Nothing() {}

GameStateFn GameStateLoad = Nothing;
GameStateFn GameStateInit = Nothing;
GameStateFn GameStateUpdate = Nothing;
GameStateFn GameStateDraw = Nothing;
GameStateFn GameStateFree = Nothing;
GameStateFn GameStateUnload = Nothing;

static GameStateCallbacks sStates[STATE_NUM_REAL];

static const char* const STATE_NAMES[] = {
    "STATE_LEVEL1",       "STATE_TUTORIAL",     "STATE_LEVEL2",    "STATE_LEVEL3",        "STATE_MAIN_MENU",
    "STATE_LEVEL_SELECT", "STATE_CHART_EDITOR", "STATE_OPTIONS",   "STATE_PARTICLE_TEST", "STATE_WIN",
    "STATE_LOSE",         "STATE_NAME_ENTRY",   "STATE_HIGHSCORE", "STATE_CREDITS",       "STATE_SPLASH",
    "STATE_RESTART",      "STATE_QUIT",
};

void GameStateRegister(int id, const GameStateCallbacks& callbacks)
{
  if (id >= 0 && id < STATE_NUM_REAL) sStates[id] = callbacks;
}

const GameStateCallbacks& GameStateRegistered(int id) { return sStates[id]; }

static GameStateFn OrNothing(GameStateFn fn) { return fn ? fn : Nothing; }

void StateManagerUpdate()
{
  if (gGameStateCurr >= 0 && gGameStateCurr < STATE_NUM_REAL) {
    const GameStateCallbacks& s = sStates[gGameStateCurr];
    GameStateLoad = OrNothing(s.load);
    GameStateInit = OrNothing(s.init);
    GameStateUpdate = OrNothing(s.update);
    GameStateDraw = OrNothing(s.draw);
    GameStateFree = OrNothing(s.free);
    GameStateUnload = OrNothing(s.unload);
    return;
  }
  if (gGameStateCurr == STATE_RESTART || gGameStateCurr == STATE_QUIT) return;
  VXReportFatalError("invalid state!!");
}

const char* GameStateName(int id)
{
  if (id < 0 || id > STATE_QUIT) return nullptr;
  return STATE_NAMES[id];
}

int GameStateFromName(const char* name)
{
  for (int id = 0; id <= STATE_QUIT; ++id)
    if (std::strcmp(STATE_NAMES[id], name) == 0) return id;
  return -1;
}
