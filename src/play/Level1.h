// Level 1: "For My Baby" on lanes A S D.
#pragma once

#include "play/PlayLoop.h"

extern const PlayLevel LEVEL1_TABLE;  // this level's row of the level table

void Level1Load();
void Level1Init();
void Level1Update();
void Level1Draw();
void Level1Free();
void Level1Unload();
