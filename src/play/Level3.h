// Level 3: the sonata on all six lanes.
#pragma once

void Level3Load();
void Level3Init();
void Level3Update();
void Level3Draw();
void Level3Free();
void Level3Unload();
