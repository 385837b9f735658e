// The beat-chart recorder. After a three-second lead-in the intro song starts; every lane key
// tapped records a note at the play clock, with a marker that rises 10 units a second above
// the hit line. Space pauses (Page Up/Down then scroll song and chart together), Enter
// switches between selecting notes and shifting or removing the selected one. Beside the lanes
// a row of marks shows the song's onsets on the same timeline, and the status text how far the
// selected note lies from its nearest one. Leaving the state prints how this visit's notes lie
// on the onsets and appends the notes to the tutorial's beats file, once: each visit saves its
// own.
#include "devtools/ChartEditor.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "audio/MusicClock.h"
#include "audio/SongOnsets.h"
#include "audio/SoundSystem.h"
#include "engine/GameStateManager.h"
#include "engine/VXDataPath.h"
#include "engine/VXDebug.h"
#include "engine/VXGfxText.h"
#include "engine/VXGraphics.h"
#include "engine/VXInput.h"
#include "objects/CreateObjects.h"
#include "objects/GameObjectInstance.h"
#include "objects/ObjectTypes.h"
#include "objects/Palette.h"
#include "play/BeatChart.h"
#include "play/ChartCheck.h"
#include "play/LevelTable.h"
#include "play/PlayLoop.h"

const char* const CHART_EDITOR_BEATS_PATH = TUTORIAL_TABLE.beatsPath;
static std::string sChartOutPath = CHART_EDITOR_BEATS_PATH;  // where this visit's notes go

static const int SPECTRUM_BANDS = 1024;
static const float LEAD_IN_SECONDS = 3.0f;
static const float HIT_LINE_Y = -50.0f;
static const float MARKER_RISE_PER_SECOND = 10.0f;
static const float MARKER_SCALE = 5.0f;
static const float MARKER_DIRECTION = 1.5707964f;  // a quarter turn: the note mesh lies wide
static const float MARKER_X[PLAY_KEY_NUM] = {-40.0f, -25.0f, -10.0f, 10.0f, 25.0f, 40.0f};
static const float SHIFT_STEP = 0.01f;
static const float SHIFT_STEP_FINE = 0.001f;  // while Ctrl is held
static const float SCROLL_STEP = 0.001f;      // Page Up/Down, per frame held
static const int TEXT_LINE = 20;              // pixels from one text line to the next
// The onset row: short ticks right of lane L, on the markers' timeline (the selected note's
// nearest onset drawn longer and white).
static const float ONSET_ROW_X0 = 54.0f;
static const float ONSET_ROW_X1 = 60.0f;
static const float ONSET_ROW_X1_SELECTED = 64.0f;
static const float ONSET_TICK_HALF_HEIGHT = 0.3f;
static const float ONSET_ROW_Y_MIN = -61.0f;  // the world's bottom and top, and a little
static const float ONSET_ROW_Y_MAX = 61.0f;

// The notes recorded this visit (removed ones keep their slot with lane 0).
static int sNoteLanes[CHART_EDITOR_NOTE_NUM_MAX];
static float sNoteTimes[CHART_EDITOR_NOTE_NUM_MAX];
static GameObjectInstance* sNoteMarkers[CHART_EDITOR_NOTE_NUM_MAX];  // null once removed
static int sNoteCount = 0;

static int beatTracker = 0;           // the selected note; sNoteCount: after the last one
static float timeTracker = 0.0f;      // the time at which the chart is shown
static float sPlayTime = 0.0f;        // the play clock: new notes take this time
static unsigned sSongPositionMs = 0;  // read from the song while it plays, written while paused
static float sEditorTimer = 0.0f;
static bool sSelectMode = true;  // false: shift mode
static bool sEditorStarted = false;
static bool sEditorMusicPending = true;
static float sSpectrum[SPECTRUM_BANDS];

static bool sEditorOpen = false;  // from Init to Free: the notes are not saved yet

static GameObjectInstance sEditorPool[GAME_OBJ_INST_NUM_MAX];
static Sound sEditorSong;
static Channel sEditorChannel;
static MusicClock sEditorMusic;  // the play clock follows the song as heard
// Found by a worker from Load on; taken (waited for if need be) once the song starts, so the
// marks appear on the same frame in every run.
static const SongOnsets* sOnsets = nullptr;

static GameObjectInstance* CreateMarker(int lane)
{
  const Vec2 pos = {MARKER_X[lane - 1], HIT_LINE_Y}, vel = {0.0f, 0.0f};
  return GameObjectInstanceCreate(TYPE_NOTE, MARKER_SCALE, &pos, &vel, MARKER_DIRECTION, gObjectList,
                                  sEditorPool, GAME_OBJ_INST_NUM_MAX, sizeof(GameObjectInstance));
}

static bool HasMarker(int index) { return index >= 0 && index < sNoteCount && sNoteMarkers[index]; }

static void SelectNext()
{
  int k = beatTracker + 1;
  while (k < sNoteCount && !HasMarker(k)) ++k;
  beatTracker = std::min(k, sNoteCount);
}

static void SelectPrevious()
{
  int k = beatTracker - 1;
  while (k > 0 && !HasMarker(k)) --k;
  beatTracker = std::max(k, 0);
}

static void RemoveNote(int index)
{
  sNoteLanes[index] = 0;
  sNoteTimes[index] = 0.0f;
  GameObjectInstanceDestroy(sNoteMarkers[index]);
  sNoteMarkers[index] = nullptr;
}

static void ClearNotes()
{
  std::memset(sNoteLanes, 0, sizeof sNoteLanes);
  std::memset(sNoteTimes, 0, sizeof sNoteTimes);
  std::memset(sNoteMarkers, 0, sizeof sNoteMarkers);
  sNoteCount = 0;
}

static void UpdateSelectMode()
{
  if (VXInputCheckTriggered(VK_UP)) SelectNext();
  if (VXInputCheckTriggered(VK_DOWN)) SelectPrevious();
}

static void UpdateShiftMode()
{
  // A removed note, or the place after the last one, is no note to move.
  if (!HasMarker(beatTracker)) return;
  float& time = sNoteTimes[beatTracker];
  const float step = VXInputCheckCurr(VK_CONTROL) ? SHIFT_STEP_FINE : SHIFT_STEP;
  if (VXInputCheckCurr(VK_UP)) time += step;
  if (VXInputCheckCurr(VK_DOWN)) time = std::max(time - step, 0.0f);
  if (VXInputCheckTriggered(VK_DELETE)) {
    RemoveNote(beatTracker);
    SelectPrevious();
  }
}

static void RecordLaneKeys()
{
  for (int k = 0; k < PLAY_KEY_NUM; ++k) {
    if (!VXInputCheckTriggered(PLAY_LANE_KEYS[k]) || sNoteCount >= CHART_EDITOR_NOTE_NUM_MAX) continue;
    sNoteMarkers[sNoteCount] = CreateMarker(k + 1);
    sNoteTimes[sNoteCount] = sPlayTime;
    sNoteLanes[sNoteCount] = k + 1;
    ++sNoteCount;
  }
}

// Page Up/Down: the chart and the song move together, never before the song's start.
static void UpdateScroll()
{
  if (VXInputCheckCurr(VK_PRIOR)) {
    timeTracker = std::max(timeTracker - SCROLL_STEP, 0.0f);
    if (sSongPositionMs > 0) sSongPositionMs -= 1;
  }
  if (VXInputCheckCurr(VK_NEXT)) {
    timeTracker += SCROLL_STEP;
    sSongPositionMs += 1;
  }
}

// The notes in the list, as a chart on the play clock.
static BeatChart VisitChart()
{
  BeatChart chart;
  for (int i = 0; i < sNoteCount; ++i) {
    if (sNoteLanes[i] == 0) continue;
    chart.push_back((float)sNoteLanes[i]);
    chart.push_back(sNoteTimes[i]);
  }
  return chart;
}

static bool OnsetsKnown() { return sOnsets && sOnsets->result == 0; }

// The play clock's time of a song moment: the song started (or was resumed) at songStart.
static double SongToPlay(double songTime) { return songTime + sEditorMusic.songStart; }

// The selected note's song time, NAN when no note is selected.
static double SelectedSongTime()
{
  return HasMarker(beatTracker) ? sNoteTimes[beatTracker] - sEditorMusic.songStart : NAN;
}

// How far the selected note lies from its nearest onset in seconds (late above 0); NAN when
// no note is selected or the onsets are not known.
static double SelectedOnsetDistance()
{
  if (!OnsetsKnown() || !HasMarker(beatTracker)) return NAN;
  return ChartCheckNearest(sOnsets->times, SelectedSongTime());
}

void ChartEditorVisitSummary(char* out, size_t size)
{
  const BeatChart chart = VisitChart();
  if (chart.empty()) {
    std::snprintf(out, size, "Recorder: no notes this visit");
    return;
  }
  const int notes = (int)chart.size() / 2;
  if (!sOnsets) sOnsets = SongOnsetsWait(TUTORIAL_TABLE.songPath);
  if (!OnsetsKnown()) {
    std::snprintf(out, size,
                  "Recorder: %d notes this visit; the song's onsets are unknown (it cannot be read)", notes);
    return;
  }
  const double offset = sEditorMusic.songStart;
  const ChartCheckSummary s =
      ChartCheckSummarise(ChartCheckMatch(chart, sOnsets->times, offset, sOnsets->seconds), sOnsets->times,
                          offset, CHART_CHECK_TOLERANCE_MS);
  const double shiftMs = 1000.0 * (s.bestOffset - offset);
  std::snprintf(
      out, size,
      "Recorder: %d notes this visit, a median %.1f ms from an onset, %.1f %% within %g ms; %.1f ms %s "
      "they would fit best (%.1f %% within)",
      s.checked, s.medianMs, 100.0 * s.withinShare, CHART_CHECK_TOLERANCE_MS, std::fabs(shiftMs),
      shiftMs >= 0.0 ? "earlier" : "later", 100.0 * s.bestWithinShare);
}

void ChartEditorFormatSongPosition(unsigned ms, char* out, size_t size)
{
  std::snprintf(out, size, "%u:%u:%u", ms / 1000 / 60, ms / 1000 % 60, ms % 1000);
}

bool ChartEditorAppendNotes(const char* path)
{
  // The records go in time order: the play loop takes a chart strictly in file order, and a
  // note recorded after scrolling back, or shifted past its neighbour, would come late.
  int order[CHART_EDITOR_NOTE_NUM_MAX];
  int written = 0;
  for (int i = 0; i < sNoteCount; ++i)
    if (sNoteLanes[i] != 0) order[written++] = i;
  std::stable_sort(order, order + written, [](int a, int b) { return sNoteTimes[a] < sNoteTimes[b]; });

  Note notes[CHART_EDITOR_NOTE_NUM_MAX];
  for (int k = 0; k < written; ++k)
    notes[k] = {(float)sNoteLanes[order[k]], sNoteTimes[order[k]] + CHART_EDITOR_TIME_OFFSET};
  sChartOutPath = VXDataWritePath(path);
  if (!BeatChartAppend(path, notes, written)) return false;
  ClearNotes();
  return true;
}

// Leaving the state saves the notes; this saves them when the process ends without leaving it
// (the display lost: Xlib ends the process with exit; a fatal report), as far as exit runs.
static void SaveNotesAtExit()
{
  if (!sEditorOpen || sNoteCount == 0) return;
  const int recorded = sNoteCount;
  if (!ChartEditorAppendNotes(CHART_EDITOR_BEATS_PATH))
    std::printf("Unable to write %s: %d recorded notes are lost\n", sChartOutPath.c_str(), recorded);
  else
    std::printf("%d recorded notes saved to %s on the way out\n", recorded, sChartOutPath.c_str());
  std::fflush(stdout);
}

void ChartEditorLoad()
{
  sEditorSong = SoundLoad(TUTORIAL_TABLE.songPath);
  SongOnsetsRequest(TUTORIAL_TABLE.songPath);
  GameObjectListClear();
  std::memset(sEditorPool, 0, sizeof sEditorPool);
  LoadObjectMeshes();
}

void ChartEditorInit()
{
  // Every visit starts over: the lead-in, the song from its start, the chart at 0.
  sEditorTimer = 0.0f;
  sEditorStarted = false;
  sEditorMusicPending = true;
  sPlayTime = timeTracker = 0.0f;
  sSongPositionMs = 0;
  beatTracker = 0;
  sSelectMode = true;
  sEditorChannel = Channel();
  sEditorMusic = MusicClock();
  sOnsets = nullptr;
  std::memset(sSpectrum, 0, sizeof sSpectrum);
  // Notes a previous visit could not save are still here: show them again.
  for (int i = 0; i < sNoteCount; ++i)
    sNoteMarkers[i] = sNoteLanes[i] != 0 ? CreateMarker(sNoteLanes[i]) : nullptr;

  static bool sAtExitHooked = false;
  if (!sAtExitHooked) sAtExitHooked = std::atexit(SaveNotesAtExit) == 0;
  sEditorOpen = true;
  // The notes are written on leaving; a missing chart is created now, as appending would. An
  // installed game folder cannot be written: the notes then go to the player's copy.
  sChartOutPath = VXDataWritePath(CHART_EDITOR_BEATS_PATH);
  std::string text;
  const VXDataReadResult read =
      VXDataReadWholeFile(VXDataReadPath(CHART_EDITOR_BEATS_PATH), VX_DATA_FILE_LIMIT, &text);
  const bool ready = read == VX_DATA_READ_OK
                         ? VXDataCanWrite(sChartOutPath)
                         : read == VX_DATA_READ_MISSING && VXDataReplaceFile(sChartOutPath, "");
  if (ready)
    std::printf("formybaby_beats_tutorial loaded\n");
  else
    std::printf("Unable to open file %s: the recorded notes cannot be saved\n", sChartOutPath.c_str());
}

void ChartEditorUpdate()
{
  if (VXInputCheckTriggered(VK_ESCAPE)) gGameStateNext = STATE_MAIN_MENU;
  sEditorTimer += gFrameTime;
  if (sEditorStarted && sEditorMusicPending) {
    sEditorChannel = SoundPlay(sEditorSong);
    ChannelSetVolume(sEditorChannel, 0.5f);
    MusicClockStart(&sEditorMusic, sEditorChannel, sPlayTime);
    sEditorMusicPending = false;
    sOnsets = SongOnsetsWait(TUTORIAL_TABLE.songPath);
  }
  bool paused = false;
  ChannelGetPaused(sEditorChannel, &paused);
  if (VXInputCheckTriggered(VK_SPACE)) {
    if (ChannelSetPaused(sEditorChannel, !paused) == 0) paused = !paused;
    beatTracker = sNoteCount;
    // Scrolled while paused, the song goes on from where the chart was left.
    if (!paused) MusicClockStart(&sEditorMusic, sEditorChannel, timeTracker, sSongPositionMs / 1000.0);
  }
  if (VXInputCheckTriggered(VK_RETURN)) sSelectMode = !sSelectMode;
  UpdateScroll();

  if (sEditorTimer > LEAD_IN_SECONDS) {
    if (paused) {
      sPlayTime = timeTracker;
      ChannelSetPosition(sEditorChannel, sSongPositionMs);
    } else {
      sPlayTime += (float)MusicClockStep(&sEditorMusic, sPlayTime, gFrameTime);
      timeTracker = sPlayTime;
    }
    if (sSelectMode)
      UpdateSelectMode();
    else
      UpdateShiftMode();
    RecordLaneKeys();
    sEditorStarted = true;
  }

  for (int i = 0; i < sNoteCount; ++i)
    if (sNoteMarkers[i])
      sNoteMarkers[i]->pos.y = MARKER_RISE_PER_SECOND * (timeTracker - sNoteTimes[i]) + HIT_LINE_Y;
  GameObjectInstanceUpdateTransforms(sEditorPool, GAME_OBJ_INST_NUM_MAX, sizeof(GameObjectInstance));
}

// The song's live spectrum: 1024 points from black (lowest band) to yellow across the
// screen, each 2 log10 of its band's level (silent bands have no point).
static void DrawSpectrum()
{
  if (ChannelGetSpectrum(sEditorChannel, sSpectrum, SPECTRUM_BANDS, 0, SOUND_FFT_WINDOW_RECT) != 0)
    std::memset(sSpectrum, 0, sizeof sSpectrum);
  // The points are world coordinates: not the transform of the last marker drawn.
  Mat3 identity;
  VXMat3Identity(&identity);
  VXGfxSetTransform(&identity);
  for (int i = 0; i < SPECTRUM_BANDS; ++i) {
    if (!(sSpectrum[i] > 0.0f)) continue;
    VXGfxDrawPoint((float)(i - SPECTRUM_BANDS / 2) * 0.1f, 2.0f * std::log10(sSpectrum[i]), 0.0f,
                   0xFF000000u + (uint32_t)i * 0x3FFFu);
  }
}

// The onsets on the markers' timeline: an onset o of the song sits where a note recorded on it
// would, its tick level with that note's marker.
static void DrawOnsetRow()
{
  if (!OnsetsKnown()) return;
  const double nearest = SelectedSongTime() - SelectedOnsetDistance();
  // Only the onsets between the bottom and the top of the world.
  const double first = timeTracker - (ONSET_ROW_Y_MAX - HIT_LINE_Y) / MARKER_RISE_PER_SECOND;
  const double last = timeTracker - (ONSET_ROW_Y_MIN - HIT_LINE_Y) / MARKER_RISE_PER_SECOND;
  const std::vector<double>& times = sOnsets->times;
  for (auto it = std::lower_bound(times.begin(), times.end(), first - sEditorMusic.songStart);
       it != times.end() && SongToPlay(*it) <= last; ++it) {
    const float y = MARKER_RISE_PER_SECOND * (timeTracker - (float)SongToPlay(*it)) + HIT_LINE_Y;
    const bool isNearest = std::fabs(*it - nearest) < 1e-9;
    const float x1 = isNearest ? ONSET_ROW_X1_SELECTED : ONSET_ROW_X1;
    const uint32_t colour = isNearest ? COLOUR_WHITE : COLOUR_ORANGE;
    const float y0 = y - ONSET_TICK_HALF_HEIGHT, y1 = y + ONSET_TICK_HALF_HEIGHT;
    VXGfxDrawQuad(ONSET_ROW_X0, y0, 0.0f, colour, x1, y0, 0.0f, colour, x1, y1, 0.0f, colour, ONSET_ROW_X0,
                  y1, 0.0f, colour);
  }
}

// Under the readouts: how far the selected note lies from the song's nearest onset.
static void DrawOnsetStatus()
{
  char text[128];
  if (sOnsets && !OnsetsKnown())
    std::snprintf(text, sizeof text, "Onsets: none, the song cannot be read");
  else if (OnsetsKnown() && HasMarker(beatTracker)) {
    const double ms = 1000.0 * SelectedOnsetDistance();
    if (std::isnan(ms))
      std::snprintf(text, sizeof text, "Nearest onset: none");
    else
      std::snprintf(text, sizeof text, "Nearest onset: %.1f ms %s", std::fabs(ms), ms < 0 ? "early" : "late");
  } else
    return;
  VXGfxPrint(0, 11 * TEXT_LINE, COLOUR_WHITE, text);
}

static void DrawHelp()
{
  VXGfxPrint(0, 1 * TEXT_LINE, COLOUR_WHITE, "Space: Play/Pause");
  VXGfxPrint(0, 2 * TEXT_LINE, COLOUR_WHITE, "Enter: Select/Shift Mode");
  VXGfxPrint(0, 3 * TEXT_LINE, COLOUR_WHITE, "Pg Up/Down: Scroll Chart Up/Down");
  if (sSelectMode) {
    VXGfxPrint(0, 4 * TEXT_LINE, COLOUR_MAGENTA, "Select mode");
    VXGfxPrint(0, 5 * TEXT_LINE, COLOUR_MAGENTA, "Up/Down: Select Next/Prev");
  } else {
    VXGfxPrint(0, 4 * TEXT_LINE, COLOUR_CYAN, "Shift mode");
    VXGfxPrint(0, 5 * TEXT_LINE, COLOUR_CYAN, "Up/Down: Move Note");
    VXGfxPrint(0, 6 * TEXT_LINE, COLOUR_CYAN, "Left/Right: Change Lane");
    VXGfxPrint(0, 7 * TEXT_LINE, COLOUR_CYAN, "Delete: Remove");
  }
}

void ChartEditorDraw()
{
  DrawSpectrum();
  DrawOnsetRow();
  DrawHelp();

  bool paused = true;
  if (ChannelGetPaused(sEditorChannel, &paused) == 0 && !paused)
    ChannelGetPosition(sEditorChannel, &sSongPositionMs);
  char text[128], position[64];
  ChartEditorFormatSongPosition(sSongPositionMs, position, sizeof position);
  std::snprintf(text, sizeof text, "Time(ms): %s", position);
  VXGfxPrint(0, 8 * TEXT_LINE, COLOUR_WHITE, text);
  std::snprintf(text, sizeof text, "timeTracker:%f", (double)timeTracker);
  VXGfxPrint(0, 9 * TEXT_LINE, COLOUR_WHITE, text);
  std::snprintf(text, sizeof text, "beatTracker:%i", beatTracker);
  VXGfxPrint(0, 10 * TEXT_LINE, COLOUR_BLUE, text);
  DrawOnsetStatus();

  for (GameObjectInstance& marker : sEditorPool) {
    if (!(marker.flag & FLAG_ACTIVE)) continue;
    VXGfxSetTransform(&marker.transform);
    VXGfxTriDraw(marker.pObject->pMesh);
  }
  VXGfxPrint(0, 0, COLOUR_WHITE, "Test analysis songs");
}

void ChartEditorFree()
{
  sEditorOpen = false;
  char summary[256];
  ChartEditorVisitSummary(summary, sizeof summary);
  std::printf("%s\n", summary);
  const int recorded = sNoteCount;
  if (!ChartEditorAppendNotes(CHART_EDITOR_BEATS_PATH) && recorded > 0)
    std::printf("Unable to write %s: %d recorded notes are kept for the next visit\n", sChartOutPath.c_str(),
                recorded);
  ChannelStop(sEditorChannel);
  sEditorChannel = Channel();
  MusicClockStop(&sEditorMusic);
  GameObjectInstanceDestroyAll(sEditorPool, GAME_OBJ_INST_NUM_MAX, sizeof(GameObjectInstance));
  std::memset(sNoteMarkers, 0, sizeof sNoteMarkers);
}

void ChartEditorUnload()
{
  SoundRelease(sEditorSong);
  sEditorSong = Sound();
  GameObjectFreeMeshes(gObjectList, GAME_OBJ_NUM_MAX);
}

int ChartEditorNoteCount() { return sNoteCount; }
int ChartEditorNoteLane(int index) { return index >= 0 && index < sNoteCount ? sNoteLanes[index] : 0; }
float ChartEditorNoteTime(int index) { return index >= 0 && index < sNoteCount ? sNoteTimes[index] : 0.0f; }

int ChartEditorMarkerCount()
{
  int n = 0;
  for (const GameObjectInstance& marker : sEditorPool) n += (marker.flag & FLAG_ACTIVE) ? 1 : 0;
  return n;
}

// Prints the beats file as the chart reader reads it, one "editor-file[k]=lane|time" line per
// note, then "editor-file notes=N".
static bool EditorFileCommand(const std::vector<std::string>& args)
{
  if (!args.empty()) return false;
  const BeatChart chart = ReadBeatChart(VXDataReadPath(CHART_EDITOR_BEATS_PATH).c_str());
  for (size_t k = 0; k + 1 < chart.size(); k += 2)
    std::printf("harness: editor-file[%zu]=%g|%g\n", k / 2, (double)chart[k], (double)chart[k + 1]);
  std::printf("harness: editor-file notes=%zu\n", chart.size() / 2);
  std::fflush(stdout);
  return true;
}

VX_DEBUG_REGISTER
{
  VXDebugRegisterVar("editor.noteCount", &sNoteCount);
  VXDebugRegisterVar("editor.beatTracker", &beatTracker);
  VXDebugRegisterVar("editor.timeTracker", &timeTracker);
  VXDebugRegisterVar("editor.playTime", &sPlayTime);
  VXDebugRegisterVar("editor.songPositionMs", &sSongPositionMs);
  VXDebugRegisterVar("editor.timer", &sEditorTimer);
  VXDebugRegisterVar("editor.selectMode", &sSelectMode);
  VXDebugRegisterVar("editor.started", &sEditorStarted);
  VXDebugRegisterGetter("editor.markers", [](double* out) {
    *out = ChartEditorMarkerCount();
    return true;
  });
  VXDebugRegisterGetter("editor.paused", [](double* out) {
    bool paused = false;
    if (ChannelGetPaused(sEditorChannel, &paused) != 0) return false;
    *out = paused ? 1 : 0;
    return true;
  });
  // The selected note, while there is one.
  VXDebugRegisterGetter("editor.selectedTime", [](double* out) {
    if (beatTracker >= sNoteCount) return false;
    *out = sNoteTimes[beatTracker];
    return true;
  });
  VXDebugRegisterGetter("editor.selectedLane", [](double* out) {
    if (beatTracker >= sNoteCount) return false;
    *out = sNoteLanes[beatTracker];
    return true;
  });
  // The song's onsets once the recorder has them, and the selected note's distance to the
  // nearest one (milliseconds, late above 0).
  VXDebugRegisterGetter("editor.onsets", [](double* out) {
    if (!OnsetsKnown()) return false;
    *out = (double)sOnsets->times.size();
    return true;
  });
  VXDebugRegisterGetter("editor.selectedOnsetMs", [](double* out) {
    *out = 1000.0 * SelectedOnsetDistance();
    return !std::isnan(*out);
  });
  // The height of the newest note's marker: it moves with the chart.
  VXDebugRegisterGetter("editor.lastMarkerY", [](double* out) {
    if (sNoteCount == 0 || !sNoteMarkers[sNoteCount - 1]) return false;
    *out = sNoteMarkers[sNoteCount - 1]->pos.y;
    return true;
  });
  VXDebugRegisterCommand("editor-file", "editor-file", EditorFileCommand);
}
