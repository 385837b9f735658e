#include "play/Level1.h"

void Level1Load() {}
void Level1Init() {}
void Level1Update() {}
void Level1Draw() {}
void Level1Free() {}
void Level1Unload() {}
