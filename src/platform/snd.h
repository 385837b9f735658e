// Our own sound layer: a mixer on an SDL audio device (or advanced by the game's frame clock
// when there is no device), sounds decoded whole at load, channels with volume, pause,
// position and spectrum. Handles are index plus generation; null and stale ones are refused.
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

}  // namespace snd
