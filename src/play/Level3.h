// Level 3: the sonata on all six lanes.
#pragma once

#include "play/PlayLoop.h"

extern const PlayLevel LEVEL3_TABLE;  // this level's row of the level table

void Level3Load();
void Level3Init();
void Level3Update();
void Level3Draw();
void Level3Free();
void Level3Unload();
