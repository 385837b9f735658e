// Golden frames of the front-end screens through the harness, at 800x600 and stretched to a
// 1920x1080 full screen: the splash, the main menu on each line and with the quit question,
// the options and their calibration page, the credits, the level selection on each line with its preview's
// spectrum moving, the win screen with its fountains, the lose screen.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "golden_compare.h"

namespace {

// The calibration page on a beat (the mark at its largest), then sixteen taps a frame to three
// late at 60 frames a second and the measurement they give.
std::string CalibrationScript()
{
  std::string script = "frames 2\ntap C\nframes 29\nshot DIR/beat.png\nframes 1\n";
  const int late[16] = {5, 0, 3, 2, 2, 3, 2, 1, 2, 3, 2, 2, 3, 2, 1, 2};
  int frame = 31;  // the frame of the click's clock that runs next; beat k is frame 30 k
  for (int k = 0; k < 16; ++k) {
    const int due = 30 * (k + 2) + late[k];
    script += "frames " + std::to_string(due - frame) + "\ntap A\n";
    frame = due + 1;
  }
  return script + "frames 20\nshot DIR/result.png\nframes 1\n";
}

const std::vector<GoldenRun> kRuns = {
    // From the start of the game, as a player comes, so that the splash has loaded the
    // previews of lines 1 and 2.
    {"select",
     "STATE_SPLASH",
     "down SPACE\nframes 2\nup SPACE\nframes 1\ntap RETURN\nexpect gGameStateCurr == STATE_LEVEL_SELECT\n"
     "frames 100\nshot DIR/line0.png\nframes 1\ntap DOWN\nframes 100\nshot DIR/line1.png\nframes 1\n"
     "tap DOWN\nframes 100\nshot DIR/line2.png\nframes 1\ntap DOWN\nframes 100\nshot DIR/line3.png\nframes "
     "1\n",
     {{"select_line0", "line0.png"},
      {"select_line1", "line1.png"},
      {"select_line2", "line2.png"},
      {"select_return", "line3.png"}}},
    {"splash", "STATE_SPLASH", "frames 60\nshot DIR/splash.png\nframes 1\n", {{"splash", "splash.png"}}},
    // Each line selected in turn, then the quit question sliding in, cut at its box, and
    // settled within the second.
    {"menu",
     "STATE_MAIN_MENU",
     "frames 30\nshot DIR/line0.png\nframes 1\ntap DOWN\nframes 30\nshot DIR/line1.png\nframes 1\n"
     "tap DOWN\nframes 30\nshot DIR/line2.png\nframes 1\ntap DOWN\nframes 30\nshot DIR/line3.png\n"
     "frames 1\ntap DOWN\nframes 30\nshot DIR/line4.png\nframes 1\ntap DOWN\nframes 30\n"
     "shot DIR/line5.png\nframes 1\ntap RETURN\nframes 4\nshot DIR/sliding.png\nframes 60\nshot "
     "DIR/quit.png\n"
     "frames 1\n",
     {{"menu_start", "line0.png"},
      {"menu_tutorial", "line1.png"},
      {"menu_options", "line2.png"},
      {"menu_highscore", "line3.png"},
      {"menu_credits", "line4.png"},
      {"menu_exit", "line5.png"},
      {"menu_quit_sliding", "sliding.png"},
      {"menu_quit_question", "quit.png"}}},
    {"options", "STATE_OPTIONS", "frames 30\nshot DIR/options.png\nframes 1\n", {{"options", "options.png"}}},
    {"calibration",
     "STATE_OPTIONS",
     CalibrationScript(),
     {{"calibration_beat", "beat.png"}, {"calibration_result", "result.png"}}},
    {"credits", "STATE_CREDITS", "frames 30\nshot DIR/credits.png\nframes 1\n", {{"credits", "credits.png"}}},
    {"win", "STATE_WIN", "frames 75\nshot DIR/win.png\nframes 1\n", {{"win_fountains", "win.png"}}},
    {"lose", "STATE_LOSE", "frames 40\nshot DIR/lose.png\nframes 1\n", {{"lose", "lose.png"}}},
};

// Each run at each size is a test of its own, so CTest runs them side by side.
class ScreenGoldens : public ::testing::TestWithParam<std::tuple<size_t, GoldenSize>>
{};

TEST_P(ScreenGoldens, FramesMatch)
{
  ExpectGoldenRun(kRuns[std::get<0>(GetParam())], std::get<1>(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Runs, ScreenGoldens,
                         ::testing::Combine(::testing::Range<size_t>(0, kRuns.size()),
                                            ::testing::ValuesIn(kGoldenSizes)),
                         [](const auto& info) {
                           return std::string(kRuns[std::get<0>(info.param)].name) + "_" +
                                  std::get<1>(info.param).name;
                         });

// The main menu in a 1280x720 window: the title, the lines and the quit question on their art.
TEST(ScreenGoldensWide, Menu_1280x720)
{
  ASSERT_STREQ(kRuns[2].name, "menu");
  ExpectGoldenRun(kRuns[2], kWideGoldenSize);
}

}  // namespace
