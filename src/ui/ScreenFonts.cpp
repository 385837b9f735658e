/*
 * Makes a screen's fonts from a table and remembers the window size they were made for, so that a
 * caller can ask ScreenFontsStale and remake them.
 */
#include "ui/ScreenFonts.h"

#include <algorithm>

#include "engine/VXGfxText.h"
#include "engine/VXGraphics.h"

void ScreenFontsFree(ScreenFonts* fonts)
{
  for (VXGfxFont*& font : fonts->font) {
    VXGfxFreeFont(font);
    // Nulling the slot keeps a later free or remake from releasing the same font twice.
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
  ScreenFontsFree(fonts);
  // Specs beyond SCREEN_FONT_NUM_MAX are ignored, which keeps the writes inside the array.
  for (int i = 0; i < count && i < SCREEN_FONT_NUM_MAX; ++i) fonts->font[i] = ScreenFontCreate(specs[i]);
  fonts->width = VXGfxGetWindowWidth();
  fonts->height = VXGfxGetWindowHeight();
}

bool ScreenFontsStale(const ScreenFonts* fonts)
{
  return VXGfxGetWindowWidth() != fonts->width || VXGfxGetWindowHeight() != fonts->height;
}
