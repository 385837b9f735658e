/*
 * Formats the combo and score into one reused buffer and prints them with the two key hints.
 */
#include "screens/ResultText.h"

#include <cstdio>

#include "objects/Palette.h"
#include "play/PlayResults.h"
#include "ui/Blink.h"
#include "ui/TextUnits.h"

void ResultComboLine(char* text, size_t size, uint32_t maxCombo)
{
  std::snprintf(text, size, "Combo : %u", (unsigned)maxCombo);
}

void ResultScoreLine(char* text, size_t size, uint32_t score)
{
  std::snprintf(text, size, "Score : %u", (unsigned)score);
}

void ResultTextDraw(VXGfxFont* font)
{
  char text[1024];
  // This moves the shared timer on by a frame, so a second call in one frame would make the hint
  // blink faster.
  const bool replayShown = TextBlinkAdvance();
  ResultComboLine(text, sizeof text, gMaxCombo);
  PrintAt(36, 20, COLOUR_WHITE, text, font);
  ResultScoreLine(text, sizeof text, gScore);
  PrintAt(36, 26, COLOUR_WHITE, text, font);
  if (replayShown) PrintAt(35, 32, COLOUR_WHITE, "R to Replay", font);
  PrintAt(31.5, 38, COLOUR_WHITE, "Backspace to Return", font);
}
