// The state loop: callback order, transitions, restarts, the quit checks.
#include <unistd.h>

#include <cmath>

#include "engine/VXFrameRateController.h"
#include "engine/VXInput.h"
#include "engine/engine_test_util.h"

using Loop = LoopFixture;

TEST_F(Loop, RestartRunsFreeAndInitOnlyAndLeavesOwnIdInPrev)
{
  int prevAfterRestart = -1;
  onUpdate = [&](int state, int frame) {
    if (log.size() == 2 && frame == 2)
      gGameStateNext = STATE_RESTART;  // first visit
    else if (log.size() > 2) {
      prevAfterRestart = gGameStatePrev;
      if (frame == 1) gGameStateNext = STATE_QUIT;
    }
    (void)state;
  };
  EXPECT_EQ(Run(STATE_LEVEL1), 0);
  EXPECT_EQ(Log(), "LEVEL1.Load LEVEL1.Init LEVEL1.Free LEVEL1.Init LEVEL1.Free LEVEL1.Unload");
  EXPECT_EQ(prevAfterRestart, STATE_LEVEL1);
}

TEST_F(Loop, WritingOwnIdIsNoTransition)
{
  int frames = 0;
  onUpdate = [&](int state, int frame) {
    frames = frame;
    gGameStateNext = frame < 5 ? state : STATE_QUIT;
  };
  EXPECT_EQ(Run(STATE_OPTIONS), 0);
  EXPECT_EQ(frames, 5);
  EXPECT_EQ(Log(), "OPTIONS.Load OPTIONS.Init OPTIONS.Free OPTIONS.Unload");
}

TEST_F(Loop, TransitionRunsFreeUnloadThenLoadInitOfTheNext)
{
  onUpdate = [&](int state, int frame) {
    if (frame == 1) gGameStateNext = state == STATE_SPLASH ? STATE_CREDITS : STATE_QUIT;
  };
  EXPECT_EQ(Run(STATE_SPLASH), 0);
  EXPECT_EQ(Log(),
            "SPLASH.Load SPLASH.Init SPLASH.Free SPLASH.Unload CREDITS.Load CREDITS.Init CREDITS.Free "
            "CREDITS.Unload");
}

// An id outside 0 .. 16 ends the process at the next loop pass, after the old state's Free
// and Unload, with the manager's one-line report.
class InvalidState : public Loop, public ::testing::WithParamInterface<int>
{};

static int sBadId;

TEST_P(InvalidState, IsFatalAfterFreeAndUnload)
{
  sBadId = GetParam();
  GameStateRegister(STATE_WIN, {nullptr, nullptr, [] { gGameStateNext = sBadId; }, nullptr,
                                [] { std::printf("free\n"); }, [] { std::printf("unload\n"); }});
  EXPECT_EXIT(
      {
        dup2(2, 1);
        Run(STATE_WIN);
      },
      ::testing::ExitedWithCode(1), "free\nunload\nVX_FATAL_ERROR: invalid state!!$");
}

INSTANTIATE_TEST_SUITE_P(Ids, InvalidState, ::testing::Values(17, -1, 1000));

TEST_F(Loop, ClosingTheWindowOverridesARequestOfTheSameFrame)
{
  onUpdate = [&](int state, int frame) {
    if (state == STATE_LEVEL2 && frame == 1) os::HeadlessClose();  // delivered at the next pump
    if (state == STATE_LEVEL2 && frame == 2) gGameStateNext = STATE_LEVEL3;
  };
  EXPECT_EQ(Run(STATE_LEVEL2), 0);
  EXPECT_EQ(Log(), "LEVEL2.Load LEVEL2.Init LEVEL2.Free LEVEL2.Unload");
}

TEST_F(Loop, EscapeQuitsOnlyFromTheMainMenu)
{
  // In level 1 Escape is left to the state: it goes to the main menu after five frames,
  // where the same key quits the game.
  onUpdate = [&](int state, int frame) {
    if (frame == 1) os::PostMessage(os::MSG_KEYDOWN, VK_ESCAPE, 0);
    if (frame == 2) os::PostMessage(os::MSG_KEYUP, VK_ESCAPE, 0);
    if (state == STATE_LEVEL1 && frame == 5) gGameStateNext = STATE_MAIN_MENU;
    if (state == STATE_MAIN_MENU) log.push_back("menu frame " + std::to_string(frame));
  };
  EXPECT_EQ(Run(STATE_LEVEL1), 0);
  EXPECT_EQ(Log(),
            "LEVEL1.Load LEVEL1.Init LEVEL1.Free LEVEL1.Unload MAIN_MENU.Load MAIN_MENU.Init "
            "menu frame 1 menu frame 2 MAIN_MENU.Free MAIN_MENU.Unload");
}

TEST_F(Loop, StartUpTitlesTheWindowSetsItsIconAndGoesFullScreenAtTheFirstFrame)
{
  std::string title;
  bool icon = false, fullScreenInFirstUpdate = true;
  int w = 0, h = 0;
  onUpdate = [&](int, int frame) {
    if (frame == 1) {
      title = os::Title();
      icon = os::HasIcon();
      fullScreenInFirstUpdate = os::IsFullScreenPlacement();
    }
    if (frame == 3) {
      os::GetClientSize(&w, &h);
      gGameStateNext = STATE_QUIT;
    }
  };
  os::HostConfig config = Headless();
  config.displayW = 1280;
  config.displayH = 720;
  EXPECT_EQ(Run(STATE_SPLASH, config), 0);
  EXPECT_EQ(title, "Tembral - by Team Ostrel");
  EXPECT_TRUE(icon);
  // The switch requested at start-up happens at the first frame start, before its Update.
  EXPECT_TRUE(fullScreenInFirstUpdate);
  EXPECT_EQ(w, 1280);
  EXPECT_EQ(h, 720);
}
