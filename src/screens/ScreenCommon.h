// What the front-end screens (and the play pages) share: text-unit placement, fonts made from
// a table for the current client size, the blink of hints and prompts, and the text blink the
// result screens, the tutorial's lose page and the high-score table share.
#pragma once

#include <cstdint>

struct VXGfxFont;
struct GameObjectInstance;

// Text units: pixel (trunc(W / maxX * x), trunc(H / maxY * y)) of the client area, W x H.
int TextUnitX(double x);
int TextUnitY(double y);
// Whole text units: integer pixels per unit first (the play prompts and judgements).
int TextWholeUnitX(int x);
int TextWholeUnitY(int y);
void PrintAt(double x, double y, uint32_t colour, const char* text, VXGfxFont* font);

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

// A blink phase that flips once its timer passes halfPeriod (the timer restarts at 0);
// returns the phase after the step. The caller advances the timer where its screen does.
bool BlinkStep(float* timer, bool* on, float halfPeriod);

// The text blink shared by the result screens, the tutorial's lose page and the high-score
// table: one timer and phase for all of them, advanced by whoever draws, never reset.
extern float sTextBlinkTimer;
extern bool sTextBlinkOn;
bool TextBlinkAdvance();  // adds gFrameTime, flips past 0.2 s, returns the phase

// An instance of an object type in a screen's pool as the screens place them: scale 10, no
// velocity, direction 0, at world (x, y). Null when the pool is full.
GameObjectInstance* ScreenInstanceCreate(GameObjectInstance* pool, int count, int type, float x, float y);
