// Level 1: "For My Baby" on lanes A S D.
#pragma once

void Level1Load();
void Level1Init();
void Level1Update();
void Level1Draw();
void Level1Free();
void Level1Unload();
