// The six tone paths, and loading them: missing files leave null slots and print their lines.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "audio/audio_test_util.h"
#include "audio/MenuTones.h"
#include "platform/snd.h"

namespace {

TEST(MenuTones, PathsAreToneOneToSix)
{
  for (int i = 0; i < MENU_TONE_NUM; ++i)
    EXPECT_EQ(MenuTonePath(i), "./assets/menu/start_screen_menu/tone" + std::to_string(i + 1) + ".wav");
}

// Runs in a folder of its own so that the relative paths find only the tones made here.
TEST(MenuTones, LoadFillsEachSlotAndReleaseEmptiesThem)
{
  audiotest::TempDir dir;
  std::filesystem::path old = std::filesystem::current_path();
  std::filesystem::create_directories(dir.path / "assets/menu/start_screen_menu");
  std::filesystem::current_path(dir.path);
  for (int i : {0, 1, 2, 4, 5})  // tone4.wav is missing
    ASSERT_TRUE(audiotest::WriteSound(MenuTonePath(i), 48000, 1, 480, [](int, int) { return 0.1; }));

  snd::ConfigureHost(true, nullptr);
  testing::internal::CaptureStdout();
  Sound tones[MENU_TONE_NUM];
  MenuTonesLoad(tones);
  std::string out = testing::internal::GetCapturedStdout();
  std::filesystem::current_path(old);

  for (int i = 0; i < MENU_TONE_NUM; ++i) EXPECT_EQ((bool)tones[i], i != 3) << i;
  EXPECT_NE(out.find("File: ./assets/menu/start_screen_menu/tone1.wav loaded\n"), std::string::npos);
  EXPECT_NE(out.find(std::string("FMOD error! (5): ") + SoundErrorText(5) +
                     "\nFile not loaded: ./assets/menu/start_screen_menu/tone4.wav"
                     "File: ./assets/menu/start_screen_menu/tone5.wav loaded\n"),
            std::string::npos);
  char name[32];
  ASSERT_EQ(SoundGetName(tones[5], name, sizeof name), 0);
  EXPECT_STREQ(name, "tone6.wav");

  Sound kept = tones[0];
  MenuTonesRelease(tones);
  for (const Sound& t : tones) EXPECT_FALSE(t);
  EXPECT_NE(SoundRelease(kept), 0);  // released for good
  testing::internal::CaptureStdout();
  SoundSystemRelease();
  testing::internal::GetCapturedStdout();
}

}  // namespace
