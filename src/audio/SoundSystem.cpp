/*
 * Passes the game's sound calls to the snd layer through one shared system pointer, turning the
 * game's id structs into snd handles and back. Loading, playing and the frame update create the
 * system when the pointer is null; the remaining operations hand it on or test it first. Creating,
 * loading, playing and releasing the system print their failures, while the thin channel
 * operations just return the code.
 */
#include "audio/SoundSystem.h"

#include <cmath>
#include <cstdio>

#include "engine/VXFrameRateController.h"
#include "platform/snd.h"

snd::System* systemInstance_ = nullptr;
Sound gLevel2PreviewSound;
Sound gLevel3PreviewSound;

namespace {

// Kept apart from the system, so it can be set before one exists and outlives its release.
double sAudioOffsetMs = 0.0;

snd::SoundHandle Handle(Sound sound) { return snd::SoundHandle{sound.id}; }
snd::ChannelHandle Handle(Channel channel) { return snd::ChannelHandle{channel.id}; }

}  // namespace

bool SoundSystemCreate()
{
  int result = snd::SystemCreate(&systemInstance_);
  if (result != snd::RESULT_OK) {
    SoundPrintError(result);
    std::printf("FMOD::System_Create Failure");
    return false;
  }
  result = snd::SystemInit(systemInstance_, 100, 0);
  if (result != snd::RESULT_OK) {
    SoundPrintError(result);
    std::printf("systemInstance_->init Failure");
    return false;
  }
  // The offset may have been set while there was no system to take it, so each new system gets the
  // stored value here.
  snd::SystemSetOutputOffsetMs(systemInstance_, sAudioOffsetMs);
  std::printf("FMOD Initialized!\n");
  return true;
}

void SoundSetAudioOffsetMs(double ms)
{
  // fmin and fmax pass over a NaN operand, so without this check a NaN would end up as the upper
  // limit.
  if (!std::isfinite(ms)) return;
  // With a limit of 1000, 1500 is stored as 1000 and -1500 as -1000.
  sAudioOffsetMs = std::fmax(-snd::OUTPUT_OFFSET_MS_MAX, std::fmin(snd::OUTPUT_OFFSET_MS_MAX, ms));
  if (systemInstance_) snd::SystemSetOutputOffsetMs(systemInstance_, sAudioOffsetMs);
}

double SoundGetAudioOffsetMs() { return sAudioOffsetMs; }
bool SoundHasDevice() { return snd::SystemHasDevice(systemInstance_); }
double SoundOutputLatencyMs() { return snd::SystemOutputLatencyMs(systemInstance_); }

bool SoundConfigureDeviceBuffer(int frames) { return snd::ConfigureDeviceBuffer(frames) == snd::RESULT_OK; }

void SoundSystemStateChange()
{
  // A state change does not create the system; with none there is no device to open again.
  if (systemInstance_) snd::SystemReopenDevice(systemInstance_);
}

int ChannelGetHeardPosition(Channel channel, double* seconds, bool* heard)
{
  return snd::ChannelGetHeardPosition(systemInstance_, Handle(channel), seconds, heard);
}

static Sound Load(const char* path, unsigned mode)
{
  if (!systemInstance_) SoundSystemCreate();
  snd::SoundHandle sound;
  int result = snd::SystemCreateSound(systemInstance_, path, mode, &sound);
  if (result != snd::RESULT_OK) {
    SoundPrintError(result);
    std::printf("File not loaded: %s", path ? path : "");
    // The null handle tests false, so a caller can tell a failed load from a usable sound.
    return {};
  }
  std::printf("File: %s loaded\n", path);
  return Sound{sound.id};
}

Sound SoundLoad(const char* path) { return Load(path, snd::MODE_DEFAULT); }
Sound SoundLoadDecodedOnPlay(const char* path) { return Load(path, snd::MODE_DECODE_ON_PLAY); }

Channel SoundPlay(Sound sound)
{
  if (!systemInstance_) SoundSystemCreate();
  snd::ChannelHandle channel;
  int result = snd::SystemPlaySound(systemInstance_, Handle(sound), false, &channel);
  if (result != snd::RESULT_OK) SoundPrintError(result);
  // Starts empty so the line below prints a valid string even if the name lookup writes nothing.
  char name[1024] = "";
  snd::SoundGetName(systemInstance_, Handle(sound), name, (int)sizeof name);
  std::printf("FMOD Playing %s\n", name);
  return Channel{channel.id};
}

const char* SoundErrorText(int code) { return snd::ResultText(code); }
void SoundPrintError(int code) { std::printf("FMOD error! (%d): %s\n", code, SoundErrorText(code)); }

void SoundSystemUpdate()
{
  if (!systemInstance_) SoundSystemCreate();
  // Without a device the mixer runs on the frame clock: the interval published at this
  // frame's end.
  snd::SystemAdvanceClock(systemInstance_, gVXFrameTime);
  snd::SystemUpdate(systemInstance_);
}

// The preview sounds go first because their handles belong to the system released after them. Once
// the pointer is null, a later load, play or update would create a fresh system.
void SoundSystemRelease()
{
  SoundRelease(gLevel2PreviewSound);
  SoundRelease(gLevel3PreviewSound);
  // Nulled so that a later test sees no sound instead of a stale id.
  gLevel2PreviewSound = {};
  gLevel3PreviewSound = {};
  if (systemInstance_) {
    int result = snd::SystemRelease(systemInstance_);
    if (result != snd::RESULT_OK) SoundPrintError(result);
    systemInstance_ = nullptr;  // the system is gone; a later call must not reach it
  }
  std::printf("FMOD Released!\n");
}

// Like the operations below, this prints nothing and leaves the result code to the caller.
int SoundRelease(Sound sound) { return snd::SoundRelease(systemInstance_, Handle(sound)); }

int SoundGetName(Sound sound, char* name, int size)
{
  return snd::SoundGetName(systemInstance_, Handle(sound), name, size);
}

int ChannelSetVolume(Channel channel, float volume)
{
  return snd::ChannelSetVolume(systemInstance_, Handle(channel), volume);
}

int ChannelStop(Channel channel) { return snd::ChannelStop(systemInstance_, Handle(channel)); }

int ChannelSetPaused(Channel channel, bool paused)
{
  return snd::ChannelSetPaused(systemInstance_, Handle(channel), paused);
}

int ChannelGetPaused(Channel channel, bool* paused)
{
  return snd::ChannelGetPaused(systemInstance_, Handle(channel), paused);
}

// Gives the mixer's position in whole milliseconds. MusicClockStep only logs it and steers by
// ChannelGetHeardPosition, which answers in seconds.
int ChannelGetPosition(Channel channel, unsigned* ms)
{
  return snd::ChannelGetPosition(systemInstance_, Handle(channel), ms);
}

int ChannelSetPosition(Channel channel, unsigned ms)
{
  return snd::ChannelSetPosition(systemInstance_, Handle(channel), ms);
}

int ChannelGetSpectrum(Channel channel, float* values, int count, int channelOffset, int window)
{
  return snd::ChannelGetSpectrum(systemInstance_, Handle(channel), values, count, channelOffset, window);
}

int SoundGetLength(Sound sound, unsigned* ms)
{
  return snd::SoundGetLength(systemInstance_, Handle(sound), ms);
}

int ChannelIsPlaying(Channel channel, bool* playing)
{
  return snd::ChannelIsPlaying(systemInstance_, Handle(channel), playing);
}
