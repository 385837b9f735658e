// Fonts made from a table for the current client size: each font's face and its size in text
// units, the set of them a screen or a play state keeps, and whether the window has changed
// size since they were made.
#pragma once

struct VXGfxFont;

// One font of a screen: its face and its size in text units (height, average width).
struct ScreenFontSpec
{
  const char* face;
  double heightUnits;
  double widthUnits;
  unsigned weight;
  bool italic;
};

constexpr int SCREEN_FONT_NUM_MAX = 4;

// A screen's fonts and the client size they were made for.
struct ScreenFonts
{
  VXGfxFont* font[SCREEN_FONT_NUM_MAX];
  int width, height;
};

VXGfxFont* ScreenFontCreate(const ScreenFontSpec& spec);  // sized for the current client size
// Frees the fonts, makes count fonts from specs for the current client size, records it.
void ScreenFontsCreate(ScreenFonts* fonts, const ScreenFontSpec* specs, int count);
void ScreenFontsFree(ScreenFonts* fonts);
bool ScreenFontsStale(const ScreenFonts* fonts);  // the client size changed since they were made
