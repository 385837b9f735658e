// The frame clock: measures the interval between two frame starts on the high-resolution
// counter and publishes it as the engine's frame time. In a real window it also paces the
// loop: a frame is presented no sooner than 1 / gVXFrameRateCap after the one before it
// (sleep, then a short spin for the last fraction of a millisecond), waiting once it is drawn
// and just before it is handed to the window system, so what a frame costs to draw (a
// screen change's loading included, as long as it fits) does not move when it is seen. A
// frame also starts as late as the longest of the state's recent frames allows, so the keys
// it reads are shown soon after; the first frames of a state start at once. A frame that
// presents nothing waits at its start instead. The headless host keeps its own virtual clock
// and is never paced, so its runs do not change.
#pragma once

extern double gVXFrameRateMax;  // nominal rate, 60; only gives the frame time after a reset
extern double gVXFrameTime;     // seconds, the last published frame time
extern double gVXFrameRateCap;  // frames per second the loop is paced to; 0 runs unpaced

bool VXFrameRateControllerInit();
void VXFrameRateControllerReset();
void VXFrameRateControllerStart();
void VXFrameRateControllerEnd();
// Whether frames wait for their turn at their present (a capped real window), and the wait.
bool VXFrameRateControllerPacesPresents();
void VXFrameRateControllerWaitToPresent();
// The caps of the current state: one for its frames, one while it times key presses (a
// screen that measures taps, as the play states do with every frame). Timing starts off.
void VXFrameRateControllerSetCaps(double framesPerSecond, double whileTimingKeys);
void VXFrameRateControllerTimeKeys(bool on);
