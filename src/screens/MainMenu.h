// The main menu, the hub of the front end: the title, six lines (Start, Tutorial, Options,
// Highscore, Credits, Exit) with the selected line's highlight and footer, the menu music, a
// tone and a burst of particles per move, side streams in the selected line's colours, and
// the quit question behind Exit. Escape quits at once (the main loop's check).
#pragma once

void MainMenuLoad();
void MainMenuInit();
void MainMenuUpdate();
void MainMenuDraw();
void MainMenuFree();
void MainMenuUnload();

// What the menu's first Load takes longest over, made ready ahead by a screen with time to
// spare (the splash): the mesh files parsed, the menu's fonts opened (they wait among the
// idle fonts), its tones decoded (short sounds stay decoded once released).
void MainMenuPrepare();
void MainMenuCreateFonts();  // frees, remakes for the client size, records it

constexpr int MAIN_MENU_ITEM_NUM = 6;
