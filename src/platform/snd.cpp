#include "platform/snd.h"

#include <SDL.h>
#include <sys/stat.h>

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/snd_decode.h"
#include "platform/snd_spectrum.h"
#include "platform/snd_wav.h"

namespace snd {

namespace {

constexpr int CACHE_NUM = 64;
// Decoded songs nobody holds stay this long in memory, so re-entering a state finds them.
constexpr size_t CACHE_IDLE_BYTES_MAX = (size_t)256 << 20;
constexpr int MIX_CHUNK = 1024;
constexpr int INDEX_BITS = 12;
constexpr uint32_t INDEX_MASK = (1u << INDEX_BITS) - 1;

struct CacheEntry
{
  bool used = false;
  bool stale = false;  // the file changed since; no new load may share it
  std::string key;     // the real path
  int64_t mtime = 0;
  int64_t size = 0;
  int refs = 0;
  uint64_t lastUse = 0;
  DecodedSound data;
};

struct SoundSlot
{
  bool used = false;
  uint32_t gen = 0;
  int cache = -1;
  char name[128] = "";
};

struct ChannelSlot
{
  bool active = false;
  bool paused = false;
  uint32_t gen = 0;
  uint32_t sound = 0;  // the sound handle's id
  const int16_t* pcm = nullptr;
  uint32_t frames = 0;
  int chans = 0;
  uint64_t pos = 0;  // frames played
  float volume = 1.0f;
  uint64_t serial = 0;  // start order, for stealing the oldest
};

struct HostConfig
{
  bool headless = false;
  std::string audioOutPath;
};

HostConfig sHost;
WavWriter* sExitWriter = nullptr;  // finalised at exit if the game never released

const char* const sResultTexts[] = {
    "No errors.",
    "An invalid sound or channel handle was used (null, released, stopped or finished).",
    "An invalid parameter was passed.",
    "The sound system has not been initialised.",
    "The sound system is already initialised.",
    "The sound file was not found or could not be opened.",
    "The file is not a sound format that can be decoded.",
    "Decoding the sound file failed part-way.",
    "The sound file contains no samples.",
    "Not enough memory for the sound.",
    "Too many sounds are loaded at once.",
    "The position lies beyond the end of the sound.",
    "The mix output file could not be written.",
    "The channel count is out of range.",
};
constexpr int RESULT_DEFINED_NUM = (int)(sizeof sResultTexts / sizeof sResultTexts[0]);

void FinishWriterAtExit()
{
  if (sExitWriter) WavClose(sExitWriter);
  sExitWriter = nullptr;
}

}  // namespace

struct System
{
  bool initialized = false;
  int channelNum = 0;
  SDL_AudioDeviceID device = 0;
  int bufferFrames = 0;
  bool sdlAudio = false;  // we hold the SDL audio subsystem
  double clockSeconds = 0;
  int64_t clockFrames = 0;
  WavWriter wav;
  uint64_t serial = 0;
  uint64_t decodes = 0;
  uint64_t useTick = 0;
  SoundSlot sounds[SOUND_NUM_MAX];
  ChannelSlot channels[CHANNEL_NUM_MAX];
  CacheEntry cache[CACHE_NUM];
  float accum[2 * MIX_CHUNK];
  int16_t scratch[2 * MIX_CHUNK];
  float spectrumIn[2 * SPECTRUM_BANDS_MAX];
};

namespace {

// The device callback mixes under the device's lock; every change of channel state on the
// main thread takes the same lock. Without a device there is nothing to lock.
struct MixLock
{
  SDL_AudioDeviceID dev;
  explicit MixLock(System* s) : dev(s->device)
  {
    if (dev) SDL_LockAudioDevice(dev);
  }
  ~MixLock()
  {
    if (dev) SDL_UnlockAudioDevice(dev);
  }
};

uint32_t MakeId(uint32_t index, uint32_t gen) { return (gen << INDEX_BITS) | (index + 1); }
uint32_t IdIndex(uint32_t id) { return (id & INDEX_MASK) - 1; }
uint32_t IdGen(uint32_t id) { return id >> INDEX_BITS; }
uint32_t NextGen(uint32_t gen) { return (gen + 1) & (UINT32_MAX >> INDEX_BITS); }

SoundSlot* FindSound(System* s, SoundHandle h)
{
  if (!h.id) return nullptr;
  uint32_t i = IdIndex(h.id);
  if (i >= (uint32_t)SOUND_NUM_MAX) return nullptr;
  SoundSlot* slot = &s->sounds[i];
  return slot->used && slot->gen == IdGen(h.id) ? slot : nullptr;
}

// Call with the mix lock held.
ChannelSlot* FindChannel(System* s, ChannelHandle h)
{
  if (!h.id) return nullptr;
  uint32_t i = IdIndex(h.id);
  if (i >= (uint32_t)s->channelNum) return nullptr;
  ChannelSlot* c = &s->channels[i];
  return c->active && c->gen == IdGen(h.id) ? c : nullptr;
}

void FreeChannel(ChannelSlot* c)
{
  c->active = false;
  c->paused = false;
  c->pcm = nullptr;
  c->gen = NextGen(c->gen);
}

void MixUnlocked(System* s, int16_t* out, int frames)
{
  while (frames > 0) {
    int n = frames < MIX_CHUNK ? frames : MIX_CHUNK;
    std::memset(s->accum, 0, sizeof(float) * 2 * n);
    for (int ci = 0; ci < s->channelNum; ++ci) {
      ChannelSlot* c = &s->channels[ci];
      if (!c->active || c->paused) continue;
      uint64_t left = c->frames > c->pos ? c->frames - c->pos : 0;
      int m = left < (uint64_t)n ? (int)left : n;
      const float v = c->volume;
      if (c->chans == 2) {
        const int16_t* src = c->pcm + c->pos * 2;
        for (int i = 0; i < 2 * m; ++i) s->accum[i] += src[i] * v;
      } else {
        const int16_t* src = c->pcm + c->pos;
        for (int i = 0; i < m; ++i) {
          float x = src[i] * v;
          s->accum[2 * i] += x;
          s->accum[2 * i + 1] += x;
        }
      }
      c->pos += m;
      if (c->pos >= c->frames) FreeChannel(c);  // plays once
    }
    for (int i = 0; i < 2 * n; ++i) {
      float x = std::nearbyint(s->accum[i]);
      out[i] = (int16_t)(x > 32767.0f ? 32767.0f : x < -32768.0f ? -32768.0f : x);
    }
    out += 2 * n;
    frames -= n;
  }
}

void AudioCallback(void* user, Uint8* stream, int len)
{
  MixUnlocked((System*)user, (int16_t*)stream, len / (int)(sizeof(int16_t) * OUTPUT_CHANNELS));
}

void CloseDevice(System* s)
{
  if (s->device) SDL_CloseAudioDevice(s->device);
  s->device = 0;
  s->bufferFrames = 0;
}

// The dummy and disk drivers play to nobody; treat them as no device so runs stay
// deterministic on the frame clock.
bool OpenDevice(System* s, const char** why)
{
  *why = nullptr;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    *why = SDL_GetError();
    return false;
  }
  s->sdlAudio = true;
  const char* driver = SDL_GetCurrentAudioDriver();
  if (!driver || !std::strcmp(driver, "dummy") || !std::strcmp(driver, "disk")) {
    *why = driver ? driver : "no driver";
    return false;
  }
  SDL_AudioSpec want{};
  SDL_AudioSpec have{};
  want.freq = SAMPLE_RATE;
  want.format = AUDIO_S16SYS;
  want.channels = OUTPUT_CHANNELS;
  want.samples = DEVICE_BUFFER_FRAMES;
  want.callback = AudioCallback;
  want.userdata = s;
  s->device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_SAMPLES_CHANGE);
  if (!s->device) {
    *why = SDL_GetError();
    return false;
  }
  s->bufferFrames = have.samples;
  SDL_PauseAudioDevice(s->device, 0);
  return true;
}

void StartWriter(System* s)
{
  if (sHost.audioOutPath.empty()) return;
  if (!WavOpen(&s->wav, sHost.audioOutPath.c_str(), SAMPLE_RATE, OUTPUT_CHANNELS)) {
    std::printf("Sound: cannot write the mix to %s\n", sHost.audioOutPath.c_str());
    return;
  }
  static bool sAtExit = false;
  if (!sAtExit) std::atexit(FinishWriterAtExit);
  sAtExit = true;
  sExitWriter = &s->wav;
}

size_t IdleBytes(const System* s)
{
  size_t bytes = 0;
  for (const CacheEntry& e : s->cache)
    if (e.used && e.refs == 0) bytes += e.data.pcm.size() * sizeof(int16_t);
  return bytes;
}

void DropEntry(CacheEntry* e)
{
  e->used = false;
  e->stale = false;
  e->key.clear();
  e->refs = 0;
  e->data = DecodedSound();
}

void TrimCache(System* s)
{
  for (;;) {
    if (IdleBytes(s) <= CACHE_IDLE_BYTES_MAX) return;
    CacheEntry* oldest = nullptr;
    for (CacheEntry& e : s->cache)
      if (e.used && e.refs == 0 && (!oldest || e.lastUse < oldest->lastUse)) oldest = &e;
    if (!oldest) return;
    DropEntry(oldest);
  }
}

// A free cache slot, evicting the idle entry used longest ago if every slot is taken.
CacheEntry* FreeEntry(System* s)
{
  CacheEntry* oldest = nullptr;
  for (CacheEntry& e : s->cache) {
    if (!e.used) return &e;
    if (e.refs == 0 && (!oldest || e.lastUse < oldest->lastUse)) oldest = &e;
  }
  if (oldest) DropEntry(oldest);
  return oldest;
}

const char* BaseName(const char* path)
{
  const char* slash = std::strrchr(path, '/');
  return slash ? slash + 1 : path;
}

}  // namespace

const char* ResultText(int code)
{
  if (code < 0 || code >= RESULT_TEXT_NUM) return "Unknown error.";
  if (code < RESULT_DEFINED_NUM) return sResultTexts[code];
  return "Reserved sound result code (not used by this version).";
}

void ConfigureHost(bool headless, const char* audioOutPath)
{
  sHost.headless = headless;
  sHost.audioOutPath = audioOutPath ? audioOutPath : "";
}

int SystemCreate(System** out)
{
  if (!out) return ERR_INVALID_PARAM;
  *out = new (std::nothrow) System();
  return *out ? RESULT_OK : ERR_MEMORY;
}

int SystemInit(System* s, int channelNum, unsigned flags)
{
  if (!s || flags != 0) return ERR_INVALID_PARAM;
  if (s->initialized) return ERR_INITIALIZED;
  if (channelNum < 1 || channelNum > CHANNEL_NUM_MAX) return ERR_CHANNEL_COUNT;
  s->channelNum = channelNum;
  if (!sHost.headless) {
    const char* why = nullptr;
    if (!OpenDevice(s, &why)) std::printf("Sound: no audio device (%s), the game goes on silent\n", why);
  }
  if (!s->device) StartWriter(s);
  s->initialized = true;
  return RESULT_OK;
}

int SystemAdvanceClock(System* s, double seconds)
{
  if (!s) return ERR_INVALID_PARAM;
  if (!s->initialized) return ERR_UNINITIALIZED;
  if (!(seconds >= 0)) return ERR_INVALID_PARAM;  // also refuses NaN
  if (!s->device) s->clockSeconds += seconds;
  return RESULT_OK;
}

int SystemUpdate(System* s)
{
  if (!s) return ERR_INVALID_PARAM;
  if (!s->initialized) return ERR_UNINITIALIZED;
  if (s->device && SDL_GetAudioDeviceStatus(s->device) == SDL_AUDIO_STOPPED) {
    std::printf("Sound: the audio device was lost, the game goes on silent\n");
    CloseDevice(s);  // from here on the frame clock drives the mixer
    s->clockSeconds = 0;
    s->clockFrames = 0;
  }
  if (s->device) return RESULT_OK;
  int64_t target = std::llround(s->clockSeconds * SAMPLE_RATE);
  int result = RESULT_OK;
  while (s->clockFrames < target) {
    int64_t left = target - s->clockFrames;
    int n = left < MIX_CHUNK ? (int)left : MIX_CHUNK;
    MixUnlocked(s, s->scratch, n);
    if (s->wav.file && !WavWrite(&s->wav, s->scratch, (uint32_t)n)) result = ERR_OUTPUT_FILE;
    s->clockFrames += n;
  }
  return result;
}

int SystemRelease(System* s)
{
  if (!s) return ERR_INVALID_PARAM;
  CloseDevice(s);
  if (s->sdlAudio) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  int result = RESULT_OK;
  if (s->wav.file && !WavClose(&s->wav)) result = ERR_OUTPUT_FILE;
  if (sExitWriter == &s->wav) sExitWriter = nullptr;
  delete s;
  return result;
}

bool SystemHasDevice(const System* s) { return s && s->device != 0; }
int SystemDeviceBufferFrames(const System* s) { return s ? s->bufferFrames : 0; }
uint64_t SystemDecodeCount(const System* s) { return s ? s->decodes : 0; }

int SystemMix(System* s, int16_t* out, int frames)
{
  if (!s || !out || frames < 0) return ERR_INVALID_PARAM;
  if (!s->initialized) return ERR_UNINITIALIZED;
  MixLock lock(s);
  MixUnlocked(s, out, frames);
  return RESULT_OK;
}

int SystemCreateSound(System* s, const char* path, unsigned mode, SoundHandle* out)
{
  if (out) *out = {};
  if (!s || !path || !out || mode != MODE_DEFAULT) return ERR_INVALID_PARAM;
  if (!s->initialized) return ERR_UNINITIALIZED;
  int si = -1;
  for (int i = 0; i < SOUND_NUM_MAX && si < 0; ++i)
    if (!s->sounds[i].used) si = i;
  if (si < 0) return ERR_TOO_MANY_SOUNDS;

  // The same file, however it is spelt, shares one decoded copy while it is unchanged.
  char real[PATH_MAX];
  struct stat st
  {};
  if (!realpath(path, real) || stat(real, &st) != 0 || S_ISDIR(st.st_mode)) return ERR_FILE_NOT_FOUND;
  CacheEntry* entry = nullptr;
  for (CacheEntry& e : s->cache) {
    if (!e.used || e.stale || e.key != real) continue;
    if (e.mtime == (int64_t)st.st_mtime && e.size == (int64_t)st.st_size) {
      entry = &e;
    } else if (e.refs == 0) {
      DropEntry(&e);
    } else {
      e.stale = true;
    }
  }
  if (!entry) {
    DecodedSound data;
    int r = DecodeFile(path, SAMPLE_RATE, &data);
    if (r != RESULT_OK) return r;
    entry = FreeEntry(s);
    if (!entry) return ERR_TOO_MANY_SOUNDS;
    entry->used = true;
    entry->key = real;
    entry->mtime = (int64_t)st.st_mtime;
    entry->size = (int64_t)st.st_size;
    entry->data = std::move(data);
    ++s->decodes;
  }
  entry->refs++;
  entry->lastUse = ++s->useTick;

  SoundSlot* slot = &s->sounds[si];
  slot->used = true;
  slot->cache = (int)(entry - s->cache);
  std::snprintf(slot->name, sizeof slot->name, "%s", BaseName(path));
  *out = SoundHandle{MakeId((uint32_t)si, slot->gen)};
  TrimCache(s);
  return RESULT_OK;
}

int SystemPlaySound(System* s, SoundHandle sound, bool paused, ChannelHandle* out)
{
  if (out) *out = {};
  if (!s || !out) return ERR_INVALID_PARAM;
  if (!s->initialized) return ERR_UNINITIALIZED;
  SoundSlot* slot = FindSound(s, sound);
  if (!slot) return ERR_INVALID_HANDLE;
  const DecodedSound& data = s->cache[slot->cache].data;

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
  c->pcm = data.pcm.data();
  c->frames = data.frames;
  c->chans = data.channels;
  c->pos = 0;
  c->volume = 1.0f;
  c->serial = ++s->serial;
  *out = ChannelHandle{MakeId((uint32_t)(c - s->channels), c->gen)};
  return RESULT_OK;
}

int SoundGetName(System* s, SoundHandle sound, char* name, int size)
{
  if (!s || !name || size < 1) return ERR_INVALID_PARAM;
  SoundSlot* slot = FindSound(s, sound);
  if (!slot) return ERR_INVALID_HANDLE;
  std::snprintf(name, (size_t)size, "%s", slot->name);
  return RESULT_OK;
}

int SoundGetLength(System* s, SoundHandle sound, unsigned* ms)
{
  if (!s || !ms) return ERR_INVALID_PARAM;
  SoundSlot* slot = FindSound(s, sound);
  if (!slot) return ERR_INVALID_HANDLE;
  *ms = (unsigned)((uint64_t)s->cache[slot->cache].data.frames * 1000 / SAMPLE_RATE);
  return RESULT_OK;
}

int SoundRelease(System* s, SoundHandle sound)
{
  if (!s) return ERR_INVALID_PARAM;
  SoundSlot* slot = FindSound(s, sound);
  if (!slot) return ERR_INVALID_HANDLE;
  {
    MixLock lock(s);  // nothing may play the samples once they can go
    for (int i = 0; i < s->channelNum; ++i)
      if (s->channels[i].active && s->channels[i].sound == sound.id) FreeChannel(&s->channels[i]);
  }
  CacheEntry* e = &s->cache[slot->cache];
  if (--e->refs == 0) {
    e->lastUse = ++s->useTick;
    if (e->stale) DropEntry(e);
  }
  slot->used = false;
  slot->cache = -1;
  slot->name[0] = '\0';
  slot->gen = NextGen(slot->gen);
  TrimCache(s);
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

int ChannelSetPosition(System* s, ChannelHandle ch, unsigned ms)
{
  SND_CHANNEL_OP(s, ch, c);
  uint64_t frame = (uint64_t)ms * SAMPLE_RATE / 1000;
  if (frame >= c->frames) return ERR_INVALID_POSITION;
  c->pos = frame;
  return RESULT_OK;
}

int ChannelGetSpectrum(System* s, ChannelHandle ch, float* values, int count, int channelOffset, int window)
{
  if (!values || count < 1 || count > SPECTRUM_BANDS_MAX || channelOffset < 0 ||
      channelOffset >= OUTPUT_CHANNELS || (window != WINDOW_RECT && window != WINDOW_HAMMING))
    return ERR_INVALID_PARAM;
  {
    SND_CHANNEL_OP(s, ch, c);
    // What the channel put out last: the 2N frames before its position, at its volume
    // (silence before the start). A paused channel keeps showing its last output.
    const int n = 2 * count;
    const int side = channelOffset < c->chans ? channelOffset : c->chans - 1;
    const float scale = c->volume / 32768.0f;
    for (int i = 0; i < n; ++i) {
      int64_t k = (int64_t)c->pos - n + i;
      s->spectrumIn[i] = k >= 0 ? c->pcm[(size_t)k * c->chans + side] * scale : 0.0f;
    }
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
