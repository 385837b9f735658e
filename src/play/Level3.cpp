#include "play/Level3.h"

#include "engine/GameStateManager.h"
#include "objects/ObjectTypes.h"
#include "play/Scoring.h"

const PlayLevel LEVEL3_TABLE = {
    .stateId = STATE_LEVEL3,
    .songPath = "./assets/bgm/05 - Sonata for Strings in G Major.mp3",
    .beatsPath = "./assets/beats/05 - Sonata for Strings in G Major_beats.txt",
    .laneCount = 6,
    .keys = {0, 1, 2, 3, 4, 5},
    .laneX = {-40.0f, -25.0f, -10.0f, 10.0f, 25.0f, 40.0f},
    .noteXBase = -55.0f,
    .noteXGap = 5.0f,
    .guidelineCount = 5,
    .guidelineX = {-32.4f, -17.5f, 0.0f, 17.5f, 32.4f},
    .perfectLineType = TYPE_PERFECT_LINE_6,
    .backgroundType = TYPE_BACKGROUND_LEVEL3,
    .backgroundX = 0.0f,
    .decorationX = 46.5f,
    .keyMarkerType = TYPE_KEY_MARKER_LEVEL3,
    .coverStartX = 90.0f,
    .letterX = {21.0f, 28.5f, 36.0f, 46.0f, 53.0f, 61.0f},
    .playedFlag = &gLevel3Played,
    .order = PLAY_ORDER_LANES_FIRST,
};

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
