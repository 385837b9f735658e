// The level-lost screen: "You Lose!", "Never Give it Up!" and the result lines, silent and
// without objects. After five seconds, or at Backspace, the level selection; R replays.
#pragma once

void LoseLoad();
void LoseInit();
void LoseUpdate();
void LoseDraw();
void LoseFree();
void LoseUnload();
void LoseCreateFonts();  // frees, remakes the three fonts for the client size, records it
