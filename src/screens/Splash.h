// The splash screen, the first state of the game.
#pragma once

void SplashLoad();
void SplashInit();
void SplashUpdate();
void SplashDraw();
void SplashFree();
void SplashUnload();
