// The sound layer on the headless mixer: playback, pause, position, handles, volume,
// stealing, decoding, sharing of decoded data and the spectrum.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "audio/audio_test_util.h"
#include "platform/snd.h"
#include "platform/snd_decode.h"
#include "platform/snd_spectrum.h"

using audiotest::Sine;
using audiotest::TempDir;
using audiotest::WriteSound;

namespace {

// A long sound holds its first second while it is loaded, and each channel playing it a
// window of at most a mebibyte; a short one is held whole, in memory sized to it.
constexpr uint64_t STEREO_HEAD_BYTES = 48000ull * 2 * sizeof(int16_t);
constexpr uint64_t WINDOW_BYTES_MAX = 1ull << 20;
void ExpectHeldWhole(uint64_t bytes, uint64_t frames, int channels)
{
  const uint64_t exact = frames * channels * sizeof(int16_t);
  EXPECT_GE(bytes, exact);
  EXPECT_LE(bytes, exact + exact / 50 + 8192) << "more than the sound needs";
}

// Runs the sound layer through its public calls on a host set up without a device, so a test
// decides how much time passes and reads back the exact samples. The fixture holds one system and
// one temporary folder per test. Tests write a sound file there, load and play it, move time with
// Advance or Mix, and then check handles, positions, samples or counters. Advance and Mix both
// consume frames from the playing channels, so their order and sizes decide the positions expected
// later. Separate tests at the end drive the resampler alone, without a system.
class SndLayer : public ::testing::Test
{
protected:
  void SetUp() override
  {
    // The host must be configured before the system is created on it. 100 is the channel count
    // that the stealing test fills.
    snd::ConfigureHost(true, nullptr);
    ASSERT_EQ(snd::SystemCreate(&sys), snd::RESULT_OK);
    ASSERT_EQ(snd::SystemInit(sys, 100, 0), snd::RESULT_OK);
  }
  // Runs even after a test left early through an ASSERT, so tests need not release their sounds or
  // stop their channels. It also covers release while a worker is still decoding.
  void TearDown() override { EXPECT_EQ(snd::SystemRelease(sys), snd::RESULT_OK); }

  // Checks with EXPECT because an ASSERT returns without a value and compiles only in void
  // functions. A failed load is reported with its path and the test goes on with whatever handle
  // the call left.
  snd::SoundHandle Load(const std::string& path)
  {
    snd::SoundHandle s;
    EXPECT_EQ(snd::SystemCreateSound(sys, path.c_str(), 0, &s), snd::RESULT_OK) << path;
    return s;
  }
  // A constant stereo sound: every sample equals level / 32768.
  snd::SoundHandle LoadConstant(const char* name, int level, int frames)
  {
    std::string path = dir.File(name);
    // Dividing by 32768 makes the level come back as the same 16-bit number, so level 1000 is
    // heard as 1000 and tests can compare samples for equality.
    EXPECT_TRUE(WriteSound(path, 48000, 2, frames, [&](int, int) { return level / 32768.0; }));
    return Load(path);
  }
  snd::ChannelHandle Play(snd::SoundHandle s)
  {
    snd::ChannelHandle c;
    EXPECT_EQ(snd::SystemPlaySound(sys, s, false, &c), snd::RESULT_OK);
    return c;
  }
  // Plays one game frame: the clock moves first and the update then ends the frame. Advance(0) is
  // therefore meaningful, as it moves no channel but lets the end-of-frame clean-up run. An ASSERT
  // here leaves only this helper; the calling test continues.
  void Advance(double seconds)
  {
    ASSERT_EQ(snd::SystemAdvanceClock(sys, seconds), snd::RESULT_OK);
    ASSERT_EQ(snd::SystemUpdate(sys), snd::RESULT_OK);
  }
  // Returns interleaved stereo, so left of frame i is at 2 * i and right at 2 * i + 1. Mixing also
  // moves the channels on: Mix(480) costs every playing channel 10 ms.
  std::vector<int16_t> Mix(int frames)
  {
    std::vector<int16_t> out((size_t)frames * 2);
    EXPECT_EQ(snd::SystemMix(sys, out.data(), frames), snd::RESULT_OK);
    return out;
  }
  unsigned Position(snd::ChannelHandle c)
  {
    // An unlikely start value makes a call that reports success without writing a position show up
    // in the comparison.
    unsigned ms = 12345678;
    EXPECT_EQ(snd::ChannelGetPosition(sys, c, &ms), snd::RESULT_OK);
    return ms;
  }

  TempDir dir;
  snd::System* sys = nullptr;
};

TEST_F(SndLayer, TwoPlaysOfOneSoundOverlap)
{
  snd::SoundHandle s = LoadConstant("c.wav", 1000, 48000);
  snd::ChannelHandle a = Play(s);
  std::vector<int16_t> first = Mix(480);
  EXPECT_EQ(first[0], 1000);
  // The second play starts 480 frames after the first. After the next 480 frames the first has
  // played 960 frames (20 ms) and the second 480 (10 ms), and each summed sample is 1000 + 1000.
  snd::ChannelHandle b = Play(s);
  EXPECT_NE(a.id, b.id);
  std::vector<int16_t> both = Mix(480);
  for (int16_t v : both) ASSERT_EQ(v, 2000);
  EXPECT_EQ(Position(a), 20u);
  EXPECT_EQ(Position(b), 10u);
}

TEST_F(SndLayer, PlaysOnceThenTheHandleGoesStale)
{
  snd::SoundHandle s = LoadConstant("c.wav", 1000, 4800);  // 100 ms
  snd::ChannelHandle c = Play(s);
  // 0.099 s is 4752 of the 4800 frames, so 48 are left. The next 0.002 s asks for 96 and runs past
  // the end.
  Advance(0.099);
  bool playing = false;
  EXPECT_EQ(snd::ChannelIsPlaying(sys, c, &playing), snd::RESULT_OK);
  Advance(0.002);
  EXPECT_EQ(snd::ChannelIsPlaying(sys, c, &playing), snd::ERR_INVALID_HANDLE);
  EXPECT_FALSE(playing);
  EXPECT_EQ(snd::ChannelStop(sys, c), snd::ERR_INVALID_HANDLE);  // harmless
  std::vector<int16_t> after = Mix(64);
  for (int16_t v : after) ASSERT_EQ(v, 0);  // no loop
}

TEST_F(SndLayer, PauseHoldsThePositionAndSilencesTheChannel)
{
  // Three seconds leave ample room for the 1.75 s of clock time below, so a stale handle can't
  // come from the sound ending.
  snd::ChannelHandle c = Play(LoadConstant("c.wav", 1000, 48000 * 3));
  Advance(0.5);
  ASSERT_EQ(snd::ChannelSetPaused(sys, c, true), snd::RESULT_OK);
  bool paused = false;
  EXPECT_EQ(snd::ChannelGetPaused(sys, c, &paused), snd::RESULT_OK);
  EXPECT_TRUE(paused);
  // If paused time counted, the position would read 1500 here and the final check 1750 instead of
  // 750.
  Advance(1.0);
  EXPECT_EQ(Position(c), 500u);
  for (int16_t v : Mix(256)) ASSERT_EQ(v, 0);
  ASSERT_EQ(snd::ChannelSetPaused(sys, c, false), snd::RESULT_OK);
  Advance(0.25);
  EXPECT_EQ(Position(c), 750u);  // the 256 frames mixed while paused played nothing
}

TEST_F(SndLayer, StartedPausedWaitsForTheGame)
{
  snd::SoundHandle s = LoadConstant("c.wav", 1000, 48000);
  snd::ChannelHandle c;
  ASSERT_EQ(snd::SystemPlaySound(sys, s, true, &c), snd::RESULT_OK);
  Advance(0.2);
  EXPECT_EQ(Position(c), 0u);
}

TEST_F(SndLayer, PositionRoundTripsToTheMillisecond)
{
  snd::ChannelHandle c = Play(LoadConstant("c.wav", 1000, 48000 * 20));
  // A millisecond is exactly 48 frames at 48000 Hz, so each value maps to a whole frame and back
  // without rounding. 19999 is the last whole millisecond inside this 20 s sound.
  for (unsigned ms : {0u, 1u, 7u, 999u, 1000u, 12345u, 19999u}) {
    ASSERT_EQ(snd::ChannelSetPosition(sys, c, ms), snd::RESULT_OK) << ms;
    EXPECT_EQ(Position(c), ms);
  }
  ASSERT_EQ(snd::ChannelSetPosition(sys, c, 4000), snd::RESULT_OK);
  // The length itself is already out of range: valid positions are strictly below 20000.
  EXPECT_EQ(snd::ChannelSetPosition(sys, c, 20000), snd::ERR_INVALID_POSITION);
  EXPECT_EQ(Position(c), 4000u);  // a refused position changes nothing
  Advance(1.0 / 60.0 * 6);
  EXPECT_EQ(Position(c), 4100u);
}

TEST_F(SndLayer, TheFrameClockMixesExactlyTheElapsedFrames)
{
  // 600 frames of 1/60 s are 480000 frames in all, whatever the rounding of each frame.
  snd::ChannelHandle c = Play(LoadConstant("c.wav", 1000, 48000 * 10));
  // One step is 800 frames, but 1/60 has no exact binary form. 599 steps make 479200 frames, or
  // 9983.33 ms, reported rounded down. One frame lost or gained through accumulated rounding would
  // shift the end of the sound away from step 600.
  for (int i = 0; i < 599; ++i) Advance(1.0 / 60.0);
  EXPECT_EQ(Position(c), 9983u);
  Advance(1.0 / 60.0);
  bool playing = true;
  EXPECT_EQ(snd::ChannelIsPlaying(sys, c, &playing), snd::ERR_INVALID_HANDLE);  // just ended

  c = Play(LoadConstant("d.wav", 1000, 48000 * 10));
  for (int i = 0; i < 7; ++i) Advance(0.1);
  EXPECT_EQ(Position(c), 700u);
  // A refused time must be caught before it reaches the running total, since a NaN added to it
  // would spoil every later frame count.
  EXPECT_EQ(snd::SystemAdvanceClock(sys, -1.0), snd::ERR_INVALID_PARAM);
  EXPECT_EQ(snd::SystemAdvanceClock(sys, NAN), snd::ERR_INVALID_PARAM);
}

TEST_F(SndLayer, ASoundThatEndsWithTheMixEndsInThatMixWhateverItsWorker)
{
  // A sound long enough for a worker of its own, mixed to its very last frame in one step
  // while its worker is slow to mark it complete (as on a busy machine): its channel has
  // ended after that mix, as when the worker is quick, never one frame later.
  constexpr int FRAMES = 48000 + 9600;
  for (int delayMs : {0, 60}) {
    // Set before the load, because loading is what starts the worker that has to see the delay.
    snd::DelayDecodeFinishForTests(delayMs);
    // Each round gets a file of its own. With one shared name the second round could reuse samples
    // already decoded and never meet the slow worker.
    const std::string name = "end" + std::to_string(delayMs) + ".wav";
    snd::SoundHandle sound = LoadConstant(name.c_str(), 1000, FRAMES);
    snd::ChannelHandle channel = Play(sound);
    // 57600 frames are 1.2 s, so this single step reaches exactly the last frame and leaves
    // nothing for a later mix to discover.
    Advance((double)FRAMES / snd::SAMPLE_RATE);
    bool playing = true;
    EXPECT_EQ(snd::ChannelIsPlaying(sys, channel, &playing), snd::ERR_INVALID_HANDLE)
        << "with the worker " << delayMs << " ms late, the sound still plays after its last frame";
    EXPECT_EQ(snd::SoundRelease(sys, sound), snd::RESULT_OK);
  }
  // The delay belongs to no particular system, so left on it would carry over into later tests in
  // the same process.
  snd::DelayDecodeFinishForTests(0);
}

TEST_F(SndLayer, ALongFrameMixesItsLastSecondAndTheChannelsSkipTheRest)
{
  snd::SoundHandle s = LoadConstant("c.wav", 1000, 48000 * 10);
  snd::ChannelHandle playing = Play(s);
  snd::ChannelHandle paused = Play(s);
  ASSERT_EQ(snd::ChannelSetPaused(sys, paused, true), snd::RESULT_OK);
  // Of the 2.5 s only the last second is mixed; the playing channel jumps over the other 1.5 s,
  // yet its position counts all of it. The paused channel must take no part in the jump.
  Advance(2.5);
  EXPECT_EQ(Position(playing), 2500u);
  EXPECT_EQ(Position(paused), 0u);
  // 3.0004 s is 144019.2 frames and 0.0004 s is 19.2. With the 120000 before them the total is
  // 264038.4 frames, or 5500.8 ms, read as 5500. The fractions have to be carried over the skip.
  Advance(3.0004);  // the rounding of the whole clock still holds after a skip
  Advance(0.0004);
  EXPECT_EQ(Position(playing), 5500u);
  std::vector<int16_t> out = Mix(1);
  EXPECT_EQ(out[0], 1000);  // it plays on from there

  // A frame of a day and more ends at once: the sound is over, the paused one waits.
  Advance(100000.0);
  bool on = true;
  EXPECT_EQ(snd::ChannelIsPlaying(sys, playing, &on), snd::ERR_INVALID_HANDLE);
  EXPECT_EQ(Position(paused), 0u);
  // A finite time is accepted even when its frame count exceeds any integer type, while infinity
  // is refused. The play after it shows that the clock was left in a usable state.
  Advance(1e300);
  EXPECT_EQ(snd::SystemAdvanceClock(sys, INFINITY), snd::ERR_INVALID_PARAM);
  snd::ChannelHandle fresh = Play(s);  // the clock still counts frames right
  Advance(0.25);
  EXPECT_EQ(Position(fresh), 250u);
}

TEST_F(SndLayer, AStoppedChannelsHandleDoesNothing)
{
  snd::SoundHandle s = LoadConstant("c.wav", 1000, 48000 * 2);
  snd::ChannelHandle old = Play(s);
  ASSERT_EQ(snd::ChannelStop(sys, old), snd::RESULT_OK);
  snd::ChannelHandle fresh = Play(s);  // takes the same channel slot, a new generation
  ASSERT_NE(old.id, fresh.id);
  // Moves the new playback off zero, so that a stale ChannelSetPosition to 0 reaching it would be
  // noticed.
  Advance(0.1);

  float volume = -1;
  bool flag = false;
  unsigned ms = 0;
  float bands[64];
  // Each setter uses a value that would visibly alter the new playback if it got through: volume 0
  // would silence it, pausing would stop it and position 0 would rewind it. The checks after this
  // block look for those effects.
  EXPECT_EQ(snd::ChannelSetVolume(sys, old, 0.0f), snd::ERR_INVALID_HANDLE);
  EXPECT_EQ(snd::ChannelGetVolume(sys, old, &volume), snd::ERR_INVALID_HANDLE);
  EXPECT_EQ(snd::ChannelSetPaused(sys, old, true), snd::ERR_INVALID_HANDLE);
  EXPECT_EQ(snd::ChannelGetPaused(sys, old, &flag), snd::ERR_INVALID_HANDLE);
  EXPECT_EQ(snd::ChannelSetPosition(sys, old, 0), snd::ERR_INVALID_HANDLE);
  EXPECT_EQ(snd::ChannelGetPosition(sys, old, &ms), snd::ERR_INVALID_HANDLE);
  EXPECT_EQ(snd::ChannelGetSpectrum(sys, old, bands, 64, 0, snd::WINDOW_HAMMING), snd::ERR_INVALID_HANDLE);
  EXPECT_EQ(snd::ChannelStop(sys, old), snd::ERR_INVALID_HANDLE);

  // The new playback on that slot is untouched.
  EXPECT_EQ(snd::ChannelGetVolume(sys, fresh, &volume), snd::RESULT_OK);
  EXPECT_EQ(volume, 1.0f);
  EXPECT_EQ(snd::ChannelGetPaused(sys, fresh, &flag), snd::RESULT_OK);
  EXPECT_FALSE(flag);
  EXPECT_EQ(Position(fresh), 100u);
  // Comes last because mixing moves the channel and would disturb the position check before it.
  EXPECT_EQ(Mix(1)[0], 1000);
}

TEST_F(SndLayer, NullAndForeignHandlesAreRefused)
{
  // A default-made handle is the null handle, and it tests false.
  snd::ChannelHandle null;
  EXPECT_EQ(snd::ChannelStop(sys, null), snd::ERR_INVALID_HANDLE);
  EXPECT_EQ(snd::ChannelSetVolume(sys, null, 1.0f), snd::ERR_INVALID_HANDLE);
  // An id with every bit set must be rejected by range before it is used to look up a channel.
  EXPECT_EQ(snd::ChannelStop(sys, snd::ChannelHandle{0xFFFFFFFFu}), snd::ERR_INVALID_HANDLE);
  snd::ChannelHandle c;
  EXPECT_EQ(snd::SystemPlaySound(sys, snd::SoundHandle{}, false, &c), snd::ERR_INVALID_HANDLE);
  // A refused play must not leave the caller with a handle that looks usable.
  EXPECT_FALSE(c);
  char name[16] = "x";
  EXPECT_EQ(snd::SoundGetName(sys, snd::SoundHandle{}, name, sizeof name), snd::ERR_INVALID_HANDLE);
  // On failure the name buffer keeps what the caller put there.
  EXPECT_STREQ(name, "x");
  EXPECT_EQ(snd::SoundRelease(sys, snd::SoundHandle{}), snd::ERR_INVALID_HANDLE);
}

TEST_F(SndLayer, ReleasingASoundStopsItsChannelsAndStalesItsHandle)
{
  snd::SoundHandle s = LoadConstant("c.wav", 1000, 48000);
  snd::ChannelHandle c = Play(s);
  // The release has to end the channel as well, since the channel reads the sound's samples.
  // Afterwards both old handles are refused and the mix is silent.
  ASSERT_EQ(snd::SoundRelease(sys, s), snd::RESULT_OK);
  EXPECT_EQ(snd::ChannelStop(sys, c), snd::ERR_INVALID_HANDLE);
  EXPECT_EQ(snd::SoundRelease(sys, s), snd::ERR_INVALID_HANDLE);
  EXPECT_EQ(snd::SystemPlaySound(sys, s, false, &c), snd::ERR_INVALID_HANDLE);
  for (int16_t v : Mix(64)) ASSERT_EQ(v, 0);
}

struct VolumeCase
{
  float set;
  // The value the getter must return after clamping, compared for exact equality.
  float stored;
};

// GoogleTest finds this by argument type and uses it to name a failing case; without it the struct
// would be printed as raw bytes.
void PrintTo(const VolumeCase& c, std::ostream* out) { *out << "set " << c.set; }

class SndVolume : public SndLayer, public ::testing::WithParamInterface<VolumeCase>
{};

TEST_P(SndVolume, IsClampedToZeroToOne)
{
  snd::ChannelHandle c = Play(LoadConstant("c.wav", 20000, 4800));
  ASSERT_EQ(snd::ChannelSetVolume(sys, c, GetParam().set), snd::RESULT_OK);
  // Lies outside 0 to 1, so it can't be mistaken for a clamped result.
  float v = -5;
  ASSERT_EQ(snd::ChannelGetVolume(sys, c, &v), snd::RESULT_OK);
  EXPECT_EQ(v, GetParam().stored);
  // Set to 3 the sample stays 20000 and does not become 60000; set to 0.5 it is 10000. This shows
  // that the stored volume is also the one the mixer applies.
  EXPECT_EQ(Mix(1)[0], (int16_t)std::nearbyint(20000 * GetParam().stored));  // never amplified
}

// NaN compares false against both limits, so an ordinary pair of comparisons could let it through;
// it has to end as silence.
INSTANTIATE_TEST_SUITE_P(Volumes, SndVolume,
                         ::testing::Values(VolumeCase{3.0f, 1.0f}, VolumeCase{1.0f, 1.0f},
                                           VolumeCase{0.5f, 0.5f}, VolumeCase{0.0f, 0.0f},
                                           VolumeCase{-1.0f, 0.0f}, VolumeCase{NAN, 0.0f}));

TEST_F(SndLayer, TheMixIsClampedNotWrapped)
{
  snd::SoundHandle up = LoadConstant("up.wav", 30000, 4800);
  snd::ChannelHandle a = Play(up);
  snd::ChannelHandle b = Play(up);
  // 30000 + 30000 is 60000. Cut down to 16 bits it would wrap to -5536, a loud click, where
  // clamping gives 32767.
  EXPECT_EQ(Mix(1)[0], 32767);
  // Both positive plays must stop first, or they would cancel the two negative ones and the sum
  // would be 0.
  snd::ChannelStop(sys, a);
  snd::ChannelStop(sys, b);
  snd::SoundHandle down = LoadConstant("down.wav", -30000, 4800);
  Play(down);
  Play(down);
  // Reads the right side this time, so both sides and both limits are covered.
  EXPECT_EQ(Mix(1)[1], -32768);
}

TEST_F(SndLayer, AllChannelsBusyTheLongestPlayingGivesWay)
{
  snd::SoundHandle s = LoadConstant("c.wav", 10, 48000);
  std::vector<snd::ChannelHandle> chans;
  // Starting the channels 1 ms apart gives each a distinct age, which makes the longest playing
  // one unambiguous. The sound lasts a second, so none ends by itself.
  for (int i = 0; i < 100; ++i) {
    chans.push_back(Play(s));
    Advance(0.001);
  }
  snd::ChannelHandle extra = Play(s);
  ASSERT_TRUE(extra);
  EXPECT_EQ(Position(extra), 0u);
  EXPECT_EQ(snd::ChannelStop(sys, chans[0]), snd::ERR_INVALID_HANDLE);  // the oldest went
  // Channel i began after i ms and the loop ran 100 ms, so it stands at 100 - i: 99 for the second
  // channel, 1 for the last. Index 0 is left out because its handle is stale.
  for (int i = 1; i < 100; ++i) EXPECT_EQ(Position(chans[i]), (unsigned)(100 - i)) << i;
  int count = 0;
  snd::ChannelInfo infos[snd::CHANNEL_NUM_MAX];
  ASSERT_EQ(snd::SystemGetPlaying(sys, infos, snd::CHANNEL_NUM_MAX, &count), snd::RESULT_OK);
  // The extra play replaced a channel and added none, so the count stays at the limit given to
  // SystemInit.
  EXPECT_EQ(count, 100);
}

TEST_F(SndLayer, DecodedDataIsSharedBetweenLoadsOfOneFile)
{
  std::string path = dir.File("song.wav");
  ASSERT_TRUE(WriteSound(path, 48000, 2, 4800, [](int i, int) { return Sine(440, 48000, i, 0.5); }));
  snd::SoundHandle a = Load(path);
  // The cache has to recognise the file behind the path and not the text of the path. The two
  // loads still get separate handles, each released on its own.
  snd::SoundHandle b = Load(dir.path.string() + "/./song.wav");  // another spelling
  EXPECT_NE(a.id, b.id);
  EXPECT_EQ(snd::SystemDecodeCount(sys), 1u);
  ASSERT_EQ(snd::SoundRelease(sys, a), snd::RESULT_OK);
  ASSERT_EQ(snd::SoundRelease(sys, b), snd::RESULT_OK);
  // Both handles are gone by now, but a sound this short keeps its samples after the last release,
  // so the decode count doesn't rise.
  snd::SoundHandle again = Load(path);  // a state entered again
  EXPECT_EQ(snd::SystemDecodeCount(sys), 1u);
  char name[64];
  ASSERT_EQ(snd::SoundGetName(sys, again, name, sizeof name), snd::RESULT_OK);
  EXPECT_STREQ(name, "song.wav");

  // A file that changed is decoded anew; the playing copy stays intact.
  snd::ChannelHandle c = Play(again);
  // The new content is 200 ms against 100 ms before, so the length tells which copy a handle
  // refers to. The old copy has to outlive the change because a channel is playing it.
  ASSERT_TRUE(WriteSound(path, 48000, 2, 9600, [](int, int) { return 0.25; }));
  snd::SoundHandle changed = Load(path);
  EXPECT_EQ(snd::SystemDecodeCount(sys), 2u);
  unsigned ms = 0;
  ASSERT_EQ(snd::SoundGetLength(sys, changed, &ms), snd::RESULT_OK);
  EXPECT_EQ(ms, 200u);
  ASSERT_EQ(snd::SoundGetLength(sys, again, &ms), snd::RESULT_OK);
  EXPECT_EQ(ms, 100u);
  EXPECT_EQ(Position(c), 0u);
}

TEST_F(SndLayer, LoadFailuresGiveTheirCodes)
{
  // Starts non-null, so the check after the failed load proves that the call cleared the handle.
  snd::SoundHandle s{77};
  EXPECT_EQ(snd::SystemCreateSound(sys, dir.File("missing.wav").c_str(), 0, &s), snd::ERR_FILE_NOT_FOUND);
  EXPECT_FALSE(s);
  // A directory exists but can't be opened as a sound; it counts as not found and not as a bad
  // format.
  EXPECT_EQ(snd::SystemCreateSound(sys, dir.path.c_str(), 0, &s), snd::ERR_FILE_NOT_FOUND);
  std::string junk = dir.File("junk.wav");
  FILE* f = std::fopen(junk.c_str(), "wb");
  std::fputs("this is not a sound file at all, just text", f);
  std::fclose(f);
  EXPECT_EQ(snd::SystemCreateSound(sys, junk.c_str(), 0, &s), snd::ERR_FORMAT);
  std::string empty = dir.File("empty.wav");
  // A valid header with zero frames differs from junk: the format is readable, but there is
  // nothing to play.
  ASSERT_TRUE(WriteSound(empty, 48000, 2, 0, [](int, int) { return 0.0; }));
  EXPECT_EQ(snd::SystemCreateSound(sys, empty.c_str(), 0, &s), snd::ERR_FILE_EMPTY);
  EXPECT_EQ(snd::SystemCreateSound(sys, nullptr, 0, &s), snd::ERR_INVALID_PARAM);
  EXPECT_FALSE(s);
}

TEST_F(SndLayer, OtherRatesAreResampledAndMonoPlaysOnBothSides)
{
  std::string path = dir.File("mono44.wav");
  // One second at 44100 Hz must still last one second after conversion, and the tone must keep its
  // pitch. Played unconverted at 48000 Hz it would be shorter and higher, failing both checks
  // below.
  ASSERT_TRUE(WriteSound(path, 44100, 1, 44100, [](int i, int) { return Sine(1125, 44100, i, 0.5); }));
  snd::SoundHandle s = Load(path);
  unsigned ms = 0;
  ASSERT_EQ(snd::SoundGetLength(sys, s, &ms), snd::RESULT_OK);
  EXPECT_EQ(ms, 1000u);
  snd::ChannelHandle c = Play(s);
  Advance(0.5);
  float bands[64];
  ASSERT_EQ(snd::ChannelGetSpectrum(sys, c, bands, 64, 0, snd::WINDOW_HAMMING), snd::RESULT_OK);
  EXPECT_NEAR(bands[3], 0.5, 0.02);  // 1125 Hz = band 3 of 375 Hz, amplitude kept
  for (int k = 0; k < 64; ++k) {
    // The Hamming window spreads a tone into the bands beside it, so 2 and 4 are exempt. All other
    // bands must be nearly empty.
    if (k < 2 || k > 4) {
      EXPECT_LT(bands[k], 0.01) << k;
    }
  }
  std::vector<int16_t> out = Mix(32);
  // The file has one channel, so left and right must be the same sample.
  for (int i = 0; i < 32; ++i) ASSERT_EQ(out[2 * i], out[2 * i + 1]);
}

// Songs longer than a second decode on a worker thread, in blocks; what is heard is what a
// whole decode gives, block boundaries and resampling included.
struct LongSoundCase
{
  int rate;
  int channels;
  // Counted at the file's own rate. The cases all last more than a second, which is what sends
  // them to the worker.
  int frames;
};

void PrintTo(const LongSoundCase& c, std::ostream* out)
{
  *out << c.rate << " Hz, " << c.channels << " channels";
}

class SndLongSound : public SndLayer, public ::testing::WithParamInterface<LongSoundCase>
{};

TEST_P(SndLongSound, PlaysAsItsWholeDecode)
{
  const LongSoundCase& p = GetParam();
  std::string path = dir.File("long.wav");
  // Left carries 440 Hz and right 550 Hz, each with its own higher partial, so swapped channels or
  // a misplaced block would not match. The peak of 0.6 stays clear of clipping.
  ASSERT_TRUE(WriteSound(path, p.rate, p.channels, p.frames, [&](int i, int c) {
    return Sine(440.0 + 110 * c, p.rate, i, 0.4) + 0.2 * std::sin(i * 0.37 * (c + 1));
  }));
  snd::DecodedSound whole;
  // The reference: the same file decoded in one go at the mixer's rate.
  ASSERT_EQ(snd::DecodeFile(path.c_str(), snd::SAMPLE_RATE, &whole), snd::RESULT_OK);
  // Files with two or more channels come out as stereo and mono stays mono. The comparison below
  // then reads the one mono sample for both sides.
  const int keep = p.channels >= 2 ? 2 : 1;
  ASSERT_EQ(whole.channels, keep);
  Play(Load(path));
  // Mixed straight after the load, with no wait for the worker. The mixer must wait for samples
  // that are not ready, as silence in their place would fail the comparison. The 100 extra frames
  // check for silence after the end.
  std::vector<int16_t> mix = Mix((int)whole.frames + 100);
  for (uint32_t j = 0; j < whole.frames; ++j)
    for (int c = 0; c < 2; ++c)
      ASSERT_EQ(mix[2 * j + c], whole.pcm[(size_t)j * keep + (keep == 2 ? c : 0)]) << "frame " << j;
  for (uint32_t j = whole.frames; j < whole.frames + 100; ++j) ASSERT_EQ(mix[2 * j], 0);
}

// The 48000 Hz cases need no resampling, the others do, and the last has more channels than the
// mixer plays.
INSTANTIATE_TEST_SUITE_P(Formats, SndLongSound,
                         ::testing::Values(LongSoundCase{48000, 2, 48000 * 3},
                                           LongSoundCase{44100, 2, 44100 * 3},
                                           LongSoundCase{22050, 1, 22050 * 4},
                                           LongSoundCase{48000, 4, 48000 * 2}));

TEST_F(SndLayer, PositionLengthAndSpectrumWaitForTheDecoder)
{
  std::string path = dir.File("song.wav");
  ASSERT_TRUE(WriteSound(path, 44100, 2, 44100 * 20, [](int i, int) { return Sine(1125, 44100, i, 0.5); }));
  snd::SoundHandle s = Load(path);
  unsigned ms = 0;
  ASSERT_EQ(snd::SoundGetLength(sys, s, &ms), snd::RESULT_OK);  // at once, however far it got
  EXPECT_EQ(ms, 20000u);
  snd::SoundHandle again = Load(path);  // shares the samples
  snd::ChannelHandle c = Play(again);
  // Jumps almost to the end right after loading, where the worker may not have arrived. The range
  // check can use the known length, but the samples there must be waited for before they are mixed
  // or analysed.
  ASSERT_EQ(snd::ChannelSetPosition(sys, c, 19000), snd::RESULT_OK);
  EXPECT_EQ(snd::ChannelSetPosition(sys, c, 20000), snd::ERR_INVALID_POSITION);
  Advance(0.5);
  EXPECT_EQ(Position(c), 19500u);
  float bands[64];
  ASSERT_EQ(snd::ChannelGetSpectrum(sys, c, bands, 64, 0, snd::WINDOW_HAMMING), snd::RESULT_OK);
  EXPECT_NEAR(bands[3], 0.5, 0.02);
}

TEST_F(SndLayer, ALongSoundIsFreedAtItsLastReleaseAShortOneStays)
{
  std::string longPath = dir.File("long.wav"), shortPath = dir.File("short.wav");
  ASSERT_TRUE(WriteSound(longPath, 48000, 2, 48000 * 12, [](int, int) { return 0.1; }));
  ASSERT_TRUE(WriteSound(shortPath, 48000, 1, 24000, [](int, int) { return 0.1; }));
  snd::SoundHandle a = Load(longPath);
  snd::SoundHandle b = Load(longPath);
  ASSERT_EQ(snd::SoundWaitDecoded(sys, a), snd::RESULT_OK);
  const uint64_t songBytes = STEREO_HEAD_BYTES;  // streamed: its first second
  EXPECT_EQ(snd::SystemSampleBytes(sys), songBytes);
  ASSERT_EQ(snd::SoundRelease(sys, a), snd::RESULT_OK);
  EXPECT_EQ(snd::SystemSampleBytes(sys), songBytes);  // b still plays it
  ASSERT_EQ(snd::SoundRelease(sys, b), snd::RESULT_OK);
  snd::SoundHandle next = Load(longPath);  // the next state's Load, in the same frame
  EXPECT_EQ(snd::SystemDecodeCount(sys), 1u);
  ASSERT_EQ(snd::SoundRelease(sys, next), snd::RESULT_OK);
  EXPECT_EQ(snd::SystemSampleBytes(sys), songBytes);
  Advance(0);  // the frame ends
  EXPECT_EQ(snd::SystemSampleBytes(sys), 0u);

  snd::SoundHandle tone = Load(shortPath);
  ASSERT_EQ(snd::SoundRelease(sys, tone), snd::RESULT_OK);
  ExpectHeldWhole(snd::SystemSampleBytes(sys), 24000, 1);  // kept for the next menu
  Advance(0);
  Load(shortPath);
  Load(longPath);
  EXPECT_EQ(snd::SystemDecodeCount(sys), 3u);  // the song twice, the tone once
}

TEST_F(SndLayer, ASoundDecodedOnPlayHoldsNothingUntilItPlaysAndThenSoundsTheSame)
{
  std::string path = dir.File("preview.wav");
  ASSERT_TRUE(
      WriteSound(path, 48000, 2, 48000 * 12, [](int f, int c) { return c ? 0.25 : (f % 100) / 400.0; }));
  snd::SoundHandle now = Load(path);
  ASSERT_EQ(snd::SoundWaitDecoded(sys, now), snd::RESULT_OK);
  snd::ChannelHandle reference = Play(now);
  const std::vector<int16_t> expected = Mix(4800);
  ASSERT_EQ(snd::ChannelStop(sys, reference), snd::RESULT_OK);
  ASSERT_EQ(snd::SoundRelease(sys, now), snd::RESULT_OK);
  Advance(0);  // the long sound goes at the frame's end
  ASSERT_EQ(snd::SystemSampleBytes(sys), 0u);

  snd::SoundHandle later;
  ASSERT_EQ(snd::SystemCreateSound(sys, path.c_str(), snd::MODE_DECODE_ON_PLAY, &later), snd::RESULT_OK);
  Advance(0.5);
  EXPECT_EQ(snd::SystemSampleBytes(sys), 0u);  // checked at load, nothing decoded
  snd::ChannelHandle c = Play(later);
  EXPECT_EQ(Mix(4800), expected);
  ASSERT_EQ(snd::SoundWaitDecoded(sys, later), snd::RESULT_OK);
  EXPECT_GT(snd::SystemSampleBytes(sys), STEREO_HEAD_BYTES);
  EXPECT_LE(snd::SystemSampleBytes(sys), STEREO_HEAD_BYTES + WINDOW_BYTES_MAX);
  // Stopped, and held only by that load: its samples go, and the next play sounds the same.
  ASSERT_EQ(snd::ChannelStop(sys, c), snd::RESULT_OK);
  Advance(0);
  EXPECT_EQ(snd::SystemSampleBytes(sys), 0u);
  Play(later);
  EXPECT_EQ(Mix(4800), expected);

  // A default load of a file waiting for its first play begins the decoding; so does asking
  // the length. A file that is no sound is refused at the load either way.
  std::string other = dir.File("other.wav");
  ASSERT_TRUE(WriteSound(other, 48000, 1, 48000 * 2, [](int, int) { return 0.1; }));
  snd::SoundHandle waiting, level;
  ASSERT_EQ(snd::SystemCreateSound(sys, other.c_str(), snd::MODE_DECODE_ON_PLAY, &waiting), snd::RESULT_OK);
  ASSERT_EQ(snd::SystemCreateSound(sys, other.c_str(), snd::MODE_DEFAULT, &level), snd::RESULT_OK);
  unsigned ms = 0;
  ASSERT_EQ(snd::SoundGetLength(sys, waiting, &ms), snd::RESULT_OK);
  EXPECT_EQ(ms, 2000u);
  EXPECT_EQ(snd::SystemDecodeCount(sys), 3u);  // the preview twice (two loads), the other once
  std::ofstream(dir.File("bad.wav")) << "not a sound";
  snd::SoundHandle bad;
  EXPECT_EQ(snd::SystemCreateSound(sys, dir.File("bad.wav").c_str(), snd::MODE_DECODE_ON_PLAY, &bad),
            snd::ERR_FORMAT);
}

TEST_F(SndLayer, ALoadOfAnotherFileLetsGoOfTheLastStatesSongAtOnce)
{
  std::string first = dir.File("first.wav"), second = dir.File("second.wav");
  ASSERT_TRUE(WriteSound(first, 48000, 2, 48000 * 12, [](int, int) { return 0.1; }));
  ASSERT_TRUE(WriteSound(second, 48000, 2, 48000 * 6, [](int, int) { return 0.2; }));
  const uint64_t secondFrames = 48000 * 6;
  snd::SoundHandle a = Load(first);
  ASSERT_EQ(snd::SoundWaitDecoded(sys, a), snd::RESULT_OK);
  ASSERT_EQ(snd::SoundRelease(sys, a), snd::RESULT_OK);  // the last state's Unload
  // The next state's Load of another song, in the same frame: the first song goes before the
  // second is decoded, so the two are never held together.
  snd::SoundHandle b = Load(second);
  ASSERT_EQ(snd::SoundWaitDecoded(sys, b), snd::RESULT_OK);
  ExpectHeldWhole(snd::SystemSampleBytes(sys), secondFrames, 2);
  // A sound still held is never let go by another load.
  snd::SoundHandle c = Load(first);
  ASSERT_EQ(snd::SoundWaitDecoded(sys, c), snd::RESULT_OK);
  ExpectHeldWhole(snd::SystemSampleBytes(sys) - STEREO_HEAD_BYTES, secondFrames, 2);
  EXPECT_EQ(snd::SystemDecodeCount(sys), 3u);
}

TEST_F(SndLayer, ReleasingWhileTheDecoderRunsIsSafe)
{
  std::string path = dir.File("song.wav");
  ASSERT_TRUE(WriteSound(path, 44100, 2, 44100 * 30, [](int i, int) { return Sine(440, 44100, i, 0.5); }));
  // The sound handle is dropped on purpose, so this load holds the song until the system is
  // released. Loads of the same path below share its samples even while they are being decoded.
  snd::ChannelHandle c = Play(Load(path));
  snd::SoundHandle s = Load(path);
  ASSERT_EQ(snd::SoundRelease(sys, s), snd::RESULT_OK);
  EXPECT_EQ(Position(c), 0u);  // the other load still holds it
  snd::SoundHandle t = Load(dir.path.string() + "/./song.wav");
  ASSERT_EQ(snd::SoundRelease(sys, t), snd::RESULT_OK);
  // Taking and giving back a share many times must neither stop the running worker nor start
  // another.
  for (int i = 0; i < 100; ++i) ASSERT_EQ(snd::SoundRelease(sys, Load(path)), snd::RESULT_OK);
  // A song nobody holds any more goes at the frame's end, its worker stopped part-way.
  std::string other = dir.File("other.wav");
  // The same content under another path is a separate entry, so its decoding can be abandoned
  // without touching the song that is playing.
  std::filesystem::copy_file(path, other);
  for (int i = 0; i < 20; ++i) {
    ASSERT_EQ(snd::SoundRelease(sys, Load(other)), snd::RESULT_OK);
    // Ends the frame, which drops the unheld song. Without it the next round would take the same
    // entry over again. With it each of the 20 rounds decodes anew, giving 21 with the first song.
    Advance(0);
  }
  EXPECT_EQ(snd::SystemDecodeCount(sys), 21u);
  Load(path);  // and the system goes while it decodes (TearDown)
}

TEST(SndResample, KeepsASineAndTheLength)
{
  // 4410 frames are a tenth of a second, and 4410 * 48000 / 44100 is exactly 4800 output frames.
  const int inRate = 44100, outRate = 48000, n = 4410;
  std::vector<float> in(n);
  for (int i = 0; i < n; ++i) in[i] = (float)Sine(440, inRate, i, 0.8);
  std::vector<float> out;
  snd::Resample(in.data(), n, 1, inRate, outRate, &out);
  ASSERT_EQ(out.size(), 4800u);
  double worst = 0;
  // Leaves out 100 frames at each end, where the filter reaches beyond the input and the result
  // can't match an endless sine.
  for (int j = 100; j < 4700; ++j) worst = std::max(worst, std::fabs(out[j] - Sine(440, outRate, j, 0.8)));
  EXPECT_LT(worst, 2e-3);  // about -52 dB against the exact sine
}

TEST_F(SndLayer, Mp3FilesDecode)
{
  std::string path = dir.File("tone.mp3");
  // Support for writing MP3 depends on how libsndfile was built, so a failed write skips the test
  // and doesn't fail it.
  if (!WriteSound(
          path, 48000, 2, 48000, [](int i, int) { return Sine(1125, 48000, i, 0.5); },
          SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III))
    GTEST_SKIP() << "this libsndfile cannot write MP3";
  snd::SoundHandle s = Load(path);
  unsigned ms = 0;
  ASSERT_EQ(snd::SoundGetLength(sys, s, &ms), snd::RESULT_OK);
  // MP3 works in blocks of 1152 frames (24 ms here) and encoders add padding, so the length is
  // only close to a second. The amplitude check below is looser as well, since the coding is
  // lossy.
  EXPECT_NEAR(ms, 1000.0, 60.0);
  snd::ChannelHandle c = Play(s);
  Advance(0.5);
  float bands[64];
  ASSERT_EQ(snd::ChannelGetSpectrum(sys, c, bands, 64, 0, snd::WINDOW_HAMMING), snd::RESULT_OK);
  EXPECT_NEAR(bands[3], 0.5, 0.05);
}

// The decoder feeds the resampler a piece at a time: any cut gives the samples of the whole.
struct PiecesCase
{
  int inRate;
  int channels;
  // Input frames handed over per push; the last push may be shorter.
  int piece;
};

void PrintTo(const PiecesCase& c, std::ostream* out)
{
  *out << c.inRate << " Hz, " << c.channels << " channels, pieces of " << c.piece;
}

class SndResamplePieces : public ::testing::TestWithParam<PiecesCase>
{};

TEST_P(SndResamplePieces, GiveTheSamplesOfTheWhole)
{
  const PiecesCase& p = GetParam();
  // A prime number, so no piece size above 1 divides it and those cases end on a short piece. With
  // pieces of 4096 the last push holds 809 frames.
  const uint32_t frames = 9001;
  std::vector<float> in((size_t)frames * p.channels);
  for (size_t i = 0; i < in.size(); ++i)
    in[i] = (float)(0.5 * std::sin(0.013 * (double)i) + 0.1 * std::sin(1.7 * (double)i));
  std::vector<float> whole;
  snd::Resample(in.data(), frames, p.channels, p.inRate, 48000, &whole);
  snd::Resampler r;
  snd::ResamplerInit(&r, p.channels, p.inRate, 48000);
  std::vector<float> pieces;
  for (uint32_t at = 0; at < frames; at += (uint32_t)p.piece) {
    uint32_t n = std::min<uint32_t>((uint32_t)p.piece, frames - at);
    snd::ResamplerPush(&r, &in[(size_t)at * p.channels], n);
    // Pull appends the output that the input so far allows, so one vector collects the whole
    // result over all rounds.
    snd::ResamplerPull(&r, &pieces);
  }
  // The last output frames wait for input beyond the end. Ending the stream tells the resampler
  // that none will come, and only the pull after it delivers them; without this the result would
  // be too short.
  snd::ResamplerEnd(&r);
  snd::ResamplerPull(&r, &pieces);
  ASSERT_EQ(pieces.size(), whole.size());
  // Compared exactly: the state kept between pushes must lead to the same arithmetic as one pass,
  // not merely to a similar sound.
  for (size_t i = 0; i < whole.size(); ++i) ASSERT_EQ(pieces[i], whole[i]) << i;
  EXPECT_LT(r.held.size(), (size_t)64 * p.channels);  // only the filter's reach stays
}

// 44099 Hz has no small common factor with 48000: the quantised-phase path.
INSTANTIATE_TEST_SUITE_P(Cuts, SndResamplePieces,
                         ::testing::Values(PiecesCase{44100, 2, 4096}, PiecesCase{44100, 2, 1},
                                           PiecesCase{22050, 1, 7}, PiecesCase{96000, 2, 333},
                                           PiecesCase{44099, 2, 1000}, PiecesCase{8000, 3, 50}));

struct SpectrumCase
{
  int bands;
  int window;
  double hz;
  // The band nearest to hz * bands / 24000. 1000 Hz with 64 bands gives 2.67, so band 3; with 1024
  // bands it gives 42.67, so band 43.
  int band;
  float low;  // the peak band lies in low .. 1
  int near;   // bands further away than this hold under 0.02 (leakage of the window)
};

void PrintTo(const SpectrumCase& c, std::ostream* out) { *out << c.bands << " bands, " << c.hz << " Hz"; }

class SndSpectrum : public SndLayer, public ::testing::WithParamInterface<SpectrumCase>
{};

TEST_P(SndSpectrum, AFullScaleSineLandsInItsBand)
{
  const SpectrumCase& p = GetParam();
  std::string path = dir.File("sine.wav");
  ASSERT_TRUE(WriteSound(path, 48000, 2, 48000, [&](int i, int) { return Sine(p.hz, 48000, i); }));
  snd::ChannelHandle c = Play(Load(path));
  Advance(0.25);
  // Negative start values make any band the call leaves unwritten fail the range check below.
  std::vector<float> bands(p.bands, -1.0f);
  ASSERT_EQ(snd::ChannelGetSpectrum(sys, c, bands.data(), p.bands, 0, p.window), snd::RESULT_OK);
  int peak = 0;
  for (int k = 0; k < p.bands; ++k) {
    EXPECT_GE(bands[k], 0.0f);
    EXPECT_LE(bands[k], 1.0f);
    if (bands[k] > bands[peak]) peak = k;
  }
  EXPECT_EQ(peak, p.band);
  EXPECT_GE(bands[peak], p.low);
  for (int k = 0; k < p.bands; ++k) {
    // With near at 0 every other band must be almost empty. That holds for the rectangular window
    // only when the tone sits exactly on a band, as 1125 Hz does on 48. At 1000 Hz the tone lies a
    // third of a band off and leaks widely, hence the 20.
    if (std::abs(k - p.band) > p.near) {
      EXPECT_LT(bands[k], 0.02f) << "band " << k;
    }
  }
}

// Bands are 24000 / N Hz wide: 1 kHz falls between bands (some scalloping), 1125 Hz on one.
INSTANTIATE_TEST_SUITE_P(Windows, SndSpectrum,
                         ::testing::Values(SpectrumCase{64, snd::WINDOW_HAMMING, 1000, 3, 0.85f, 2},
                                           SpectrumCase{1024, snd::WINDOW_RECT, 1000, 43, 0.78f, 20},
                                           SpectrumCase{64, snd::WINDOW_HAMMING, 1125, 3, 0.98f, 1},
                                           SpectrumCase{1024, snd::WINDOW_RECT, 1125, 48, 0.98f, 0}));

TEST_F(SndLayer, SpectrumOfSilenceIsZeroAndBadRequestsAreRefused)
{
  snd::ChannelHandle c = Play(LoadConstant("z.wav", 0, 48000));
  Advance(0.2);
  std::vector<float> bands(1024, -1.0f);
  ASSERT_EQ(snd::ChannelGetSpectrum(sys, c, bands.data(), 1024, 0, snd::WINDOW_RECT), snd::RESULT_OK);
  for (float v : bands) ASSERT_EQ(v, 0.0f);
  // Three refusals in turn: an unknown window, zero bands, and a third side where only 0 and 1
  // exist.
  EXPECT_EQ(snd::ChannelGetSpectrum(sys, c, bands.data(), 64, 0, 7), snd::ERR_INVALID_PARAM);
  EXPECT_EQ(snd::ChannelGetSpectrum(sys, c, bands.data(), 0, 0, 0), snd::ERR_INVALID_PARAM);
  EXPECT_EQ(snd::ChannelGetSpectrum(sys, c, bands.data(), 64, 2, 0), snd::ERR_INVALID_PARAM);
}

TEST_F(SndLayer, SpectrumFollowsTheVolumeAndTheStartIsSilence)
{
  std::string path = dir.File("sine.wav");
  ASSERT_TRUE(WriteSound(path, 48000, 2, 48000, [&](int i, int) { return Sine(1125, 48000, i); }));
  snd::ChannelHandle c = Play(Load(path));
  float bands[64];
  ASSERT_EQ(snd::ChannelGetSpectrum(sys, c, bands, 64, 0, snd::WINDOW_HAMMING), snd::RESULT_OK);
  EXPECT_EQ(bands[3], 0.0f);  // nothing played yet
  Advance(0.1);
  // Nothing is mixed between this call and the spectrum, yet the band must read 0.3. The volume is
  // therefore applied when the spectrum is taken, not stored with the samples already played.
  ASSERT_EQ(snd::ChannelSetVolume(sys, c, 0.3f), snd::RESULT_OK);
  ASSERT_EQ(snd::ChannelGetSpectrum(sys, c, bands, 64, 1, snd::WINDOW_HAMMING), snd::RESULT_OK);
  EXPECT_NEAR(bands[3], 0.3, 0.01);
}

// Long sounds are streamed: each channel plays a window its worker decodes ahead. What comes
// out must be what the whole sound decoded at once gives, wherever the channel goes.
struct StreamStep
{
  enum Kind
  {
    MIX,
    SEEK,
    SEEK_REFUSED,
    ADVANCE,
    PAUSE,
    RESUME,
    REPLAY
  } kind;
  double value;  // frames to mix, a position in ms, or seconds of the frame clock
};

struct StreamCase
{
  const char* name;
  std::vector<StreamStep> steps;
};

class SndStreamed : public SndLayer
{
protected:
  std::string LongSound(const char* name, int rate, int channels, int seconds,
                        int format = SF_FORMAT_WAV | SF_FORMAT_PCM_16)
  {
    const std::string path = dir.File(name);
    // Every frame differs from its neighbours, so a frame out of place shows.
    EXPECT_TRUE(WriteSound(
        path, rate, channels, rate * seconds,
        [&](int f, int c) {
          return c ? (((int64_t)f * 7919) % 2000 - 1000) / 4000.0
                   : Sine(440, rate, f, 0.4) + ((f / 4410) % 5) * 0.05;
        },
        format));
    return path;
  }
  void Decode(const std::string& path)
  {
    ASSERT_EQ(snd::DecodeFile(path.c_str(), snd::SAMPLE_RATE, &whole), snd::RESULT_OK);
  }
  // What a channel at full volume puts out from `frame` on (silence past the end).
  std::vector<int16_t> Expected(uint64_t frame, int frames) const
  {
    std::vector<int16_t> out((size_t)frames * 2, 0);
    for (int i = 0; i < frames && frame + i < whole.frames; ++i)
      for (int k = 0; k < 2; ++k)
        out[(size_t)i * 2 + k] = whole.pcm[(frame + i) * whole.channels + (k < whole.channels ? k : 0)];
    return out;
  }
  std::vector<float> ExpectedSpectrum(uint64_t frame, int bands) const
  {
    std::vector<float> in((size_t)2 * bands, 0.0f), out((size_t)bands);
    for (int i = 0; i < 2 * bands; ++i) {
      const int64_t k = (int64_t)frame - 2 * bands + i;
      if (k >= 0) in[(size_t)i] = whole.pcm[(size_t)k * whole.channels] * (1.0f / 32768.0f);
    }
    snd::SpectrumCompute(in.data(), bands, snd::WINDOW_RECT, out.data());
    return out;
  }
  // Runs the steps on one channel of the sound, each step's output, position and spectrum
  // checked against the whole decode; returns everything mixed.
  std::vector<int16_t> Run(const std::string& path, const StreamCase& sc)
  {
    std::vector<int16_t> all;
    snd::SoundHandle sound = Load(path);
    snd::ChannelHandle c = Play(sound);
    uint64_t at = 0;  // where the channel should be
    bool paused = false;
    for (size_t n = 0; n < sc.steps.size(); ++n) {
      const StreamStep& step = sc.steps[n];
      SCOPED_TRACE(std::string(sc.name) + ", step " + std::to_string(n));
      switch (step.kind) {
        case StreamStep::MIX: {
          const std::vector<int16_t> out = Mix((int)step.value);
          all.insert(all.end(), out.begin(), out.end());
          EXPECT_EQ(out, paused ? std::vector<int16_t>(out.size(), 0) : Expected(at, (int)step.value));
          if (!paused) at = std::min<uint64_t>(at + (uint64_t)step.value, whole.frames);
          break;
        }
        case StreamStep::SEEK:
          EXPECT_EQ(snd::ChannelSetPosition(sys, c, (unsigned)step.value), snd::RESULT_OK);
          at = (uint64_t)step.value * snd::SAMPLE_RATE / 1000;
          break;
        case StreamStep::SEEK_REFUSED:
          EXPECT_EQ(snd::ChannelSetPosition(sys, c, (unsigned)step.value), snd::ERR_INVALID_POSITION);
          break;
        case StreamStep::ADVANCE:
          Advance(step.value);
          if (!paused)
            at = std::min<uint64_t>(at + (uint64_t)std::llround(step.value * snd::SAMPLE_RATE), whole.frames);
          break;
        case StreamStep::PAUSE:
        case StreamStep::RESUME:
          paused = step.kind == StreamStep::PAUSE;
          EXPECT_EQ(snd::ChannelSetPaused(sys, c, paused), snd::RESULT_OK);
          break;
        case StreamStep::REPLAY:  // the song again from its start, as a level restarted
          snd::ChannelStop(sys, c);
          c = Play(sound);
          at = 0;
          paused = false;
          break;
      }
      bool playing = false;
      snd::ChannelIsPlaying(sys, c, &playing);
      if (at >= whole.frames) {
        EXPECT_FALSE(playing) << "it plays on past its end";
        continue;
      }
      EXPECT_TRUE(playing) << "it ended early, at " << at;
      EXPECT_EQ(Position(c), (unsigned)(at * 1000 / snd::SAMPLE_RATE));
      std::vector<float> bands(1024);
      EXPECT_EQ(snd::ChannelGetSpectrum(sys, c, bands.data(), 1024, 0, snd::WINDOW_RECT), snd::RESULT_OK);
      EXPECT_EQ(bands, ExpectedSpectrum(at, 1024)) << "the spectrum at frame " << at;
    }
    EXPECT_EQ(snd::SoundRelease(sys, sound), snd::RESULT_OK);
    Advance(0);
    return all;
  }

  snd::DecodedSound whole;
};

const std::vector<StreamCase>& StreamCases()
{
  using S = StreamStep;
  static const std::vector<StreamCase> cases = {
      {"through to the end in device-sized pieces",
       {{S::MIX, 512},
        {S::MIX, 47000},
        {S::MIX, 1200},
        {S::ADVANCE, 3.0},
        {S::MIX, 100000},
        {S::ADVANCE, 25.0}}},
      {"the frame clock, and a frame too long to mix",
       {{S::ADVANCE, 1.0 / 60},
        {S::ADVANCE, 0.5},
        {S::ADVANCE, 6.25},
        {S::MIX, 3000},
        {S::ADVANCE, 1.0 / 60},
        {S::MIX, 700}}},
      {"seeks ahead, past the window and within it",
       {{S::MIX, 4800},
        {S::SEEK, 9000},
        {S::MIX, 2000},
        {S::SEEK, 9500},
        {S::MIX, 2000},
        {S::SEEK, 17250},
        {S::MIX, 48000}}},
      {"seeks back, within the window and past it",
       {{S::ADVANCE, 8.0},
        {S::SEEK, 7600},
        {S::MIX, 3000},
        {S::SEEK, 2500},
        {S::MIX, 3000},
        {S::SEEK, 8000},
        {S::SEEK, 1200},
        {S::MIX, 5000}}},
      {"into the first second, to the very start, to the last frame",
       {{S::ADVANCE, 5.0},
        {S::SEEK, 300},
        {S::MIX, 48000},
        {S::SEEK, 0},
        {S::MIX, 100},
        {S::SEEK, 19999},
        {S::MIX, 100}}},
      {"a refused seek changes nothing",
       {{S::ADVANCE, 2.0},
        {S::SEEK_REFUSED, 20001},
        {S::MIX, 2000},
        {S::ADVANCE, 6.0},
        {S::SEEK_REFUSED, 60000},
        {S::MIX, 2000}}},
      {"paused, seeked while paused, played again",
       {{S::ADVANCE, 3.0},
        {S::PAUSE, 0},
        {S::ADVANCE, 1.0},
        {S::SEEK, 11000},
        {S::SEEK, 10990},
        {S::SEEK, 4000},
        {S::RESUME, 0},
        {S::MIX, 9000}}},
      {"played to its end and again from the start",
       {{S::ADVANCE, 19.5},
        {S::MIX, 48000},
        {S::REPLAY, 0},
        {S::MIX, 3000},
        {S::ADVANCE, 6.0},
        {S::MIX, 1000}}},
  };
  return cases;
}

TEST_F(SndStreamed, EveryWayThroughASongGivesTheWholeDecodesSamples)
{
  // A resampled stereo song, one at the mixer's rate in mono, and an MP3 (whose decoder and
  // header estimate differ from a WAV's), each 20 s: streamed.
  const std::string paths[] = {
      LongSound("resampled.wav", 44100, 2, 20), LongSound("mono.wav", 48000, 1, 20),
      LongSound("song.mp3", 44100, 2, 20, SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III)};
  for (const std::string& path : paths) {
    SCOPED_TRACE(path);
    Decode(path);
    ASSERT_GT(whole.frames, 19u * snd::SAMPLE_RATE);
    for (const StreamCase& sc : StreamCases()) Run(path, sc);
  }
}

TEST_F(SndStreamed, ASlowWorkerChangesNothingOnTheFrameClock)
{
  // On the frame clock the mix waits for the window: however slow its worker (a busy
  // machine), or held back for a while, the same samples come out.
  const std::string path = LongSound("song.wav", 44100, 2, 20);
  Decode(path);
  const StreamCase sc = {"a tour",
                         {{StreamStep::ADVANCE, 4.0},
                          {StreamStep::SEEK, 1000},
                          {StreamStep::MIX, 96000},
                          {StreamStep::SEEK, 15000},
                          {StreamStep::ADVANCE, 0.5},
                          {StreamStep::MIX, 5000}}};
  const std::vector<int16_t> quick = Run(path, sc);
  snd::SlowStreamsForTests(3000);
  EXPECT_EQ(Run(path, sc), quick);
  snd::SlowStreamsForTests(0);
  snd::HoldStreamsForTests(true);
  std::thread release([] {
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    snd::HoldStreamsForTests(false);
  });
  EXPECT_EQ(Run(path, sc), quick);
  release.join();
}

TEST_F(SndStreamed, AWindowShortOnADeviceCountsAndPlaysSilenceWithoutWaiting)
{
  // A device's callback never waits: with the worker held, the channel plays its first second,
  // then silence, and stays where it got to; once the worker catches up it plays on from there.
  const std::string path = LongSound("song.wav", 48000, 2, 20);
  Decode(path);
  snd::HoldStreamsForTests(true);
  snd::ChannelHandle c = Play(Load(path));
  EXPECT_EQ(snd::SystemStarvedMixCount(sys), 0u);
  std::vector<int16_t> out(2 * 2 * 48000);
  ASSERT_EQ(snd::SystemMixAsDeviceForTests(sys, out.data(), 2 * 48000), snd::RESULT_OK);
  std::vector<int16_t> expected = Expected(0, 48000);
  expected.resize(out.size(), 0);
  EXPECT_EQ(out, expected);
  EXPECT_EQ(snd::SystemStarvedMixCount(sys), 48u);  // of the 94 pieces of 1024 frames, those from the 47th
  EXPECT_EQ(Position(c), 1000u);
  snd::HoldStreamsForTests(false);
  EXPECT_EQ(Mix(4800), Expected(48000, 4800));
}

TEST_F(SndStreamed, ASongReplacedOnDiskPlaysOnAsItWasLoaded)
{
  // Its window decodes the file again from the start after a seek back; a level designer
  // saving a new version meanwhile changes nothing in the play under way.
  const std::string path = LongSound("song.wav", 48000, 2, 20);
  Decode(path);
  snd::ChannelHandle c = Play(Load(path));
  Advance(8.0);
  const std::string next = dir.File("next.wav");
  ASSERT_TRUE(WriteSound(next, 44100, 1, 44100 * 5, [](int, int) { return 0.5; }));
  std::filesystem::rename(next, path);
  ASSERT_EQ(snd::ChannelSetPosition(sys, c, 1500), snd::RESULT_OK);
  EXPECT_EQ(Mix(4800), Expected(72000, 4800));
  EXPECT_EQ(snd::ChannelSetPosition(sys, c, 19000), snd::RESULT_OK);  // not the new file's 5 s
}

TEST_F(SndStreamed, ASongHoldsItsFirstSecondAndAWindowNotItsWholeLength)
{
  // 60 s of stereo are 11 MiB decoded; a song playing through holds 2 MiB at most at any
  // frame, seeks and all, and only its first second once it has stopped.
  const std::string path = LongSound("song.wav", 44100, 2, 60);
  snd::SoundHandle s = Load(path);
  EXPECT_EQ(snd::SystemSampleBytes(sys), STEREO_HEAD_BYTES);
  snd::ChannelHandle c = Play(s);
  uint64_t most = 0;
  bool playing = true;
  for (int frame = 0; frame < 60 * 80 && playing; ++frame) {
    if (frame == 600) {
      ASSERT_EQ(snd::ChannelSetPosition(sys, c, 40000), snd::RESULT_OK);
    }
    if (frame == 900) {
      ASSERT_EQ(snd::ChannelSetPosition(sys, c, 2000), snd::RESULT_OK);
    }
    Advance(1.0 / 60);
    most = std::max(most, snd::SystemSampleBytes(sys));
    snd::ChannelIsPlaying(sys, c, &playing);
  }
  EXPECT_FALSE(playing) << "it never ended";
  Advance(0);  // its window goes at the next update
  EXPECT_LE(most, STEREO_HEAD_BYTES + WINDOW_BYTES_MAX);
  EXPECT_LE(most, 2ull << 20);
  EXPECT_EQ(snd::SystemSampleBytes(sys), STEREO_HEAD_BYTES);
  // Two channels playing it hold a window each.
  Play(s);
  Play(s);
  Advance(1.5);
  EXPECT_LE(snd::SystemSampleBytes(sys), STEREO_HEAD_BYTES + 2 * WINDOW_BYTES_MAX);
  EXPECT_GE(snd::SystemSampleBytes(sys),
            STEREO_HEAD_BYTES + 2 * 24000 * 2 * sizeof(int16_t));  // played past the head
}

}  // namespace
