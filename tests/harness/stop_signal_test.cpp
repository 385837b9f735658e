// Stopping the harness from outside: SIGTERM, SIGINT and SIGHUP close the window, the game shuts down
// as at a script's end (exit status 0), and every line printed before is in the output.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstring>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "harness_run.h"

namespace {

class StopSignal : public ::testing::TestWithParam<int>
{};

TEST_P(StopSignal, ClosesTheWindowAndShutsDownNormally)
{
  const int signal = GetParam();
  HarnessRun run("stop-signal-" + std::to_string(signal));
  const std::string script = run.File("script.txt"), out = run.File("out.txt");
  // Long enough never to end by itself.
  std::ofstream(script) << "until STATE_MAIN_MENU\nprint gGameStateCurr\nframes 100000000\n";
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    FILE* f = std::freopen(out.c_str(), "w", stdout);
    if (!f || dup2(1, 2) < 0) _exit(127);
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
    execl(TEMBRAL_HARNESS, TEMBRAL_HARNESS, script.c_str(), (char*)nullptr);
    _exit(127);
  }
  // The print reaches the file while the harness runs: its lines are not held back.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (ReadWholeText(out).find("harness: gGameStateCurr=4") == std::string::npos &&
         std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  ASSERT_NE(ReadWholeText(out).find("harness: gGameStateCurr=4"), std::string::npos) << ReadWholeText(out);
  kill(pid, signal);
  int status = 0;
  pid_t done = 0;
  while ((done = waitpid(pid, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  if (done == 0) {
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    FAIL() << "the harness did not end after the signal\n" << ReadWholeText(out);
  }
  const std::string text = ReadWholeText(out);
  ASSERT_TRUE(WIFEXITED(status)) << text;
  EXPECT_EQ(WEXITSTATUS(status), 0) << text;
  EXPECT_NE(text.find("harness: signal " + std::to_string(signal) + ", closing the window\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("FMOD Released!"), std::string::npos) << "no normal shutdown:\n" << text;
}

INSTANTIATE_TEST_SUITE_P(Signals, StopSignal, ::testing::Values(SIGTERM, SIGINT, SIGHUP),
                         [](const auto& info) { return std::string(sigabbrev_np(info.param)); });

}  // namespace
