#include "screens/MainMenu.h"

#include <algorithm>
#include <cstring>

#include "audio/MenuTones.h"
#include "audio/Settings.h"
#include "audio/SoundSystem.h"
#include "engine/GameStateManager.h"
#include "engine/VXDebug.h"
#include "engine/VXGfxText.h"
#include "engine/VXGraphics.h"
#include "engine/VXInput.h"
#include "engine/VXMath.h"
#include "objects/CreateObjects.h"
#include "objects/Emitter.h"
#include "objects/GameObjectInstance.h"
#include "objects/ObjectTypes.h"
#include "objects/Palette.h"
#include "play/LevelTable.h"
#include "screens/ScreenParticles.h"
#include "ui/Blink.h"
#include "ui/ScreenKit.h"
#include "ui/TextUnits.h"

enum
{
  ITEM_START,
  ITEM_TUTORIAL,
  ITEM_OPTIONS,
  ITEM_HIGHSCORE,
  ITEM_CREDITS,
  ITEM_EXIT,
};

// Kept for the whole run: coming back shows the line that was left selected.
static int sMainMenuItem = ITEM_START;
static bool sQuitDialogOpen = false;
static bool sQuitYes = false;
static int sQuitSlide = 0;           // pixels the question has slid left
static float sQuitSlideTime = 0.0f;  // seconds since the question started sliding
static float sMainMenuBlinkTimer = 0.0f;
static bool sMainMenuBlinkOn = false;

static Sound sMainMenuTones[MENU_TONE_NUM];

enum
{
  FONT_TITLE,
  FONT_SUBTITLE,
  FONT_MENU,
  FONT_NUM
};
static const ScreenFontSpec MAIN_MENU_FONTS[FONT_NUM] = {
    {"Bodoni MT Black", 5, 3, 30, false},
    {"Aharoni", 4, 2, 30, false},
    {"Aharoni", 3, 2, 30, false},
};

static ScreenKit sMainMenuKit;
static GameObjectInstance* sFooter[MAIN_MENU_ITEM_NUM];
static GameObjectInstance* sHighlight[MAIN_MENU_ITEM_NUM];
static GameObjectInstance* sQuitBox;
static GameObjectInstance* sQuitCursor;

static EmitterPool sMainMenuEmitters;
static EmitterPoolRegistrar sMainMenuEmittersReg(&sMainMenuEmitters);

static const int FOOTER_TYPE[MAIN_MENU_ITEM_NUM] = {
    TYPE_MENU_FOOTER_START,     TYPE_MENU_FOOTER_TUTORIAL, TYPE_MENU_FOOTER_OPTIONS,
    TYPE_MENU_FOOTER_HIGHSCORE, TYPE_MENU_FOOTER_CREDITS,  TYPE_MENU_FOOTER_EXIT,
};
static const int HIGHLIGHT_TYPE[MAIN_MENU_ITEM_NUM] = {
    TYPE_MENU_HIGHLIGHT_START,     TYPE_MENU_HIGHLIGHT_TUTORIAL, TYPE_MENU_HIGHLIGHT_OPTIONS,
    TYPE_MENU_HIGHLIGHT_HIGHSCORE, TYPE_MENU_HIGHLIGHT_CREDITS,  TYPE_MENU_HIGHLIGHT_EXIT,
};
// The middle of each line's text, in world units.
static const float HIGHLIGHT_Y[MAIN_MENU_ITEM_NUM] = {6.0f, -2.0f, -10.0f, -17.0f, -25.0f, -33.0f};

struct MenuLine
{
  const char* text;
  float x, y;  // text units
};
static const MenuLine MENU_LINES[MAIN_MENU_ITEM_NUM] = {
    {"Start", 36, 25.5f},  {"Tutorial", 33.5f, 29.5f}, {"Options", 34, 33.5f},
    {"Highscore", 31, 37}, {"Credits", 34, 41},        {"Exit", 37, 45},
};
static const int STATE_OF_LINE[ITEM_EXIT] = {STATE_LEVEL_SELECT, STATE_TUTORIAL, STATE_OPTIONS,
                                             STATE_HIGHSCORE, STATE_CREDITS};

static const float PI = 3.1415927f;
static const float FOOTER_X = 11.0f, FOOTER_Y = -60.0f;
static const float PARKED = 100.0f;  // highlights park above the screen, footers below
static const float QUIT_PARKED = 300.0f;
static const float QUIT_CURSOR_X = 23.0f, QUIT_CURSOR_Y = -5.0f;
// The question starts at text x 35 and slides 23 units left into its place, easing out, in
// the same time at every frame rate and size; until then it is cut at the box's inner frame
// (world x -63.5 to 71.5 with the box at x 0), so none of it shows outside the box.
static const double QUIT_TEXT_X = 35.0, QUIT_TEXT_Y = 25.0, QUIT_SLIDE_UNITS = 23.0;
static const float QUIT_SLIDE_SECONDS = 0.6f;
static const double QUIT_BOX_INNER_LEFT_U = 8.25, QUIT_BOX_INNER_RIGHT_U = 75.75;  // text units
static const float TONE_SHARE = 0.25f;  // the menu's tones are a quarter of the music's volume

void MainMenuCreateFonts() { ScreenKitLoadFonts(&sMainMenuKit, MAIN_MENU_FONTS, FONT_NUM); }

static float Rand() { return VXRandFloat(); }

// Four waves of six emitters rising from y -25, three either side of the centre; each wave
// takes one colour row and one speed. A slow burst widens the first emitter of each wave.
static void FireBurst(bool fast)
{
  static const float X[6] = {-40.0f, -50.0f, -60.0f, 40.0f, 50.0f, 60.0f};
  for (int wave = 0; wave < 4; ++wave) {
    const int row = (int)(5.0f * Rand());
    const float speed = fast ? 30.0f + 40.0f * Rand() : 10.0f + 20.0f * Rand();
    for (int k = 0; k < 6; ++k) {
      RowEmitter e;
      const float u = Rand();
      e.pos = {X[k] + (X[k] < 0.0f ? -2.0f : 2.0f) * u, -25.0f};
      const float spread = (!fast && k == 0) ? 1.0f : 0.6f;
      e.dir = PI / 2.0f + (Rand() - 0.5f) * spread;
      e.life = 0.25f + 0.5f * Rand();
      e.duration = 0.75f * Rand();
      e.vel = {0.0f, 0.0f};
      e.drift = {0.0f, speed};
      EmitterCreateRow(&sMainMenuEmitters, e, row);
    }
  }
}

// Two thin streams rising at the sides in the colours of the selected line.
static void StartSideStreams()
{
  for (int side = 0; side < 2; ++side) {
    RowEmitter e;
    const float u = Rand();
    e.pos = {side == 0 ? 50.0f + 2.0f * u : 2.0f * u - 50.0f, -25.0f};
    e.dir = PI / 2.0f + (Rand() - 0.5f) * 0.6f;
    e.life = 0.25f + 0.5f * Rand();
    e.duration = 0.75f * Rand();
    const float a = Rand();
    const float b = Rand();
    e.vel = {VXSin(2.0f * PI * a), VXCos(2.0f * PI * b)};
    e.drift = {0.0f, 30.0f + 40.0f * Rand()};
    EmitterCreateRow(&sMainMenuEmitters, e, sMainMenuItem);
  }
}

static void PlayTone()
{
  if (!gSoundOn) return;
  const Channel tone = SoundPlay(sMainMenuTones[sMainMenuItem]);
  ChannelSetVolume(tone, gSoundVolume * TONE_SHARE);
}

static void PlaceLineObjects()
{
  for (int line = 0; line < MAIN_MENU_ITEM_NUM; ++line) {
    const bool selected = line == sMainMenuItem;
    if (sHighlight[line]) sHighlight[line]->pos.y = selected ? HIGHLIGHT_Y[line] : PARKED;
    if (sFooter[line]) sFooter[line]->pos.y = selected ? FOOTER_Y : -PARKED;
  }
}

static void CloseQuitDialog()
{
  sQuitCursor->pos.y = QUIT_PARKED;
  sQuitBox->pos.x = QUIT_PARKED;
  sQuitDialogOpen = false;
  sMainMenuItem = ITEM_START;
  sQuitSlide = 0;
  sQuitSlideTime = 0.0f;
}

// Pixels left of its start after t seconds of sliding: fast at first, settled at the end.
static int QuitSlidePixels(float t)
{
  const double left = 1.0 - std::min(1.0, (double)t / QUIT_SLIDE_SECONDS);
  const double eased = 1.0 - left * left * left;
  return -(int)(TextUnitX(QUIT_TEXT_X) - TextUnitX(QUIT_TEXT_X - QUIT_SLIDE_UNITS * eased));
}

// The question and its answers are printed here, before the draw pass, as the dialog runs.
static void UpdateQuitDialog()
{
  sQuitCursor->pos.y = QUIT_CURSOR_Y;
  if (VXInputCheckTriggered(VK_UP) || VXInputCheckTriggered(VK_DOWN)) sMainMenuItem = ITEM_EXIT;
  if (VXInputCheckTriggered(VK_LEFT))
    sQuitYes = false;
  else if (VXInputCheckTriggered(VK_RIGHT))
    sQuitYes = true;
  if (sQuitYes && VXInputCheckTriggered(VK_RETURN)) gGameStateNext = STATE_QUIT;
  if (!sQuitYes && VXInputCheckTriggered(VK_RETURN)) {
    // Closed: neither the slide nor a last print of the question, so the next opening
    // starts the question from its place.
    CloseQuitDialog();
    return;
  }
  sQuitCursor->pos.x = sQuitYes ? QUIT_CURSOR_X : -QUIT_CURSOR_X;

  sQuitSlideTime += gFrameTime;
  sQuitSlide = QuitSlidePixels(sQuitSlideTime);
  VXGfxFont* font = sMainMenuKit.fonts.font[FONT_MENU];
  VXGfxPrintClipped(TextUnitX(QUIT_TEXT_X) + sQuitSlide, TextUnitY(QUIT_TEXT_Y),
                    TextUnitX(QUIT_BOX_INNER_RIGHT_U), COLOUR_WHITE, "Are you sure you want to quit?", font);
  PrintAt(28, 31, COLOUR_WHITE, "No", font);
  PrintAt(50, 31, COLOUR_WHITE, "Yes", font);
}

void MainMenuPrepare()
{
  PrepareObjectMeshes();
  ScreenFonts fonts{};
  ScreenFontsCreate(&fonts, MAIN_MENU_FONTS, FONT_NUM);
  ScreenFontsFree(&fonts);
  Sound tones[MENU_TONE_NUM];
  MenuTonesLoad(tones);
  MenuTonesRelease(tones);
}

void MainMenuLoad()
{
  ScreenKitLoadObjects(&sMainMenuKit);
  ScreenKitLoadMusic(&sMainMenuKit, MENU_MUSIC_PATH);
  MenuTonesLoad(sMainMenuTones);
  MainMenuCreateFonts();
}

void MainMenuInit()
{
  for (int line = 0; line < MAIN_MENU_ITEM_NUM; ++line)
    sFooter[line] = ScreenKitCreate(&sMainMenuKit, FOOTER_TYPE[line], FOOTER_X, 30.0f);
  for (int line = 0; line < MAIN_MENU_ITEM_NUM; ++line)
    sHighlight[line] = ScreenKitCreate(&sMainMenuKit, HIGHLIGHT_TYPE[line], 0.0f, 30.0f);
  sQuitBox = ScreenKitCreate(&sMainMenuKit, TYPE_QUIT_BOX, QUIT_PARKED, 3.0f);
  sQuitCursor = ScreenKitCreate(&sMainMenuKit, TYPE_QUIT_CURSOR, QUIT_PARKED, -3.0f);
  // The music plays whatever the volume level: only tones follow the sound switch.
  ScreenKitPlayMusic(&sMainMenuKit, gSoundVolume);
}

void MainMenuUpdate()
{
  ScreenKitRefreshFonts(&sMainMenuKit);
  sMainMenuBlinkTimer += gFrameTime;
  if (VXInputCheckTriggered(VK_DOWN)) {
    sMainMenuItem = (sMainMenuItem + 1) % MAIN_MENU_ITEM_NUM;
    PlayTone();
    FireBurst(false);
  }
  if (VXInputCheckTriggered(VK_UP)) {
    sMainMenuItem = (sMainMenuItem + MAIN_MENU_ITEM_NUM - 1) % MAIN_MENU_ITEM_NUM;
    PlayTone();
    FireBurst(true);
  }
  PlaceLineObjects();
  // The streams start in every frame between 0.15 s and the blink that restarts the timer.
  if (sMainMenuBlinkTimer > 0.15f) StartSideStreams();

  if (sQuitDialogOpen) {
    UpdateQuitDialog();
  } else if (VXInputCheckTriggered(VK_RETURN)) {
    if (sMainMenuItem == ITEM_EXIT) {
      sQuitBox->pos.x = 0.0f;
      sQuitDialogOpen = true;
    } else {
      gGameStateNext = STATE_OF_LINE[sMainMenuItem];
    }
  }
  EmitterUpdateAll(&sMainMenuEmitters);
  ScreenKitUpdateObjects(&sMainMenuKit);
}

void MainMenuDraw()
{
  PrintAt(17, 5, COLOUR_LIME, "TEMBRAL", sMainMenuKit.fonts.font[FONT_TITLE]);
  PrintAt(39, 10, COLOUR_WHITE, "By", sMainMenuKit.fonts.font[FONT_SUBTITLE]);
  PrintAt(28, 15, COLOUR_WHITE, "Team Ostrel", sMainMenuKit.fonts.font[FONT_SUBTITLE]);

  // Behind the dialog only the lines below its box show, dimmed.
  const uint32_t colour = sQuitDialogOpen ? COLOUR_GREY : COLOUR_WHITE;
  for (int line = sQuitDialogOpen ? ITEM_HIGHSCORE : ITEM_START; line < MAIN_MENU_ITEM_NUM; ++line)
    PrintAt(MENU_LINES[line].x, MENU_LINES[line].y, colour, MENU_LINES[line].text,
            sMainMenuKit.fonts.font[FONT_MENU]);
  if (BlinkStep(&sMainMenuBlinkTimer, &sMainMenuBlinkOn, 0.2f))
    PrintAt(27, 50, colour, "Enter to Select", sMainMenuKit.fonts.font[FONT_MENU]);

  EmitterDrawAll(&sMainMenuEmitters);
  ScreenKitDrawObjects(&sMainMenuKit);
}

void MainMenuFree()
{
  EmitterPoolClear(&sMainMenuEmitters);
  for (int line = 0; line < MAIN_MENU_ITEM_NUM; ++line) sFooter[line] = sHighlight[line] = nullptr;
  sQuitBox = sQuitCursor = nullptr;
  ScreenKitStopMusic(&sMainMenuKit);
}

void MainMenuUnload()
{
  MenuTonesRelease(sMainMenuTones);
  ScreenKitUnload(&sMainMenuKit);
}

static int LiveEmitters()
{
  int n = 0;
  for (const Emitter& e : sMainMenuEmitters.emitters) n += e.active ? 1 : 0;
  return n;
}

static bool ReadY(const GameObjectInstance* inst, double* out)
{
  if (!inst) return false;
  *out = inst->pos.y;
  return true;
}

VX_DEBUG_REGISTER
{
  VXDebugRegisterVar("sMainMenuItem", &sMainMenuItem);
  VXDebugRegisterVar("sQuitDialogOpen", &sQuitDialogOpen);
  VXDebugRegisterVar("sQuitYes", &sQuitYes);
  VXDebugRegisterVar("sQuitSlide", &sQuitSlide);
  VXDebugRegisterVar("sQuitSlideTime", &sQuitSlideTime);
  // 1 while the question, as printed, starts and is cut inside the box's inner frame.
  VXDebugRegisterGetter("mainMenu.quitTextInBox", [](double* out) {
    const int left = TextUnitX(QUIT_TEXT_X) + sQuitSlide;
    *out = sQuitDialogOpen && sQuitBox && sQuitBox->pos.x == 0.0f &&
           left >= TextUnitX(QUIT_BOX_INNER_LEFT_U) && left < TextUnitX(QUIT_BOX_INNER_RIGHT_U);
    return true;
  });
  VXDebugRegisterVar("sMainMenuBlinkTimer", &sMainMenuBlinkTimer);
  VXDebugRegisterVar("sMainMenuBlinkOn", &sMainMenuBlinkOn);
  VXDebugRegisterGetter("mainMenu.emitters", [](double* out) {
    *out = LiveEmitters();
    return true;
  });
  VXDebugRegisterGetter("mainMenu.musicPlaying", [](double* out) {
    bool playing = false;
    *out = ChannelIsPlaying(sMainMenuKit.channel, &playing) == 0 && playing;
    return true;
  });
  // Where the selected line's highlight and footer stand, and the dialog's box and cursor.
  VXDebugRegisterGetter("mainMenu.highlightY",
                        [](double* out) { return ReadY(sHighlight[sMainMenuItem], out); });
  VXDebugRegisterGetter("mainMenu.footerY", [](double* out) { return ReadY(sFooter[sMainMenuItem], out); });
  VXDebugRegisterGetter("mainMenu.quitBoxX", [](double* out) {
    if (!sQuitBox) return false;
    *out = sQuitBox->pos.x;
    return true;
  });
  VXDebugRegisterGetter("mainMenu.quitCursorX", [](double* out) {
    if (!sQuitCursor) return false;
    *out = sQuitCursor->pos.x;
    return true;
  });
  VXDebugRegisterGetter("mainMenu.quitCursorY", [](double* out) { return ReadY(sQuitCursor, out); });
}
