// The name entry's keys: typing, stepping from the step letter without wrapping, the slot
// cycle, several keys in one frame, and Enter saving the run into the file of the first
// level flag that is set (or nowhere), with the name and slot kept for the next visit.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "engine/GameStateManager.h"
#include "engine/VXInput.h"
#include "engine/engine_test_util.h"
#include "play/Scoring.h"
#include "play/play_test_util.h"
#include "private_mounts.h"
#include "scores/HighScoreStore.h"
#include "scores/NameEntry.h"
#include "scores/scores_test_util.h"

namespace fs = std::filesystem;

namespace {

// A graphics device under the screen, which makes its fonts for the client size in Update.
struct NameEntryFixture : GraphicsDevice
{
  void SetUp() override
  {
    GraphicsDevice::SetUp();
    NameEntryLoad();
    ResetPlayGlobals();
    gGameStateCurr = gGameStateNext = STATE_NAME_ENTRY;
    for (int slot = 0; slot < 4; ++slot) sNameLetters[slot] = sNameStepLetters[slot] = 'a';
    sNameSlot = 0;
  }
  void TearDown() override
  {
    NameEntryUnload();
    GraphicsDevice::TearDown();
  }
  // One frame with these keys down, then one with none, so the next keys trigger again.
  static void Frame(const std::vector<uint8_t>& down)
  {
    KeyFrame();
    for (uint8_t k : down) VXInputKeyDown(k);
    NameEntryUpdate();
    KeyFrame();
    NameEntryUpdate();
  }
  static std::string Shown()
  {
    std::string s;
    for (int letter : sNameLetters) s += (char)letter;
    return s;
  }
};

struct KeyCase
{
  const char* name;
  std::vector<std::vector<uint8_t>> frames;  // the keys down in each frame
  const char* shown;                         // the four letters afterwards
  int slot;
};

void PrintTo(const KeyCase& c, std::ostream* out) { *out << c.name; }

const KeyCase kKeyCases[] = {
    {"TypingSetsTheShownLetter", {{'M'}}, "maaa", 0},
    {"TypedLetterIsNotTheStepLetter", {{'M'}, {VK_UP}}, "baaa", 0},
    {"UpAndDownStep", {{VK_UP}, {VK_UP}, {VK_UP}, {VK_DOWN}}, "caaa", 0},
    {"DownStopsAtA", {{VK_DOWN}, {VK_DOWN}}, "aaaa", 0},
    {"UpStopsAtZ", std::vector<std::vector<uint8_t>>(30, {VK_UP}), "zaaa", 0},
    {"SpaceMovesToTheNextSlot", {{VK_SPACE}, {'Q'}, {VK_SPACE}, {VK_UP}}, "aqba", 2},
    {"SpaceFromTheLastSlotGoesToTheFirst",
     {{VK_SPACE}, {VK_SPACE}, {VK_SPACE}, {VK_SPACE}, {'K'}},
     "kaaa",
     0},
    {"FirstLetterInTheAlphabetWins", {{'Z', 'B', 'Y'}}, "baaa", 0},
    {"UpInTheSameFrameOverridesTyping", {{'A', VK_UP}}, "baaa", 0},
    {"TypeThenSpaceInOneFrame", {{'R', VK_SPACE}, {'S'}}, "rsaa", 1},
    {"UpAndDownInOneFrameStepBack", {{VK_UP}, {VK_UP, VK_DOWN}}, "baaa", 0},
    {"ShiftMakesNoDifference", {{VK_SHIFT, 'G'}}, "gaaa", 0},
};

class NameEntryKeys : public NameEntryFixture, public ::testing::WithParamInterface<KeyCase>
{};

TEST_P(NameEntryKeys, ShowTheLetters)
{
  const KeyCase& c = GetParam();
  for (const std::vector<uint8_t>& keys : c.frames) Frame(keys);
  EXPECT_EQ(Shown(), c.shown);
  EXPECT_EQ(sNameSlot, c.slot);
  EXPECT_EQ(gGameStateNext, STATE_NAME_ENTRY);  // only Enter leaves
}

INSTANTIATE_TEST_SUITE_P(Cases, NameEntryKeys, ::testing::ValuesIn(kKeyCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(NameEntryFixture, HeldKeyActsOnce)
{
  KeyFrame({VK_UP});
  NameEntryUpdate();
  for (int k = 0; k < 5; ++k) {
    KeyFrame({VK_UP});
    NameEntryUpdate();
  }
  EXPECT_EQ(Shown(), "baaa");
}

TEST_F(NameEntryFixture, EscapeDoesNothing)
{
  Frame({VK_ESCAPE});
  EXPECT_EQ(gGameStateNext, STATE_NAME_ENTRY);
}

struct FlagCase
{
  const char* name;
  uint8_t flags[3];
  int savedLevel;  // 0: nothing saved
};

void PrintTo(const FlagCase& c, std::ostream* out) { *out << c.name; }

class NameEntrySave : public NameEntryFixture, public ::testing::WithParamInterface<FlagCase>
{};

TEST_P(NameEntrySave, EnterSavesIntoTheFirstFlaggedLevel)
{
  const FlagCase& c = GetParam();
  GameDataDir dir;
  ScopedWorkingDir inside(dir.path);
  gLevel1Played = c.flags[0];
  gLevel2Played = c.flags[1];
  gLevel3Played = c.flags[2];
  gScore = 3000000000u;  // beyond the signed 32-bit range
  gMaxCombo = 162;
  Frame({'T'});
  Frame({VK_SPACE});
  Frame({'O'});
  Frame({VK_SPACE});
  Frame({'P'});
  Frame({VK_RETURN});
  EXPECT_EQ(gGameStateNext, STATE_HIGHSCORE);
  EXPECT_EQ(gNewHighScoreEntry.score, "3000000000");
  EXPECT_EQ(gNewHighScoreEntry.combo, "162");
  EXPECT_EQ(gNewHighScoreEntry.name, "topa");
  for (int level = 1; level <= 3; ++level) {
    SCOPED_TRACE(level);
    if (level == c.savedLevel)
      EXPECT_EQ(ReadBytes(dir.LevelFile(level)), "3000000000\n162\ntopa");
    else
      EXPECT_FALSE(fs::exists(dir.LevelFile(level)));
  }
}

INSTANTIATE_TEST_SUITE_P(Flags, NameEntrySave,
                         ::testing::Values(FlagCase{"Level1", {1, 0, 0}, 1}, FlagCase{"Level2", {0, 1, 0}, 2},
                                           FlagCase{"Level3", {0, 0, 1}, 3},
                                           FlagCase{"FirstSetFlagWins", {0, 1, 1}, 2},
                                           FlagCase{"Level1BeforeLevel3", {1, 0, 1}, 1},
                                           FlagCase{"NoFlagSavesNothing", {0, 0, 0}, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(NameEntryFixture, NameAndSlotSurviveTheNextVisit)
{
  GameDataDir dir;
  ScopedWorkingDir inside(dir.path);
  gLevel1Played = 1;
  Frame({VK_SPACE});
  Frame({VK_SPACE});
  Frame({VK_UP});
  Frame({VK_UP});
  Frame({VK_RETURN});
  NameEntryFree();
  EXPECT_EQ(sNameBlinkTimer, 0.0f);
  EXPECT_FALSE(sNameBlinkOn);
  NameEntryInit();
  gGameStateNext = STATE_NAME_ENTRY;
  EXPECT_EQ(Shown(), "aaca");
  EXPECT_EQ(sNameSlot, 2);
  Frame({VK_UP});  // steps on from the kept step letter
  EXPECT_EQ(Shown(), "aada");
  Frame({VK_RETURN});
  EXPECT_EQ(ReadBytes(dir.LevelFile(1)), "0\n0\naaca\n0\n0\naada");
  NameEntryFree();
}

// An installed game (its folder read-only) on a player's disk that is full: the save fails and
// says so, and leaves no copy that would stand for the shipped table. With room again, the
// next save makes the copy and keeps every shipped entry beside the new one.
TEST_F(NameEntryFixture, AFailedCopyKeepsTheShippedEntriesForTheNextSave)
{
  GameDataDir dir;
  const std::string shipped = "900\n9\nship\n800\n8\nship\n700\n7\nship";
  WriteBytes(dir.LevelFile(1), shipped);
  ReadOnlyView readOnly(dir.path / "meshes");
  SKIP_UNLESS_MOUNTED(readOnly);
  TinyDisk disk(dir.path / "user", 64 << 10);
  SKIP_UNLESS_MOUNTED(disk);
  {
    std::ofstream filler(disk.at / "filler", std::ios::binary);
    const std::string block(4096, 'x');
    while (filler.write(block.data(), block.size())) {}
  }
  const char* xdg = std::getenv("XDG_DATA_HOME");
  const std::string savedXdg = xdg ? xdg : "";
  setenv("XDG_DATA_HOME", disk.at.c_str(), 1);
  ScopedWorkingDir inside(dir.path);
  const fs::path copy = disk.at / "tembral/meshes/ostrel_highscore_level1.txt";
  gLevel1Played = true;
  gScore = 850;
  gMaxCombo = 5;
  ::testing::internal::CaptureStdout();
  Frame({VK_RETURN});
  const std::string out = ::testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("not saved"), std::string::npos) << out;
  EXPECT_EQ(out.find("Create new highscore file!"), std::string::npos) << out;
  EXPECT_FALSE(fs::exists(copy)) << "a copy of " << fs::file_size(copy)
                                 << " bytes stands for the shipped table";

  fs::remove(disk.at / "filler");
  NameEntryInit();
  gScore = 750;
  Frame({VK_RETURN});
  xdg ? (void)setenv("XDG_DATA_HOME", savedXdg.c_str(), 1) : (void)unsetenv("XDG_DATA_HOME");
  EXPECT_EQ(ReadBytes(copy), "900\n9\nship\n800\n8\nship\n750\n5\naaaa\n700\n7\nship");
  EXPECT_EQ(ReadBytes(dir.LevelFile(1)), shipped);
  NameEntryFree();
}

}  // namespace
