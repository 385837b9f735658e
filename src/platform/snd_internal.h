// What the sound layer's files share: the records of a System, its sounds, their samples and
// the cache, and the calls one part makes of another. Private to src/platform/snd*.cpp.
// Threads: see each file's opening lines; the mix lock is MixLock, which the device callbacks hold while they mix.
#pragma once

#include <SDL.h>

#include <sys/mman.h>
#include <time.h>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <pthread.h>
#include <string>
#include <thread>

#include "platform/snd.h"
#include "platform/snd_decode.h"
#include "platform/snd_wav.h"

namespace snd {

constexpr int CACHE_NUM = 64;
// Sounds of a second or less (the menu tones) are decoded at once, on the caller's thread;
// longer ones by a worker, after a first piece here that shows the file plays.
constexpr uint64_t DECODE_AT_ONCE_FRAMES = SAMPLE_RATE;
// Short sounds nobody holds (the menu tones, a click) stay decoded for their next load (a menu
// entered again), up to this much; a longer sound is freed at its last release.
constexpr uint32_t KEEP_IDLE_FRAMES_MAX = 2 * SAMPLE_RATE;
constexpr size_t CACHE_IDLE_BYTES_MAX = (size_t)32 << 20;
constexpr int MIX_CHUNK = 1024;
constexpr int INDEX_BITS = 12;
constexpr uint32_t INDEX_MASK = (1u << INDEX_BITS) - 1;
// Decoded samples live in blocks that never move, so the mixer can read the front of a sound
// while its worker appends to the back. The first block is sized to the sound as its header
// tells (a short tone takes what it needs), the others are of one size.
constexpr int BLOCK_SHIFT = 16;
constexpr uint32_t BLOCK_FRAMES = 1u << BLOCK_SHIFT;
constexpr uint32_t BLOCK_NUM_MAX = (DECODE_FRAMES_MAX + BLOCK_FRAMES - 1) / BLOCK_FRAMES + 1;
// A sound longer than STREAM_FRAMES_MIN (or of unknown length) is streamed: its first
// second is decoded at load and kept while it is loaded, so a play starts at once, and each
// channel that plays it has a window of its own that a worker decodes ahead of it.
constexpr uint32_t STREAM_FRAMES_MIN = 10 * SAMPLE_RATE;
constexpr uint32_t HEAD_FRAMES = SAMPLE_RATE;
constexpr int STREAM_BLOCK_SHIFT = 14;
constexpr uint32_t STREAM_BLOCK_FRAMES = 1u << STREAM_BLOCK_SHIFT;  // 64 KiB of stereo
constexpr uint32_t STREAM_RING_BLOCKS = 16;                         // 5.5 s, 1 MiB of stereo
// Behind the channel's position the window keeps what the spectrum reads (its last 2N
// frames), and a little more so a short step back needs no decoding from the start again.
constexpr uint64_t STREAM_HISTORY_FRAMES = 2 * SPECTRUM_BANDS_MAX;
constexpr uint64_t STREAM_BEHIND_FRAMES = 4 * STREAM_BLOCK_FRAMES;
constexpr uint64_t FRAMES_UNKNOWN = UINT64_MAX;
// The longest frame the clock counts, and the most it mixes in one update.
constexpr double CLOCK_STEP_MAX_SECONDS = 86400.0;
constexpr int64_t CLOCK_MIX_MAX_FRAMES = SAMPLE_RATE;

// Blocks come straight from the system and go straight back: a song's memory is returned at
// its release, not kept by the allocator for a thread that has finished.
struct BlockUnmap
{
  size_t bytes = 0;
  void operator()(int16_t* block) const { munmap(block, bytes); }
};
using Block = std::unique_ptr<int16_t, BlockUnmap>;
Block MapBlock(size_t bytes);

// The samples of one file (of a streamed one, its head). Its filler (the loading thread, then
// the worker) appends in order and publishes how far it got in `decoded`; everyone else reads
// only below that.
struct Samples
{
  int channels = 0;
  uint32_t firstFrames = BLOCK_FRAMES;  // the first block's size; the others hold BLOCK_FRAMES
  Block blocks[BLOCK_NUM_MAX];
  std::atomic<size_t> mappedBytes{0};
  std::atomic<uint32_t> decoded{0};
  std::atomic<bool> done{false};  // decoded is the whole sound, or the whole head
  std::atomic<bool> cancel{false};
  std::mutex mutex;  // for waiting on `more`
  std::condition_variable more;
  Decoder decoder;  // the filler's
  std::thread worker;
  bool deferred = false;  // opened and checked, nothing decoded yet (the main thread starts it)
  uint64_t estimate = 0;  // the header's length, to choose between decoding at once or on the worker
  bool streamed = false;  // decoded holds the head only; channels play it through streams
  int source = -1;        // the file as loaded, for the streams to open again (main thread)
  std::string path;       // where it came from, if the open file cannot be opened again
  uint64_t length = FRAMES_UNKNOWN;  // a streamed sound's length once asked for (main thread)

  ~Samples();
  // Frame `frame` (below decoded) and how many frames follow it in the same block.
  const int16_t* Run(uint64_t frame, uint32_t* run) const
  {
    if (frame < firstFrames) {
      *run = firstFrames - (uint32_t)frame;
      return blocks[0].get() + (size_t)frame * channels;
    }
    const uint64_t rest = frame - firstFrames;
    *run = BLOCK_FRAMES - (uint32_t)(rest & (BLOCK_FRAMES - 1));
    return blocks[1 + (rest >> BLOCK_SHIFT)].get() + (size_t)(rest & (BLOCK_FRAMES - 1)) * channels;
  }
};

// One channel's window of a streamed sound. Its worker decodes the sound from the start with a
// decoder of its own and keeps the frames [ringLo, cursor) (those from headFrames on; the head
// comes from the sound's samples) in a ring of blocks, frame f at block (f / STREAM_BLOCK_FRAMES)
// mod STREAM_RING_BLOCKS. `want` is where the channel is (or goes, at a seek): the worker keeps
// what lies behind it for the spectrum and fills the ring ahead. The bounds are guarded by
// `mutex`, which readers hold while they read the ring; the worker writes the frames from
// `cursor` on without it, which no reader touches, and holds it only to move the bounds.
struct Stream
{
  int channels = 0;
  uint32_t headFrames = 0;
  Block ring;
  std::mutex mutex;
  std::condition_variable more;  // the worker tells waiting readers
  std::condition_variable wake;  // the main thread tells the worker (the device callback does not)
  uint64_t want = 0;
  uint64_t ringLo = 0, cursor = 0;
  uint64_t total = FRAMES_UNKNOWN;  // once the decoder has met the end
  uint64_t touched = 0;             // ring frames ever written, capped at the ring's size
  bool cancel = false;
  int source = -1;  // the worker's own opening of the file, until its decoder takes it
  Decoder decoder;
  std::thread worker;

  ~Stream();
  int16_t* Slot(uint64_t frame) const
  {
    const uint64_t block = (frame >> STREAM_BLOCK_SHIFT) % STREAM_RING_BLOCKS;
    return ring.get() +
           (size_t)(block * STREAM_BLOCK_FRAMES + (frame & (STREAM_BLOCK_FRAMES - 1))) * channels;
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
  Stream* stream = nullptr;  // a streamed sound's window (owned by System::streams)
  bool seeking = false;      // a seek waits for its window: the mixer passes the channel by
  uint64_t pos = 0;          // frames played
  float volume = 1.0f;
  uint64_t serial = 0;      // start order, for stealing the oldest
  uint64_t cbStartPos = 0;  // pos at the start of the last device callback
};

struct HostConfig
{
  bool headless = false;
  std::string audioOutPath;
  int bufferFrames = DEVICE_BUFFER_FRAMES;
};

constexpr int CALLBACK_TIMES_KEPT = 8192;

inline int64_t MonotonicNs()
{
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return (int64_t)ts.tv_sec * 1000000000 + ts.tv_nsec;
}

extern HostConfig sHost;

// Which output plays the mix: none (the frame clock drives the mixer), SDL's audio device, or
// our own stream on a PulseAudio server (PipeWire's too), which tells what it has played.
enum DeviceKind : int
{
  DEVICE_NONE = 0,
  DEVICE_SDL = 1,
  DEVICE_PULSE = 2,
};

struct PulseOutput;

// The mix lock: a device's callback mixes under it and every change of channel state on the
// main thread takes it. It lends the waiting mixing thread's priority to the holder, so a busy
// machine cannot park the main thread inside it while the sound runs dry. Recursive, as SDL's
// own device lock was.
struct MixMutex
{
  pthread_mutex_t m;
  MixMutex()
  {
    pthread_mutexattr_t a;
    pthread_mutexattr_init(&a);
    pthread_mutexattr_settype(&a, PTHREAD_MUTEX_RECURSIVE);
    pthread_mutexattr_setprotocol(&a, PTHREAD_PRIO_INHERIT);
    pthread_mutex_init(&m, &a);
    pthread_mutexattr_destroy(&a);
  }
  ~MixMutex() { pthread_mutex_destroy(&m); }
  MixMutex(const MixMutex&) = delete;
  MixMutex& operator=(const MixMutex&) = delete;
};

struct System
{
  bool initialized = false;
  int channelNum = 0;
  DeviceKind device = DEVICE_NONE;  // the open output, if any
  SDL_AudioDeviceID sdlDevice = 0;
  PulseOutput* pulse = nullptr;
  int bufferFrames = 0;     // the device's period: what one callback mixes, about
  bool sdlAudio = false;    // we hold the SDL audio subsystem
  bool deviceLost = false;  // a device was open and went away: worth trying again
  double latencyMs = 0;     // from the start of a mixed buffer to hearing it
  double offsetMs = 0;      // the player's correction
  MixMutex mixMutex;
  // Written by the device callback under the mix lock.
  int64_t callbackNs = 0;     // when the last callback began
  double queueFrames = 0;     // what the server holds after the last callback, modelled (SDL)
  int64_t streamFrames = 0;   // mixed for the device since it opened
  double cbStreamFrame = 0;   // streamFrames when the last callback began
  double cbHeardFrame = NAN;  // the stream frame heard as it began; NaN: not known yet
  double heardCapFrame = 0;   // the listener cannot be further than this until the next callback
  double latencySumMs = 0;    // of the callbacks that knew it, for the closing line
  double latencyMaxMs = 0;
  uint64_t latencyCount = 0;
  uint64_t underruns = 0;
  uint64_t starved = 0;  // mixes that found a stream's window short of what they needed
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
  std::unique_ptr<Stream> streams[CHANNEL_NUM_MAX];  // channel i's, kept until the main thread lets it go
  CacheEntry cache[CACHE_NUM];
  float accum[2 * MIX_CHUNK];
  int16_t scratch[2 * MIX_CHUNK];
  float spectrumIn[2 * SPECTRUM_BANDS_MAX];
};

// Every change of channel state on the main thread takes the mix lock while a device is open.
// Without a device there is nothing to lock.
struct MixLock
{
  System* s;
  explicit MixLock(System* sys) : s(sys->device ? sys : nullptr)
  {
    if (s) pthread_mutex_lock(&s->mixMutex.m);
  }
  ~MixLock()
  {
    if (s) pthread_mutex_unlock(&s->mixMutex.m);
  }
  MixLock(const MixLock&) = delete;
  MixLock& operator=(const MixLock&) = delete;
};

inline uint32_t MakeId(uint32_t index, uint32_t gen) { return (gen << INDEX_BITS) | (index + 1); }
inline uint32_t IdIndex(uint32_t id) { return (id & INDEX_MASK) - 1; }
inline uint32_t IdGen(uint32_t id) { return id >> INDEX_BITS; }
inline uint32_t NextGen(uint32_t gen) { return (gen + 1) & (UINT32_MAX >> INDEX_BITS); }

// What is decoded so far, and whether that is all. `done` is read first: once it is set,
// `decoded` is final.
inline uint64_t Ready(const Samples* d, bool* done)
{
  *done = d->done.load(std::memory_order_acquire);
  return d->decoded.load(std::memory_order_acquire);
}

// snd_samples.cpp: the samples and the cache (main thread, but for each sound's worker).
uint64_t WaitDecoded(Samples* d, uint64_t frames, bool* done);
size_t SampleBytes(const Samples* d);
void DropEntry(CacheEntry* e);
int StartDecode(const char* path, bool deferred, std::unique_ptr<Samples>* out);
void EnsureDecoding(Samples* d);
void RewindOnPlayEntries(System* s);
void DropPendingEntries(System* s);
void TrimCache(System* s);
CacheEntry* FreeEntry(System* s);

// snd_stream.cpp: the streams' windows (main thread, but for each stream's worker and reads
// from the mix).
std::unique_ptr<Stream> StartStream(Samples* head);
// Frames held from `frame` on, from the head and the window together (stream mutex held).
uint64_t StreamAvail(const Stream* st, uint64_t frame);
// Frame `frame` and how many frames after it lie in one stretch of memory; null if not held
// (stream mutex held).
const int16_t* StreamRun(const Stream* st, const Samples* head, uint64_t frame, uint32_t* run);
// Moves the window to `want` and waits until `count` frames from `from` on are held, or the
// sound is known to end before (main thread). Returns what is held from there.
uint64_t StreamWait(Stream* st, uint64_t want, uint64_t from, uint64_t count);
// The first frame the spectrum reads at `frame`.
uint64_t HistoryFrom(uint64_t frame);
// Moves the window to `frame` and waits until it holds that frame and the spectrum's frames
// before it (true), or the sound is known to end first (false).
bool StreamWaitAt(Stream* st, uint64_t frame);
// A streamed sound's length: decodes it through once, on this thread, the first time.
uint64_t StreamedLength(Samples* head);
size_t StreamBytes(Stream* st);
void ReapStreams(System* s);

// snd_mixer.cpp: the mix and the channels (the mix lock held, where there is a device).
void FreeChannel(ChannelSlot* c);
void WaitForMix(System* s, int64_t frames);
void SkipAhead(System* s, int64_t frames);
void MixUnlocked(System* s, int16_t* out, int frames);

// snd_device.cpp: the output device (main thread), and what both outputs' callbacks share.
bool OpenDevice(System* s, const char** why);
void CloseDevice(System* s);
// True, once, when the open device went away (the line is printed, the device closed).
bool CheckDeviceLost(System* s);
// Where the listener is now in channel c's sound, seconds (the mix lock held); false until the
// device has told where its output is.
bool DeviceHeardSeconds(System* s, const ChannelSlot* c, double* seconds);
// A device callback: mixes `frames` into out with the bookkeeping of every callback. heardFrame:
// the stream frame being heard as the callback begins (NaN: not known); heardCap: the
// furthest stream frame the listener can reach before the next callback.
void DeviceCallback(System* s, int16_t* out, int frames, double heardFrame, double heardCap);
// The mixing thread's priority, once, from its first callback.
void TuneAudioThread();

// snd_device_pulse.cpp: our own stream on a PulseAudio server (main thread, but its callbacks).
// False when no server answers (*why says so); the SDL device is tried then.
bool PulseOpen(System* s, int frames, const char** why, char* line, int lineSize);
void PulseClose(System* s);
bool PulseLost(const System* s);

// snd.cpp
SoundSlot* FindSound(System* s, SoundHandle h);

}  // namespace snd
