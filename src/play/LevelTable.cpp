/*
 * Holds the constant rows that make one shared play loop run four different plays. The loop reads
 * song, chart, field layout and creation order through the row its PlayState points to, and the
 * chart check searches the same rows for a shipped chart. Two rows are written out, while the
 * six-lane ones come from a builder that takes only their differences. Within a row the lane
 * arrays run left to right under one index, and laneCount says how many entries are used.
 */
#include "play/LevelTable.h"

#include "engine/GameStateManager.h"
#include "objects/ObjectTypes.h"
#include "play/PlayResults.h"

// A const at namespace scope would be private to this unit; the extern declaration in the header
// makes it visible elsewhere.
const char* const MENU_MUSIC_PATH = "./assets/bgm/highscore.mp3";

// A level's song starts at clock 3.0 and a note reaches the perfect line 2.8 s after it is due:
// due = onset + 0.20. The tutorial's practice song starts at T = 18.7: due = onset + 15.9 (its
// six guided notes before that fall to no song).
static constexpr double LEVEL_CHART_LEAD = 0.20;
// Song start less the time to the line: 18.7 - 2.8 = 15.9, just as 3.0 - 2.8 = 0.20 for the
// levels.
static constexpr double TUTORIAL_CHART_LEAD = 15.9;

// Level 3 and the tutorial play on the same six-lane field; what differs is given here.
struct SixLaneLevel
{
  int stateId;
  const char* songPath;
  const char* beatsPath;
  double chartLead;
  int perfectLineType;
  int keyMarkerType;
  float coverStartX;
  uint8_t* playedFlag;
  PlayFieldOrder order;
};

// Must stay constexpr, since the constinit rows below are built from it at compile time.
static constexpr PlayLevel SixLaneRow(const SixLaneLevel& level)
{
  // noteXBase and noteXGap must put notes on laneX. PlayNoteX gives lane 1 as 15 - 55 = -40 and
  // lane 6 as 90 - 55 + 5 = 40, the two outer lanes.
  return {
      .stateId = level.stateId,
      .songPath = level.songPath,
      .beatsPath = level.beatsPath,
      .chartLead = level.chartLead,
      .laneCount = 6,
      .keys = {0, 1, 2, 3, 4, 5},
      .laneX = {-40.0f, -25.0f, -10.0f, 10.0f, 25.0f, 40.0f},
      .noteXBase = -55.0f,
      .noteXGap = 5.0f,
      .guidelineCount = 5,
      .guidelineX = {-32.4f, -17.5f, 0.0f, 17.5f, 32.4f},
      .perfectLineType = level.perfectLineType,
      .backgroundType = TYPE_BACKGROUND_LEVEL3,
      .backgroundX = 0.0f,
      .decorationX = 46.5f,
      .keyMarkerType = level.keyMarkerType,
      .coverStartX = level.coverStartX,
      .letterX = {21.0f, 28.5f, 36.0f, 46.0f, 53.0f, 61.0f},
      .playedFlag = level.playedFlag,
      .order = level.order,
  };
}

// With base -30 and no gap, chart lanes 1 to 3 land on -15, 0 and 15.
constinit const PlayLevel LEVEL1_TABLE = {
    .stateId = STATE_LEVEL1,
    .songPath = "./assets/bgm/ForMyBabyBGM.mp3",
    .beatsPath = "./assets/beats/formybaby_beats.txt",
    .chartLead = LEVEL_CHART_LEAD,
    .laneCount = 3,
    .keys = {0, 1, 2},
    .laneX = {-15.0f, 0.0f, 15.0f},
    .noteXBase = -30.0f,
    .noteXGap = 0.0f,
    .guidelineCount = 2,
    .guidelineX = {-7.5f, 7.5f},
    .perfectLineType = TYPE_PERFECT_LINE_3,
    .backgroundType = TYPE_BACKGROUND_LEVEL1,
    .backgroundX = 11.0f,
    .decorationX = 22.0f,
    .keyMarkerType = TYPE_KEY_MARKER_LEVEL1,
    .coverStartX = 90.0f,
    .letterX = {33.8f, 41.5f, 48.8f},
    .playedFlag = &gLevel1Played,
    .order = PLAY_ORDER_GUIDELINES_FIRST,
};

// The chart's lanes are 2 to 5 here: lane 2 lands on 30 - 55 = -25 and lane 5 on 75 - 55 + 5 = 25.
// The keys count from 0, so they read 1 to 4.
constinit const PlayLevel LEVEL2_TABLE = {
    .stateId = STATE_LEVEL2,
    .songPath = "./assets/bgm/April'sDanceBGM.mp3",
    .beatsPath = "./assets/beats/aprilsdance_beats.txt",
    .chartLead = LEVEL_CHART_LEAD,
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

constinit const PlayLevel LEVEL3_TABLE = SixLaneRow({
    .stateId = STATE_LEVEL3,
    .songPath = "./assets/bgm/05 - Sonata for Strings in G Major.mp3",
    .beatsPath = "./assets/beats/05 - Sonata for Strings in G Major_beats.txt",
    .chartLead = LEVEL_CHART_LEAD,
    .perfectLineType = TYPE_PERFECT_LINE_6,
    .keyMarkerType = TYPE_KEY_MARKER_LEVEL3,
    .coverStartX = 90.0f,
    .playedFlag = &gLevel3Played,
    .order = PLAY_ORDER_LANES_FIRST,
});

// A null playedFlag makes PlayInit record nothing for this play.
constinit const PlayLevel TUTORIAL_TABLE = SixLaneRow({
    .stateId = STATE_TUTORIAL,
    .songPath = "./assets/bgm/ForMyBabyIntro.mp3",
    .beatsPath = "./assets/beats/formybaby_beats_tutorial.txt",
    .chartLead = TUTORIAL_CHART_LEAD,
    .perfectLineType = TYPE_PERFECT_LINE_4,
    .keyMarkerType = TYPE_KEY_MARKER_LEVEL2,
    .coverStartX = 100.0f,
    .playedFlag = nullptr,
    .order = PLAY_ORDER_TUTORIAL,
});
