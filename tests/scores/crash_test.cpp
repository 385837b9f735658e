// A save killed at any moment: a child process saves runs into one table in a loop and is
// killed with SIGKILL after a random delay, again and again. After every kill the file must
// hold exactly the table after some number of saves (never fewer than before the kill):
// the old table or the new one, never a torn or empty file.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <random>
#include <thread>

#include "scores/HighScoreStore.h"
#include "scores/scores_test_util.h"

namespace fs = std::filesystem;

namespace {

// The k-th run the child saves: scores repeat so that ties are common.
HighScoreEntry RunNumber(size_t k)
{
  std::string name = "aaaa";
  for (int i = 0; i < 4; ++i) name[i] = (char)('a' + (k >> (5 * i)) % 26);
  return {std::to_string((k * 7919) % 500), std::to_string(k % 40), name};
}

std::string TableAfter(const std::vector<HighScoreEntry>& initial, size_t saves)
{
  std::vector<HighScoreEntry> all = initial;
  for (size_t k = 0; k < saves; ++k) all.push_back(RunNumber(k));
  std::stable_sort(all.begin(), all.end(), HighScoreEntryBefore);
  return HighScoreFormatTable(all);
}

[[noreturn]] void SaveForever(const fs::path& file, size_t initialCount)
{
  for (;;) {
    const size_t saved = HighScoreParseTable(ReadBytes(file)).size() - initialCount;
    gNewHighScoreEntry = RunNumber(saved);
    HighScoreInsertEntry(file.c_str());
  }
}

int OtherFiles(const fs::path& dir, const fs::path& file)
{
  int n = 0;
  for (const fs::directory_entry& e : fs::directory_iterator(dir)) n += e.path() != file ? 1 : 0;
  return n;
}

size_t ThreadCount()
{
  return (size_t)std::distance(fs::directory_iterator("/proc/self/task"), fs::directory_iterator());
}

TEST(HighScoreCrash, KilledSavesLeaveTheOldOrTheNewTable)
{
  // A forked child of a process with other threads could hang on a lock one of them held.
  if (ThreadCount() != 1) GTEST_SKIP() << "needs a process of one thread: run this test on its own";
  ScratchDir dir;
  const fs::path file = dir.path / "ostrel_highscore_level1.txt";
  std::vector<HighScoreEntry> initial;
  for (size_t k = 0; k < 300; ++k) initial.push_back({std::to_string(1000 - k), "3", "init"});
  WriteBytes(file, HighScoreFormatTable(initial));

  std::mt19937 random(12345);
  std::uniform_int_distribution<int> delayUs(0, 25000);
  const int KILLS = 150;
  size_t savesBefore = 0;
  int killsInsideASave = 0;
  for (int kill = 0; kill < KILLS; ++kill) {
    std::fflush(stdout);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) SaveForever(file, initial.size());
    std::this_thread::sleep_for(std::chrono::microseconds(delayUs(random)));
    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the child ended by itself";

    const std::string bytes = ReadBytes(file);
    const size_t entries = HighScoreParseTable(bytes).size();
    ASSERT_GE(entries, initial.size() + savesBefore) << "kill " << kill << ": entries lost";
    const size_t saves = entries - initial.size();
    ASSERT_EQ(bytes, TableAfter(initial, saves)) << "kill " << kill << ": torn table";
    savesBefore = saves;
    // A kill inside a save leaves its temporary file, and nothing else; the next save
    // removes it, so there is never more than the one of the last kill.
    const int leftovers = OtherFiles(dir.path, file);
    ASSERT_LE(leftovers, 1) << "kill " << kill << ": stale temporary files are not removed";
    killsInsideASave += leftovers;
  }
  std::printf("%d kills, %zu saves completed, %d kills inside a save\n", KILLS, savesBefore,
              killsInsideASave);
  EXPECT_GT(savesBefore, 0u);
  EXPECT_GT(killsInsideASave, 0) << "no kill landed inside a save";
}

}  // namespace
