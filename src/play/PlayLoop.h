// The play loop shared by the play states: a level's data (one row of the level table),
// one play's state, and the steps of Load, Init, a frame, Free and Unload. Each level module
// holds its row and its state; the tutorial builds its own flow from the same steps.
#pragma once

#include <cstdint>

#include "audio/MusicClock.h"
#include "audio/SoundSystem.h"
#include "objects/Emitter.h"
#include "objects/GameObjectInstance.h"
#include "play/BeatChart.h"
#include "play/PlayHud.h"

constexpr int PLAY_LANE_NUM_MAX = 6;
constexpr int PLAY_GUIDELINE_NUM_MAX = 5;
constexpr int PLAY_KEY_NUM = 6;

// Lane keys in the fixed order A S D J K L (a chart's lane number counts from 1 in it).
extern const uint8_t PLAY_LANE_KEYS[PLAY_KEY_NUM];
extern bool gLaneKeyHeld[PLAY_KEY_NUM];
extern float gLaneKeyHoldTime[PLAY_KEY_NUM];
extern float gLoseTimer;

enum PlayFieldOrder
{
  PLAY_ORDER_GUIDELINES_FIRST,  // guidelines and decorations before the lanes (level 1)
  PLAY_ORDER_LANES_FIRST,       // lanes, then guidelines and decorations (levels 2 and 3)
  PLAY_ORDER_TUTORIAL,          // guidelines, zone marker, lanes, decorations; a page panel
};

// One row of the level table: everything that differs between the levels.
struct PlayLevel
{
  int stateId;
  const char* songPath;
  const char* beatsPath;
  // A note on the song's moment o is due at o + chartLead on the state's clock.
  double chartLead;
  int laneCount;
  int keys[PLAY_LANE_NUM_MAX];  // key index per lane, left to right (0 = A ... 5 = L)
  float laneX[PLAY_LANE_NUM_MAX];
  float noteXBase;  // note x = 15 n + noteXBase, plus noteXGap when n > 3
  float noteXGap;
  int guidelineCount;
  float guidelineX[PLAY_GUIDELINE_NUM_MAX];
  int perfectLineType;
  int backgroundType;
  float backgroundX;
  float decorationX;  // the two decorations stand at -x and x
  int keyMarkerType;
  float coverStartX;
  float letterX[PLAY_LANE_NUM_MAX];  // text units, at y 53.5
  uint8_t* playedFlag;               // the level flag its Init sets (null: none)
  PlayFieldOrder order;
};

// One play state's variables; each play module keeps one in static storage.
struct PlayState
{
  const PlayLevel* level = nullptr;
  EmitterPool* sparks = nullptr;  // pool A: lane sparks and the fountain
  EmitterPool* bursts = nullptr;  // pool B: hit bursts
  BeatChart chart = {};
  int nextNote = 0;
  // Double precision: a float clock drifts from the music over a song at high frame rates.
  double readyClock = 0.0;
  double songClock = 0.0;  // follows the song as heard once it plays on a device
  float songStep = 0.0f;   // songClock's step in this frame: what the notes move by
  MusicClock music = {};
  double endTimer = 0.0;
  bool started = false;
  bool musicPending = true;
  Sound song = {};
  Channel channel = {};
  int health = 15;
  GameObjectInstance pool[GAME_OBJ_INST_NUM_MAX] = {};
  GameObjectInstance* beams[PLAY_LANE_NUM_MAX] = {};
  GameObjectInstance* keyMarkers[PLAY_LANE_NUM_MAX] = {};
  GameObjectInstance* cover = nullptr;
  GameObjectInstance* pausePanel = nullptr;
  GameObjectInstance* pauseCursor = nullptr;
  GameObjectInstance* pagePanel = nullptr;  // the tutorial's, under the pause objects
  PlayFonts fonts = {};
};

// The play the harness looks at (set by Init, cleared by Free).
extern PlayState* gPlayCurrent;

void UpdateLaneKeys();
void MoveNote(GameObjectInstance* note, float speed, float step);  // step: seconds of play
float PlayNoteX(const PlayLevel* level, float lane);
bool PlayIsNote(const GameObjectInstance* inst);
int PlayNotesOnScreen(const PlayState* play);

GameObjectInstance* PlayCreate(PlayState* play, int type, float x, float y);
void CreateLaneMarkers(PlayState* play);
void CreateGuidelines(PlayState* play);

// The parts of a frame, for the tutorial's own flow.
void PlayFrameStart(PlayState* play);  // fonts for a new client size, the controls blink
void PlayReadKeys(PlayState* play);    // lane keys, the pause menu and R to restart
void PlayAdvanceClocks(PlayState* play);  // the ready clock by the frame, the song clock by the music
void PlayStartSong(PlayState* play);
bool PlaySpawnNotes(PlayState* play);              // true once the song is over (every note is out)
void PlayMoveField(PlayState* play, float speed);  // beams, notes, judgements, health
void PlayUpdateEffects(PlayState* play);           // one step of both particle pools
void PlayDrawField(PlayState* play, bool guidelinesAlways);
bool PlayPauseOverlayShown(const PlayState* play);  // the pause menu or the controls page
void PlayDrawHud(PlayState* play);                  // score, combo, level, judgement, letters
void PlayDrawPauseOverlay(PlayState* play);

// The six callbacks of a level, run on its state.
void PlayLoad(PlayState* play);
void PlayInit(PlayState* play);
void PlayUpdate(PlayState* play);
void PlayDraw(PlayState* play);
void PlayFree(PlayState* play);
void PlayUnload(PlayState* play);
