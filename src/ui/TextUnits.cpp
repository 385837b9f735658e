#include "ui/TextUnits.h"

#include "engine/VXGfxText.h"
#include "engine/VXGraphics.h"

// The art is made for a field 160 world units wide (x -80 to 80). In a wider window the world
// shows more on both sides and that field stays in the middle, so the text grid starts where
// world x -80 lands; at 4:3, whatever the window's size, that is the client's left edge.
static double FieldLeftPixel(double width)
{
  return width * 0.5 * (1.0 - TEXT_FIELD_HALF_WIDTH / gVXWorldMaxX);
}

int TextUnitX(double x)
{
  const int width = VXGfxGetWindowWidth();
  return (int)(FieldLeftPixel(width) + (double)(width / gVXWorldMaxX) * x);
}
int TextUnitY(double y) { return (int)((double)(VXGfxGetWindowHeight() / gVXWorldMaxY) * y); }
int TextWholeUnitX(int x)
{
  const int width = VXGfxGetWindowWidth();
  return (int)FieldLeftPixel(width) + width / (int)gVXWorldMaxX * x;
}
int TextWholeUnitY(int y) { return VXGfxGetWindowHeight() / (int)gVXWorldMaxY * y; }

void PrintAt(double x, double y, uint32_t colour, const char* text, VXGfxFont* font)
{
  VXGfxPrint(TextUnitX(x), TextUnitY(y), colour, text, font);
}
