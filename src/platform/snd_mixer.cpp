// The mix and the channels: what each playing channel adds to the output, the frame clock's
// waits, and the channel calls. Threads: the mix runs on the device's audio thread (or the main
// thread on the frame clock); every channel change on the main thread holds the mix lock.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>

#include "platform/snd_internal.h"
#include "platform/snd_spectrum.h"

namespace snd {

namespace {

// Call with the mix lock held.
ChannelSlot* FindChannel(System* s, ChannelHandle h)
{
  if (!h.id) return nullptr;
  uint32_t i = IdIndex(h.id);
  if (i >= (uint32_t)s->channelNum) return nullptr;
  ChannelSlot* c = &s->channels[i];
  return c->active && c->gen == IdGen(h.id) ? c : nullptr;
}

}  // namespace

void FreeChannel(ChannelSlot* c)
{
  c->active = false;
  c->paused = false;
  c->seeking = false;
  c->samples = nullptr;
  c->stream = nullptr;  // the main thread lets it go (ReapStreams)
  c->gen = NextGen(c->gen);
}

// Without a device nothing may depend on how fast the workers run: before the mixer takes
// the next `frames` of each playing channel, those are decoded, and so is one frame more or
// the sound is known to end. Otherwise a sound whose last frame is the last one mixed would
// end in this mix or the next, as its worker happened to finish.
void WaitForMix(System* s, int64_t frames)
{
  for (int ci = 0; ci < s->channelNum; ++ci) {
    ChannelSlot* c = &s->channels[ci];
    if (!c->active || c->paused) continue;
    bool done;
    if (c->stream)
      StreamWait(c->stream, c->pos, c->pos, (uint64_t)frames + 1);
    else
      WaitDecoded(c->samples, c->pos + (uint64_t)frames + 1, &done);
  }
}

// The channels move on by `frames` as if they had played them (a frame too long to mix).
void SkipAhead(System* s, int64_t frames)
{
  for (int ci = 0; ci < s->channelNum; ++ci) {
    ChannelSlot* c = &s->channels[ci];
    if (!c->active || c->paused) continue;
    if (c->stream) {  // its window goes there at once
      const uint64_t to = c->pos + (uint64_t)frames;
      if (StreamWaitAt(c->stream, to))
        c->pos = to;
      else
        FreeChannel(c);  // it ended on the way
      continue;
    }
    bool done;
    const uint64_t ready = WaitDecoded(c->samples, c->pos + (uint64_t)frames + 1, &done);
    c->pos = c->pos + (uint64_t)frames < ready ? c->pos + (uint64_t)frames : ready;
    if (done && c->pos >= ready) FreeChannel(c);
  }
}

namespace {

void AddFrames(float* dst, const int16_t* src, int len, int channels, float v)
{
  if (channels == 2) {
    for (int k = 0; k < 2 * len; ++k) dst[k] += src[k] * v;
  } else {
    for (int k = 0; k < len; ++k) {
      float x = src[k] * v;
      dst[2 * k] += x;
      dst[2 * k + 1] += x;
    }
  }
}

// A streamed channel's next frames: what its window holds of them. Short of that (its worker
// fell behind, which only a device can see: the frame clock waits) the rest is silence, the
// channel stays where it got to, and the mix counts it.
void MixStreamed(System* s, ChannelSlot* c, int n)
{
  Stream* st = c->stream;
  bool ended;
  {
    std::lock_guard<std::mutex> lock(st->mutex);  // the worker holds it only to move its bounds
    const uint64_t held = StreamAvail(st, c->pos);
    const int m = held < (uint64_t)n ? (int)held : n;
    for (int i = 0; i < m;) {
      uint32_t run = 0;
      const int16_t* src = StreamRun(st, c->samples, c->pos + i, &run);
      const int len = (int)run < m - i ? (int)run : m - i;
      AddFrames(s->accum + 2 * i, src, len, st->channels, c->volume);
      i += len;
    }
    c->pos += m;
    st->want = c->pos;
    ended = st->total != FRAMES_UNKNOWN && c->pos >= st->total;
    if (!ended && m < n) ++s->starved;
  }
  if (ended) FreeChannel(c);  // plays once
}

}  // namespace

// Each playing channel adds what is decoded of its next frames (the device never waits for a
// worker; the frame clock has waited before it comes here).
void MixUnlocked(System* s, int16_t* out, int frames)
{
  while (frames > 0) {
    int n = frames < MIX_CHUNK ? frames : MIX_CHUNK;
    std::memset(s->accum, 0, sizeof(float) * 2 * n);
    for (int ci = 0; ci < s->channelNum; ++ci) {
      ChannelSlot* c = &s->channels[ci];
      if (!c->active || c->paused || c->seeking) continue;
      if (c->stream) {
        MixStreamed(s, c, n);
        continue;
      }
      const Samples* d = c->samples;
      bool done;
      const uint64_t ready = Ready(d, &done);
      uint64_t left = ready > c->pos ? ready - c->pos : 0;
      int m = left < (uint64_t)n ? (int)left : n;
      for (int i = 0; i < m;) {  // a stretch within one block at a time
        uint32_t run = 0;
        const int16_t* src = d->Run(c->pos + i, &run);
        const int len = (int)run < m - i ? (int)run : m - i;
        AddFrames(s->accum + 2 * i, src, len, d->channels, c->volume);
        i += len;
      }
      c->pos += m;
      if (done && c->pos >= ready) FreeChannel(c);  // plays once
    }
    for (int i = 0; i < 2 * n; ++i) {
      float x = std::nearbyint(s->accum[i]);
      out[i] = (int16_t)(x > 32767.0f ? 32767.0f : x < -32768.0f ? -32768.0f : x);
    }
    out += 2 * n;
    frames -= n;
  }
}

int SystemMix(System* s, int16_t* out, int frames)
{
  if (!s || !out || frames < 0) return ERR_INVALID_PARAM;
  if (!s->initialized) return ERR_UNINITIALIZED;
  MixLock lock(s);
  if (!s->device) WaitForMix(s, frames);  // as the frame clock does: the same output every run
  MixUnlocked(s, out, frames);
  return RESULT_OK;
}

int SystemMixAsDeviceForTests(System* s, int16_t* out, int frames)
{
  if (!s || !out || frames < 0) return ERR_INVALID_PARAM;
  MixLock lock(s);
  MixUnlocked(s, out, frames);
  return RESULT_OK;
}

int SystemPlaySound(System* s, SoundHandle sound, bool paused, ChannelHandle* out)
{
  if (out) *out = {};
  if (!s || !out) return ERR_INVALID_PARAM;
  if (!s->initialized) return ERR_UNINITIALIZED;
  SoundSlot* slot = FindSound(s, sound);
  if (!slot) return ERR_INVALID_HANDLE;
  Samples* samples = s->cache[slot->cache].samples.get();
  EnsureDecoding(samples);
  // A long sound plays through a window of its own, whose worker starts now (not under the
  // mix lock). Without one to be had it plays its head.
  std::unique_ptr<Stream> stream = samples->streamed ? StartStream(samples) : nullptr;
  std::unique_ptr<Stream> old;  // the stream of a channel taken over goes after the lock

  MixLock lock(s);
  // A free channel, or else the one that has played longest gives way.
  ChannelSlot* c = nullptr;
  for (int i = 0; i < s->channelNum && !c; ++i)
    if (!s->channels[i].active) c = &s->channels[i];
  if (!c) {
    c = &s->channels[0];
    for (int i = 1; i < s->channelNum; ++i)
      if (s->channels[i].serial < c->serial) c = &s->channels[i];
    FreeChannel(c);
  }
  const int index = (int)(c - s->channels);
  old = std::move(s->streams[index]);
  s->streams[index] = std::move(stream);
  c->active = true;
  c->paused = paused;
  c->sound = sound.id;
  c->samples = samples;
  c->stream = s->streams[index].get();
  c->pos = 0;
  c->cbStartPos = 0;
  c->volume = 1.0f;
  c->serial = ++s->serial;
  *out = ChannelHandle{MakeId((uint32_t)(c - s->channels), c->gen)};
  return RESULT_OK;
}

#define SND_CHANNEL_OP(s, ch, c)           \
  if (!(s)) return ERR_INVALID_PARAM;      \
  MixLock lock(s);                         \
  ChannelSlot* c = FindChannel((s), (ch)); \
  if (!c) return ERR_INVALID_HANDLE

int ChannelSetVolume(System* s, ChannelHandle ch, float volume)
{
  SND_CHANNEL_OP(s, ch, c);
  // Above 1.0 would only drive the mix into clipping; NaN counts as silence.
  c->volume = volume > 1.0f ? 1.0f : volume >= 0.0f ? volume : 0.0f;
  return RESULT_OK;
}

int ChannelGetVolume(System* s, ChannelHandle ch, float* volume)
{
  if (!volume) return ERR_INVALID_PARAM;
  SND_CHANNEL_OP(s, ch, c);
  *volume = c->volume;
  return RESULT_OK;
}

int ChannelStop(System* s, ChannelHandle ch)
{
  SND_CHANNEL_OP(s, ch, c);
  FreeChannel(c);
  return RESULT_OK;
}

int ChannelSetPaused(System* s, ChannelHandle ch, bool paused)
{
  SND_CHANNEL_OP(s, ch, c);
  c->paused = paused;
  return RESULT_OK;
}

int ChannelGetPaused(System* s, ChannelHandle ch, bool* paused)
{
  if (!paused) return ERR_INVALID_PARAM;
  SND_CHANNEL_OP(s, ch, c);
  *paused = c->paused;
  return RESULT_OK;
}

int ChannelIsPlaying(System* s, ChannelHandle ch, bool* playing)
{
  if (!s || !playing) return ERR_INVALID_PARAM;
  MixLock lock(s);
  *playing = FindChannel(s, ch) != nullptr;
  return *playing ? RESULT_OK : ERR_INVALID_HANDLE;
}

int ChannelGetPosition(System* s, ChannelHandle ch, unsigned* ms)
{
  if (!ms) return ERR_INVALID_PARAM;
  SND_CHANNEL_OP(s, ch, c);
  *ms = (unsigned)(c->pos * 1000 / SAMPLE_RATE);
  return RESULT_OK;
}

int ChannelGetHeardPosition(System* s, ChannelHandle ch, double* seconds, bool* heard)
{
  if (!seconds || !heard) return ERR_INVALID_PARAM;
  SND_CHANNEL_OP(s, ch, c);
  *heard = DeviceHeardSeconds(s, c, seconds);
  if (!*heard) *seconds = (double)c->pos / SAMPLE_RATE;
  return RESULT_OK;
}

int ChannelSetPosition(System* s, ChannelHandle ch, unsigned ms)
{
  if (!s) return ERR_INVALID_PARAM;
  const uint64_t frame = (uint64_t)ms * SAMPLE_RATE / 1000;
  Samples* samples = nullptr;
  Stream* stream = nullptr;
  {
    MixLock lock(s);
    ChannelSlot* c = FindChannel(s, ch);
    if (!c) return ERR_INVALID_HANDLE;
    samples = c->samples;
    stream = c->stream;
    if (stream) {
      // Its window moves there; until it holds the frame and what the spectrum reads before
      // it (or the sound is known to end first) the mixer passes the channel by.
      std::lock_guard<std::mutex> streamLock(stream->mutex);
      const uint64_t from = HistoryFrom(frame);
      if (StreamAvail(stream, from) > frame - from) {
        c->pos = c->cbStartPos = frame;
        stream->want = frame;
        return RESULT_OK;
      }
      if (stream->total != FRAMES_UNKNOWN && frame >= stream->total) return ERR_INVALID_POSITION;
      c->seeking = true;
    }
  }
  if (stream) {
    const bool there = StreamWaitAt(stream, frame);
    uint64_t back = 0;
    {
      MixLock lock(s);
      ChannelSlot* c = FindChannel(s, ch);  // only this thread ends a seeking channel
      if (!c) return ERR_INVALID_HANDLE;
      if (there) {
        c->seeking = false;
        c->pos = c->cbStartPos = frame;
        return RESULT_OK;
      }
      back = c->pos;
    }
    StreamWaitAt(stream, back);  // beyond the end: its window goes back to where it was
    MixLock lock(s);
    if (ChannelSlot* c = FindChannel(s, ch)) c->seeking = false;
    return ERR_INVALID_POSITION;
  }
  // Whether the sound reaches that far may not be known yet. The samples stay while we wait:
  // only this thread releases sounds.
  bool done;
  const uint64_t ready = WaitDecoded(samples, frame + 1, &done);
  MixLock lock(s);
  ChannelSlot* c = FindChannel(s, ch);
  if (!c) return ERR_INVALID_HANDLE;  // it ended meanwhile
  if (frame >= ready) return ERR_INVALID_POSITION;
  c->pos = c->cbStartPos = frame;
  return RESULT_OK;
}

int ChannelGetSpectrum(System* s, ChannelHandle ch, float* values, int count, int channelOffset, int window)
{
  if (!values || count < 1 || count > SPECTRUM_BANDS_MAX || channelOffset < 0 ||
      channelOffset >= OUTPUT_CHANNELS || (window != WINDOW_RECT && window != WINDOW_HAMMING))
    return ERR_INVALID_PARAM;
  const Samples* d = nullptr;
  Stream* st = nullptr;
  uint64_t pos = 0;
  float volume = 0;
  {
    SND_CHANNEL_OP(s, ch, c);
    d = c->samples;
    st = c->stream;
    pos = c->pos;
    volume = c->volume;
  }
  // What the channel put out last: the 2N frames before its position, at its volume
  // (silence before the start). A paused channel keeps showing its last output. Those frames
  // are decoded (the channel has played them, or its seek waited for them) and stay: only
  // this thread releases sounds, and a window keeps them behind its channel.
  const int n = 2 * count;
  const int side = channelOffset < d->channels ? channelOffset : d->channels - 1;
  const float scale = volume / 32768.0f;
  const int before = pos < (uint64_t)n ? n - (int)pos : 0;
  for (int i = 0; i < before; ++i) s->spectrumIn[i] = 0.0f;
  std::unique_lock<std::mutex> streamLock;
  if (st) streamLock = std::unique_lock<std::mutex>(st->mutex);
  for (int i = before; i < n;) {
    const uint64_t k = pos - (uint64_t)(n - i);
    uint32_t run = 0;
    const int16_t* src = st ? StreamRun(st, d, k, &run) : d->Run(k, &run);
    int len = (int)run < n - i ? (int)run : n - i;
    if (!src) {  // a device's window not there yet: nothing to show
      len = 1;
      s->spectrumIn[i] = 0.0f;
    }
    for (int j = 0; src && j < len; ++j) s->spectrumIn[i + j] = src[(size_t)j * d->channels + side] * scale;
    i += len;
  }
  if (streamLock.owns_lock()) streamLock.unlock();
  return SpectrumCompute(s->spectrumIn, count, window, values) ? RESULT_OK : ERR_INVALID_PARAM;
}

int SystemGetPlaying(System* s, ChannelInfo* out, int max, int* count)
{
  if (!s || !count || (max > 0 && !out)) return ERR_INVALID_PARAM;
  *count = 0;
  MixLock lock(s);
  for (int i = 0; i < s->channelNum; ++i) {
    const ChannelSlot* c = &s->channels[i];
    if (!c->active) continue;
    if (*count < max) {
      ChannelInfo* info = &out[*count];
      info->index = i;
      SoundSlot* slot = FindSound(s, SoundHandle{c->sound});
      std::snprintf(info->name, sizeof info->name, "%s", slot ? slot->name : "");
      info->positionMs = (unsigned)(c->pos * 1000 / SAMPLE_RATE);
      info->volume = c->volume;
      info->paused = c->paused;
    }
    ++*count;
  }
  return RESULT_OK;
}

}  // namespace snd
