#include "play/Level3.h"

void Level3Load() {}
void Level3Init() {}
void Level3Update() {}
void Level3Draw() {}
void Level3Free() {}
void Level3Unload() {}
