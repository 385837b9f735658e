/*
 * Ties the shared play loop to level 1's table row: one static PlayState, with two emitter pools
 * of its own, is what each of the state functions hands on.
 */
#include "play/Level1.h"

#include "play/LevelTable.h"

static EmitterPool sSparks;
static EmitterPool sBursts;
static PlayState sPlay = {.level = &LEVEL1_TABLE, .sparks = &sSparks, .bursts = &sBursts};

// Linked at program start, before the first state runs.
static EmitterPoolRegistrar sSparksRegistrar(&sSparks);
static EmitterPoolRegistrar sBurstsRegistrar(&sBursts);

void Level1Load() { PlayLoad(&sPlay); }
void Level1Init() { PlayInit(&sPlay); }
void Level1Update() { PlayUpdate(&sPlay); }
void Level1Draw() { PlayDraw(&sPlay); }
void Level1Free() { PlayFree(&sPlay); }
void Level1Unload() { PlayUnload(&sPlay); }
