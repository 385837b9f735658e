// Beat charts: the notes of one song as lane,time pairs, read from a beats file and appended
// to one.
#pragma once

#include <vector>

// Element 2k is the lane of note k (1 = A ... 6 = L), element 2k + 1 its due time in seconds.
using BeatChart = std::vector<float>;

// Lane numbers beyond this (either sign) are refused by the reader. Every lane inside it,
// 0, 2.5 or 7 included, still makes a note (one no key can hit when the level has no such
// lane); the bound keeps a note's x well inside what the field's integer checks can hold.
constexpr double BEAT_CHART_LANE_LIMIT = 1000.0;
// A note due later than this never comes: a day, the longest frame the clock accepts.
constexpr double BEAT_CHART_TIME_LIMIT = 86400.0;

struct Note
{
  float lane;
  float time;
};

// Never fails outright: a file that cannot be opened (or is a directory) prints "Unable to
// open file" and gives an empty chart; a record with a time that is not a finite float or a
// lane out of range prints one line naming the file, the record and its text, and is skipped.
BeatChart ReadBeatChart(const char* path);

// Appends notes to the beats file of `path` (a game-folder path: the player's copy where the
// game folder is read-only), a line break first when the file does not end with one, each
// time as a 32-bit float with six significant digits. The notes go after what the player
// sees, the player's copy, else the shipped chart, and the whole file is replaced through a
// temporary one, so a full disk or a kill leaves it as it was, never a cut record that would
// read as a note. Returns false, leaving the file as it was, when it cannot be read or written.
bool BeatChartAppend(const char* path, const Note* notes, int count);
