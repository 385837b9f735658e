// The game's wrapper round its sound library: one process-wide system created on first use,
// pumped once per frame, released at exit; loading and playing sounds; result texts; and the
// sound and channel operations the game states call on the handles they keep.
#pragma once

#include <cstdint>

namespace snd {
struct System;
}

// Handles as the game keeps them: plain values, {} is null, true when not null. A handle
// whose sound was released or whose channel ended is stale: every operation refuses it.
struct Sound
{
  uint32_t id = 0;
  explicit operator bool() const { return id != 0; }
};

struct Channel
{
  uint32_t id = 0;
  explicit operator bool() const { return id != 0; }
};

extern snd::System* systemInstance_;
extern Sound gLevel2PreviewSound;  // loaded by the splash screen, live for the whole run
extern Sound gLevel3PreviewSound;

bool SoundSystemCreate();
Sound SoundLoad(const char* path);
// The same checks and messages, but the samples are decoded only once the sound first plays:
// for a sound that may wait long or never play (the level selection's previews).
Sound SoundLoadDecodedOnPlay(const char* path);
Channel SoundPlay(Sound sound);
const char* SoundErrorText(int code);
// The sound library's failure line: "FMOD error! (code): text".
void SoundPrintError(int code);
void SoundSystemUpdate();
void SoundSystemRelease();

// The sound and channel operations; each returns the library's result code (0 = ok) and
// does nothing on a null or stale handle.
int SoundRelease(Sound sound);
int SoundGetName(Sound sound, char* name, int size);
int ChannelSetVolume(Channel channel, float volume);
int ChannelStop(Channel channel);
int ChannelSetPaused(Channel channel, bool paused);
int ChannelGetPaused(Channel channel, bool* paused);
int ChannelGetPosition(Channel channel, unsigned* ms);
int ChannelSetPosition(Channel channel, unsigned ms);
int ChannelGetSpectrum(Channel channel, float* values, int count, int channelOffset, int window);
int SoundGetLength(Sound sound, unsigned* ms);
int ChannelIsPlaying(Channel channel, bool* playing);  // error once stopped or finished

// The player's audio offset in milliseconds, on top of the output latency the device tells:
// positive when the music is heard later (a wireless headset). Kept for the whole run, across
// a new or re-opened device; limited to -1000 .. 1000 (a value not finite is ignored).
void SoundSetAudioOffsetMs(double ms);
double SoundGetAudioOffsetMs();
// Whether the sound plays on a device; the estimated time from mixing to hearing (0 without).
bool SoundHasDevice();
double SoundOutputLatencyMs();
// The device buffer to ask for (frames; 0: the game's own choice), before the system is
// created. False for a size the sound layer does not take.
bool SoundConfigureDeviceBuffer(int frames);
// At a change of state: a device lost earlier is opened again if it is back.
void SoundSystemStateChange();
// The channel's position as the player hears it (see snd::ChannelGetHeardPosition); *heard is
// false when the frame clock drives the mixer and the value is the mixed position.
int ChannelGetHeardPosition(Channel channel, double* seconds, bool* heard);

constexpr int SOUND_FFT_WINDOW_RECT = 0;
constexpr int SOUND_FFT_WINDOW_HAMMING = 2;
