// The result lines that the win and lose screens share: the run's best combo and score, the
// blinking "R to Replay" and "Backspace to Return", drawn with the screen's text font.
#pragma once

#include <cstddef>
#include <cstdint>

struct VXGfxFont;

// "Combo : N" and "Score : N", the unsigned values printed as they are.
void ResultComboLine(char* text, size_t size, uint32_t maxCombo);
void ResultScoreLine(char* text, size_t size, uint32_t score);
// Advances the shared text blink and prints the lines from gMaxCombo and gScore.
void ResultTextDraw(VXGfxFont* font);
