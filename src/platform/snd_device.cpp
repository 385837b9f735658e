// The output device: our own stream where a PulseAudio server (or PipeWire's) answers, SDL's
// audio device otherwise; opening and closing it, the bookkeeping both callbacks share (where
// the listener is, underruns, callback times), and opening it again after a loss. Threads: the
// callbacks run on the output's own thread under the mix lock; the rest on the main thread.
#include <SDL.h>
#include <dlfcn.h>
#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/snd_internal.h"

namespace snd {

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

namespace {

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

// Runs on SDL's audio thread: SDL tells nothing of what the server has played, so the gaps and
// the listener's place are modelled from the estimated latency.
void AudioCallback(void* user, Uint8* stream, int len)
{
  System* s = (System*)user;
  const int frames = len / (int)(sizeof(int16_t) * OUTPUT_CHANNELS);
  pthread_mutex_lock(&s->mixMutex.m);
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
  // The first frame of this buffer is heard the estimated latency from now; the listener moves
  // on in real time from there, though never past the buffer the next callback is due to follow
  // (when callbacks stop, so does the sound).
  const double heard = (double)s->streamFrames - s->latencyMs * SAMPLE_RATE / 1000.0;
  DeviceCallback(s, (int16_t*)stream, frames, heard, heard + 1.5 * s->bufferFrames);
  pthread_mutex_unlock(&s->mixMutex.m);
}

// What the device's callbacks looked like, once, as it closes: the gaps a listener heard and
// how much of a buffer's time the mixing took.
void ReportDevice(System* s)
{
  if (!s->device || s->callbacks == 0) return;
  pthread_mutex_lock(&s->mixMutex.m);
  const uint64_t n = s->callbacks < (uint64_t)CALLBACK_TIMES_KEPT ? s->callbacks : CALLBACK_TIMES_KEPT;
  float sorted[CALLBACK_TIMES_KEPT];
  std::memcpy(sorted, s->callbackUs, sizeof(float) * n);
  const uint64_t underruns = s->underruns;
  const double maxUs = s->callbackMaxUs;
  const double latencyMs = s->latencyCount ? s->latencySumMs / (double)s->latencyCount : s->latencyMs;
  const double latencyMaxMs = s->latencyCount ? s->latencyMaxMs : s->latencyMs;
  pthread_mutex_unlock(&s->mixMutex.m);
  std::sort(sorted, sorted + n);
  std::printf("Sound: %llu underruns in %.0f s, heard %.1f ms after mixing on average (%.1f at most); mixing took "
              "%.0f us at the 99th percentile, %.0f us at most, of a %.0f us buffer\n",
              (unsigned long long)underruns, (double)s->streamFrames / SAMPLE_RATE, latencyMs, latencyMaxMs,
              sorted[(size_t)((n - 1) * 0.99)], maxUs, s->bufferFrames * 1e6 / SAMPLE_RATE);
}

// How long a mixed buffer waits before it is heard on SDL's device, from what SDL tells: its
// driver and the buffer it granted. A sound server (PulseAudio, or PipeWire through it) is asked for a queue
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

}  // namespace

void DeviceCallback(System* s, int16_t* out, int frames, double heardFrame, double heardCap)
{
  if (s->callbacks == 0) TuneAudioThread();
  const int64_t start = MonotonicNs();
  s->callbackNs = start;
  s->cbStreamFrame = (double)s->streamFrames;
  s->cbHeardFrame = heardFrame;
  s->heardCapFrame = heardCap;
  if (!std::isnan(heardFrame)) {
    s->latencyMs = (s->cbStreamFrame - heardFrame) * 1000.0 / SAMPLE_RATE;
    s->latencySumMs += s->latencyMs;
    s->latencyMaxMs = std::max(s->latencyMaxMs, s->latencyMs);
    ++s->latencyCount;
  }
  for (int ci = 0; ci < s->channelNum; ++ci) s->channels[ci].cbStartPos = s->channels[ci].pos;
  MixUnlocked(s, out, frames);
  s->streamFrames += frames;
  const double us = (double)(MonotonicNs() - start) / 1000.0;
  s->callbackUs[s->callbacks % CALLBACK_TIMES_KEPT] = (float)us;
  if (us > s->callbackMaxUs) s->callbackMaxUs = us;
  ++s->callbacks;
}

bool DeviceHeardSeconds(System* s, const ChannelSlot* c, double* seconds)
{
  if (!s->device || s->callbacks == 0 || std::isnan(s->cbHeardFrame)) return false;
  // The last callback mixed the channel from cbStartPos on, at stream frame cbStreamFrame; the
  // listener was at cbHeardFrame then and has moved on in real time since.
  const double since = (double)(MonotonicNs() - s->callbackNs) * SAMPLE_RATE / 1e9;
  const double heard = std::min(s->cbHeardFrame + since, s->heardCapFrame);
  *seconds = ((double)c->cbStartPos + heard - s->cbStreamFrame) / SAMPLE_RATE - s->offsetMs / 1000.0;
  return true;
}

void CloseDevice(System* s)
{
  ReportDevice(s);
  if (s->device == DEVICE_SDL) SDL_CloseAudioDevice(s->sdlDevice);
  if (s->device == DEVICE_PULSE) PulseClose(s);
  s->device = DEVICE_NONE;
  s->sdlDevice = 0;
  s->bufferFrames = 0;
  s->latencyMs = 0;
}

bool CheckDeviceLost(System* s)
{
  const bool lost = (s->device == DEVICE_SDL && SDL_GetAudioDeviceStatus(s->sdlDevice) == SDL_AUDIO_STOPPED) ||
                    (s->device == DEVICE_PULSE && PulseLost(s));
  if (!lost) return false;
  std::printf("Sound: the audio device was lost, the game goes on silent\n");
  CloseDevice(s);
  // The driver's link to the server went with it: a new one is made at the next opening.
  if (s->sdlAudio) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  s->sdlAudio = false;
  s->deviceLost = true;
  return true;
}

namespace {

void ResetDeviceCounters(System* s)
{
  s->callbacks = 0;
  s->underruns = 0;
  s->callbackMaxUs = 0;
  s->queueFrames = 0;
  s->streamFrames = 0;
  s->cbStreamFrame = 0;
  s->cbHeardFrame = NAN;
  s->heardCapFrame = 0;
  s->latencySumMs = 0;
  s->latencyMaxMs = 0;
  s->latencyCount = 0;
}

// SDL's device, where no sound server of our own answered.
bool OpenSdlDevice(System* s, const char** why)
{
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
  s->sdlDevice = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_SAMPLES_CHANGE);
  if (!s->sdlDevice) {
    *why = SDL_GetError();
    return false;
  }
  s->device = DEVICE_SDL;
  s->bufferFrames = have.samples;
  s->latencyMs = EstimateLatencyMs(driver, have.samples);
  std::printf("Sound: %s, %d Hz, buffer %d frames (%.1f ms), heard %.1f ms after mixing\n", driver,
              have.freq, have.samples, have.samples * 1000.0 / have.freq, s->latencyMs);
  SDL_PauseAudioDevice(s->sdlDevice, 0);
  return true;
}

}  // namespace

// The dummy and disk drivers play to nobody; treat them as no device so runs stay
// deterministic on the frame clock.
bool OpenDevice(System* s, const char** why)
{
  *why = nullptr;
  SilenceAlsaErrors();
  ResetDeviceCounters(s);
  s->deviceLost = false;
  // Our own stream, unless the player asked SDL for another driver (PipeWire's own, ALSA...).
  const char* asked = std::getenv("SDL_AUDIODRIVER");
  if (!asked || !*asked || !std::strcmp(asked, "pulseaudio")) {
    RealtimeScope realtime;  // the client's event loop, which mixes, starts with it
    char line[256];
    if (PulseOpen(s, sHost.bufferFrames, why, line, sizeof line)) {
      s->device = DEVICE_PULSE;
      std::printf("%s\n", line);
      return true;
    }
    ResetDeviceCounters(s);
  }
  return OpenSdlDevice(s, why);
}

int ConfigureDeviceBuffer(int frames)
{
  if (frames == 0) frames = DEVICE_BUFFER_FRAMES;
  if (frames < DEVICE_BUFFER_FRAMES_MIN || frames > DEVICE_BUFFER_FRAMES_MAX) return ERR_INVALID_PARAM;
  sHost.bufferFrames = frames;
  return RESULT_OK;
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

}  // namespace snd
