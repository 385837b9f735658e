// The headless host the benchmarks run in: an offscreen window with the game's device, the
// frame clock and no sound device, opened once per benchmark program, in the game's folder.
#pragma once

#include <cstdlib>
#include <filesystem>

#include "engine/VXSystem.h"
#include "platform/os.h"

inline void BenchOpenHeadlessHost()
{
  static bool sOpen = false;
  if (sOpen) return;
  sOpen = true;
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  std::filesystem::current_path(std::filesystem::path(TEMBRAL_SOURCE_DIR) / "game");
  os::HostConfig config;
  config.headless = true;
  os::Configure(config);
  if (!VXSystemInit()) std::abort();
  gVXWindowActive = true;  // as after the window's first messages
}
