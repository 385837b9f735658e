// Fuzzes the decode entry of the sound layer (libsndfile's WAV and MP3 readers, the format
// checks, the resampler): a file decodes to whole frames of one or two channels within the
// length bound, or is refused with an error code.
#include <cstdlib>

#include "FuzzInput.h"
#include "platform/snd.h"
#include "platform/snd_decode.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  snd::DecodedSound sound;
  const int result = snd::DecodeFile(FuzzWriteInput(data, size, ".snd"), 48000, &sound);
  if (result != 0) return 0;
  if (sound.channels < 1 || sound.channels > 2) std::abort();
  if (sound.frames > snd::DECODE_FRAMES_MAX) std::abort();
  if (sound.pcm.size() != (size_t)sound.frames * sound.channels) std::abort();
  return 0;
}
