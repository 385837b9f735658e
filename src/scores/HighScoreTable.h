// The high-score table: the first three entries of each level's file side by side, its own
// music, F1 to F4 to empty the files, Enter back to the main menu. The files are read afresh
// at every entry (and after a reset).
#pragma once

#include <string>
#include <vector>

extern std::vector<std::string> sHighScoreLines[3];  // level 1, 2, 3: the file's lines

void HighScoreTableLoad();
void HighScoreTableInit();
void HighScoreTableUpdate();
void HighScoreTableDraw();
void HighScoreTableFree();
void HighScoreTableUnload();

void HighScoreTableCreateFonts();
// On the grid of whole text units (TextWholeUnitX, TextWholeUnitY).
void HighScoreDrawHeaders();
void HighScoreDrawTable(const std::vector<std::string>& lines, int level);
