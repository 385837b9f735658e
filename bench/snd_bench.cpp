// The sound layer's costs: loading a song (what the loading thread spends, and the whole decode
// on the worker), a second load of the same file, one device buffer of 100 playing channels,
// and the two spectrum sizes the game asks for.
#include <benchmark/benchmark.h>
#include <sndfile.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/snd.h"

namespace {

// A 2.5-minute stereo MP3 at 44.1 kHz (so the resampler runs too), made once per process.
const std::string& SongPath()
{
  static std::string path;
  if (!path.empty()) return path;
  path = "/tmp/tembral-bench-song-" + std::to_string(getpid()) + ".mp3";
  SF_INFO info{};
  info.samplerate = 44100;
  info.channels = 2;
  info.format = SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III;
  SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
  if (!f) {
    std::fprintf(stderr, "cannot write %s: %s\n", path.c_str(), sf_strerror(nullptr));
    std::exit(1);
  }
  const int frames = 44100 * 150;
  std::vector<float> chunk(2 * 4410);
  for (int done = 0; done < frames; done += 4410) {
    for (int i = 0; i < 4410; ++i) {
      double t = (double)(done + i) / 44100;
      float v = (float)(0.3 * std::sin(2 * M_PI * 220 * t) +
                        0.2 * std::sin(2 * M_PI * 1375 * t * (1 + 0.1 * std::sin(t))));
      chunk[2 * i] = v;
      chunk[2 * i + 1] = -v;
    }
    sf_writef_float(f, chunk.data(), 4410);
  }
  sf_close(f);
  std::atexit([] { std::remove(SongPath().c_str()); });
  return path;
}

snd::System* NewSystem()
{
  snd::ConfigureHost(true, nullptr);
  snd::System* sys = nullptr;
  snd::SystemCreate(&sys);
  snd::SystemInit(sys, 100, 0);
  return sys;
}

// A song of the game (48 kHz, so no resampling) from the repository's game folder.
std::string GameSongPath() { return std::string(TEMBRAL_SOURCE_DIR) + "/game/assets/bgm/ForMyBabyBGM.mp3"; }

std::string PathOf(int which) { return which == 0 ? SongPath() : GameSongPath(); }

// A first load of a song: the loading thread's part (open, check, the first piece, the worker
// started), or with whole=1 until the worker has decoded the last sample.
void BM_LoadSong(benchmark::State& state)
{
  const std::string path = PathOf((int)state.range(0));
  const bool whole = state.range(1) != 0;
  for (auto _ : state) {
    state.PauseTiming();
    snd::System* sys = NewSystem();
    state.ResumeTiming();
    snd::SoundHandle s;
    if (snd::SystemCreateSound(sys, path.c_str(), 0, &s) != snd::RESULT_OK)
      state.SkipWithError("load failed");
    if (whole) snd::SoundWaitDecoded(sys, s);
    state.PauseTiming();
    snd::SystemRelease(sys);  // stops the worker
    state.ResumeTiming();
  }
}
BENCHMARK(BM_LoadSong)
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->ArgNames({"game_song", "whole"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);

void BM_DecodeSongSecondLoad(benchmark::State& state)
{
  const std::string& path = SongPath();
  snd::System* sys = NewSystem();
  snd::SoundHandle keep;
  snd::SystemCreateSound(sys, path.c_str(), 0, &keep);
  for (auto _ : state) {
    snd::SoundHandle s;
    snd::SystemCreateSound(sys, path.c_str(), 0, &s);
    snd::SoundRelease(sys, s);
  }
  if (snd::SystemDecodeCount(sys) != 1) state.SkipWithError("the second load decoded again");
  snd::SystemRelease(sys);
}
BENCHMARK(BM_DecodeSongSecondLoad)->Unit(benchmark::kMicrosecond);

// A song (streamed through its window) and 99 channels of a short sound decoded whole, as a
// busy moment of the game mixes them.
void BM_Mix100Channels256Frames(benchmark::State& state)
{
  snd::System* sys = NewSystem();
  snd::SoundHandle song, fanfare;
  snd::SystemCreateSound(sys, SongPath().c_str(), 0, &song);
  const std::string fanfarePath = std::string(TEMBRAL_SOURCE_DIR) + "/game/assets/bgm/WIN.mp3";  // 6 s
  snd::SystemCreateSound(sys, fanfarePath.c_str(), 0, &fanfare);
  snd::SoundWaitDecoded(sys, fanfare);
  snd::ChannelHandle chans[100];
  for (int i = 0; i < 100; ++i) snd::SystemPlaySound(sys, i == 0 ? song : fanfare, false, &chans[i]);
  for (int i = 0; i < 100; ++i) snd::ChannelSetVolume(sys, chans[i], 0.01f * (i + 1));
  int16_t out[2 * 256];
  long n = 0;
  for (auto _ : state) {
    snd::SystemMix(sys, out, 256);
    benchmark::DoNotOptimize(out);
    if (++n % 1000 == 0) {  // rewind before the fanfare runs out
      state.PauseTiming();
      for (snd::ChannelHandle& c : chans) snd::ChannelSetPosition(sys, c, 0);
      state.ResumeTiming();
    }
  }
  snd::SystemRelease(sys);
}
BENCHMARK(BM_Mix100Channels256Frames)->Unit(benchmark::kMicrosecond);

void BM_Spectrum(benchmark::State& state)
{
  const int bands = (int)state.range(0);
  const int window = (int)state.range(1);
  snd::System* sys = NewSystem();
  snd::SoundHandle s;
  snd::SystemCreateSound(sys, SongPath().c_str(), 0, &s);
  snd::ChannelHandle c;
  snd::SystemPlaySound(sys, s, false, &c);
  snd::SystemAdvanceClock(sys, 1.0);
  snd::SystemUpdate(sys);
  std::vector<float> values(bands);
  for (auto _ : state) {
    snd::ChannelGetSpectrum(sys, c, values.data(), bands, 0, window);
    benchmark::DoNotOptimize(values.data());
  }
  snd::SystemRelease(sys);
}
BENCHMARK(BM_Spectrum)
    ->Args({64, snd::WINDOW_HAMMING})
    ->Args({1024, snd::WINDOW_RECT})
    ->Unit(benchmark::kMicrosecond);

}  // namespace

namespace {

// The floor of the mix: 100 channels of 16-bit stereo added into one 256-frame buffer with a
// volume each and a clamp, straight from memory (no positions, pauses or handles).
void BM_Mix100ChannelsFloor(benchmark::State& state)
{
  constexpr int CHANNELS = 100, FRAMES = 256;
  std::vector<int16_t> sources((size_t)CHANNELS * FRAMES * 2);
  for (size_t i = 0; i < sources.size(); ++i) sources[i] = (int16_t)((i * 2654435761u) >> 20);
  float volumes[CHANNELS];
  for (int c = 0; c < CHANNELS; ++c) volumes[c] = 0.01f * (c + 1);
  float mix[FRAMES * 2];
  int16_t out[FRAMES * 2];
  for (auto _ : state) {
    std::fill(mix, mix + FRAMES * 2, 0.0f);
    for (int c = 0; c < CHANNELS; ++c) {
      const int16_t* in = &sources[(size_t)c * FRAMES * 2];
      for (int i = 0; i < FRAMES * 2; ++i) mix[i] += volumes[c] * (float)in[i];
    }
    for (int i = 0; i < FRAMES * 2; ++i) out[i] = (int16_t)std::clamp(mix[i], -32768.0f, 32767.0f);
    benchmark::DoNotOptimize(out);
  }
}
BENCHMARK(BM_Mix100ChannelsFloor)->Unit(benchmark::kMicrosecond);

// The floor of a song's whole decode: libsndfile alone reading the game's song to 16-bit.
void BM_DecodeSongFloor(benchmark::State& state)
{
  std::vector<int16_t> samples;
  for (auto _ : state) {
    SF_INFO info{};
    SNDFILE* f = sf_open(GameSongPath().c_str(), SFM_READ, &info);
    if (!f) {
      state.SkipWithError("open failed");
      break;
    }
    samples.resize((size_t)info.frames * (size_t)info.channels);
    benchmark::DoNotOptimize(sf_readf_short(f, samples.data(), info.frames));
    sf_close(f);
  }
}
BENCHMARK(BM_DecodeSongFloor)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
