/*
 * Prints a fixed table of text over two menu objects while the menu music plays, until Enter asks
 * for the main menu. Load fills one shared kit with objects, fonts and music; Init then creates
 * the instances from it and starts the music. Each frame Update advances the blink timer that Draw
 * consumes. Free stops the music and destroys the instances, and Unload comes last because it
 * gives up the kit itself.
 */
#include "screens/Credits.h"

#include <cstring>

#include "audio/SoundSystem.h"
#include "engine/GameStateManager.h"
#include "engine/VXDebug.h"
#include "engine/VXInput.h"
#include "objects/CreateObjects.h"
#include "objects/GameObjectInstance.h"
#include "objects/ObjectTypes.h"
#include "objects/Palette.h"
#include "play/LevelTable.h"
#include "ui/Blink.h"
#include "ui/ScreenKit.h"
#include "ui/TextUnits.h"

// Not reset by Load or Init, so the blink carries on from where the last visit left it.
static float sCreditsBlinkTimer = 0.0f;
static bool sCreditsBlinkOn = false;

// These index both CREDITS_FONTS and the kit's font array, so their order must match the table's
// rows.
enum
{
  FONT_TITLE,
  FONT_TEXT,
  FONT_NUM
};
static const ScreenFontSpec CREDITS_FONTS[FONT_NUM] = {
    {"Bodoni MT Black", 5, 3, 30, false},
    {"Aharoni", 2, 1, 30, false},
};
static ScreenKit sCreditsKit;

// Entries with the same y form one row: a heading at x 20, y 15 has its first name at x 40, y 15.
struct CreditsLine
{
  float x, y;  // text units
  const char* text;
};
// Headings at x 20, the people at x 40.
static const CreditsLine CREDITS_PAGE[] = {
    {20, 15, "President:"},
    {40, 15, "Marguerite Solvane"},
    {20, 18, "Game Instructors:"},
    {40, 18, "Halvard Quistorp"},
    {40, 20, "Ines Marrowby"},
    {40, 22, "Tobiah Renck"},
    {40, 24, "Odile Brannock"},
    {20, 27, "Team Members:"},
    {40, 27, "Kestra Vohl [Producer]"},
    {40, 29, "Joram Peltrie [Game Designer]"},
    {40, 31, "Sunniva Aldercott [Tech.Director]"},
    {20, 34, "Special Thanks:"},
    {40, 34, "Playtesters"},
    {40, 36, "Basil Ondrejko"},
    {40, 38, "Mirela Tavish"},
    {40, 40, "Caspian Hurdle"},
    {40, 42, "Yusra Bellamine"},
};
static const char* const CREDITS_FOOTER =
    "Tembral (c) Team Ostrel. Every note, shape and line of code made in-house.";
static const float MUSIC_VOLUME = 0.5f;

void CreditsCreateFonts() { ScreenKitLoadFonts(&sCreditsKit, CREDITS_FONTS, FONT_NUM); }

void CreditsLoad()
{
  ScreenKitLoadObjects(&sCreditsKit);
  CreditsCreateFonts();
  ScreenKitLoadMusic(&sCreditsKit, MENU_MUSIC_PATH);
}

void CreditsInit()
{
  ScreenKitCreate(&sCreditsKit, TYPE_MENU_FOOTER_CREDITS, 11.0f, -60.0f);
  ScreenKitCreate(&sCreditsKit, TYPE_MENU_HIGHLIGHT_CREDITS, 0.0f, -38.0f);  // behind "Return to Main Menu"
  ScreenKitPlayMusic(&sCreditsKit, MUSIC_VOLUME);
}

void CreditsUpdate()
{
  ScreenKitRefreshFonts(&sCreditsKit);
  sCreditsBlinkTimer += gFrameTime;
  // This only requests the change; the objects below are still updated in this frame.
  if (VXInputCheckTriggered(VK_RETURN)) gGameStateNext = STATE_MAIN_MENU;
  ScreenKitUpdateObjects(&sCreditsKit);
}

void CreditsDraw()
{
  VXGfxFont* text = sCreditsKit.fonts.font[FONT_TEXT];
  PrintAt(25, 5, COLOUR_LIME, "CREDITS", sCreditsKit.fonts.font[FONT_TITLE]);
  for (const CreditsLine& line : CREDITS_PAGE) PrintAt(line.x, line.y, COLOUR_WHITE, line.text, text);
  PrintAt(32, 48, COLOUR_WHITE, "Return to Main Menu", text);
  // The step gets the timer's address because it restarts the timer at a blink, here with a limit
  // of 0.2 s.
  if (BlinkStep(&sCreditsBlinkTimer, &sCreditsBlinkOn, 0.2f))
    PrintAt(34, 52, COLOUR_WHITE, "Enter to Select", text);
  PrintAt(3, 54, COLOUR_WHITE, CREDITS_FOOTER, text);
  ScreenKitDrawObjects(&sCreditsKit);
}

void CreditsFree()
{
  ScreenKitStopMusic(&sCreditsKit);
  ScreenKitDestroyObjects(&sCreditsKit);
}

void CreditsUnload() { ScreenKitUnload(&sCreditsKit); }

VX_DEBUG_REGISTER
{
  VXDebugRegisterVar("sCreditsBlinkTimer", &sCreditsBlinkTimer);
  VXDebugRegisterVar("sCreditsBlinkOn", &sCreditsBlinkOn);
  VXDebugRegisterGetter("credits.musicPlaying", [](double* out) {
    // Stays false if the query fails, so an error reads as 0, the same as stopped music.
    bool playing = false;
    *out = ChannelIsPlaying(sCreditsKit.channel, &playing) == 0 && playing;
    return true;
  });
}
