#include "platform/snd_decode.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <sndfile.h>

#include <cmath>
#include <cstdio>
#include <new>
#include <numeric>

#include "platform/snd.h"

namespace snd {

namespace {

// Eight zero crossings each side: about 60 dB of stop band, cheap enough to convert a whole
// song while it loads.
constexpr int SINC_HALF = 8;
constexpr int SINC_TAPS = 2 * SINC_HALF;
constexpr int PHASES_MAX = 4096;
constexpr int READ_FRAMES = 4096;  // one read of the file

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

// The input position of the resampler's next output frame.
void PlaceNext(Resampler* r)
{
  if (r->exact) return;  // stepped as frames are made
  double pos = (double)r->next * r->inRate / r->outRate;
  r->base = (long)pos;
  r->phase = (long)((pos - r->base) * r->phases);
  if (r->phase >= r->phases) r->phase = r->phases - 1;
}

uint64_t ResampledLength(int64_t inFrames, int inRate, int outRate)
{
  return ((uint64_t)inFrames * outRate + inRate - 1) / inRate;
}

}  // namespace

void ResamplerInit(Resampler* r, int channels, int inRate, int outRate)
{
  *r = Resampler();
  r->channels = channels;
  r->inRate = inRate;
  r->outRate = outRate;
  // Output frame j sits at input time j * step / phases (the rates in lowest terms), so the
  // fractional part takes only `phases` values and one filter per phase is precomputed.
  long g = std::gcd((long)inRate, (long)outRate);
  r->step = inRate / g;  // input advance per output frame, in 1/phases units
  r->phases = outRate / g;
  if (r->phases > PHASES_MAX) {  // odd rates: quantise the phase finely instead
    r->exact = false;
    r->phases = PHASES_MAX;
  }
  double cutoff = outRate < inRate ? 0.95 * outRate / inRate : 0.95;  // of the input Nyquist
  r->table.resize((size_t)r->phases * SINC_TAPS);
  for (long p = 0; p < r->phases; ++p) {
    double frac = (double)p / r->phases;
    double sum = 0;
    float* row = &r->table[(size_t)p * SINC_TAPS];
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
  r->pairs.resize(r->table.size() * 2);
  for (size_t i = 0; i < r->table.size(); ++i) r->pairs[2 * i] = r->pairs[2 * i + 1] = r->table[i];
}

void ResamplerPush(Resampler* r, const float* in, uint32_t frames)
{
  r->held.insert(r->held.end(), in, in + (size_t)frames * r->channels);
  r->inFrames += frames;
}

void ResamplerEnd(Resampler* r) { r->ended = true; }

void ResamplerPull(Resampler* r, std::vector<float>* out)
{
  const int channels = r->channels;
  const int64_t inFrames = r->inFrames;
  // Before the end, frame j can be made once the input reaches past j * inRate / outRate + 8.
  uint64_t length = 0;
  if (r->ended)
    length = ResampledLength(inFrames, r->inRate, r->outRate);
  else if (inFrames > SINC_HALF)
    length = ResampledLength(inFrames - SINC_HALF, r->inRate, r->outRate);
  // Room for every frame that may be made now, given back at the end.
  size_t used = out->size();
  out->resize(used + (size_t)(length > r->next ? length - r->next : 0) * channels);
  for (; r->next < length; ++r->next) {
    PlaceNext(r);
    const long first = r->base - (SINC_HALF - 1);
    if (!r->ended && first + SINC_TAPS > inFrames) break;  // its input has not come yet
    const float* row = &r->table[(size_t)r->phase * SINC_TAPS];
    const float* held = r->held.data() - r->heldStart * channels;  // indexed by input frame
    float* dst = out->data() + used;
    used += channels;
    const bool inside = first >= 0 && first + SINC_TAPS <= inFrames;
    if (channels == 2 && inside) {  // the common case
      // Eight independent sums over the interleaved samples, so the loop vectorises and the
      // order of additions (hence the result) stays fixed.
      const float* src = held + (size_t)first * 2;
      const float* rd = &r->pairs[(size_t)r->phase * 2 * SINC_TAPS];
      float acc[8] = {0, 0, 0, 0, 0, 0, 0, 0};
      for (int i = 0; i < 2 * SINC_TAPS; i += 8)
        for (int k = 0; k < 8; ++k) acc[k] += rd[i + k] * src[i + k];
      dst[0] = (acc[0] + acc[2]) + (acc[4] + acc[6]);
      dst[1] = (acc[1] + acc[3]) + (acc[5] + acc[7]);
    } else {
      for (int c = 0; c < channels; ++c) {
        float acc = 0;
        if (inside) {
          const float* src = held + (size_t)first * channels + c;
          for (int t = 0; t < SINC_TAPS; ++t) acc += row[t] * src[(size_t)t * channels];
        } else {  // near the ends: silence outside the file
          for (int t = 0; t < SINC_TAPS; ++t) {
            long k = first + t;
            if (k >= 0 && k < inFrames) acc += row[t] * held[(size_t)k * channels + c];
          }
        }
        dst[c] = acc;
      }
    }
    if (r->exact) {
      r->phase += r->step;
      while (r->phase >= r->phases) {
        r->phase -= r->phases;
        ++r->base;
      }
    }
  }
  out->resize(used);
  // Only the input from the next frame's first tap on is needed again.
  PlaceNext(r);
  int64_t keepFrom = r->base - (SINC_HALF - 1);
  if (keepFrom > inFrames) keepFrom = inFrames;
  if (keepFrom > r->heldStart) {
    r->held.erase(r->held.begin(), r->held.begin() + (size_t)(keepFrom - r->heldStart) * channels);
    r->heldStart = keepFrom;
  }
}

void Resample(const float* in, uint32_t inFrames, int channels, int inRate, int outRate,
              std::vector<float>* out)
{
  out->clear();
  if (inFrames == 0 || inRate <= 0 || outRate <= 0) return;
  if (inRate == outRate) {
    out->assign(in, in + (size_t)inFrames * channels);
    return;
  }
  Resampler r;
  ResamplerInit(&r, channels, inRate, outRate);
  ResamplerPush(&r, in, inFrames);
  ResamplerEnd(&r);
  ResamplerPull(&r, out);
}

int SourceOpen(const char* path, int* fd)
{
  *fd = -1;
  if (!path) return ERR_INVALID_PARAM;
  // Opened without blocking, and only a regular file: a FIFO in the game folder must not stall
  // the game, nor a device stream without end. Anything else reads as a missing file.
  const int f = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (f < 0) return ERR_FILE_NOT_FOUND;
  struct stat st;
  if (fstat(f, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(f);
    return ERR_FILE_NOT_FOUND;
  }
  *fd = f;
  return RESULT_OK;
}

int SourceReopen(int fd, const char* path)
{
  char self[64];
  std::snprintf(self, sizeof self, "/proc/self/fd/%d", fd);
  const int f = fd >= 0 ? open(self, O_RDONLY | O_NONBLOCK | O_CLOEXEC) : -1;
  return f >= 0 || !path ? f : open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
}

int DecoderOpen(const char* path, int outRate, Decoder* d, uint64_t* estimatedFrames)
{
  int fd = -1;
  const int r = SourceOpen(path, &fd);
  if (r != RESULT_OK) {
    if (estimatedFrames) *estimatedFrames = 0;
    return r;
  }
  return DecoderOpenFd(fd, outRate, d, estimatedFrames);
}

int DecoderOpenFd(int fd, int outRate, Decoder* d, uint64_t* estimatedFrames)
{
  if (estimatedFrames) *estimatedFrames = 0;
  if (fd < 0) return ERR_FILE_NOT_FOUND;
  if (!d || outRate <= 0) {
    close(fd);
    return ERR_INVALID_PARAM;
  }
  *d = Decoder();
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return ERR_FILE_NOT_FOUND;
  }

  SF_INFO info{};
  SNDFILE* file = sf_open_fd(fd, SFM_READ, &info, SF_TRUE);  // closes fd, also on failure
  if (!file) return ERR_FORMAT;
  if (info.channels < 1 || info.channels > DECODE_CHANNELS_MAX || info.samplerate < DECODE_RATE_MIN ||
      info.samplerate > DECODE_RATE_MAX) {
    sf_close(file);
    return ERR_FORMAT;
  }
  // The header's length (an MP3's may be an estimate; "unknown" is the largest count).
  uint64_t estimate = 0;
  if (info.frames > 0 && info.frames < SF_COUNT_MAX) {
    double frames = std::ceil((double)info.frames * outRate / info.samplerate);
    if (frames > (double)DECODE_FRAMES_MAX) {
      sf_close(file);
      return ERR_TOO_LONG;
    }
    estimate = (uint64_t)frames;
  }
  try {
    d->file = file;
    d->fileChannels = info.channels;
    d->channels = info.channels >= 2 ? 2 : 1;
    d->inRate = info.samplerate;
    d->outRate = outRate;
    d->resampling = info.samplerate != outRate;
    d->chunk.resize((size_t)READ_FRAMES * d->fileChannels);
    if (d->fileChannels != d->channels) d->kept.resize((size_t)READ_FRAMES * d->channels);
    if (d->resampling) ResamplerInit(&d->resampler, d->channels, d->inRate, outRate);
  } catch (const std::bad_alloc&) {
    DecoderClose(d);
    return ERR_MEMORY;
  }
  if (estimatedFrames) *estimatedFrames = estimate;
  return RESULT_OK;
}

int DecoderNext(Decoder* d, const int16_t** pcm, uint32_t* frames)
{
  *pcm = nullptr;
  *frames = 0;
  if (!d->file) return RESULT_OK;
  try {
    d->pcm.clear();
    while (d->pcm.empty()) {
      if (d->ended && (!d->resampling || d->resampler.ended))
        return d->readError ? ERR_FILE_READ : RESULT_OK;  // the end
      sf_count_t got = 0;
      if (!d->ended) {
        got = sf_readf_float(d->file, d->chunk.data(), READ_FRAMES);
        if (got <= 0) {
          d->ended = true;
          d->readError = sf_error(d->file) != SF_ERR_NO_ERROR;
        }
      }
      const float* src = d->chunk.data();
      if (got > 0 && d->fileChannels != d->channels) {
        for (sf_count_t f = 0; f < got; ++f)
          for (int c = 0; c < d->channels; ++c)
            d->kept[(size_t)f * d->channels + c] = d->chunk[(size_t)f * d->fileChannels + c];
        src = d->kept.data();
      }
      if (!d->resampling) {
        d->pcm.resize((size_t)(got > 0 ? got : 0) * d->channels);
        for (size_t i = 0; i < d->pcm.size(); ++i) d->pcm[i] = ToPcm(src[i]);
        continue;
      }
      if (got > 0) ResamplerPush(&d->resampler, src, (uint32_t)got);
      if (d->ended) ResamplerEnd(&d->resampler);  // the rest reaches past the file: silence
      d->resampled.clear();
      ResamplerPull(&d->resampler, &d->resampled);
      d->pcm.resize(d->resampled.size());
      for (size_t i = 0; i < d->pcm.size(); ++i) d->pcm[i] = ToPcm(d->resampled[i]);
    }
  } catch (const std::bad_alloc&) {
    return ERR_MEMORY;
  }
  *pcm = d->pcm.data();
  *frames = (uint32_t)(d->pcm.size() / d->channels);
  return RESULT_OK;
}

void DecoderClose(Decoder* d)
{
  if (d->file) sf_close(d->file);
  *d = Decoder();
}

int DecodeFile(const char* path, int outRate, DecodedSound* out)
{
  if (!path || !out) return ERR_INVALID_PARAM;
  Decoder d;
  int r = DecoderOpen(path, outRate, &d, nullptr);
  if (r != RESULT_OK) return r;
  *out = DecodedSound();
  out->channels = d.channels;
  try {
    for (;;) {
      const int16_t* pcm = nullptr;
      uint32_t frames = 0;
      r = DecoderNext(&d, &pcm, &frames);
      if (r != RESULT_OK && out->frames > 0) r = RESULT_OK;  // keep what came before the fault
      if (r != RESULT_OK || frames == 0) break;
      if (out->frames + (uint64_t)frames > DECODE_FRAMES_MAX) frames = DECODE_FRAMES_MAX - out->frames;
      out->pcm.insert(out->pcm.end(), pcm, pcm + (size_t)frames * d.channels);
      out->frames += frames;
      if (out->frames >= DECODE_FRAMES_MAX) break;
    }
  } catch (const std::bad_alloc&) {
    r = ERR_MEMORY;
  }
  DecoderClose(&d);
  if (r == RESULT_OK && out->frames == 0) r = ERR_FILE_EMPTY;
  if (r != RESULT_OK) *out = DecodedSound();
  return r;
}

}  // namespace snd
