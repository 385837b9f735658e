/*
 * Keeps a table of six callbacks for each real state and copies the current state's row into
 * global function pointers for the game loop to call. The pointers are copies: a registration made
 * after StateManagerUpdate takes effect only at its next call. Apart from their starting values,
 * the state variables are not set here; gGameStateCurr must be set before StateManagerUpdate is
 * called. A second table, indexed by id, translates between ids and names.
 */
#include "engine/GameStateManager.h"

#include <cstring>

#include "engine/VXReport.h"

int gGameStateCurr = STATE_SPLASH;
int gGameStatePrev = STATE_SPLASH;
int gGameStateNext = STATE_SPLASH;
float gFrameTime = 0.0f;

// Stands in for null callbacks, so the installed pointers can be called without a check.
static void Nothing() {}

GameStateFn GameStateLoad = Nothing;
GameStateFn GameStateInit = Nothing;
GameStateFn GameStateUpdate = Nothing;
GameStateFn GameStateDraw = Nothing;
GameStateFn GameStateFree = Nothing;
GameStateFn GameStateUnload = Nothing;

// Static storage starts zeroed, so a state nobody registered has null callbacks and does nothing.
static GameStateCallbacks sStates[STATE_NUM_REAL];

// Each state's name is its enumerator's, spelt by the preprocessor; the table's order is the
// enum's, checked when this file compiles.
struct StateName
{
  int id;
  const char* name;
};
#define STATE_NAME(id) {id, #id}
static constexpr StateName STATE_NAMES[] = {
    STATE_NAME(STATE_LEVEL1),       STATE_NAME(STATE_TUTORIAL),      STATE_NAME(STATE_LEVEL2),
    STATE_NAME(STATE_LEVEL3),       STATE_NAME(STATE_MAIN_MENU),     STATE_NAME(STATE_LEVEL_SELECT),
    STATE_NAME(STATE_CHART_EDITOR), STATE_NAME(STATE_OPTIONS),       STATE_NAME(STATE_PARTICLE_TEST),
    STATE_NAME(STATE_WIN),          STATE_NAME(STATE_LOSE),          STATE_NAME(STATE_NAME_ENTRY),
    STATE_NAME(STATE_HIGHSCORE),    STATE_NAME(STATE_CREDITS),       STATE_NAME(STATE_SPLASH),
    STATE_NAME(STATE_RESTART),      STATE_NAME(STATE_QUIT),
};
#undef STATE_NAME

// Lookups use the id as the index, so an entry out of place would return another state's name.
static constexpr bool StateNamesInEnumOrder()
{
  for (int i = 0; i < (int)(sizeof STATE_NAMES / sizeof STATE_NAMES[0]); ++i)
    if (STATE_NAMES[i].id != i) return false;
  return true;
}
static_assert(sizeof STATE_NAMES / sizeof STATE_NAMES[0] == STATE_QUIT + 1, "a state without a name");
static_assert(StateNamesInEnumOrder(), "the state names are not in the enum's order");

void GameStateRegister(int id, const GameStateCallbacks& callbacks)
{
  // An id outside the table, STATE_RESTART and STATE_QUIT included, is ignored without a report.
  if (id >= 0 && id < STATE_NUM_REAL) sStates[id] = callbacks;
}

// The id is not checked here: the caller must pass 0 to 14.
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
  // These two have no callbacks of their own; the previously installed ones stay in place.
  if (gGameStateCurr == STATE_RESTART || gGameStateCurr == STATE_QUIT) return;
  VXReportFatalError("invalid state!!");
}

const char* GameStateName(int id)
{
  if (id < 0 || id > STATE_QUIT) return nullptr;
  return STATE_NAMES[id].name;
}

int GameStateFromName(const char* name)
{
  // The match is exact and case-sensitive, and the name must not be null.
  for (int id = 0; id <= STATE_QUIT; ++id)
    if (std::strcmp(STATE_NAMES[id].name, name) == 0) return id;
  return -1;
}
