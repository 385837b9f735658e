#include "play/Level2.h"

#include "engine/GameStateManager.h"
#include "objects/ObjectTypes.h"
#include "play/Scoring.h"

const PlayLevel LEVEL2_TABLE = {
    .stateId = STATE_LEVEL2,
    .songPath = "./assets/bgm/April'sDanceBGM.mp3",
    .beatsPath = "./assets/beats/aprilsdance_beats.txt",
    .laneCount = 4,
    .keys = {1, 2, 3, 4},
    .laneX = {-25.0f, -10.0f, 10.0f, 25.0f},
    .noteXBase = -55.0f,
    .noteXGap = 5.0f,
    .guidelineCount = 3,
    .guidelineX = {-17.5f, 0.0f, 17.5f},
    .perfectLineType = TYPE_PERFECT_LINE_4,
    .backgroundType = TYPE_BACKGROUND_LEVEL2,
    .backgroundX = 0.0f,
    .decorationX = 31.5f,
    .keyMarkerType = TYPE_KEY_MARKER_LEVEL2,
    .coverStartX = 90.0f,
    .letterX = {28.5f, 36.0f, 46.5f, 53.0f},
    .playedFlag = &gLevel2Played,
    .order = PLAY_ORDER_LANES_FIRST,
};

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
