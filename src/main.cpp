// Tembral: a keyboard rhythm game. The entry point of the real game.
#include <cstdio>
#include <cstdlib>

#include "audio/SettingsFile.h"
#include "engine/VXDataPath.h"
#include "engine/VXGraphics.h"
#include "game/GameMain.h"
#include "game/GameStates.h"
#include "platform/os.h"

int main(int argc, char** argv)
{
  // The game's lines reach a log or a pipe as they are printed, as on a terminal.
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  GameMainOptions options;
  const int status = GameParseCommandLine(argc, argv, &options);
  if (status >= 0) return status;
  // Started outside the game folder (an installed copy, or from a menu): find it.
  VXDataEnterGameFolder();
  options.settingsPath = SettingsFileDefaultPath();
  if (options.windowW > 0) VXGfxSetWindowedSize(options.windowW, options.windowH);
  os::Configure(os::HostConfig{});
  GameStatesRegisterAll();
  const int exitStatus = GameMain(options);
  // Everything the game keeps is written by now. What is left (the graphics driver's and
  // the libraries' own teardown at exit) the system takes back faster by ending the process.
  std::fflush(nullptr);
  std::_Exit(exitStatus);
}
