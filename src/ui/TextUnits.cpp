/*
 * Converts text units to pixels at the window's current size.
 */
#include "ui/TextUnits.h"

#include "engine/VXGfxText.h"
#include "engine/VXGraphics.h"

int TextUnitX(double x) { return (int)((double)(VXGfxGetWindowWidth() / gVXWorldMaxX) * x); }
int TextUnitY(double y) { return (int)((double)(VXGfxGetWindowHeight() / gVXWorldMaxY) * y); }
// Division truncates first: with width 1000 and maximum 64, x = 10 gives 15 * 10 = 150, where
// TextUnitX gives 156.
int TextWholeUnitX(int x) { return VXGfxGetWindowWidth() / (int)gVXWorldMaxX * x; }
int TextWholeUnitY(int y) { return VXGfxGetWindowHeight() / (int)gVXWorldMaxY * y; }

void PrintAt(double x, double y, uint32_t colour, const char* text, VXGfxFont* font)
{
  VXGfxPrint(TextUnitX(x), TextUnitY(y), colour, text, font);
}
