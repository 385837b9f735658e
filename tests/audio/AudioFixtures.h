// Small sound files made by the tests themselves: a temporary folder, WAV (and MP3) files of
// any rate and channel count from a function of time, and reading a WAV back.
#pragma once

#include <sndfile.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace audiotest {

struct TempDir
{
  std::filesystem::path path;
  TempDir()
  {
    char tmpl[] = "/tmp/tembral-audio-XXXXXX";
    path = mkdtemp(tmpl);
  }
  ~TempDir() { std::filesystem::remove_all(path); }
  std::string File(const char* name) const { return (path / name).string(); }
};

// value(frame, channel) in -1 .. 1; written as 16-bit PCM (or MP3 when format says so).
inline bool WriteSound(const std::string& path, int rate, int channels, int frames,
                       const std::function<double(int, int)>& value,
                       int format = SF_FORMAT_WAV | SF_FORMAT_PCM_16)
{
  SF_INFO info{};
  info.samplerate = rate;
  info.channels = channels;
  info.format = format;
  SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
  if (!f) return false;
  if ((format & SF_FORMAT_TYPEMASK) == SF_FORMAT_MPEG) {  // its encoder wants floats
    std::vector<float> v((size_t)frames * channels);
    for (int i = 0; i < frames; ++i)
      for (int c = 0; c < channels; ++c) v[(size_t)i * channels + c] = (float)value(i, c);
    bool ok = sf_writef_float(f, v.data(), frames) == frames;
    return sf_close(f) == 0 && ok;
  }
  std::vector<short> pcm((size_t)frames * channels);
  for (int i = 0; i < frames; ++i)
    for (int c = 0; c < channels; ++c) {
      double v = std::nearbyint(value(i, c) * 32768.0);
      pcm[(size_t)i * channels + c] = (short)(v > 32767 ? 32767 : v < -32768 ? -32768 : v);
    }
  bool ok = sf_writef_short(f, pcm.data(), frames) == frames;
  return sf_close(f) == 0 && ok;
}

inline std::vector<int16_t> ReadPcm(const std::string& path, SF_INFO* info)
{
  *info = SF_INFO{};
  std::vector<int16_t> pcm;
  SNDFILE* f = sf_open(path.c_str(), SFM_READ, info);
  if (!f) return pcm;
  pcm.resize((size_t)info->frames * info->channels);
  sf_count_t got = sf_readf_short(f, pcm.data(), info->frames);
  pcm.resize((size_t)got * info->channels);
  sf_close(f);
  return pcm;
}

inline double Sine(double hz, int rate, int frame, double amp = 1.0)
{
  return amp * std::sin(2.0 * M_PI * hz * frame / rate);
}

}  // namespace audiotest
