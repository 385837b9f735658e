#include "platform/snd_onsets.h"

#include <aubio/aubio.h>

#include <cstddef>
#include <cstdint>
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

struct AubioOnset
{
  aubio_onset_t* onset = nullptr;
  fvec_t* in = nullptr;
  fvec_t* out = nullptr;
  ~AubioOnset()
  {
    if (onset) del_aubio_onset(onset);
    if (in) del_fvec(in);
    if (out) del_fvec(out);
  }
};

}  // namespace

int DetectOnsets(const char* path, const OnsetSettings& s, std::vector<double>* onsets, double* seconds)
{
  if (seconds) *seconds = 0.0;
  if (!onsets) return ERR_INVALID_PARAM;
  onsets->clear();
  if (s.hopFrames <= 0 || s.bufferFrames < s.hopFrames) return ERR_INVALID_PARAM;
  Decoder decoder;
  int result = DecoderOpen(path, ONSET_RATE, &decoder, nullptr);
  if (result != RESULT_OK) return result;

  AubioOnset a;
  a.onset = new_aubio_onset(s.method, (uint_t)s.bufferFrames, (uint_t)s.hopFrames, ONSET_RATE);
  a.in = new_fvec((uint_t)s.hopFrames);
  a.out = new_fvec(1);
  if (!a.onset || !a.in || !a.out) {
    DecoderClose(&decoder);
    return a.onset ? ERR_MEMORY : ERR_INVALID_PARAM;
  }
  aubio_onset_set_threshold(a.onset, s.threshold);
  aubio_onset_set_silence(a.onset, s.silenceDb);
  aubio_onset_set_minioi_ms(a.onset, s.minGapMs);

  try {
    uint_t filled = 0;
    uint64_t total = 0;
    auto feed = [&]() {
      aubio_onset_do(a.onset, a.in, a.out);
      if (a.out->data[0] != 0) {
        const double t = aubio_onset_get_last_s(a.onset);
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
