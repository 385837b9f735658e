#include "play/PlayHud.h"

#include <cstdio>

#include "engine/GameStateManager.h"
#include "engine/VXDebug.h"
#include "engine/VXGfxText.h"
#include "engine/VXGraphics.h"
#include "objects/Palette.h"
#include "play/Scoring.h"
#include "ui/TextUnits.h"

static const char* const kKeyLetters[6] = {"A", "S", "D", "J", "K", "L"};

static const ScreenFontSpec PLAY_FONT_SPECS[PLAY_FONT_NUM] = {
    {"Aharoni", 2, 1, 30, false},
    {"Aharoni", 2, 1, 30, false},
    {"Bodoni MT Black", 2, 1, 100, true},
};

void LevelFreeFonts(PlayFonts* fonts) { ScreenFontsFree(fonts); }
void LevelCreateFonts(PlayFonts* fonts) { ScreenFontsCreate(fonts, PLAY_FONT_SPECS, PLAY_FONT_NUM); }
bool PlayFontsStale(const PlayFonts* fonts) { return ScreenFontsStale(fonts); }

void PlayRollScore()
{
  // The figure climbs at 60 points a second and may pass the score by one frame's worth.
  if ((float)gScore > gScoreShown) gScoreShown += gFrameTime * 60.0f;
}

void DrawPlayHud(const PlayFonts* fonts, bool comboShown)
{
  char text[256];
  const int level = PlayedLevel();

  PlayRollScore();
  std::snprintf(text, sizeof text, "Score: %d", (int)gScoreShown);
  // Far enough from the right edge for a four-digit score at every size (at 70 a
  // three-digit one was cut off), and clear of the rightmost lane letter at 61.
  VXGfxPrint(TextUnitX(66), TextUnitY(53.5), COLOUR_WHITE, text, fonts->font[PLAY_FONT_HUD]);

  // Half a second after each hit, rising by five pixels meanwhile.
  gComboTextTimer -= gFrameTime;
  if (comboShown && gComboTextTimer > 0.0f && gCombo != 0) {
    std::snprintf(text, sizeof text, "Combo %d", (int)gCombo);
    const int y = (int)((double)(VXGfxGetWindowHeight() / gVXWorldMaxY) * 20.5 + gComboTextTimer * 10.0);
    VXGfxPrint(TextUnitX(38), y, COLOUR_WHITE, text, fonts->font[PLAY_FONT_HUD]);
  }

  if (level > 0)
    std::snprintf(text, sizeof text, "Level %d", level);
  else
    std::snprintf(text, sizeof text, "Tutorial");
  VXGfxPrint(TextUnitX(5), TextUnitY(53.5), COLOUR_WHITE, text, fonts->font[PLAY_FONT_HUD]);
}

void DrawJudgementText(const PlayFonts* fonts)
{
  const int y = TextWholeUnitY(30);
  switch (gLastJudgement) {
    case JUDGEMENT_GOOD:
      VXGfxPrint(TextWholeUnitX(40), y, COLOUR_SKY, "Good", fonts->font[PLAY_FONT_JUDGEMENT]);
      break;
    case JUDGEMENT_PERFECT:
    case JUDGEMENT_DEEP:
      VXGfxPrint(TextWholeUnitX(38), y, COLOUR_LIME, " Perfect", fonts->font[PLAY_FONT_JUDGEMENT]);
      break;
    case JUDGEMENT_MISS:
      VXGfxPrint(TextWholeUnitX(40), y, COLOUR_RED, "Miss", fonts->font[PLAY_FONT_JUDGEMENT]);
      break;
    default:
      break;
  }
}

void DrawLaneLetters(const PlayFonts* fonts, int laneCount, const int* keys, const float* letterX)
{
  for (int i = 0; i < laneCount; ++i)
    VXGfxPrint(TextUnitX(letterX[i]), TextUnitY(53.5), COLOUR_WHITE, kKeyLetters[keys[i]],
               fonts->font[PLAY_FONT_HUD]);
}

VX_DEBUG_REGISTER
{
  VXDebugRegisterGetter("hud.level", [](double* out) { return *out = PlayedLevel(), true; });
}
