#include "game/GameMain.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "audio/SoundSystem.h"
#include "engine/GameStateManager.h"
#include "engine/VXDebug.h"
#include "engine/VXFrameRateController.h"
#include "engine/VXGraphics.h"
#include "engine/VXInput.h"
#include "engine/VXSystem.h"
#include "objects/Emitter.h"

constexpr int FPS_MAX = 1000;

static void PrintUsage(std::FILE* out)
{
  std::fputs(
      "usage: tembral [--start STATE] [--fps N]\n"
      "  --start STATE   begin in STATE instead of the splash screen, e.g. STATE_CHART_EDITOR (the "
      "beat-chart\n"
      "                  recorder) or STATE_PARTICLE_TEST; any state name, or its id 0 .. 14\n"
      "  --fps N         at most N frames a second on every screen, 0 for no limit (default: the\n"
      "                  display's refresh rate in menus, four times it while playing)\n"
      "  --help          this text\n"
      "states:",
      out);
  int column = 7;
  for (int id = 0; id < STATE_NUM_REAL; ++id) {
    const int width = (int)std::strlen(GameStateName(id)) + 1;
    if (column + width > 80) {
      std::fputs("\n       ", out);
      column = 7;
    }
    std::fprintf(out, " %s", GameStateName(id));
    column += width;
  }
  std::fputs("\n", out);
}

// A state's name or its id; -1 when it names no state the game can start in.
static int ParseState(const char* text)
{
  char* end = nullptr;
  const long id = std::strtol(text, &end, 10);
  const int state = (end != text && *end == '\0') ? (int)id : GameStateFromName(text);
  return state >= 0 && state < STATE_NUM_REAL ? state : -1;
}

// A frame rate of 0 .. FPS_MAX; -1 when the text is none.
static int ParseFrameRate(const char* text)
{
  char* end = nullptr;
  const long fps = std::strtol(text, &end, 10);
  return end != text && *end == '\0' && fps >= 0 && fps <= FPS_MAX ? (int)fps : -1;
}

int GameParseCommandLine(int argc, const char* const* argv, GameMainOptions* options)
{
  for (int i = 1; i < argc; ++i) {
    const char* a = argv[i];
    if (std::strcmp(a, "--start") == 0 && i + 1 < argc && ParseState(argv[i + 1]) >= 0) {
      options->firstState = ParseState(argv[++i]);
      continue;
    }
    if (std::strcmp(a, "--fps") == 0 && i + 1 < argc && ParseFrameRate(argv[i + 1]) >= 0) {
      options->framesPerSecond = ParseFrameRate(argv[++i]);
      continue;
    }
    const bool help = std::strcmp(a, "--help") == 0 || std::strcmp(a, "-h") == 0;
    if (!help) {
      const char* value = i + 1 < argc ? argv[i + 1] : "nothing";
      if (std::strcmp(a, "--start") == 0)
        std::fprintf(stderr, "tembral: --start needs a state, not %s\n", value);
      else if (std::strcmp(a, "--fps") == 0)
        std::fprintf(stderr, "tembral: --fps needs frames per second from 0 to %d, not %s\n", FPS_MAX, value);
      else
        std::fprintf(stderr, "tembral: unknown option %s\n", a);
    }
    PrintUsage(help ? stdout : stderr);
    return help ? 0 : 2;  // asked-for help is no error
  }
  return -1;
}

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

static bool IsPlayState(int state)
{
  // The chart editor records taps against the song as the levels judge them.
  return state == STATE_LEVEL1 || state == STATE_LEVEL2 || state == STATE_LEVEL3 || state == STATE_TUTORIAL ||
         state == STATE_CHART_EDITOR;
}

double GameFrameCap(int state, int framesPerSecond, double refreshHz)
{
  if (framesPerSecond >= 0) return framesPerSecond;
  const double refresh = refreshHz > 0.0 ? refreshHz : 60.0;
  return IsPlayState(state) ? 4.0 * refresh : refresh;
}

void GameApplyFrameCap(int state, int framesPerSecond)
{
  VXFrameRateControllerSetCap(GameFrameCap(state, framesPerSecond, VXSystemDisplayRefreshRate()));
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
    GameApplyFrameCap(gGameStateCurr, options.framesPerSecond);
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

// "next-state STATE": what code does to enter a state no screen leads to (the developer states).
static bool NextStateCommand(const std::vector<std::string>& args)
{
  if (args.size() != 1) return false;
  const int state = ParseState(args[0].c_str());
  if (state < 0) return false;
  gGameStateNext = state;
  return true;
}

VX_DEBUG_REGISTER { VXDebugRegisterCommand("next-state", "next-state STATE", NextStateCommand); }
