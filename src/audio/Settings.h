// The player's settings: plain process-wide values with fixed start values, changed on the
// options screen and in the pause menu; the settings file (SettingsFile) keeps them between runs.
#pragma once

#include <cstdint>

extern int gVolumeLevel;    // 0 .. 10
extern bool gSoundOn;       // gVolumeLevel >= 1 after any adjustment
extern float gSoundVolume;  // the channel volume handed to the song, menus and previews
extern bool gGuidelineOn;
extern bool gFullScreenOn;

void SettingsAdjustVolume();
void SettingsAdjustGuideline();
bool SettingsAdjustFullScreen();
