#include "screens/MainMenu.h"

void MainMenuLoad() {}
void MainMenuInit() {}
void MainMenuUpdate() {}
void MainMenuDraw() {}
void MainMenuFree() {}
void MainMenuUnload() {}
