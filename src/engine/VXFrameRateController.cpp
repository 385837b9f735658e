#define VX_REPORT_FILE "src\\VXFrameRateController"
#include "engine/VXFrameRateController.h"

#include <cstdint>

#include "engine/VXReport.h"
#include "platform/os.h"

double gVXFrameRateMax = 60.0;
double gVXFrameTime = 1.0 / 60.0;
double gVXFrameRateCap = 0.0;

static uint64_t sCountsPerSec = 0;
static double sSecondsPerCount = 0.0;
static uint64_t sReferenceReading = 0;
static uint64_t sCurrentReading = 0;
static double sMeasuredTime = 0.0;
static uint64_t sPacedReading = 0;  // when the last wait for a frame's turn ended
static bool sPresentPaced = false;  // the last frame waited for its turn just before its present

// How long the recent frames took from their start to being ready to present. A frame starts
// as late as the longest of them allows (and a margin), so the keys it reads are shown soon
// after, not a whole period later; a new state's frames start at once until they are known.
constexpr int DRAW_HISTORY = 32;          // about half a second at 60 frames a second
constexpr int DRAW_HISTORY_KNOWN = 8;     // frames measured before a frame starts late
constexpr double DRAW_MARGIN_SECONDS = 0.0015;
static uint64_t sDrawCounts[DRAW_HISTORY];
static int sDrawKnown = 0, sDrawNext = 0;

static void ForgetDrawTimes()
{
  sDrawKnown = 0;
  sDrawNext = 0;
}

bool VXFrameRateControllerInit()
{
  gVXFrameRateMax = 60.0;
  gVXFrameTime = 1.0 / 60.0;
  sReferenceReading = os::Counter();
  sCurrentReading = sReferenceReading;
  sPacedReading = sReferenceReading;
  sPresentPaced = false;
  ForgetDrawTimes();
  sMeasuredTime = 0.0;
  return true;
}

void VXFrameRateControllerReset()
{
  VX_ASSERT_MESG(gVXFrameRateMax > 0.0, "Mesg: maximum frame rate MUST be greater than 0");
  gVXFrameTime = 1.0 / gVXFrameRateMax;
  ForgetDrawTimes();  // another state draws another picture
}

static double sFrameCap = 0.0, sTimingCap = 0.0;
static bool sTimingKeys = false;

// With caps of 60 and 240, timing keys publishes 240 and otherwise 60; a zero or negative choice
// becomes 0, which runs unpaced.
static void ApplyCap()
{
  const double cap = sTimingKeys ? sTimingCap : sFrameCap;
  gVXFrameRateCap = cap > 0.0 ? cap : 0.0;
}

void VXFrameRateControllerSetCaps(double framesPerSecond, double whileTimingKeys)
{
  sFrameCap = framesPerSecond;
  sTimingCap = whileTimingKeys;
  // New caps switch timing off, so VXFrameRateControllerTimeKeys(true) has to come after this
  // call.
  sTimingKeys = false;
  ApplyCap();
}

void VXFrameRateControllerTimeKeys(bool on)
{
  sTimingKeys = on;
  ApplyCap();
}

static uint64_t PeriodCounts(uint64_t cntsPerSec) { return (uint64_t)((double)cntsPerSec / gVXFrameRateCap); }
static bool Paced(uint64_t cntsPerSec) { return gVXFrameRateCap > 0.0 && cntsPerSec && !os::IsHeadless(); }

// Waits for the frame's turn: 1 / cap after the last one. Paced from when the last wait
// ended, so a frame that ran long is not made up for by a short one.
static void WaitForTurn()
{
  const uint64_t cntsPerSec = os::CounterFrequency();
  if (Paced(cntsPerSec)) os::WaitUntilCounter(sPacedReading + PeriodCounts(cntsPerSec));
  sPacedReading = os::Counter();
}

// A frame paced at its present starts as late as its drawing allows.
static void WaitToStart()
{
  const uint64_t cntsPerSec = os::CounterFrequency();
  if (!Paced(cntsPerSec) || sDrawKnown < DRAW_HISTORY_KNOWN) return;
  uint64_t longest = 0;
  for (int i = 0; i < sDrawKnown; ++i) longest = longest > sDrawCounts[i] ? longest : sDrawCounts[i];
  const uint64_t allowance = longest + (uint64_t)(DRAW_MARGIN_SECONDS * (double)cntsPerSec);
  const uint64_t period = PeriodCounts(cntsPerSec);
  if (allowance < period) os::WaitUntilCounter(sPacedReading + period - allowance);
}

void VXFrameRateControllerStart()
{
  const uint64_t cntsPerSec = os::CounterFrequency();
  sCountsPerSec = cntsPerSec;
  VX_WARNING_MESG(cntsPerSec, "Mesg: QueryPerformanceFrequency is Zero!!!");
  // A frame that waited at its present has had its turn; one that presented nothing (a lost
  // device) waits here, or the loop would spin.
  if (sPresentPaced)
    WaitToStart();
  else
    WaitForTurn();
  sPresentPaced = false;
  sCurrentReading = os::Counter();
  if (sCountsPerSec == 0) {
    // A counter without a frequency measures nothing: publish no time rather than infinity.
    sSecondsPerCount = 0.0;
    sMeasuredTime = 0.0;
    return;
  }
  sSecondsPerCount = 1.0 / (double)sCountsPerSec;
  sMeasuredTime = (double)(uint64_t)(sCurrentReading - sReferenceReading) * sSecondsPerCount;
}

bool VXFrameRateControllerPacesPresents() { return Paced(os::CounterFrequency()); }

void VXFrameRateControllerWaitToPresent()
{
  sDrawCounts[sDrawNext] = os::Counter() - sCurrentReading;
  sDrawNext = (sDrawNext + 1) % DRAW_HISTORY;
  if (sDrawKnown < DRAW_HISTORY) ++sDrawKnown;
  WaitForTurn();
  sPresentPaced = true;
}

void VXFrameRateControllerEnd()
{
  gVXFrameTime = sMeasuredTime;
  sReferenceReading = sCurrentReading;
}
