#include "game/GameMain.h"

#include <cstdio>

#include "audio/SoundSystem.h"
#include "engine/GameStateManager.h"
#include "engine/VXFrameRateController.h"
#include "engine/VXGraphics.h"
#include "engine/VXInput.h"
#include "engine/VXSystem.h"
#include "objects/Emitter.h"

void GameFrame()
{
  VXSystemFrameStart();
  VXInputUpdate();
  GameStateUpdate();
  GameStateDraw();
  VXSystemFrameEnd();
  SoundSystemUpdate();
  if (!gVXWindowExists)
    gGameStateNext = STATE_QUIT;
  else if (gGameStateCurr == STATE_MAIN_MENU && VXInputCheckTriggered(VK_ESCAPE))
    gGameStateNext = STATE_QUIT;
  gFrameTime = (float)gVXFrameTime;
}

int GameMain(const GameMainOptions& options)
{
  // Every particle pool links its emitters to their particle records before anything runs.
  EmitterPoolInitAll();

  if (!VXSystemInit()) {
    // Without a window, a device or a font there is nothing to play on: say why and stop.
    std::printf("Tembral could not start: %s.\n", VXSystemInitFailure());
    std::fflush(stdout);
    return 1;
  }
  VXSystemSetIcon(103);
  gFrameTime = 0.0f;
  gGameStateCurr = gGameStatePrev = gGameStateNext = options.firstState;
  StateManagerUpdate();
  VXSystemSetWindowTitle("Tembral - by Team Ostrel");
  VXGfxToggleFullScreen();

  while (gGameStateCurr != STATE_QUIT) {
    VXSystemReset();
    if (gGameStateCurr == STATE_RESTART) {
      gGameStateCurr = gGameStateNext = gGameStatePrev;
    } else {
      StateManagerUpdate();
      GameStateLoad();
    }
    GameStateInit();
    while (gGameStateCurr == gGameStateNext) GameFrame();
    GameStateFree();
    if (gGameStateNext != STATE_RESTART) GameStateUnload();
    gGameStatePrev = gGameStateCurr;
    gGameStateCurr = gGameStateNext;
  }

  SoundSystemRelease();
  VXSystemExit();
  std::fflush(stdout);
  return 0;
}
