#include "platform/snd.h"

#include <SDL.h>
#include <dlfcn.h>
#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <sys/mman.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <thread>
#include <time.h>

#include "platform/snd_decode.h"
#include "platform/snd_spectrum.h"
#include "platform/snd_wav.h"

namespace snd {

namespace {

constexpr int CACHE_NUM = 64;
// Sounds of a second or less (the menu tones) are decoded at once, on the caller's thread;
// longer ones by a worker, after a first piece here that shows the file plays.
constexpr uint64_t DECODE_AT_ONCE_FRAMES = SAMPLE_RATE;
// Short sounds nobody holds stay decoded for their next load (a menu entered again), up to
// this much; a longer sound is freed at its last release.
constexpr uint32_t KEEP_IDLE_FRAMES_MAX = 10 * SAMPLE_RATE;
constexpr size_t CACHE_IDLE_BYTES_MAX = (size_t)32 << 20;
constexpr int MIX_CHUNK = 1024;
constexpr int INDEX_BITS = 12;
constexpr uint32_t INDEX_MASK = (1u << INDEX_BITS) - 1;
// Decoded samples live in blocks that never move, so the mixer can read the front of a sound
// while its worker appends to the back.
constexpr int BLOCK_SHIFT = 16;
constexpr uint32_t BLOCK_FRAMES = 1u << BLOCK_SHIFT;
constexpr uint32_t BLOCK_NUM_MAX = (DECODE_FRAMES_MAX + BLOCK_FRAMES - 1) / BLOCK_FRAMES;
constexpr size_t BLOCK_BYTES_MAX = (size_t)BLOCK_FRAMES * 2 * sizeof(int16_t);  // stereo
// The longest frame the clock counts, and the most it mixes in one update.
constexpr double CLOCK_STEP_MAX_SECONDS = 86400.0;
constexpr int64_t CLOCK_MIX_MAX_FRAMES = SAMPLE_RATE;

// Blocks come straight from the system and go straight back: a song's memory is returned at
// its release, not kept by the allocator for a thread that has finished.
struct BlockUnmap
{
  void operator()(int16_t* block) const { munmap(block, BLOCK_BYTES_MAX); }
};
using Block = std::unique_ptr<int16_t, BlockUnmap>;

Block NewBlock()
{
  void* p = mmap(nullptr, BLOCK_BYTES_MAX, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  return Block(p == MAP_FAILED ? nullptr : (int16_t*)p);
}

// The samples of one file. Its filler (the loading thread, then the worker) appends in order
// and publishes how far it got in `decoded`; everyone else reads only below that.
struct Samples
{
  int channels = 0;
  Block blocks[BLOCK_NUM_MAX];
  std::atomic<uint32_t> decoded{0};
  std::atomic<bool> done{false};  // decoded is the whole sound
  std::atomic<bool> cancel{false};
  std::mutex mutex;  // for waiting on `more`
  std::condition_variable more;
  Decoder decoder;  // the filler's
  std::thread worker;
  bool deferred = false;  // opened and checked, nothing decoded yet (the main thread starts it)
  uint64_t estimate = 0;  // the header's length, to choose between decoding at once or on the worker

  ~Samples()
  {
    cancel.store(true, std::memory_order_relaxed);
    if (worker.joinable()) worker.join();
    DecoderClose(&decoder);
  }
  const int16_t* Frame(uint64_t frame) const
  {
    return blocks[frame >> BLOCK_SHIFT].get() + (size_t)(frame & (BLOCK_FRAMES - 1)) * channels;
  }
};

struct CacheEntry
{
  bool used = false;
  bool stale = false;  // the file changed since; no new load may share it
  std::string key;     // the real path
  int64_t mtime = 0;
  int64_t size = 0;
  int refs = 0;
  int keepRefs = 0;  // of those, the loads that keep the samples (not decoded-on-play ones)
  uint64_t lastUse = 0;
  bool dropPending = false;  // a long sound nobody holds: it goes at the next update
  std::unique_ptr<Samples> samples;
};

struct SoundSlot
{
  bool used = false;
  uint32_t gen = 0;
  int cache = -1;
  bool onPlay = false;  // loaded to be decoded on play
  char name[128] = "";
};

struct ChannelSlot
{
  bool active = false;
  bool paused = false;
  uint32_t gen = 0;
  uint32_t sound = 0;  // the sound handle's id
  Samples* samples = nullptr;
  uint64_t pos = 0;  // frames played
  float volume = 1.0f;
  uint64_t serial = 0;  // start order, for stealing the oldest
  uint64_t cbStartPos = 0;  // pos at the start of the last device callback
};

struct HostConfig
{
  bool headless = false;
  std::string audioOutPath;
  int bufferFrames = DEVICE_BUFFER_FRAMES;
};

constexpr int CALLBACK_TIMES_KEPT = 8192;

int64_t MonotonicNs()
{
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return (int64_t)ts.tv_sec * 1000000000 + ts.tv_nsec;
}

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
    "The sound is longer than half an hour.",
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
  bool sdlAudio = false;   // we hold the SDL audio subsystem
  bool deviceLost = false;  // a device was open and went away: worth trying again
  double latencyMs = 0;     // from the start of a mixed buffer to hearing it
  double offsetMs = 0;      // the player's correction
  // Written by the device callback under the device's lock.
  int64_t callbackNs = 0;     // when the last callback began
  double queueFrames = 0;     // what the server holds after the last callback, modelled
  uint64_t underruns = 0;
  uint64_t callbacks = 0;
  double callbackMaxUs = 0;
  float callbackUs[CALLBACK_TIMES_KEPT];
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
  c->samples = nullptr;
  c->gen = NextGen(c->gen);
}

// The filler's side: appends frames and tells waiters. False when the sound can take no more
// (its memory ran out, or it reached the longest a sound may be).
bool AppendSamples(Samples* d, const int16_t* pcm, uint32_t frames)
{
  uint32_t have = d->decoded.load(std::memory_order_relaxed);  // only the filler writes it
  bool room = true;
  if ((uint64_t)have + frames > DECODE_FRAMES_MAX) {
    frames = DECODE_FRAMES_MAX - have;
    room = false;
  }
  while (frames > 0) {
    const uint32_t block = have >> BLOCK_SHIFT, offset = have & (BLOCK_FRAMES - 1);
    const uint32_t n = frames < BLOCK_FRAMES - offset ? frames : BLOCK_FRAMES - offset;
    if (!d->blocks[block]) {
      d->blocks[block] = NewBlock();
      if (!d->blocks[block]) {
        room = false;
        break;
      }
    }
    std::memcpy(d->blocks[block].get() + (size_t)offset * d->channels, pcm,
                sizeof(int16_t) * n * d->channels);
    have += n;
    pcm += (size_t)n * d->channels;
    frames -= n;
  }
  d->decoded.store(have, std::memory_order_release);
  {
    std::lock_guard<std::mutex> lock(d->mutex);
  }  // a waiter is either waiting or sees it
  d->more.notify_all();
  return room;
}

void FinishSamples(Samples* d)
{
  DecoderClose(&d->decoder);
  d->done.store(true, std::memory_order_release);
  {
    std::lock_guard<std::mutex> lock(d->mutex);
  }
  d->more.notify_all();
}

// Decodes the next piece; false at the end (or a fault, which ends the sound there).
bool DecodePiece(Samples* d)
{
  const int16_t* pcm = nullptr;
  uint32_t frames = 0;
  if (DecoderNext(&d->decoder, &pcm, &frames) != RESULT_OK || frames == 0) return false;
  return AppendSamples(d, pcm, frames);
}

void DecodeRest(Samples* d)
{
  while (!d->cancel.load(std::memory_order_relaxed) && DecodePiece(d)) {}
  FinishSamples(d);
}

// What is decoded so far, and whether that is all. `done` is read first: once it is set,
// `decoded` is final.
uint64_t Ready(const Samples* d, bool* done)
{
  *done = d->done.load(std::memory_order_acquire);
  return d->decoded.load(std::memory_order_acquire);
}

// Blocks until the first `frames` frames are decoded or the sound is complete.
uint64_t WaitDecoded(Samples* d, uint64_t frames, bool* done)
{
  uint64_t ready = Ready(d, done);
  if (*done || ready >= frames) return ready;
  std::unique_lock<std::mutex> lock(d->mutex);
  d->more.wait(lock, [&] {
    ready = Ready(d, done);
    return *done || ready >= frames;
  });
  return ready;
}

// Without a device nothing may depend on how fast the workers run: before the mixer takes
// the next `frames` of each playing channel, those are decoded.
void WaitForMix(System* s, int64_t frames)
{
  for (int ci = 0; ci < s->channelNum; ++ci) {
    ChannelSlot* c = &s->channels[ci];
    bool done;
    if (c->active && !c->paused) WaitDecoded(c->samples, c->pos + (uint64_t)frames, &done);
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

// Once, on the mixing thread: real-time scheduling where the system allows it (root, or a
// real-time limit), else the highest priority it allows. SDL asks a desktop's real-time kit
// for it; without that kit (no session bus) this is the only way to keep a busy machine's
// other work from starving the sound.
void TuneAudioThread()
{
  int policy = 0;
  sched_param param{};
  if (pthread_getschedparam(pthread_self(), &policy, &param) == 0 && (policy == SCHED_RR || policy == SCHED_FIFO))
    return;
  param.sched_priority = sched_get_priority_min(SCHED_RR) + 9;
  if (pthread_setschedparam(pthread_self(), SCHED_RR, &param) == 0) return;
  const id_t tid = (id_t)syscall(SYS_gettid);
  for (int nice = -20; nice < 0; nice += 5)
    if (setpriority(PRIO_PROCESS, tid, nice) == 0) return;
}

// Real-time scheduling for the calling thread while it lives, where the system allows it:
// the threads SDL and the sound server's client library start meanwhile (the mixing thread,
// the client's event loop that passes on the server's requests) inherit it, and then the
// caller goes back to what it had.
struct RealtimeScope
{
  int policy = 0;
  sched_param param{};
  bool raised = false;
  RealtimeScope()
  {
    if (pthread_getschedparam(pthread_self(), &policy, &param) != 0) return;
    sched_param rt{};
    rt.sched_priority = sched_get_priority_min(SCHED_RR) + 9;
    raised = pthread_setschedparam(pthread_self(), SCHED_RR, &rt) == 0;
  }
  ~RealtimeScope()
  {
    if (raised) pthread_setschedparam(pthread_self(), policy, &param);
  }
};

// Runs on SDL's audio thread with the device's lock held: only the mix and a few counters,
// nothing that allocates, waits or touches a file.
void AudioCallback(void* user, Uint8* stream, int len)
{
  System* s = (System*)user;
  if (s->callbacks == 0) TuneAudioThread();
  const int frames = len / (int)(sizeof(int16_t) * OUTPUT_CHANNELS);
  const int64_t start = MonotonicNs();
  // The server held what the last callbacks gave it and has played on since; if that ran out
  // before this call, the listener heard a gap.
  const double capacity = s->latencyMs * SAMPLE_RATE / 1000.0 + frames;
  if (s->callbacks > 0) {
    const double left = s->queueFrames - (double)(start - s->callbackNs) * SAMPLE_RATE / 1e9;
    if (left < 0) ++s->underruns;
    s->queueFrames = left < 0 ? 0 : left;
  }
  s->queueFrames = s->queueFrames + frames < capacity ? s->queueFrames + frames : capacity;
  s->callbackNs = start;
  for (int ci = 0; ci < s->channelNum; ++ci) s->channels[ci].cbStartPos = s->channels[ci].pos;
  MixUnlocked(s, (int16_t*)stream, frames);
  const double us = (double)(MonotonicNs() - start) / 1000.0;
  s->callbackUs[s->callbacks % CALLBACK_TIMES_KEPT] = (float)us;
  if (us > s->callbackMaxUs) s->callbackMaxUs = us;
  ++s->callbacks;
}

// What the device's callbacks looked like, once, as it closes: the gaps a listener heard and
// how much of a buffer's time the mixing took.
void ReportDevice(System* s)
{
  if (!s->device || s->callbacks == 0) return;
  SDL_LockAudioDevice(s->device);
  const uint64_t n = s->callbacks < (uint64_t)CALLBACK_TIMES_KEPT ? s->callbacks : CALLBACK_TIMES_KEPT;
  float sorted[CALLBACK_TIMES_KEPT];
  std::memcpy(sorted, s->callbackUs, sizeof(float) * n);
  const uint64_t underruns = s->underruns, callbacks = s->callbacks;
  const double maxUs = s->callbackMaxUs;
  SDL_UnlockAudioDevice(s->device);
  std::sort(sorted, sorted + n);
  std::printf("Sound: %llu underruns in %.0f s; mixing took %.0f us at the 99th percentile, %.0f us at most, of "
              "a %.0f us buffer\n",
              (unsigned long long)underruns, (double)callbacks * s->bufferFrames / SAMPLE_RATE,
              sorted[(size_t)((n - 1) * 0.99)], maxUs, s->bufferFrames * 1e6 / SAMPLE_RATE);
}

void CloseDevice(System* s)
{
  ReportDevice(s);
  if (s->device) SDL_CloseAudioDevice(s->device);
  s->device = 0;
  s->bufferFrames = 0;
  s->latencyMs = 0;
}

// How long a mixed buffer waits before it is heard, from what SDL tells: its driver and the
// buffer it granted. A sound server (PulseAudio, or PipeWire through it) is asked for a queue
// of Q ms; from mixing to its output (recorded, bench/real_sound) took about 0.45 Q plus a
// quarter of the buffer with the game's own Q and buffer, though the server itself counts
// about 0.6 Q queued. ALSA runs two periods of one buffer each. The rest is the player's
// offset.
double EstimateLatencyMs(const char* driver, int frames)
{
  const double period = frames * 1000.0 / SAMPLE_RATE;
  if (!std::strcmp(driver, "pulseaudio") || !std::strcmp(driver, "pipewire")) {
    const char* env = std::getenv("PULSE_LATENCY_MSEC");
    const double queue = env && std::atof(env) > 0 ? std::atof(env) : SERVER_QUEUE_MS;
    return 0.45 * queue + 0.25 * period;
  }
  return 2.0 * period;
}

// SDL's probe of the ALSA driver makes the library print a page of errors on standard error
// when there is no sound card. The library's error handler is process-wide: a silent one, set
// before SDL loads the library, keeps the console to the game's own lines (the game says once
// that it runs silent). The library stays loaded so the handler stays in place.
void IgnoreAlsaError(const char*, int, const char*, int, const char*, ...) {}

void SilenceAlsaErrors()
{
  static bool done = false;
  if (done) return;
  done = true;
  void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
  if (!alsa) return;
  using ErrorHandler = void (*)(const char*, int, const char*, int, const char*, ...);
  auto setHandler = (int (*)(ErrorHandler))dlsym(alsa, "snd_lib_error_set_handler");
  if (setHandler) setHandler(IgnoreAlsaError);
}

// The dummy and disk drivers play to nobody; treat them as no device so runs stay
// deterministic on the frame clock.
bool OpenDevice(System* s, const char** why)
{
  *why = nullptr;
  SilenceAlsaErrors();
  // The sound server's client library reads its queue from here when the stream connects.
  char queue[16];
  std::snprintf(queue, sizeof queue, "%d", SERVER_QUEUE_MS);
  setenv("PULSE_LATENCY_MSEC", queue, 0);
  RealtimeScope realtime;
  if (!s->sdlAudio) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
      *why = SDL_GetError();
      return false;
    }
    s->sdlAudio = true;
  }
  const char* driver = SDL_GetCurrentAudioDriver();
  if (!driver || !std::strcmp(driver, "dummy") || !std::strcmp(driver, "disk")) {
    *why = driver ? driver : "no driver";
    return false;
  }
  // The mixing thread asks for real-time scheduling (a desktop grants it through its
  // real-time kit): with every core busy, a thread that merely has a high priority still
  // waits its turn longer than a buffer lasts.
  SDL_SetHint(SDL_HINT_THREAD_FORCE_REALTIME_TIME_CRITICAL, "1");
  SDL_AudioSpec want{};
  SDL_AudioSpec have{};
  want.freq = SAMPLE_RATE;
  want.format = AUDIO_S16SYS;
  want.channels = OUTPUT_CHANNELS;
  want.samples = (Uint16)sHost.bufferFrames;
  want.callback = AudioCallback;
  want.userdata = s;
  s->device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_SAMPLES_CHANGE);
  if (!s->device) {
    *why = SDL_GetError();
    return false;
  }
  s->bufferFrames = have.samples;
  s->latencyMs = EstimateLatencyMs(driver, have.samples);
  s->callbacks = 0;
  s->underruns = 0;
  s->callbackMaxUs = 0;
  s->queueFrames = 0;
  s->deviceLost = false;
  std::printf("Sound: %s, %d Hz, buffer %d frames (%.1f ms), heard %.1f ms after mixing\n", driver,
              have.freq, have.samples, have.samples * 1000.0 / have.freq, s->latencyMs);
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

size_t SampleBytes(const Samples* d)
{
  return (size_t)d->decoded.load(std::memory_order_acquire) * d->channels * sizeof(int16_t);
}

size_t IdleBytes(const System* s)
{
  size_t bytes = 0;
  for (const CacheEntry& e : s->cache)
    if (e.used && e.refs == 0 && !e.dropPending) bytes += SampleBytes(e.samples.get());
  return bytes;
}

void DropEntry(CacheEntry* e)
{
  e->used = false;
  e->stale = false;
  e->dropPending = false;
  e->key.clear();
  e->refs = 0;
  e->keepRefs = 0;
  e->samples.reset();  // stops its worker first
}

int StartDecode(const char* path, bool deferred, std::unique_ptr<Samples>* out);

// A long sound held only by loads that decode on play, and playing on no channel, goes back
// to waiting for its next play: its samples are freed and decoded again then (the same ones).
void RewindOnPlayEntries(System* s)
{
  for (CacheEntry& e : s->cache) {
    if (!e.used || e.stale || e.refs == 0 || e.keepRefs > 0 || !e.samples || e.samples->deferred) continue;
    bool done;
    const uint64_t frames = Ready(e.samples.get(), &done);
    if (done && frames <= KEEP_IDLE_FRAMES_MAX) continue;  // short ones stay, as when released
    {
      MixLock lock(s);
      bool playing = false;
      for (int i = 0; i < s->channelNum && !playing; ++i)
        playing = s->channels[i].active && s->channels[i].samples == e.samples.get();
      if (playing) continue;
    }
    std::unique_ptr<Samples> fresh;
    if (StartDecode(e.key.c_str(), true, &fresh) == RESULT_OK) e.samples = std::move(fresh);
  }
}

// The long sounds released since the last update that no load has taken up again.
void DropPendingEntries(System* s)
{
  for (CacheEntry& e : s->cache)
    if (e.used && e.refs == 0 && e.dropPending) DropEntry(&e);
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

// Decodes the first piece of an opened sound (all of it when it is short) and starts the
// worker for the rest.
int BeginDecoding(Samples* d)
{
  d->deferred = false;
  const int16_t* pcm = nullptr;
  uint32_t frames = 0;
  int r = DecoderNext(&d->decoder, &pcm, &frames);
  if (r != RESULT_OK) return r;
  if (frames == 0) return ERR_FILE_EMPTY;
  if (!AppendSamples(d, pcm, frames) && d->decoded.load(std::memory_order_relaxed) == 0) return ERR_MEMORY;
  if (d->estimate > 0 && d->estimate <= DECODE_AT_ONCE_FRAMES) {
    DecodeRest(d);
  } else {
    try {
      d->worker = std::thread([d] { DecodeRest(d); });
    } catch (const std::exception&) {  // no thread to be had: decode it here instead
      DecodeRest(d);
    }
  }
  return RESULT_OK;
}

// A sound loaded to be decoded on its first play starts now. A failure now (the file went
// bad since its load) leaves it empty and finished: it plays as silence.
void EnsureDecoding(Samples* d)
{
  if (!d || !d->deferred) return;
  if (BeginDecoding(d) != RESULT_OK) FinishSamples(d);
}

// Opens and checks the file and, unless it is deferred, begins decoding it. Returns a result
// code; the load's errors all show here.
int StartDecode(const char* path, bool deferred, std::unique_ptr<Samples>* out)
{
  std::unique_ptr<Samples> d(new (std::nothrow) Samples());
  if (!d) return ERR_MEMORY;
  int r = DecoderOpen(path, SAMPLE_RATE, &d->decoder, &d->estimate);
  if (r != RESULT_OK) return r;
  d->channels = d->decoder.channels;
  d->deferred = deferred;
  if (!deferred && (r = BeginDecoding(d.get())) != RESULT_OK) return r;
  *out = std::move(d);
  return RESULT_OK;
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

double MonotonicSeconds() { return (double)MonotonicNs() / 1e9; }

int ConfigureDeviceBuffer(int frames)
{
  if (frames == 0) frames = DEVICE_BUFFER_FRAMES;
  if (frames < DEVICE_BUFFER_FRAMES_MIN || frames > DEVICE_BUFFER_FRAMES_MAX) return ERR_INVALID_PARAM;
  sHost.bufferFrames = frames;
  return RESULT_OK;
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
  if (!(seconds >= 0) || !std::isfinite(seconds)) return ERR_INVALID_PARAM;  // also refuses NaN
  if (!s->device) s->clockSeconds += seconds < CLOCK_STEP_MAX_SECONDS ? seconds : CLOCK_STEP_MAX_SECONDS;
  return RESULT_OK;
}

int SystemUpdate(System* s)
{
  if (!s) return ERR_INVALID_PARAM;
  if (!s->initialized) return ERR_UNINITIALIZED;
  DropPendingEntries(s);
  RewindOnPlayEntries(s);
  if (s->device && SDL_GetAudioDeviceStatus(s->device) == SDL_AUDIO_STOPPED) {
    std::printf("Sound: the audio device was lost, the game goes on silent\n");
    CloseDevice(s);  // from here on the frame clock drives the mixer
    // The driver's link to the server went with it: a new one is made at the next opening.
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    s->sdlAudio = false;
    s->deviceLost = true;
    s->clockSeconds = 0;
    s->clockFrames = 0;
  }
  if (s->device) return RESULT_OK;
  int64_t target = std::llround(s->clockSeconds * SAMPLE_RATE);
  if (target - s->clockFrames > CLOCK_MIX_MAX_FRAMES) {  // a long frame: mix its last second only
    SkipAhead(s, target - s->clockFrames - CLOCK_MIX_MAX_FRAMES);
    s->clockFrames = target - CLOCK_MIX_MAX_FRAMES;
  }
  int result = RESULT_OK;
  while (s->clockFrames < target) {
    int64_t left = target - s->clockFrames;
    int n = left < MIX_CHUNK ? (int)left : MIX_CHUNK;
    WaitForMix(s, n);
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
  for (CacheEntry& e : s->cache) e.samples.reset();  // each worker stops before its samples go
  int result = RESULT_OK;
  if (s->wav.file && !WavClose(&s->wav)) result = ERR_OUTPUT_FILE;
  if (sExitWriter == &s->wav) sExitWriter = nullptr;
  delete s;
  return result;
}

bool SystemHasDevice(const System* s) { return s && s->device != 0; }
int SystemDeviceBufferFrames(const System* s) { return s ? s->bufferFrames : 0; }
double SystemOutputLatencyMs(const System* s) { return s && s->device ? s->latencyMs : 0.0; }

int SystemSetOutputOffsetMs(System* s, double ms)
{
  if (!s || !std::isfinite(ms) || std::fabs(ms) > OUTPUT_OFFSET_MS_MAX) return ERR_INVALID_PARAM;
  MixLock lock(s);
  s->offsetMs = ms;
  return RESULT_OK;
}

double SystemOutputOffsetMs(const System* s) { return s ? s->offsetMs : 0.0; }

uint64_t SystemUnderrunCount(const System* s)
{
  if (!s) return 0;
  MixLock lock(const_cast<System*>(s));
  return s->underruns;
}

int SystemGetCallbackTimes(System* s, CallbackTimes* times, float* recentUs, int max, int* copied)
{
  if (!s || !times || !copied || max < 0 || (max > 0 && !recentUs)) return ERR_INVALID_PARAM;
  MixLock lock(s);
  times->count = s->callbacks;
  times->maxUs = s->callbackMaxUs;
  times->periodUs = s->device ? s->bufferFrames * 1e6 / SAMPLE_RATE : 0.0;
  const uint64_t kept = s->callbacks < (uint64_t)CALLBACK_TIMES_KEPT ? s->callbacks : CALLBACK_TIMES_KEPT;
  const int n = kept < (uint64_t)max ? (int)kept : max;
  for (int i = 0; i < n; ++i) recentUs[i] = s->callbackUs[(s->callbacks - n + i) % CALLBACK_TIMES_KEPT];
  *copied = n;
  return RESULT_OK;
}

bool SystemReopenDevice(System* s)
{
  if (!s || !s->initialized || s->device || !s->deviceLost || sHost.headless) return s && s->device;
  const char* why = nullptr;
  if (!OpenDevice(s, &why)) {
    CloseDevice(s);
    if (s->sdlAudio) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    s->sdlAudio = false;
    s->deviceLost = true;  // still gone: try again at the next change
    return false;
  }
  return true;
}
uint64_t SystemDecodeCount(const System* s) { return s ? s->decodes : 0; }

uint64_t SystemSampleBytes(System* s)
{
  uint64_t bytes = 0;
  if (s)
    for (const CacheEntry& e : s->cache)
      if (e.used) bytes += SampleBytes(e.samples.get());
  return bytes;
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

int SystemCreateSound(System* s, const char* path, unsigned mode, SoundHandle* out)
{
  if (out) *out = {};
  if (!s || !path || !out || (mode != MODE_DEFAULT && mode != MODE_DECODE_ON_PLAY)) return ERR_INVALID_PARAM;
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
    // A song the last state let go that this load is not: it goes now rather than at the
    // frame's end, so the two are never held together.
    DropPendingEntries(s);
    std::unique_ptr<Samples> samples;
    int r = StartDecode(path, mode == MODE_DECODE_ON_PLAY, &samples);
    if (r != RESULT_OK) return r;
    entry = FreeEntry(s);
    if (!entry) return ERR_TOO_MANY_SOUNDS;
    try {
      entry->key = real;
    } catch (const std::bad_alloc&) {
      return ERR_MEMORY;
    }
    entry->used = true;
    entry->mtime = (int64_t)st.st_mtime;
    entry->size = (int64_t)st.st_size;
    entry->samples = std::move(samples);
    ++s->decodes;
  }
  if (mode == MODE_DEFAULT) {
    EnsureDecoding(entry->samples.get());  // a load that plays it soon
    entry->keepRefs++;
  }
  entry->refs++;
  entry->dropPending = false;
  entry->lastUse = ++s->useTick;

  SoundSlot* slot = &s->sounds[si];
  slot->used = true;
  slot->cache = (int)(entry - s->cache);
  slot->onPlay = mode == MODE_DECODE_ON_PLAY;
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
  bool done;
  Samples* samples = s->cache[slot->cache].samples.get();
  EnsureDecoding(samples);
  const uint64_t frames = WaitDecoded(samples, UINT64_MAX, &done);
  *ms = (unsigned)(frames * 1000 / SAMPLE_RATE);
  return RESULT_OK;
}

int SoundWaitDecoded(System* s, SoundHandle sound)
{
  unsigned ms;
  return SoundGetLength(s, sound, &ms);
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
  if (!slot->onPlay) e->keepRefs--;
  if (--e->refs == 0) {
    e->lastUse = ++s->useTick;
    bool done;
    const uint64_t frames = Ready(e->samples.get(), &done);
    if (e->stale)
      DropEntry(e);
    else if (!done || frames > KEEP_IDLE_FRAMES_MAX)
      e->dropPending = true;  // kept to the frame's end: the next state's Load may want it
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

int ChannelGetHeardPosition(System* s, ChannelHandle ch, double* seconds, bool* heard)
{
  if (!seconds || !heard) return ERR_INVALID_PARAM;
  SND_CHANNEL_OP(s, ch, c);
  *heard = s->device != 0 && s->callbacks > 0;
  if (!*heard) {
    *seconds = (double)c->pos / SAMPLE_RATE;
    return RESULT_OK;
  }
  // The last callback mixed from cbStartPos on; that frame is heard latency + offset after the
  // callback began, and the listener moves on in real time from there, though never past the
  // buffer the next callback is due to follow (when callbacks stop, so does the sound).
  const double period = (double)s->bufferFrames / SAMPLE_RATE;
  double since = (double)(MonotonicNs() - s->callbackNs) / 1e9;
  if (since > 1.5 * period) since = 1.5 * period;
  *seconds = (double)c->cbStartPos / SAMPLE_RATE + since - (s->latencyMs + s->offsetMs) / 1000.0;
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
