#include "game/GameMain.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "audio/MusicClock.h"
#include "audio/SoundSystem.h"
#include "engine/GameStateManager.h"
#include "engine/VXDebug.h"
#include "engine/VXFrameRateController.h"
#include "engine/VXGraphics.h"
#include "engine/VXInput.h"
#include "engine/VXSystem.h"
#include "objects/Emitter.h"

static void PrintUsage(std::FILE* out)
{
  std::fputs(
      "usage: tembral [--start STATE] [--audio-offset MS] [--audio-buffer FRAMES] [--clock-log]\n"
      "  --start STATE   begin in STATE instead of the splash screen, e.g. STATE_CHART_EDITOR (the "
      "beat-chart\n"
      "                  recorder) or STATE_PARTICLE_TEST; any state name, or its id 0 .. 14\n"
      "  --audio-offset MS\n"
      "                  the music is heard MS milliseconds later than the sound device tells\n"
      "                  (-1000 .. 1000; a wireless headset needs 150 or more): the notes wait for it\n"
      "  --audio-buffer FRAMES\n"
      "                  the sound device's buffer, 64 .. 8192 frames at 48 kHz (default 1024)\n"
      "  --clock-log     print the play clock and the song position once a second of play\n"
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

// A whole number or a decimal in [lo, hi]; false for anything else (trailing text, NaN).
static bool ParseNumber(const char* text, double lo, double hi, double* out)
{
  char* end = nullptr;
  const double value = std::strtod(text, &end);
  if (end == text || *end != '\0' || !(value >= lo && value <= hi)) return false;
  *out = value;
  return true;
}

int GameParseCommandLine(int argc, const char* const* argv, GameMainOptions* options)
{
  for (int i = 1; i < argc; ++i) {
    const char* a = argv[i];
    const char* next = i + 1 < argc ? argv[i + 1] : nullptr;
    double value = 0.0;
    if (std::strcmp(a, "--start") == 0 && next && ParseState(next) >= 0) {
      options->firstState = ParseState(argv[++i]);
      continue;
    }
    if (std::strcmp(a, "--audio-offset") == 0 && next && ParseNumber(next, -1000.0, 1000.0, &value)) {
      options->audioOffsetMs = value;
      ++i;
      continue;
    }
    if (std::strcmp(a, "--audio-buffer") == 0 && next && ParseNumber(next, 64, 8192, &value) &&
        value == (int)value) {
      options->audioBufferFrames = (int)value;
      ++i;
      continue;
    }
    if (std::strcmp(a, "--clock-log") == 0) {
      options->clockLog = true;
      continue;
    }
    const bool help = std::strcmp(a, "--help") == 0 || std::strcmp(a, "-h") == 0;
    if (!help) {
      const char* shown = next ? next : "nothing";
      if (std::strcmp(a, "--start") == 0)
        std::fprintf(stderr, "tembral: --start needs a state, not %s\n", shown);
      else if (std::strcmp(a, "--audio-offset") == 0)
        std::fprintf(stderr, "tembral: --audio-offset needs milliseconds from -1000 to 1000, not %s\n", shown);
      else if (std::strcmp(a, "--audio-buffer") == 0)
        std::fprintf(stderr, "tembral: --audio-buffer needs a frame count from 64 to 8192, not %s\n", shown);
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
  SoundSetAudioOffsetMs(options.audioOffsetMs);
  SoundConfigureDeviceBuffer(options.audioBufferFrames);
  gMusicClockLog = options.clockLog;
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
      SoundSystemStateChange();  // a lost sound device that is back plays again from here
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
