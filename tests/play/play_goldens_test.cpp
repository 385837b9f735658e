// Golden frames of the play states through the harness, at 800x600 and stretched to a
// 1920x1080 full screen: each level in play (notes falling, held lanes with beams and key
// markers, a hit burst, the HUD), the pause menu, the controls page, the countdown, and
// every page of the tutorial; the busiest of them also in a 16:9 window. Each run at each size
// is a test of its own.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "golden_compare.h"

namespace {

// Autoplay to a busy moment, then every lane key held: the next note is hit and its burst grows.
std::string PlayScript(const char* keys, int notes, const char* extra)
{
  std::string s =
      "autoplay on\nuntil gCombo == 8 max 4000\nuntil play.notesOnScreen >= " + std::to_string(notes) +
      " max 600\nautoplay off\n";
  for (const char* k = keys; *k; ++k) s += std::string("down ") + *k + "\n";
  s += "until gComboTextTimer > 0.4 max 400\nframes 7\nshot DIR/play.png\nframes 1\n";
  for (const char* k = keys; *k; ++k) s += std::string("up ") + *k + "\n";
  return s + "frames 1\n" + extra;
}

const std::vector<GoldenRun> kRuns = {
    {"level1",
     "STATE_LEVEL1",
     PlayScript("ASD", 2,
                "tap ESCAPE\nframes 1\nshot DIR/pause.png\ntap UP\nframes 1\ntap UP\nframes 1\n"
                "tap RETURN\nframes 15\nshot DIR/controls.png\nframes 1\n"),
     {{"play_level1", "play.png"}, {"play_pause_menu", "pause.png"}, {"play_controls", "controls.png"}}},
    {"level2", "STATE_LEVEL2", PlayScript("SDJK", 2, ""), {{"play_level2", "play.png"}}},
    {"level3", "STATE_LEVEL3", PlayScript("ASDJKL", 4, ""), {{"play_level3", "play.png"}}},
    // Paused in the first second of the opening: "Are You Ready?" stays out of the menu.
    {"pause_ready",
     "STATE_LEVEL1",
     "frames 20\ntap ESCAPE\nframes 1\nshot DIR/pause.png\nframes 1\n",
     {{"play_pause_ready", "pause.png"}}},
    // Paused in the first second of the opening: every resume of this play counts down.
    {"countdown",
     "STATE_LEVEL1",
     "frames 20\ntap ESCAPE\nframes 1\ntap RETURN\nframes 10\nshot DIR/countdown.png\nframes 1\n",
     {{"play_countdown", "countdown.png"}}},
    // The tutorial played through by autoplay: the instructions (with their blinking last
    // line on), the first "Press" prompt with its note arriving, the announcement, the end.
    // Blinking texts are shot in the frame after they came on, never at a flip.
    {"tutorial",
     "STATE_TUTORIAL",
     "until tutorial.page == 1 max 100\nframes 1\nshot DIR/instructions.png\nframes 1\ntap RETURN\n"
     "autoplay on\nuntil sTutorialTime > 3.6 max 400\nuntil tutorial.prompt == -1 max 30\n"
     "until tutorial.prompt == 0 max 30\nshot DIR/prompt.png\nframes 1\n"
     "until tutorial.page == 3 max 2000\nframes 30\nshot DIR/announcement.png\nframes 1\n"
     "until tutorial.page == 4 max 6000\nframes 30\nshot DIR/complete.png\nframes 1\n",
     {{"tutorial_instructions", "instructions.png"},
      {"tutorial_prompt", "prompt.png"},
      {"tutorial_announcement", "announcement.png"},
      {"tutorial_complete", "complete.png"}}},
    // Lost without a key: the lose page with "Y", then "N" once the choice works.
    {"tutorial_lost",
     "STATE_TUTORIAL",
     "until tutorial.page == 1 max 100\ntap RETURN\nuntil tutorial.page == 5 max 6000\n"
     "until sTextBlinkOn == 0 max 30\nuntil sTextBlinkOn == 1 max 30\nshot DIR/lose_y.png\nframes 1\n"
     "until play.endTimer > 6 max 400\ntap RIGHT\nuntil sTextBlinkOn == 0 max 30\nuntil sTextBlinkOn == 1 "
     "max 30\nshot DIR/lose_n.png\n"
     "frames 1\n",
     {{"tutorial_lose_y", "lose_y.png"}, {"tutorial_lose_n", "lose_n.png"}}},
};

// Each run at each size is a test of its own, so CTest runs them side by side.
class PlayGoldens : public ::testing::TestWithParam<std::tuple<size_t, GoldenSize>>
{};

TEST_P(PlayGoldens, FramesMatch) { ExpectGoldenRun(kRuns[std::get<0>(GetParam())], std::get<1>(GetParam())); }

INSTANTIATE_TEST_SUITE_P(Runs, PlayGoldens,
                         ::testing::Combine(::testing::Range<size_t>(0, kRuns.size()),
                                            ::testing::ValuesIn(kGoldenSizes)),
                         [](const auto& info) {
                           return std::string(kRuns[std::get<0>(info.param)].name) + "_" +
                                  std::get<1>(info.param).name;
                         });

// In a 1280x720 window the field keeps its shape in the middle of a wider world: the HUD, the
// pause menu and the tutorial's pages on their art there too.
const char* const kWideRuns[] = {"level1", "level3", "tutorial", "tutorial_lost"};

class PlayGoldensWide : public ::testing::TestWithParam<const char*>
{};

TEST_P(PlayGoldensWide, FramesMatch)
{
  for (const GoldenRun& run : kRuns)
    if (std::string(run.name) == GetParam()) return ExpectGoldenRun(run, kWideGoldenSize);
  FAIL() << "no run " << GetParam();
}

INSTANTIATE_TEST_SUITE_P(Runs, PlayGoldensWide, ::testing::ValuesIn(kWideRuns),
                         [](const auto& info) { return std::string(info.param) + "_1280x720"; });

}  // namespace
