// Golden frames of the play states through the harness, at 800x600 and stretched to a
// 1920x1080 full screen: each level in play (notes falling, held lanes with beams and key
// markers, a hit burst, the HUD), the pause menu, the controls page and the countdown.
#include <gtest/gtest.h>

#include <string>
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
    // Paused in the first second of the opening: every resume of this play counts down.
    {"countdown",
     "STATE_LEVEL1",
     "frames 20\ntap ESCAPE\nframes 1\ntap RETURN\nframes 10\nshot DIR/countdown.png\nframes 1\n",
     {{"play_countdown", "countdown.png"}}},
};

class PlayGoldens : public ::testing::TestWithParam<GoldenSize>
{};

TEST_P(PlayGoldens, FramesMatch) { ExpectGoldenRuns(kRuns, GetParam()); }

INSTANTIATE_TEST_SUITE_P(Sizes, PlayGoldens, ::testing::ValuesIn(kGoldenSizes), GoldenSizeName);

}  // namespace
