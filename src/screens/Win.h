// The level-won screen.
#pragma once

void WinLoad();
void WinInit();
void WinUpdate();
void WinDraw();
void WinFree();
void WinUnload();
