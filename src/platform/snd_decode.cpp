#include "platform/snd_decode.h"

#include <sndfile.h>

#include <cmath>
#include <cstdio>
#include <numeric>

#include "platform/snd.h"

namespace snd {

namespace {

// Eight zero crossings each side: about 60 dB of stop band, cheap enough to convert a whole
// song at load.
constexpr int SINC_HALF = 8;
constexpr int SINC_TAPS = 2 * SINC_HALF;
constexpr int PHASES_MAX = 4096;

double Blackman(double x)  // x in -1 .. 1
{
  return 0.42 + 0.5 * std::cos(M_PI * x) + 0.08 * std::cos(2.0 * M_PI * x);
}

int16_t ToPcm(float v)
{
  float s = v * 32768.0f;
  s = s > 32767.0f ? 32767.0f : s < -32768.0f ? -32768.0f : s;
  return (int16_t)std::lrintf(s);
}

}  // namespace

void Resample(const float* in, uint32_t inFrames, int channels, int inRate, int outRate,
              std::vector<float>* out)
{
  out->clear();
  if (inFrames == 0 || inRate <= 0 || outRate <= 0) return;
  if (inRate == outRate) {
    out->assign(in, in + (size_t)inFrames * channels);
    return;
  }
  // Output frame j sits at input time j * step / phases (the rates in lowest terms), so the
  // fractional part takes only `phases` values and one filter per phase is precomputed.
  long g = std::gcd((long)inRate, (long)outRate);
  long step = inRate / g;  // input advance per output frame, in 1/phases units
  long phases = outRate / g;
  long scale = 1;
  if (phases > PHASES_MAX) {  // odd rates: quantise the phase finely instead
    scale = 0;
    phases = PHASES_MAX;
  }
  double cutoff = outRate < inRate ? 0.95 * outRate / inRate : 0.95;  // of the input Nyquist
  std::vector<float> table((size_t)phases * SINC_TAPS);
  for (long p = 0; p < phases; ++p) {
    double frac = (double)p / phases;
    double sum = 0;
    float* row = &table[(size_t)p * SINC_TAPS];
    for (int t = 0; t < SINC_TAPS; ++t) {
      double x = (t - (SINC_HALF - 1)) - frac;  // taps at -7 .. 8 around the left neighbour
      double arg = M_PI * cutoff * x;
      double sinc = x == 0 ? 1.0 : std::sin(arg) / arg;
      double w = Blackman(x / (SINC_HALF + 1));
      row[t] = (float)(sinc * w);
      sum += row[t];
    }
    for (int t = 0; t < SINC_TAPS; ++t) row[t] = (float)(row[t] / sum);  // unity gain at DC
  }

  std::vector<float> pairs(table.size() * 2);  // each tap twice, to meet interleaved stereo
  for (size_t i = 0; i < table.size(); ++i) pairs[2 * i] = pairs[2 * i + 1] = table[i];

  uint64_t outFrames = ((uint64_t)inFrames * outRate + inRate - 1) / inRate;
  out->resize(outFrames * channels);
  float* dstAll = out->data();
  long base = 0;
  long phase = 0;  // exact path: base + phase / phases is the input position
  for (uint64_t j = 0; j < outFrames; ++j) {
    if (j > 0 && scale) {
      phase += step;
      while (phase >= phases) {
        phase -= phases;
        ++base;
      }
    } else if (!scale) {
      double pos = (double)j * inRate / outRate;
      base = (long)pos;
      phase = (long)((pos - base) * phases);
      if (phase >= phases) phase = phases - 1;
    }
    const float* row = &table[(size_t)phase * SINC_TAPS];
    long first = base - (SINC_HALF - 1);
    if (channels == 2 && first >= 0 && first + SINC_TAPS <= (long)inFrames) {  // the common case
      // Eight independent sums over the interleaved samples, so the loop vectorises and the
      // order of additions (hence the result) stays fixed.
      const float* src = in + (size_t)first * 2;
      const float* rd = &pairs[(size_t)phase * 2 * SINC_TAPS];
      float acc[8] = {0, 0, 0, 0, 0, 0, 0, 0};
      for (int i = 0; i < 2 * SINC_TAPS; i += 8)
        for (int k = 0; k < 8; ++k) acc[k] += rd[i + k] * src[i + k];
      dstAll[j * 2] = (acc[0] + acc[2]) + (acc[4] + acc[6]);
      dstAll[j * 2 + 1] = (acc[1] + acc[3]) + (acc[5] + acc[7]);
      continue;
    }
    for (int c = 0; c < channels; ++c) {
      float acc = 0;
      if (first >= 0 && first + SINC_TAPS <= (long)inFrames) {
        const float* src = in + (size_t)first * channels + c;
        for (int t = 0; t < SINC_TAPS; ++t) acc += row[t] * src[(size_t)t * channels];
      } else {  // near the ends: silence outside the file
        for (int t = 0; t < SINC_TAPS; ++t) {
          long k = first + t;
          if (k >= 0 && k < (long)inFrames) acc += row[t] * in[(size_t)k * channels + c];
        }
      }
      dstAll[j * channels + c] = acc;
    }
  }
}

int DecodeFile(const char* path, int outRate, DecodedSound* out)
{
  if (!path || !out) return ERR_INVALID_PARAM;
  FILE* probe = std::fopen(path, "rb");
  if (!probe) return ERR_FILE_NOT_FOUND;
  std::fclose(probe);

  SF_INFO info{};
  SNDFILE* file = sf_open(path, SFM_READ, &info);
  if (!file) return ERR_FORMAT;
  if (info.channels < 1 || info.samplerate <= 0) {
    sf_close(file);
    return ERR_FORMAT;
  }
  // Read until the decoder stops: an MP3's frame count may be an estimate.
  const int fileChannels = info.channels;
  const int keep = fileChannels >= 2 ? 2 : 1;
  std::vector<float> samples;
  std::vector<float> chunk((size_t)4096 * fileChannels);
  if (info.frames > 0 && info.frames < (sf_count_t)1 << 31)
    samples.reserve((size_t)(info.frames + 4096) * keep);
  size_t have = 0;  // samples kept so far
  for (;;) {
    samples.resize(have + (size_t)4096 * keep);
    float* dst = fileChannels == keep ? &samples[have] : chunk.data();
    sf_count_t got = sf_readf_float(file, dst, 4096);
    if (got <= 0) break;
    if (fileChannels != keep)
      for (sf_count_t f = 0; f < got; ++f)
        for (int c = 0; c < keep; ++c)
          samples[have + (size_t)f * keep + c] = chunk[(size_t)f * fileChannels + c];
    have += (size_t)got * keep;
  }
  samples.resize(have);
  int err = sf_error(file);
  sf_close(file);
  if (err != SF_ERR_NO_ERROR && samples.empty()) return ERR_FILE_READ;
  if (samples.empty()) return ERR_FILE_EMPTY;

  uint32_t inFrames = (uint32_t)(samples.size() / keep);
  std::vector<float> converted;
  const std::vector<float>* src = &samples;
  if (info.samplerate != outRate) {
    Resample(samples.data(), inFrames, keep, info.samplerate, outRate, &converted);
    src = &converted;
  }
  out->channels = keep;
  out->frames = (uint32_t)(src->size() / keep);
  out->pcm.resize(src->size());
  for (size_t i = 0; i < src->size(); ++i) out->pcm[i] = ToPcm((*src)[i]);
  return RESULT_OK;
}

}  // namespace snd
