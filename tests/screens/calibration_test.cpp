// The timing calibration: the measurement from the taps, and the page on the options screen
// played by scripted taps in the harness, with the settings file it writes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "harness_run.h"
#include "screens/Calibration.h"

namespace {

TEST(CalibrationTapOffset, IsTheDistanceToTheNearestBeat)
{
  const double cases[][2] = {{0, 0}, {537, 37}, {1000, 0}, {980, -20}, {1249, 249}, {1251, -249}, {12, 12}};
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(CalibrationTapOffsetMs(c[0]), c[1]) << c[0];
}

struct MeasureCase
{
  const char* name;
  std::vector<double> taps;  // all sixteen, the first four ignored
  double frameMs;
  bool valid;
  double offset, spread;
  int kept;
};

void PrintTo(const MeasureCase& c, std::ostream* out) { *out << c.name; }

class CalibrationMeasures : public ::testing::TestWithParam<MeasureCase>
{};

TEST_P(CalibrationMeasures, TheTapsKept)
{
  const MeasureCase& c = GetParam();
  const CalibrationMeasurement m = CalibrationMeasure(c.taps.data(), (int)c.taps.size(), c.frameMs);
  EXPECT_EQ(m.valid, c.valid);
  EXPECT_EQ(m.kept, c.kept);
  if (c.valid) {
    EXPECT_NEAR(m.offsetMs, c.offset, 0.01);
    EXPECT_NEAR(m.spreadMs, c.spread, 0.01);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Taps, CalibrationMeasures,
    ::testing::Values(
        // The first four are the player finding the beat: wild, and not counted.
        MeasureCase{"steady", {-200, 150, 90, -120, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20}, 1, true, 20, 0, 12},
        // One tap 100 ms off among taps within 4 ms: dropped, the rest give mean and spread.
        MeasureCase{"one_outlier",
                    {0, 0, 0, 0, 36, 40, 38, 34, 36, 40, 38, 34, 36, 40, 38, 140},
                    1,
                    true,
                    37.2727,
                    2.1359,
                    11},
        // Early players are measured too.
        MeasureCase{"early", {0, 0, 0, 0, -60, -62, -58, -60, -60, -62, -58, -60, -60, -62, -58, -60}, 1, true, -60,
                    1.4142, 12},
        // Taps that agree to the frame do not drop the ones a frame away (60 frames a second)...
        MeasureCase{"sixty_fps",
                    {0, 0, 0, 0, 33.3, 50, 33.3, 16.7, 33.3, 50, 33.3, 33.3, 50, 33.3, 16.7, 33.3},
                    16.7,
                    true,
                    34.7083,
                    10.6614,
                    12},
        // ... nor, at 1 ms frames, one a millisecond away.
        MeasureCase{"one_ms_frames", {0, 0, 0, 0, 17, 17, 17, 17, 17, 17, 17, 17, 17, 17, 17, 18}, 1, true, 17.0833,
                    0.2764, 12},
        // But a tap two frames from steady ones is an outlier.
        MeasureCase{"two_frames_off",
                    {0, 0, 0, 0, 33.3, 33.3, 33.3, 33.3, 33.3, 33.3, 33.3, 33.3, 33.3, 33.3, 33.3, 66.7},
                    16.7,
                    true,
                    33.3,
                    0,
                    11},
        // Taps all over the beat: no outlier stands out, and the spread is no measurement.
        MeasureCase{"scattered",
                    {0, 0, 0, 0, 0, 5, 100, -100, 200, -200, 10, 150, -150, 3, 240, -240},
                    1,
                    false,
                    0,
                    0,
                    12},
        // Half the taps far off: dropped, and too few are left.
        MeasureCase{"half_off", {0, 0, 0, 0, 20, 20, 21, 19, 20, 20, 21, 120, 130, -90, 140, -100}, 1, false, 0, 0, 7}),
    [](const auto& info) { return std::string(info.param.name); });

// The page played in the harness at 1 ms frames (so a tap lands within a millisecond of its
// time): from the options screen, C, then taps on the click at given offsets from its beats.
// The open page reads the keys as often as play does (the headless display refreshes at 60).
std::string TapScript(const std::vector<double>& tapOffsetsMs)
{
  std::ostringstream script;
  script << "frames 2\nexpect gVXFrameRateCap == 60\ntap C\nexpect sCalibrationOpen == 1\n"
         << "expect gVXFrameRateCap == 240\n";
  // The click's clock is 1 ms at the first frame after C; beat k is at k * 500 ms.
  long frame = 1;  // the clock in ms at the next frame
  for (size_t i = 0; i < tapOffsetsMs.size(); ++i) {
    const long due = (long)(500 * (i + 1) + std::lround(tapOffsetsMs[i]));
    // "tap" delivers the key-down to the frame after the ones run before it.
    script << "frames " << (due - frame) << "\ntap A\n";
    frame = due + 1;
  }
  return script.str();
}

// 37 ms late with up to 5 ms of jitter either way, one tap 130 ms late, and four sloppy ones
// to begin with.
const std::vector<double> LATE_TAPS = {90, -60, 10, 70, 37, 42, 33, 39, 35, 167, 41, 32, 37, 40, 34, 38};

std::string ReadFile(const std::string& path)
{
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(CalibrationPage, MeasuresScriptedTapsAndSavesTheOffsetOnEnter)
{
  HarnessRun run("calibration-enter");
  std::ofstream(run.File("settings")) << "volume = 6\naudio_offset_ms = -12\n";
  const std::string script = TapScript(LATE_TAPS) +
                             "frames 1\n"
                             "expect sCalibrationDone == 1\n"
                             "expect calibration.kept == 11\n"
                             "expect calibration.offsetMs >= 35\n"
                             "expect calibration.offsetMs <= 39\n"
                             "expect calibration.spreadMs <= 4\n"
                             "expect settings.audioOffsetMs == -12\n"
                             "expect calibration.clickPlaying == 1\n"
                             "shot DIR/result.png\n"
                             "tap RETURN\nframes 1\n"
                             "expect sCalibrationOpen == 0\n"
                             "expect settings.audioOffsetMs >= 35\n"
                             "expect settings.audioOffsetMs <= 39\n"
                             "expect options.musicPlaying == 1\n"
                             // The options lines are as they were, and leaving saves.
                             "expect gVolumeLevel == 6\n"
                             "tap UP\nframes 1\ntap RETURN\n"
                             "until STATE_MAIN_MENU max 5\n";
  ASSERT_EQ(run.Run("--dt 0.001 --size 320x240 --start STATE_OPTIONS --settings " + run.File("settings"), script), 0)
      << ReadFile(run.File("script.out"));
  const std::string saved = ReadFile(run.File("settings"));
  const size_t at = saved.find("audio_offset_ms = ");
  ASSERT_NE(at, std::string::npos) << saved;
  const double offset = std::atof(saved.c_str() + at + 18);
  EXPECT_NEAR(offset, 37.0, 2.0) << saved;
  EXPECT_NE(saved.find("volume = 6\n"), std::string::npos) << saved;
}

TEST(CalibrationPage, BackspaceLeavesTheOffsetAsItWas)
{
  HarnessRun run("calibration-back");
  const std::string before = "audio_offset_ms = -12\n";
  std::ofstream(run.File("settings")) << before;
  const std::string script = TapScript(LATE_TAPS) +
                             "frames 1\n"
                             "expect sCalibrationDone == 1\n"
                             "tap BACK\nframes 1\n"
                             "expect sCalibrationOpen == 0\n"
                             "expect gVXFrameRateCap == 60\n"
                             "expect settings.audioOffsetMs == -12\n"
                             "expect calibration.clickPlaying == 0\n"
                             "tap UP\nframes 1\ntap RETURN\n"
                             "until STATE_MAIN_MENU max 5\n";
  ASSERT_EQ(run.Run("--dt 0.001 --size 320x240 --start STATE_OPTIONS --settings " + run.File("settings"), script), 0)
      << ReadFile(run.File("script.out"));
  EXPECT_EQ(ReadFile(run.File("settings")), before) << "nothing changed, nothing written";
}

TEST(CalibrationPage, RStartsAgainAndEnterWaitsForSixteenTaps)
{
  HarnessRun run("calibration-again");
  const std::string script =
      "frames 2\ntap C\nframes 20\ntap A\nframes 20\ntap L\nframes 1\n"
      "expect sCalibrationTapCount == 2\n"
      // Enter before the sixteenth tap keeps nothing and stays.
      "tap RETURN\nframes 1\nexpect sCalibrationOpen == 1\n"
      "tap R\nframes 1\n"
      "expect sCalibrationTapCount == 0\n"
      "expect calibration.clickPlaying == 1\n"
      // Other keys are no taps; the options keys do nothing here.
      "tap Q\nframes 1\ntap DOWN\nframes 1\ntap LEFT\nframes 1\n"
      "expect sCalibrationTapCount == 0\n"
      "expect sOptionsItem == 0\n"
      "expect gVolumeLevel == 10\n"
      "tap BACK\nframes 1\n"
      "expect sCalibrationOpen == 0\n"
      "expect settings.audioOffsetMs == 0\n";
  ASSERT_EQ(run.Run("--start STATE_OPTIONS", script), 0) << ReadFile(run.File("script.out"));
}

}  // namespace
