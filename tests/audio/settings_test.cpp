// The three adjusters, each with no key, one key and both keys in one frame.
#include <gtest/gtest.h>

#include "audio/Settings.h"
#include "engine/VXInput.h"

namespace {

// Each parameterised case writes its starting values into the settings globals, stages one frame
// of arrow keys, calls one adjuster and compares what the globals hold afterwards. The globals
// outlive a test, so each case sets up the state it needs first. The input is cleared before
// staging and again after the checks, which keeps a pressed key from reaching the next test.
enum Keys
{
  NONE = 0,
  LEFT = 1,
  RIGHT = 2,
  // The bits of LEFT and RIGHT together (1 | 2), so both tests in PressThisFrame succeed.
  BOTH = 3
};

void PressThisFrame(int keys)
{
  VXInputReset();
  if (keys & LEFT) VXInputKeyDown(VK_LEFT);
  if (keys & RIGHT) VXInputKeyDown(VK_RIGHT);
}

struct VolumeCase
{
  int level;
  bool soundOn;
  int keys;
  int levelAfter;
  bool soundOnAfter;
};

// GoogleTest finds this by argument-dependent lookup and prints the case with it instead of its
// raw bytes.
void PrintTo(const VolumeCase& c, std::ostream* out) { *out << "level " << c.level << " keys " << c.keys; }

class SettingsVolume : public ::testing::TestWithParam<VolumeCase>
{};

TEST_P(SettingsVolume, Adjusts)
{
  const VolumeCase& p = GetParam();
  gVolumeLevel = p.level;
  gSoundOn = p.soundOn;
  PressThisFrame(p.keys);
  SettingsAdjustVolume();
  EXPECT_EQ(gVolumeLevel, p.levelAfter);
  EXPECT_EQ(gSoundOn, p.soundOnAfter);
  VXInputReset();
}

// The BOTH rows fix the order, right before left: 10 stays at its cap of 10, then drops to 9,
// where left first would end at 10. From 0 it goes up to 1 and back to 0, with the sound off
// again. The NONE row shows that the sound flag follows the level even without a key: level 4
// turns it on.
INSTANTIATE_TEST_SUITE_P(
    Keys, SettingsVolume,
    ::testing::Values(VolumeCase{10, true, RIGHT, 10, true}, VolumeCase{5, true, RIGHT, 6, true},
                      VolumeCase{5, true, LEFT, 4, true}, VolumeCase{1, true, LEFT, 0, false},
                      VolumeCase{0, false, LEFT, 0, false}, VolumeCase{0, false, RIGHT, 1, true},
                      VolumeCase{10, true, BOTH, 9, true}, VolumeCase{5, true, BOTH, 5, true},
                      VolumeCase{0, false, BOTH, 0, false}, VolumeCase{4, false, NONE, 4, true}));

struct FlagCase
{
  bool before;
  int keys;
  bool after;
};

void PrintTo(const FlagCase& c, std::ostream* out)
{
  *out << (c.before ? "on" : "off") << " keys " << c.keys;
}

class SettingsGuideline : public ::testing::TestWithParam<FlagCase>
{};

TEST_P(SettingsGuideline, Adjusts)
{
  gGuidelineOn = GetParam().before;
  PressThisFrame(GetParam().keys);
  SettingsAdjustGuideline();
  EXPECT_EQ(gGuidelineOn, GetParam().after);
  VXInputReset();
}

// Right switches off and left switches on. With both keys left has the last word, so the result is
// on from either start.
INSTANTIATE_TEST_SUITE_P(Keys, SettingsGuideline,
                         ::testing::Values(FlagCase{true, RIGHT, false}, FlagCase{false, LEFT, true},
                                           FlagCase{false, BOTH, true}, FlagCase{true, BOTH, true},
                                           FlagCase{false, NONE, false}));

class SettingsFullScreen : public ::testing::TestWithParam<FlagCase>
{};

TEST_P(SettingsFullScreen, AdjustsAndReturnsTheChoice)
{
  gFullScreenOn = GetParam().before;
  PressThisFrame(GetParam().keys);
  EXPECT_EQ(SettingsAdjustFullScreen(), GetParam().after);
  EXPECT_EQ(gFullScreenOn, GetParam().after);
  VXInputReset();
}

// Here BOTH ends off from either start, the opposite of the guideline: right has the last word.
INSTANTIATE_TEST_SUITE_P(Keys, SettingsFullScreen,
                         ::testing::Values(FlagCase{true, RIGHT, false}, FlagCase{false, LEFT, true},
                                           FlagCase{true, BOTH, false}, FlagCase{false, BOTH, false},
                                           FlagCase{true, NONE, true}));

// Read during static initialisation, before any test has changed them.
const int sStartVolumeLevel = gVolumeLevel;
const bool sStartSoundOn = gSoundOn;
const float sStartSoundVolume = gSoundVolume;
const bool sStartGuidelineOn = gGuidelineOn;
const bool sStartFullScreenOn = gFullScreenOn;

// Comparing the saved copies, not the live globals, lets this pass in whatever order the tests
// run.
TEST(Settings, StartValues)
{
  EXPECT_EQ(sStartVolumeLevel, 10);
  EXPECT_TRUE(sStartSoundOn);
  EXPECT_EQ(sStartSoundVolume, 3.0f);
  EXPECT_TRUE(sStartGuidelineOn);
  EXPECT_TRUE(sStartFullScreenOn);
}

}  // namespace
