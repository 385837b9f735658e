#include "screens/LevelSelect.h"

#include <cmath>
#include <cstring>

#include "audio/MenuTones.h"
#include "audio/Settings.h"
#include "audio/SoundSystem.h"
#include "engine/GameStateManager.h"
#include "engine/VXDebug.h"
#include "engine/VXGfxText.h"
#include "engine/VXGraphics.h"
#include "engine/VXInput.h"
#include "objects/CreateObjects.h"
#include "objects/GameObjectInstance.h"
#include "objects/ObjectTypes.h"
#include "objects/Palette.h"
#include "play/LevelTable.h"
#include "play/PlayResults.h"
#include "ui/Blink.h"
#include "ui/ScreenFonts.h"
#include "ui/ScreenKit.h"
#include "ui/TextUnits.h"

static int sLevelSelectRow = 0;
static Channel sPreviewChannel;              // the preview playing now, or the last one stopped
static float sLevelSelectBlinkTimer = 0.0f;  // of "Enter to Select"; never reset
static bool sLevelSelectBlinkOn = false;

static Sound sLevelSelectTones[MENU_TONE_NUM];
static Sound sLevel1Preview;  // the other two previews are the splash screen's, live all run
static ScreenKit sLevelSelectKit;
static float sSpectrum[SPECTRUM_BAR_NUM];  // the values of the last drawn spectrum

enum
{
  FONT_TITLE,
  FONT_HEADING,
  FONT_TEXT,
  FONT_NUM
};
static const ScreenFontSpec LEVEL_SELECT_FONTS[FONT_NUM] = {
    {"Bodoni MT Black", 5.0, 3.0, 30, false},
    {"Aharoni", 2.7, 1.2, 40, false},
    {"Aharoni", 2.5, 1.0, 30, false},
};

// The markers of each line: a frame round it (x -43; line 3's at x -4), an arrow before it
// (x -48; none on line 3) and the footer along the bottom (line 3 shares line 2's).
static GameObjectInstance* sFrame[LEVEL_SELECT_LINE_NUM];
static GameObjectInstance* sArrow[LEVEL_SELECT_LINE_NUM];
static GameObjectInstance* sFooter[LEVEL_SELECT_LINE_NUM];

static const float MARKER_Y[LEVEL_SELECT_LINE_NUM] = {8.0f, -8.0f, -25.0f, -38.0f};
static const float RETURN_FRAME_X = -4.0f;
static const float PARKED = 300.0f;
// Frames 79 and 86 and arrow 78 are drawn over everything else: the last slots of the pool.
static const int TOP_RECORD_FIRST = 1000;

float SpectrumBaseY(int line)
{
  static const float BASE[LEVEL_SELECT_LINE_NUM] = {10.0f, -6.0f, -23.0f, 1000000.0f};
  return BASE[line];
}

// A corner colour of band i: opaque black plus i / 64 of the packed 24-bit value k.
static uint32_t BarColour(int band, uint32_t k) { return 0xFF000000u + (uint32_t)band * k / 64u; }

SpectrumBar SpectrumBarFor(int band, float value, float base)
{
  SpectrumBar bar;
  bar.x0 = 54.0f + 0.2f * (float)band;
  bar.x1 = bar.x0 + 0.2f;
  bar.bottom = base - 5.0f;
  // 0.1 high for silence (log10 of 0 is minus infinity), 5.5 for a full-scale value.
  float h = 0.8f * std::log10(value);
  if (!(h >= -5.4f)) h = -5.4f;
  bar.top = base + 0.5f + h;
  bar.topLeft = BarColour(band, 0x000F0F);
  bar.topRight = BarColour(band, 0x00FF30);
  bar.bottomLeft = BarColour(band, 0xFF3400);
  bar.bottomRight = BarColour(band, 0xFF0061);
  return bar;
}

static Sound LinePreview(int line)
{
  switch (line) {
    case 0:
      return sLevel1Preview;
    case 1:
      return gLevel2PreviewSound;
    case 2:
      return gLevel3PreviewSound;
    default:
      return {};
  }
}

static void StartPreview(int line)
{
  sPreviewChannel = SoundPlay(LinePreview(line));
  ChannelSetVolume(sPreviewChannel, gSoundVolume);  // previews play even at volume level 0
}

// A move of the selection: the new line's song from its start, then the new line's tone.
static void ChangePreview()
{
  ChannelStop(sPreviewChannel);
  if (sLevelSelectRow != LEVEL_SELECT_LINE_RETURN) StartPreview(sLevelSelectRow);
  if (gSoundOn) {
    const Channel tone = SoundPlay(sLevelSelectTones[sLevelSelectRow]);
    ChannelSetVolume(tone, gSoundVolume);
  }
}

static void PlaceMarkers()
{
  for (int line = 0; line < LEVEL_SELECT_LINE_NUM; ++line) {
    const float y = line == sLevelSelectRow ? MARKER_Y[line] : PARKED;
    if (sFrame[line]) sFrame[line]->pos.y = y;
    if (sArrow[line]) sArrow[line]->pos.y = y;
    if (sFooter[line]) sFooter[line]->pos.x = PARKED;
  }
  if (sLevelSelectRow == LEVEL_SELECT_LINE_RETURN && sFrame[sLevelSelectRow])
    sFrame[sLevelSelectRow]->pos.x = RETURN_FRAME_X;
  if (sFooter[sLevelSelectRow]) sFooter[sLevelSelectRow]->pos.x = 0.0f;
}

static void StartSelectedLevel()
{
  static const int LEVEL_STATE[LEVEL_SELECT_LINE_RETURN] = {STATE_LEVEL1, STATE_LEVEL2, STATE_LEVEL3};
  if (sLevelSelectRow == LEVEL_SELECT_LINE_RETURN) {
    gGameStateNext = STATE_MAIN_MENU;
    return;
  }
  gLevel1Played = sLevelSelectRow == 0;
  gLevel2Played = sLevelSelectRow == 1;
  gLevel3Played = sLevelSelectRow == 2;
  gGameStateNext = LEVEL_STATE[sLevelSelectRow];
}

void LevelSelectCreateFonts() { ScreenKitLoadFonts(&sLevelSelectKit, LEVEL_SELECT_FONTS, FONT_NUM); }

void LevelSelectLoad()
{
  ScreenKitLoadObjects(&sLevelSelectKit);
  sLevel1Preview = SoundLoad(LEVEL1_TABLE.songPath);
  MenuTonesLoad(sLevelSelectTones);
  LevelSelectCreateFonts();
}

static GameObjectInstance* Create(int type, float x, float y)
{
  return ScreenInstanceCreate(sLevelSelectKit.pool, TOP_RECORD_FIRST, type, x, y);
}

static GameObjectInstance* CreateOnTop(int type, float x, float y)
{
  return ScreenInstanceCreate(sLevelSelectKit.pool + TOP_RECORD_FIRST,
                              GAME_OBJ_INST_NUM_MAX - TOP_RECORD_FIRST, type, x, y);
}

void LevelSelectInit()
{
  sFrame[0] = Create(TYPE_SELECT_FRAME_LEVEL1, -43.0f, 0.0f);
  sFrame[1] = Create(TYPE_SELECT_FRAME_LEVEL2, -43.0f, 0.0f);
  sFrame[2] = CreateOnTop(TYPE_SELECT_FRAME_LEVEL3, -43.0f, 0.0f);
  sFrame[3] = CreateOnTop(TYPE_SELECT_FRAME_RETURN, -43.0f, 0.0f);
  sArrow[2] = CreateOnTop(TYPE_SELECT_ARROW_LEVEL3, -48.0f, 0.0f);
  sArrow[0] = Create(TYPE_SELECT_ARROW_LEVEL1, -48.0f, 0.0f);
  sArrow[1] = Create(TYPE_SELECT_ARROW_LEVEL2, -48.0f, 0.0f);
  sArrow[3] = nullptr;
  sFooter[0] = Create(TYPE_SELECT_FOOTER_LEVEL1, 0.0f, -60.0f);
  sFooter[1] = Create(TYPE_SELECT_FOOTER_LEVEL2, 0.0f, -60.0f);
  sFooter[2] = sFooter[3] = Create(TYPE_SELECT_FOOTER_LEVEL3, 0.0f, -60.0f);
  sLevelSelectRow = 0;
  StartPreview(0);
}

void LevelSelectUpdate()
{
  ScreenKitRefreshFonts(&sLevelSelectKit);
  sLevelSelectBlinkTimer += gFrameTime;
  if (VXInputCheckTriggered(VK_DOWN)) {
    sLevelSelectRow = (sLevelSelectRow + 1) % LEVEL_SELECT_LINE_NUM;
    ChangePreview();
  }
  if (VXInputCheckTriggered(VK_UP)) {
    sLevelSelectRow = (sLevelSelectRow + LEVEL_SELECT_LINE_NUM - 1) % LEVEL_SELECT_LINE_NUM;
    ChangePreview();
  }
  PlaceMarkers();
  if (VXInputCheckTriggered(VK_RETURN)) StartSelectedLevel();
  ScreenKitUpdateObjects(&sLevelSelectKit);
}

// The screen's fixed lines: where, in which colour and font.
struct FixedLine
{
  double x, y;
  uint32_t colour;
  int font;
  const char* text;
};
static const FixedLine FIXED_LINES[] = {
    {13, 5, COLOUR_LIME, FONT_TITLE, "LEVEL SELECTION"},
    {17, 18.5, COLOUR_ORANGE, FONT_HEADING, "LEVEL"},
    {17, 24.5, COLOUR_WHITE, FONT_TEXT, "Level 1"},
    {17, 32.5, COLOUR_WHITE, FONT_TEXT, "Level 2"},
    {17, 41, COLOUR_WHITE, FONT_TEXT, "Level 3"},
    {32, 18.5, COLOUR_ORANGE, FONT_HEADING, "SONG TITLE"},
    {32, 24.5, COLOUR_WHITE, FONT_TEXT, "For My Baby"},
    {32, 32.5, COLOUR_WHITE, FONT_TEXT, "April's Dance"},
    {32, 40, COLOUR_WHITE, FONT_TEXT, "Sonata for Strings in "},
    {32, 42.5, COLOUR_WHITE, FONT_TEXT, "G Major"},
    {57, 18.5, COLOUR_ORANGE, FONT_HEADING, "DURATION"},
    {60, 24.5, COLOUR_WHITE, FONT_TEXT, "02:32"},
    {60, 32.5, COLOUR_WHITE, FONT_TEXT, "02:40"},
    {60, 41, COLOUR_WHITE, FONT_TEXT, "02:15"},
    {30, 48, COLOUR_WHITE, FONT_TEXT, "Return to Main Menu"},
};
static const char* const BLINK_TEXT = "Enter to Select";

static void DrawTexts()
{
  for (const FixedLine& line : FIXED_LINES)
    PrintAt(line.x, line.y, line.colour, line.text, sLevelSelectKit.fonts.font[line.font]);
}

void LevelSelectPrepare()
{
  // The fonts go back to the idle list with their glyphs drawn: the first visit's first
  // frame then only makes each line's texture, as every later visit does.
  ScreenFonts fonts{};
  ScreenFontsCreate(&fonts, LEVEL_SELECT_FONTS, FONT_NUM);
  for (const FixedLine& line : FIXED_LINES) VXGfxWarmText(line.text, fonts.font[line.font]);
  VXGfxWarmText(BLINK_TEXT, fonts.font[FONT_TEXT]);
  ScreenFontsFree(&fonts);
}

static void DrawSpectrum()
{
  // A stopped, finished or missing preview leaves the zeros: a flat row of bars.
  std::memset(sSpectrum, 0, sizeof sSpectrum);
  ChannelGetSpectrum(sPreviewChannel, sSpectrum, SPECTRUM_BAR_NUM, 0, SOUND_FFT_WINDOW_HAMMING);
  const float base = SpectrumBaseY(sLevelSelectRow);
  for (int band = 0; band < SPECTRUM_BAR_NUM; ++band) {
    const SpectrumBar b = SpectrumBarFor(band, sSpectrum[band], base);
    // Counter-clockwise on screen, so that neither triangle is culled.
    VXGfxDrawQuad(b.x0, b.bottom, 0.0f, b.bottomLeft, b.x1, b.bottom, 0.0f, b.bottomRight, b.x1, b.top, 0.0f,
                  b.topRight, b.x0, b.top, 0.0f, b.topLeft);
  }
}

void LevelSelectDraw()
{
  DrawTexts();
  if (BlinkStep(&sLevelSelectBlinkTimer, &sLevelSelectBlinkOn, 0.2f))
    PrintAt(33, 52, COLOUR_WHITE, BLINK_TEXT, sLevelSelectKit.fonts.font[FONT_TEXT]);
  ScreenKitDrawObjects(&sLevelSelectKit);
  VXGfxSetBlendMode(VX_GFX_BM_NONE);
  DrawSpectrum();
  VXGfxSetBlendMode(VX_GFX_BM_NONE);
}

void LevelSelectFree()
{
  ChannelStop(sPreviewChannel);
  for (int line = 0; line < LEVEL_SELECT_LINE_NUM; ++line)
    sFrame[line] = sArrow[line] = sFooter[line] = nullptr;
  ScreenKitDestroyObjects(&sLevelSelectKit);
}

void LevelSelectUnload()
{
  SoundRelease(sLevel1Preview);
  sLevel1Preview = {};
  MenuTonesRelease(sLevelSelectTones);
  ScreenKitUnload(&sLevelSelectKit);
}

static float SpectrumMax()
{
  float peak = 0.0f;
  for (float v : sSpectrum) peak = v > peak ? v : peak;
  return peak;
}

VX_DEBUG_REGISTER
{
  VXDebugRegisterVar("sLevelSelectRow", &sLevelSelectRow);
  VXDebugRegisterVar("sLevelSelectBlinkTimer", &sLevelSelectBlinkTimer);
  VXDebugRegisterVar("sLevelSelectBlinkOn", &sLevelSelectBlinkOn);
  // The preview channel: 1 while it plays (0 once stopped or finished), and its position.
  VXDebugRegisterGetter("levelSelect.previewPlaying", [](double* out) {
    bool playing = false;
    *out = ChannelIsPlaying(sPreviewChannel, &playing) == 0 && playing ? 1 : 0;
    return true;
  });
  VXDebugRegisterGetter("levelSelect.previewPosition", [](double* out) {
    unsigned ms = 0;
    if (ChannelGetPosition(sPreviewChannel, &ms) != 0) return false;
    *out = ms;
    return true;
  });
  // The largest of the 64 values the last drawn spectrum showed (0: every bar flat).
  VXDebugRegisterGetter("levelSelect.spectrumMax", [](double* out) {
    *out = SpectrumMax();
    return true;
  });
  VXDebugRegisterGetter("levelSelect.frameY", [](double* out) {
    const GameObjectInstance* frame = sFrame[sLevelSelectRow];
    if (!frame) return false;
    *out = frame->pos.y;
    return true;
  });
}
