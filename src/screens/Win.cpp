#include "screens/Win.h"

void WinLoad() {}
void WinInit() {}
void WinUpdate() {}
void WinDraw() {}
void WinFree() {}
void WinUnload() {}
