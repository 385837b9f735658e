// The mix and the channels: what each playing channel adds to the output, the frame clock's
// waits, and the channel calls. Threads: the mix runs on the device's audio thread (or the main
// thread on the frame clock); every channel change on the main thread holds the mix lock.
#include <cstdio>
#include <cstring>
#include <cmath>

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
  c->samples = nullptr;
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
    bool done;
    if (c->active && !c->paused) WaitDecoded(c->samples, c->pos + (uint64_t)frames + 1, &done);
  }
}

// The channels move on by `frames` as if they had played them (a frame too long to mix).
void SkipAhead(System* s, int64_t frames)
{
  WaitForMix(s, frames);
  for (int ci = 0; ci < s->channelNum; ++ci) {
    ChannelSlot* c = &s->channels[ci];
    if (!c->active || c->paused) continue;
    bool done;
    const uint64_t ready = Ready(c->samples, &done);
    c->pos = c->pos + (uint64_t)frames < ready ? c->pos + (uint64_t)frames : ready;
    if (done && c->pos >= ready) FreeChannel(c);
  }
}

// Each playing channel adds what is decoded of its next frames (the device never waits for a
// worker; the frame clock has waited before it comes here).
void MixUnlocked(System* s, int16_t* out, int frames)
{
  while (frames > 0) {
    int n = frames < MIX_CHUNK ? frames : MIX_CHUNK;
    std::memset(s->accum, 0, sizeof(float) * 2 * n);
    for (int ci = 0; ci < s->channelNum; ++ci) {
      ChannelSlot* c = &s->channels[ci];
      if (!c->active || c->paused) continue;
      const Samples* d = c->samples;
      bool done;
      const uint64_t ready = Ready(d, &done);
      uint64_t left = ready > c->pos ? ready - c->pos : 0;
      int m = left < (uint64_t)n ? (int)left : n;
      const float v = c->volume;
      for (int i = 0; i < m;) {  // a stretch within one block at a time
        const uint64_t at = c->pos + i;
        int len = (int)(BLOCK_FRAMES - (at & (BLOCK_FRAMES - 1)));
        if (len > m - i) len = m - i;
        const int16_t* src = d->Frame(at);
        float* dst = s->accum + 2 * i;
        if (d->channels == 2) {
          for (int k = 0; k < 2 * len; ++k) dst[k] += src[k] * v;
        } else {
          for (int k = 0; k < len; ++k) {
            float x = src[k] * v;
            dst[2 * k] += x;
            dst[2 * k + 1] += x;
          }
        }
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

int SystemPlaySound(System* s, SoundHandle sound, bool paused, ChannelHandle* out)
{
  if (out) *out = {};
  if (!s || !out) return ERR_INVALID_PARAM;
  if (!s->initialized) return ERR_UNINITIALIZED;
  SoundSlot* slot = FindSound(s, sound);
  if (!slot) return ERR_INVALID_HANDLE;
  Samples* samples = s->cache[slot->cache].samples.get();
  EnsureDecoding(samples);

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
  c->active = true;
  c->paused = paused;
  c->sound = sound.id;
  c->samples = samples;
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
  {
    MixLock lock(s);
    ChannelSlot* c = FindChannel(s, ch);
    if (!c) return ERR_INVALID_HANDLE;
    samples = c->samples;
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
  uint64_t pos = 0;
  float volume = 0;
  {
    SND_CHANNEL_OP(s, ch, c);
    d = c->samples;
    pos = c->pos;
    volume = c->volume;
  }
  // What the channel put out last: the 2N frames before its position, at its volume
  // (silence before the start). A paused channel keeps showing its last output. Those frames
  // are decoded (the channel has played them) and stay: only this thread releases sounds.
  const int n = 2 * count;
  const int side = channelOffset < d->channels ? channelOffset : d->channels - 1;
  const float scale = volume / 32768.0f;
  for (int i = 0; i < n; ++i) {
    int64_t k = (int64_t)pos - n + i;
    s->spectrumIn[i] = k >= 0 ? d->Frame((uint64_t)k)[side] * scale : 0.0f;
  }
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
