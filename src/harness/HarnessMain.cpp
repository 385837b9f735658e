// tembral-harness: runs the game, unchanged, in the headless host (an offscreen window, a
// virtual clock, the mixer pumped by that clock) against a script of input and checks.
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "engine/GameStateManager.h"
#include "engine/VXDebug.h"
#include "game/GameMain.h"
#include "game/GameStates.h"
#include "harness/ScriptRunner.h"
#include "platform/os.h"
#include "platform/snd.h"

// Turns the command line and a script into one headless run of the game. main gathers the options,
// reads and checks the whole script, enters the data directory, configures the window and sound
// hosts, and then hands control to GameMain. From there the script advances only through
// ScriptPump, the hook called at the message pump. Bad options, an unreadable or misspelt script
// and a missing data folder end with status 2 before the game starts, while a failed check in the
// script exits with 1.
static const char* const USAGE =
    "tembral-harness [options] SCRIPT          SCRIPT \"-\" reads standard input\n"
    "  --data DIR        working directory of the game (default: the repository's game/ folder)\n"
    "  --start STATE     first state, by name (STATE_LEVEL1 ...) or id, instead of STATE_SPLASH\n"
    "  --dt SECONDS      virtual frame time (default 1/60)\n"
    "  --size WxH        client size of the window (default 800x600)\n"
    "  --display WxH     size of the display that full screen fills (default: the client size)\n"
    "  --audio-out FILE  the mixed sound output as a 48 kHz stereo 16-bit WAV\n"
    "  --no-mouse        the start-up mouse check fails\n"
    "  --settings FILE   read the player's settings from FILE and write them there (default: none,\n"
    "                    the defaults, nothing written)\n"
    "one command a line, '#' begins a comment:\n"
    "  frames N                    run N frames\n"
    "  down KEY | up KEY           a key-down / key-up message, delivered by the next frame's pump\n"
    "  tap KEY                     down, one frame, up\n"
    "  dt SECONDS                  frame time from now on\n"
    "  until STATE [max N]         run frames until gGameStateCurr is STATE (fail after N, default 100000)\n"
    "  until VAR OP VALUE [max N]  run frames until the condition holds\n"
    "  expect VAR OP VALUE         OP one of == != < <= > >=; a failed expect prints the line, both values, "
    "and the harness exits 1\n"
    "  always VAR OP VALUE         the condition must hold now and after every later frame (always off:\n"
    "                              no more); a failure prints the frame and the values, and the harness "
    "exits 1\n"
    "  print VAR ...               one \"VAR=value\" line each\n"
    "  shot FILE.png               the frame after the next present, as PNG\n"
    "  resize W H | minimize | maximize | restore | activate | deactivate | close\n"
    "  lose-device | reset-device  the device reports lost, then ready to be reset\n"
    "  monkey FRAMES SEED [STAY]   FRAMES frames of seeded random play: keys, frame times, resizes,\n"
    "                              minimise/restore, lost devices, autoplay, R, a new state every\n"
    "                              STAY frames or so (default 2000), round every state\n";

// The fixed text is followed by one line for each command the debug layer lists, so module
// commands need no entry in USAGE.
static void PrintUsage(FILE* out)
{
  std::fputs(USAGE, out);
  for (const auto& [name, usage] : VXDebugCommandUsages()) std::fprintf(out, "  %s\n", usage.c_str());
  std::fputs(
      "KEY: a letter or digit, RETURN, ESCAPE, SPACE, BACK, LEFT, UP, RIGHT, DOWN, PRIOR, NEXT, DELETE,\n"
      "  F1 ... F4, CONTROL, SHIFT, or a decimal virtual-key code.\n"
      "VAR: any process-wide variable of the game by its name; state names may be used as values.\n",
      out);
}

// Both numbers must convert and lie in 1 to 8192: "800x600" converts two and passes, "800"
// converts one and is refused. The outputs may already be overwritten on failure, which is
// harmless because the callers then exit.
static bool ParseSize(const char* text, int* w, int* h)
{
  return std::sscanf(text, "%dx%d", w, h) == 2 && *w > 0 && *h > 0 && *w <= 8192 && *h <= 8192;
}

[[noreturn]] static void UsageError(const char* what)
{
  std::fprintf(stderr, "harness: %s\n", what);
  PrintUsage(stderr);
  std::exit(2);
}

int main(int argc, char** argv)
{
  // Each line goes out as it is printed, so a run that is stopped or killed keeps its output.
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  os::HostConfig config;
  config.headless = true;
  std::string dataDir = TEMBRAL_SOURCE_DIR "/game";
  std::string scriptPath;
  std::string audioOut;
  std::string settingsPath;
  int firstState = STATE_SPLASH;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    // Captures i by reference and moves it past the value, so the loop doesn't take that value for
    // an option. Call it once per option.
    auto next = [&]() -> const char* {
      if (i + 1 >= argc) UsageError(("missing value after " + a).c_str());
      return argv[++i];
    };
    if (a == "--help" || a == "-h") {
      PrintUsage(stdout);
      return 0;
    } else if (a == "--data")
      dataDir = next();
    else if (a == "--start") {
      const char* v = next();
      char* end = nullptr;
      const long id = std::strtol(v, &end, 10);
      // A number counts only if strtol consumed the whole word: "3" is id 3, while "STATE_LEVEL1"
      // stops at its first letter and is looked up by name. The range check below also catches an
      // unknown name.
      firstState = (end && *end == '\0' && end != v) ? (int)id : GameStateFromName(v);
      if (firstState < 0 || firstState >= STATE_NUM_REAL)
        UsageError("--start needs a state name or id 0..14");
    } else if (a == "--dt") {
      config.frameTime = std::atof(next());
      // The negated test also refuses NaN, which fails every comparison. Zero is allowed.
      if (!(config.frameTime >= 0 && std::isfinite(config.frameTime))) UsageError("--dt needs seconds");
    } else if (a == "--size") {
      if (!ParseSize(next(), &config.clientW, &config.clientH)) UsageError("--size needs WxH");
    } else if (a == "--display") {
      if (!ParseSize(next(), &config.displayW, &config.displayH)) UsageError("--display needs WxH");
    } else if (a == "--audio-out")
      audioOut = next();
    else if (a == "--settings")
      settingsPath = next();
    else if (a == "--no-mouse")
      config.mousePresent = false;
    else if (!a.empty() && a[0] == '-' && a != "-")
      UsageError(("unknown option " + a).c_str());
    else if (scriptPath.empty())
      scriptPath = a;
    else
      UsageError("one script only");
  }
  if (scriptPath.empty()) UsageError("no script given");

  std::stringstream text;
  // The script is opened before the chdir below, so its path is relative to the starting
  // directory.
  if (scriptPath == "-")
    text << std::cin.rdbuf();
  else {
    std::ifstream in(scriptPath);
    if (!in) {
      std::fprintf(stderr, "harness: cannot read %s\n", scriptPath.c_str());
      return 2;
    }
    text << in.rdbuf();
  }
  // Command names are checked here, so a module's command must be registered by now. An empty
  // script loads, and the first pump closes the window.
  if (!ScriptLoad(text.str())) return 2;
  // With a null buffer getcwd allocates the result, hence the free. If it fails, HarnessPath
  // leaves paths unchanged.
  if (char* cwd = getcwd(nullptr, 0)) {
    ScriptSetStartDirectory(cwd);
    std::free(cwd);
  }
  // Needs the start directory set above: started in /work, "out.wav" becomes "/work/out.wav" and
  // still points there after the chdir.
  if (!audioOut.empty()) audioOut = HarnessPath(audioOut);
  if (!settingsPath.empty()) settingsPath = HarnessPath(settingsPath);
  // The game opens its files by relative paths such as "./meshes/...", so this must precede
  // GameMain.
  if (chdir(dataDir.c_str()) != 0) {
    std::fprintf(stderr, "harness: cannot enter %s\n", dataDir.c_str());
    return 2;
  }
  os::Configure(config);
  // audioOut lives until main returns, so the pointer stays valid throughout the run.
  snd::ConfigureHost(true, audioOut.empty() ? nullptr : audioOut.c_str());
  os::SetPumpHook(ScriptPump);
  // The handler only sets a flag; the next pump drops the remaining script and closes the window.
  ScriptInstallStopSignals();
  GameStatesRegisterAll();
  GameMainOptions options;
  options.firstState = firstState;
  options.settingsPath = settingsPath;
  // A failed expect or always exits the process from inside the pump and never returns here.
  const int status = GameMain(options);
  std::fflush(stdout);
  return status;
}
