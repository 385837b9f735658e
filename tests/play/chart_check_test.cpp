// The arithmetic of a chart checked against onsets, on onset lists given by hand (no sound):
// the nearest onset and its sign, notes outside the song, the median, the share within the
// tolerance, the best constant offset and the report's lines; and which charts count as the
// game's own, with the lead-in the level table gives them.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "play/ChartCheck.h"
#include "play/LevelTable.h"

namespace {

struct NearestCase
{
  std::vector<double> onsets;
  double t;
  double expected;  // NaN: none
};

TEST(ChartCheck, NearestOnsetIsSignedLateAfterAndEarlyBefore)
{
  const NearestCase cases[] = {
      {{}, 1.0, NAN},
      {{2.0}, 1.5, -0.5},           // before the only one: early
      {{2.0}, 2.25, 0.25},          // after it: late
      {{1.0, 2.0, 3.0}, 2.1, 0.1},  // the nearer neighbour
      {{1.0, 2.0, 3.0}, 2.9, -0.1},
      {{1.0, 2.0}, 1.5, 0.5},         // halfway: the earlier one
      {{1.0, 2.0, 3.0}, 10.0, 7.0},   // past the last
      {{1.0, 2.0, 3.0}, -1.0, -2.0},  // before the first
  };
  for (const NearestCase& c : cases) {
    const double d = ChartCheckNearest(c.onsets, c.t);
    if (std::isnan(c.expected))
      EXPECT_TRUE(std::isnan(d)) << c.t;
    else
      EXPECT_NEAR(d, c.expected, 1e-12) << c.t;
  }
}

// Onsets every half second from 1 s; a chart played 2 s after its song.
std::vector<double> Grid(int count)
{
  std::vector<double> onsets;
  for (int k = 0; k < count; ++k) onsets.push_back(1.0 + 0.5 * k);
  return onsets;
}

TEST(ChartCheck, SummaryCountsOnlyNotesOnTheSong)
{
  const std::vector<double> onsets = Grid(20);
  // Notes off by 0, +5, -10 and +40 ms, one before the song's start, one after its end.
  const BeatChart chart = {1, 3.0f, 2, 3.505f, 3, 3.99f, 4, 4.54f, 5, 1.5f, 6, 40.0f};
  const std::vector<ChartCheckNote> notes = ChartCheckMatch(chart, onsets, 2.0, 12.0);
  ASSERT_EQ(notes.size(), 6u);
  EXPECT_TRUE(notes[0].onSong);
  EXPECT_NEAR(notes[1].distance, 0.005, 1e-6);
  EXPECT_NEAR(notes[2].distance, -0.010, 1e-6);
  EXPECT_NEAR(notes[3].distance, 0.040, 1e-6);
  EXPECT_FALSE(notes[4].onSong);  // song time -0.5
  EXPECT_FALSE(notes[5].onSong);  // 38 s into a 12 s song
  EXPECT_EQ(notes[3].lane, 4);
  EXPECT_EQ(notes[3].index, 3);

  const ChartCheckSummary s = ChartCheckSummarise(notes, onsets, 2.0, 30.0);
  EXPECT_EQ(s.notes, 6);
  EXPECT_EQ(s.checked, 4);
  EXPECT_NEAR(s.medianMs, 7.5, 1e-3);  // of 0, 5, 10, 40
  EXPECT_DOUBLE_EQ(s.withinShare, 0.75);
  EXPECT_FALSE(ChartCheckPasses(s));
  EXPECT_TRUE(ChartCheckPasses(ChartCheckSummarise(notes, onsets, 2.0, 45.0)));
}

TEST(ChartCheck, BestOffsetFindsAConstantShiftAndNotTheNextBeat)
{
  const std::vector<double> onsets = Grid(40);
  struct Case
  {
    double shift;       // every note this late against its onset
    double bestOffset;  // what the summary should find
    double share;       // within 30 ms before the fit
  };
  const Case cases[] = {
      {0.0, 2.0, 1.0},
      {0.012, 2.012, 1.0},
      {-0.120, 1.880, 0.0},  // a chart 120 ms early: nothing within 30 ms, the fit finds it
      {0.480, 1.980, 1.0},   // 20 ms early against the next beat: that one, not 480 ms on
  };
  for (const Case& c : cases) {
    BeatChart chart;
    for (int k = 0; k < 30; ++k) {
      chart.push_back((float)(1 + k % 6));
      chart.push_back((float)(3.0 + 0.5 * k + c.shift));
    }
    const std::vector<ChartCheckNote> notes = ChartCheckMatch(chart, onsets, 2.0, 30.0);
    const ChartCheckSummary s = ChartCheckSummarise(notes, onsets, 2.0, 30.0);
    EXPECT_NEAR(s.bestOffset, c.bestOffset, 1e-4) << c.shift;
    EXPECT_NEAR(s.withinShare, c.share, 1e-9) << c.shift;
    EXPECT_DOUBLE_EQ(s.bestWithinShare, 1.0) << c.shift;
  }
}

TEST(ChartCheck, NoOnsetsOrNoNotesOnTheSongNeverPass)
{
  const BeatChart chart = {1, 3.0f, 2, 4.0f};
  const ChartCheckSummary none = ChartCheckSummarise(ChartCheckMatch(chart, {}, 0.0, 10.0), {}, 0.0, 30.0);
  EXPECT_EQ(none.checked, 0);
  EXPECT_FALSE(ChartCheckPasses(none));
  const std::vector<double> onsets = Grid(4);
  const ChartCheckSummary outside =
      ChartCheckSummarise(ChartCheckMatch(chart, onsets, 100.0, 10.0), onsets, 100.0, 30.0);
  EXPECT_EQ(outside.notes, 2);
  EXPECT_EQ(outside.checked, 0);
  EXPECT_FALSE(ChartCheckPasses(outside));
}

TEST(ChartCheck, ReportLines)
{
  ChartCheckNote late{7, 3, 21.75, 21.55, true, 0.0412};
  EXPECT_EQ(ChartCheckNoteLine(late), "lane 3 at 21.750 s: 41.2 ms late");
  ChartCheckNote early{0, 6, 1.5, 1.3, true, -0.0304};
  EXPECT_EQ(ChartCheckNoteLine(early), "lane 6 at 1.500 s: 30.4 ms early");
  ChartCheckSummary s;
  s.notes = 162;
  s.checked = 160;
  s.medianMs = 1.24;
  s.withinShare = 0.99375;
  s.bestOffset = 0.20128;
  s.bestWithinShare = 1.0;
  EXPECT_EQ(ChartCheckSummaryLine(s, 30.0),
            "160 notes: median 1.2 ms from an onset, 99.4 % within 30 ms, best offset 0.2013 s (100.0 %)");
}

TEST(ChartCheck, ShippedChartsByFileNameWithTheirLeadIn)
{
  struct Case
  {
    const char* path;
    const PlayLevel* level;
  };
  const Case cases[] = {
      {"./assets/beats/formybaby_beats.txt", &LEVEL1_TABLE},
      {"/home/someone/.local/share/tembral/assets/beats/formybaby_beats_tutorial.txt", &TUTORIAL_TABLE},
      {"aprilsdance_beats.txt", &LEVEL2_TABLE},
      {"game/assets/beats/05 - Sonata for Strings in G Major_beats.txt", &LEVEL3_TABLE},
      {"my_formybaby_beats.txt", nullptr},
      {"assets/beats/", nullptr},
  };
  for (const Case& c : cases) EXPECT_EQ(ChartCheckShippedLevel(c.path), c.level) << c.path;
  // The levels' songs start at clock 3.0, the tutorial's at T = 18.7; a note reaches the
  // perfect line 2.8 s after it is due.
  EXPECT_DOUBLE_EQ(LEVEL1_TABLE.chartLead, 0.2);
  EXPECT_DOUBLE_EQ(LEVEL2_TABLE.chartLead, 0.2);
  EXPECT_DOUBLE_EQ(LEVEL3_TABLE.chartLead, 0.2);
  EXPECT_DOUBLE_EQ(TUTORIAL_TABLE.chartLead, 15.9);
}

}  // namespace
