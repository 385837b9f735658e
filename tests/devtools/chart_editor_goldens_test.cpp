// Golden frames of the beat-chart recorder through the harness, at 800x600 and stretched to a
// 1920x1080 full screen: the song's spectrum, a chart of markers in all six lanes, the row of
// the song's onsets right of them (the selected note's nearest one long and white) and the
// texts with the selected note's distance to it, in select mode while the song plays and in
// shift mode while it is paused. The
// harness runs in a copy of game/, since leaving the recorder appends to the beats file.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "golden_compare.h"
#include "platform/gfx.h"

namespace fs = std::filesystem;

namespace {

std::string ReadText(const fs::path& path)
{
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Lane keys in a rising run, half a second apart, then the selection moved onto a note. (A key
// tapped twice needs a frame up in between, or the two taps are one press.)
const char* const SCRIPT =
    "until editor.started == 1 max 200\n"
    "frames 20\ntap A\nframes 29\ntap S\nframes 29\ntap D\nframes 29\ntap J\nframes 29\ntap K\n"
    "frames 29\ntap L\nframes 14\ntap A\ntap L\nframes 29\ntap D\ntap J\nframes 20\n"
    "tap UP\nframes 1\ntap UP\nframes 1\nshot DIR/select.png\nframes 1\n"
    "tap SPACE\ntap DOWN\nframes 1\ntap DOWN\ntap RETURN\nframes 5\nshot DIR/shift.png\nframes 1\n"
    "tap ESCAPE\nframes 1\n";

class ChartEditorGoldens : public ::testing::TestWithParam<GoldenSize>
{};

TEST_P(ChartEditorGoldens, FramesMatch)
{
  const GoldenSize& size = GetParam();
  const fs::path game = fs::path(TEMBRAL_SOURCE_DIR) / "game";
  const fs::path committed = game / "assets/beats/formybaby_beats_tutorial.txt";
  const std::string before = ReadText(committed);
  const fs::path dir =
      fs::temp_directory_path() / ("tembral-editor-golden-" + std::to_string(getpid()) + "-" + size.name);
  fs::remove_all(dir);
  fs::create_directories(dir);
  fs::copy(game, dir / "game", fs::copy_options::recursive);

  std::string script = SCRIPT;
  for (size_t at; (at = script.find("DIR")) != std::string::npos;) script.replace(at, 3, dir.string());
  const fs::path scriptPath = dir / "shots.txt";
  std::ofstream(scriptPath) << script;
  const std::string cmd =
      std::string("ASAN_OPTIONS=detect_leaks=0 SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy ") +
      TEMBRAL_HARNESS + " --data " + (dir / "game").string() + " --start STATE_CHART_EDITOR " + size.args +
      " " + scriptPath.string() + " > " + (dir / "out.txt").string() + " 2>&1";
  ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd << "\n" << ReadText(dir / "out.txt");
  for (const char* shot : {"select", "shift"}) {
    std::vector<uint8_t> rgba;
    int w = 0, h = 0;
    ASSERT_TRUE(gfx::ReadPng((dir / (std::string(shot) + ".png")).c_str(), &rgba, &w, &h)) << shot;
    EXPECT_TRUE(MatchesGolden((std::string("editor_") + shot + "_" + size.name).c_str(), rgba, w, h));
  }
  EXPECT_NE(ReadText(dir / "game/assets/beats/formybaby_beats_tutorial.txt"), before)
      << "the copy was written";
  EXPECT_EQ(ReadText(committed), before) << "the committed beats file changed";
  fs::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(Sizes, ChartEditorGoldens, ::testing::ValuesIn(kGoldenSizes), GoldenSizeName);

}  // namespace
