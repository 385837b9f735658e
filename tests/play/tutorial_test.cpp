// The tutorial's play field, the HUD's combo line under the pause panel, the countdown's
// place on the field at every window size, and the tutorial's song in the harness's mix: silent until
// the practice begins at T = 18.7, then playing.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "audio/audio_test_util.h"
#include "engine/VXGraphics.h"
#include "engine/engine_test_util.h"
#include "harness_run.h"
#include "play/LevelTable.h"
#include "play/PauseMenu.h"
#include "play/PlayHud.h"
#include "play/PlayLoop.h"
#include "play/Scoring.h"
#include "play/Tutorial.h"
#include "play/play_test_util.h"
#include "ui/TextUnits.h"

namespace {

TEST(TutorialField, CreatedInItsOrderWithThePagePanelUnderThePauseObjects)
{
  ResetPlayGlobals();
  gLevel2Played = 1;
  auto play = std::make_unique<PlayState>();
  play->level = &TUTORIAL_TABLE;
  play->sparks = TestSparksPool();
  play->bursts = TestBurstsPool();
  PlayInit(play.get());  // the tutorial's chart, read from game/
  EXPECT_EQ(play->chart.size(), 112u);
  const std::vector<int> field = {57, 3,  5,  6,  17, 17, 17, 17, 17, 20, 60, 60, 60, 60, 60,
                                  60, 54, 54, 54, 54, 54, 54, 61, 61, 52, 52, 52, 52, 52, 52};
  EXPECT_EQ(SlotTypes(*play, 0, 1000), field);
  EXPECT_EQ(SlotTypes(*play, 1000, 1024), (std::vector<int>{53, 12, 13}));
  EXPECT_EQ(play->pagePanel->pos.x, -300.0f);
  EXPECT_EQ(play->cover->pos.x, 100.0f);
  EXPECT_EQ(play->health, 15);
  // No level flag of its own: the HUD names the level played before.
  EXPECT_EQ(gLevel1Played + gLevel3Played, 0);
  EXPECT_EQ(PlayedLevel(), 2);
  const float noteX[] = {-40, -25, -10, 10, 25, 40};
  for (int n = 1; n <= 6; ++n) EXPECT_EQ(PlayNoteX(&TUTORIAL_TABLE, (float)n), noteX[n - 1]) << n;
  PlayFree(play.get());
  gLevel2Played = 0;
}

// The HUD on a window, with a combo line due: it is left out only while the pause menu or
// the controls page stands over the field.
struct ComboLine : GraphicsDevice
{
  std::unique_ptr<PlayState> play = std::make_unique<PlayState>();
  void SetUp() override
  {
    Open(800, 600);
    ResetPlayGlobals();
    play->level = &LEVEL1_TABLE;
    play->health = 15;
    LevelCreateFonts(&play->fonts);
  }
  void TearDown() override
  {
    LevelFreeFonts(&play->fonts);
    Close();
  }
  // White pixels where "Combo 10" goes (text x 38, y 20.5, rising 5 px over its half second).
  int ComboPixels()
  {
    gCombo = 10;
    gComboTextTimer = 0.5f;
    Frame([&] { PlayDrawHud(play.get()); });
    int w = 0, h = 0;
    const std::vector<uint8_t> rgba = Frame(&w, &h);
    int n = 0;
    for (int y = TextUnitY(20.5); y < TextUnitY(20.5) + 30; ++y)
      for (int x = TextUnitX(38); x < TextUnitX(38) + 120; ++x) {
        const uint8_t* p = &rgba[((size_t)y * w + x) * 4];
        n += p[0] > 200 && p[1] > 200 && p[2] > 200 ? 1 : 0;
      }
    return n;
  }
};

TEST_F(ComboLine, HiddenUnderThePausePanelOnly)
{
  struct
  {
    const char* what;
    bool paused, resuming, controls;
    int health;
    bool shown;
  } cases[] = {
      {"playing", false, false, false, 15, true},      {"pause menu", true, false, false, 15, false},
      {"controls page", true, false, true, 15, false}, {"resuming", true, true, false, 15, true},
      {"out of health", true, false, false, 0, true},
  };
  for (const auto& c : cases) {
    gPaused = c.paused;
    gResuming = c.resuming;
    gControlsShown = c.controls;
    play->health = c.health;
    EXPECT_EQ(ComboPixels() > 20, c.shown) << c.what;
  }
}

TEST_F(ComboLine, CountdownDigitAtTheSamePointOfTheFieldInEveryWindow)
{
  // Pixel (360, 270) of the 800x600 window: world (-8, 6), wherever a wider window puts it.
  EXPECT_EQ(ResumeDigitX(), 360);
  EXPECT_EQ(ResumeDigitY(), 270);
  const struct
  {
    int w, h;
  } windows[] = {{1920, 1080}, {1366, 768}, {1024, 768}};
  for (const auto& win : windows) {
    Close();
    Open(win.w, win.h);
    EXPECT_NEAR(ResumeDigitX(), ScreenX(-8.0f), 1) << win.w;
    EXPECT_NEAR(ResumeDigitY(), ScreenY(6.0f), 1) << win.w;
  }
  Close();
  Open(800, 600);  // for TearDown's fonts
}

double Printed(const std::string& out, const std::string& var)
{
  const std::string key = "harness: " + var + "=";
  const size_t at = out.rfind(key);
  return at == std::string::npos ? -1.0 : std::atof(out.c_str() + at + key.size());
}

// The tutorial itself plays no other sound, so the mix is the song alone.
TEST(TutorialSong, SilentUntilThePracticeThenPlaying)
{
  constexpr int RATE = 48000;
  HarnessRun run("tutorial-song");
  const std::string wav = run.File("mix.wav");
  ASSERT_EQ(run.Run("--start STATE_TUTORIAL --audio-out " + wav,
                    "until tutorial.page == 1 max 100\ntap RETURN\nuntil sTutorialTime > 21 max 2000\n"
                    "print sTutorialTime\n"),
            0);
  SF_INFO info;
  const std::vector<int16_t> pcm = audiotest::ReadPcm(wav, &info);
  ASSERT_EQ(info.samplerate, RATE);
  ASSERT_EQ(info.channels, 2);
  std::ifstream outFile(run.File("script.out"));
  const std::string out((std::istreambuf_iterator<char>(outFile)), std::istreambuf_iterator<char>());
  const double endT = Printed(out, "sTutorialTime");
  ASSERT_GT(endT, 21.0) << out;

  size_t first = 0;
  while (first < pcm.size() && pcm[first] == 0) ++first;
  ASSERT_LT(first, pcm.size()) << "no music at all";
  // The mix's end is T = endT; the song's first sample should come at T = 18.7, within a
  // frame or two (the song starts in the frame after T passes 18.7) and the song's own lead-in.
  const double mixSeconds = (double)pcm.size() / 2 / RATE;
  const double songT = endT - (mixSeconds - (double)(first / 2) / RATE);
  EXPECT_NEAR(songT, 18.72, 0.06) << "first sample at " << (double)(first / 2) / RATE << " s of "
                                  << mixSeconds;
  // And it goes on: the last second is music, not a click.
  double sum = 0.0;
  const size_t last = pcm.size() / 2 - RATE;
  for (size_t i = last; i < pcm.size() / 2; ++i) sum += (double)pcm[2 * i] * pcm[2 * i];
  EXPECT_GT(std::sqrt(sum / RATE) / 32768.0, 0.01);
}

}  // namespace
