// The pause menu of the play states, the controls page behind "How to Play", and the
// resume, at once or after a 3-2-1 countdown, and the "Are You Ready?" prompt that decides
// which. The pause state is shared by every play.
#pragma once

#include "objects/GameObjectInstance.h"
#include "play/PlayHud.h"

extern bool gPaused;
extern bool gResuming;
extern bool gResumeCountdown;  // resumes count down: the play was paused in its first second
extern float gResumeTimer;
extern bool gControlsShown;
extern int gPauseMenuItem;  // 0 .. 5; survives pauses and plays
extern float gControlsBlinkTimer;
extern bool gControlsBlinkOn;

constexpr int PAUSE_MENU_ITEM_NUM = 6;
extern const float PAUSE_CURSOR_Y[PAUSE_MENU_ITEM_NUM];

void UpdatePauseMenu(GameObjectInstance* cursor, GameObjectInstance* panel);
void UpdateResume(const PlayFonts* fonts);
// One frame of the 3-2-1 countdown: the digit to show (0: none); resumes after 3 s.
int UpdateResumeCountdown();
// Top-left pixel of the countdown digit for the current client size.
int ResumeDigitX();
int ResumeDigitY();
// "Are You Ready?" in a play's first three seconds, left out while the pause menu or the
// controls page shows; paused within the first second, it arms the countdown for every later
// resume of this play.
void DrawReadyPrompt(VXGfxFont* font, double clock, bool pauseOverlayShown);
void DrawPauseMenu(const PlayFonts* fonts);
void DrawControlsScreen(const PlayFonts* fonts);
