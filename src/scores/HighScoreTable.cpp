#include "scores/HighScoreTable.h"

void HighScoreTableLoad() {}
void HighScoreTableInit() {}
void HighScoreTableUpdate() {}
void HighScoreTableDraw() {}
void HighScoreTableFree() {}
void HighScoreTableUnload() {}
