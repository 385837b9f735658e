// The main menu's sound, from the harness's mix: the music from the first frame, one tone per
// move at a quarter of the music's volume, and no tone at volume level 0 while the music
// still plays. A run with the moves is compared with the same run without them, so what
// differs is the tones alone.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "audio/audio_test_util.h"
#include "harness_run.h"

namespace {

constexpr int RATE = 48000;
constexpr int FRAME_SAMPLES = RATE / 60;

std::vector<int16_t> Mix(const HarnessRun& run, const std::string& args, const std::string& script,
                         const std::string& name)
{
  const std::string wav = run.File(name + ".wav");
  EXPECT_EQ(run.Run(args + " --audio-out " + wav, script, name), 0) << name;
  SF_INFO info;
  std::vector<int16_t> pcm = audiotest::ReadPcm(wav, &info);
  EXPECT_EQ(info.samplerate, RATE);
  EXPECT_EQ(info.channels, 2);
  return pcm;
}

// Root mean square of the left channel over frames [first, first + count), full scale 1.
double Rms(const std::vector<int16_t>& pcm, size_t first, size_t count)
{
  double sum = 0.0;
  size_t n = 0;
  for (size_t i = first; i < first + count && 2 * i < pcm.size(); ++i, ++n)
    sum += (double)pcm[2 * i] * pcm[2 * i];
  return n ? std::sqrt(sum / (double)n) / 32768.0 : 0.0;
}

std::vector<int16_t> Difference(const std::vector<int16_t>& a, const std::vector<int16_t>& b)
{
  std::vector<int16_t> d(std::min(a.size(), b.size()));
  for (size_t i = 0; i < d.size(); ++i) d[i] = (int16_t)(a[i] - b[i]);
  return d;
}

// Start frames of the runs of sound in pcm, each run ending after a gap of at least 0.1 s.
std::vector<size_t> Onsets(const std::vector<int16_t>& pcm)
{
  std::vector<size_t> onsets;
  size_t last = 0;
  bool in = false;
  for (size_t i = 0; 2 * i < pcm.size(); ++i) {
    if (pcm[2 * i] == 0 && pcm[2 * i + 1] == 0) continue;
    if (!in || i - last > RATE / 10) onsets.push_back(i);
    in = true;
    last = i;
  }
  return onsets;
}

const char* const MOVES = "frames 60\ntap DOWN\nframes 59\ntap DOWN\nframes 59\ntap UP\nframes 119\n";
const char* const STILL = "frames 240\n";

TEST(MainMenuSound, MusicFromTheFirstFrameAndATonePerMoveAtAQuarterVolume)
{
  HarnessRun run("menu-audio");
  const std::string args = "--start STATE_MAIN_MENU";
  const std::vector<int16_t> moves = Mix(run, args, MOVES, "moves");
  const std::vector<int16_t> still = Mix(run, args, STILL, "still");
  ASSERT_FALSE(still.empty());
  EXPECT_GT(Rms(still, 0, FRAME_SAMPLES), 0.01) << "the music plays from the menu's first frame";

  const std::vector<int16_t> tones = Difference(moves, still);
  const std::vector<size_t> onsets = Onsets(tones);
  ASSERT_EQ(onsets.size(), 3u) << "one tone per move";
  // The moves go down in frames 61, 121 and 181: a second apart to the sample, the first
  // within a few frames of the mix's start (the mixer's clock starts with the first update).
  EXPECT_NEAR((double)onsets[0], 61.0 * FRAME_SAMPLES, 3.0 * FRAME_SAMPLES);
  for (size_t k = 1; k < 3; ++k) EXPECT_EQ(onsets[k] - onsets[0], (size_t)(60 * k * FRAME_SAMPLES));

  // Down to Tutorial plays tone 2, down to Options tone 3, up to Tutorial tone 2 again, each at
  // gSoundVolume 3.0 x 0.25 = 0.75 of the file.
  SF_INFO info;
  const char* const files[3] = {"tone2.wav", "tone3.wav", "tone2.wav"};
  for (size_t k = 0; k < 3; ++k) {
    const std::vector<int16_t> tone =
        audiotest::ReadPcm(std::string("assets/menu/start_screen_menu/") + files[k], &info);
    ASSERT_FALSE(tone.empty()) << files[k];
    const size_t length = tone.size() / 2;
    EXPECT_NEAR(Rms(tones, onsets[k], length) / Rms(tone, 0, length), 0.75, 0.02) << files[k];
  }
}

TEST(MainMenuSound, VolumeZeroSilencesTheTonesButNotTheMusic)
{
  HarnessRun run("menu-audio-mute");
  // Ten steps down on the options' volume line, back to the menu (Up to the last line, Enter).
  std::string toZero;
  for (int k = 0; k < 10; ++k) toZero += "tap LEFT\nframes 1\n";
  toZero +=
      "tap UP\nframes 1\ntap RETURN\nframes 1\nexpect gGameStateCurr == STATE_MAIN_MENU\nexpect gSoundOn == "
      "0\n";
  const std::string args = "--start STATE_OPTIONS";
  const std::vector<int16_t> moves = Mix(run, args, toZero + MOVES, "moves");
  const std::vector<int16_t> still = Mix(run, args, toZero + STILL, "still");
  ASSERT_FALSE(still.empty());
  const std::vector<int16_t> tones = Difference(moves, still);
  EXPECT_TRUE(Onsets(tones).empty()) << "a tone sounded at volume level 0";
  EXPECT_GT(Rms(still, still.size() / 2 - RATE, RATE), 0.01) << "the menu music plays at volume level 0";
}

}  // namespace
