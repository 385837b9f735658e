#include "audio/MusicClock.h"

#include <algorithm>
#include <cstdio>

#include "platform/snd.h"

bool gMusicClockLog = false;

namespace {

// Closer than this, the clock runs a little faster or slower until it meets the music (callback
// jitter of a millisecond or two averages out); further, it waits or jumps.
constexpr double SLEW_LIMIT_SECONDS = 0.1;
constexpr double SLEW_SECONDS = 0.25;
// Far behind, the clock runs at up to three times the frame's time until it meets the music, a
// notes' move per frame small enough that no note leaps over the hit zone.
constexpr double CATCH_UP_RATE = 3.0;
// Steps further apart than this (a pause, a stall) start again from the frame's time.
constexpr double FOLLOW_GAP_SECONDS = 0.25;

}  // namespace

void MusicClockStart(MusicClock* music, Channel channel, double clock, double songPosition)
{
  music->channel = channel;
  music->songStart = clock - songPosition;
  music->nextLog = clock;
  music->followedAt = -1.0;
}

void MusicClockStop(MusicClock* music) { music->channel = {}; }

double MusicClockFollow(double clock, double target, double frameTime)
{
  const double ahead = clock + frameTime - target;
  double step;
  if (ahead < -SLEW_LIMIT_SECONDS)
    step = std::min(target - clock, CATCH_UP_RATE * frameTime);  // far behind: catch up fast
  else if (ahead > SLEW_LIMIT_SECONDS)
    step = target - clock;  // the music stalled or starts late: wait for it
  else
    step = frameTime - ahead * std::min(1.0, frameTime / SLEW_SECONDS);
  return std::max(0.0, step);
}

double MusicClockStep(MusicClock* music, double clock, double frameTime)
{
  double step = frameTime;
  double heard = 0.0;
  bool onDevice = false;
  const double now = snd::MonotonicSeconds();
  if (music->channel && ChannelGetHeardPosition(music->channel, &heard, &onDevice) == 0 && onDevice) {
    // The music moved on by the real time since the last step; the frame's time may differ from
    // it by however long this Update waited for the processor.
    const double since = now - music->followedAt;
    const double elapsed = music->followedAt >= 0.0 && since >= 0.0 && since < FOLLOW_GAP_SECONDS ? since : frameTime;
    step = MusicClockFollow(clock, music->songStart + heard, elapsed);
    music->followedAt = now;
  } else {
    music->followedAt = -1.0;
  }
  if (gMusicClockLog && music->channel && clock + step >= music->nextLog) {
    // What the listener hears and what the mixer has reached beside it: the recording then shows
    // how late the mix is heard.
    unsigned mixedMs = 0;
    ChannelGetPosition(music->channel, &mixedMs);
    std::printf("Clock: at %.6f play %.6f song %.6f heard %.6f mixed %.3f\n", now, clock + step,
                clock + step - music->songStart, onDevice ? heard : clock + step - music->songStart,
                mixedMs / 1000.0);
    music->nextLog = clock + step + 1.0;
  }
  return step;
}
