// The splash screen, the first state of the game: the studio's logo (built here from
// triangles) with a caption, for five seconds or until a key is held; then the main menu.
// Its Load also hides the pointer for the run and loads the two level previews.
#pragma once

void SplashLoad();
void SplashInit();
void SplashUpdate();
void SplashDraw();
void SplashFree();
void SplashUnload();

void SplashBuildLogo();        // the nine parts' vertex lists
void SplashDrawLogo();         // the nine parts, backdrop first
void SplashCaptionToPixels();  // the caption's corner from world units to client pixels

constexpr int SPLASH_PART_NUM = 9;  // backdrop, emblem, seven glyphs of the word mark
