/*
 * Gives a test a folder of its own and a way to run the game harness on it. Constructing the
 * folder clears and creates it, GameDataDir then fills it with meshes and assets, and the test
 * writes its files before RunHarness starts a process that is pointed at it. The run's script and
 * output are kept in the same folder, so they vanish with it.
 */
#include "scores/scores_test_util.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

ScratchDir::ScratchDir()
{
  const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = info ? std::string(info->test_suite_name()) + "." + info->name() : "scores";
  // Parameterised tests have slashes in their names, as in Cases/HighScoreInsert, which would
  // otherwise become nested folders.
  for (char& c : name)
    if (c == '/') c = '_';
  path = fs::temp_directory_path() / ("tembral-" + name + "-" + std::to_string(getpid()));
  fs::remove_all(path);
  fs::create_directories(path);
}

ScratchDir::~ScratchDir()
{
  std::error_code ec;
  // A test may have taken write permission from the folder, and without it the entries inside
  // could not be removed.
  fs::permissions(path, fs::perms::owner_all, fs::perm_options::add, ec);
  fs::remove_all(path, ec);
}

GameDataDir::GameDataDir()
{
  const fs::path game = fs::path(TEMBRAL_SOURCE_DIR) / "game";
  fs::create_directories(path / "meshes");
  for (const fs::directory_entry& e : fs::directory_iterator(game / "meshes"))
    if (e.path().filename().string().rfind("ostrel_highscore_", 0) != 0)
      fs::copy_file(e.path(), path / "meshes" / e.path().filename());
  fs::create_directory_symlink(game / "assets", path / "assets");
}

fs::path GameDataDir::LevelFile(int level) const
{
  return path / "meshes" / ("ostrel_highscore_level" + std::to_string(level) + ".txt");
}

void WriteBytes(const fs::path& path, const std::string& bytes)
{
  std::ofstream(path, std::ios::binary) << bytes;
}

std::string ReadBytes(const fs::path& path)
{
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

HarnessResult RunHarness(const GameDataDir& dir, const char* state, const std::string& script,
                         const std::string& extra)
{
  const fs::path scriptPath = dir.path / "script.txt";
  const fs::path outPath = dir.path / "out.txt";
  WriteBytes(scriptPath, script);
  const std::string cmd =
      std::string("ASAN_OPTIONS=detect_leaks=0 SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy '") +
      TEMBRAL_HARNESS + "' --data '" + dir.path.string() + "' --start " + state + " " + extra + " '" +
      scriptPath.string() + "' > '" + outPath.string() + "' 2>&1";
  const int status = std::system(cmd.c_str());
  // A shell ended by a signal has no exit code and gives -1, so it can't pass for a run that
  // returned 0.
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadBytes(outPath)};
}

ScopedWorkingDir::ScopedWorkingDir(const fs::path& dir) : previous(fs::current_path())
{
  fs::current_path(dir);
}
ScopedWorkingDir::~ScopedWorkingDir() { fs::current_path(previous); }
