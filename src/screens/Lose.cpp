/*
 * Shows the result of a lost level for a limited time and picks the next state. Load zeroes the
 * clock and makes the fonts, Update advances the clock and reads the keys, and Draw only prints.
 * The fonts are all it owns, so Init and Free are empty and Unload frees them.
 */
#include "screens/Lose.h"

#include "engine/GameStateManager.h"
#include "engine/VXDebug.h"
#include "engine/VXInput.h"
#include "objects/Palette.h"
#include "screens/ResultText.h"
#include "ui/ScreenFonts.h"
#include "ui/TextUnits.h"

static float sLoseTimer = 0.0f;
static ScreenFonts sLoseFonts;

enum
{
  FONT_TITLE,
  FONT_SUBTITLE,
  FONT_TEXT,
  FONT_NUM
};
static const ScreenFontSpec LOSE_FONTS[FONT_NUM] = {
    {"Bodoni MT Black", 5.0, 3.0, 30, false},
    {"Aharoni", 4.0, 2.0, 30, false},
    {"Aharoni", 2.0, 1.0, 30, false},
};

static const float LOSE_SCREEN_TIME = 5.0f;

void LoseCreateFonts() { ScreenFontsCreate(&sLoseFonts, LOSE_FONTS, FONT_NUM); }

// The screen is never restarted, so its Load runs at every entry and starts the clock.
void LoseLoad()
{
  sLoseTimer = 0.0f;
  LoseCreateFonts();
}

void LoseInit() {}

void LoseUpdate()
{
  if (ScreenFontsStale(&sLoseFonts)) LoseCreateFonts();
  sLoseTimer += gFrameTime;
  // Later tests overwrite earlier ones: at 4.99 s a 0.02 s frame gives 5.01 and asks for the level
  // selection, yet R in that frame still replays, and Backspace beats both.
  if (sLoseTimer > LOSE_SCREEN_TIME) gGameStateNext = STATE_LEVEL_SELECT;
  if (VXInputCheckTriggered('R')) gGameStateNext = gGameStatePrev;
  if (VXInputCheckTriggered(VK_BACK)) gGameStateNext = STATE_LEVEL_SELECT;
}

void LoseDraw()
{
  PrintAt(27, 5, COLOUR_LIME, "You Lose!", sLoseFonts.font[FONT_TITLE]);
  PrintAt(25, 10, COLOUR_WHITE, "Never Give it Up!", sLoseFonts.font[FONT_SUBTITLE]);
  ResultTextDraw(sLoseFonts.font[FONT_TEXT]);
}

void LoseFree() {}

void LoseUnload() { ScreenFontsFree(&sLoseFonts); }

VX_DEBUG_REGISTER { VXDebugRegisterVar("sLoseTimer", &sLoseTimer); }
