#include "screens/Win.h"

#include <cstring>

#include "audio/SoundSystem.h"
#include "engine/GameStateManager.h"
#include "engine/VXDebug.h"
#include "engine/VXGraphics.h"
#include "engine/VXInput.h"
#include "engine/VXMath.h"
#include "objects/CreateObjects.h"
#include "objects/Emitter.h"
#include "objects/GameObjectInstance.h"
#include "objects/ObjectTypes.h"
#include "objects/Palette.h"
#include "screens/ResultText.h"
#include "ui/ScreenKit.h"
#include "ui/TextUnits.h"

static float sWinTimer = 0.0f;
static ScreenKit sWinKit;
// Never cleared: fountains still running when the screen is left go on at the next visit.
static EmitterPool sWinEmitters;
static EmitterPoolRegistrar sWinEmittersRegistrar(&sWinEmitters);

enum
{
  FONT_TITLE,
  FONT_TEXT,
  FONT_NUM
};
static const ScreenFontSpec WIN_FONTS[FONT_NUM] = {
    {"Bodoni MT Black", 5.0, 3.0, 30, false},
    {"Aharoni", 2.0, 1.0, 30, false},
};

static const char* const WIN_MUSIC_PATH = "./assets/bgm/WIN.mp3";
static const float WIN_SCREEN_TIME = 5.0f;
static const float HALF_PI = 1.5707964f;

// Stage k of a fountain's particles takes colour k of a row drawn at random for it alone.
static GameObject* RandomRowObject(int stage)
{
  const int row = (int)(5.0f * VXRandFloat());
  return &gObjectList[ParticleRowFirst(row) + stage];
}

// One fountain at (x, -45), rising within +-spread/2 of straight up at drift speed.
static void StartFountain(float x, float spread, float speed)
{
  const float dir = HALF_PI + (VXRandFloat() - 0.5f) * spread;
  const float life = 0.1f + VXRandFloat();
  GameObject* first = RandomRowObject(0);
  GameObject* stage[PARTICLE_ROW_LENGTH];
  for (int k = 0; k < PARTICLE_ROW_LENGTH; ++k) stage[k] = RandomRowObject(k);
  EmitterCreate(&sWinEmitters, dir, life, 4.0f, x, -45.0f, 0.0f, 0.0f, 0.0f, speed, first,
                PARTICLE_ROW_LENGTH, stage[0], stage[1], stage[2], stage[3], stage[4]);
}

void WinCreateFonts() { ScreenKitLoadFonts(&sWinKit, WIN_FONTS, FONT_NUM); }

void WinLoad()
{
  ScreenKitLoadObjects(&sWinKit);
  WinCreateFonts();
  ScreenKitLoadMusic(&sWinKit, WIN_MUSIC_PATH);
}

void WinInit()
{
  sWinTimer = 0.0f;
  ScreenKitPlayMusic(&sWinKit, 0.5f);  // a fixed level, whatever the volume setting
  // Twenty rounds of four fountains: a narrow fast one and a wide slow one on each side.
  for (int round = 0; round < 20; ++round) {
    StartFountain(-40.0f, 0.5f, 20.0f);
    StartFountain(40.0f, 0.5f, 20.0f);
    StartFountain(-40.0f, 1.0f, 10.0f);
    StartFountain(40.0f, 1.0f, 10.0f);
  }
  ScreenKitCreate(&sWinKit, TYPE_MENU_FOOTER_HIGHSCORE, 11.0f, -60.0f);
}

void WinUpdate()
{
  ScreenKitRefreshFonts(&sWinKit);
  // Later requests override earlier ones: Backspace beats R, and both beat the timer.
  sWinTimer += gFrameTime;
  if (sWinTimer > WIN_SCREEN_TIME) gGameStateNext = STATE_NAME_ENTRY;
  if (VXInputCheckTriggered('R')) gGameStateNext = gGameStatePrev;
  if (VXInputCheckTriggered(VK_BACK)) gGameStateNext = STATE_MAIN_MENU;
  EmitterUpdateAll(&sWinEmitters);
  ScreenKitUpdateObjects(&sWinKit);
}

void WinDraw()
{
  PrintAt(18, 5, COLOUR_LIME, "Congratulations!", sWinKit.fonts.font[FONT_TITLE]);
  ResultTextDraw(sWinKit.fonts.font[FONT_TEXT]);
  EmitterDrawAll(&sWinEmitters);  // additive, then back to no blending
  ScreenKitDrawObjects(&sWinKit);
}

void WinFree()
{
  ScreenKitStopMusic(&sWinKit);
  ScreenKitDestroyObjects(&sWinKit);
}

void WinUnload() { ScreenKitUnload(&sWinKit); }

VX_DEBUG_REGISTER
{
  VXDebugRegisterVar("sWinTimer", &sWinTimer);
  VXDebugRegisterGetter("win.emitters", [](double* out) {
    *out = EmitterPoolActiveCount(&sWinEmitters);
    return true;
  });
  VXDebugRegisterGetter("win.musicPlaying", [](double* out) {
    bool playing = false;
    *out = ChannelIsPlaying(sWinKit.channel, &playing) == 0 && playing ? 1 : 0;
    return true;
  });
}
