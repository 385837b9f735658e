// The level selection: the three levels with their songs and a line back to the main menu.
// The selected level's song plays as a preview from its start, with a live 64-bar spectrum
// beside its line; Enter sets that level's played flag and starts it (or returns to the menu).
#pragma once

#include <cstdint>

void LevelSelectLoad();
void LevelSelectInit();
void LevelSelectUpdate();
void LevelSelectDraw();
void LevelSelectFree();
void LevelSelectUnload();
void LevelSelectCreateFonts();  // frees, remakes the three fonts for the client size, records it
// Done once before the first visit, in an idle frame of another screen: the screen's fonts
// are made and their fixed lines' glyphs drawn, then left for its Load to take up again.
void LevelSelectPrepare();

constexpr int LEVEL_SELECT_LINE_NUM = 4;  // three levels and "Return to Main Menu"
constexpr int LEVEL_SELECT_LINE_RETURN = 3;
constexpr int SPECTRUM_BAR_NUM = 64;

// One bar of the spectrum in world units, with its four corner colours (ARGB).
struct SpectrumBar
{
  float x0, x1, bottom, top;
  uint32_t bottomLeft, bottomRight, topRight, topLeft;
};

// The bar of band 0 .. 63 for a spectrum value 0 .. 1, standing on the base line base.
SpectrumBar SpectrumBarFor(int band, float value, float base);
// The base line of the bars beside the selected line; far outside the view for line 3.
float SpectrumBaseY(int line);
