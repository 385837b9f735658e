// Golden frames of the play states through the harness, at 800x600 and stretched to a
// 1920x1080 full screen: each level in play (notes falling, held lanes with beams and key
// markers, a hit burst, the HUD), the pause menu, the controls page and the countdown.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "golden_compare.h"
#include "platform/gfx.h"

namespace fs = std::filesystem;

namespace {

struct Shot
{
  const char* golden;  // without the size
  const char* file;    // as the script names it
};

struct GoldenRun
{
  const char* name;
  const char* state;
  std::string script;  // DIR stands for the folder of the shots
  std::vector<Shot> shots;
};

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

const GoldenRun kRuns[] = {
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

struct Size
{
  const char* name;
  const char* args;
};

void PrintTo(const Size& size, std::ostream* out) { *out << size.name; }

class PlayGoldens : public ::testing::TestWithParam<Size>
{};

TEST_P(PlayGoldens, FramesMatch)
{
  const Size& size = GetParam();
  const fs::path dir = fs::temp_directory_path() / (std::string("tembral-play-golden-") + size.name);
  for (const GoldenRun& run : kRuns) {
    SCOPED_TRACE(run.name);
    fs::create_directories(dir);
    std::string script = run.script;
    for (size_t at; (at = script.find("DIR")) != std::string::npos;) script.replace(at, 3, dir.string());
    const fs::path scriptPath = dir / "shots.txt";
    std::ofstream(scriptPath) << script;
    const std::string cmd =
        std::string("ASAN_OPTIONS=detect_leaks=0 SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy ") +
        TEMBRAL_HARNESS + " --start " + run.state + " " + size.args + " " + scriptPath.string() + " > " +
        (dir / "out.txt").string() + " 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    for (const Shot& shot : run.shots) {
      std::vector<uint8_t> rgba;
      int w = 0, h = 0;
      ASSERT_TRUE(gfx::ReadPng((dir / shot.file).c_str(), &rgba, &w, &h)) << shot.file;
      EXPECT_TRUE(MatchesGolden((std::string(shot.golden) + "_" + size.name).c_str(), rgba, w, h));
    }
    fs::remove_all(dir);
  }
}

INSTANTIATE_TEST_SUITE_P(Sizes, PlayGoldens,
                         ::testing::Values(Size{"800x600", ""}, Size{"1920x1080", "--display 1920x1080"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
