// Text units: the grid that menus and the HUD place their texts on. A unit is a fixed share of
// the client area, so every text keeps its place at every window size.
#pragma once

#include <cstdint>

struct VXGfxFont;

// Pixel (trunc(W / maxX * x), trunc(H / maxY * y)) of the client area, W x H.
int TextUnitX(double x);
int TextUnitY(double y);
// Whole text units: integer pixels per unit first (the play prompts and judgements).
int TextWholeUnitX(int x);
int TextWholeUnitY(int y);
void PrintAt(double x, double y, uint32_t colour, const char* text, VXGfxFont* font);
