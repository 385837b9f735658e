#include "play/Level1.h"

#include "engine/GameStateManager.h"
#include "objects/ObjectTypes.h"
#include "play/Scoring.h"

const PlayLevel LEVEL1_TABLE = {
    .stateId = STATE_LEVEL1,
    .songPath = "./assets/bgm/ForMyBabyBGM.mp3",
    .beatsPath = "./assets/beats/formybaby_beats.txt",
    .laneCount = 3,
    .keys = {0, 1, 2},
    .laneX = {-15.0f, 0.0f, 15.0f},
    .noteXBase = -30.0f,
    .noteXGap = 0.0f,
    .guidelineCount = 2,
    .guidelineX = {-7.5f, 7.5f},
    .perfectLineType = TYPE_PERFECT_LINE_3,
    .backgroundType = TYPE_BACKGROUND_LEVEL1,
    .backgroundX = 11.0f,
    .decorationX = 22.0f,
    .keyMarkerType = TYPE_KEY_MARKER_LEVEL1,
    .coverStartX = 90.0f,
    .letterX = {33.8f, 41.5f, 48.8f},
    .playedFlag = &gLevel1Played,
    .order = PLAY_ORDER_GUIDELINES_FIRST,
};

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
