#include "game/GameMain.h"

#include <malloc.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "audio/MusicClock.h"
#include "audio/Settings.h"
#include "audio/SettingsFile.h"
#include "audio/SoundSystem.h"
#include "engine/GameStateManager.h"
#include "engine/VXDebug.h"
#include "engine/VXFrameRateController.h"
#include "engine/VXGraphics.h"
#include "engine/VXInput.h"
#include "engine/VXSystem.h"
#include "objects/Emitter.h"

constexpr int FPS_MAX = 1000;
// Play may draw this many frames per refresh: each one reads the lane keys for the judgement.
constexpr double KEY_TIMING_FRAMES_PER_REFRESH = 4.0;

static void PrintUsage(std::FILE* out)
{
  std::fputs(
      "usage: tembral [--start STATE] [--windowed | --fullscreen] [--size WxH] [--fps N]\n"
      "               [--audio-offset MS] [--audio-buffer FRAMES] [--clock-log]\n"
      "  --start STATE   begin in STATE instead of the splash screen, e.g. STATE_CHART_EDITOR (the "
      "beat-chart\n"
      "                  recorder) or STATE_PARTICLE_TEST; any state name, or its id 0 .. 14\n"
      "  --windowed      open in a window (800x600 unless --size says), whatever the settings say\n"
      "  --size WxH      the window's client size, e.g. 1280x720; opens windowed unless --fullscreen\n"
      "  --fullscreen    open full screen, whatever the settings say\n"
      "  --fps N         at most N frames a second on every screen, 0 for no limit (default: the\n"
      "                  display's refresh rate in menus, four times it while playing)\n"
      "  --audio-offset MS\n"
      "                  the music is heard MS milliseconds later than the sound device tells\n"
      "                  (-1000 .. 1000; a wireless headset needs 150 or more): the notes wait for it\n"
      "  --audio-buffer FRAMES\n"
      "                  the sound device's buffer, 64 .. 8192 frames at 48 kHz (default 1024)\n"
      "  --clock-log     print the play clock and the song position once a second of play\n"
      "  --version       the game's version\n"
      "  --help          this text\n"
      "Start options hold for this run only; the options screen's choices are saved.\n"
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

// A frame rate of 0 .. FPS_MAX; -1 when the text is none.
static int ParseFrameRate(const char* text)
{
  char* end = nullptr;
  const long fps = std::strtol(text, &end, 10);
  return end != text && *end == '\0' && fps >= 0 && fps <= FPS_MAX ? (int)fps : -1;
}

// "WxH" with both sides from 1 to 16384; false for anything else.
static bool ParseSize(const char* text, int* w, int* h)
{
  char* end = nullptr;
  const long width = std::strtol(text, &end, 10);
  if (end == text || *end != 'x') return false;
  const char* second = end + 1;
  const long height = std::strtol(second, &end, 10);
  if (end == second || *end != '\0' || width < 1 || height < 1 || width > 16384 || height > 16384)
    return false;
  *w = (int)width;
  *h = (int)height;
  return true;
}

int GameParseCommandLine(int argc, const char* const* argv, GameMainOptions* options)
{
  bool sizeGiven = false;
  for (int i = 1; i < argc; ++i) {
    const char* a = argv[i];
    const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
    double number = 0.0;
    if (std::strcmp(a, "--start") == 0 && value && ParseState(value) >= 0) {
      options->firstState = ParseState(argv[++i]);
      continue;
    }
    if (std::strcmp(a, "--fps") == 0 && value && ParseFrameRate(value) >= 0) {
      options->framesPerSecond = ParseFrameRate(argv[++i]);
      continue;
    }
    if (std::strcmp(a, "--size") == 0 && value && ParseSize(value, &options->windowW, &options->windowH)) {
      ++i;
      sizeGiven = true;
      continue;
    }
    if (std::strcmp(a, "--windowed") == 0 || std::strcmp(a, "--fullscreen") == 0) {
      options->screenMode = a[2] == 'w' ? GAME_SCREEN_WINDOWED : GAME_SCREEN_FULL;
      continue;
    }
    if (std::strcmp(a, "--version") == 0) {
      std::printf("tembral %s\n", TEMBRAL_VERSION);
      return 0;
    }
    if (std::strcmp(a, "--audio-offset") == 0 && value && ParseNumber(value, -1000.0, 1000.0, &number)) {
      options->audioOffsetMs = number;
      options->audioOffsetGiven = true;
      ++i;
      continue;
    }
    if (std::strcmp(a, "--audio-buffer") == 0 && value && ParseNumber(value, 64, 8192, &number) &&
        number == (int)number) {
      options->audioBufferFrames = (int)number;
      ++i;
      continue;
    }
    if (std::strcmp(a, "--clock-log") == 0) {
      options->clockLog = true;
      continue;
    }
    const bool help = std::strcmp(a, "--help") == 0 || std::strcmp(a, "-h") == 0;
    if (!help) {
      const char* shown = value ? value : "nothing";
      if (std::strcmp(a, "--start") == 0)
        std::fprintf(stderr, "tembral: --start needs a state, not %s\n", shown);
      else if (std::strcmp(a, "--size") == 0)
        std::fprintf(stderr, "tembral: --size needs WxH (e.g. 1280x720), not %s\n", shown);
      else if (std::strcmp(a, "--fps") == 0)
        std::fprintf(stderr, "tembral: --fps needs frames per second from 0 to %d, not %s\n", FPS_MAX, shown);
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
  // A size alone asks for a window of that size.
  if (sizeGiven && options->screenMode == GAME_SCREEN_SAVED) options->screenMode = GAME_SCREEN_WINDOWED;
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
  return IsPlayState(state) ? KEY_TIMING_FRAMES_PER_REFRESH * refresh : refresh;
}

void GameApplyFrameCap(int state, int framesPerSecond)
{
  const double refresh = VXSystemDisplayRefreshRate();
  // A screen that times taps (the calibration on the options screen) asks for play's rate.
  VXFrameRateControllerSetCaps(GameFrameCap(state, framesPerSecond, refresh),
                               GameFrameCap(STATE_LEVEL1, framesPerSecond, refresh));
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
  SoundConfigureDeviceBuffer(options.audioBufferFrames);
  gMusicClockLog = options.clockLog;
  gFrameTime = 0.0f;
  gGameStateCurr = gGameStatePrev = gGameStateNext = options.firstState;
  StateManagerUpdate();
  VXSystemSetWindowTitle("Tembral - by Team Ostrel");
  // The saved settings, then this run's start options over them; the game opens full screen
  // only when that is the choice, so the options screen shows what the player sees.
  SettingsFileLoad(options.settingsPath);
  if (options.screenMode != GAME_SCREEN_SAVED)
    SettingsFileOverrideFullScreen(options.screenMode == GAME_SCREEN_FULL);
  if (options.audioOffsetGiven) SettingsFileOverrideAudioOffset(options.audioOffsetMs);
  if (gFullScreenOn) VXGfxToggleFullScreen();

  while (gGameStateCurr != STATE_QUIT) {
    VXSystemReset();
    if (gGameStateCurr == STATE_RESTART) {
      gGameStateCurr = gGameStateNext = gGameStatePrev;
    } else {
      SoundSystemStateChange();  // a lost sound device that is back plays again from here
      StateManagerUpdate();
      GameStateLoad();
    }
    GameApplyFrameCap(gGameStateCurr, options.framesPerSecond);
    GameStateInit();
    while (gGameStateCurr == gGameStateNext) GameFrame();
    GameStateFree();
    // A state left with a changed setting (the options, the calibration, the pause menu's
    // volume and guideline) writes the file here, between screens, never inside a frame.
    SettingsFileSaveIfChanged();
    if (gGameStateNext != STATE_RESTART) {
      GameStateUnload();
      // What the state freed goes back to the system here, between screens (a fraction of a
      // millisecond), rather than stay with the allocator: each level played left a little
      // more of the process's memory behind.
      malloc_trim(0);
    }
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
