// The timing calibration, a page of the options screen: a steady click at 120 BPM and a mark
// that pulses on each beat; the player taps any lane key on the beats. After 16 taps it shows
// how late the player hears the music (the offset) and how evenly they tapped (the spread);
// Enter makes that the audio offset, Backspace leaves the offset as it was, R starts again.
#pragma once

constexpr int CALIBRATION_TAPS = 16;
constexpr int CALIBRATION_TAPS_IGNORED = 4;  // the player is still finding the beat
constexpr double CALIBRATION_BEAT_MS = 500.0;
// Fewer taps than this left after the outliers are dropped, or a wider spread, is no
// measurement: the player was not tapping on the beat.
constexpr int CALIBRATION_TAPS_KEPT_MIN = 8;
constexpr double CALIBRATION_SPREAD_MAX_MS = 50.0;

// What the taps say: the mean of the taps kept and their standard deviation, in ms; a tap is
// dropped when it lies more than 3 median absolute deviations from the median. Taps are timed
// to the frame, so a deviation under half a frame counts as half a frame: steady taps that
// agree to the frame do not drop the ones a frame away.
struct CalibrationMeasurement
{
  bool valid = false;
  double offsetMs = 0.0;
  double spreadMs = 0.0;
  int kept = 0;
};

// How far a tap at `clockMs` on the click's clock lies after its nearest beat, -250 .. 250 ms.
double CalibrationTapOffsetMs(double clockMs);
// From the offsets of all the taps in order, timed to frames of up to frameMs; the first
// CALIBRATION_TAPS_IGNORED do not count.
CalibrationMeasurement CalibrationMeasure(const double* tapOffsetsMs, int count, double frameMs);

// Called by the options screen from its own callbacks.
void CalibrationLoad();    // the click and the fonts
void CalibrationUnload();
void CalibrationOpen();    // starts the click and the count from nothing
void CalibrationClose();   // stops the click; the offset stays as it is
bool CalibrationIsOpen();
void CalibrationUpdate();  // closes the page on Enter (after 16 taps) or Backspace
void CalibrationDraw();
