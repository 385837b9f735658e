// Runs the real state loop in the headless host with states made by the test: each callback
// writes its name to a log, and the test decides what each Update does.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/GameStateManager.h"
#include "game/GameMain.h"
#include "platform/os.h"

struct LoopFixture : ::testing::Test
{
  static std::vector<std::string> log;
  // Called in every Update with the state and its frame number (1 = first frame of the state).
  static std::function<void(int state, int frame)> onUpdate;
  static int frameInState;

  void SetUp() override;
  // Runs the game from `first` in the headless host; returns its exit status.
  static int Run(int first, os::HostConfig config = Headless());
  static os::HostConfig Headless();
  static std::string Log();  // "LEVEL1.Load LEVEL1.Init ..."
};
