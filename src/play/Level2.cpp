/*
 * Hands level 2's own PlayState to the shared play loop; its statics have internal linkage, so the
 * same names in the other levels stand for separate pools and state.
 */
#include "play/Level2.h"

#include "play/LevelTable.h"

static EmitterPool sSparks;
static EmitterPool sBursts;
static PlayState sPlay = {.level = &LEVEL2_TABLE, .sparks = &sSparks, .bursts = &sBursts};

// Linked at program start, before the first state runs.
static EmitterPoolRegistrar sSparksRegistrar(&sSparks);
static EmitterPoolRegistrar sBurstsRegistrar(&sBursts);

void Level2Load() { PlayLoad(&sPlay); }
void Level2Init() { PlayInit(&sPlay); }
void Level2Update() { PlayUpdate(&sPlay); }
void Level2Draw() { PlayDraw(&sPlay); }
void Level2Free() { PlayFree(&sPlay); }
void Level2Unload() { PlayUnload(&sPlay); }
