#include "play/PlayHud.h"

#include <cstdio>

#include "engine/GameStateManager.h"
#include "engine/VXGfxText.h"
#include "engine/VXGraphics.h"
#include "play/PauseMenu.h"
#include "play/Scoring.h"

static const uint32_t WHITE = 0xFFFFFFFF;
static const uint32_t LIME = 0xFFCCFF00;
static const char* const kKeyLetters[6] = {"A", "S", "D", "J", "K", "L"};

int PlayTextX(double x) { return (int)((double)(VXGfxGetWindowWidth() / gVXWorldMaxX) * x); }
int PlayTextY(double y) { return (int)((double)(VXGfxGetWindowHeight() / gVXWorldMaxY) * y); }
int PlayWholeTextX(int x) { return VXGfxGetWindowWidth() / (int)gVXWorldMaxX * x; }
int PlayWholeTextY(int y) { return VXGfxGetWindowHeight() / (int)gVXWorldMaxY * y; }

void LevelFreeFonts(PlayFonts* fonts)
{
  VXGfxFreeFont(fonts->hud);
  VXGfxFreeFont(fonts->menu);
  VXGfxFreeFont(fonts->judgement);
  fonts->hud = fonts->menu = fonts->judgement = nullptr;
}

void LevelCreateFonts(PlayFonts* fonts)
{
  LevelFreeFonts(fonts);
  const int w = VXGfxGetWindowWidth(), h = VXGfxGetWindowHeight();
  const int height = (int)(h / gVXWorldMaxY * 2);
  const unsigned width = (unsigned)(int)(w / gVXWorldMaxX);
  fonts->hud = VXGfxCreateFont(height, width, 30, false, "Aharoni");
  fonts->menu = VXGfxCreateFont(height, width, 30, false, "Aharoni");
  fonts->judgement = VXGfxCreateFont(height, width, 100, true, "Bodoni MT Black");
  fonts->width = w;
  fonts->height = h;
}

bool PlayFontsStale(const PlayFonts* fonts)
{
  return VXGfxGetWindowWidth() != fonts->width || VXGfxGetWindowHeight() != fonts->height;
}

void PlayRollScore()
{
  // The figure climbs at 60 points a second and may pass the score by one frame's worth.
  if ((float)gScore > gScoreShown) gScoreShown += gFrameTime * 60.0f;
}

void DrawPlayHud(const PlayFonts* fonts)
{
  char text[256];
  const int level = gLevel1Played ? 1 : gLevel2Played ? 2 : gLevel3Played ? 3 : 0;

  PlayRollScore();
  std::snprintf(text, sizeof text, "Score: %d", (int)gScoreShown);
  VXGfxPrint(PlayTextX(70), PlayTextY(53.5), WHITE, text, fonts->hud);

  // Half a second after each hit, rising by five pixels meanwhile.
  gComboTextTimer -= gFrameTime;
  if (gComboTextTimer > 0.0f && gCombo != 0) {
    std::snprintf(text, sizeof text, "Combo %d", (int)gCombo);
    const int y = (int)((double)(VXGfxGetWindowHeight() / gVXWorldMaxY) * 20.5 + gComboTextTimer * 10.0);
    VXGfxPrint(PlayTextX(38), y, WHITE, text, fonts->hud);
  }

  if (level > 0)
    std::snprintf(text, sizeof text, "Level %d", level);
  else
    std::snprintf(text, sizeof text, "Tutorial");
  VXGfxPrint(PlayTextX(5), PlayTextY(53.5), WHITE, text, fonts->hud);
}

void DrawJudgementText(const PlayFonts* fonts)
{
  const int y = PlayWholeTextY(30);
  switch (gLastJudgement) {
    case 1:
      VXGfxPrint(PlayWholeTextX(40), y, 0xFF0099FF, "Good", fonts->judgement);
      break;
    case 2:
    case 3:
      VXGfxPrint(PlayWholeTextX(38), y, LIME, " Perfect", fonts->judgement);
      break;
    case 4:
      VXGfxPrint(PlayWholeTextX(40), y, 0xFFFF0000, "Miss", fonts->judgement);
      break;
    default:
      break;
  }
}

void DrawReadyPrompt(VXGfxFont* font, double clock)
{
  if (!(clock > 0.0 && clock < 3.0)) return;
  if (!gPaused) {
    VXGfxPrint(PlayWholeTextX(36), PlayWholeTextY(30), LIME, "Are You Ready?", font);
  } else if (clock < 1.0) {
    // Paused this early, the player gets a countdown on every later resume of this play.
    VXGfxPrint(PlayWholeTextX(36), PlayWholeTextY(30), LIME, "Are You Ready?", font);
    gResumeCountdown = true;
  }
}

void DrawLaneLetters(const PlayFonts* fonts, int laneCount, const int* keys, const float* letterX)
{
  for (int i = 0; i < laneCount; ++i)
    VXGfxPrint(PlayTextX(letterX[i]), PlayTextY(53.5), WHITE, kKeyLetters[keys[i]], fonts->hud);
}
