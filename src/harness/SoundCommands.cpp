// Script commands for what is heard: the playing channels, and a sound of the script's own
// that it may start, pause and stop, to check the mix end to end.
#include <cstdio>
#include <string>
#include <vector>

#include "audio/SoundSystem.h"
#include "engine/VXDebug.h"
#include "platform/snd.h"

namespace {

// "channels": one line per playing channel.
bool ChannelsCommand(const std::vector<std::string>& args)
{
  if (!args.empty()) return false;
  snd::ChannelInfo infos[snd::CHANNEL_NUM_MAX];
  int count = 0;
  // Without a sound system count stays 0, and the command reports that nothing is playing instead
  // of failing.
  if (systemInstance_) snd::SystemGetPlaying(systemInstance_, infos, snd::CHANNEL_NUM_MAX, &count);
  if (count == 0) std::printf("harness: no channel playing\n");
  // Bounded by the array size as well as by count, so a larger count cannot read past infos.
  for (int i = 0; i < count && i < snd::CHANNEL_NUM_MAX; ++i)
    std::printf("harness: channel %d \"%s\" position %u ms volume %.2f paused %s\n", infos[i].index,
                infos[i].name, infos[i].positionMs, infos[i].volume, infos[i].paused ? "true" : "false");
  std::fflush(stdout);
  return true;
}

constexpr int HARNESS_SOUND_NUM = 16;
Sound sHarnessSounds[HARNESS_SOUND_NUM];
int sHarnessSoundNum = 0;
// The channel of the latest sound-play. Each new one overwrites it, so sound-pause and sound-stop
// act on the newest sound only.
Channel sHarnessChannel;

bool SoundPlayCommand(const std::vector<std::string>& args)
{
  if (args.empty() || args.size() > 2) return false;
  float volume = 0;
  // The volume is parsed before the file is loaded, so a bad one such as "loud" is a usage error
  // with nothing loaded or played.
  if (args.size() == 2 && std::sscanf(args[1].c_str(), "%f", &volume) != 1) return false;
  Sound sound = SoundLoad(args[0].c_str());
  if (sound && sHarnessSoundNum < HARNESS_SOUND_NUM) sHarnessSounds[sHarnessSoundNum++] = sound;
  sHarnessChannel = SoundPlay(sound);
  // Set only when given, so that without VOLUME the channel keeps the volume SoundPlay gave it.
  if (args.size() == 2) ChannelSetVolume(sHarnessChannel, volume);
  return true;
}

bool SoundPauseCommand(const std::vector<std::string>& args)
{
  // Any word but on or off returns false, which the script runner reports as a usage error and
  // ends the run.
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
