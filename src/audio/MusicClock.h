// A play clock locked to the music as the player hears it. The play states and the chart
// recorder advance their clock by the frame time; once their song plays on a sound device,
// the clock follows the song's heard position instead: a small difference is slewed away over
// a quarter of a second, a large lead (the music stalled) is waited out, a large lag is run
// down at up to three times the frame time, and it never steps back. Before the song starts, while paused, and whenever the frame clock
// drives the mixer (no device, the headless host), the step is exactly the frame time, so
// those runs are the same to the byte as a clock that never looked at the music.
#pragma once

#include "audio/SoundSystem.h"

struct MusicClock
{
  Channel channel = {};
  double songStart = 0.0;  // the play clock's value at the song's first frame
  double nextLog = 0.0;    // the play clock's value of the next log line
  double followedAt = -1.0;  // monotonic seconds of the last step that followed the music
};

// From this frame on, `channel` plays its song from position `songPosition` (seconds) at play
// clock value `clock`.
void MusicClockStart(MusicClock* music, Channel channel, double clock, double songPosition = 0.0);
void MusicClockStop(MusicClock* music);
// The step of the play clock for this frame, not negative: frameTime while the clock runs on
// its own, else what brings `clock` towards the music (measured against the real time since the
// last such step: a frame whose Update comes late on a busy machine is not a frame-time late).
double MusicClockStep(MusicClock* music, double clock, double frameTime);
// The step that takes `clock` towards `target` (where the music is heard), for this frame.
double MusicClockFollow(double clock, double target, double frameTime);

// "Clock: at T play P song S heard H mixed M" once a second of play while a song plays (T: the
// sound layer's monotonic seconds; S: the song position the notes show; H: where the sound layer
// says the listener is; M: how far the mixer has played the song), for tests that record the
// output.
extern bool gMusicClockLog;
