#include "audio/SoundSystem.h"

#include <cstdio>
#include <string>
#include <vector>

#include "engine/VXDebug.h"
#include "engine/VXFrameRateController.h"

snd::System* systemInstance_ = nullptr;
Sound gLevel2PreviewSound;
Sound gLevel3PreviewSound;

namespace {

void PrintError(int result) { std::printf("FMOD error! (%d): %s\n", result, SoundErrorText(result)); }

}  // namespace

bool SoundSystemCreate()
{
  int result = snd::SystemCreate(&systemInstance_);
  if (result != snd::RESULT_OK) {
    PrintError(result);
    std::printf("FMOD::System_Create Failure");
    return false;
  }
  result = snd::SystemInit(systemInstance_, 100, 0);
  if (result != snd::RESULT_OK) {
    PrintError(result);
    std::printf("systemInstance_->init Failure");
    return false;
  }
  std::printf("FMOD Initialized!\n");
  return true;
}

Sound SoundLoad(const char* path)
{
  if (!systemInstance_) SoundSystemCreate();
  Sound sound;
  int result = snd::SystemCreateSound(systemInstance_, path, snd::MODE_DEFAULT, &sound);
  if (result != snd::RESULT_OK) {
    PrintError(result);
    std::printf("File not loaded: %s", path ? path : "");
    return {};
  }
  std::printf("File: %s loaded\n", path);
  return sound;
}

Channel SoundPlay(Sound sound)
{
  if (!systemInstance_) SoundSystemCreate();
  Channel channel;
  int result = snd::SystemPlaySound(systemInstance_, sound, false, &channel);
  if (result != snd::RESULT_OK) PrintError(result);
  char name[1024] = "";
  snd::SoundGetName(systemInstance_, sound, name, (int)sizeof name);
  std::printf("FMOD Playing %s\n", name);
  return channel;
}

const char* SoundErrorText(int code) { return snd::ResultText(code); }

void SoundSystemUpdate()
{
  if (!systemInstance_) SoundSystemCreate();
  // Without a device the mixer runs on the frame clock: the interval published at this
  // frame's end.
  snd::SystemAdvanceClock(systemInstance_, gVXFrameTime);
  snd::SystemUpdate(systemInstance_);
}

void SoundSystemRelease()
{
  SoundRelease(gLevel2PreviewSound);
  SoundRelease(gLevel3PreviewSound);
  gLevel2PreviewSound = {};
  gLevel3PreviewSound = {};
  if (systemInstance_) {
    int result = snd::SystemRelease(systemInstance_);
    if (result != snd::RESULT_OK) PrintError(result);
    systemInstance_ = nullptr;  // the system is gone; a later call must not reach it
  }
  std::printf("FMOD Released!\n");
}

int SoundRelease(Sound sound) { return snd::SoundRelease(systemInstance_, sound); }

int SoundGetName(Sound sound, char* name, int size)
{
  return snd::SoundGetName(systemInstance_, sound, name, size);
}

int ChannelSetVolume(Channel channel, float volume)
{
  return snd::ChannelSetVolume(systemInstance_, channel, volume);
}

int ChannelStop(Channel channel) { return snd::ChannelStop(systemInstance_, channel); }

int ChannelSetPaused(Channel channel, bool paused)
{
  return snd::ChannelSetPaused(systemInstance_, channel, paused);
}

int ChannelGetPaused(Channel channel, bool* paused)
{
  return snd::ChannelGetPaused(systemInstance_, channel, paused);
}

int ChannelGetPosition(Channel channel, unsigned* ms)
{
  return snd::ChannelGetPosition(systemInstance_, channel, ms);
}

int ChannelSetPosition(Channel channel, unsigned ms)
{
  return snd::ChannelSetPosition(systemInstance_, channel, ms);
}

int ChannelGetSpectrum(Channel channel, float* values, int count, int channelOffset, int window)
{
  return snd::ChannelGetSpectrum(systemInstance_, channel, values, count, channelOffset, window);
}

int SoundGetLength(Sound sound, unsigned* ms) { return snd::SoundGetLength(systemInstance_, sound, ms); }

int ChannelIsPlaying(Channel channel, bool* playing)
{
  return snd::ChannelIsPlaying(systemInstance_, channel, playing);
}

namespace {

// "channels": one line per playing channel, for scripts that check what is heard.
bool ChannelsCommand(const std::vector<std::string>& args)
{
  if (!args.empty()) return false;
  snd::ChannelInfo infos[snd::CHANNEL_NUM_MAX];
  int count = 0;
  if (systemInstance_) snd::SystemGetPlaying(systemInstance_, infos, snd::CHANNEL_NUM_MAX, &count);
  if (count == 0) std::printf("harness: no channel playing\n");
  for (int i = 0; i < count && i < snd::CHANNEL_NUM_MAX; ++i)
    std::printf("harness: channel %d \"%s\" position %u ms volume %.2f paused %s\n", infos[i].index,
                infos[i].name, infos[i].positionMs, infos[i].volume, infos[i].paused ? "true" : "false");
  std::fflush(stdout);
  return true;
}

// Scripts may start a sound of their own and pause or stop it, to check the mix end to end.
constexpr int HARNESS_SOUND_NUM = 16;
Sound sHarnessSounds[HARNESS_SOUND_NUM];
int sHarnessSoundNum = 0;
Channel sHarnessChannel;

bool SoundPlayCommand(const std::vector<std::string>& args)
{
  if (args.empty() || args.size() > 2) return false;
  float volume = 0;
  if (args.size() == 2 && std::sscanf(args[1].c_str(), "%f", &volume) != 1) return false;
  Sound sound = SoundLoad(args[0].c_str());
  if (sound && sHarnessSoundNum < HARNESS_SOUND_NUM) sHarnessSounds[sHarnessSoundNum++] = sound;
  sHarnessChannel = SoundPlay(sound);
  if (args.size() == 2) ChannelSetVolume(sHarnessChannel, volume);
  return true;
}

bool SoundPauseCommand(const std::vector<std::string>& args)
{
  if (args.size() != 1 || (args[0] != "on" && args[0] != "off")) return false;
  ChannelSetPaused(sHarnessChannel, args[0] == "on");
  return true;
}

bool SoundStopCommand(const std::vector<std::string>& args)
{
  if (!args.empty()) return false;
  ChannelStop(sHarnessChannel);
  return true;
}

}  // namespace

VX_DEBUG_REGISTER
{
  VXDebugRegisterCommand("channels", "channels", ChannelsCommand);
  VXDebugRegisterCommand("sound-play", "sound-play FILE [VOLUME]", SoundPlayCommand);
  VXDebugRegisterCommand("sound-pause", "sound-pause on|off", SoundPauseCommand);
  VXDebugRegisterCommand("sound-stop", "sound-stop", SoundStopCommand);
}
