// Small sound files made by the tests themselves: a temporary folder, WAV (and MP3) files of
// any rate and channel count from a function of time, WAV headers that lie, and reading a WAV
// back.
#pragma once

#include <sndfile.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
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

// A PCM WAV whose header says what it is told, whatever the data: `declaredBytes` in the data
// chunk's size, followed by that many zero bytes (a sparse file, so a huge one costs nothing).
inline bool WriteWavHeader(const std::string& path, uint32_t rate, uint16_t channels, uint16_t bits,
                           uint32_t declaredBytes)
{
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  auto u32 = [&](uint32_t v) {
    for (int i = 0; i < 4; ++i) std::fputc((int)((v >> (8 * i)) & 0xFF), f);
  };
  auto u16 = [&](uint16_t v) {
    std::fputc(v & 0xFF, f);
    std::fputc(v >> 8, f);
  };
  const uint16_t align = (uint16_t)(channels * bits / 8);
  std::fputs("RIFF", f);
  u32(36 + declaredBytes);
  std::fputs("WAVEfmt ", f);
  u32(16);
  u16(1);  // PCM
  u16(channels);
  u32(rate);
  u32(rate * align);
  u16(align);
  u16(bits);
  std::fputs("data", f);
  u32(declaredBytes);
  bool ok = std::fflush(f) == 0 && ftruncate(fileno(f), 44 + (off_t)declaredBytes) == 0;
  return std::fclose(f) == 0 && ok;
}

inline double Sine(double hz, int rate, int frame, double amp = 1.0)
{
  return amp * std::sin(2.0 * M_PI * hz * frame / rate);
}

}  // namespace audiotest
