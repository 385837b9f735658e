// The level selection's sound, as the player hears it (the harness's mix): each move to a
// level line starts that line's song from its beginning, a move plays the new line's tone at
// the sound volume, and at volume level 0 the tones fall silent while the previews play on.
// The volume is set where a player sets it during play: the pause menu.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "audio/audio_test_util.h"
#include "harness_run.h"

namespace {

constexpr long RATE = 48000;

struct MixRun
{
  std::vector<int16_t> mix;  // interleaved stereo
  long Frames() const { return (long)mix.size() / 2; }
  bool Silent(long frame) const { return mix[2 * frame] == 0 && mix[2 * frame + 1] == 0; }
};

// Level 1, paused at once: the volume line set by presses of Left, optionally a resume so the
// play takes the new level into the sound volume, then back to the level selection, where
// the script goes on.
std::string VolumeThenSelection(int lefts, bool resume, const char* rest)
{
  std::string s = "frames 10\ntap ESCAPE\nframes 1\ntap DOWN\nframes 1\ntap DOWN\nframes 1\n";
  for (int k = 0; k < lefts; ++k) s += "tap LEFT\nframes 1\n";
  if (resume) s += "tap UP\nframes 1\ntap UP\nframes 1\ntap RETURN\nframes 200\ntap ESCAPE\nframes 1\n";
  s += "tap UP\nframes 1\n";
  if (!resume) s += "tap UP\nframes 1\ntap UP\nframes 1\n";
  s += "tap RETURN\nexpect gGameStateCurr == STATE_LEVEL_SELECT\n";
  return s + rest;
}

MixRun RunMix(const char* name, const std::string& script)
{
  MixRun run;
  const HarnessRun harness(std::string("select-mix-") + name);
  const std::string wav = harness.File("mix.wav");
  EXPECT_EQ(harness.Run("--start STATE_LEVEL1 --audio-out " + wav, script), 0) << name;
  SF_INFO info;
  run.mix = audiotest::ReadPcm(wav, &info);
  EXPECT_EQ(info.samplerate, RATE);
  EXPECT_EQ(info.channels, 2);
  return run;
}

// The silent runs of at least minFrames: [first, end) pairs.
std::vector<std::pair<long, long>> SilentRuns(const MixRun& run, long from, long minFrames)
{
  std::vector<std::pair<long, long>> runs;
  for (long j = from; j < run.Frames();) {
    if (!run.Silent(j)) {
      ++j;
      continue;
    }
    const long first = j;
    while (j < run.Frames() && run.Silent(j)) ++j;
    if (j - first >= minFrames) runs.push_back({first, j});
  }
  return runs;
}

long FirstSound(const MixRun& run, long from)
{
  while (from < run.Frames() && run.Silent(from)) ++from;
  return from;
}

int Peak(const std::vector<int16_t>& pcm, size_t first, size_t count)
{
  int peak = 0;
  for (size_t i = first; i < first + count && i < pcm.size(); ++i)
    peak = std::max(peak, std::abs((int)pcm[i]));
  return peak;
}

TEST(LevelSelectMix, AtVolumeZeroThePreviewsPlayAndRestartWhileTheTonesAreSilent)
{
  // Line 0's song at entry; Up to "Return to Main Menu" for one second; Down to line 0.
  const MixRun run =
      RunMix("volume0", VolumeThenSelection(10, false,
                                            "expect gSoundOn == 0\nframes 60\ntap UP\nframes 60\n"
                                            "tap DOWN\nframes 60\n"));
  ASSERT_GT(run.Frames(), 3 * RATE);
  const long first = FirstSound(run, 0);
  ASSERT_LT(first, run.Frames());
  // One silence after the preview started: the second on line 3, with no tone in it (a tone
  // would break it up or shorten it by its 0.3 s).
  const auto silences = SilentRuns(run, first, RATE / 4);
  ASSERT_EQ(silences.size(), 1u);
  const long silence = silences[0].second - silences[0].first;
  EXPECT_NEAR((double)silence, (double)RATE, RATE / 60.0 * 2) << "frames of silence";
  // Back on line 0 the song starts again from its beginning: the same samples as at entry.
  const long again = FirstSound(run, silences[0].second);
  const long compare = RATE / 2;
  ASSERT_LT(again + compare, run.Frames());
  long differing = 0;
  for (long k = 0; k < 2 * compare; ++k)
    differing += run.mix[2 * first + k] != run.mix[2 * again + k] ? 1 : 0;
  EXPECT_EQ(differing, 0);
  EXPECT_GT(Peak(run.mix, 2 * again, 2 * compare), 1000);
}

TEST(LevelSelectMix, AMoveSoundsTheNewLinesToneAtTheSoundVolume)
{
  // Volume level 5, taken into the sound volume by a resumed play: 0.5 for tones and previews.
  const MixRun run =
      RunMix("volume5", VolumeThenSelection(5, true,
                                            "expect gSoundVolume == 0.5\nframes 60\ntap UP\nframes 60\n"
                                            "tap DOWN\nframes 60\n"));
  SF_INFO info;
  const std::vector<int16_t> tone = audiotest::ReadPcm("./assets/menu/start_screen_menu/tone4.wav", &info);
  ASSERT_EQ(info.channels, 2);
  const long toneFrames = (long)info.frames;
  // On line 3 nothing but the tone: after the preview stops, the tone, then a silence.
  const long first = FirstSound(run, 0);
  const auto silences = SilentRuns(run, first, RATE / 4);
  ASSERT_EQ(silences.size(), 1u);
  // The tone's last sounding sample ends the preview-and-tone stretch; its peak is half the file's.
  const long toneEnd = silences[0].first;
  long toneLastSound = toneFrames - 1;
  while (toneLastSound > 0 && tone[2 * toneLastSound] == 0 && tone[2 * toneLastSound + 1] == 0)
    --toneLastSound;
  const long toneStart = toneEnd - (toneLastSound + 1);
  ASSERT_GT(toneStart, first);
  const int heard = Peak(run.mix, 2 * toneStart, 2 * (toneLastSound + 1));
  const int file = Peak(tone, 0, tone.size());
  EXPECT_NEAR(heard, file * 0.5, file * 0.01 + 2) << "tone peak " << heard << " of " << file;
  // The silence lasts the second on line 3 less the tone.
  const long silence = silences[0].second - silences[0].first;
  EXPECT_NEAR((double)silence, (double)(RATE - toneLastSound - 1), RATE / 60.0 * 2);
}

}  // namespace
