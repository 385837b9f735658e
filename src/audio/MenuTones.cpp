/*
 * Builds numbered tone paths, loads a sound for each into the caller's array, and releases that
 * array again.
 */
#include "audio/MenuTones.h"

std::string MenuTonePath(int index)
{
  std::string path;
  path.assign("./assets/menu/start_screen_menu/tone");
  path.push_back((char)('1' + index));
  path.append(".wav");
  return path;
}

void MenuTonesLoad(Sound tones[MENU_TONE_NUM])
{
  for (int i = 0; i < MENU_TONE_NUM; ++i) tones[i] = SoundLoad(MenuTonePath(i).c_str());
}

void MenuTonesRelease(Sound tones[MENU_TONE_NUM])
{
  for (int i = 0; i < MENU_TONE_NUM; ++i) {
    SoundRelease(tones[i]);
    // A null handle makes a second release harmless.
    tones[i] = {};
  }
}
