/*
 * Gives the play loop a PlayState built on level 3's row; it lives as long as the program, so
 * whatever PlayFree and PlayUnload leave unreset carries into the next play.
 */
#include "play/Level3.h"

#include "play/LevelTable.h"

static EmitterPool sSparks;
static EmitterPool sBursts;
static PlayState sPlay = {.level = &LEVEL3_TABLE, .sparks = &sSparks, .bursts = &sBursts};

// Linked at program start, before the first state runs.
static EmitterPoolRegistrar sSparksRegistrar(&sSparks);
static EmitterPoolRegistrar sBurstsRegistrar(&sBursts);

void Level3Load() { PlayLoad(&sPlay); }
void Level3Init() { PlayInit(&sPlay); }
void Level3Update() { PlayUpdate(&sPlay); }
void Level3Draw() { PlayDraw(&sPlay); }
void Level3Free() { PlayFree(&sPlay); }
void Level3Unload() { PlayUnload(&sPlay); }
