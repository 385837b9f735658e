// Our own playback stream on a PulseAudio server (PipeWire's PulseAudio service too): the
// server tells what it has played and how late, so the listener's place comes from the server
// itself, not from an estimate, and a queue that grows after an underrun is followed. The
// client library's event-loop thread runs the callbacks: it mixes under the mix lock when the
// server asks for more, and notes underruns and a lost server. Everything else runs on the main
// thread, which holds the loop's lock only to open and close.
#include <pulse/pulseaudio.h>
#include <time.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/snd_internal.h"

namespace snd {

struct PulseOutput
{
  System* s = nullptr;
  pa_threaded_mainloop* loop = nullptr;
  pa_context* context = nullptr;
  pa_stream* stream = nullptr;
  std::atomic<bool> failed{false};  // the server or the stream went away
  bool timedOut = false;
  int64_t nextTimingNs = 0;  // when to ask the server where it is again (the loop's thread)
  char server[96] = "";
};

namespace {

constexpr int64_t CONNECT_TIMEOUT_US = 2000000;
constexpr int64_t FIRST_TIMING_WAIT_NS = 500000000;
// The library asks the server where it is less and less often (up to every 1.5 s); asked this
// often, its interpolation settles within a second or two on a server whose reports are coarse
// (PipeWire's took some eight seconds to come within a millisecond otherwise).
constexpr int64_t TIMING_UPDATE_NS = 100000000;

void Signal(PulseOutput* p) { pa_threaded_mainloop_signal(p->loop, 0); }

void ContextState(pa_context* c, void* user)
{
  PulseOutput* p = (PulseOutput*)user;
  const pa_context_state_t state = pa_context_get_state(c);
  if (state == PA_CONTEXT_FAILED || state == PA_CONTEXT_TERMINATED) p->failed.store(true);
  Signal(p);
}

void StreamState(pa_stream* st, void* user)
{
  PulseOutput* p = (PulseOutput*)user;
  const pa_stream_state_t state = pa_stream_get_state(st);
  if (state == PA_STREAM_FAILED || state == PA_STREAM_TERMINATED) p->failed.store(true);
  Signal(p);
}

void ConnectTimeout(pa_mainloop_api*, pa_time_event*, const struct timeval*, void* user)
{
  PulseOutput* p = (PulseOutput*)user;
  p->timedOut = true;
  Signal(p);
}

// The server wants `bytes` more: mixed straight into its own memory, piece by piece. The stream
// frame heard now is what the server says it has played (its sink's latency taken off),
// interpolated by the library since its last report.
void Write(pa_stream* st, size_t bytes, void* user)
{
  PulseOutput* p = (PulseOutput*)user;
  System* s = p->s;
  constexpr size_t FRAME_BYTES = sizeof(int16_t) * OUTPUT_CHANNELS;
  while (bytes >= FRAME_BYTES) {
    void* data = nullptr;
    size_t n = bytes;
    if (pa_stream_begin_write(st, &data, &n) < 0 || !data) return;
    n -= n % FRAME_BYTES;
    if (n == 0) {
      pa_stream_cancel_write(st);
      return;
    }
    const int frames = (int)(n / FRAME_BYTES);
    pa_usec_t played = 0;
    double heard = NAN;
    if (pa_stream_get_time(st, &played) == 0) heard = (double)played * SAMPLE_RATE / 1e6;
    pthread_mutex_lock(&s->mixMutex.m);
    // Nobody hears past what has been written, however long the next request takes.
    DeviceCallback(s, (int16_t*)data, frames, heard, (double)(s->streamFrames + frames));
    pthread_mutex_unlock(&s->mixMutex.m);
    if (pa_stream_write(st, data, n, nullptr, 0, PA_SEEK_RELATIVE) < 0) return;
    bytes -= n;
  }
  const int64_t now = MonotonicNs();
  if (now >= p->nextTimingNs) {
    p->nextTimingNs = now + TIMING_UPDATE_NS;
    if (pa_operation* op = pa_stream_update_timing_info(st, nullptr, nullptr)) pa_operation_unref(op);
  }
}

void Underflow(pa_stream*, void* user)
{
  System* s = ((PulseOutput*)user)->s;
  pthread_mutex_lock(&s->mixMutex.m);
  ++s->underruns;
  pthread_mutex_unlock(&s->mixMutex.m);
}

void ServerInfo(pa_context*, const pa_server_info* info, void* user)
{
  PulseOutput* p = (PulseOutput*)user;
  if (info) std::snprintf(p->server, sizeof p->server, "%s %s", info->server_name, info->server_version);
  Signal(p);
}

// Waits on the loop (its lock held) until ready() or a failure or the timeout; true when ready.
template <typename Ready>
bool WaitFor(PulseOutput* p, Ready ready)
{
  p->timedOut = false;
  pa_time_event* timer = pa_context_rttime_new(p->context, pa_rtclock_now() + CONNECT_TIMEOUT_US, ConnectTimeout, p);
  while (!ready() && !p->failed.load() && !p->timedOut) pa_threaded_mainloop_wait(p->loop);
  if (timer) pa_threaded_mainloop_get_api(p->loop)->time_free(timer);
  return ready();
}

void Free(PulseOutput* p)
{
  if (p->loop) pa_threaded_mainloop_stop(p->loop);
  if (p->stream) {
    pa_stream_disconnect(p->stream);
    pa_stream_unref(p->stream);
  }
  if (p->context) {
    pa_context_disconnect(p->context);
    pa_context_unref(p->context);
  }
  if (p->loop) pa_threaded_mainloop_free(p->loop);
  delete p;
}

bool Fail(PulseOutput* p, const char* why, const char** out)
{
  pa_threaded_mainloop_unlock(p->loop);
  Free(p);
  *out = why;
  return false;
}

}  // namespace

bool PulseOpen(System* s, int frames, const char** why, char* line, int lineSize)
{
  PulseOutput* p = new PulseOutput();
  p->s = s;
  p->loop = pa_threaded_mainloop_new();
  if (!p->loop) {
    delete p;
    *why = "no sound server client";
    return false;
  }
  p->context = pa_context_new(pa_threaded_mainloop_get_api(p->loop), "Tembral");
  pa_threaded_mainloop_lock(p->loop);
  if (!p->context || pa_threaded_mainloop_start(p->loop) < 0) return Fail(p, "no sound server client", why);
  pa_context_set_state_callback(p->context, ContextState, p);
  // No server of its own spawned: without one the SDL device is tried.
  if (pa_context_connect(p->context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0 ||
      !WaitFor(p, [p] { return pa_context_get_state(p->context) == PA_CONTEXT_READY; }))
    return Fail(p, "no sound server answered", why);
  if (pa_operation* op = pa_context_get_server_info(p->context, ServerInfo, p)) {
    WaitFor(p, [op] { return pa_operation_get_state(op) != PA_OPERATION_RUNNING; });
    pa_operation_unref(op);
  }

  const pa_sample_spec spec = {PA_SAMPLE_S16LE, SAMPLE_RATE, OUTPUT_CHANNELS};
  p->stream = pa_stream_new(p->context, "Tembral", &spec, nullptr);
  if (!p->stream) return Fail(p, "the sound server refused a stream", why);
  // The server asks for one buffer at a time and keeps SERVER_QUEUE_BUFFERS of them in all, its
  // sink's part included (a player's PULSE_LATENCY_MSEC goes first: the client library applies it).
  pa_buffer_attr attr{};
  attr.maxlength = (uint32_t)-1;
  attr.tlength = (uint32_t)(SERVER_QUEUE_BUFFERS * frames * pa_frame_size(&spec));
  attr.prebuf = (uint32_t)-1;
  attr.minreq = (uint32_t)(frames * pa_frame_size(&spec));
  attr.fragsize = (uint32_t)-1;
  pa_stream_set_state_callback(p->stream, StreamState, p);
  pa_stream_set_write_callback(p->stream, Write, p);
  pa_stream_set_underflow_callback(p->stream, Underflow, p);
  const pa_stream_flags_t flags =
      (pa_stream_flags_t)(PA_STREAM_INTERPOLATE_TIMING | PA_STREAM_AUTO_TIMING_UPDATE | PA_STREAM_ADJUST_LATENCY);
  if (pa_stream_connect_playback(p->stream, nullptr, &attr, flags, nullptr, nullptr) < 0 ||
      !WaitFor(p, [p] { return pa_stream_get_state(p->stream) == PA_STREAM_READY; }))
    return Fail(p, "the sound server refused a stream", why);
  const pa_buffer_attr* got = pa_stream_get_buffer_attr(p->stream);
  const int period = got ? (int)(got->minreq / pa_frame_size(&spec)) : frames;
  const double queueMs = got ? got->tlength * 1000.0 / pa_bytes_per_second(&spec) : 0;
  s->bufferFrames = period;
  pa_threaded_mainloop_unlock(p->loop);

  // The line tells how late the music is heard: wait for the server's first word on it once it
  // plays (before, it holds a whole queue it has not started on).
  double latencyMs = NAN;
  for (int64_t until = MonotonicNs() + FIRST_TIMING_WAIT_NS; MonotonicNs() < until && !p->failed.load();) {
    pthread_mutex_lock(&s->mixMutex.m);
    if (s->cbHeardFrame > 0) latencyMs = s->latencyMs;
    pthread_mutex_unlock(&s->mixMutex.m);
    if (!std::isnan(latencyMs)) break;
    timespec nap = {0, 5000000};
    nanosleep(&nap, nullptr);
  }
  std::snprintf(line, (size_t)lineSize,
                "Sound: pulseaudio, %d Hz, buffer %d frames (%.1f ms), heard %.1f ms after mixing (%s, queue %.1f ms)",
                SAMPLE_RATE, period, period * 1000.0 / SAMPLE_RATE, std::isnan(latencyMs) ? queueMs : latencyMs,
                p->server[0] ? p->server : "server", queueMs);
  s->pulse = p;
  return true;
}

void PulseClose(System* s)
{
  if (!s->pulse) return;
  Free(s->pulse);
  s->pulse = nullptr;
}

bool PulseLost(const System* s) { return s->pulse && s->pulse->failed.load(); }

}  // namespace snd
