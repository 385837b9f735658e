// The high-score store: what a save makes of a file (order, ties, score and combo parsing,
// malformed and unusual files), that a failed save leaves the old table as it was and says
// so, and the resets of F1 to F4.
#include <gtest/gtest.h>
#include <linux/capability.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <optional>

#include "engine/GameStateManager.h"
#include "engine/VXInput.h"
#include "play/play_test_util.h"
#include "private_mounts.h"
#include "scores/HighScoreStore.h"
#include "scores/scores_test_util.h"

namespace fs = std::filesystem;

namespace {

// One row of the insert test: the file's bytes before, the entry added and the exact bytes
// expected after. An entry's three strings are score, combo and name, in the order they stand in
// the file.
struct InsertCase
{
  const char* name;
  std::optional<std::string> before;  // nullopt: no file
  HighScoreEntry added;
  std::string after;
  bool createLine;  // "Create new highscore file!" printed
};

void PrintTo(const InsertCase& c, std::ostream* out) { *out << c.name; }

// Each group of three words is one entry, higher score first, then higher combo, then file order
// with the new entry last. Missing words read as empty: five lines ending in 40 and 4 give a
// second entry without a name, written back with a closing line break. In ScoresWrittenCanonical
// 007 becomes 7, +6 becomes 6 and x1 counts as 0, so the new 5 lands between 6 and 0, with -5 at
// the end. Combos are written as they were read, 010 staying 010, but compared by value, which
// puts it above 9.
const InsertCase kInsertCases[] = {
    {"MissingFile", std::nullopt, {"486", "162", "abcd"}, "486\n162\nabcd", true},
    {"ZeroByteFile", "", {"486", "162", "abcd"}, "486\n162\nabcd", false},
    {"TrailingLineBreakReadsAsWithout",
     "1520\n38\nabcd\n",
     {"990", "41", "zzzz"},
     "1520\n38\nabcd\n990\n41\nzzzz",
     false},
    {"FiveLinesAreTwoEntries",
     "50\n5\naaaa\n40\n4",
     {"45", "1", "cccc"},
     "50\n5\naaaa\n45\n1\ncccc\n40\n4\n",
     false},
    {"TiesKeepFileOrderNewLast",
     "100\n10\nfirs\n100\n10\nseco",
     {"100", "10", "newe"},
     "100\n10\nfirs\n100\n10\nseco\n100\n10\nnewe",
     false},
    {"ScoresWrittenCanonical",
     "007\n3\naaaa\nx1\n2\nbbbb\n-5\n1\ndddd\n+6\n1\neeee",
     {"5", "1", "cccc"},
     "7\n3\naaaa\n6\n1\neeee\n5\n1\ncccc\n0\n2\nbbbb\n-5\n1\ndddd",
     false},
    {"ComboTenAboveNine", "100\n9\nnine", {"100", "10", "tenn"}, "100\n10\ntenn\n100\n9\nnine", false},
    {"ComboHundredAboveOne", "100\n1\nonee", {"100", "100", "hund"}, "100\n100\nhund\n100\n1\nonee", false},
    {"ComboLeadingZerosCompareByValue",
     "100\n010\nzero",
     {"100", "9", "nine"},
     "100\n010\nzero\n100\n9\nnine",
     false},
    {"ComboNotANumberBelowEveryNumber",
     "100\nx5\nxfiv\n100\n\n",
     {"100", "0", "zero"},
     "100\n0\nzero\n100\nx5\nxfiv\n100\n\n",
     false},
    {"ScoresBeyond32Bits",
     "3000000000\n5\nbigg\n2147483647\n5\nmaxi",
     {"4294967295", "1", "uint"},
     "4294967295\n1\nuint\n3000000000\n5\nbigg\n2147483647\n5\nmaxi",
     false},
    {"AnyWhiteSpaceSeparates",
     "10\r\n2\r\nabcd\t9 1  efgh\r\n",
     {"9", "2", "ijkl"},
     "10\n2\nabcd\n9\n2\nijkl\n9\n1\nefgh",
     false},
};

class HighScoreInsert : public ::testing::TestWithParam<InsertCase>
{};

TEST_P(HighScoreInsert, WritesTheSortedTable)
{
  const InsertCase& c = GetParam();
  ScratchDir dir;
  const fs::path file = dir.path / "ostrel_highscore_level1.txt";
  if (c.before) WriteBytes(file, *c.before);
  // HighScoreInsertEntry takes only the path; the entry reaches it through this global, so it has
  // to be set before the call.
  gNewHighScoreEntry = c.added;
  ::testing::internal::CaptureStdout();
  HighScoreInsertEntry(file.c_str());
  const std::string out = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(ReadBytes(file), c.after);
  EXPECT_EQ(out, c.createLine ? "Create new highscore file!\n" : "");
  // Nothing but the table is left in the folder.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path), fs::directory_iterator()), 1);
}

INSTANTIATE_TEST_SUITE_P(Cases, HighScoreInsert, ::testing::ValuesIn(kInsertCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(HighScoreStore, NothingIsEverDropped)
{
  ScratchDir dir;
  const fs::path file = dir.path / "table.txt";
  std::vector<HighScoreEntry> ten;
  // Scores run 1000, 990 and so on down to 910, so the added score of 1 must come out as the
  // eleventh and last entry.
  for (int k = 0; k < 10; ++k) ten.push_back({std::to_string(1000 - 10 * k), "1", "name"});
  WriteBytes(file, HighScoreFormatTable(ten));
  gNewHighScoreEntry = {"1", "1", "last"};
  HighScoreInsertEntry(file.c_str());
  const std::vector<HighScoreEntry> eleven = HighScoreParseTable(ReadBytes(file));
  ASSERT_EQ(eleven.size(), 11u);
  EXPECT_EQ(eleven.back().name, "last");
  EXPECT_EQ(eleven.front().score, "1000");
}

TEST(HighScoreStore, NumbersAndOrder)
{
  EXPECT_EQ(UIntToString(0), "0");
  EXPECT_EQ(UIntToString(4294967295u), "4294967295");
  // Scores too large for 64 bits stop at the nearest limit instead of wrapping, and digits are
  // read up to the first character that isn't one, so 12ab is 12.
  EXPECT_EQ(HighScoreParseScore("99999999999999999999"), INT64_MAX);
  EXPECT_EQ(HighScoreParseScore("-99999999999999999999"), INT64_MIN);
  EXPECT_EQ(HighScoreParseScore("12ab"), 12);
  const HighScoreEntry nine{"5", "9", "a"}, ten{"5", "10", "b"}, word{"5", "abc", "c"}, more{"6", "0", "d"};
  EXPECT_TRUE(HighScoreEntryBefore(ten, nine));
  EXPECT_FALSE(HighScoreEntryBefore(nine, ten));
  EXPECT_TRUE(HighScoreEntryBefore(nine, word));
  EXPECT_FALSE(HighScoreEntryBefore(word, nine));
  EXPECT_TRUE(HighScoreEntryBefore(more, ten));
  EXPECT_FALSE(HighScoreEntryBefore(nine, nine));
}

// Root writes into any folder whatever its mode; for the length of a test the process gives
// up that override (and takes it back afterwards).
struct NoPermissionOverride
{
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  // Version 3 of the capability interface passes 64 bits as two 32-bit halves, hence two elements;
  // the header's pid 0 means the calling thread.
  __user_cap_data_struct saved[2] = {};
  NoPermissionOverride()
  {
    syscall(SYS_capget, &header, saved);
    __user_cap_data_struct less[2] = {saved[0], saved[1]};
    // The three capabilities have numbers below 32 and so sit in the first half. Only the
    // effective set is cut: the permitted set still holds them, which is what lets the destructor
    // switch them on again.
    less[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH) | (1u << CAP_FOWNER));
    syscall(SYS_capset, &header, less);
  }
  ~NoPermissionOverride() { syscall(SYS_capset, &header, saved); }
};

const char* const OLD_TABLE = "1520\n38\nabcd\n990\n41\nzzzz";

TEST(HighScoreStore, SaveIntoReadOnlyFolderKeepsTheOldTable)
{
  ScratchDir dir;
  const fs::path file = dir.path / "table.txt";
  WriteBytes(file, OLD_TABLE);
  // Read and search stay, so the old table can still be opened, but no file can be created beside
  // it.
  fs::permissions(dir.path, fs::perms::owner_read | fs::perms::owner_exec);
  gNewHighScoreEntry = {"2000", "50", "newe"};
  ::testing::internal::CaptureStdout();
  {
    NoPermissionOverride asUser;
    HighScoreInsertEntry(file.c_str());
  }
  const std::string out = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(ReadBytes(file), OLD_TABLE);
  EXPECT_NE(out.find("not saved"), std::string::npos) << out;
  EXPECT_NE(out.find("Permission denied"), std::string::npos) << out;
}

TEST(HighScoreStore, FullDiskKeepsTheOldTable)
{
  ScratchDir dir;
  const fs::path file = dir.path / "table.txt";
  // Each entry takes 13 bytes with its line break, so 400 of them make 5199 bytes without the last
  // break, well past the 4096 allowed below.
  std::vector<HighScoreEntry> entries(400, HighScoreEntry{"1520", "38", "abcd"});
  const std::string oldTable = HighScoreFormatTable(entries);
  WriteBytes(file, oldTable);
  gNewHighScoreEntry = {"2000", "50", "newe"};
  // No file may grow beyond 4 KiB: the new table's write fails part of the way (and the
  // console line, a few bytes, still fits into the captured output).
  ASSERT_GT(oldTable.size(), 4096u);
  rlimit saved{};
  getrlimit(RLIMIT_FSIZE, &saved);
  // Only the soft limit is lowered. With the hard limit kept, the process may raise it again
  // afterwards without privileges.
  const rlimit small{4096, saved.rlim_max};
  // Crossing the limit raises SIGXFSZ, which ends the process by default; ignored, it leaves the
  // write to fail with an error the store can report.
  void (*previous)(int) = std::signal(SIGXFSZ, SIG_IGN);
  ::testing::internal::CaptureStdout();
  setrlimit(RLIMIT_FSIZE, &small);
  HighScoreInsertEntry(file.c_str());
  setrlimit(RLIMIT_FSIZE, &saved);
  const std::string out = ::testing::internal::GetCapturedStdout();
  std::signal(SIGXFSZ, previous);
  EXPECT_EQ(ReadBytes(file), oldTable);
  EXPECT_NE(out.find("Highscore file " + file.string() + " not saved: writing failed"), std::string::npos)
      << out;
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path), fs::directory_iterator()), 1)
      << "temporary file left";
}

// A table that is there but no regular file (a folder, a FIFO that would wait for a writer,
// /dev/zero that never ends): the save says so at once and replaces nothing.
TEST(HighScoreStore, UnreadableTableIsNotReplaced)
{
  for (const char* kind : {"folder", "fifo", "zero"}) {
    SCOPED_TRACE(kind);
    ScratchDir dir;
    const fs::path file = dir.path / "table.txt";
    const std::string k = kind;
    if (k == "folder") {
      fs::create_directory(file);
    } else if (k == "fifo") {
      ASSERT_EQ(mkfifo(file.c_str(), 0600), 0);
    } else {
      fs::create_symlink("/dev/zero", file);
    }
    gNewHighScoreEntry = {"2000", "50", "newe"};
    ::testing::internal::CaptureStdout();
    HighScoreInsertEntry(file.c_str());
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, "Highscore file " + file.string() +
                       " not saved: reading it failed (it is not a regular file)\n");
    // symlink_status looks at the link itself; following it would show the device /dev/zero and
    // hide whether the link was replaced.
    EXPECT_EQ(fs::symlink_status(file).type(), k == "folder" ? fs::file_type::directory
                                               : k == "fifo" ? fs::file_type::fifo
                                                             : fs::file_type::symlink);
  }
}

TEST(HighScoreStore, SaveKeepsThePermissionsOfTheFile)
{
  ScratchDir dir;
  const fs::path file = dir.path / "table.txt";
  WriteBytes(file, OLD_TABLE);
  // Unlike the 0600 a new table gets, 0640 shows that the mode was carried over and not set
  // afresh.
  chmod(file.c_str(), 0640);
  gNewHighScoreEntry = {"1", "1", "abcd"};
  HighScoreInsertEntry(file.c_str());
  struct stat st;
  ASSERT_EQ(stat(file.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
}

struct ResetCase
{
  const char* name;
  uint8_t key;
  bool emptied[3];
};

void PrintTo(const ResetCase& c, std::ostream* out) { *out << c.name; }

class HighScoreReset : public ::testing::TestWithParam<ResetCase>
{};

TEST_P(HighScoreReset, EmptiesTheChosenFilesAndRestarts)
{
  const ResetCase& c = GetParam();
  GameDataDir dir;
  for (int level = 1; level <= 3; ++level) WriteBytes(dir.LevelFile(level), OLD_TABLE);
  // The reset opens its files by paths relative to the working directory, such as
  // ./meshes/ostrel_highscore_level1.txt. Declared after dir, this object is destroyed first, so
  // the process has left the folder before it is removed.
  ScopedWorkingDir inside(dir.path);
  ResetPlayGlobals();
  gGameStateNext = STATE_HIGHSCORE;
  KeyFrame({c.key});
  HighScoreHandleResetKeys();
  EXPECT_EQ(gGameStateNext, STATE_RESTART);
  for (int level = 1; level <= 3; ++level) {
    SCOPED_TRACE(level);
    // An emptied table stays as a file of zero bytes; the content check alone couldn't tell that
    // from a missing one, which also reads as empty.
    EXPECT_TRUE(fs::exists(dir.LevelFile(level)));
    EXPECT_EQ(ReadBytes(dir.LevelFile(level)), c.emptied[level - 1] ? "" : OLD_TABLE);
  }
  // Held, the key does nothing more.
  gGameStateNext = STATE_HIGHSCORE;
  // The second frame with the same key down is no new press, so the state set above must survive.
  KeyFrame({c.key});
  HighScoreHandleResetKeys();
  EXPECT_EQ(gGameStateNext, STATE_HIGHSCORE);
}

INSTANTIATE_TEST_SUITE_P(Keys, HighScoreReset,
                         ::testing::Values(ResetCase{"F1", VK_F1, {true, true, true}},
                                           ResetCase{"F2", VK_F2, {true, false, false}},
                                           ResetCase{"F3", VK_F3, {false, true, false}},
                                           ResetCase{"F4", VK_F4, {false, false, true}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(HighScoreStore, ResetThatCannotWriteStillRestarts)
{
  ScratchDir dir;  // no meshes/ folder in it
  ScopedWorkingDir inside(dir.path);
  ResetPlayGlobals();
  KeyFrame({VK_F2});
  ::testing::internal::CaptureStdout();
  // F2 tries to write level 1's table, which fails for want of a meshes folder; the failure is
  // printed and the restart goes ahead all the same.
  HighScoreHandleResetKeys();
  const std::string out = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(gGameStateNext, STATE_RESTART);
  EXPECT_NE(out.find("Highscore file ./meshes/ostrel_highscore_level1.txt not saved"), std::string::npos)
      << out;
}

}  // namespace

namespace {

// Gives the permission bits without the file type, or 0 when stat fails, so a missing file can't
// match the modes expected below.
mode_t ModeOf(const fs::path& path)
{
  struct stat st;
  return stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// One rule for every write: a new table is the player's alone, whether a save or a reset
// makes it; an existing one keeps its mode through both.
TEST(HighScoreStore, NewTablesArePrivateAndOldOnesKeepTheirMode)
{
  GameDataDir dir;
  ScopedWorkingDir inside(dir.path);
  ResetPlayGlobals();
  KeyFrame({VK_F2});
  HighScoreHandleResetKeys();
  EXPECT_EQ(ModeOf(dir.LevelFile(1)), 0600u) << "made by a reset";
  gNewHighScoreEntry = {"1", "1", "abcd"};
  // Index 1 is level 2, whose table doesn't exist yet, as GameDataDir copies no high-score files.
  HighScoreInsertEntry(HIGHSCORE_LEVEL_FILES[1]);
  EXPECT_EQ(ModeOf(dir.LevelFile(2)), 0600u) << "made by a save";
  chmod(dir.LevelFile(1).c_str(), 0644);
  chmod(dir.LevelFile(2).c_str(), 0640);
  // A frame without keys releases F2; otherwise the next frame would count as the key being held
  // and reset nothing.
  KeyFrame();
  KeyFrame({VK_F2});
  HighScoreHandleResetKeys();
  HighScoreInsertEntry(HIGHSCORE_LEVEL_FILES[1]);
  EXPECT_EQ(ModeOf(dir.LevelFile(1)), 0644u);
  EXPECT_EQ(ModeOf(dir.LevelFile(2)), 0640u);
}

// A read-only game folder and a player's folder that cannot be made: the save says only that
// it failed, not that it created a file first.
TEST(HighScoreStore, AnUnwritableHomeSaysNothingIsCreated)
{
  GameDataDir dir;
  ReadOnlyView readOnly(dir.path / "meshes");
  SKIP_UNLESS_MOUNTED(readOnly);
  const char* xdg = std::getenv("XDG_DATA_HOME");
  // Copied because the setenv below may invalidate the pointer from getenv; xdg itself is
  // afterwards used only to tell set from unset.
  const std::string savedXdg = xdg ? xdg : "";
  // No folder can be created under /proc, not even by root, so making the player's folder fails
  // whoever runs the test.
  setenv("XDG_DATA_HOME", "/proc/tembral-no-such-home", 1);
  ScopedWorkingDir inside(dir.path);
  gNewHighScoreEntry = {"2000", "50", "newe"};
  ::testing::internal::CaptureStdout();
  HighScoreInsertEntry(HIGHSCORE_LEVEL_FILES[0]);
  const std::string out = ::testing::internal::GetCapturedStdout();
  // Restored before the checks, and unset again if it was unset, as an empty value would not be
  // the same.
  xdg ? (void)setenv("XDG_DATA_HOME", savedXdg.c_str(), 1) : (void)unsetenv("XDG_DATA_HOME");
  EXPECT_EQ(out.find("Create new highscore file!"), std::string::npos) << out;
  EXPECT_NE(out.find("not saved"), std::string::npos) << out;
}

}  // namespace
