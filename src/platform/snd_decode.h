// Decoding a sound file in order into 16-bit PCM at the mixer's rate: libsndfile reads WAV and
// MP3 (and whatever else it knows), a windowed-sinc resampler converts other rates on the way.
// A decoder is opened (and the file checked) on one thread and may then be read on another;
// no more than one short stretch of floats is alive at any time.
#pragma once

#include <cstdint>
#include <vector>

typedef struct sf_private_tag SNDFILE;

namespace snd {

// Sounds outside these bounds are refused at open: a header's rate or channel count that no
// real sound has, or more than half an hour of audio (its samples would not fit in memory).
constexpr int DECODE_RATE_MIN = 8000;
constexpr int DECODE_RATE_MAX = 384000;
constexpr int DECODE_CHANNELS_MAX = 8;
constexpr uint32_t DECODE_FRAMES_MAX = 30u * 60u * 48000u;  // at the output rate

// Converts interleaved float samples from one rate to another as they arrive. Output frame j
// depends only on the input round j * inRate / outRate, so pieces give the same samples as
// the whole.
struct Resampler
{
  int channels = 0;
  int inRate = 0, outRate = 0;
  long step = 0, phases = 0;
  bool exact = true;         // the phase steps exactly (rates in lowest terms are small)
  std::vector<float> table;  // phases x taps filter rows
  std::vector<float> pairs;  // each tap twice, to meet interleaved stereo
  std::vector<float> held;   // the input still needed, from frame heldStart on
  int64_t heldStart = 0;
  int64_t inFrames = 0;      // input received so far
  bool ended = false;        // no more input: the file's end is silence
  uint64_t next = 0;         // the next output frame
  long base = 0, phase = 0;  // its input position (exact path)
};

void ResamplerInit(Resampler* r, int channels, int inRate, int outRate);
void ResamplerPush(Resampler* r, const float* in, uint32_t frames);
void ResamplerEnd(Resampler* r);
// Appends every output frame that can be made so far to out.
void ResamplerPull(Resampler* r, std::vector<float>* out);

// Converts a whole stretch at once (tests, tools).
void Resample(const float* in, uint32_t inFrames, int channels, int inRate, int outRate,
              std::vector<float>* out);

struct Decoder
{
  SNDFILE* file = nullptr;
  int fileChannels = 0;
  int channels = 0;  // kept: 1 or 2 (more are cut to the first two)
  int inRate = 0;
  int outRate = 0;
  bool resampling = false;
  bool ended = false;      // the file has given everything
  bool readError = false;  // ... because reading failed
  Resampler resampler;
  std::vector<float> chunk;  // one read of the file
  std::vector<float> kept;   // its kept channels
  std::vector<float> resampled;
  std::vector<int16_t> pcm;  // the last piece DecoderNext gave
};

// Opens and checks the file; estimatedFrames (may be null) gets its length at the output rate
// as the file's header gives it (0 when unknown). Returns a result code of snd.h; on failure
// nothing stays open.
int DecoderOpen(const char* path, int outRate, Decoder* d, uint64_t* estimatedFrames);
// The same on a file already open; the decoder takes fd (closes it on failure too).
int DecoderOpenFd(int fd, int outRate, Decoder* d, uint64_t* estimatedFrames);
// Opens a sound file as DecoderOpen does (a regular file only, never blocking): *fd, or -1.
int SourceOpen(const char* path, int* fd);
// A new opening of the file behind fd, with an offset of its own (for a second decoder), even
// if the path now names another file; from the path where that is not to be had. -1 on failure.
int SourceReopen(int fd, const char* path);
// The next piece of the sound, in order: *frames frames at *pcm (interleaved, d->channels),
// valid until the next call. *frames == 0 at the end, with ERR_FILE_READ if reading failed
// (what came before stays good).
int DecoderNext(Decoder* d, const int16_t** pcm, uint32_t* frames);
void DecoderClose(Decoder* d);

struct DecodedSound
{
  std::vector<int16_t> pcm;  // interleaved, channels per frame
  int channels = 0;
  uint32_t frames = 0;
};

// Decodes a whole file (tests, tools); the same checks and samples as the mixer's loads.
int DecodeFile(const char* path, int outRate, DecodedSound* out);

}  // namespace snd
