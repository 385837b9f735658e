// The frame clock: measures the interval between two frame starts on the high-resolution
// counter and publishes it as the engine's frame time. No capping, pacing or smoothing.
#pragma once

extern double gVXFrameRateMax;  // nominal rate, 60; only gives the frame time after a reset
extern double gVXFrameTime;     // seconds, the last published frame time

bool VXFrameRateControllerInit();
void VXFrameRateControllerReset();
void VXFrameRateControllerStart();
void VXFrameRateControllerEnd();
