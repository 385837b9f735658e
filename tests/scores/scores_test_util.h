// Helpers for the high-score tests: a data folder of the test's own (the game's meshes and
// assets, no high-score files), file contents in and out, and harness runs inside it.
#pragma once

#include <filesystem>
#include <string>

// A fresh folder under the system's temporary folder, named after the running test and the
// process, removed by the destructor.
struct ScratchDir
{
  std::filesystem::path path;
  ScratchDir();
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
};

// A scratch folder laid out as the game's working directory: meshes/ holds copies of the
// mesh files, assets/ links to the repository's assets.
struct GameDataDir : ScratchDir
{
  GameDataDir();
  std::filesystem::path LevelFile(int level) const;  // meshes/ostrel_highscore_levelN.txt
};

void WriteBytes(const std::filesystem::path& path, const std::string& bytes);
std::string ReadBytes(const std::filesystem::path& path);  // "" when missing

struct HarnessResult
{
  int status;
  std::string out;  // standard output and standard error
};
// Runs the harness in dir from state with the script text (extra: more options).
HarnessResult RunHarness(const GameDataDir& dir, const char* state, const std::string& script,
                         const std::string& extra = "");

// Runs the body with the working directory set to dir, then goes back.
struct ScopedWorkingDir
{
  std::filesystem::path previous;
  explicit ScopedWorkingDir(const std::filesystem::path& dir);
  ~ScopedWorkingDir();
};
