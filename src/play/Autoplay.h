// The harness's simulated player ("autoplay on|off"): at each message pump it holds the key
// of every lane whose lowest note will, after this frame's move, lie inside y -47 .. -41,
// so that every note of a well-made chart is hit deep in the 3-point zone.
#pragma once

#include "play/PlayLoop.h"

extern bool gAutoplayOn;

// Whether the lane's key should be down this frame.
bool AutoplayWantsLane(const PlayState* play, int lane);
void AutoplayPump();
