/*
 * Shows the saved runs of the three levels as three columns of text, drawn over the screen's
 * objects. Init reads each level's file into a flat list of lines, Draw lays those lines out by
 * the two layout tables, and Free empties the lists again. The fonts, objects and music live in
 * one ScreenKit, filled by Load before Init uses it and released by Unload. The debug getters at
 * the end read the same lists and the music channel.
 */
#include "scores/HighScoreTable.h"

#include <cstdio>
#include <cstring>

#include "audio/Settings.h"
#include "audio/SoundSystem.h"
#include "engine/GameStateManager.h"
#include "engine/VXDataPath.h"
#include "engine/VXDebug.h"
#include "engine/VXGfxText.h"
#include "engine/VXGraphics.h"
#include "engine/VXInput.h"
#include "objects/GameObjectInstance.h"
#include "objects/ObjectTypes.h"
#include "objects/Palette.h"
#include "play/PlayResults.h"
#include "scores/HighScoreStore.h"
#include "ui/Blink.h"
#include "ui/ScreenKit.h"
#include "ui/TextUnits.h"

std::vector<std::string> sHighScoreLines[3];

static ScreenKit sHighScoreKit;

// These values index HIGHSCORE_FONTS and the kit's loaded fonts alike, so their order must match
// the rows of that table.
enum
{
  FONT_TITLE,
  FONT_TEXT,
  FONT_NUM
};

static const ScreenFontSpec HIGHSCORE_FONTS[FONT_NUM] = {
    {"Bodoni MT Black", 5, 3, 30, false},
    {"Aharoni", 2, 1, 30, false},
};

// Horizontal places of one level's column, in text units: place markers and labels start at
// labelX, the values from the file at valueX.
struct ColumnLayout
{
  const char* heading;
  int headingX, headingY;
  int labelX, valueX;
};

static const ColumnLayout COLUMNS[3] = {
    {"Level 1", 10, 12, 5, 15},
    {"Level 2", 38, 12, 30, 40},
    {"Level 3", 68, 12, 60, 70},
};

// Rows of one place, shared by all three columns, so each value lands on the row of its label.
struct PlaceLayout
{
  const char* marker;
  int markerY, scoreY, comboY, nameY;
};

static const PlaceLayout PLACES[3] = {
    {"#1", 17, 20, 22, 24},
    {"#2", 28, 30, 32, 34},
    {"#3", 38, 40, 42, 44},
};

void HighScoreTableCreateFonts() { ScreenKitLoadFonts(&sHighScoreKit, HIGHSCORE_FONTS, FONT_NUM); }

void HighScoreTableLoad()
{
  ScreenKitLoadObjects(&sHighScoreKit);
  HighScoreTableCreateFonts();
  ScreenKitLoadMusic(&sHighScoreKit, "./assets/bgm/WinnerDreamBGM.mp3");
}

void HighScoreTableInit()
{
  for (int level = 0; level < HIGHSCORE_LEVEL_NUM; ++level) {
    sHighScoreLines[level] = ReadFileLines(VXDataReadPath(HIGHSCORE_LEVEL_FILES[level]).c_str());
    std::printf("%d\n", (int)sHighScoreLines[level].size());
    std::fflush(stdout);
  }
  ScreenKitCreate(&sHighScoreKit, TYPE_SCORE_DIVIDER, -29.0f, 0.0f);
  ScreenKitCreate(&sHighScoreKit, TYPE_SCORE_DIVIDER, 29.0f, 0.0f);
  ScreenKitCreate(&sHighScoreKit, TYPE_MENU_FOOTER_HIGHSCORE, 11.0f, -60.0f);
  ScreenKitCreate(&sHighScoreKit, TYPE_MENU_HIGHLIGHT_HIGHSCORE, 0.0f, -42.0f);
  ScreenKitPlayMusic(&sHighScoreKit, gSoundVolume);
}

void HighScoreTableUpdate()
{
  ScreenKitRefreshFonts(&sHighScoreKit);
  HighScoreHandleResetKeys();
  // This only requests the next state; the objects below are still updated in this frame.
  if (VXInputCheckTriggered(VK_RETURN)) gGameStateNext = STATE_MAIN_MENU;
  ScreenKitUpdateObjects(&sHighScoreKit);
}

static void PrintGrid(int x, int y, const char* text)
{
  VXGfxPrint(TextWholeUnitX(x), TextWholeUnitY(y), COLOUR_WHITE, text, sHighScoreKit.fonts.font[FONT_TEXT]);
}

void HighScoreDrawHeaders()
{
  // The blink advances here, once a call, so a second call in the same frame would make the menu
  // line blink faster.
  TextBlinkAdvance();
  for (const ColumnLayout& column : COLUMNS) {
    PrintGrid(column.headingX, column.headingY, column.heading);
    for (const PlaceLayout& place : PLACES) {
      PrintGrid(column.labelX, place.markerY, place.marker);
      PrintGrid(column.labelX, place.scoreY, "Score:");
      PrintGrid(column.labelX, place.comboY, "Combo:");
      PrintGrid(column.labelX, place.nameY, "Name:");
    }
  }
  if (sTextBlinkOn) PrintGrid(32, 50, "Return to Main Menu");
}

// Level counts from 1 and is not range-checked: only 1 to 3 index COLUMNS. An entry needs its
// third line to exist: with 8 lines, k = 1 passes (5 < 8) and k = 2 stops (8 < 8 fails), so two
// entries are drawn. An empty list draws nothing.
void HighScoreDrawTable(const std::vector<std::string>& lines, int level)
{
  const ColumnLayout& column = COLUMNS[level - 1];
  char text[1024];
  // Only complete entries are shown, and only the first three.
  for (size_t k = 0; k < 3 && 3 * k + 2 < lines.size(); ++k) {
    const int rowY[3] = {PLACES[k].scoreY, PLACES[k].comboY, PLACES[k].nameY};
    for (size_t row = 0; row < 3; ++row) {
      // A line of more than 1023 characters is cut to fit the buffer.
      std::snprintf(text, sizeof text, "%s", lines[3 * k + row].c_str());
      PrintGrid(column.valueX, rowY[row], text);
    }
  }
}

void HighScoreTableDraw()
{
  VXGfxFont* const* font = sHighScoreKit.fonts.font;
  // The art goes under the text: the footer's glow would otherwise cover the lower reset lines.
  ScreenKitDrawObjects(&sHighScoreKit);
  PrintAt(21, 5, COLOUR_LIME, "HIGHSCORE", font[FONT_TITLE]);
  HighScoreDrawHeaders();
  for (int level = 1; level <= HIGHSCORE_LEVEL_NUM; ++level)
    HighScoreDrawTable(sHighScoreLines[level - 1], level);
  PrintAt(15, 54, COLOUR_WHITE, "F1: Reset ALL scores", font[FONT_TEXT]);
  PrintAt(15, 56, COLOUR_WHITE, "F2: Reset Level 1 scores", font[FONT_TEXT]);
  PrintAt(44, 54, COLOUR_WHITE, "F3: Reset Level 2 scores", font[FONT_TEXT]);
  PrintAt(44, 56, COLOUR_WHITE, "F4: Reset Level 3 scores", font[FONT_TEXT]);
}

void HighScoreTableFree()
{
  ScreenKitStopMusic(&sHighScoreKit);
  sHighScoreKit.channel = Channel();
  // The line-count getters report 0 from here until the next Init.
  for (std::vector<std::string>& lines : sHighScoreLines) lines.clear();
  ScreenKitDestroyObjects(&sHighScoreKit);
}

void HighScoreTableUnload() { ScreenKitUnload(&sHighScoreKit); }

// The place (1 .. 3) at which the table shows the last saved run in its level's column, 0
// when it is not among the entries shown.
static bool ReadNewEntryPlace(double* out)
{
  // A played level of 0 becomes -1 and the getter reports no value, which differs from the value 0
  // for a run that is not shown.
  const int level = PlayedLevel() - 1;
  if (level < 0) return false;
  const std::vector<std::string>& lines = sHighScoreLines[level];
  const HighScoreEntry& e = gNewHighScoreEntry;
  *out = 0;
  for (size_t k = 0; k < 3 && 3 * k + 2 < lines.size(); ++k) {
    // All three fields must match as text, so "0100" would not equal "100". Of identical entries,
    // the first gives the place.
    if (lines[3 * k] == e.score && lines[3 * k + 1] == e.combo && lines[3 * k + 2] == e.name) {
      *out = (double)(k + 1);
      break;
    }
  }
  return true;
}

// A getter receives only the output pointer, so the list is chosen at compile time; LEVEL counts
// from 0, while the registered names count from 1.
template <int LEVEL>
static bool ReadLineCount(double* out)
{
  *out = (double)sHighScoreLines[LEVEL].size();
  return true;
}

static bool ReadMusicPosition(double* out)
{
  unsigned ms = 0;
  if (ChannelGetPosition(sHighScoreKit.channel, &ms) != 0) return false;
  *out = ms;
  return true;
}

VX_DEBUG_REGISTER
{
  VXDebugRegisterGetter("highscore.level1.lines", ReadLineCount<0>);
  VXDebugRegisterGetter("highscore.level2.lines", ReadLineCount<1>);
  VXDebugRegisterGetter("highscore.level3.lines", ReadLineCount<2>);
  VXDebugRegisterGetter("highscore.newPlace", ReadNewEntryPlace);
  VXDebugRegisterGetter("highscore.musicMs", ReadMusicPosition);
}
