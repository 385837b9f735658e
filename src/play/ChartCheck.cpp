/*
 * Measures how well a chart's notes fall on a song's onsets. Chart times are first moved onto the
 * song's clock, and each note then gets a signed distance to its nearest onset. The summary drops
 * the notes off the song and repeats the same lookup under many trial shifts to find a better
 * offset. Pass test and text lines read only those results. The onsets must be sorted in rising
 * order, because the lookup is a binary search. Nothing is kept between calls.
 */
#include "play/ChartCheck.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "play/LevelTable.h"

// The best offset is looked for on this grid, then set on the median of the notes it matches.
static const double OFFSET_SEARCH_STEP = 0.001;

double ChartCheckNearest(const std::vector<double>& onsets, double t)
{
  if (onsets.empty()) return NAN;
  const auto after = std::lower_bound(onsets.begin(), onsets.end(), t);
  double best = INFINITY;
  if (after != onsets.end()) best = t - *after;
  if (after != onsets.begin() && std::fabs(t - *(after - 1)) <= std::fabs(best)) best = t - *(after - 1);
  return best;
}

std::vector<ChartCheckNote> ChartCheckMatch(const BeatChart& chart, const std::vector<double>& onsets,
                                            double offset, double songSeconds)
{
  std::vector<ChartCheckNote> notes;
  // The chart is a flat list of lane and time pairs; a last value without its partner is left out.
  for (size_t k = 0; k + 1 < chart.size(); k += 2) {
    ChartCheckNote note{};
    note.index = (int)(k / 2);
    note.lane = (int)chart[k];
    note.chartTime = chart[k + 1];
    note.songTime = note.chartTime - offset;
    note.onSong = note.songTime >= 0.0 && note.songTime <= songSeconds;
    note.distance = note.onSong ? ChartCheckNearest(onsets, note.songTime) : NAN;
    // Without onsets every distance is NaN. Clearing the flag keeps NaN out of the medians, which
    // need values that can be ordered.
    if (std::isnan(note.distance)) note.onSong = false;
    notes.push_back(note);
  }
  return notes;
}

// Works on its own copy, because nth_element reorders the values.
static double Median(std::vector<double> values)
{
  if (values.empty()) return 0.0;
  const size_t mid = values.size() / 2;
  std::nth_element(values.begin(), values.begin() + mid, values.end());
  const double upper = values[mid];
  if (values.size() % 2) return upper;
  // Everything before mid is now no greater than upper, so the largest there is the lower middle
  // value: 4, 1, 3, 2 gives 3 and 2, hence 2.5.
  return 0.5 * (upper + *std::max_element(values.begin(), values.begin() + mid));
}

// How many of the song times lie within the tolerance of an onset once moved by `shift`.
static int CountWithin(const std::vector<double>& times, const std::vector<double>& onsets, double shift,
                       double tolerance)
{
  int n = 0;
  for (const double t : times) n += std::fabs(ChartCheckNearest(onsets, t - shift)) <= tolerance ? 1 : 0;
  return n;
}

ChartCheckSummary ChartCheckSummarise(const std::vector<ChartCheckNote>& notes,
                                      const std::vector<double>& onsets, double offset, double toleranceMs)
{
  ChartCheckSummary s;
  s.notes = (int)notes.size();
  s.bestOffset = offset;
  const double tolerance = toleranceMs / 1000.0;
  std::vector<double> times, distances;
  for (const ChartCheckNote& note : notes) {
    if (!note.onSong) continue;
    times.push_back(note.songTime);
    distances.push_back(std::fabs(note.distance));
  }
  s.checked = (int)times.size();
  // Returning here avoids dividing by zero; the offset stays as given and the shares stay 0.
  if (s.checked == 0) return s;
  s.medianMs = 1000.0 * Median(distances);
  s.withinShare = (double)CountWithin(times, onsets, 0.0, tolerance) / s.checked;

  // The shift that puts most notes within the tolerance; of equal ones the nearest to none,
  // so a groove that repeats every beat does not pull the chart a beat away.
  double bestShift = 0.0;
  int bestCount = -1;
  const int steps = (int)std::lround(CHART_CHECK_OFFSET_SEARCH / OFFSET_SEARCH_STEP);
  for (int i = 0; i <= 2 * steps; ++i) {
    const int k = (i % 2 ? 1 : -1) * ((i + 1) / 2);  // 0, 1, -1, 2, -2, ...
    const double shift = k * OFFSET_SEARCH_STEP;
    const int count = CountWithin(times, onsets, shift, tolerance);
    // Starting from -1 accepts shift 0 even when nothing matches. The strict test keeps the
    // earlier of equal shifts, so +k wins over -k.
    if (count > bestCount) {
      bestCount = count;
      bestShift = shift;
    }
  }
  // Then the median distance of the notes it matches: the middle of the plateau, not its edge.
  std::vector<double> matched;
  for (const double t : times) {
    const double d = ChartCheckNearest(onsets, t - bestShift);
    if (std::fabs(d) <= tolerance) matched.push_back(d);
  }
  // Suppose all notes lie 50 ms late, far from other onsets, with a 30 ms tolerance. The search
  // stops improving at about 0.020; the remaining 30 ms median brings the shift to 0.050. Offset
  // 0.20 then becomes 0.25.
  if (!matched.empty()) bestShift += Median(matched);
  s.bestOffset = offset + bestShift;
  s.bestWithinShare = (double)CountWithin(times, onsets, bestShift, tolerance) / s.checked;
  return s;
}

bool ChartCheckPasses(const ChartCheckSummary& s)
{
  // Judges the chart at its given offset, so one that would fit only at bestOffset fails.
  return s.checked > 0 && s.withinShare >= CHART_CHECK_PASS_SHARE;
}

std::string ChartCheckNoteLine(const ChartCheckNote& note)
{
  char line[128];
  const double ms = 1000.0 * note.distance;
  std::snprintf(line, sizeof line, "lane %d at %.3f s: %.1f ms %s", note.lane, note.chartTime, std::fabs(ms),
                ms < 0 ? "early" : "late");
  return line;
}

std::string ChartCheckSummaryLine(const ChartCheckSummary& s, double toleranceMs)
{
  char line[256];
  std::snprintf(line, sizeof line,
                "%d notes: median %.1f ms from an onset, %.1f %% within %g ms, best offset %.4f s (%.1f %%)",
                s.checked, s.medianMs, 100.0 * s.withinShare, toleranceMs, s.bestOffset,
                100.0 * s.bestWithinShare);
  return line;
}

static const char* FileName(const char* path)
{
  const char* slash = std::strrchr(path, '/');
  return slash ? slash + 1 : path;
}

const PlayLevel* ChartCheckShippedLevel(const char* chartPath)
{
  for (const PlayLevel* level : {&LEVEL1_TABLE, &LEVEL2_TABLE, &LEVEL3_TABLE, &TUTORIAL_TABLE})
    if (std::strcmp(FileName(chartPath), FileName(level->beatsPath)) == 0) return level;
  return nullptr;
}
