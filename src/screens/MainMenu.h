// The main menu with its tones, particles and quit dialog.
#pragma once

void MainMenuLoad();
void MainMenuInit();
void MainMenuUpdate();
void MainMenuDraw();
void MainMenuFree();
void MainMenuUnload();
