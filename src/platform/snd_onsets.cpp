#include "platform/snd_onsets.h"

#include <aubio/aubio.h>
#include <dlfcn.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <new>

#include "platform/snd.h"
#include "platform/snd_decode.h"

namespace snd {

// Chosen on the four shipped songs against their charts: spectral flux puts an onset a median
// 0.7 to 2.6 ms from the note written for it (hfc, complex and the others 2 to 17 ms early or
// late, and they miss more of the strings' soft attacks); a 256-frame hop (5.3 ms) with aubio's
// peak interpolation is finer than 128 or 512 frames give; a threshold of 0.3 keeps 95 to
// 100 % of the notes within 30 ms while a chart 100 ms off still finds an onset for at most a
// fifth of its notes.
const OnsetSettings ONSET_SETTINGS = {
    .method = "specflux",
    .bufferFrames = 1024,
    .hopFrames = 256,
    .threshold = 0.3f,
    .silenceDb = -70.0f,
    .minGapMs = 40.0f,
};

namespace {

constexpr int ONSET_RATE = 48000;  // the mixer's: the samples the player hears

// aubio is opened on the first use, not linked: it brings some 150 libraries of its own (the
// video codecs among them), whose loading took longer than the rest of the game's start-up.
// Only the recorder and the chart check need it.
struct Aubio
{
  bool loaded = false;
  decltype(&new_aubio_onset) newOnset = nullptr;
  decltype(&del_aubio_onset) delOnset = nullptr;
  decltype(&new_fvec) newFvec = nullptr;
  decltype(&del_fvec) delFvec = nullptr;
  decltype(&aubio_onset_set_threshold) setThreshold = nullptr;
  decltype(&aubio_onset_set_silence) setSilence = nullptr;
  decltype(&aubio_onset_set_minioi_ms) setMinGapMs = nullptr;
  decltype(&aubio_onset_do) run = nullptr;
  decltype(&aubio_onset_get_last_s) lastSeconds = nullptr;
};

template <typename F>
bool Bind(void* library, const char* name, F* out)
{
  *out = (F)dlsym(library, name);
  return *out != nullptr;
}

// Null when the library or one of its functions is missing (said once, on standard output).
const Aubio* LoadAubio()
{
  static Aubio sAubio;
  void* library = dlopen("libaubio.so.5", RTLD_NOW | RTLD_LOCAL);
  Aubio& a = sAubio;
  a.loaded = library && Bind(library, "new_aubio_onset", &a.newOnset) &&
             Bind(library, "del_aubio_onset", &a.delOnset) && Bind(library, "new_fvec", &a.newFvec) &&
             Bind(library, "del_fvec", &a.delFvec) && Bind(library, "aubio_onset_set_threshold", &a.setThreshold) &&
             Bind(library, "aubio_onset_set_silence", &a.setSilence) &&
             Bind(library, "aubio_onset_set_minioi_ms", &a.setMinGapMs) && Bind(library, "aubio_onset_do", &a.run) &&
             Bind(library, "aubio_onset_get_last_s", &a.lastSeconds);
  if (!a.loaded) std::printf("Onsets: aubio could not be opened (%s); no onsets are shown\n", dlerror());
  return a.loaded ? &a : nullptr;
}

const Aubio* OpenAubio()
{
  static const Aubio* const sLoaded = LoadAubio();  // once, whichever search thread comes first
  return sLoaded;
}

struct AubioOnset
{
  const Aubio* lib = nullptr;
  aubio_onset_t* onset = nullptr;
  fvec_t* in = nullptr;
  fvec_t* out = nullptr;
  ~AubioOnset()
  {
    if (onset) lib->delOnset(onset);
    if (in) lib->delFvec(in);
    if (out) lib->delFvec(out);
  }
};

}  // namespace

int DetectOnsets(const char* path, const OnsetSettings& s, std::vector<double>* onsets, double* seconds)
{
  if (seconds) *seconds = 0.0;
  if (!onsets) return ERR_INVALID_PARAM;
  onsets->clear();
  if (s.hopFrames <= 0 || s.bufferFrames < s.hopFrames) return ERR_INVALID_PARAM;
  const Aubio* lib = OpenAubio();
  if (!lib) return ERR_UNINITIALIZED;
  Decoder decoder;
  int result = DecoderOpen(path, ONSET_RATE, &decoder, nullptr);
  if (result != RESULT_OK) return result;

  AubioOnset a;
  a.lib = lib;
  a.onset = lib->newOnset(s.method, (uint_t)s.bufferFrames, (uint_t)s.hopFrames, ONSET_RATE);
  a.in = lib->newFvec((uint_t)s.hopFrames);
  a.out = lib->newFvec(1);
  if (!a.onset || !a.in || !a.out) {
    DecoderClose(&decoder);
    return a.onset ? ERR_MEMORY : ERR_INVALID_PARAM;
  }
  lib->setThreshold(a.onset, s.threshold);
  lib->setSilence(a.onset, s.silenceDb);
  lib->setMinGapMs(a.onset, s.minGapMs);

  try {
    uint_t filled = 0;
    uint64_t total = 0;
    auto feed = [&]() {
      lib->run(a.onset, a.in, a.out);
      if (a.out->data[0] != 0) {
        const double t = lib->lastSeconds(a.onset);
        // aubio may place an onset found in the first windows before the start.
        onsets->push_back(t > 0.0 ? t : 0.0);
      }
      filled = 0;
    };
    for (;;) {
      const int16_t* pcm = nullptr;
      uint32_t frames = 0;
      result = DecoderNext(&decoder, &pcm, &frames);
      if (frames == 0) break;
      total += frames;
      for (uint32_t f = 0; f < frames; ++f) {
        float v = 0.0f;
        for (int c = 0; c < decoder.channels; ++c) v += pcm[(size_t)f * decoder.channels + c];
        a.in->data[filled++] = v / (32768.0f * (float)decoder.channels);
        if (filled == (uint_t)s.hopFrames) feed();
      }
    }
    if (filled > 0) {  // the last part window, filled out with silence
      for (uint_t k = filled; k < (uint_t)s.hopFrames; ++k) a.in->data[k] = 0.0f;
      feed();
    }
    DecoderClose(&decoder);
    if (result != RESULT_OK) return result;
    if (total == 0) return ERR_FILE_EMPTY;
    if (seconds) *seconds = (double)total / ONSET_RATE;
  } catch (const std::bad_alloc&) {
    DecoderClose(&decoder);
    return ERR_MEMORY;
  }
  return RESULT_OK;
}

}  // namespace snd
