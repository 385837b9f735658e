#include "play/Level2.h"

void Level2Load() {}
void Level2Init() {}
void Level2Update() {}
void Level2Draw() {}
void Level2Free() {}
void Level2Unload() {}
