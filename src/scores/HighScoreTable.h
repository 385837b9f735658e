// The high-score tables of the three levels.
#pragma once

void HighScoreTableLoad();
void HighScoreTableInit();
void HighScoreTableUpdate();
void HighScoreTableDraw();
void HighScoreTableFree();
void HighScoreTableUnload();
