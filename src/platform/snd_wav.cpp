/*
 * Streams 16-bit PCM to a WAV file whose length is unknown until the end. WavOpen writes a header
 * with a data size of zero, WavWrite appends samples and counts frames, and WavClose goes back to
 * rewrite the header from that count. Until then the header on disk describes an empty sound.
 */
#include "platform/snd_wav.h"

namespace snd {

namespace {

void Put16(uint8_t* p, uint32_t v)
{
  p[0] = (uint8_t)v;
  p[1] = (uint8_t)(v >> 8);
}

void Put32(uint8_t* p, uint32_t v)
{
  Put16(p, v & 0xFFFF);
  Put16(p + 2, v >> 16);
}

void MakeHeader(uint8_t h[44], int rate, int channels, uint32_t dataBytes)
{
  const uint8_t tags[] = "RIFF....WAVEfmt ";
  for (int i = 0; i < 16; ++i) h[i] = tags[i];
  // The RIFF size leaves out its own first 8 bytes: 44 - 8 = 36, plus the data.
  Put32(h + 4, 36 + dataBytes);
  Put32(h + 16, 16);
  Put16(h + 20, 1);  // PCM
  Put16(h + 22, (uint32_t)channels);
  Put32(h + 24, (uint32_t)rate);
  Put32(h + 28, (uint32_t)(rate * channels * 2));
  Put16(h + 32, (uint32_t)(channels * 2));
  Put16(h + 34, 16);
  h[36] = 'd', h[37] = 'a', h[38] = 't', h[39] = 'a';
  Put32(h + 40, dataBytes);
}

}  // namespace

bool WavOpen(WavWriter* w, const char* path, int rate, int channels)
{
  if (!w || !path || w->file || rate <= 0 || channels < 1) return false;
  w->file = std::fopen(path, "wb");
  if (!w->file) return false;
  w->rate = rate;
  w->channels = channels;
  w->frames = 0;
  uint8_t h[44];
  MakeHeader(h, rate, channels, 0);
  return std::fwrite(h, 1, sizeof h, w->file) == sizeof h;
}

bool WavWrite(WavWriter* w, const int16_t* samples, uint32_t frames)
{
  if (!w || !w->file) return false;
  // Little-endian on every machine we build for; swap here if that ever changes.
  size_t n = (size_t)frames * w->channels;
  if (std::fwrite(samples, sizeof(int16_t), n, w->file) != n) return false;
  w->frames += frames;
  return true;
}

bool WavClose(WavWriter* w)
{
  // Closing a writer that has no open file succeeds, so callers needn't check first.
  if (!w || !w->file) return true;
  uint64_t bytes = w->frames * w->channels * 2;
  // Capped so that 36 + bytes in MakeHeader still fits 32 bits.
  if (bytes > 0xFFFFFFFFull - 36) bytes = 0xFFFFFFFFull - 36;  // the format's limit
  uint8_t h[44];
  MakeHeader(h, w->rate, w->channels, (uint32_t)bytes);
  bool ok = std::fseek(w->file, 0, SEEK_SET) == 0 && std::fwrite(h, 1, sizeof h, w->file) == sizeof h;
  // fclose comes first in the condition so the file is closed even after a failed header write;
  // its own failure counts too, as buffered data may be flushed here.
  ok = std::fclose(w->file) == 0 && ok;
  w->file = nullptr;
  return ok;
}

}  // namespace snd
