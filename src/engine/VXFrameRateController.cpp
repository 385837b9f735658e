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

bool VXFrameRateControllerInit()
{
  gVXFrameRateMax = 60.0;
  gVXFrameTime = 1.0 / 60.0;
  sReferenceReading = os::Counter();
  sCurrentReading = sReferenceReading;
  sPacedReading = sReferenceReading;
  sPresentPaced = false;
  sMeasuredTime = 0.0;
  return true;
}

void VXFrameRateControllerReset()
{
  VX_ASSERT_MESG(gVXFrameRateMax > 0.0, "Mesg: maximum frame rate MUST be greater than 0");
  gVXFrameTime = 1.0 / gVXFrameRateMax;
}

static double sFrameCap = 0.0, sTimingCap = 0.0;
static bool sTimingKeys = false;

static void ApplyCap()
{
  const double cap = sTimingKeys ? sTimingCap : sFrameCap;
  gVXFrameRateCap = cap > 0.0 ? cap : 0.0;
}

void VXFrameRateControllerSetCaps(double framesPerSecond, double whileTimingKeys)
{
  sFrameCap = framesPerSecond;
  sTimingCap = whileTimingKeys;
  sTimingKeys = false;
  ApplyCap();
}

void VXFrameRateControllerTimeKeys(bool on)
{
  sTimingKeys = on;
  ApplyCap();
}

// Waits for the frame's turn: 1 / cap after the last one. Paced from when the last wait
// ended, so a frame that ran long is not made up for by a short one.
static void WaitForTurn()
{
  const uint64_t cntsPerSec = os::CounterFrequency();
  if (gVXFrameRateCap > 0.0 && cntsPerSec && !os::IsHeadless())
    os::WaitUntilCounter(sPacedReading + (uint64_t)((double)cntsPerSec / gVXFrameRateCap));
  sPacedReading = os::Counter();
}

void VXFrameRateControllerStart()
{
  const uint64_t cntsPerSec = os::CounterFrequency();
  sCountsPerSec = cntsPerSec;
  VX_WARNING_MESG(cntsPerSec, "Mesg: QueryPerformanceFrequency is Zero!!!");
  // A frame that waited at its present has had its turn; one that presented nothing (a lost
  // device) waits here, or the loop would spin.
  if (!sPresentPaced) WaitForTurn();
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

bool VXFrameRateControllerPacesPresents() { return gVXFrameRateCap > 0.0 && !os::IsHeadless(); }

void VXFrameRateControllerWaitToPresent()
{
  WaitForTurn();
  sPresentPaced = true;
}

void VXFrameRateControllerEnd()
{
  gVXFrameTime = sMeasuredTime;
  sReferenceReading = sCurrentReading;
}
