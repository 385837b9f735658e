// Where the game writes: its own folder where it can, else the player's data folder, which
// starts from the shipped file. (The whole path on a read-only installed copy is run by
// tests/install/run-read-only.)
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "engine/VXDataPath.h"
#include "private_mounts.h"

namespace fs = std::filesystem;

namespace {

// A file that cannot be opened also gives an empty string, so a comparison with "" does not prove
// that the file exists.
std::string ReadAll(const fs::path& path)
{
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The unnamed stream closes at the end of its statement, so the bytes can be read back on the next
// line. Old content is replaced. A failed open or write passes silently.
void WriteAll(const fs::path& path, const std::string& text)
{
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

TEST(DataPath, ChoiceOfFolder)
{
  // Whether the game folder is writable is passed in as a value, so both answers are covered
  // without real folders. The leading "./" goes before the join: "./meshes/a.txt" under
  // "/x/tembral" would become "/x/tembral/meshes/a.txt", the same as for "meshes/a.txt".
  struct Case
  {
    const char* relative;
    bool writable;
    const char* userFolder;
    const char* expected;
  } cases[] = {
      {"./meshes/ostrel_highscore_level1.txt", true, "/home/p/.local/share/tembral",
       "./meshes/ostrel_highscore_level1.txt"},
      {"./meshes/ostrel_highscore_level1.txt", false, "/home/p/.local/share/tembral",
       "/home/p/.local/share/tembral/meshes/ostrel_highscore_level1.txt"},
      {"./assets/beats/formybaby_beats_tutorial.txt", false, "/x/tembral",
       "/x/tembral/assets/beats/formybaby_beats_tutorial.txt"},
      {"meshes/a.txt", false, "/x/tembral", "/x/tembral/meshes/a.txt"},
      // No user folder to go to: the game's own file, whose failure the caller reports.
      {"./meshes/a.txt", false, "", "./meshes/a.txt"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(VXDataChooseWritePath(c.relative, c.writable, c.userFolder), c.expected) << c.relative;
}

// Gives each test an empty scratch folder and puts the two environment variables back afterwards.
// Both are process-wide, so a value left behind would steer later tests.
class DataPathEnv : public ::testing::Test
{
protected:
  void SetUp() override
  {
    for (const char* name : {"XDG_DATA_HOME", "HOME"}) {
      const char* v = std::getenv(name);
      // An unset variable is kept as nullopt, apart from one set to "", so that TearDown can unset
      // it again instead of setting it empty.
      saved_.emplace_back(name, v ? std::optional<std::string>(v) : std::nullopt);
    }
    // The process id keeps test programs running at the same time out of each other's folder. An
    // earlier run may have had the same id, hence the removal before the folder is made.
    dir_ = fs::temp_directory_path() / ("tembral-datapath-" + std::to_string(getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override
  {
    // The casts to void give both branches of the conditional one type, as it needs.
    for (auto& [name, value] : saved_) value ? (void)setenv(name, value->c_str(), 1) : (void)unsetenv(name);
    fs::remove_all(dir_);
  }
  fs::path dir_;
  std::vector<std::pair<const char*, std::optional<std::string>>> saved_;
};

TEST_F(DataPathEnv, UserFolderFromXdgThenHome)
{
  setenv("XDG_DATA_HOME", "/data/p", 1);
  setenv("HOME", "/home/p", 1);
  EXPECT_EQ(VXDataUserFolder(), "/data/p/tembral");
  // A relative value is passed over as if the variable were unset, so HOME decides.
  setenv("XDG_DATA_HOME", "relative/ignored", 1);
  EXPECT_EQ(VXDataUserFolder(), "/home/p/.local/share/tembral");
  unsetenv("XDG_DATA_HOME");
  EXPECT_EQ(VXDataUserFolder(), "/home/p/.local/share/tembral");
  unsetenv("HOME");
  // With neither variable there is no folder to name. The empty result is what the last case of
  // ChoiceOfFolder feeds in.
  EXPECT_EQ(VXDataUserFolder(), "");
}

TEST_F(DataPathEnv, UserCopyStartsFromTheShippedFileOnce)
{
  const fs::path shipped = dir_ / "game/meshes/ostrel_highscore_level1.txt";
  const fs::path copy = dir_ / "user/tembral/meshes/ostrel_highscore_level1.txt";
  WriteAll(shipped, "90\n12\nanna");
  VXDataPrepareUserCopy(shipped, copy);  // the folders are made too
  EXPECT_EQ(ReadAll(copy), "90\n12\nanna");
  // The player's copy is theirs from then on: a later start does not seed it again.
  WriteAll(copy, "100\n20\nbert\n90\n12\nanna");
  VXDataPrepareUserCopy(shipped, copy);
  EXPECT_EQ(ReadAll(copy), "100\n20\nbert\n90\n12\nanna");
  // Nothing shipped: the folders are ready, the file is left for the writer to create.
  const fs::path fresh = dir_ / "user/tembral/assets/beats/new.txt";
  VXDataPrepareUserCopy(dir_ / "game/assets/beats/new.txt", fresh);
  EXPECT_TRUE(fs::is_directory(fresh.parent_path()));
  EXPECT_FALSE(fs::exists(fresh));
  EXPECT_FALSE(fs::exists(fresh.string() + ".part"));
}

TEST_F(DataPathEnv, WritableGameFolderKeepsItsOwnFiles)
{
  WriteAll(dir_ / "game/meshes/ostrel_highscore_level1.txt", "1\n1\nab");
  setenv("XDG_DATA_HOME", (dir_ / "user").c_str(), 1);
  // The paths below are relative, so the test has to stand in the game folder. The working
  // directory belongs to the whole process and must be restored before TearDown deletes the folder
  // under it.
  const fs::path cwd = fs::current_path();
  fs::current_path(dir_ / "game");
  EXPECT_EQ(VXDataWritePath("./meshes/ostrel_highscore_level1.txt"), "./meshes/ostrel_highscore_level1.txt");
  // The level 2 table exists in neither place, and the read path is still the game's own.
  EXPECT_EQ(VXDataReadPath("./meshes/ostrel_highscore_level2.txt"), "./meshes/ostrel_highscore_level2.txt");
  // A folder the game folder lacks is not a read-only copy: the writer reports its failure.
  EXPECT_EQ(VXDataWritePath("./missing/x.txt"), "./missing/x.txt");
  fs::current_path(cwd);
  // Asking for paths alone must not create the player's folder when the game folder is writable.
  EXPECT_FALSE(fs::exists(dir_ / "user"));
}

TEST_F(DataPathEnv, ReadOnlyGameFolderWritesToThePlayersFolder)
{
  if (geteuid() == 0) GTEST_SKIP() << "root writes everywhere; tests/install/run-read-only covers this";
  WriteAll(dir_ / "game/meshes/ostrel_highscore_level1.txt", "1\n1\nab");
  // Only the folder loses its write bit; the table keeps its own. Creating or renaming a file
  // needs write permission on the folder, so the table could not be replaced here.
  fs::permissions(dir_ / "game/meshes", fs::perms::owner_write, fs::perm_options::remove);
  setenv("XDG_DATA_HOME", (dir_ / "user").c_str(), 1);
  const fs::path cwd = fs::current_path();
  fs::current_path(dir_ / "game");
  const std::string user = (dir_ / "user/tembral/meshes/ostrel_highscore_level1.txt").string();
  // The order of these four checks matters. Before any copy exists, reading goes to the shipped
  // file; asking for the write path makes the copy, as the unchanged bytes show; from then on
  // reading goes to the copy.
  EXPECT_EQ(VXDataReadPath("./meshes/ostrel_highscore_level1.txt"), "./meshes/ostrel_highscore_level1.txt");
  EXPECT_EQ(VXDataWritePath("./meshes/ostrel_highscore_level1.txt"), user);
  EXPECT_EQ(ReadAll(user), "1\n1\nab");
  EXPECT_EQ(VXDataReadPath("./meshes/ostrel_highscore_level1.txt"), user);
  fs::current_path(cwd);
  // Without the write bit TearDown could not delete the table inside this folder.
  fs::permissions(dir_ / "game/meshes", fs::perms::owner_write, fs::perm_options::add);
}

}  // namespace

namespace {

// Follows links, and gives 0 when there is nothing to look at. The mask drops the file type and
// keeps the permission, set-id and sticky bits.
mode_t ModeOf(const fs::path& path)
{
  struct stat st;
  return stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

TEST_F(DataPathEnv, ReplaceWritesTheBytesAndKeepsTheMode)
{
  const fs::path file = dir_ / "table.txt";
  VXDataWriteReport report;
  ASSERT_TRUE(VXDataReplaceFile(file, "first", &report));
  EXPECT_EQ(ReadAll(file), "first");
  EXPECT_EQ(ModeOf(file), 0600u) << "a new file is the player's alone";
  // 0640 differs from the 0600 of a new file, so a replacement that forgot the old mode would
  // show.
  chmod(file.c_str(), 0640);
  ASSERT_TRUE(VXDataReplaceFile(file, std::string(100000, 'x') + "end"));
  EXPECT_EQ(ReadAll(file).size(), 100003u);
  EXPECT_EQ(ModeOf(file), 0640u);
  ASSERT_TRUE(VXDataReplaceFile(file, ""));
  EXPECT_EQ(ReadAll(file), "");
  // The one entry is the table itself, so no temporary stayed behind. It also shows that the table
  // still exists, which the empty text from ReadAll could not.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
}

TEST_F(DataPathEnv, ReplaceTakesTheLinksPlaceAndLeavesItsTarget)
{
  const fs::path target = dir_ / "elsewhere.txt", link = dir_ / "table.txt";
  WriteAll(target, "not the game's");
  // Again a mode other than 0600, so that the check at the end can tell a carried-over mode from
  // the default.
  chmod(target.c_str(), 0644);
  fs::create_symlink(target, link);
  ASSERT_TRUE(VXDataReplaceFile(link, "new"));
  EXPECT_EQ(ReadAll(target), "not the game's");
  EXPECT_FALSE(fs::is_symlink(link));
  EXPECT_EQ(ReadAll(link), "new");
  // ModeOf follows links, but the check above has shown that this is no longer one, so the mode is
  // the new file's own.
  EXPECT_EQ(ModeOf(link), 0644u) << "the mode of the file the link stood for";
}

TEST_F(DataPathEnv, ReplaceRemovesOnlyItsOwnStaleTemporaries)
{
  const fs::path file = dir_ / "table.txt";
  WriteAll(file, "old");
  const fs::path outsider = dir_ / "outsider.txt";
  WriteAll(outsider, "keep");
  // Left by killed saves: removed. Others that look alike are not the game's to remove.
  for (const char* name : {"table.txt.new-a1B2c3", "table.txt.new-zzzzzz"}) WriteAll(dir_ / name, "stale");
  // Each name misses the pattern in one way: five characters after "new-" instead of six, another
  // table's name, or a different suffix.
  const char* kept[] = {"table.txt.new-short", "other.txt.new-a1B2c3", "table.txt.part"};
  for (const char* name : kept) WriteAll(dir_ / name, "keep");
  // "dir123" and "link12" do have six characters, so these two match by name and only their type
  // spares them.
  fs::create_directory(dir_ / "table.txt.new-dir123");
  fs::create_symlink(outsider, dir_ / "table.txt.new-link12");
  ASSERT_TRUE(VXDataReplaceFile(file, "new"));
  EXPECT_EQ(ReadAll(file), "new");
  EXPECT_FALSE(fs::exists(dir_ / "table.txt.new-a1B2c3"));
  EXPECT_FALSE(fs::exists(dir_ / "table.txt.new-zzzzzz"));
  for (const char* name : kept) EXPECT_EQ(ReadAll(dir_ / name), "keep") << name;
  EXPECT_TRUE(fs::is_directory(dir_ / "table.txt.new-dir123"));
  EXPECT_TRUE(fs::is_symlink(dir_ / "table.txt.new-link12"));
  EXPECT_EQ(ReadAll(outsider), "keep");
}

TEST_F(DataPathEnv, ReplaceThatFailsSaysWhereAndLeavesTheFile)
{
  const fs::path missingFolder = dir_ / "no/such/table.txt";
  VXDataWriteReport report;
  EXPECT_FALSE(VXDataReplaceFile(missingFolder, "x", &report));
  EXPECT_STREQ(report.failedStep, "creating the temporary file");
  // The parent folder is missing and is not made here, unlike in VXDataPrepareUserCopy.
  EXPECT_EQ(report.error, ENOENT);
  const fs::path folderInTheWay = dir_ / "table.txt";
  // A file cannot be renamed over a folder, so this failure comes after the temporary was made.
  // The count at the end shows that it was removed again: the folder is the one entry left.
  fs::create_directory(folderInTheWay);
  EXPECT_FALSE(VXDataReplaceFile(folderInTheWay, "x", &report));
  EXPECT_STREQ(report.failedStep, "renaming");
  EXPECT_TRUE(fs::is_directory(folderInTheWay));
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
}

TEST_F(DataPathEnv, WholeFileReadsOnlyRegularFilesWithinTheLimit)
{
  WriteAll(dir_ / "chart.txt", "1|2.5");
  // One byte over the limit of 4096 used below.
  WriteAll(dir_ / "big.txt", std::string(4097, 'x'));
  fs::create_directory(dir_ / "folder");
  // A plain open of a FIFO for reading waits for a writer, and none comes here, so a blocking open
  // would hang the test.
  ASSERT_EQ(mkfifo((dir_ / "fifo").c_str(), 0600), 0);
  // This device never reaches an end, so the type has to be what rejects it; reading on would
  // report it as too large.
  fs::create_symlink("/dev/zero", dir_ / "zero");
  fs::create_symlink(dir_ / "chart.txt", dir_ / "link");
  const struct
  {
    const char* name;
    VXDataReadResult result;
    const char* bytes;
  } cases[] = {
      {"chart.txt", VX_DATA_READ_OK, "1|2.5"},  {"link", VX_DATA_READ_OK, "1|2.5"},
      {"missing", VX_DATA_READ_MISSING, ""},    {"chart.txt/x", VX_DATA_READ_MISSING, ""},
      {"folder", VX_DATA_READ_NOT_REGULAR, ""}, {"fifo", VX_DATA_READ_NOT_REGULAR, ""},
      {"zero", VX_DATA_READ_NOT_REGULAR, ""},   {"big.txt", VX_DATA_READ_TOO_LARGE, ""},
  };
  for (const auto& c : cases) {
    // Filled beforehand so that the failing cases show the output being cleared, not just left
    // untouched.
    std::string out = "left over";
    EXPECT_EQ(VXDataReadWholeFile(dir_ / c.name, 4096, &out), c.result) << c.name;
    EXPECT_EQ(out, c.bytes) << c.name;
  }
  EXPECT_EQ(VXDataReadResultText(VX_DATA_READ_TOO_LARGE, 0), "it is larger than 64 MiB");
  EXPECT_EQ(VXDataReadResultText(VX_DATA_READ_NOT_REGULAR, 0), "it is not a regular file");
}

TEST_F(DataPathEnv, FolderLockKeepsOutAnotherProcessAndNestsInOne)
{
  const fs::path file = dir_ / "table.txt";
  // Whether another process could take the folder's lock now.
  const auto otherCanLock = [&] {
    // The child opens the folder itself because flock belongs to the open file, not the process: a
    // descriptor inherited from the parent would share the parent's lock and prove nothing.
    const pid_t child = fork();
    if (child == 0) {
      const int fd = open(dir_.c_str(), O_RDONLY | O_DIRECTORY);
      // LOCK_NB answers at once instead of waiting for the parent, which is itself waiting for the
      // child. _exit ends the child without running the test program's exit handlers, and its lock
      // goes with it.
      _exit(flock(fd, LOCK_EX | LOCK_NB) == 0 ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
  };
  EXPECT_TRUE(otherCanLock());
  {
    VXDataFolderLock lock(file.string());
    EXPECT_TRUE(lock.locked());
    EXPECT_FALSE(otherCanLock());
    // A replace inside takes the same lock again (another spelling of the folder) and
    // does not wait for itself.
    EXPECT_TRUE(VXDataReplaceFile((dir_ / "." / "table.txt").string(), "merged"));
    // The inner lock has ended by now, and its release must not have given up the outer one.
    EXPECT_FALSE(otherCanLock());
  }
  EXPECT_TRUE(otherCanLock());
  // A folder that does not exist cannot be locked, and the object reports this through locked().
  EXPECT_FALSE(VXDataFolderLock((dir_ / "no/such/x").string()).locked());
}

}  // namespace

namespace {

// A shipped table of 4,000 entries (57 KB) and a tutorial chart of 5,000 notes: both far more
// than the 32 KiB left on the player's disk.
std::string ShippedTable()
{
  std::string text;
  // The first line of each entry counts down from 1000000 to 996001. Newlines go between entries,
  // with none after the last.
  for (int k = 0; k < 4000; ++k) text += (k ? "\n" : "") + std::to_string(1000000 - k) + "\n38\nabcd";
  return text;
}

std::string ShippedChart()
{
  std::string text;
  // For k = 7 the line is "2|1.750000": the first number cycles from 1 to 6, and to_string writes
  // six decimals.
  for (int k = 0; k < 5000; ++k)
    text += (k ? "\n" : "") + std::to_string(1 + k % 6) + "|" + std::to_string(k * 0.25);
  return text;
}

TEST_F(DataPathEnv, ShippedCopyOnAFullDiskIsWholeOrAbsent)
{
  TinyDisk disk(dir_ / "user", 32 << 10);
  SKIP_UNLESS_MOUNTED(disk);
  for (const std::string& shipped : {ShippedTable(), ShippedChart()}) {
    // If the text fitted on the disk, the copy would succeed and the checks below would test
    // nothing.
    ASSERT_GT(shipped.size(), 32u << 10);
    WriteAll(dir_ / "game/shipped.txt", shipped);
    const fs::path copy = disk.at / "tembral/meshes/copy.txt";
    VXDataPrepareUserCopy(dir_ / "game/shipped.txt", copy);
    // file_size throws for a missing file, but the message is built only when the check fails, and
    // then the copy exists.
    EXPECT_FALSE(fs::exists(copy)) << "a copy cut at " << fs::file_size(copy) << " of " << shipped.size()
                                   << " bytes";
    EXPECT_EQ(std::distance(fs::directory_iterator(copy.parent_path()), fs::directory_iterator()), 0)
        << "a temporary file was left";
    // Room again: the next write makes the whole copy.
    ASSERT_TRUE(disk.Resize(1 << 20));
    VXDataPrepareUserCopy(dir_ / "game/shipped.txt", copy);
    EXPECT_EQ(ReadAll(copy), shipped);
    // Removing the copy and shrinking the disk gives the second text the same start as the first.
    fs::remove(copy);
    ASSERT_TRUE(disk.Resize(32 << 10));
  }
}

// Whatever stands at the name a copy was once made under, the copy is made and nothing else
// is touched: not a link's target, not a folder.
TEST_F(DataPathEnv, PlantedLinkOrFolderBesideTheCopyIsLeftAlone)
{
  const fs::path shipped = dir_ / "game/shipped.txt", victim = dir_ / "victim.txt";
  WriteAll(shipped, "90\n12\nanna");
  for (const char* planted : {"link", "folder", "fifo"}) {
    SCOPED_TRACE(planted);
    const fs::path copy = dir_ / "user" / planted / "table.txt";
    fs::create_directories(copy.parent_path());
    // Written anew on each pass, so damage from one kind of obstacle cannot carry over to the
    // next.
    WriteAll(victim, "the player's own file");
    const std::string part = copy.string() + ".part";
    const std::string kind = planted;
    if (kind == "link") {
      // Writing to this name through the link would overwrite the victim.
      fs::create_symlink(victim, part);
    } else if (kind == "folder") {
      fs::create_directory(part);
    } else {
      ASSERT_EQ(mkfifo(part.c_str(), 0600), 0);
    }
    VXDataPrepareUserCopy(shipped, copy);
    EXPECT_EQ(ReadAll(copy), "90\n12\nanna");
    EXPECT_FALSE(fs::is_symlink(copy));
    EXPECT_EQ(ReadAll(victim), "the player's own file");
    // symlink_status looks at the planted entry itself and does not follow the link.
    EXPECT_TRUE(fs::exists(fs::symlink_status(part)));
  }
}

}  // namespace
