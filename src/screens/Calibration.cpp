#include "screens/Calibration.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "audio/Settings.h"
#include "audio/SoundSystem.h"
#include "engine/GameStateManager.h"
#include "engine/VXDebug.h"
#include "engine/VXFrameRateController.h"
#include "engine/VXInput.h"
#include "objects/CreateObjects.h"
#include "objects/GameObjectInstance.h"
#include "objects/ObjectTypes.h"
#include "objects/Palette.h"
#include "ui/ScreenKit.h"
#include "ui/TextUnits.h"

// The click: a wood block on every beat at 120 BPM, the bar's first beat higher, 64 beats
// long; the page starts it again when it runs out.
static const char* const CLICK_PATH = "./assets/menu/calibration/click120.mp3";

// The mark: a note lying across the middle of the screen, swelling on each beat.
static const float MARK_X = 0.0f, MARK_Y = 2.0f;
static const float MARK_SCALE = 5.0f;
static const float MARK_SWELL = 0.8f;        // at the beat, the scale is this much larger
static const double MARK_DECAY_S = 0.07;     // and shrinks back with this time constant

static bool sCalibrationOpen = false;
static bool sCalibrationDone = false;        // 16 taps made; the result is shown
static double sCalibrationClock = 0.0;       // seconds of the click as heard, from its start
static int sCalibrationTapCount = 0;
static double sCalibrationFrameMs = 0.0;     // the longest frame of this round: the taps' resolution
static double sCalibrationTaps[CALIBRATION_TAPS];  // each tap's ms after its nearest beat
static CalibrationMeasurement sCalibrationResult;

static Sound sCalibrationClick;
static Channel sCalibrationChannel;

enum
{
  FONT_TITLE,
  FONT_TEXT,
  FONT_NUM
};
static const ScreenFontSpec CALIBRATION_FONTS[FONT_NUM] = {
    {"Bodoni MT Black", 5, 3, 30, false},
    {"Aharoni", 2, 1, 30, false},
};
static ScreenFonts sCalibrationFonts;

constexpr int CALIBRATION_POOL_NUM = 4;
static GameObjectInstance sCalibrationPool[CALIBRATION_POOL_NUM];
static GameObjectInstance* sCalibrationMark;

// The lane keys, the ones a player's hands already rest on.
static const int LANE_KEYS[] = {'A', 'S', 'D', 'J', 'K', 'L'};

double CalibrationTapOffsetMs(double clockMs)
{
  return clockMs - std::round(clockMs / CALIBRATION_BEAT_MS) * CALIBRATION_BEAT_MS;
}

static double Median(double* values, int count)
{
  std::sort(values, values + count);
  return count % 2 ? values[count / 2] : 0.5 * (values[count / 2 - 1] + values[count / 2]);
}

CalibrationMeasurement CalibrationMeasure(const double* tapOffsetsMs, int count, double frameMs)
{
  CalibrationMeasurement result;
  const double* taps = tapOffsetsMs + CALIBRATION_TAPS_IGNORED;
  const int n = std::min(count, CALIBRATION_TAPS) - CALIBRATION_TAPS_IGNORED;
  if (n <= 0) return result;
  double sorted[CALIBRATION_TAPS], deviation[CALIBRATION_TAPS];
  std::copy(taps, taps + n, sorted);
  const double median = Median(sorted, n);
  for (int i = 0; i < n; ++i) deviation[i] = std::fabs(taps[i] - median);
  const double limit = 3.0 * std::max(Median(deviation, n), 0.5 * frameMs);
  double sum = 0.0, squares = 0.0;
  for (int i = 0; i < n; ++i) {
    if (std::fabs(taps[i] - median) > limit) continue;
    sum += taps[i];
    ++result.kept;
  }
  if (result.kept == 0) return result;
  result.offsetMs = sum / result.kept;
  for (int i = 0; i < n; ++i)
    if (std::fabs(taps[i] - median) <= limit) squares += (taps[i] - result.offsetMs) * (taps[i] - result.offsetMs);
  result.spreadMs = std::sqrt(squares / result.kept);
  result.valid = result.kept >= CALIBRATION_TAPS_KEPT_MIN && result.spreadMs <= CALIBRATION_SPREAD_MAX_MS;
  return result;
}

// The mark is largest on the beat and shrinks back before the next.
static void SwellMark()
{
  // Before the first beat is heard (a device's latency), the mark rests.
  const double sinceBeat =
      sCalibrationClock < 0.0 ? 1.0 : std::fmod(sCalibrationClock * 1000.0, CALIBRATION_BEAT_MS) / 1000.0;
  sCalibrationMark->scale = MARK_SCALE * (1.0f + MARK_SWELL * (float)std::exp(-sinceBeat / MARK_DECAY_S));
  GameObjectInstanceUpdateTransforms(sCalibrationPool, CALIBRATION_POOL_NUM, sizeof(GameObjectInstance));
}

static void StartClick()
{
  ChannelStop(sCalibrationChannel);
  sCalibrationChannel = SoundPlay(sCalibrationClick);
  // As loud as the songs play at the player's volume, so the offset is measured as they hear them.
  ChannelSetVolume(sCalibrationChannel, gSoundOn ? (float)gVolumeLevel * 0.1f : 0.0f);
  sCalibrationClock = 0.0;
}

static void StartAgain()
{
  StartClick();
  sCalibrationTapCount = 0;
  sCalibrationFrameMs = 0.0;
  sCalibrationDone = false;
  sCalibrationResult = CalibrationMeasurement();
}

void CalibrationLoad()
{
  sCalibrationClick = SoundLoad(CLICK_PATH);
  ScreenFontsCreate(&sCalibrationFonts, CALIBRATION_FONTS, FONT_NUM);
}

void CalibrationUnload()
{
  CalibrationClose();
  SoundRelease(sCalibrationClick);
  sCalibrationClick = Sound();
  ScreenFontsFree(&sCalibrationFonts);
}

void CalibrationOpen()
{
  std::memset(sCalibrationPool, 0, sizeof sCalibrationPool);
  const Vec2 at = {MARK_X, MARK_Y}, still = {0.0f, 0.0f};
  sCalibrationMark = GameObjectInstanceCreate(TYPE_NOTE, MARK_SCALE, &at, &still, (float)(M_PI / 2), gObjectList,
                                              sCalibrationPool, CALIBRATION_POOL_NUM, sizeof(GameObjectInstance));
  ScreenInstanceCreate(sCalibrationPool, CALIBRATION_POOL_NUM, TYPE_MENU_FOOTER_OPTIONS, 11.0f, -60.0f);
  sCalibrationOpen = true;
  VXFrameRateControllerTimeKeys(true);  // taps are read once a frame: as fine as in play
  StartAgain();
  SwellMark();
}

void CalibrationClose()
{
  if (!sCalibrationOpen) return;
  ChannelStop(sCalibrationChannel);
  sCalibrationChannel = Channel();
  GameObjectInstanceDestroyAll(sCalibrationPool, CALIBRATION_POOL_NUM, sizeof(GameObjectInstance));
  sCalibrationMark = nullptr;
  sCalibrationOpen = false;
  VXFrameRateControllerTimeKeys(false);
}

bool CalibrationIsOpen() { return sCalibrationOpen; }

static bool LaneKeyWentDown()
{
  for (int key : LANE_KEYS)
    if (VXInputCheckTriggered(key)) return true;
  return false;
}

// The click as the player hears it: on a sound device, its channel's heard position without
// the player's offset (that offset is what the taps measure); without a device, the mixed
// position, which the frame clock drives. The frame clock where the channel cannot answer.
static void AdvanceClock()
{
  sCalibrationClock += gFrameTime;
  double seconds = 0.0;
  bool heard = false;
  if (ChannelGetHeardPosition(sCalibrationChannel, &seconds, &heard) == 0)
    sCalibrationClock = seconds + (heard ? SoundGetAudioOffsetMs() / 1000.0 : 0.0);
}

void CalibrationUpdate()
{
  if (ScreenFontsStale(&sCalibrationFonts)) ScreenFontsCreate(&sCalibrationFonts, CALIBRATION_FONTS, FONT_NUM);
  AdvanceClock();
  sCalibrationFrameMs = std::max(sCalibrationFrameMs, gFrameTime * 1000.0);
  // A click that ran out starts again on a beat of its own.
  bool playing = false;
  if (ChannelIsPlaying(sCalibrationChannel, &playing) != 0 || !playing) StartClick();

  if (VXInputCheckTriggered(VK_BACK)) {
    CalibrationClose();
    return;
  }
  if (VXInputCheckTriggered('R')) StartAgain();
  if (sCalibrationDone && sCalibrationResult.valid && VXInputCheckTriggered(VK_RETURN)) {
    SoundSetAudioOffsetMs(sCalibrationResult.offsetMs);
    CalibrationClose();
    return;
  }
  if (!sCalibrationDone && LaneKeyWentDown()) {
    sCalibrationTaps[sCalibrationTapCount++] = CalibrationTapOffsetMs(sCalibrationClock * 1000.0);
    if (sCalibrationTapCount == CALIBRATION_TAPS) {
      sCalibrationResult = CalibrationMeasure(sCalibrationTaps, CALIBRATION_TAPS, sCalibrationFrameMs);
      sCalibrationDone = true;
    }
  }

  SwellMark();
}

void CalibrationDraw()
{
  VXGfxFont* text = sCalibrationFonts.font[FONT_TEXT];
  char line[100];
  PrintAt(18, 5, COLOUR_LIME, "CALIBRATION", sCalibrationFonts.font[FONT_TITLE]);
  PrintAt(25, 15, COLOUR_WHITE, "Tap any lane key on the beat", text);
  GameObjectInstanceDrawAll(sCalibrationPool, CALIBRATION_POOL_NUM, sizeof(GameObjectInstance));
  if (!sCalibrationDone) {
    std::snprintf(line, sizeof line, "Taps: %d of %d", sCalibrationTapCount, CALIBRATION_TAPS);
    PrintAt(33, 38, COLOUR_WHITE, line, text);
  } else if (sCalibrationResult.valid) {
    std::snprintf(line, sizeof line, "Offset: %+.0f ms    Spread: %.0f ms", sCalibrationResult.offsetMs,
                  sCalibrationResult.spreadMs);
    PrintAt(24, 38, COLOUR_LIME, line, text);
  } else {
    PrintAt(22, 38, COLOUR_WHITE, "Too uneven to measure: R to try again", text);
  }
  std::snprintf(line, sizeof line, "Offset now: %+.0f ms", SoundGetAudioOffsetMs());
  PrintAt(31, 43, COLOUR_GREY, line, text);
  PrintAt(sCalibrationDone && sCalibrationResult.valid ? 14 : 23, 50, COLOUR_WHITE,
          sCalibrationDone && sCalibrationResult.valid ? "Enter  Keep      Backspace  Leave      R  Start again"
                                                       : "Backspace  Leave      R  Start again",
          text);
}

VX_DEBUG_REGISTER
{
  VXDebugRegisterVar("sCalibrationOpen", &sCalibrationOpen);
  VXDebugRegisterVar("sCalibrationDone", &sCalibrationDone);
  VXDebugRegisterVar("sCalibrationTapCount", &sCalibrationTapCount);
  VXDebugRegisterGetter("calibration.offsetMs", [](double* out) {
    *out = sCalibrationResult.offsetMs;
    return sCalibrationDone;
  });
  VXDebugRegisterGetter("calibration.spreadMs", [](double* out) {
    *out = sCalibrationResult.spreadMs;
    return sCalibrationDone;
  });
  VXDebugRegisterGetter("calibration.kept", [](double* out) {
    *out = sCalibrationResult.kept;
    return sCalibrationDone;
  });
  VXDebugRegisterGetter("calibration.clickPlaying", [](double* out) {
    bool playing = false;
    *out = ChannelIsPlaying(sCalibrationChannel, &playing) == 0 && playing;
    return true;
  });
}
