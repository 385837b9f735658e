// The six short tones that the menus play as their selection moves.
#pragma once

#include <string>

#include "audio/SoundSystem.h"

constexpr int MENU_TONE_NUM = 6;
std::string MenuTonePath(int index);  // "./assets/menu/start_screen_menu/tone1.wav" for index 0
void MenuTonesLoad(Sound tones[MENU_TONE_NUM]);
void MenuTonesRelease(Sound tones[MENU_TONE_NUM]);
