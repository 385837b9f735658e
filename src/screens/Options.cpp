/*
 * Runs the options menu as four lines picked by one index, sOptionsItem, which chooses the cursor
 * height, the tone and the setting that the keys change. OptionsLoad fills the kit and the tones,
 * OptionsInit places the objects and starts the music, and OptionsFree and OptionsUnload undo the
 * two in turn. While the calibration page is open, update and draw hand over to it and return
 * early. Volume and guideline are adjusted on their lines, but the screen mode waits until the
 * player leaves.
 */
#include "screens/Options.h"

#include <cstdio>
#include <cstring>

#include "audio/MenuTones.h"
#include "audio/Settings.h"
#include "audio/SoundSystem.h"
#include "engine/GameStateManager.h"
#include "engine/VXDebug.h"
#include "engine/VXGraphics.h"
#include "engine/VXInput.h"
#include "objects/CreateObjects.h"
#include "objects/GameObjectInstance.h"
#include "objects/ObjectTypes.h"
#include "objects/Palette.h"
#include "play/LevelTable.h"
#include "screens/Calibration.h"
#include "ui/Blink.h"
#include "ui/ScreenKit.h"
#include "ui/TextUnits.h"

// The order matters: these values index CURSOR_Y and sOptionsTones, and the wrap in OptionsUpdate
// relies on them running from 0 to OPTIONS_ITEM_NUM - 1.
enum
{
  ITEM_VOLUME,
  ITEM_GUIDELINE,
  ITEM_FULL_SCREEN,
  ITEM_RETURN,
};

static int sOptionsItem = ITEM_VOLUME;
static bool sFullScreenAtEntry = true;  // the choice the screen mode last followed
static float sOptionsBlinkTimer = 0.0f;
static bool sOptionsBlinkOn = false;

static Sound sOptionsTones[MENU_TONE_NUM];

enum
{
  FONT_TITLE,
  FONT_TEXT,
  FONT_NUM
};
static const ScreenFontSpec OPTIONS_FONTS[FONT_NUM] = {
    {"Bodoni MT Black", 5, 3, 30, false},
    {"Aharoni", 2, 1, 30, false},
};

static ScreenKit sOptionsKit;
static GameObjectInstance* sOptionsCursor;

// The middle of each line's text, in world units.
static const float CURSOR_Y[OPTIONS_ITEM_NUM] = {18.0f, 6.0f, -6.0f, -18.0f};
static const float MUSIC_VOLUME = 0.5f;

void OptionsCreateFonts() { ScreenKitLoadFonts(&sOptionsKit, OPTIONS_FONTS, FONT_NUM); }

// The tone of the line being left.
static void PlayTone()
{
  if (!gSoundOn) return;
  const Channel tone = SoundPlay(sOptionsTones[sOptionsItem]);
  ChannelSetVolume(tone, gSoundVolume);
}

// The screen mode follows the choice only here, and only when the choice changed.
static void LeaveToMainMenu()
{
  if (gFullScreenOn != sFullScreenAtEntry) {
    VXGfxToggleFullScreen();
    // Keeps a second call in the same visit from toggling the mode back.
    sFullScreenAtEntry = gFullScreenOn;
  }
  gGameStateNext = STATE_MAIN_MENU;
}

void OptionsLoad()
{
  ScreenKitLoadObjects(&sOptionsKit);
  MenuTonesLoad(sOptionsTones);
  OptionsCreateFonts();
  ScreenKitLoadMusic(&sOptionsKit, MENU_MUSIC_PATH);
  CalibrationLoad();
}

void OptionsInit()
{
  sFullScreenAtEntry = gFullScreenOn;
  sOptionsCursor = ScreenKitCreate(&sOptionsKit, TYPE_MENU_HIGHLIGHT_OPTIONS, 0.0f, 4.5f);
  sOptionsItem = ITEM_VOLUME;
  ScreenKitCreate(&sOptionsKit, TYPE_MENU_FOOTER_OPTIONS, 11.0f, -60.0f);
  ScreenKitPlayMusic(&sOptionsKit, MUSIC_VOLUME);
}

// The calibration page stands in for the lines while it is open, with the music paused so
// that only the click is heard.
static void UpdateCalibration()
{
  CalibrationUpdate();
  // Tested after the update, so the music resumes in the very frame the page closes.
  if (!CalibrationIsOpen()) ChannelSetPaused(sOptionsKit.channel, false);
}

void OptionsUpdate()
{
  // Stands before the calibration check so that it runs while the page is open too.
  ScreenKitRefreshFonts(&sOptionsKit);
  if (CalibrationIsOpen()) {
    UpdateCalibration();
    return;
  }
  if (VXInputCheckTriggered('C')) {
    ChannelSetPaused(sOptionsKit.channel, true);
    CalibrationOpen();  // its clock starts with the click, which sounds from this frame's mix
    return;
  }
  // Not reached while the page is open, so the prompt's blink stands still meanwhile.
  sOptionsBlinkTimer += gFrameTime;
  if (VXInputCheckTriggered(VK_DOWN)) {
    PlayTone();
    sOptionsItem = (sOptionsItem + 1) % OPTIONS_ITEM_NUM;
  }
  if (VXInputCheckTriggered(VK_UP)) {
    PlayTone();
    sOptionsItem = (sOptionsItem + OPTIONS_ITEM_NUM - 1) % OPTIONS_ITEM_NUM;
  }
  sOptionsCursor->pos.y = CURSOR_Y[sOptionsItem];
  // Runs after the move, so a key pressed in the same frame acts on the line just reached.
  switch (sOptionsItem) {
    case ITEM_VOLUME:
      SettingsAdjustVolume();
      break;
    case ITEM_GUIDELINE:
      SettingsAdjustGuideline();
      break;
    case ITEM_FULL_SCREEN:
      // Only the choice is stored here; LeaveToMainMenu compares it with sFullScreenAtEntry, so
      // switching it on and off again changes no mode.
      gFullScreenOn = SettingsAdjustFullScreen();
      break;
    default:
      if (VXInputCheckTriggered(VK_RETURN)) LeaveToMainMenu();
      break;
  }
  ScreenKitUpdateObjects(&sOptionsKit);
}

void OptionsDraw()
{
  if (CalibrationIsOpen()) {
    CalibrationDraw();
    return;
  }
  // Fetched at each draw, since a font pointer kept across a remake would be stale.
  VXGfxFont* text = sOptionsKit.fonts.font[FONT_TEXT];
  PrintAt(25, 5, COLOUR_LIME, "OPTIONS", sOptionsKit.fonts.font[FONT_TITLE]);
  char line[100];
  std::snprintf(line, sizeof line, "Volume Level: %d", gVolumeLevel);
  // The rows 20, 26, 32 and 38 match CURSOR_Y entry by entry, so a line moved here needs its
  // cursor height moved too.
  PrintAt(32, 20, COLOUR_WHITE, line, text);
  PrintAt(33.5, 26, COLOUR_WHITE, gGuidelineOn ? "Guideline On" : "Guideline Off", text);
  PrintAt(33, 32, COLOUR_WHITE, gFullScreenOn ? "Full Screen On" : "Full Screen Off", text);
  PrintAt(30, 38, COLOUR_WHITE, "Return to Main Menu", text);
  if (BlinkStep(&sOptionsBlinkTimer, &sOptionsBlinkOn, 0.2f))
    PrintAt(33, 44, COLOUR_WHITE, "Enter to Select", text);
  PrintAt(30.5, 51, COLOUR_GREY, "C  Calibrate timing", text);
  ScreenKitDrawObjects(&sOptionsKit);
}

void OptionsFree()
{
  CalibrationClose();
  ScreenKitStopMusic(&sOptionsKit);
  ScreenKitDestroyObjects(&sOptionsKit);
  // The object is gone by now; the null also tells the cursorY getter that there is nothing to
  // read.
  sOptionsCursor = nullptr;
}

void OptionsUnload()
{
  MenuTonesRelease(sOptionsTones);
  CalibrationUnload();
  ScreenKitUnload(&sOptionsKit);
}

VX_DEBUG_REGISTER
{
  VXDebugRegisterVar("sOptionsItem", &sOptionsItem);
  VXDebugRegisterVar("sFullScreenAtEntry", &sFullScreenAtEntry);
  VXDebugRegisterVar("sOptionsBlinkTimer", &sOptionsBlinkTimer);
  VXDebugRegisterVar("sOptionsBlinkOn", &sOptionsBlinkOn);
  VXDebugRegisterGetter("options.cursorY", [](double* out) {
    if (!sOptionsCursor) return false;
    *out = sOptionsCursor->pos.y;
    return true;
  });
  VXDebugRegisterGetter("options.musicPlaying", [](double* out) {
    // A nonzero return from ChannelIsPlaying reads as not playing, whatever the flag holds.
    bool playing = false;
    *out = ChannelIsPlaying(sOptionsKit.channel, &playing) == 0 && playing;
    return true;
  });
}
