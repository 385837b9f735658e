// A plain 16-bit PCM WAV writer: the header goes out first with zero sizes and is finalised
// when the file is closed, so a file cut short by a crash still holds its samples.
#pragma once

#include <cstdint>
#include <cstdio>

namespace snd {

struct WavWriter
{
  FILE* file = nullptr;
  int channels = 0;
  int rate = 0;
  uint64_t frames = 0;
};

bool WavOpen(WavWriter* w, const char* path, int rate, int channels);
bool WavWrite(WavWriter* w, const int16_t* samples, uint32_t frames);  // interleaved
bool WavClose(WavWriter* w);  // writes the sizes into the header; harmless when not open

}  // namespace snd
