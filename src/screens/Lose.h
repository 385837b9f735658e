// The level-lost screen.
#pragma once

void LoseLoad();
void LoseInit();
void LoseUpdate();
void LoseDraw();
void LoseFree();
void LoseUnload();
