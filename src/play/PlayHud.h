// What a play state prints over its field: its three fonts, the rolling score, the combo,
// the level name, the judgement text and the lane letters.
#pragma once

#include "ui/ScreenFonts.h"

// One play state's fonts and the client size they were made for.
using PlayFonts = ScreenFonts;
enum
{
  PLAY_FONT_HUD,        // score, combo, level name, lane letters, prompt, countdown
  PLAY_FONT_MENU,       // pause menu, controls screen, tutorial pages
  PLAY_FONT_JUDGEMENT,  // "Good", " Perfect", "Miss"
  PLAY_FONT_NUM
};

void LevelCreateFonts(PlayFonts* fonts);  // frees, remakes for the client size, records it
void LevelFreeFonts(PlayFonts* fonts);
bool PlayFontsStale(const PlayFonts* fonts);  // the client size changed since they were made

void PlayRollScore();  // one frame of the rolling score figure (part of DrawPlayHud)
// comboShown false leaves the combo line out (the pause panel is up); its timer still runs.
void DrawPlayHud(const PlayFonts* fonts, bool comboShown);
void DrawJudgementText(const PlayFonts* fonts);
// Letters of the lanes left to right: key index (0 = A ... 5 = L) and text-unit x of each.
void DrawLaneLetters(const PlayFonts* fonts, int laneCount, const int* keys, const float* letterX);
