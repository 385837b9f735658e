// The level selection with song previews and a live spectrum.
#pragma once

void LevelSelectLoad();
void LevelSelectInit();
void LevelSelectUpdate();
void LevelSelectDraw();
void LevelSelectFree();
void LevelSelectUnload();
