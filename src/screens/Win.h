// The level-won screen: "Congratulations!", the result lines, a fanfare and fountains of
// particles that carry on where they stopped at the next visit. After five seconds the name
// entry; R replays the level, Backspace returns to the main menu.
#pragma once

void WinLoad();
void WinInit();
void WinUpdate();
void WinDraw();
void WinFree();
void WinUnload();
void WinCreateFonts();  // frees, remakes the two fonts for the client size, records it
