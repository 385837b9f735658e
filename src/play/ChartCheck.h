// A beat chart checked against its song's onsets: for every note the nearest onset, how far
// the note lies from it (early or late), and a summary (median distance, share within a
// tolerance, the constant offset that fits the chart best). Shared by the chart recorder and
// the tembral-chartcheck tool; the onsets come from the sound layer (audio/SongOnsets).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "play/BeatChart.h"

struct PlayLevel;

// The tolerance the tool uses unless told, and what a chart needs within it to pass.
constexpr double CHART_CHECK_TOLERANCE_MS = 30.0;
constexpr double CHART_CHECK_PASS_SHARE = 0.90;
// How far the best offset is looked for around the chart's own.
constexpr double CHART_CHECK_OFFSET_SEARCH = 4.0;

struct ChartCheckNote
{
  int index;         // in the chart's order, from 0
  int lane;          // as the chart holds it
  double chartTime;  // on the chart's clock
  double songTime;   // chartTime - offset: seconds into the song
  bool onSong;       // songTime inside the song (notes before its start or after its end are not checked)
  double distance;   // songTime - nearest onset, seconds: > 0 late, < 0 early
};

struct ChartCheckSummary
{
  int notes = 0;             // every note of the chart
  int checked = 0;           // those on the song
  double medianMs = 0.0;     // of |distance| over the checked notes
  double withinShare = 0.0;  // of the checked notes within the tolerance
  double bestOffset = 0.0;   // the offset (seconds) that would fit the chart best
  double bestWithinShare = 0.0;
};

// Signed distance of t to the nearest onset (onsets rising); NaN when there is none.
double ChartCheckNearest(const std::vector<double>& onsets, double t);

// Every note of the chart against the onsets; a note at chart time c is the song's c - offset.
std::vector<ChartCheckNote> ChartCheckMatch(const BeatChart& chart, const std::vector<double>& onsets,
                                            double offset, double songSeconds);
ChartCheckSummary ChartCheckSummarise(const std::vector<ChartCheckNote>& notes,
                                      const std::vector<double>& onsets, double offset, double toleranceMs);
bool ChartCheckPasses(const ChartCheckSummary& summary);

// "lane 3 at 21.750 s: 41.2 ms late"
std::string ChartCheckNoteLine(const ChartCheckNote& note);
// "160 notes: median 1.2 ms from an onset, 99.4 % within 30 ms, best offset 0.2013 s (100.0 %)"
std::string ChartCheckSummaryLine(const ChartCheckSummary& summary, double toleranceMs);

// The level whose beats file has this file name (a copy of a shipped chart elsewhere counts),
// or null.
const PlayLevel* ChartCheckShippedLevel(const char* chartPath);
