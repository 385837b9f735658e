/*
 * Holds the live settings and changes them from this frame's left and right key triggers. The
 * volume moves in steps of one, while the two switches take left as on and right as off.
 */
#include "audio/Settings.h"

#include "engine/VXDebug.h"
#include "engine/VXInput.h"

int gVolumeLevel = 10;
bool gSoundOn = true;
float gSoundVolume = 3.0f;  // until a play state sets level x 0.1; the mixer clamps it to 1.0
bool gGuidelineOn = true;
bool gFullScreenOn = true;

void SettingsAdjustVolume()
{
  if (VXInputCheckTriggered(VK_RIGHT)) {
    gVolumeLevel += 1;
    if (gVolumeLevel > 10) gVolumeLevel = 10;
  }
  if (VXInputCheckTriggered(VK_LEFT)) {
    gVolumeLevel -= 1;
    // Going from 1 to 0 switches the sound off here and returns early.
    if (gVolumeLevel <= 0) {
      gVolumeLevel = 0;
      gSoundOn = false;
      return;
    }
  }
  // Raising the level from 0 to 1 turns the sound back on.
  gSoundOn = gVolumeLevel >= 1;
}

void SettingsAdjustGuideline()
{
  if (VXInputCheckTriggered(VK_RIGHT)) gGuidelineOn = false;
  if (VXInputCheckTriggered(VK_LEFT)) gGuidelineOn = true;
}

bool SettingsAdjustFullScreen()
{
  if (VXInputCheckTriggered(VK_RIGHT)) {
    gFullScreenOn = false;
    return false;
  }
  if (VXInputCheckTriggered(VK_LEFT)) {
    gFullScreenOn = true;
    return true;
  }
  // With neither key triggered, the caller gets the current choice.
  return gFullScreenOn;
}

VX_DEBUG_REGISTER
{
  VXDebugRegisterVar("gVolumeLevel", &gVolumeLevel);
  VXDebugRegisterVar("gSoundOn", &gSoundOn);
  VXDebugRegisterVar("gSoundVolume", &gSoundVolume);
  VXDebugRegisterVar("gGuidelineOn", &gGuidelineOn);
  VXDebugRegisterVar("gFullScreenOn", &gFullScreenOn);
}
