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

#include "engine/VXDataPath.h"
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

// Two copies of the game saving into one table at the same moment, 50 times: every entry of
// both is kept (each save reads, merges and replaces the table under the folder's lock).
TEST(HighScoreCrash, TwoCopiesSavingAtOnceKeepBothEntries)
{
  if (ThreadCount() != 1) GTEST_SKIP() << "needs a process of one thread: run this test on its own";
  ScratchDir dir;
  const fs::path file = dir.path / "ostrel_highscore_level1.txt";
  std::vector<HighScoreEntry> initial;
  for (size_t k = 0; k < 2000; ++k) initial.push_back({std::to_string(5000 - k), "3", "init"});
  WriteBytes(file, HighScoreFormatTable(initial));
  const int ROUNDS = 50;
  int lostRounds = 0;
  for (int round = 0; round < ROUNDS; ++round) {
    int start[2];
    ASSERT_EQ(pipe(start), 0);
    std::fflush(stdout);
    pid_t children[2];
    for (int c = 0; c < 2; ++c) {
      children[c] = fork();
      ASSERT_GE(children[c], 0);
      if (children[c] == 0) {
        close(start[1]);
        char go;
        (void)!read(start[0], &go, 1);  // both start when the pipe closes
        gNewHighScoreEntry = RunNumber((size_t)(round * 2 + c));
        HighScoreInsertEntry(file.c_str());
        _exit(0);
      }
    }
    close(start[0]);
    close(start[1]);
    for (pid_t child : children) {
      int status = 0;
      ASSERT_EQ(waitpid(child, &status, 0), child);
      ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    const size_t entries = HighScoreParseTable(ReadBytes(file)).size();
    if (entries != initial.size() + 2 * (size_t)(round + 1)) {
      ++lostRounds;
      initial.resize(entries - 2 * (size_t)(round + 1));  // go on counting from what is there
    }
  }
  EXPECT_EQ(lostRounds, 0) << "rounds in which one of the two entries was lost";
}

// The player's copy of a shipped table killed at any moment while it is made: the copy is the
// whole shipped table or not there at all, never a part of it.
TEST(HighScoreCrash, KilledCopiesAreWholeOrAbsent)
{
  if (ThreadCount() != 1) GTEST_SKIP() << "needs a process of one thread: run this test on its own";
  ScratchDir dir;
  const fs::path shipped = dir.path / "game/ostrel_highscore_level1.txt";
  const fs::path copy = dir.path / "user/meshes/ostrel_highscore_level1.txt";
  fs::create_directories(shipped.parent_path());
  std::vector<HighScoreEntry> entries;
  for (size_t k = 0; k < 20000; ++k) entries.push_back({std::to_string(100000 - k), "3", "ship"});
  const std::string table = HighScoreFormatTable(entries);
  WriteBytes(shipped, table);
  std::mt19937 random(777);
  std::uniform_int_distribution<int> delayUs(0, 20000);
  int whole = 0, absent = 0;
  for (int kill = 0; kill < 100; ++kill) {
    std::fflush(stdout);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      for (;;) {
        unlink(copy.c_str());
        VXDataPrepareUserCopy(shipped, copy);
      }
    }
    std::this_thread::sleep_for(std::chrono::microseconds(delayUs(random)));
    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    if (!fs::exists(copy)) {
      ++absent;
      continue;
    }
    ASSERT_EQ(ReadBytes(copy), table) << "kill " << kill << ": a part of the shipped table";
    ++whole;
    ASSERT_LE(OtherFiles(copy.parent_path(), copy), 1) << "kill " << kill << ": stale temporary files stay";
  }
  std::printf("100 kills: %d copies whole, %d absent\n", whole, absent);
}

}  // namespace
