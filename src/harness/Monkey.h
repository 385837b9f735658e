// The monkey: a seeded random player for the harness. Each pump it may press, release or tap
// a key, change the frame time (0, tiny, half a second, several seconds), resize the window
// (below its minimum too), minimise and restore it, lose the device, switch the autoplay,
// restart a play or move on to the next state of a shuffled round of every state.
#pragma once

#include <cstdint>

// Starts a run of `frames` pumps; each state is left after about `stay` frames.
void MonkeyStart(long frames, uint32_t seed, long stay);
// One pump's worth of mischief; true once the run is over (it prints its summary then).
bool MonkeyPump();
