// The beat-chart recorder (STATE_CHART_EDITOR): plays the tutorial's intro song with its live
// spectrum, records a note for every lane key tapped in time with it, lets the notes be
// selected, nudged and removed, and appends them to the tutorial's beats file on leaving.
// No screen leads here; Escape leads to the main menu.
#pragma once

#include <cstddef>

void ChartEditorLoad();
void ChartEditorInit();
void ChartEditorUpdate();
void ChartEditorDraw();
void ChartEditorFree();
void ChartEditorUnload();

constexpr int CHART_EDITOR_NOTE_NUM_MAX = 1024;
// The tutorial's beats file, relative to the game's working directory.
extern const char* const CHART_EDITOR_BEATS_PATH;
// Recorded times are on the intro song's clock; the tutorial plays them 19 s later.
constexpr float CHART_EDITOR_TIME_OFFSET = 19.0f;

// The time line's value: minutes:seconds:milliseconds, no leading zeros (65030 -> "1:5:30").
void ChartEditorFormatSongPosition(unsigned ms, char* out, size_t size);

// Appends the recorded notes to the beats file of `path` (a game-folder path: the player's
// copy where the game folder is read-only), a line break first when the file does not end
// with one, in time order, and clears them. The chart is replaced whole, so it holds either
// the old records or all of them. Returns false, keeping the notes and the file as they
// were, when the file cannot be read or written; the caller reports it.
bool ChartEditorAppendNotes(const char* path);

// The line printed on leaving: how this visit's notes lie on the song's onsets (the median
// distance, the share within 30 ms, the shift that would fit them best).
void ChartEditorVisitSummary(char* out, size_t size);

// For tests and the harness.
int ChartEditorNoteCount();
int ChartEditorNoteLane(int index);  // 0 for a removed note
float ChartEditorNoteTime(int index);
int ChartEditorMarkerCount();  // active markers in the editor's pool
