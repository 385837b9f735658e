// Text units: the grid that menus and the HUD place their texts on. Text (u, v) is world
// (2u - 80, 60 - 2v), mapped to the client as the art is, so every text keeps its place on its
// art at every window size and shape.
#pragma once

#include <cstdint>

struct VXGfxFont;

// Half the width of the field the art is made for, in world units (x -80 to 80).
constexpr double TEXT_FIELD_HALF_WIDTH = 80.0;

// Pixel (trunc(L + W / maxX * x), trunc(H / maxY * y)) of the client area, W x H, with L the
// pixel where world x -80 lands (0 whenever the world is 160 wide, as at 4:3).
int TextUnitX(double x);
int TextUnitY(double y);
// Whole text units: integer pixels per unit first (the play prompts and judgements).
int TextWholeUnitX(int x);
int TextWholeUnitY(int y);
void PrintAt(double x, double y, uint32_t colour, const char* text, VXGfxFont* font);
