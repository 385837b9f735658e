// Decoding a sound file whole into 16-bit PCM at the mixer's rate: libsndfile reads WAV and
// MP3 (and whatever else it knows), a windowed-sinc resampler converts other rates once.
#pragma once

#include <cstdint>
#include <vector>

namespace snd {

struct DecodedSound
{
  std::vector<int16_t> pcm;  // interleaved, channels per frame
  int channels = 0;          // 1 or 2 (more are cut to the first two)
  uint32_t frames = 0;
};

// Returns a result code of snd.h.
int DecodeFile(const char* path, int outRate, DecodedSound* out);

// Converts interleaved float samples from one rate to another (exposed for tests).
void Resample(const float* in, uint32_t inFrames, int channels, int inRate, int outRate,
              std::vector<float>* out);

}  // namespace snd
