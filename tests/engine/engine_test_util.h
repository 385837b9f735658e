// The engine tests' fixtures, which other folders' tests use too.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/GameStateManager.h"
#include "game/GameMain.h"
#include "platform/os.h"

// A graphics device on a headless window of a chosen size, without the state loop, so a
// test can draw frames and read the back buffer.
struct GraphicsDevice : ::testing::Test
{
  static constexpr int CLIENT_W = 400, CLIENT_H = 300;
  static constexpr int DISPLAY_W = 640, DISPLAY_H = 480;

  void SetUp() override { Open(CLIENT_W, CLIENT_H); }
  void TearDown() override { Close(); }

  static void Open(int clientW, int clientH);
  static void Close();
  // One frame as the engine runs it: frame start, draw, frame end.
  static void Frame(const std::function<void()>& draw);
  struct Rgb
  {
    int r, g, b;
    bool operator==(const Rgb&) const = default;
  };
  static Rgb Pixel(int x, int y);  // of the back buffer
  static std::vector<uint8_t> Frame(int* w, int* h);
  // Screen pixel of a world point, with the fixture's client size.
  static int ScreenX(float x);
  static int ScreenY(float y);
};

std::ostream& operator<<(std::ostream& out, const GraphicsDevice::Rgb& c);

// Runs the real state loop in the headless host with states made by the test: each callback
// writes its name to a log, and the test decides what each Update does.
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
