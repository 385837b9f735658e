// Our own sound layer: a mixer on an SDL audio device (or advanced by the game's frame clock
// when there is no device), channels with volume, pause, position and spectrum. A sound is
// checked at load and decoded in order by a worker thread of its own; a long one is streamed:
// its first second is kept, and each channel playing it has a window of a few seconds that a
// worker decodes ahead. The device plays what is decoded so far, and whatever must not depend
// on timing (a position, a length, a spectrum, the clock-driven mix) waits for the samples it
// needs. Handles are index plus generation;
// null and stale ones are refused. Every call returns a result code (RESULT_OK = 0);
// ResultText gives its text.
//
// Threads: the device callback mixes under the device's lock, which every change of channel
// state on the main thread takes too; a sound's worker touches only that sound's samples.
#pragma once

#include <cstdint>

namespace snd {

struct SoundHandle
{
  uint32_t id = 0;  // 0 = null
  explicit operator bool() const { return id != 0; }
};

struct ChannelHandle
{
  uint32_t id = 0;  // 0 = null
  explicit operator bool() const { return id != 0; }
};

struct System;

// Result codes. 0 .. RESULT_TEXT_NUM - 1 have texts; codes not listed here are reserved.
enum Result : int
{
  RESULT_OK = 0,
  ERR_INVALID_HANDLE = 1,     // null or stale sound or channel handle
  ERR_INVALID_PARAM = 2,      // a null pointer, a bad count, window or mode
  ERR_UNINITIALIZED = 3,      // the system exists but was not initialised
  ERR_INITIALIZED = 4,        // init called twice
  ERR_FILE_NOT_FOUND = 5,     // the file does not exist or cannot be opened
  ERR_FORMAT = 6,             // the file is not a sound we can decode
  ERR_FILE_READ = 7,          // decoding stopped part-way
  ERR_FILE_EMPTY = 8,         // a sound file without any samples
  ERR_MEMORY = 9,             // out of memory
  ERR_TOO_MANY_SOUNDS = 10,   // every sound slot is taken
  ERR_INVALID_POSITION = 11,  // a position beyond the sound's end
  ERR_OUTPUT_FILE = 12,       // the mix file could not be written
  ERR_CHANNEL_COUNT = 13,     // init with a channel count out of range
  ERR_TOO_LONG = 14,          // a sound of more than half an hour
};
constexpr int RESULT_TEXT_NUM = 96;
const char* ResultText(int code);  // "Unknown error." outside 0 .. 95

constexpr int SAMPLE_RATE = 48000;  // every sound is resampled to this rate at load
constexpr int OUTPUT_CHANNELS = 2;
constexpr int CHANNEL_NUM_MAX = 256;
constexpr int SOUND_NUM_MAX = 512;
constexpr int SPECTRUM_BANDS_MAX = 4096;
constexpr unsigned MODE_DEFAULT = 0;  // plays once; decoded to memory, streamed if long
// Checked at load, decoded only once it is first played (or its length asked): a sound that
// may never play costs no memory. A later default load of the same file starts the decoding.
constexpr unsigned MODE_DECODE_ON_PLAY = 1;
constexpr int WINDOW_RECT = 0;
constexpr int WINDOW_HAMMING = 2;
// The device buffer (what one callback mixes; the device may give another size). On our own
// stream the sound server holds SERVER_QUEUE_BUFFERS of them in all, its sink's part included:
// 1024 frames is the smallest that played whole levels without an underrun with 1.5 x the cores
// in busy loops on a machine already busy (512 had one or two in a third of those plays;
// bench/real_sound measures it). SDL's device asks the server for SERVER_QUEUE_MS on top, as
// SDL by itself asks it to hold one buffer only. A player's PULSE_LATENCY_MSEC goes first.
constexpr int DEVICE_BUFFER_FRAMES = 1024;
constexpr int SERVER_QUEUE_BUFFERS = 4;
constexpr int SERVER_QUEUE_MS = 100;
constexpr int DEVICE_BUFFER_FRAMES_MIN = 64;
constexpr int DEVICE_BUFFER_FRAMES_MAX = 8192;
// The player's output offset: how much later than the estimate the music is heard.
constexpr double OUTPUT_OFFSET_MS_MAX = 1000.0;

// The host, set once before the system is created. Headless: never open a device, the frame
// clock drives the mixer. audioOutPath (may be null): the clock-driven mix is written there as
// a 48 kHz stereo 16-bit WAV whose header is finalised at release or at process exit.
void ConfigureHost(bool headless, const char* audioOutPath);
// The device buffer to ask for at the next device opening (0: DEVICE_BUFFER_FRAMES). Sizes
// outside DEVICE_BUFFER_FRAMES_MIN .. MAX are refused with ERR_INVALID_PARAM.
int ConfigureDeviceBuffer(int frames);

int SystemCreate(System** out);
int SystemInit(System* sys, int channelNum, unsigned flags);
// The frame clock: seconds since the last call (finite, not negative; a day at most counts).
// Without a device the mixer runs exactly round(total seconds * SAMPLE_RATE) frames in all,
// during the next SystemUpdate; of a long interval only the last second is mixed and the
// channels skip ahead by the rest, so no frame has to wait for more than a second of mixing.
int SystemAdvanceClock(System* sys, double seconds);
int SystemUpdate(System* sys);
int SystemRelease(System* sys);  // stops everything, frees every sound; sys is gone after
bool SystemHasDevice(const System* sys);
int SystemDeviceBufferFrames(const System* sys);  // 0 without a device
// The time from mixing a frame to hearing it: on our own stream what the sound server says
// (its queue and its sink's latency, at the last callback); on SDL's device an estimate from the
// granted buffer and the queue asked of the server; 0 without a device.
double SystemOutputLatencyMs(const System* sys);
// The player's correction on top of the estimate, in milliseconds: positive when the music is
// heard later than estimated. Kept across device changes; ERR_INVALID_PARAM for a value that
// is not finite or beyond OUTPUT_OFFSET_MS_MAX either way (the offset is then unchanged).
int SystemSetOutputOffsetMs(System* sys, double ms);
double SystemOutputOffsetMs(const System* sys);  // 0 for a null system
// The gaps in the sound since the device opened: the underruns the sound server reported on our
// own stream; on SDL's device, the callbacks that came later than the queue could cover.
uint64_t SystemUnderrunCount(const System* sys);
// The device callbacks' own durations, for benchmarks: how many, the largest, and up to `max`
// of the most recent ones (microseconds) copied into out.
struct CallbackTimes
{
  uint64_t count;
  double maxUs;
  double periodUs;  // the granted buffer's length
};
int SystemGetCallbackTimes(System* sys, CallbackTimes* times, float* recentUs, int max, int* copied);
// Once a lost device is back (the sound server restarted), opens it again; the game calls it
// when the state changes. True when a device is open afterwards.
bool SystemReopenDevice(System* sys);
// Mixes the next frames of every playing channel into out (interleaved stereo). The device
// callback and the frame clock both come here; exposed for benchmarks.
int SystemMix(System* sys, int16_t* out, int frames);
uint64_t SystemDecodeCount(const System* sys);  // files decoded so far (cache misses)
// Tests: every decode worker waits this long between its last samples and marking the sound
// complete, so a test can show that no output depends on when a worker finishes.
void DelayDecodeFinishForTests(int milliseconds);
// Bytes of decoded samples held (sounds in use, short ones kept for their next load, and the
// windows of the long ones being played).
uint64_t SystemSampleBytes(System* sys);
// Mixes on a device that found a long sound's window short of the frames it needed (its
// decoder fell behind): each one a stretch of silence in that sound, which waits there.
uint64_t SystemStarvedMixCount(System* sys);
// Tests: every stream's worker stops while held; each of its decoded pieces takes this much
// longer.
void HoldStreamsForTests(bool held);
void SlowStreamsForTests(int microsecondsPerPiece);
// Tests: mixes as the device callback does (what is decoded, no waiting) without a device.
int SystemMixAsDeviceForTests(System* sys, int16_t* out, int frames);

int SystemCreateSound(System* sys, const char* path, unsigned mode, SoundHandle* out);
int SystemPlaySound(System* sys, SoundHandle sound, bool paused, ChannelHandle* out);

int SoundGetName(System* sys, SoundHandle sound, char* name, int size);  // the file name
int SoundGetLength(System* sys, SoundHandle sound, unsigned* ms);        // waits for the whole sound
// Also stops the channels playing it. A long sound's samples go at the first SystemUpdate after
// its last release (its worker stops first), so a state that loads the song the last one
// released finds it decoded; a short sound's samples stay for the next load of the file.
int SoundRelease(System* sys, SoundHandle sound);
// Blocks until the whole sound is decoded (a streamed one: its head, and its length is known).
int SoundWaitDecoded(System* sys, SoundHandle sound);

int ChannelSetVolume(System* sys, ChannelHandle ch, float volume);  // clamped to 0 .. 1
int ChannelGetVolume(System* sys, ChannelHandle ch, float* volume);
int ChannelStop(System* sys, ChannelHandle ch);
int ChannelSetPaused(System* sys, ChannelHandle ch, bool paused);
int ChannelGetPaused(System* sys, ChannelHandle ch, bool* paused);
int ChannelIsPlaying(System* sys, ChannelHandle ch, bool* playing);
int ChannelGetPosition(System* sys, ChannelHandle ch, unsigned* ms);
// Where the listener is in the channel's sound right now, in seconds (the player's offset
// applied): on a device, the stream frame being heard at the last callback (what the sound
// server said it had played; on SDL's device the frames mixed less the estimated latency), moved
// on by the time since, never past what has been mixed; negative while its start is still on its
// way. Without a device, or before the device has told: the mixed position, exactly. *heard
// tells which of the two it is.
int ChannelGetHeardPosition(System* sys, ChannelHandle ch, double* seconds, bool* heard);
int ChannelSetPosition(System* sys, ChannelHandle ch, unsigned ms);
// Band k of count: 2 |X_k| / sum(w) of the channel's last 2 * count output samples on the
// given side (0 left, 1 right), clamped to 0 .. 1, low bands first.
int ChannelGetSpectrum(System* sys, ChannelHandle ch, float* values, int count, int channelOffset,
                       int window);

// The clock the device callbacks are stamped with (monotonic seconds), for logs that must be
// set beside a recording of the output.
double MonotonicSeconds();

// What is playing right now, for the harness.
struct ChannelInfo
{
  int index;
  char name[128];
  unsigned positionMs;
  float volume;
  bool paused;
};
int SystemGetPlaying(System* sys, ChannelInfo* out, int max, int* count);

}  // namespace snd
