// The play clock locked to the music as heard: how it follows the heard position (slew, wait,
// catch up, never back), and that without a device it is the frame clock to the bit.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "audio/AudioFixtures.h"
#include "audio/MusicClock.h"
#include "audio/SoundSystem.h"
#include "platform/snd.h"

using audiotest::TempDir;
using audiotest::WriteSound;

namespace {

struct FollowCase
{
  const char* name;
  double clock, target, frameTime;
  double step;  // expected
};

void PrintTo(const FollowCase& c, std::ostream* out) { *out << c.name; }

class MusicClockFollowCases : public ::testing::TestWithParam<FollowCase>
{};

TEST_P(MusicClockFollowCases, StepsTowardsTheMusic)
{
  const FollowCase& c = GetParam();
  EXPECT_NEAR(MusicClockFollow(c.clock, c.target, c.frameTime), c.step, 1e-12);
}

constexpr double F = 1.0 / 60.0;

INSTANTIATE_TEST_SUITE_P(
    Cases, MusicClockFollowCases,
    ::testing::Values(
        // On the music: the frame's own time.
        FollowCase{"on_time", 10.0, 10.0 + F, F, F},
        // A little behind or ahead: the difference goes at frameTime / 0.25 s a frame.
        FollowCase{"slightly_behind", 10.0, 10.0 + F + 0.01, F, F + 0.01 * F / 0.25},
        FollowCase{"slightly_ahead", 10.0, 10.0 + F - 0.01, F, F - 0.01 * F / 0.25},
        // A long frame (a quarter second or more) takes the whole difference.
        FollowCase{"long_frame", 10.0, 10.5 + 0.02, 0.5, 0.52},
        // Far behind (the clock missed a stretch): up to three frames' worth a frame, so no
        // note leaps over the hit zone; a long frame's worth may take all of it.
        FollowCase{"far_behind", 10.0, 10.5, F, 3 * F},
        FollowCase{"far_behind_long_frame", 10.0, 10.5, 0.25, 0.5},
        // Far ahead: the music starts later or stalled; the clock waits, never steps back.
        FollowCase{"far_ahead_waits", 10.0, 9.7, F, 0.0},
        FollowCase{"far_ahead_creeps", 10.0, 10.005, 0.2, 0.005},
        FollowCase{"song_not_heard_yet", 3.05, 3.0 - 0.04, F, 0.0}));

// A listener's position sampled at 60 frames a second, with a device's callback jitter of up to
// 2 ms and the music starting 40 ms after the notes expect it: within two seconds the clock sits on
// the music to a millisecond, and it never goes back.
TEST(MusicClock, SettlesOnJitteryMusicAndNeverStepsBack)
{
  std::srand(7);
  double clock = 0.0, music = -0.040, maxLateError = 0.0;
  for (int frame = 0; frame < 600; ++frame) {
    music += F;
    const double jitter = ((std::rand() % 2001) - 1000) * 2e-6;
    const double step = MusicClockFollow(clock, music + jitter, F);
    ASSERT_GE(step, 0.0) << frame;
    clock += step;
    if (frame >= 120) maxLateError = std::fmax(maxLateError, std::fabs(clock - music));
  }
  EXPECT_LT(maxLateError, 0.001);
}

// Without a device the mixer runs on the frame clock: the step is the frame time exactly, the
// "heard" position is the mixed one, and the log stays quiet unless asked for.
TEST(MusicClock, WithoutADeviceTheStepIsTheFrameTimeToTheBit)
{
  snd::ConfigureHost(true, nullptr);
  testing::internal::CaptureStdout();
  if (systemInstance_) SoundSystemRelease();
  ASSERT_TRUE(SoundSystemCreate());
  TempDir dir;
  ASSERT_TRUE(WriteSound(dir.File("song.wav"), 48000, 2, 48000 * 3, [](int, int) { return 0.25; }));
  Sound song = SoundLoad(dir.File("song.wav").c_str());
  Channel channel = SoundPlay(song);
  MusicClock music;
  MusicClockStart(&music, channel, 3.0);
  double clock = 3.0;
  const float frames[] = {1.0f / 60.0f, 0.0123f, 0.1f, 1.0f / 144.0f, 0.0f, 0.25f};
  for (float dt : frames) {
    const double step = MusicClockStep(&music, clock, dt);
    EXPECT_EQ(step, (double)dt);
    EXPECT_EQ((float)step, dt);
    clock += step;
    snd::SystemAdvanceClock(systemInstance_, dt);
    snd::SystemUpdate(systemInstance_);
  }
  double heard = -1.0;
  bool onDevice = true;
  ASSERT_EQ(ChannelGetHeardPosition(channel, &heard, &onDevice), 0);
  EXPECT_FALSE(onDevice);
  unsigned ms = 0;
  ChannelGetPosition(channel, &ms);
  EXPECT_NEAR(heard, ms / 1000.0, 0.001);
  SoundRelease(song);
  SoundSystemRelease();
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(out.find("Clock:"), std::string::npos) << out;
}

// The offset the player sets reaches the sound layer, is kept across a new system, is limited
// to a second either way, and ignores a value that is no number.
TEST(MusicClock, TheAudioOffsetIsKeptLimitedAndReachesTheSoundLayer)
{
  snd::ConfigureHost(true, nullptr);
  testing::internal::CaptureStdout();
  if (systemInstance_) SoundSystemRelease();
  SoundSetAudioOffsetMs(180.0);
  ASSERT_TRUE(SoundSystemCreate());
  EXPECT_EQ(snd::SystemOutputOffsetMs(systemInstance_), 180.0);
  SoundSetAudioOffsetMs(-25.5);
  EXPECT_EQ(SoundGetAudioOffsetMs(), -25.5);
  EXPECT_EQ(snd::SystemOutputOffsetMs(systemInstance_), -25.5);
  SoundSetAudioOffsetMs(5000.0);
  EXPECT_EQ(SoundGetAudioOffsetMs(), 1000.0);
  SoundSetAudioOffsetMs(-5000.0);
  EXPECT_EQ(SoundGetAudioOffsetMs(), -1000.0);
  SoundSetAudioOffsetMs(std::nan(""));
  EXPECT_EQ(SoundGetAudioOffsetMs(), -1000.0);
  EXPECT_EQ(snd::SystemSetOutputOffsetMs(systemInstance_, 1000.5), snd::ERR_INVALID_PARAM);
  EXPECT_EQ(snd::SystemSetOutputOffsetMs(systemInstance_, INFINITY), snd::ERR_INVALID_PARAM);
  EXPECT_EQ(snd::SystemOutputOffsetMs(systemInstance_), -1000.0);
  EXPECT_FALSE(SoundHasDevice());
  EXPECT_EQ(SoundOutputLatencyMs(), 0.0);
  SoundSetAudioOffsetMs(0.0);
  SoundSystemRelease();
  testing::internal::GetCapturedStdout();
}

TEST(MusicClock, DeviceBufferSizesOutsideTheRangeAreRefused)
{
  EXPECT_EQ(snd::ConfigureDeviceBuffer(snd::DEVICE_BUFFER_FRAMES_MIN - 1), snd::ERR_INVALID_PARAM);
  EXPECT_EQ(snd::ConfigureDeviceBuffer(snd::DEVICE_BUFFER_FRAMES_MAX + 1), snd::ERR_INVALID_PARAM);
  EXPECT_EQ(snd::ConfigureDeviceBuffer(snd::DEVICE_BUFFER_FRAMES_MAX), snd::RESULT_OK);
  EXPECT_EQ(snd::ConfigureDeviceBuffer(0), snd::RESULT_OK);  // back to the game's own
}

}  // namespace
