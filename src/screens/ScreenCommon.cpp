/*
 * Turns text units into pixels, makes and frees fonts sized in those units, steps blinks and
 * places pool instances. Positions are worked out from the window size at each call, while fonts
 * keep the size they were made for, which ScreenFontsStale compares with the present one.
 */
#include "screens/ScreenCommon.h"

#include <algorithm>

#include "engine/GameStateManager.h"
#include "engine/VXDebug.h"
#include "engine/VXGfxText.h"
#include "engine/VXGraphics.h"
#include "objects/GameObjectInstance.h"

float sTextBlinkTimer = 0.0f;
bool sTextBlinkOn = false;

int TextUnitX(double x) { return (int)((double)(VXGfxGetWindowWidth() / gVXWorldMaxX) * x); }
int TextUnitY(double y) { return (int)((double)(VXGfxGetWindowHeight() / gVXWorldMaxY) * y); }
// The integer division drops the fraction before multiplying. With 1000 pixels over a maximum of
// 80, x = 10 gives 12 * 10 = 120, where TextUnitX gives 125; below one pixel per unit every result
// is 0.
int TextWholeUnitX(int x) { return VXGfxGetWindowWidth() / (int)gVXWorldMaxX * x; }
int TextWholeUnitY(int y) { return VXGfxGetWindowHeight() / (int)gVXWorldMaxY * y; }

void PrintAt(double x, double y, uint32_t colour, const char* text, VXGfxFont* font)
{
  VXGfxPrint(TextUnitX(x), TextUnitY(y), colour, text, font);
}

void ScreenFontsFree(ScreenFonts* fonts)
{
  for (VXGfxFont*& font : fonts->font) {
    VXGfxFreeFont(font);
    font = nullptr;
  }
}

VXGfxFont* ScreenFontCreate(const ScreenFontSpec& spec)
{
  // At least a pixel each: a width of 0 would ask for the face's natural width instead.
  const int height = std::max(1, (int)(VXGfxGetWindowHeight() / gVXWorldMaxY * spec.heightUnits));
  const unsigned width = (unsigned)std::max(1, (int)(VXGfxGetWindowWidth() / gVXWorldMaxX * spec.widthUnits));
  return VXGfxCreateFont(height, width, spec.weight, spec.italic, spec.face);
}

void ScreenFontsCreate(ScreenFonts* fonts, const ScreenFontSpec* specs, int count)
{
  // Clears all the slots first, so those past count stay null rather than keeping an old font.
  ScreenFontsFree(fonts);
  for (int i = 0; i < count && i < SCREEN_FONT_NUM_MAX; ++i) fonts->font[i] = ScreenFontCreate(specs[i]);
  fonts->width = VXGfxGetWindowWidth();
  fonts->height = VXGfxGetWindowHeight();
}

bool ScreenFontsStale(const ScreenFonts* fonts)
{
  return VXGfxGetWindowWidth() != fonts->width || VXGfxGetWindowHeight() != fonts->height;
}

bool BlinkStep(float* timer, bool* on, float halfPeriod)
{
  // The excess is dropped and a call flips at most once: at 0.5 with a half period of 0.2, the
  // phase flips once and the timer restarts from 0.
  if (*timer > halfPeriod) {
    *timer = 0.0f;
    *on = !*on;
  }
  return *on;
}

bool TextBlinkAdvance()
{
  sTextBlinkTimer += gFrameTime;
  return BlinkStep(&sTextBlinkTimer, &sTextBlinkOn, 0.2f);
}

GameObjectInstance* ScreenInstanceCreate(GameObjectInstance* pool, int count, int type, float x, float y)
{
  const Vec2 pos = {x, y}, vel = {0.0f, 0.0f};
  return GameObjectInstanceCreate(type, 10.0f, &pos, &vel, 0.0f, gObjectList, pool, count,
                                  sizeof(GameObjectInstance));
}

VX_DEBUG_REGISTER
{
  VXDebugRegisterVar("sTextBlinkTimer", &sTextBlinkTimer);
  VXDebugRegisterVar("sTextBlinkOn", &sTextBlinkOn);
}
