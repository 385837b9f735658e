/*
 * Runs one play, from loading to unloading, for whichever level row the PlayState points to. Each
 * update reads the keys, advances the clocks, starts the song, spawns due notes, moves and judges
 * the field, and rebuilds the transforms that drawing then uses. Of the two clocks, readyClock
 * adds up plain frame time and decides the song's start and the play's end, while songClock
 * follows the music and decides when notes appear and how far they move. gPaused stops both.
 * Drawing also changes state: it finishes a resume and leads to the lose screen.
 */
#include "play/PlayLoop.h"

#include <cstring>

#include "audio/Settings.h"
#include "engine/GameStateManager.h"
#include "engine/VXDataPath.h"
#include "engine/VXDebug.h"
#include "engine/VXGraphics.h"
#include "engine/VXInput.h"
#include "objects/CreateObjects.h"
#include "objects/ObjectTypes.h"
#include "play/HitEffects.h"
#include "play/PauseMenu.h"
#include "play/Scoring.h"
#include "ui/ScreenKit.h"

// The level rows' keys and the HUD's letters index this same order, so all three must change
// together.
const uint8_t PLAY_LANE_KEYS[PLAY_KEY_NUM] = {'A', 'S', 'D', 'J', 'K', 'L'};
bool gLaneKeyHeld[PLAY_KEY_NUM];
float gLaneKeyHoldTime[PLAY_KEY_NUM];
float gLoseTimer = 0.0f;
PlayState* gPlayCurrent = nullptr;

static const float NOTE_START_Y = 70.0f;
static const float NOTE_DIRECTION = 1.5707964f;  // a quarter turn: the note mesh lies wide
static const float PARKED_Y = 200.0f;            // beams and key markers while their key is up
static const float PANEL_PARKED_X = -300.0f;     // the pause objects and the page panel while not needed
static const int TOP_RECORD_FIRST = 1000;        // records drawn after everything else (notes too)

// The key is marked held first and the mark is withdrawn once its time passes one second. Only a
// release sets the time back to 0, so holding on cannot bring the mark back.
void UpdateLaneKeys()
{
  for (int k = 0; k < PLAY_KEY_NUM; ++k) {
    if (VXInputCheckCurr(PLAY_LANE_KEYS[k])) {
      gLaneKeyHeld[k] = true;
      gLaneKeyHoldTime[k] += gFrameTime;
      // A key held down for more than a second stops counting until pressed again.
      if (gLaneKeyHoldTime[k] > 1.0f) gLaneKeyHeld[k] = false;
    } else if (VXInputCheckReleased(PLAY_LANE_KEYS[k])) {
      gLaneKeyHoldTime[k] = 0.0f;
      gLaneKeyHeld[k] = false;
    }
  }
}

void MoveNote(GameObjectInstance* note, float speed, float seconds)
{
  // The move of a frame is the one computed in the frame before.
  note->pos.x += note->vel.x;
  note->pos.y += note->vel.y;
  // With the direction at a quarter turn, the cosine is about 0 and the note falls straight down.
  // Speed 14 means 140 units a second, so a step of 0.01 s moves it 1.4 units.
  const float step = speed * 10.0f * seconds;
  note->vel.x = VXCos(note->dirCurr) * step;
  note->vel.y = -VXSin(note->dirCurr) * step;
}

// Lanes count from 1 as in the chart, and the gap opens after lane 3. With base -55 and gap 5,
// lane 3 gives -10 and lane 4 gives 10.
float PlayNoteX(const PlayLevel* level, float lane)
{
  float x = 15.0f * lane + level->noteXBase;
  if (lane > 3.0f) x += level->noteXGap;
  return x;
}

bool PlayIsNote(const GameObjectInstance* inst)
{
  return (inst->flag & FLAG_ACTIVE) && inst->pObject == &gObjectList[TYPE_NOTE];
}

int PlayNotesOnScreen(const PlayState* play)
{
  int n = 0;
  for (const GameObjectInstance& inst : play->pool) n += PlayIsNote(&inst) ? 1 : 0;
  return n;
}

GameObjectInstance* PlayCreate(PlayState* play, int type, float x, float y)
{
  return ScreenInstanceCreate(play->pool, GAME_OBJ_INST_NUM_MAX, type, x, y);
}

// In the pool's last records, so that it is drawn after everything else.
static GameObjectInstance* CreateOnTop(PlayState* play, int type, float y)
{
  // PlayDrawField walks the pool from first to last, so these records cover the ones before them.
  // The pause objects wait at x -300 until UpdatePauseMenu moves them to 0.
  return ScreenInstanceCreate(play->pool + TOP_RECORD_FIRST, GAME_OBJ_INST_NUM_MAX - TOP_RECORD_FIRST, type,
                              PANEL_PARKED_X, y);
}

void CreateLaneMarkers(PlayState* play)
{
  for (int i = 0; i < play->level->laneCount; ++i)
    PlayCreate(play, TYPE_LANE_MARKER, play->level->laneX[i], -49.0f);
}

void CreateGuidelines(PlayState* play)
{
  if (!gGuidelineOn) return;  // switched on later, they appear only after a restart
  for (int i = 0; i < play->level->guidelineCount; ++i)
    PlayCreate(play, TYPE_GUIDELINE, play->level->guidelineX[i], 5.0f);
}

static void CreateDecorations(PlayState* play)
{
  PlayCreate(play, TYPE_DECORATION, -play->level->decorationX, 24.0f);
  PlayCreate(play, TYPE_DECORATION, play->level->decorationX, 24.0f);
}

static void CreateLanes(PlayState* play)
{
  const PlayLevel* level = play->level;
  // beams[i] and keyMarkers[i] belong to the lane of level->keys[i]; PlayMoveField relies on this
  // shared index.
  for (int i = 0; i < level->laneCount; ++i)
    play->beams[i] = PlayCreate(play, TYPE_LANE_BEAM, level->laneX[i], PARKED_Y);
  CreateLaneMarkers(play);
}

static void CreateKeyMarkers(PlayState* play)
{
  const PlayLevel* level = play->level;
  for (int i = 0; i < level->laneCount; ++i)
    play->keyMarkers[i] = PlayCreate(play, level->keyMarkerType, level->laneX[i], PARKED_Y);
}

static void CreateField(PlayState* play)
{
  // The order of creation matters, because records are both drawn and updated in pool order. The
  // health bar has to be made before any note exists.
  const PlayLevel* level = play->level;
  PlayCreate(play, level->perfectLineType, 0.0f, -40.0f);
  PlayCreate(play, level->backgroundType, level->backgroundX, 9.0f);
  PlayCreate(play, TYPE_HEALTH_BAR, 0.0f, -55.0f);
  play->cover = PlayCreate(play, TYPE_HEALTH_COVER, level->coverStartX, -55.0f);
  play->pagePanel = nullptr;
  if (level->order == PLAY_ORDER_TUTORIAL) {
    CreateGuidelines(play);
    PlayCreate(play, TYPE_ZONE_MARKER, 0.0f, -29.0f);
    CreateLanes(play);
    CreateDecorations(play);
    CreateKeyMarkers(play);
    // The pause menu may open over a page: the page panel goes under the pause objects.
    play->pagePanel = CreateOnTop(play, TYPE_PAGE_PANEL, 0.0f);
    play->pausePanel = CreateOnTop(play, TYPE_PAUSE_PANEL, 0.0f);
    play->pauseCursor = CreateOnTop(play, TYPE_PAUSE_CURSOR, 0.0f);
    return;
  }
  if (level->order == PLAY_ORDER_GUIDELINES_FIRST) CreateGuidelines(play);
  play->pausePanel = CreateOnTop(play, TYPE_PAUSE_PANEL, 0.0f);
  play->pauseCursor = CreateOnTop(play, TYPE_PAUSE_CURSOR, 13.0f);
  // The two orders differ in what lies on top: guidelines made before the lanes are drawn under
  // them, those made after are drawn over them.
  if (level->order == PLAY_ORDER_GUIDELINES_FIRST) {
    CreateDecorations(play);
    CreateLanes(play);
  } else {
    CreateLanes(play);
    CreateGuidelines(play);
    CreateDecorations(play);
  }
  CreateKeyMarkers(play);
}

void PlayLoad(PlayState* play)
{
  GameObjectListClear();
  // All-zero records lack FLAG_ACTIVE, so the pool starts out empty.
  std::memset(play->pool, 0, sizeof play->pool);
  LoadObjectMeshes();
  play->song = SoundLoad(play->level->songPath);
  LevelCreateFonts(&play->fonts);
}

// Resets what a finished play leaves behind, but not the clocks, nextNote, started or
// musicPending. Those are put back by PlayFree, which therefore has to run between two plays.
void PlayInit(PlayState* play)
{
  gScoreShown = 0.0f;
  gControlsBlinkTimer = 0.0f;
  gLoseTimer = 0.0f;
  for (bool& held : gLaneKeyHeld) held = false;
  // DrawReadyPrompt sets this again if the new play is paused within its first second.
  gResumeCountdown = false;
  play->health = PLAY_HEALTH_START;
  gPaused = gResuming = false;
  if (play->level->playedFlag) *play->level->playedFlag = 1;
  gControlsShown = false;
  play->endTimer = 0.0;

  // The player's copy where the chart editor saved one (an installed, read-only game folder).
  play->chart = ReadBeatChart(VXDataReadPath(play->level->beatsPath).c_str());

  gScore = 0;
  gLastJudgement = JUDGEMENT_NONE;
  gCombo = 0;
  gMaxCombo = 0;

  CreateField(play);
  gPlayCurrent = play;
}

// Spawns at most one note per update, so notes due at the same time appear on successive frames.
// Returns true only when no note is left and readyClock is more than 3 s past the last one's due
// time.
bool PlaySpawnNotes(PlayState* play)
{
  const size_t n = play->chart.size();
  const size_t i = (size_t)play->nextNote;
  if (2 * i + 1 < n) {
    // A note due at 10.0 appears once songClock passes 12.0. It falls from 70 to the line at -40,
    // 110 units at 140 a second, in about 0.79 s, and so arrives near 12.8: the 2.8 s that the
    // chart leads count on.
    if (play->songClock > (double)play->chart[2 * i + 1] + 3.0 - 1.0) {
      const Vec2 pos = {PlayNoteX(play->level, play->chart[2 * i]), NOTE_START_Y}, vel = {0.0f, 0.0f};
      // A full pool loses the note; the chart still moves on.
      GameObjectInstanceCreate(TYPE_NOTE, 5.0f, &pos, &vel, NOTE_DIRECTION, gObjectList, play->pool,
                               GAME_OBJ_INST_NUM_MAX, sizeof(GameObjectInstance));
      play->nextNote += 1;
    }
    return false;
  }
  // An empty chart has no last note: it ends as if its last note were due at 0.
  const double last = n >= 2 ? (double)play->chart[n - 1] : 0.0;
  return play->readyClock > last + 3.0;
}

void PlayMoveField(PlayState* play, float speed)
{
  // Returning here freezes notes, beams and health together. The channel is paused again on every
  // paused frame, which also catches a song started during this same update.
  if (gPaused) {
    ChannelSetPaused(play->channel, true);
    return;
  }
  const PlayLevel* level = play->level;
  bool held[PLAY_LANE_NUM_MAX];
  for (int k = 0; k < level->laneCount; ++k) {
    held[k] = gLaneKeyHeld[level->keys[k]];
    play->beams[k]->pos.y = held[k] ? 4.0f : PARKED_Y;
    play->keyMarkers[k]->pos.y = held[k] ? -50.0f : PARKED_Y;
  }
  // The volume level is in tenths: 7 becomes 0.7. With the sound off the channel is left alone.
  if (gSoundOn) {
    // Volume changes made in the pause menu reach the song on resuming.
    gSoundVolume = (float)gVolumeLevel * 0.1f;
    ChannelSetVolume(play->channel, gSoundVolume);
    ChannelSetPaused(play->channel, false);
  }
  for (GameObjectInstance& inst : play->pool) {
    if (!(inst.flag & FLAG_ACTIVE)) continue;
    if (inst.pObject == &gObjectList[TYPE_NOTE]) {
      MoveNote(&inst, speed, play->songStep);
      for (int k = 0; k < level->laneCount; ++k)
        if (held[k]) EmitLaneSparks(&inst, play->beams[k], play->sparks);
      // Every lane judges the note, held or not, whereas sparks are asked for on held lanes only.
      // Both see the position the note has just moved to.
      for (int k = 0; k < level->laneCount; ++k) JudgeNote(play->beams[k], &inst, held[k], play->bursts);
      // This is 8 units below the perfect line at -40. It is a flag and not a count, so two notes
      // passing in one frame set it once.
      if (inst.pos.y < -48.0f) gHealthLossPending = true;
    } else if (inst.pObject == &gObjectList[TYPE_HEALTH_BAR]) {
      // The bar's slot comes before every note's: this frame's judgements count next frame.
      PlayHealthStep(&play->health, play->cover);
    }
  }
}

void PlayUpdateEffects(PlayState* play)
{
  EmitterUpdateAll(play->sparks);
  EmitterUpdateAll(play->bursts);
}

void PlayFrameStart(PlayState* play)
{
  if (PlayFontsStale(&play->fonts)) LevelCreateFonts(&play->fonts);
  gControlsBlinkTimer += gFrameTime;
}

void PlayReadKeys(PlayState* play)
{
  // Keys are read before the clocks advance, so a pause pressed in this frame already stops them.
  UpdateLaneKeys();
  UpdatePauseMenu(play->pauseCursor, play->pausePanel);
  // The tutorial's instructions promise "R: Restart": the same restart as the pause menu's.
  if (!gPaused && play->health > 0 && VXInputCheckTriggered('R')) gGameStateNext = STATE_RESTART;
}

void PlayAdvanceClocks(PlayState* play)
{
  // songStep keeps its last value during a pause; nothing uses it then, since PlayMoveField
  // returns early.
  if (gPaused) return;
  play->readyClock += gFrameTime;
  const double step = MusicClockStep(&play->music, play->songClock, gFrameTime);
  play->songClock += step;
  play->songStep = (float)step;
}

void PlayStartSong(PlayState* play)
{
  if (gSoundOn) {
    play->channel = SoundPlay(play->song);
    gSoundVolume = (float)gVolumeLevel * 0.1f;
    ChannelSetVolume(play->channel, gSoundVolume);
    MusicClockStart(&play->music, play->channel, play->songClock);
  }
  // Cleared with the sound off too, so switching it on during the play does not start the song
  // late and out of step with the notes.
  play->musicPending = false;
}

void PlayUpdate(PlayState* play)
{
  PlayFrameStart(play);
  PlayReadKeys(play);
  PlayAdvanceClocks(play);
  // The flag is set one line further down, so the song starts in the update after the one in which
  // readyClock passes 3.0.
  if (play->started && play->musicPending) PlayStartSong(play);
  if (play->readyClock > 3.0 && !play->started) play->started = true;

  // The end timer runs while paused too, so a pause in the last seconds does not delay the win.
  if (PlaySpawnNotes(play)) {
    // With a last note due at 100, this starts once readyClock passes 103, and the win follows a
    // little over 4 s later.
    play->endTimer += gFrameTime;
    if (play->endTimer > 4.0) gGameStateNext = STATE_WIN;
  }
  PlayMoveField(play, 14.0f);
  if (!gPaused) PlayUpdateEffects(play);
  // Also needed while paused, because the menu's cursor and panel move then.
  GameObjectInstanceUpdateTransforms(play->pool, GAME_OBJ_INST_NUM_MAX, sizeof(GameObjectInstance));
}

void PlayDrawField(PlayState* play, bool guidelinesAlways)
{
  const GameObject* background = &gObjectList[play->level->backgroundType];
  // Sparks are drawn before the objects and so lie behind them; the bursts come last and lie in
  // front.
  EmitterDrawAll(play->sparks);
  for (GameObjectInstance& inst : play->pool) {
    if (!(inst.flag & FLAG_ACTIVE)) continue;
    // Hiding works at once, since the guidelines stay in the pool and are merely skipped.
    if (inst.pObject == &gObjectList[TYPE_GUIDELINE] && !gGuidelineOn && !guidelinesAlways) continue;
    VXGfxSetTransform(&inst.transform);
    if (inst.pObject == background) {
      VXGfxSetBlendMode(VX_GFX_BM_BLEND);
      VXGfxTriDraw(inst.pObject->pMesh);
      VXGfxSetBlendMode(VX_GFX_BM_NONE);
    } else {
      VXGfxTriDraw(inst.pObject->pMesh);
    }
  }
  Mat3 identity;
  // Without this the transform of the last object drawn would still be set when the bursts begin.
  VXMat3Identity(&identity);
  VXGfxSetTransform(&identity);
  EmitterDrawAll(play->bursts);
}

// gPaused alone is not enough: it stays true through the resume countdown and is also set when
// health runs out, and the menu must not show in either case.
bool PlayPauseOverlayShown(const PlayState* play) { return gPaused && !gResuming && play->health > 0; }

void PlayDrawHud(PlayState* play)
{
  const PlayLevel* level = play->level;
  // The combo line would stand over the pause panel, which the HUD is drawn before.
  DrawPlayHud(&play->fonts, !PlayPauseOverlayShown(play));
  DrawJudgementText(&play->fonts);
  DrawLaneLetters(&play->fonts, level->laneCount, level->keys, level->letterX);
}

void PlayDrawPauseOverlay(PlayState* play)
{
  if (!PlayPauseOverlayShown(play)) return;
  if (gControlsShown) {
    DrawControlsScreen(&play->fonts);
    // UpdatePauseMenu has already answered this same key press by bringing the cursor and panel
    // back to x 0, so the menu is complete on the next frame.
    if (VXInputCheckTriggered(VK_ESCAPE)) gControlsShown = false;
  } else {
    DrawPauseMenu(&play->fonts);
  }
}

void PlayDraw(PlayState* play)
{
  PlayDrawField(play, false);
  DrawReadyPrompt(play->fonts.font[PLAY_FONT_HUD], play->readyClock, PlayPauseOverlayShown(play));
  PlayDrawHud(play);

  if (gPaused) {
    if (play->health > 0) {
      // This may clear gPaused, in which case the overlay call below draws nothing in this frame.
      UpdateResume(&play->fonts);
    } else {
      // Out of health: a second of stillness (or Escape), then the lose screen.
      gLoseTimer += gFrameTime;
      if (VXInputCheckTriggered(VK_ESCAPE) || gLoseTimer > 1.0f) gGameStateNext = STATE_LOSE;
    }
  } else if (play->health <= 0) {
    // Running out of health pauses the play, which stops the field. From the next draw on, the
    // branch above counts gLoseTimer up.
    gPaused = true;
  }
  PlayDrawPauseOverlay(play);
}

// Ends the play but keeps song, fonts and meshes, which PlayUnload releases. The values set here
// are the ones PlayInit expects to find at their start.
void PlayFree(PlayState* play)
{
  EmitterPoolClear(play->sparks);
  EmitterPoolClear(play->bursts);
  ChannelStop(play->channel);
  MusicClockStop(&play->music);
  play->started = false;
  play->musicPending = true;
  play->chart = BeatChart();
  play->readyClock = play->songClock = 0.0;
  play->nextNote = 0;
  GameObjectInstanceDestroyAll(play->pool, GAME_OBJ_INST_NUM_MAX, sizeof(GameObjectInstance));
  // Another play may have become the current one; its pointer must survive.
  if (gPlayCurrent == play) gPlayCurrent = nullptr;
}

void PlayUnload(PlayState* play)
{
  SoundRelease(play->song);
  play->song = Sound();
  LevelFreeFonts(&play->fonts);
  GameObjectFreeMeshes(gObjectList, GAME_OBJ_NUM_MAX);
}

static bool ReadPlay(double* out, double value)
{
  // Callers test gPlayCurrent themselves as well, because their value argument reads through it
  // before this check can run.
  if (!gPlayCurrent) return false;
  *out = value;
  return true;
}

VX_DEBUG_REGISTER
{
  VXDebugRegisterVar("gLoseTimer", &gLoseTimer);
  VXDebugRegisterGetter("play.health",
                        [](double* out) { return gPlayCurrent && ReadPlay(out, gPlayCurrent->health); });
  VXDebugRegisterGetter("play.nextNote",
                        [](double* out) { return gPlayCurrent && ReadPlay(out, gPlayCurrent->nextNote); });
  VXDebugRegisterGetter("play.readyClock",
                        [](double* out) { return gPlayCurrent && ReadPlay(out, gPlayCurrent->readyClock); });
  VXDebugRegisterGetter("play.songClock",
                        [](double* out) { return gPlayCurrent && ReadPlay(out, gPlayCurrent->songClock); });
  VXDebugRegisterGetter("play.endTimer",
                        [](double* out) { return gPlayCurrent && ReadPlay(out, gPlayCurrent->endTimer); });
  VXDebugRegisterGetter("play.notesOnScreen", [](double* out) {
    return gPlayCurrent && ReadPlay(out, PlayNotesOnScreen(gPlayCurrent));
  });
  VXDebugRegisterGetter("play.noteCount", [](double* out) {
    return gPlayCurrent && ReadPlay(out, (double)(gPlayCurrent->chart.size() / 2));
  });
  // Bit k set while lane key k (A S D J K L) counts as held.
  VXDebugRegisterGetter("play.keysHeld", [](double* out) {
    int bits = 0;
    // A and J held give bits 0 and 3, so the value is 1 + 8 = 9.
    for (int k = 0; k < PLAY_KEY_NUM; ++k) bits |= gLaneKeyHeld[k] ? 1 << k : 0;
    *out = bits;
    return true;
  });
  VXDebugRegisterGetter("play.coverX", [](double* out) {
    return gPlayCurrent && gPlayCurrent->cover && ReadPlay(out, gPlayCurrent->cover->pos.x);
  });
}
