// The wrapper: its diagnostic lines, exactly, and the channel operations over the layer.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "audio/audio_test_util.h"
#include "audio/SoundSystem.h"
#include "engine/VXFrameRateController.h"
#include "platform/snd.h"

using audiotest::TempDir;
using audiotest::WriteSound;

namespace {

// Drives the sound wrapper through loads, plays and channel calls, and compares its standard
// output character by character. Each test starts on a newly created system with a short tone in a
// temporary folder, and ends by releasing it. Playback moves only when a test sets gVXFrameTime
// and calls SoundSystemUpdate, so positions are exact. GoogleTest allows one stdout capture at a
// time, so each capture must be closed before the next opens.
class SoundWrapper : public ::testing::Test
{
protected:
  void SetUp() override
  {
    snd::ConfigureHost(true, nullptr);
    testing::internal::CaptureStdout();
    // A system left over from an earlier test is released first, so SoundSystemCreate starts from
    // nothing. The lines both calls print are captured and dropped.
    if (systemInstance_) SoundSystemRelease();
    ASSERT_TRUE(SoundSystemCreate());
    testing::internal::GetCapturedStdout();
    // 4800 frames at 48000 Hz last 100 ms, so the tone is still playing at the 50 ms the tests
    // step to.
    ASSERT_TRUE(WriteSound(dir.File("tone.wav"), 48000, 1, 4800, [](int, int) { return 0.1; }));
  }
  void TearDown() override
  {
    testing::internal::CaptureStdout();
    SoundSystemRelease();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "FMOD Released!\n");
  }
  // A fixture member is destroyed after TearDown, so the folder object outlives the sound system.
  TempDir dir;
};

// The failed load returns a false handle. SoundPlay takes it, reports error 1 and still prints its
// playing line, with nothing where the name would be.
TEST_F(SoundWrapper, AMissingFilePrintsItsErrorAndPlayingItPrintsAnEmptyName)
{
  testing::internal::CaptureStdout();
  Sound s = SoundLoad("./assets/no/such/file.mp3");
  Channel c = SoundPlay(s);
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_FALSE(s);
  EXPECT_FALSE(c);
  // "File not loaded: %s" ends without a line break: the next line continues it.
  EXPECT_EQ(out, std::string("FMOD error! (5): ") + SoundErrorText(5) +
                     "\nFile not loaded: ./assets/no/such/file.mp3FMOD error! (1): " + SoundErrorText(1) +
                     "\nFMOD Playing \n");
  EXPECT_EQ(ChannelStop(c), snd::ERR_INVALID_HANDLE);  // harmless
  EXPECT_EQ(ChannelSetVolume(c, 3.0f), snd::ERR_INVALID_HANDLE);
  EXPECT_EQ(SoundRelease(s), snd::ERR_INVALID_HANDLE);
}

// The load line repeats the path as passed, while the play line and SoundGetName give only the
// last part of it.
TEST_F(SoundWrapper, LoadAndPlayPrintTheFileAndItsName)
{
  std::string path = dir.File("tone.wav");
  testing::internal::CaptureStdout();
  Sound s = SoundLoad(path.c_str());
  Channel a = SoundPlay(s);
  Channel b = SoundPlay(s);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "File: " + path + " loaded\nFMOD Playing tone.wav\nFMOD Playing tone.wav\n");
  ASSERT_TRUE(a);
  ASSERT_TRUE(b);
  EXPECT_NE(a.id, b.id);  // two overlapping playbacks
  char name[64];
  EXPECT_EQ(SoundGetName(s, name, sizeof name), 0);
  EXPECT_STREQ(name, "tone.wav");
}

TEST_F(SoundWrapper, UpdateAdvancesTheMixerByTheFrameTime)
{
  std::string path = dir.File("tone.wav");
  testing::internal::CaptureStdout();
  Channel c = SoundPlay(SoundLoad(path.c_str()));
  testing::internal::GetCapturedStdout();
  // The frame time is a global shared with other tests, so it is put back after the two updates.
  // Each adds 0.025 s, which makes the 50 ms expected below.
  double saved = gVXFrameTime;
  gVXFrameTime = 0.025;
  SoundSystemUpdate();
  SoundSystemUpdate();
  gVXFrameTime = saved;
  unsigned ms = 0;
  EXPECT_EQ(ChannelGetPosition(c, &ms), 0);
  EXPECT_EQ(ms, 50u);
  EXPECT_EQ(ChannelSetPaused(c, true), 0);
  bool paused = false;
  EXPECT_EQ(ChannelGetPaused(c, &paused), 0);
  EXPECT_TRUE(paused);
  // Seeking must work on a paused channel, and the position reads back as set. The spectrum call
  // further down must succeed while paused too.
  EXPECT_EQ(ChannelSetPosition(c, 20), 0);
  EXPECT_EQ(ChannelGetPosition(c, &ms), 0);
  EXPECT_EQ(ms, 20u);
  float bands[64];
  EXPECT_EQ(ChannelGetSpectrum(c, bands, 64, 0, SOUND_FFT_WINDOW_HAMMING), 0);
  EXPECT_EQ(ChannelStop(c), 0);
  // After the stop, c still holds its old id, but that id no longer names a channel.
  EXPECT_EQ(ChannelGetPosition(c, &ms), snd::ERR_INVALID_HANDLE);
}

TEST_F(SoundWrapper, ReleaseFreesThePreviewsAndPrintsItsLine)
{
  std::string path = dir.File("tone.wav");
  testing::internal::CaptureStdout();
  gLevel2PreviewSound = SoundLoad(path.c_str());
  gLevel3PreviewSound = SoundLoad(path.c_str());
  SoundSystemRelease();
  std::string out = testing::internal::GetCapturedStdout();
  // The line is 15 characters with its line break. Only the tail is compared because the two load
  // lines come before it.
  EXPECT_EQ(out.substr(out.size() - 15), "FMOD Released!\n");
  EXPECT_EQ(systemInstance_, nullptr);
  EXPECT_FALSE(gLevel2PreviewSound);
  // Loading again brings the system back with its own line.
  testing::internal::CaptureStdout();
  // SoundSystemUpdate creates the missing system by itself, which also leaves TearDown a live one
  // to release.
  SoundSystemUpdate();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "FMOD Initialized!\n");
}

// Sound files a player might drop in by mistake: each is refused at load with the two lines of
// a missing file, and the game goes on silent for that sound only.
struct BadSoundCase
{
  const char* what;
  // These four header fields are used only when text is null and directory is false. For example,
  // 8000 Hz, one channel, 16 bits and 16000 bytes make 8000 frames, or one second.
  uint32_t rate;
  uint16_t channels;
  uint16_t bits;
  uint32_t dataBytes;
  int code;                    // 0: it loads
  const char* text = nullptr;  // the file holds this text instead of a WAV
  bool directory = false;      // the song's name is a directory's
};

void PrintTo(const BadSoundCase& c, std::ostream* out) { *out << c.what; }

// SoundWrapper is already a ::testing::Test, so the parameter comes from WithParamInterface;
// TestWithParam would add a second Test base.
class SoundFiles : public SoundWrapper, public ::testing::WithParamInterface<BadSoundCase>
{};

TEST_P(SoundFiles, AreCheckedAtLoad)
{
  const BadSoundCase& p = GetParam();
  std::string path = dir.File("song.wav");
  // The song has the same .wav name in all three forms, so the extension gives nothing away. The
  // text stream is a temporary that closes at the end of its statement, so the file is complete
  // before SoundLoad opens it.
  if (p.directory)
    ASSERT_TRUE(std::filesystem::create_directory(path));
  else if (p.text)
    std::ofstream(path, std::ios::binary) << p.text;
  else
    ASSERT_TRUE(audiotest::WriteWavHeader(path, p.rate, p.channels, p.bits, p.dataBytes));
  testing::internal::CaptureStdout();
  Sound s = SoundLoad(path.c_str());
  Channel c = SoundPlay(s);
  // Loaded and played after the song, inside the same capture, so its two lines must follow
  // whatever the song printed.
  Channel tone = SoundPlay(SoundLoad(dir.File("tone.wav").c_str()));
  std::string out = testing::internal::GetCapturedStdout();
  const std::string toneLines = "File: " + dir.File("tone.wav") + " loaded\nFMOD Playing tone.wav\n";
  if (p.code == 0) {
    EXPECT_EQ(out, "File: " + path + " loaded\nFMOD Playing song.wav\n" + toneLines);
    EXPECT_TRUE(c);
  } else {
    EXPECT_EQ(out, "FMOD error! (" + std::to_string(p.code) + "): " + SoundErrorText(p.code) +
                       "\nFile not loaded: " + path + "FMOD error! (1): " + SoundErrorText(1) +
                       "\nFMOD Playing \n" + toneLines);
    EXPECT_FALSE(s);
    EXPECT_FALSE(c);
  }
  // The game goes on: the frame clock runs and the other sound plays.
  double saved = gVXFrameTime;
  // One step of 0.05 s must put the tone at exactly 50 ms, whether or not the song was refused.
  gVXFrameTime = 0.05;
  SoundSystemUpdate();
  gVXFrameTime = saved;
  unsigned ms = 0;
  EXPECT_EQ(ChannelGetPosition(tone, &ms), 0);
  EXPECT_EQ(ms, 50u);
}

// Limits are tested from both sides: 7999 and 8000 Hz, 384000 and 384001 Hz, eight and nine
// channels. The nine-channel data is 9216 bytes, 512 whole frames of 18 bytes, so a partial frame
// cannot be the reason for the refusal. The overlong song lasts 14500000 / 8000 = 1812.5 s, just
// above 1800.
INSTANTIATE_TEST_SUITE_P(
    BadHeaders, SoundFiles,
    ::testing::Values(BadSoundCase{"a rate of 1 Hz", 1, 1, 16, 57600, snd::ERR_FORMAT},
                      BadSoundCase{"a rate just under 8 kHz", 7999, 1, 16, 16000, snd::ERR_FORMAT},
                      BadSoundCase{"a rate of 8 kHz", 8000, 1, 16, 16000, 0},
                      BadSoundCase{"a rate of 384 kHz", 384000, 2, 16, 15360, 0},
                      BadSoundCase{"a rate over 384 kHz", 384001, 2, 16, 15360, snd::ERR_FORMAT},
                      BadSoundCase{"a rate of 4 GHz", 4000000000u, 2, 16, 15360, snd::ERR_FORMAT},
                      BadSoundCase{"no channels", 48000, 0, 16, 9600, snd::ERR_FORMAT},
                      BadSoundCase{"eight channels", 48000, 8, 16, 9600, 0},
                      BadSoundCase{"nine channels", 48000, 9, 16, 9216, snd::ERR_FORMAT},
                      // 14.5 million frames at 8 kHz are 87 million at the mixer's 48 kHz.
                      BadSoundCase{"over half an hour", 8000, 1, 8, 14500000, snd::ERR_TOO_LONG},
                      BadSoundCase{"no samples", 48000, 2, 16, 0, snd::ERR_FILE_EMPTY},
                      BadSoundCase{"a text file", 0, 0, 0, 0, snd::ERR_FORMAT, "1|4.5\n3|5.25\n"},
                      BadSoundCase{"a directory", 0, 0, 0, 0, snd::ERR_FILE_NOT_FOUND, nullptr, true}));

TEST(SoundErrorTexts, OurOwnTextsForZeroToNinetyFiveAndUnknownOutside)
{
  EXPECT_STREQ(SoundErrorText(0), "No errors.");
  for (int code = 0; code <= 95; ++code) {
    // The null check is separate because EXPECT_STRNE counts a null pointer as different from a
    // text and would pass.
    ASSERT_NE(SoundErrorText(code), nullptr);
    EXPECT_STRNE(SoundErrorText(code), "Unknown error.") << code;
  }
  // The loop would also accept one text for all codes; this makes sure that two of them differ.
  EXPECT_STRNE(SoundErrorText(1), SoundErrorText(5));
  // The last value is the smallest int, written as a subtraction because 2147483648 does not fit
  // in an int.
  for (int code : {96, 97, 1000, -1, -2147483647 - 1})
    EXPECT_STREQ(SoundErrorText(code), "Unknown error.") << code;
}

}  // namespace
