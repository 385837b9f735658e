// The mix written on the frame clock: a known sound comes out sample for sample (after its
// volume), and a paused stretch is silent. Once through the layer, once through the harness.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "audio/audio_test_util.h"
#include "platform/snd.h"

using audiotest::TempDir;

namespace {

// Never zero, so the silence of a pause cannot be mistaken for the sound.
double Known(int frame, int side)
{
  return 0.3 + 0.2 * std::sin(2.0 * M_PI * (side ? 330.0 : 220.0) * frame / 48000.0);
}

int16_t Scaled(int16_t s, float volume) { return (int16_t)std::nearbyint(s * volume); }

// Walks the mix: silence, then the known sound at the volume, one run of silence (the
// pause) of pauseFrames, then the rest of the sound. Returns an empty string when it holds.
std::string CheckMix(const std::vector<int16_t>& mix, const std::vector<int16_t>& src, float volume,
                     long pauseFrames)
{
  size_t frames = mix.size() / 2, srcFrames = src.size() / 2;
  size_t j = 0;
  while (j < frames && mix[2 * j] == 0) ++j;
  if (j == frames) return "the mix is silent";
  size_t i = 0;
  long gaps = 0, gapFrames = 0;
  while (i < srcFrames && j < frames) {
    if (mix[2 * j] == 0 && mix[2 * j + 1] == 0) {
      size_t start = j;
      while (j < frames && mix[2 * j] == 0 && mix[2 * j + 1] == 0) ++j;
      ++gaps;
      gapFrames += (long)(j - start);
      continue;
    }
    for (int c = 0; c < 2; ++c)
      if (mix[2 * j + c] != Scaled(src[2 * i + c], volume))
        return "frame " + std::to_string(i) + " side " + std::to_string(c) + ": " +
               std::to_string(mix[2 * j + c]) + " instead of " +
               std::to_string(Scaled(src[2 * i + c], volume));
    ++i;
    ++j;
  }
  if (i != srcFrames) return "only " + std::to_string(i) + " frames of the sound were heard";
  if (gaps != 1 || std::labs(gapFrames - pauseFrames) > 1)
    return std::to_string(gaps) + " silent runs of " + std::to_string(gapFrames) + " frames";
  for (; j < frames; ++j)
    if (mix[2 * j] || mix[2 * j + 1]) return "sound after the end";
  return "";
}

TEST(AudioOut, TheLayerWritesTheMixOfAKnownSound)
{
  TempDir dir;
  std::string src = dir.File("known.wav"), out = dir.File("mix.wav");
  ASSERT_TRUE(audiotest::WriteSound(src, 48000, 2, 24000, Known));
  SF_INFO info;
  std::vector<int16_t> srcPcm = audiotest::ReadPcm(src, &info);

  snd::ConfigureHost(true, out.c_str());
  snd::System* sys = nullptr;
  ASSERT_EQ(snd::SystemCreate(&sys), 0);
  ASSERT_EQ(snd::SystemInit(sys, 100, 0), 0);
  snd::ConfigureHost(true, nullptr);
  auto frames = [&](int n) {
    for (int k = 0; k < n; ++k) {
      snd::SystemAdvanceClock(sys, 1.0 / 60.0);
      snd::SystemUpdate(sys);
    }
  };
  frames(3);
  snd::SoundHandle s;
  ASSERT_EQ(snd::SystemCreateSound(sys, src.c_str(), 0, &s), 0);
  snd::ChannelHandle c;
  ASSERT_EQ(snd::SystemPlaySound(sys, s, false, &c), 0);
  ASSERT_EQ(snd::ChannelSetVolume(sys, c, 0.5f), 0);
  frames(10);
  snd::ChannelSetPaused(sys, c, true);
  frames(12);
  snd::ChannelSetPaused(sys, c, false);
  frames(40);
  ASSERT_EQ(snd::SystemRelease(sys), 0);

  std::vector<int16_t> mix = audiotest::ReadPcm(out, &info);
  EXPECT_EQ(info.samplerate, 48000);
  EXPECT_EQ(info.channels, 2);
  EXPECT_EQ(info.frames, 65 * 800);  // the header holds the final size
  EXPECT_EQ(CheckMix(mix, srcPcm, 0.5f, 12 * 800), "");
}

TEST(AudioOut, TheHarnessWritesTheMixOfAScriptedSound)
{
  TempDir dir;
  std::string src = dir.File("known.wav"), out = dir.File("mix.wav"), script = dir.File("play.txt");
  ASSERT_TRUE(audiotest::WriteSound(src, 48000, 2, 24000, Known));
  SF_INFO info;
  std::vector<int16_t> srcPcm = audiotest::ReadPcm(src, &info);
  {
    std::ofstream f(script);
    f << "frames 2\n"
      << "sound-play " << src << " 0.25\n"
      << "frames 10\n"
      << "channels\n"
      << "sound-pause on\n"
      << "frames 15\n"
      << "sound-pause off\n"
      << "frames 40\n"
      << "channels\n";
  }
  // Leak checks stay with the harness's own tests; this one is about the sound.
  std::string cmd = std::string("ASAN_OPTIONS=detect_leaks=0 ") + TEMBRAL_HARNESS + " --audio-out " + out +
                    " " + script + " > " + dir.File("stdout.txt") + " 2>&1";
  int status = std::system(cmd.c_str());
  std::ifstream log(dir.File("stdout.txt"));
  std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << text;
  EXPECT_NE(text.find("harness: channel 0 \"known.wav\" position"), std::string::npos) << text;
  EXPECT_NE(text.find("volume 0.25 paused false"), std::string::npos) << text;
  EXPECT_NE(text.find("harness: no channel playing"), std::string::npos) << text;
  EXPECT_NE(text.find("FMOD Released!\n"), std::string::npos) << text;

  std::vector<int16_t> mix = audiotest::ReadPcm(out, &info);
  ASSERT_EQ(info.channels, 2);
  EXPECT_EQ(CheckMix(mix, srcPcm, 0.25f, 15 * 800), "");
}

}  // namespace
