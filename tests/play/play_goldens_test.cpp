// Golden frames of the play states through the harness, at 800x600 and stretched to a
// 1920x1080 full screen: each level in play (notes falling, held lanes with beams and key
// markers, a hit burst, the HUD), the pause menu, the controls page, the countdown, and
// every page of the tutorial. Each run at each size is a test of its own.
#include <gtest/gtest.h>
#include <unistd.h>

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

struct Size
{
  const char* name;
  const char* args;
};
const Size kSizes[] = {{"800x600", ""}, {"1920x1080", "--display 1920x1080"}};

struct Case
{
  const GoldenRun* run;
  const Size* size;
};

std::vector<Case> AllCases()
{
  std::vector<Case> cases;
  for (const GoldenRun& run : kRuns)
    for (const Size& size : kSizes) cases.push_back({&run, &size});
  return cases;
}

void PrintTo(const Case& c, std::ostream* out) { *out << c.run->name << "_" << c.size->name; }

class PlayGoldens : public ::testing::TestWithParam<Case>
{};

TEST_P(PlayGoldens, FramesMatch)
{
  const GoldenRun& run = *GetParam().run;
  const Size& size = *GetParam().size;
  // One folder per process and case: CTest runs the cases side by side, and so may two builds.
  const fs::path dir = fs::temp_directory_path() /
                       ("tembral-play-golden-" + std::to_string(getpid()) + "-" + run.name + "-" + size.name);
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

INSTANTIATE_TEST_SUITE_P(Runs, PlayGoldens, ::testing::ValuesIn(AllCases()), [](const auto& info) {
  return std::string(info.param.run->name) + "_" + info.param.size->name;
});

}  // namespace
