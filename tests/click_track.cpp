/*
 * Builds the whole track in memory, the noise floor first and then the bursts added onto it, and
 * writes it in one go.
 */
#include "click_track.h"

#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/snd_wav.h"

bool WriteClickTrack(const std::filesystem::path& path, double first, double gap, int count)
{
  const int rate = 48000;
  std::vector<int16_t> pcm((size_t)((first + gap * count + 1.0) * rate));
  unsigned seed = 22;
  auto noise = [&seed] {
    seed = seed * 1103515245u + 12345u;
    return ((seed >> 8) & 0xFFFF) / 32768.0 - 1.0;
  };
  for (int16_t& v : pcm) v = (int16_t)std::lrint(300 * noise());
  for (int k = 0; k < count; ++k) {
    const size_t at = (size_t)std::lrint((first + gap * k) * rate);
    // A burst lasts 6000 samples (125 ms), by when the decay has brought 20000 down to about 310,
    // level with the floor.
    for (int i = 0; i < rate / 8 && at + i < pcm.size(); ++i)
      pcm[at + i] = (int16_t)(pcm[at + i] + std::lrint(20000 * noise() * std::exp(-i / (0.03 * rate))));
  }
  snd::WavWriter w;
  if (!snd::WavOpen(&w, path.c_str(), rate, 1)) return false;
  const bool written = snd::WavWrite(&w, pcm.data(), (uint32_t)pcm.size());
  // WavClose stands first so that the file is closed even after a failed write.
  return snd::WavClose(&w) && written;
}
