#include "screens/Splash.h"

void SplashLoad() {}
void SplashInit() {}
void SplashUpdate() {}
void SplashDraw() {}
void SplashFree() {}
void SplashUnload() {}
