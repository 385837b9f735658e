// Runs the game in the harness for the tests that drive whole screens: a script (text),
// harness options, and a temporary folder of the test's own for the shots and the mix it writes.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

// The whole text of a file the harness wrote (empty when it is not there yet).
inline std::string ReadWholeText(const std::string& path)
{
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

struct HarnessRun
{
  std::filesystem::path dir;
  explicit HarnessRun(const std::string& name)
  {
    dir =
        std::filesystem::temp_directory_path() / ("tembral-screens-" + name + "-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
  }
  ~HarnessRun() { std::filesystem::remove_all(dir); }
  std::string File(const std::string& name) const { return (dir / name).string(); }

  // DIR in the script stands for the run's folder. Returns the harness's exit status.
  int Run(const std::string& args, std::string script, const std::string& name = "script") const
  {
    for (size_t at; (at = script.find("DIR")) != std::string::npos;) script.replace(at, 3, dir.string());
    const std::string scriptPath = File(name + ".txt");
    std::ofstream(scriptPath) << script;
    const std::string cmd =
        std::string("ASAN_OPTIONS=detect_leaks=0 SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy ") +
        TEMBRAL_HARNESS + " " + args + " " + scriptPath + " > " + File(name + ".out") + " 2>&1";
    return std::system(cmd.c_str());
  }
};
