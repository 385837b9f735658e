// Level 2: "April's Dance" on lanes S D J K.
#pragma once

void Level2Load();
void Level2Init();
void Level2Update();
void Level2Draw();
void Level2Free();
void Level2Unload();
