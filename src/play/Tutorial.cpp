#include "play/Tutorial.h"

#include "engine/GameStateManager.h"
#include "engine/VXDebug.h"
#include "engine/VXInput.h"
#include "objects/CreateObjects.h"
#include "objects/ObjectTypes.h"
#include "objects/Palette.h"
#include "play/LevelTable.h"
#include "play/PauseMenu.h"
#include "play/PlayHud.h"
#include "play/Scoring.h"
#include "ui/Blink.h"
#include "ui/TextUnits.h"

bool gTryAgainChoice = true;

static EmitterPool sSparks;
static EmitterPool sBursts;
static PlayState sPlay = {.level = &TUTORIAL_TABLE, .sparks = &sSparks, .bursts = &sBursts};

// Linked at program start, before the first state runs.
static EmitterPoolRegistrar sSparksRegistrar(&sSparks);
static EmitterPoolRegistrar sBurstsRegistrar(&sBursts);

static bool sInstructionsDone = false;
static float sPageDelay = 0.0f;     // time on the play field before the instructions show
static double sTutorialTime = 0.0;  // T: unpaused play time since the instructions went
static float sNoteSpeed = 7.0f;     // half speed for the guided notes
static float sPageBlinkTimer = 0.0f;
static bool sPageBlinkOn = true;
static int sPage = TUTORIAL_PAGE_NONE;  // decided in Update, printed in Draw over the panel
static int sPromptKey = -1;             // the key of the "Press" prompt shown (0 = A ... 5 = L)

static const float PAGE_SHOWN_X = 0.0f;
static const float PAGE_HIDDEN_X = -350.0f;
static const double GUIDED_END_T = 16.0;  // the announcement; notes at full speed from here
static const double PRACTICE_PAGE_END_T = 18.5;
static const double RESET_END_T = 18.7;  // score and health set once more; then the song
static const double PAGE_HIDE_T = 19.0;
static const float COVER_FULL_X = 90.0f;

struct PageLine
{
  const char* text;
  double x, y;
};

static const PageLine INSTRUCTIONS[] = {
    {"INSTRUCTIONS", 34, 15},
    {"-----------------------", 34, 17},
    {"ESC: Pause", 34, 20},
    {"R:     Restart", 34, 22},
    {"Hit on perfect line for combos!", 27, 27},
    {"Combos increase health!", 30, 30},
    {"Misses decrease health!", 30.5, 33},
    {"Switch on/off guidelines and adjust", 25, 36},
    {"volume in the Options menu", 27.5, 38},
};
static const PageLine INSTRUCTIONS_BLINK = {"Enter to begin tutorial", 30, 45};

// One "Press" prompt per key: its T window (bounds exclusive) and where its two lines go.
// Each stands in its own lane, "Press" and the key centred on the lane, above the hit zone
// (from world y -29) and clear of the pylons' lights: by its window the key's guided note is
// already in the zone below and the lane above it is clear.
struct Prompt
{
  double from, to;
  double pressX;
  const char* key;
  double keyX;
};
static const Prompt PROMPTS[PLAY_KEY_NUM] = {
    {3.6, 4.2, 17.3, "A", 19.4},  {5.6, 6.2, 24.8, "S", 27.0},   {7.6, 8.2, 32.3, "D", 34.4},
    {9.6, 10.2, 42.3, "J", 44.7}, {11.6, 12.2, 49.8, "K", 51.9}, {13.6, 14.2, 57.3, "L", 59.6},
};
static const double PROMPT_PRESS_Y = 38.0, PROMPT_KEY_Y = 40.0;  // world y -16 to -24

static const PageLine ANNOUNCEMENT[] = {
    {"Now, time to practice with music", 27, 25},
    {"on your own without any help.", 27, 27},
};

static const PageLine COMPLETE[] = {
    {"Congratulations!", 35, 25},
    {"You have completed the tutorial", 27, 28},
    {"and will move on to Level 1.", 29.5, 30},
};

static const PageLine LOSE[] = {
    {"Awwwwww!", 35, 16},
    {"You have lose the tutorial!", 27, 18},
    {"Never give it up!", 32, 20},
    {"Do you want to try again?", 27, 22},
};

static void PrintLine(const PageLine& line)
{
  PrintAt(line.x, line.y, COLOUR_WHITE, line.text, sPlay.fonts.font[PLAY_FONT_MENU]);
}

template <int N>
static void PrintLines(const PageLine (&lines)[N])
{
  for (const PageLine& line : lines) PrintLine(line);
}

// The panel behind a page: the tall one for the instructions, the short one for the pages of
// a few lines, its middle (world y) on the middle of the page's text.
struct PagePanelPlace
{
  int type;
  float y;
};
static const PagePanelPlace INSTRUCTIONS_PANEL = {TYPE_PAGE_PANEL, 0.0f};
static const PagePanelPlace ANNOUNCEMENT_PANEL = {TYPE_PAGE_PANEL_SHORT, 6.0f};  // text y 25 to 29
static const PagePanelPlace COMPLETE_PANEL = {TYPE_PAGE_PANEL_SHORT, 3.0f};      // text y 25 to 32
static const PagePanelPlace LOSE_PANEL = {TYPE_PAGE_PANEL_SHORT, 17.0f};         // text y 16 to 27

static void ShowPagePanel(const PagePanelPlace& place)
{
  sPlay.pagePanel->pObject = &gObjectList[place.type];
  sPlay.pagePanel->pos = {PAGE_SHOWN_X, place.y};
}
static void HidePagePanel() { sPlay.pagePanel->pos.x = PAGE_HIDDEN_X; }

void TutorialInstructionsPage()
{
  ShowPagePanel(INSTRUCTIONS_PANEL);
  sPage = TUTORIAL_PAGE_INSTRUCTIONS;
  sPageBlinkTimer += gFrameTime;
  BlinkStep(&sPageBlinkTimer, &sPageBlinkOn, 1.0f);
  if (VXInputCheckTriggered(VK_RETURN)) {
    sInstructionsDone = true;
    HidePagePanel();
    sPage = TUTORIAL_PAGE_NONE;  // the text goes with its panel
  }
}

void TutorialPrompts()
{
  sPageBlinkTimer += gFrameTime;
  BlinkStep(&sPageBlinkTimer, &sPageBlinkOn, 0.2f);
  const double t = sTutorialTime;
  bool inWindow = false;
  for (int k = 0; k < PLAY_KEY_NUM; ++k) {
    if (!(t > PROMPTS[k].from && t < PROMPTS[k].to)) continue;
    inWindow = true;
    if (sPageBlinkOn) {
      sPage = TUTORIAL_PAGE_PROMPT;
      sPromptKey = k;
    }
  }
  if (t > GUIDED_END_T && t < PRACTICE_PAGE_END_T) {
    // The guided part's results go: the practice starts from nothing, at full health.
    inWindow = true;
    ShowPagePanel(ANNOUNCEMENT_PANEL);
    sPlay.cover->pos.x = COVER_FULL_X;
    gScore = 0;
    gScoreShown = 0.0f;
    gCombo = 0;
    gLastJudgement = JUDGEMENT_NONE;
    sPage = TUTORIAL_PAGE_ANNOUNCEMENT;
  }
  if (!inWindow && t > PAGE_HIDE_T) HidePagePanel();
}

void TutorialCompletePage()
{
  ShowPagePanel(COMPLETE_PANEL);
  sPage = TUTORIAL_PAGE_COMPLETE;
}

void TutorialLosePage()
{
  const bool blinkOn = TextBlinkAdvance();
  ShowPagePanel(LOSE_PANEL);
  // Nothing of the pause menu over the page (Escape in the frame health ran out).
  sPlay.pausePanel->pos.x = sPlay.pauseCursor->pos.x = PAGE_HIDDEN_X;
  sPage = TUTORIAL_PAGE_LOSE;
  PrintLines(LOSE);
  // Clear of the question's "?" with the game's font at every size.
  PrintLine({gTryAgainChoice ? "Y" : "N", 54, 22});
  if (blinkOn) PrintLine({"Enter to Select", 33, 25});
}

// The pages decided in this frame's Update, printed over the field and the page panel.
static void PrintPage()
{
  switch (sPage) {
    case TUTORIAL_PAGE_INSTRUCTIONS:
      PrintLines(INSTRUCTIONS);
      if (sPageBlinkOn) PrintLine(INSTRUCTIONS_BLINK);
      break;
    case TUTORIAL_PAGE_PROMPT:
      PrintLine({"Press", PROMPTS[sPromptKey].pressX, PROMPT_PRESS_Y});
      PrintLine({PROMPTS[sPromptKey].key, PROMPTS[sPromptKey].keyX, PROMPT_KEY_Y});
      break;
    case TUTORIAL_PAGE_ANNOUNCEMENT:
      PrintLines(ANNOUNCEMENT);
      break;
    case TUTORIAL_PAGE_COMPLETE:
      PrintLines(COMPLETE);
      break;
    default:
      break;
  }
}

// Steps of a frame after the instructions page: the play loop with the tutorial's timeline.
static void PlayFrame()
{
  if (!gPaused) {
    sTutorialTime += gFrameTime;
    TutorialPrompts();
    if (sTutorialTime > PRACTICE_PAGE_END_T && sTutorialTime < RESET_END_T) {
      gScore = 0;
      gCombo = 0;
      sPlay.health = PLAY_HEALTH_START;
    }
  }
  EmitterUpdateAll(sPlay.sparks);
  // Out of health the lose page reads Left, Right and Enter; the pause menu's keys would act under it.
  if (sPlay.health > 0)
    PlayReadKeys(&sPlay);
  else
    UpdateLaneKeys();
  PlayAdvanceClocks(&sPlay);
  // The song waits for the practice, though the opening is over at T = 3.
  if (sPlay.started && sPlay.musicPending && sTutorialTime > RESET_END_T) PlayStartSong(&sPlay);
  if (sPlay.readyClock > 3.0 && !sPlay.started) sPlay.started = true;

  // The end timer also runs the lose page's delays (in Draw) once health is gone.
  if (PlaySpawnNotes(&sPlay)) {
    sPlay.endTimer += gFrameTime;
    if (sPlay.endTimer > 3.0 && sPlay.health > 0) TutorialCompletePage();
    // Out of health as the song ended, the panel stays for the lose page, which shows it
    // only in Draw, after the panel's place for the frame is taken.
    if (sPlay.endTimer > 5.0 && sPlay.health > 0) {
      gGameStateNext = STATE_LEVEL1;
      HidePagePanel();
      sPage = TUTORIAL_PAGE_NONE;  // the text goes with its panel
    }
  }
  sNoteSpeed = sTutorialTime < GUIDED_END_T ? 7.0f : 14.0f;
  PlayMoveField(&sPlay, sNoteSpeed);
}

// Lost: the field stands still; the lose page after 3 s, its choice from 6 s.
static void LostFrame()
{
  sPlay.endTimer += gFrameTime;
  if (sPlay.endTimer > 3.0) {
    gLastJudgement = JUDGEMENT_CLEARED;  // no "Miss" left standing in the page
    TutorialLosePage();
  }
  if (sPlay.endTimer > 6.0) {
    if (VXInputCheckTriggered(VK_RIGHT)) gTryAgainChoice = false;
    if (VXInputCheckTriggered(VK_LEFT)) gTryAgainChoice = true;
    if (VXInputCheckTriggered(VK_RETURN)) {
      gGameStateNext = gTryAgainChoice ? STATE_RESTART : STATE_MAIN_MENU;
      sPlay.endTimer = 0.0;
    }
  }
}

void TutorialLoad() { PlayLoad(&sPlay); }

void TutorialInit()
{
  PlayInit(&sPlay);
  sInstructionsDone = false;
  sPageDelay = 0.0f;
  sTutorialTime = 0.0;
  sNoteSpeed = 7.0f;
  sPage = TUTORIAL_PAGE_NONE;
  sPromptKey = -1;
}

void TutorialUpdate()
{
  PlayFrameStart(&sPlay);
  sPage = TUTORIAL_PAGE_NONE;
  sPromptKey = -1;
  if (sInstructionsDone) {
    PlayFrame();
  } else {
    // Keys, pause, clocks and notes wait until the page is dismissed.
    sPageDelay += gFrameTime;
    if (sPageDelay > 1.0f) TutorialInstructionsPage();
  }
  GameObjectInstanceUpdateTransforms(sPlay.pool, GAME_OBJ_INST_NUM_MAX, sizeof(GameObjectInstance));
  // Paused or not; during play pool A so moves twice a frame.
  PlayUpdateEffects(&sPlay);
}

void TutorialDraw()
{
  PlayDrawField(&sPlay, true);
  // "Are You Ready?" in the first second of T, never while paused.
  if (sInstructionsDone)
    DrawReadyPrompt(sPlay.fonts.font[PLAY_FONT_MENU], sTutorialTime + 2.0, PlayPauseOverlayShown(&sPlay));
  PlayDrawHud(&sPlay);
  PrintAt(70, 40, COLOUR_WHITE, "Good", sPlay.fonts.font[PLAY_FONT_HUD]);
  PrintAt(70, 48, COLOUR_WHITE, "Perfect", sPlay.fonts.font[PLAY_FONT_HUD]);
  // The pause panel stands over the page panel; its text would run through the menu's.
  if (!PlayPauseOverlayShown(&sPlay)) PrintPage();

  if (gPaused) {
    if (sPlay.health > 0)
      UpdateResume(&sPlay.fonts);
    else
      LostFrame();
  } else if (sPlay.health <= 0) {
    gPaused = true;
  }
  PlayDrawPauseOverlay(&sPlay);
}

void TutorialFree() { PlayFree(&sPlay); }

void TutorialUnload() { PlayUnload(&sPlay); }

VX_DEBUG_REGISTER
{
  VXDebugRegisterVar("gTryAgainChoice", &gTryAgainChoice);
  VXDebugRegisterVar("sInstructionsDone", &sInstructionsDone);
  VXDebugRegisterVar("sPageDelay", &sPageDelay);
  VXDebugRegisterVar("sTutorialTime", &sTutorialTime);
  VXDebugRegisterVar("sNoteSpeed", &sNoteSpeed);
  VXDebugRegisterVar("sPageBlinkTimer", &sPageBlinkTimer);
  VXDebugRegisterVar("sPageBlinkOn", &sPageBlinkOn);
  // The page of the last frame (TutorialPage) and the prompt's key, -1 for none.
  VXDebugRegisterVar("tutorial.page", &sPage);
  VXDebugRegisterVar("tutorial.prompt", &sPromptKey);
  VXDebugRegisterGetter("tutorial.pagePanelX", [](double* out) {
    if (!sPlay.pagePanel || gPlayCurrent != &sPlay) return false;
    *out = sPlay.pagePanel->pos.x;
    return true;
  });
  // The panel's shape (object type) and its middle: the tall one for the instructions, the
  // short one over the few lines of the other pages.
  VXDebugRegisterGetter("tutorial.pagePanelType", [](double* out) {
    if (!sPlay.pagePanel || gPlayCurrent != &sPlay) return false;
    *out = (double)(sPlay.pagePanel->pObject - gObjectList);
    return true;
  });
  VXDebugRegisterGetter("tutorial.pagePanelY", [](double* out) {
    if (!sPlay.pagePanel || gPlayCurrent != &sPlay) return false;
    *out = sPlay.pagePanel->pos.y;
    return true;
  });
  VXDebugRegisterGetter("tutorial.musicPlaying", [](double* out) {
    bool playing = false;
    *out = ChannelIsPlaying(sPlay.channel, &playing) == 0 && playing;
    return true;
  });
}
