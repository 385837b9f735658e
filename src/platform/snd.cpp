// The sound layer's system and sound calls: result texts, the host's settings, the system's
// life and its frame clock, loading and releasing sounds. Threads: the main thread only; the
// parts it calls say which lock they take (snd_samples, snd_mixer, snd_device).
#include "platform/snd.h"

#include <SDL.h>
#include <sys/stat.h>

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "platform/snd_internal.h"

namespace snd {

// Keeps a fixed table of sound slots over a cache of decoded files, and drives the mixer from the
// frame clock when no device is open. A handle leads to a slot, the slot to a cache entry, and the
// entry to the samples that several slots may share; the entry's counts decide when those samples
// may go. A system is created, initialised, then given clock time and updated once a frame, and
// released last. The update either leaves the mixing to the device or mixes the frames the clock
// has made due, writing them to the output file if one is open.
HostConfig sHost;

namespace {

WavWriter* sExitWriter = nullptr;  // finalised at exit if the game never released

// Indexed by result code, so the order must match the Result enum: entry 0 is RESULT_OK and entry
// 14 is ERR_TOO_LONG.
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

// The exit handler is registered once per process and finds the writer through sExitWriter, so a
// later system only has to replace the pointer.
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

// Returns a pointer into path, not a copy: "music/a.wav" gives "a.wav", and a path without a slash
// comes back whole.
const char* BaseName(const char* path)
{
  const char* slash = std::strrchr(path, '/');
  return slash ? slash + 1 : path;
}

}  // namespace

// The generation check is what refuses stale handles: a release gives the slot a new generation,
// so an old id with the same index no longer matches, even when another sound has taken the slot.
SoundSlot* FindSound(System* s, SoundHandle h)
{
  if (!h.id) return nullptr;
  uint32_t i = IdIndex(h.id);
  if (i >= (uint32_t)SOUND_NUM_MAX) return nullptr;
  SoundSlot* slot = &s->sounds[i];
  return slot->used && slot->gen == IdGen(h.id) ? slot : nullptr;
}

// Codes 0 to 14 have their own text, 15 to 95 get the reserved text, and anything else, negatives
// included, is unknown.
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

int SystemCreate(System** out)
{
  if (!out) return ERR_INVALID_PARAM;
  *out = new (std::nothrow) System();
  return *out ? RESULT_OK : ERR_MEMORY;
}

// A device that fails to open is not an error: the frame clock then drives the mixer, just as in a
// headless run, and the mix file is started for both cases.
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
  // With a device open the time is checked but not counted, as the device sets the pace.
  if (!s->device) s->clockSeconds += seconds < CLOCK_STEP_MAX_SECONDS ? seconds : CLOCK_STEP_MAX_SECONDS;
  return RESULT_OK;
}

int SystemUpdate(System* s)
{
  if (!s) return ERR_INVALID_PARAM;
  if (!s->initialized) return ERR_UNINITIALIZED;
  ReapStreams(s);
  DropPendingEntries(s);
  RewindOnPlayEntries(s);
  if (CheckDeviceLost(s)) {  // from here on the frame clock drives the mixer
    s->clockSeconds = 0;
    s->clockFrames = 0;
  }
  if (s->device) return RESULT_OK;
  // The target is rounded from the total time, not per call, so rounding errors do not add up:
  // steps of 1/60 s come to 800 frames each.
  int64_t target = std::llround(s->clockSeconds * SAMPLE_RATE);
  if (target - s->clockFrames > CLOCK_MIX_MAX_FRAMES) {  // a long frame: mix its last second only
    // After a 3 s frame 144000 frames are due: the channels skip 96000 and the last 48000 are
    // mixed.
    SkipAhead(s, target - s->clockFrames - CLOCK_MIX_MAX_FRAMES);
    s->clockFrames = target - CLOCK_MIX_MAX_FRAMES;
  }
  int result = RESULT_OK;
  while (s->clockFrames < target) {
    int64_t left = target - s->clockFrames;
    int n = left < MIX_CHUNK ? (int)left : MIX_CHUNK;
    // Waiting for the samples first keeps the mix independent of how fast the workers decode. No
    // lock is needed for mixing, since this point is reached only without a device.
    WaitForMix(s, n);
    MixUnlocked(s, s->scratch, n);
    // A failed write is reported at the end, but mixing goes on so that the channels and clock
    // keep moving.
    if (s->wav.file && !WavWrite(&s->wav, s->scratch, (uint32_t)n)) result = ERR_OUTPUT_FILE;
    s->clockFrames += n;
  }
  return result;
}

int SystemRelease(System* s)
{
  if (!s) return ERR_INVALID_PARAM;
  CloseDevice(s);
  if (s->starved)  // a song's decoder fell behind the device (never on the frame clock)
    std::printf("Sound: %llu mixes found a song's window short of the frames they needed\n",
                (unsigned long long)s->starved);
  if (s->sdlAudio) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  for (std::unique_ptr<Stream>& st : s->streams) st.reset();  // each worker stops before its window goes
  for (CacheEntry& e : s->cache) e.samples.reset();           // each worker stops before its samples go
  int result = RESULT_OK;
  if (s->wav.file && !WavClose(&s->wav)) result = ERR_OUTPUT_FILE;
  // The writer lives inside the system, so the exit handler must forget it before the delete.
  if (sExitWriter == &s->wav) sExitWriter = nullptr;
  delete s;
  return result;
}

uint64_t SystemDecodeCount(const System* s) { return s ? s->decodes : 0; }

uint64_t SystemSampleBytes(System* s)
{
  uint64_t bytes = 0;
  if (!s) return 0;
  for (const CacheEntry& e : s->cache)
    if (e.used) bytes += SampleBytes(e.samples.get());
  for (const std::unique_ptr<Stream>& st : s->streams)
    if (st) bytes += StreamBytes(st.get());
  return bytes;
}

uint64_t SystemStarvedMixCount(System* s)
{
  if (!s) return 0;
  MixLock lock(s);
  return s->starved;
}

int SystemCreateSound(System* s, const char* path, unsigned mode, SoundHandle* out)
{
  if (out) *out = {};
  if (!s || !path || !out || (mode != MODE_DEFAULT && mode != MODE_DECODE_ON_PLAY)) return ERR_INVALID_PARAM;
  if (!s->initialized) return ERR_UNINITIALIZED;
  int si = -1;
  for (int i = 0; i < SOUND_NUM_MAX && si < 0; ++i)
    if (!s->sounds[i].used) si = i;
  // Checked before any decoding starts, so a full table costs no file work.
  if (si < 0) return ERR_TOO_MANY_SOUNDS;

  // The same file, however it is spelt, shares one decoded copy while it is unchanged.
  char real[PATH_MAX];
  struct stat st
  {};
  if (!realpath(path, real) || stat(real, &st) != 0 || S_ISDIR(st.st_mode)) return ERR_FILE_NOT_FOUND;
  CacheEntry* entry = nullptr;
  for (CacheEntry& e : s->cache) {
    // Stale entries still serve the sounds that hold them but are never matched by a new load.
    if (!e.used || e.stale || e.key != real) continue;
    if (e.mtime == (int64_t)st.st_mtime && e.size == (int64_t)st.st_size) {
      entry = &e;
    } else if (e.refs == 0) {
      DropEntry(&e);
    } else {
      // Sounds still use the old samples, so the entry is only marked here; SoundRelease drops it
      // with its last reference.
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
    // The key is copied before the entry is marked used, so running out of memory here leaves the
    // entry free.
    try {
      entry->key = real;
    } catch (const std::bad_alloc&) {
      return ERR_MEMORY;
    }
    entry->used = true;
    // Time and size were read before decoding began, so a file changed since then fails the match
    // at its next load.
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
  // Cancels a drop left by an earlier release, so a song released and loaded again before the next
  // update is not decoded twice.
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
  // A sound loaded to decode on play may not have started yet, and the wait below needs its worker
  // running.
  EnsureDecoding(samples);
  const uint64_t frames =
      samples->streamed ? StreamedLength(samples) : WaitDecoded(samples, UINT64_MAX, &done);
  *ms = (unsigned)(frames * 1000 / SAMPLE_RATE);
  return RESULT_OK;
}

int SoundWaitDecoded(System* s, SoundHandle sound)
{
  unsigned ms;
  return SoundGetLength(s, sound, &ms);
}

// Stops the sound's channels first, then gives up its share of the cache entry; the samples stay
// while another slot refers to them.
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
  ReapStreams(s);  // their windows go now
  CacheEntry* e = &s->cache[slot->cache];
  // keepRefs counts only default loads, so this must mirror the mode test in SystemCreateSound.
  if (!slot->onPlay) e->keepRefs--;
  if (--e->refs == 0) {
    e->lastUse = ++s->useTick;
    bool done;
    const uint64_t frames = Ready(e->samples.get(), &done);
    if (e->stale)
      DropEntry(e);
    else if (!done || frames > KEEP_IDLE_FRAMES_MAX || e->samples->streamed)
      e->dropPending = true;  // kept to the frame's end: the next state's Load may want it
  }
  slot->used = false;
  slot->cache = -1;
  slot->name[0] = '\0';
  // Makes every handle to this sound stale before the slot can be reused.
  slot->gen = NextGen(slot->gen);
  TrimCache(s);
  return RESULT_OK;
}

}  // namespace snd
