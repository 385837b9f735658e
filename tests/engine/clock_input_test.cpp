// The frame clock and the keyboard snapshots, driven through the real loop.
#include <cmath>

#include "engine/VXFrameRateController.h"
#include "engine/VXInput.h"
#include "engine/engine_test_util.h"

using Clock = LoopFixture;
using Input = LoopFixture;

TEST_F(Clock, FirstFrameOfTheGameSeesZeroAndEveryStateStartsAtOneSixtieth)
{
  std::vector<float> frameTimes;
  std::vector<double> engineTimes;
  onUpdate = [&](int state, int frame) {
    if (frame == 1) {
      frameTimes.push_back(gFrameTime);
      engineTimes.push_back(gVXFrameTime);
    }
    if (frame == 3) gGameStateNext = state == STATE_SPLASH ? STATE_MAIN_MENU : STATE_QUIT;
  };
  os::HostConfig config = Headless();
  config.frameTime = 0.01;
  EXPECT_EQ(Run(STATE_SPLASH, config), 0);
  ASSERT_EQ(frameTimes.size(), 2u);
  EXPECT_EQ(frameTimes[0], 0.0f);                // nothing has been measured yet
  EXPECT_FLOAT_EQ(frameTimes[1], 0.01f);         // the old state's last value
  EXPECT_DOUBLE_EQ(engineTimes[0], 1.0 / 60.0);  // the reset value
  EXPECT_DOUBLE_EQ(engineTimes[1], 1.0 / 60.0);
}

TEST_F(Clock, PublishesTheIntervalBetweenFrameStartsIncludingAStateChange)
{
  // Each frame of the virtual host lasts 10 ms; the credits' Load takes half a second more.
  std::vector<float> creditsTimes;
  onUpdate = [&](int state, int frame) {
    if (state == STATE_SPLASH && frame == 4) gGameStateNext = STATE_CREDITS;
    if (state == STATE_CREDITS) {
      creditsTimes.push_back(gFrameTime);
      if (frame == 4) gGameStateNext = STATE_QUIT;
    }
  };
  const GameStateCallbacks recorder = GameStateRegistered(STATE_CREDITS);
  GameStateRegister(STATE_CREDITS,
                    {[] { os::Sleep(500); }, recorder.init, recorder.update, nullptr, nullptr, nullptr});
  os::HostConfig config = Headless();
  config.frameTime = 0.01;
  EXPECT_EQ(Run(STATE_SPLASH, config), 0);
  ASSERT_EQ(creditsTimes.size(), 4u);
  EXPECT_FLOAT_EQ(creditsTimes[0], 0.01f);   // still the splash screen's last frame
  EXPECT_NEAR(creditsTimes[1], 0.51, 1e-6);  // the change and its half second
  EXPECT_FLOAT_EQ(creditsTimes[2], 0.01f);
  EXPECT_FLOAT_EQ(creditsTimes[3], 0.01f);
}

TEST_F(Clock, ZeroCounterFrequencyWarnsAndPublishesNoTime)
{
  std::vector<double> times;
  onUpdate = [&](int, int frame) {
    if (frame == 2) os::SetCounterFrequencyOverride(0);
    if (frame >= 4) times.push_back(gVXFrameTime);
    if (frame == 5) gGameStateNext = STATE_QUIT;
  };
  testing::internal::CaptureStdout();
  EXPECT_EQ(Run(STATE_LEVEL3), 0);
  os::ClearCounterFrequencyOverride();
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("VX_WARNING_MESG: cntsPerSec\nLine: "), std::string::npos) << out;
  EXPECT_NE(out.find("Func: VXFrameRateControllerStart\nFile: src\\VXFrameRateController\n"
                     "Mesg: QueryPerformanceFrequency is Zero!!!\n"),
            std::string::npos);
  for (double t : times) EXPECT_EQ(t, 0.0);
}

TEST_F(Clock, InactiveWindowSleepsTwoHundredMillisecondsPerFrameAndLogicRuns)
{
  std::vector<float> times;
  onUpdate = [&](int, int frame) {
    // Minimised at the pump of frame 3; frame 4 is the first to sleep, and its interval
    // is published at the end of frame 5.
    if (frame == 2) os::HeadlessMinimize();
    if (frame >= 6) times.push_back(gFrameTime);
    if (frame == 8) gGameStateNext = STATE_QUIT;
  };
  os::HostConfig config = Headless();
  config.frameTime = 0.01;
  EXPECT_EQ(Run(STATE_LEVEL1, config), 0);
  ASSERT_EQ(times.size(), 3u);
  for (float t : times) EXPECT_NEAR(t, 0.21, 1e-6);
}

// Key states as each Update sees them, for one key.
struct KeySeen
{
  bool curr, triggered, released;
  bool operator==(const KeySeen&) const = default;
};

TEST_F(Input, PressAndReleaseInOnePumpIsNeverSeen)
{
  std::vector<KeySeen> seen;
  onUpdate = [&](int, int frame) {
    seen.push_back({VXInputCheckCurr('A'), VXInputCheckTriggered('A'), VXInputCheckReleased('A')});
    if (frame == 1) {
      os::PostMessage(os::MSG_KEYDOWN, 'A', 0);
      os::PostMessage(os::MSG_KEYUP, 'A', 0);
    }
    if (frame == 3) gGameStateNext = STATE_QUIT;
  };
  EXPECT_EQ(Run(STATE_LEVEL1), 0);
  for (const KeySeen& k : seen) EXPECT_EQ(k, (KeySeen{false, false, false}));
}

TEST_F(Input, HeldKeyTriggersOnceAndReleasesOnce)
{
  std::vector<KeySeen> seen;
  onUpdate = [&](int, int frame) {
    if (frame >= 2)
      seen.push_back({VXInputCheckCurr('S'), VXInputCheckTriggered('S'), VXInputCheckReleased('S')});
    if (frame == 1) os::PostMessage(os::MSG_KEYDOWN, 'S', 0);
    if (frame == 2 || frame == 3) os::PostMessage(os::MSG_KEYDOWN, 'S', 0);  // auto-repeat
    if (frame == 4) os::PostMessage(os::MSG_KEYUP, 'S', 0);
    if (frame == 6) gGameStateNext = STATE_QUIT;
  };
  EXPECT_EQ(Run(STATE_LEVEL1), 0);
  const std::vector<KeySeen> expected = {{true, true, false},
                                         {true, false, false},
                                         {true, false, false},
                                         {false, false, true},
                                         {false, false, false}};
  EXPECT_EQ(seen, expected);
}

TEST_F(Input, KeysHeldOrReleasedAcrossAStateChange)
{
  // S is held when the splash screen ends; A is released in the menu's first pump.
  std::vector<KeySeen> s, a;
  onUpdate = [&](int state, int frame) {
    if (state == STATE_SPLASH) {
      if (frame == 1) {
        os::PostMessage(os::MSG_KEYDOWN, 'S', 0);
        os::PostMessage(os::MSG_KEYDOWN, 'A', 0);
      }
      if (frame == 3) gGameStateNext = STATE_CREDITS;
      return;
    }
    s.push_back({VXInputCheckCurr('S'), VXInputCheckTriggered('S'), VXInputCheckReleased('S')});
    a.push_back({VXInputCheckCurr('A'), VXInputCheckTriggered('A'), VXInputCheckReleased('A')});
    if (frame == 1) {
      os::PostMessage(os::MSG_KEYDOWN, 'S', 0);  // the keyboard repeats the held key
      os::PostMessage(os::MSG_KEYUP, 'A', 0);
    }
    if (frame == 3) gGameStateNext = STATE_QUIT;
  };
  EXPECT_EQ(Run(STATE_SPLASH), 0);
  // Both snapshots were cleared: S reads as triggered at its repeat, A never as released.
  const std::vector<KeySeen> expectS = {{false, false, false}, {true, true, false}, {true, false, false}};
  EXPECT_EQ(s, expectS);
  for (const KeySeen& k : a) EXPECT_EQ(k, (KeySeen{false, false, false}));
}

TEST_F(Input, SystemKeysNeverChangeKeyStates)
{
  bool anyDown = false;
  onUpdate = [&](int, int frame) {
    if (frame == 1) {
      os::PostMessage(os::MSG_SYSKEYDOWN, 'A', 0);
      os::PostMessage(os::MSG_SYSKEYDOWN, 121, 0);  // F10
    }
    anyDown = anyDown || VXInputCheckCurr('A') || VXInputCheckCurr(121);
    if (frame == 3) gGameStateNext = STATE_QUIT;
  };
  EXPECT_EQ(Run(STATE_LEVEL1), 0);
  EXPECT_FALSE(anyDown);
}

TEST_F(Input, MissingMouseStopsStartUpWithTheMessage)
{
  os::HostConfig config = Headless();
  config.mousePresent = false;
  testing::internal::CaptureStdout();
  const int status = Run(STATE_SPLASH, config);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(status, 1);
  EXPECT_NE(out.find("VXInputInit: Failed to Initialize the mouse\n"), std::string::npos) << out;
  EXPECT_NE(out.find("Tembral could not start: no mouse was found.\n"), std::string::npos) << out;
  EXPECT_EQ(log.size(), 0u);  // no state ran
}

TEST_F(Clock, HeadlessHostIsNeverPacedWhateverTheCap)
{
  // A virtual frame of 1 ms is far shorter than any cap: pacing would stretch it (and move
  // every golden frame and mix); the headless host keeps its own clock instead.
  std::vector<double> times;
  std::vector<double> caps;
  onUpdate = [&](int state, int frame) {
    if (frame >= 3) times.push_back(gVXFrameTime);
    if (frame == 1) caps.push_back(gVXFrameRateCap);
    if (frame == 5) gGameStateNext = state == STATE_MAIN_MENU ? STATE_LEVEL1 : STATE_QUIT;
  };
  os::HostConfig config = Headless();
  config.frameTime = 0.001;
  EXPECT_EQ(Run(STATE_MAIN_MENU, config), 0);
  EXPECT_EQ(caps, (std::vector<double>{60.0, 240.0}));  // the refresh (60 headless), four times it in play
  ASSERT_EQ(times.size(), 6u);
  for (double t : times) EXPECT_NEAR(t, 0.001, 1e-9);
}
