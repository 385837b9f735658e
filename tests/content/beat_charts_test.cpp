// The four beats files the game ships: their format and the rules the chart generator
// (tools/music/charts.py) promises, checked on the committed files themselves.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "play/BeatChart.h"

namespace {

std::string BeatsPath(const std::string& name)
{
  return std::string(TEMBRAL_SOURCE_DIR) + "/game/assets/beats/" + name;
}

std::string ReadText(const std::string& path)
{
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::vector<Note> Notes(const BeatChart& chart)
{
  std::vector<Note> notes;
  for (size_t i = 0; i + 1 < chart.size(); i += 2) notes.push_back({chart[i], chart[i + 1]});
  return notes;
}

// A level song's note is due 0.20 s after its musical onset: it appears at due + 2.0,
// takes 0.80 s to fall to y = -42 and the song's first sample plays at clock 3.0.
constexpr float LEVEL_LEAD = 0.20f;
constexpr float SAME_LANE_GAP = 0.15f;  // a key must be released and pressed again

struct LevelChart
{
  const char* file;
  int firstLane, lastLane;
  float songSeconds;  // length of the song file
  float minGap;       // least time between any two notes (0 = chords allowed)
  bool hasChords;
};

const LevelChart LEVELS[] = {
    {"formybaby_beats.txt", 1, 3, 152.0f, 0.60f, false},  // one note per beat at most (97 BPM)
    {"aprilsdance_beats.txt", 2, 5, 160.0f, 0.0f, false},
    {"05 - Sonata for Strings in G Major_beats.txt", 1, 6, 135.0f, 0.0f, true},
};

// The checks every chart shares: whole lanes inside the level's keys, ascending times,
// no lane hit twice within SAME_LANE_GAP.
void ExpectPlayable(const std::vector<Note>& notes, int firstLane, int lastLane, const char* file)
{
  std::map<int, float> lastInLane;
  for (size_t i = 0; i < notes.size(); ++i) {
    const Note& n = notes[i];
    EXPECT_EQ(n.lane, std::floor(n.lane)) << file << " note " << i;
    EXPECT_GE(n.lane, firstLane) << file << " note " << i;
    EXPECT_LE(n.lane, lastLane) << file << " note " << i;
    EXPECT_GT(n.time, 0.0f) << file << " note " << i;
    if (i > 0) {
      EXPECT_GE(n.time, notes[i - 1].time) << file << " note " << i;
    }
    const int lane = (int)n.lane;
    if (lastInLane.count(lane)) {
      EXPECT_GE(n.time - lastInLane[lane], SAME_LANE_GAP - 1e-4f)
          << file << " lane " << lane << " at " << n.time;
    }
    lastInLane[lane] = n.time;
  }
}

TEST(BeatCharts, FilesAreLaneBarTimeRecordsWithoutTrailingLineBreak)
{
  std::vector<std::string> files;
  for (const LevelChart& c : LEVELS) files.push_back(c.file);
  files.push_back("formybaby_beats_tutorial.txt");
  const std::regex record(R"(\d\|\d+(\.\d+)?)");
  for (const std::string& file : files) {
    const std::string text = ReadText(BeatsPath(file));
    ASSERT_FALSE(text.empty()) << file;
    EXPECT_NE(text.back(), '\n') << file << " ends with a line break (an extra 0|0 note)";
    EXPECT_EQ(text.find('\r'), std::string::npos) << file;
    std::istringstream lines(text);
    std::string line;
    size_t count = 0;
    while (std::getline(lines, line)) {
      EXPECT_TRUE(std::regex_match(line, record)) << file << ": \"" << line << "\"";
      ++count;
    }
    // the game's reader sees exactly one note per line
    const BeatChart chart = ReadBeatChart(BeatsPath(file).c_str());
    EXPECT_EQ(chart.size(), 2 * count) << file;
  }
}

TEST(BeatCharts, LevelChartsFollowTheirLevelsRules)
{
  double lastDensity = 0;
  for (const LevelChart& c : LEVELS) {
    const std::vector<Note> notes = Notes(ReadBeatChart(BeatsPath(c.file).c_str()));
    ASSERT_GT(notes.size(), 50u) << c.file;
    ExpectPlayable(notes, c.firstLane, c.lastLane, c.file);

    // every key of the level is used
    for (int lane = c.firstLane; lane <= c.lastLane; ++lane)
      EXPECT_TRUE(std::any_of(notes.begin(), notes.end(), [&](const Note& n) { return n.lane == lane; }))
          << c.file << " never uses lane " << lane;

    size_t chords = 0;
    for (size_t i = 1; i < notes.size(); ++i) {
      const float gap = notes[i].time - notes[i - 1].time;
      if (gap == 0.0f) ++chords;
      if (c.minGap > 0) {
        EXPECT_GE(gap, c.minGap) << c.file << " at " << notes[i].time;
      }
      if (i > 1) {
        EXPECT_GT(notes[i].time, notes[i - 2].time) << c.file << ": three notes at once";
      }
    }
    EXPECT_EQ(chords > 0, c.hasChords) << c.file << " has " << chords << " chords";

    // The last note's onset lies about 4 s before the song ends, so the win (3 s after
    // its due time, then 4 s more) comes as the music stops.
    const float lastOnset = notes.back().time - LEVEL_LEAD;
    EXPECT_NEAR(c.songSeconds - lastOnset, 4.0f, 0.5f) << c.file;
    EXPECT_LT(notes.front().time - LEVEL_LEAD, 15.0f) << c.file << " starts late";

    // difficulty rises from level 1 to level 3
    const double density = notes.size() / (notes.back().time - notes.front().time);
    EXPECT_GT(density, lastDensity * 1.3) << c.file;
    lastDensity = density;
  }
}

TEST(BeatCharts, TutorialGuidesEachKeyInsideItsPressWindowThenPractices)
{
  const char* file = "formybaby_beats_tutorial.txt";
  const std::vector<Note> notes = Notes(ReadBeatChart(BeatsPath(file).c_str()));
  ASSERT_GT(notes.size(), 6u + 20u);
  ExpectPlayable(notes, 1, 6, file);

  // Guided notes fall at half speed: created at due + 2.0, 1.6 s to y = -42. The k-th
  // (key A, S, D, J, K, L) must get there inside "Press" window k, T in (3.6 + 2k, 4.2 + 2k),
  // and be gone before the notes speed up at T = 16.
  for (int k = 0; k < 6; ++k) {
    const Note& n = notes[k];
    EXPECT_EQ(n.lane, k + 1.0f) << "guided note " << k;
    const float arrival = n.time + 2.0f + 1.6f;
    EXPECT_GT(arrival, 3.6f + 2 * k + 0.05f) << "guided note " << k;
    EXPECT_LT(arrival, 4.2f - 0.05f + 2 * k) << "guided note " << k;
    EXPECT_LT(arrival + 0.1f, 16.0f);
  }

  // Practice notes ride the intro song, which starts at T = 18.7: due at onset + 15.9, and
  // created (due + 2.0) only after T = 16, so they all fall at full speed.
  constexpr float PRACTICE_LEAD = 15.9f, INTRO_SECONDS = 52.0f;
  for (size_t i = 6; i < notes.size(); ++i) {
    const float onset = notes[i].time - PRACTICE_LEAD;
    EXPECT_GT(notes[i].time + 2.0f, 16.0f) << "practice note " << i;
    EXPECT_GE(onset, 0.5f) << "practice note " << i << " before the song (or its score reset)";
    EXPECT_LT(onset, INTRO_SECONDS - 2.0f) << "practice note " << i;
    if (i > 6) {
      EXPECT_GT(notes[i].time, notes[i - 1].time) << "practice has no chords";
    }
  }
}

}  // namespace
