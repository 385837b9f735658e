/*
 * Turns key presses into a four-letter name and files it with the finished run's score and combo.
 * Update applies the keys to the active slot and, on Enter, fills gNewHighScoreEntry, inserts it
 * into the level's file and asks for the table. Draw shows the letters and also steps the blink
 * whose timer Update feeds. The letters and the slot are globals that neither Init nor Free
 * resets.
 */
#include "scores/NameEntry.h"

#include <cstdio>
#include <cstring>

#include "engine/GameStateManager.h"
#include "engine/VXDebug.h"
#include "engine/VXInput.h"
#include "objects/GameObjectInstance.h"
#include "objects/ObjectTypes.h"
#include "objects/Palette.h"
#include "play/PlayResults.h"
#include "scores/HighScoreStore.h"
#include "ui/Blink.h"
#include "ui/ScreenKit.h"
#include "ui/TextUnits.h"

int sNameLetters[4] = {'a', 'a', 'a', 'a'};
// Typing leaves this letter alone: with 'a' here, typing M shows 'm', and Up then shows 'b'.
int sNameStepLetters[4] = {'a', 'a', 'a', 'a'};
int sNameSlot = 0;
float sNameBlinkTimer = 0.0f;
bool sNameBlinkOn = true;

static ScreenKit sNameEntryKit;

enum
{
  FONT_TITLE,
  FONT_TEXT,
  FONT_SMALL,
  FONT_NUM
};

static const ScreenFontSpec NAME_ENTRY_FONTS[FONT_NUM] = {
    {"Bodoni MT Black", 5, 3, 30, false},
    {"Aharoni", 4, 1.5, 30, false},
    {"Aharoni", 2, 1, 30, false},
};

static const double SLOT_X[4] = {31, 36, 41, 46};
static const double SLOT_Y = 25;

void NameEntryCreateFonts() { ScreenKitLoadFonts(&sNameEntryKit, NAME_ENTRY_FONTS, FONT_NUM); }

void NameEntryLoad()
{
  ScreenKitLoadObjects(&sNameEntryKit);
  NameEntryCreateFonts();
}

void NameEntryInit() { ScreenKitCreate(&sNameEntryKit, TYPE_MENU_FOOTER_HIGHSCORE, 11.0f, -60.0f); }

// Changes the given slot (0 to 3) without moving on to the next. When several letters go down in
// one frame, the first in the alphabet wins.
void NameEntryTypeLetter(int slot)
{
  for (int k = 0; k < 26; ++k) {
    if (VXInputCheckTriggered((uint8_t)('A' + k))) {
      sNameLetters[slot] = 'a' + k;
      return;
    }
  }
}

// Up and Down step from the step letter, not from a typed one, and stop at 'z' and 'a'.
static void StepLetter(int slot, int delta)
{
  int s = sNameStepLetters[slot];
  // A value outside the alphabet is also brought back into it: to 'z' by Up, to 'a' by Down.
  if (delta > 0)
    s = (s >= 'a' && s <= 'y') ? s + 1 : 'z';
  else
    s = (s >= 'b' && s <= 'z') ? s - 1 : 'a';
  sNameStepLetters[slot] = sNameLetters[slot] = s;
}

// Null when no level counts as played; SaveRun then fills the pending entry but writes no file.
static const char* LevelFileOfPlay()
{
  const int level = PlayedLevel();
  return level > 0 ? HIGHSCORE_LEVEL_FILES[level - 1] : nullptr;
}

static void SaveRun()
{
  std::string name;
  for (int letter : sNameLetters) name += (char)letter;
  gNewHighScoreEntry.combo = UIntToString(gMaxCombo);
  gNewHighScoreEntry.score = UIntToString(gScore);
  gNewHighScoreEntry.name = name;
  if (const char* path = LevelFileOfPlay()) HighScoreInsertEntry(path);
}

void NameEntryUpdate()
{
  ScreenKitRefreshFonts(&sNameEntryKit);
  sNameBlinkTimer += gFrameTime;
  // The order matters when keys fall in the same frame: a typed letter goes into the old slot
  // before Space moves on, Up or Down replaces it, and Enter comes last so that it saves the
  // result.
  NameEntryTypeLetter(sNameSlot);
  if (VXInputCheckTriggered(VK_UP)) StepLetter(sNameSlot, +1);
  if (VXInputCheckTriggered(VK_DOWN)) StepLetter(sNameSlot, -1);
  if (VXInputCheckTriggered(VK_SPACE)) sNameSlot = sNameSlot == 3 ? 0 : sNameSlot + 1;
  if (VXInputCheckTriggered(VK_RETURN)) {
    // The file is written inside this call, before the state changes, so the table finds the new
    // entry when it reads the files. A failed save still goes on to the table.
    SaveRun();
    gGameStateNext = STATE_HIGHSCORE;
  }
  ScreenKitUpdateObjects(&sNameEntryKit);
}

void NameEntryDraw()
{
  VXGfxFont* const* font = sNameEntryKit.fonts.font;
  PrintAt(20, 5, COLOUR_LIME, "WELL DONE!", font[FONT_TITLE]);
  PrintAt(18, 20, COLOUR_WHITE, "Enter your name for highscore:", font[FONT_TEXT]);
  char text[256];
  for (int slot = 0; slot < 4; ++slot) {
    std::snprintf(text, sizeof text, "%c", sNameLetters[slot]);
    PrintAt(SLOT_X[slot], SLOT_Y, COLOUR_WHITE, text, font[FONT_TEXT]);
  }
  // The underscore stands on the letter's own place, so it shows as an underline.
  if (sNameBlinkOn) PrintAt(SLOT_X[sNameSlot], SLOT_Y, COLOUR_WHITE, "_", font[FONT_TEXT]);
  // The underscore above was drawn with the flag as it stood before this step, so a switch made
  // here reaches it in the next frame.
  if (BlinkStep(&sNameBlinkTimer, &sNameBlinkOn, 0.2f))
    PrintAt(30, 40, COLOUR_WHITE, "Spacebar for next letter", font[FONT_SMALL]);
  PrintAt(30, 43, COLOUR_WHITE, "Enter to view highscore", font[FONT_SMALL]);
  ScreenKitDrawObjects(&sNameEntryKit);
}

void NameEntryFree()
{
  // Only the blink is reset, with the underscore hidden; the name and the slot carry over to the
  // next visit.
  sNameBlinkTimer = 0.0f;
  sNameBlinkOn = false;
  ScreenKitDestroyObjects(&sNameEntryKit);
}

void NameEntryUnload() { ScreenKitUnload(&sNameEntryKit); }

VX_DEBUG_REGISTER
{
  static const char* const LETTER_NAMES[4] = {"sNameLetters[0]", "sNameLetters[1]", "sNameLetters[2]",
                                              "sNameLetters[3]"};
  static const char* const STEP_NAMES[4] = {"sNameStepLetters[0]", "sNameStepLetters[1]",
                                            "sNameStepLetters[2]", "sNameStepLetters[3]"};
  for (int slot = 0; slot < 4; ++slot) {
    VXDebugRegisterVar(LETTER_NAMES[slot], &sNameLetters[slot]);
    VXDebugRegisterVar(STEP_NAMES[slot], &sNameStepLetters[slot]);
  }
  VXDebugRegisterVar("sNameSlot", &sNameSlot);
  VXDebugRegisterVar("sNameBlinkTimer", &sNameBlinkTimer);
  VXDebugRegisterVar("sNameBlinkOn", &sNameBlinkOn);
}
