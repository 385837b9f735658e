#include "play/PauseMenu.h"

#include <cstdio>

#include "audio/Settings.h"
#include "engine/GameStateManager.h"
#include "engine/VXDebug.h"
#include "engine/VXGfxText.h"
#include "engine/VXGraphics.h"
#include "engine/VXInput.h"
#include "objects/Palette.h"
#include "play/Scoring.h"
#include "ui/TextUnits.h"

bool gPaused = false;
bool gResuming = false;
bool gResumeCountdown = false;
float gResumeTimer = 0.0f;
bool gControlsShown = false;
int gPauseMenuItem = 0;
float gControlsBlinkTimer = 0.0f;
bool gControlsBlinkOn = false;
static bool sReadyPromptShown = false;  // "Are You Ready?" was printed by the last draw

// Indexed by gPauseMenuItem, so the values must keep the order of the ITEM_ values below.
const float PAUSE_CURSOR_Y[PAUSE_MENU_ITEM_NUM] = {12.0f, 6.0f, 0.0f, -6.0f, -13.0f, -19.0f};

static const float PARKED_X = -300.0f;

enum
{
  ITEM_RESUME,
  ITEM_RESTART,
  ITEM_VOLUME,
  ITEM_GUIDELINE,
  ITEM_HOW_TO_PLAY,
  ITEM_LEVEL_SELECT,
};

void UpdatePauseMenu(GameObjectInstance* cursor, GameObjectInstance* panel)
{
  // On the controls page this press also brings the cursor back, and PlayDrawPauseOverlay closes
  // the page on the same press.
  if (VXInputCheckTriggered(VK_ESCAPE)) {
    // During the countdown Escape keeps the game paused without bringing the menu back.
    if (!gResuming) cursor->pos.x = panel->pos.x = 0.0f;
    gPaused = true;
  }
  if (gPaused) {
    // Going up adds 5 rather than taking 1, so item 0 wraps to (0 + 6 - 1) % 6 = 5 and never turns
    // negative.
    if (VXInputCheckTriggered(VK_DOWN))
      gPauseMenuItem = (gPauseMenuItem + 1) % PAUSE_MENU_ITEM_NUM;
    else if (VXInputCheckTriggered(VK_UP))
      gPauseMenuItem = (gPauseMenuItem + PAUSE_MENU_ITEM_NUM - 1) % PAUSE_MENU_ITEM_NUM;
  }
  cursor->pos.y = PAUSE_CURSOR_Y[gPauseMenuItem];

  if (gPaused && VXInputCheckTriggered(VK_RETURN)) {
    switch (gPauseMenuItem) {
      case ITEM_RESUME:
        // gPaused stays true, so the field is still held until UpdateResume ends the pause.
        gResuming = true;
        cursor->pos.x = panel->pos.x = PARKED_X;
        gControlsShown = false;
        return;
      case ITEM_RESTART:
        gGameStateNext = STATE_RESTART;
        gPauseMenuItem = 0;
        return;
      case ITEM_HOW_TO_PLAY:
        // Parks the cursor alone; the panel stays as the ground behind the controls text.
        cursor->pos.x = -500.0f;
        gControlsShown = true;
        gPauseMenuItem = 0;  // so that Enter on the controls page resumes
        return;
      case ITEM_LEVEL_SELECT:
        gGameStateNext = STATE_LEVEL_SELECT;
        gPauseMenuItem = 0;
        return;
      default:
        break;
    }
  }
  if (gPaused) {
    // Volume and guideline change with Left and Right while selected; no Enter needed.
    if (gPauseMenuItem == ITEM_VOLUME) SettingsAdjustVolume();
    // Each arrow stands for a fixed state, so pressing it twice changes nothing more.
    if (gPauseMenuItem == ITEM_GUIDELINE) {
      if (VXInputCheckTriggered(VK_RIGHT)) gGuidelineOn = false;
      if (VXInputCheckTriggered(VK_LEFT)) gGuidelineOn = true;
    }
  }
}

int UpdateResumeCountdown()
{
  // The countdown runs while the game is paused, so it needs its own timer: the play clocks stand
  // still then.
  gResumeTimer += gFrameTime;
  const float t = gResumeTimer;
  if (t < 1.0f) return 3;
  if (t > 1.0f && t < 2.0f) return 2;
  if (t > 2.0f && t < 3.0f) return 1;
  if (t > 3.0f) {
    // Back to zero so that the next resume counts from 3 again.
    gResumeTimer = 0.0f;
    gResuming = gPaused = false;
  }
  return 0;  // also at exactly 1, 2 and 3 s
}

// The digits were placed at pixel (360, 270) of an 800x600 window: that point of the field
// (text units 36, 27) at every size and shape.
int ResumeDigitX() { return TextUnitX(36); }
int ResumeDigitY() { return TextUnitY(27); }

void UpdateResume(const PlayFonts* fonts)
{
  if (!gResuming) {
    gLastJudgement = JUDGEMENT_CLEARED;  // no judgement text under the menu
    return;
  }
  // Without an armed countdown the pause ends at the first draw after Enter.
  if (!gResumeCountdown) {
    gResuming = gPaused = false;
    return;
  }
  const int digit = UpdateResumeCountdown();
  if (digit > 0) {
    const char text[2] = {(char)('0' + digit), '\0'};
    VXGfxPrint(ResumeDigitX(), ResumeDigitY(), COLOUR_LIME, text, fonts->font[PLAY_FONT_HUD]);
  }
}

static void Print(double x, double y, const char* text, const PlayFonts* fonts)
{
  PrintAt(x, y, COLOUR_WHITE, text, fonts->font[PLAY_FONT_MENU]);
}

void DrawPauseMenu(const PlayFonts* fonts)
{
  char text[256];
  Print(35, 15, "GAME PAUSE", fonts);
  Print(35, 17, "--------------------", fonts);
  Print(37, 23, "Resume", fonts);
  Print(37.5, 26, "Restart", fonts);
  std::snprintf(text, sizeof text, "Volume Level: %d", gVolumeLevel);
  Print(33.5, 29, text, fonts);
  if (gGuidelineOn)
    Print(35, 32, "Guideline On", fonts);
  else
    Print(34.5, 32, "Guideline Off", fonts);
  Print(35, 35.5, "How to Play", fonts);
  Print(31, 38.5, "Return to Level Selection", fonts);
}

void DrawControlsScreen(const PlayFonts* fonts)
{
  Print(35, 15, "GAME CONTROLS", fonts);
  Print(35, 17, "--------------------------", fonts);
  Print(35, 23, "Level 01: A S D ", fonts);
  Print(35, 25, "Level 02: S D J K ", fonts);
  Print(35, 27, "Level 03: A S D J K L ", fonts);
  // PlayFrameStart feeds this timer even with the page closed, so the first draw of the page often
  // flips the prompt straight away.
  if (gControlsBlinkTimer > 0.5f) {
    gControlsBlinkTimer = 0.0f;
    gControlsBlinkOn = !gControlsBlinkOn;
  }
  if (gControlsBlinkOn) Print(33, 35, "Enter to Return to Game", fonts);
}

void DrawReadyPrompt(VXGfxFont* font, double clock, bool pauseOverlayShown)
{
  sReadyPromptShown = false;
  if (!(clock > 0.0 && clock < 3.0)) return;
  if (gPaused) {
    if (!(clock < 1.0)) return;
    // Paused this early, the player gets a countdown on every later resume of this play.
    gResumeCountdown = true;
    // It would run through the pause menu's lines; it comes back with the countdown.
    if (pauseOverlayShown) return;
  }
  VXGfxPrint(TextWholeUnitX(36), TextWholeUnitY(30), COLOUR_LIME, "Are You Ready?", font);
  sReadyPromptShown = true;
}

VX_DEBUG_REGISTER
{
  VXDebugRegisterVar("gPaused", &gPaused);
  VXDebugRegisterVar("gResuming", &gResuming);
  VXDebugRegisterVar("gResumeCountdown", &gResumeCountdown);
  VXDebugRegisterVar("gResumeTimer", &gResumeTimer);
  VXDebugRegisterVar("gControlsShown", &gControlsShown);
  VXDebugRegisterVar("gPauseMenuItem", &gPauseMenuItem);
  VXDebugRegisterVar("gControlsBlinkTimer", &gControlsBlinkTimer);
  VXDebugRegisterVar("gControlsBlinkOn", &gControlsBlinkOn);
  VXDebugRegisterVar("hud.readyPrompt", &sReadyPromptShown);
}
