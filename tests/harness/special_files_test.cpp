// Odd files in the game folder: a FIFO (which would wait for a writer without end), a link to
// /dev/zero (which never ends) or a file far beyond any real one, in place of each data file
// the game reads. The game must read each as it reads a missing file (the same output, the
// same end), at once, and a file beyond the size bound must be named in one clear line.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "harness_run.h"

namespace fs = std::filesystem;

namespace {

// A game folder of links to the repository's files, one link a file, so that any one of them
// can be swapped for something else.
struct LinkedGameDir
{
  fs::path path;
  LinkedGameDir()
  {
    path = fs::temp_directory_path() / ("tembral-special-" + std::to_string(getpid()));
    fs::remove_all(path);
    const fs::path game = fs::path(TEMBRAL_SOURCE_DIR) / "game";
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(game)) {
      const fs::path relative = fs::relative(e.path(), game);
      if (e.is_directory())
        fs::create_directories(path / relative);
      else if (relative.filename().string().rfind("ostrel_highscore_", 0) != 0)
        fs::create_symlink(e.path(), path / relative);
    }
  }
  ~LinkedGameDir() { fs::remove_all(path); }
};

struct GameRun
{
  int status;
  std::string out;
  double seconds;
};

GameRun RunGame(const fs::path& dir, const char* state, const char* script)
{
  const fs::path scriptPath = dir / "script.txt", outPath = dir / "out.txt";
  std::ofstream(scriptPath) << script;
  // The time limit only turns a hang into a failure; a run takes a second or two.
  const std::string cmd = std::string(
                              "ASAN_OPTIONS=detect_leaks=0 SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy "
                              "timeout -s KILL 60 '") +
                          TEMBRAL_HARNESS + "' --data '" + dir.string() + "' --start " + state + " '" +
                          scriptPath.string() + "' > '" + outPath.string() + "' 2>&1";
  const auto start = std::chrono::steady_clock::now();
  const int status = std::system(cmd.c_str());
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadWholeText(outPath.string()), seconds};
}

struct DataFileCase
{
  const char* name;
  const char* file;  // in the game folder
  const char* state;
  const char* script;
};

void PrintTo(const DataFileCase& c, std::ostream* out) { *out << c.name; }

class SpecialDataFile : public ::testing::TestWithParam<DataFileCase>
{};

TEST_P(SpecialDataFile, ReadsAsAMissingFileAtOnce)
{
  const DataFileCase& c = GetParam();
  LinkedGameDir dir;
  const fs::path file = dir.path / c.file;
  fs::remove(file);
  const GameRun missing = RunGame(dir.path, c.state, c.script);
  for (const char* kind : {"fifo", "zero"}) {
    SCOPED_TRACE(kind);
    fs::remove(file);
    if (std::string(kind) == "fifo")
      ASSERT_EQ(mkfifo(file.c_str(), 0644), 0);
    else
      fs::create_symlink("/dev/zero", file);
    const GameRun run = RunGame(dir.path, c.state, c.script);
    std::printf("%s as %s: %.2f s (a missing file: %.2f s)\n", c.file, kind, run.seconds, missing.seconds);
    ASSERT_NE(run.status, -1) << "the game hung and was killed:\n" << run.out;
    EXPECT_EQ(run.status, missing.status) << run.out;
    EXPECT_EQ(run.out, missing.out);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Files, SpecialDataFile,
    ::testing::Values(DataFileCase{"mesh_index", "meshes/ostrel_main.txt", "STATE_MAIN_MENU", "frames 3\n"},
                      DataFileCase{"mesh_file", "meshes/ostrel_menus.txt", "STATE_MAIN_MENU", "frames 3\n"},
                      DataFileCase{"chart", "assets/beats/formybaby_beats.txt", "STATE_LEVEL1",
                                   "frames 5\nprint play.noteCount\n"},
                      DataFileCase{"tutorial_chart", "assets/beats/formybaby_beats_tutorial.txt",
                                   "STATE_TUTORIAL", "frames 5\nprint play.noteCount\n"},
                      DataFileCase{"highscore_table", "meshes/ostrel_highscore_level1.txt", "STATE_HIGHSCORE",
                                   "frames 3\nprint highscore.level1.lines\n"},
                      DataFileCase{"song", "assets/bgm/ForMyBabyBGM.mp3", "STATE_LEVEL1", "frames 200\n"},
                      DataFileCase{"menu_music", "assets/bgm/highscore.mp3", "STATE_MAIN_MENU",
                                   "frames 5\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// A mesh file beyond the bound (a sparse file: no disk is spent) is refused with a line that
// names it, and the game goes on as without it.
TEST(SpecialDataFile, AFileBeyondTheBoundIsNamedAndRefused)
{
  LinkedGameDir dir;
  const fs::path file = dir.path / "assets/beats/formybaby_beats.txt";
  fs::remove(file);
  {
    std::ofstream(file) << "1|4.5";
  }
  fs::resize_file(file, (64u << 20) + 1);
  const GameRun run = RunGame(dir.path, "STATE_LEVEL1", "frames 5\nprint play.noteCount\n");
  EXPECT_EQ(run.status, 0) << run.out;
  EXPECT_NE(
      run.out.find("Unable to open file ./assets/beats/formybaby_beats.txt: it is larger than 64 MiB\n"),
      std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find("play.noteCount=0"), std::string::npos) << run.out;
}

// Standard output a pipe that closes at once (`tembral | head -c 20`): the game goes on and
// saves as always; a console line that cannot be written is only lost.
TEST(SpecialDataFile, AClosedConsoleDoesNotEndTheGame)
{
  LinkedGameDir dir;
  const fs::path chart = dir.path / "assets/beats/formybaby_beats_tutorial.txt";
  const fs::path shipped = fs::read_symlink(chart);
  fs::remove(chart);
  fs::copy_file(shipped, chart);
  const fs::path scriptPath = dir.path / "script.txt", statusPath = dir.path / "status.txt";
  std::ofstream(scriptPath)
      << "frames 200\ntap A\nframes 1\ntap ESCAPE\nuntil STATE_MAIN_MENU max 5\nframes 20\n";
  const std::string cmd =
      std::string("bash -c \"ASAN_OPTIONS=detect_leaks=0 SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy '") +
      TEMBRAL_HARNESS + "' --data '" + dir.path.string() + "' --start STATE_CHART_EDITOR '" +
      scriptPath.string() + "' 2>/dev/null | head -c 20 >/dev/null; echo \\${PIPESTATUS[0]} > '" +
      statusPath.string() + "'\"";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  std::ifstream in(statusPath);
  int status = -1;
  in >> status;
  EXPECT_EQ(status, 0) << "128 + 13 is SIGPIPE";
  std::ifstream after(chart), before(shipped);
  std::ostringstream a, b;
  a << after.rdbuf();
  b << before.rdbuf();
  EXPECT_EQ(a.str().substr(0, b.str().size()), b.str());
  EXPECT_EQ(a.str().rfind("\n1|", std::string::npos), b.str().size() - (b.str().back() == '\n' ? 1 : 0))
      << "the recorded note was not saved";
}

}  // namespace
