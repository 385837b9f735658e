// Where the game writes: its own folder where it can, else the player's data folder, which
// starts from the shipped file. (The whole path on a read-only installed copy is run by
// tests/install/run-read-only.)
#include <gtest/gtest.h>
#include <sys/stat.h>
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

namespace fs = std::filesystem;

namespace {

std::string ReadAll(const fs::path& path)
{
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void WriteAll(const fs::path& path, const std::string& text)
{
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

TEST(DataPath, ChoiceOfFolder)
{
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

class DataPathEnv : public ::testing::Test
{
protected:
  void SetUp() override
  {
    for (const char* name : {"XDG_DATA_HOME", "HOME"}) {
      const char* v = std::getenv(name);
      saved_.emplace_back(name, v ? std::optional<std::string>(v) : std::nullopt);
    }
    dir_ = fs::temp_directory_path() / ("tembral-datapath-" + std::to_string(getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override
  {
    for (auto& [name, value] : saved_)
      value ? (void)setenv(name, value->c_str(), 1) : (void)unsetenv(name);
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
  setenv("XDG_DATA_HOME", "relative/ignored", 1);
  EXPECT_EQ(VXDataUserFolder(), "/home/p/.local/share/tembral");
  unsetenv("XDG_DATA_HOME");
  EXPECT_EQ(VXDataUserFolder(), "/home/p/.local/share/tembral");
  unsetenv("HOME");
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
  const fs::path cwd = fs::current_path();
  fs::current_path(dir_ / "game");
  EXPECT_EQ(VXDataWritePath("./meshes/ostrel_highscore_level1.txt"), "./meshes/ostrel_highscore_level1.txt");
  EXPECT_EQ(VXDataReadPath("./meshes/ostrel_highscore_level2.txt"), "./meshes/ostrel_highscore_level2.txt");
  // A folder the game folder lacks is not a read-only copy: the writer reports its failure.
  EXPECT_EQ(VXDataWritePath("./missing/x.txt"), "./missing/x.txt");
  fs::current_path(cwd);
  EXPECT_FALSE(fs::exists(dir_ / "user"));
}

TEST_F(DataPathEnv, ReadOnlyGameFolderWritesToThePlayersFolder)
{
  if (geteuid() == 0) GTEST_SKIP() << "root writes everywhere; tests/install/run-read-only covers this";
  WriteAll(dir_ / "game/meshes/ostrel_highscore_level1.txt", "1\n1\nab");
  fs::permissions(dir_ / "game/meshes", fs::perms::owner_write, fs::perm_options::remove);
  setenv("XDG_DATA_HOME", (dir_ / "user").c_str(), 1);
  const fs::path cwd = fs::current_path();
  fs::current_path(dir_ / "game");
  const std::string user = (dir_ / "user/tembral/meshes/ostrel_highscore_level1.txt").string();
  EXPECT_EQ(VXDataReadPath("./meshes/ostrel_highscore_level1.txt"), "./meshes/ostrel_highscore_level1.txt");
  EXPECT_EQ(VXDataWritePath("./meshes/ostrel_highscore_level1.txt"), user);
  EXPECT_EQ(ReadAll(user), "1\n1\nab");
  EXPECT_EQ(VXDataReadPath("./meshes/ostrel_highscore_level1.txt"), user);
  fs::current_path(cwd);
  fs::permissions(dir_ / "game/meshes", fs::perms::owner_write, fs::perm_options::add);
}

}  // namespace
