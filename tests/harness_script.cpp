/*
 * Runs the harness as a child process through the shell and turns its exit status, or a screenshot
 * it left on disk, into a gtest result that carries the failure's details.
 */
#include "harness_script.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/gfx.h"

namespace fs = std::filesystem;

::testing::AssertionResult RunHarnessScript(const fs::path& dir, const std::string& state,
                                            const std::string& args, std::string script)
{
  fs::create_directories(dir);
  // The search restarts at the front after each replacement, so dir's own path must not contain
  // the letters DIR or the loop would not end.
  for (size_t at; (at = script.find("DIR")) != std::string::npos;) script.replace(at, 3, dir.string());
  const fs::path scriptPath = dir / "script.txt";
  // The temporary stream closes at the end of this statement, so the script is complete on disk
  // before the harness reads it.
  std::ofstream(scriptPath) << script;
  const fs::path outPath = dir / "out.txt";
  const std::string cmd =
      std::string("ASAN_OPTIONS=detect_leaks=0 SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy ") +
      TEMBRAL_HARNESS + " --start " + state + " " + args + " " + scriptPath.string() + " > " +
      outPath.string() + " 2>&1";
  if (std::system(cmd.c_str()) == 0) return ::testing::AssertionSuccess();
  std::ostringstream out;
  out << std::ifstream(outPath).rdbuf();
  return ::testing::AssertionFailure() << cmd << "\n" << out.str();
}

::testing::AssertionResult ReadShot(const fs::path& file, std::vector<uint8_t>* rgba, int* w, int* h)
{
  if (gfx::ReadPng(file.c_str(), rgba, w, h)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "no screenshot " << file;
}
