// The harness refuses a script with a misspelt command before the game starts, and names the
// line; a script of known commands runs.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <fstream>
#include <sstream>

#include "harness_run.h"

namespace {

TEST(ScriptLoad, UnknownCommandStopsTheRunBeforeAnyFrame)
{
  HarnessRun run("script-load");
  const int status = run.Run("", "frames 2\nshot DIR/before.png\nfram 3\nclose\n");
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 2);
  const std::string out = ReadWholeText(run.File("script.out"));
  EXPECT_NE(out.find("line 3: fram 3: unknown command fram"), std::string::npos) << out;
  EXPECT_FALSE(std::filesystem::exists(run.File("before.png"))) << "the game ran";
}

TEST(ScriptLoad, BuiltInAndRegisteredCommandsAreKnown)
{
  HarnessRun run("script-known");
  // "channels" is registered by the sound commands, the rest are built in.
  const int status = run.Run("", "frames 1\ndt 0.02\nchannels\nshot DIR/a.png\nclose\n");
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << ReadWholeText(run.File("script.out"));
  EXPECT_TRUE(std::filesystem::exists(run.File("a.png")));
}

}  // namespace
