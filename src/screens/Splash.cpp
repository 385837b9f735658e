#include "screens/Splash.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "audio/SoundSystem.h"
#include "engine/GameStateManager.h"
#include "engine/VXDebug.h"
#include "engine/VXFrameRateController.h"
#include "engine/VXGfxText.h"
#include "engine/VXGraphics.h"
#include "engine/VXInput.h"
#include "engine/VXMath.h"
#include "engine/VXSystem.h"
#include "objects/Palette.h"
#include "play/LevelTable.h"
#include "screens/LevelSelect.h"
#include "screens/MainMenu.h"
#include "ui/ScreenFonts.h"

static float sSplashTimer = 0.0f;
static int sSplashFrames;  // updates since Init
static Vec2 sSplashCaptionPos;
static Vec2 sSplashPartPos[SPLASH_PART_NUM];
static float sSplashPartScale[SPLASH_PART_NUM];
static VXGfxVtxList* sSplashPartMesh[SPLASH_PART_NUM];
static VXGfxFont* sSplashFont;
static int sSplashWidth, sSplashHeight;  // the client size of the font and the caption corner

static const char* const CAPTION = "Team Ostrel presents a rhythm game for six keys";
static const Vec2 CAPTION_WORLD = {-31.0f, -10.0f};
static const ScreenFontSpec CAPTION_FONT = {"Arial", 2, 0.9, 551, false};
static const uint32_t BACKDROP_COLOUR = 0x00000000;  // drawn opaque: black
static const float LOGO_SCALE = 30.0f;
// World x of the emblem and the glyphs from the left edge; the glyphs stand at y 4.4.
static const float EMBLEM_X = 35.0f;
static const float GLYPH_X[7] = {59.5f, 72.0f, 84.5f, 97.0f, 109.5f, 122.0f, 129.35f};
static const float GLYPH_Y = 4.4f;

// ---- the logo's shapes, in mesh units (about -0.5 .. 0.5), one colour

static const float PI = 3.1415927f;

// Every triangle faces the viewer, whatever order its corners come in.
static void Tri(float x0, float y0, float x1, float y1, float x2, float y2, uint32_t c = COLOUR_LOGO_RED)
{
  const float cross = (x1 - x0) * (y2 - y0) - (y1 - y0) * (x2 - x0);
  if (cross < 0.0f)
    VXGfxTriAdd(x0, y0, c, x2, y2, c, x1, y1, c);
  else
    VXGfxTriAdd(x0, y0, c, x1, y1, c, x2, y2, c);
}

static void Quad(float x0, float y0, float x1, float y1, float x2, float y2, float x3, float y3)
{
  Tri(x0, y0, x1, y1, x2, y2);
  Tri(x0, y0, x2, y2, x3, y3);
}

static void Bar(float x0, float y0, float x1, float y1) { Quad(x0, y0, x1, y0, x1, y1, x0, y1); }

// A band between two ellipses round (cx, cy), from angle a0 to a1 in steps segments.
static void Arc(float cx, float cy, float rx, float ry, float width, float a0, float a1, int segments)
{
  for (int k = 0; k < segments; ++k) {
    const float t0 = a0 + (a1 - a0) * (float)k / (float)segments;
    const float t1 = a0 + (a1 - a0) * (float)(k + 1) / (float)segments;
    const float c0 = std::cos(t0), s0 = std::sin(t0), c1 = std::cos(t1), s1 = std::sin(t1);
    Quad(cx + rx * c0, cy + ry * s0, cx + rx * c1, cy + ry * s1, cx + (rx - width) * c1,
         cy + (ry - width) * s1, cx + (rx - width) * c0, cy + (ry - width) * s0);
  }
}

// A fan from (cx, cy) over the open polyline of n points.
static void Fan(float cx, float cy, const float (*points)[2], int n)
{
  for (int k = 0; k + 1 < n; ++k) Tri(cx, cy, points[k][0], points[k][1], points[k + 1][0], points[k + 1][1]);
}

static void Disc(float cx, float cy, float r, int segments)
{
  for (int k = 0; k < segments; ++k) {
    const float t0 = 2.0f * PI * (float)k / (float)segments,
                t1 = 2.0f * PI * (float)(k + 1) / (float)segments;
    Tri(cx, cy, cx + r * std::cos(t0), cy + r * std::sin(t0), cx + r * std::cos(t1), cy + r * std::sin(t1));
  }
}

// The glyphs are 0.3 wide and 0.44 tall round their position, strokes 0.065 thick.
static const float GW = 0.15f, GH = 0.22f, STROKE = 0.065f;

static void GlyphO() { Arc(0.0f, 0.0f, GW, GH, STROKE, 0.0f, 2.0f * PI, 28); }

static void GlyphS()
{
  const float ry = GH / 2.0f + STROKE / 4.0f;
  Arc(0.0f, GH - ry, GW, ry, STROKE, 0.25f, 1.5f * PI, 14);
  Arc(0.0f, ry - GH, GW, ry, STROKE, 0.5f * PI, -0.85f * PI, 15);
}

static void GlyphT()
{
  Bar(-GW, GH - STROKE, GW, GH);
  Bar(-STROKE / 2.0f, -GH, STROKE / 2.0f, GH - STROKE);
}

static void GlyphR()
{
  const float bowlR = 0.1f, bowlX = GW - bowlR, bowlY = GH - bowlR;
  Bar(-GW, -GH, -GW + STROKE, GH);
  Bar(-GW + STROKE, GH - STROKE, bowlX, GH);
  Bar(-GW + STROKE, GH - 2.0f * bowlR, bowlX, GH - 2.0f * bowlR + STROKE);
  Arc(bowlX, bowlY, bowlR, bowlR, STROKE, -0.5f * PI, 0.5f * PI, 10);
  // The leg, from the bowl's foot to the bottom right corner.
  const float footY = GH - 2.0f * bowlR;
  Quad(-0.02f, footY, -0.02f + STROKE * 1.2f, footY, GW, -GH, GW - STROKE * 1.2f, -GH);
}

static void GlyphE()
{
  Bar(-GW, -GH, -GW + STROKE, GH);
  Bar(-GW + STROKE, GH - STROKE, GW, GH);
  Bar(-GW + STROKE, -STROKE / 2.0f, GW - 0.03f, STROKE / 2.0f);
  Bar(-GW + STROKE, -GH, GW, -GH + STROKE);
}

static void GlyphL()
{
  Bar(-GW, -GH, -GW + STROKE, GH);
  Bar(-GW + STROKE, -GH, GW, -GH + STROKE);
}

// A four-pointed spark beside the L, as if the word had just been struck.
static void GlyphSpark()
{
  const float cy = 0.13f, big = 0.1f, small = 0.025f;
  float points[9][2];
  for (int k = 0; k < 9; ++k) {
    const float a = 0.5f * PI + PI * (float)k / 4.0f;
    const float r = (k % 2 == 0) ? big : small;
    points[k][0] = r * std::cos(a);
    points[k][1] = cy + r * std::sin(a);
  }
  Fan(0.0f, cy, points, 9);
}

// The ostrel: a small falcon with spread, feathered wings, inside a ring.
static void Emblem()
{
  Arc(0.0f, 0.0f, 0.48f, 0.48f, 0.045f, 0.0f, 2.0f * PI, 56);
  static const float WING[][2] = {{-0.04f, 0.11f},  {-0.16f, 0.2f},   {-0.3f, 0.27f},   {-0.38f, 0.25f},
                                  {-0.31f, 0.17f},  {-0.37f, 0.13f},  {-0.29f, 0.07f},  {-0.33f, 0.02f},
                                  {-0.24f, -0.01f}, {-0.26f, -0.07f}, {-0.15f, -0.06f}, {-0.05f, -0.06f}};
  const int n = (int)(sizeof WING / sizeof WING[0]);
  float mirrored[n][2];
  for (int k = 0; k < n; ++k) {
    mirrored[k][0] = -WING[k][0];
    mirrored[k][1] = WING[k][1];
  }
  Fan(-0.02f, 0.03f, WING, n);
  Fan(0.02f, 0.03f, mirrored, n);
  // Body and tail.
  Quad(0.0f, 0.2f, -0.065f, 0.02f, 0.0f, -0.2f, 0.065f, 0.02f);
  static const float TAIL[][2] = {{-0.05f, -0.14f}, {-0.09f, -0.33f}, {-0.03f, -0.29f}, {0.0f, -0.36f},
                                  {0.03f, -0.29f},  {0.09f, -0.33f},  {0.05f, -0.14f}};
  Fan(0.0f, -0.14f, TAIL, 7);
  // Head turned to the right, with its hooked beak.
  Disc(0.0f, 0.24f, 0.065f, 12);
  Tri(0.045f, 0.27f, 0.12f, 0.235f, 0.05f, 0.205f);
}

static VXGfxVtxList* BuildPart(void (*shape)())
{
  VXGfxTriStart();
  shape();
  return VXGfxTriEnd();
}

static void Backdrop()
{
  const uint32_t c = BACKDROP_COLOUR;
  Tri(0.0f, 0.0f, -0.5f, -0.5f, 0.5f, -0.5f, c);
  Tri(0.0f, 0.0f, 0.5f, -0.5f, 0.5f, 0.5f, c);
  Tri(0.0f, 0.0f, 0.5f, 0.5f, -0.5f, 0.5f, c);
  Tri(0.0f, 0.0f, -0.5f, 0.5f, -0.5f, -0.5f, c);
}

void SplashBuildLogo()
{
  static void (*const SHAPES[SPLASH_PART_NUM])() = {Backdrop, Emblem, GlyphO, GlyphS,    GlyphT,
                                                    GlyphR,   GlyphE, GlyphL, GlyphSpark};
  for (int part = 0; part < SPLASH_PART_NUM; ++part) sSplashPartMesh[part] = BuildPart(SHAPES[part]);
}

void SplashDrawLogo()
{
  for (int part = 0; part < SPLASH_PART_NUM; ++part) {
    Mat3 scale, trans, transform;
    VXMat3Scale(&scale, sSplashPartScale[part], sSplashPartScale[part]);
    VXMat3Trans(&trans, sSplashPartPos[part].x, sSplashPartPos[part].y);
    VXMat3Concat(&transform, &trans, &scale);
    VXGfxSetTransform(&transform);
    VXGfxTriDraw(sSplashPartMesh[part]);
  }
  Mat3 identity;
  VXMat3Identity(&identity);
  VXGfxSetTransform(&identity);
}

void SplashCaptionToPixels()
{
  const float w = (float)sSplashWidth, h = (float)sSplashHeight;
  sSplashCaptionPos.x = (sSplashCaptionPos.x - gVXWorldMinX) * w / (gVXWorldMaxX - gVXWorldMinX);
  sSplashCaptionPos.y = h - (sSplashCaptionPos.y - gVXWorldMinY) * h / (gVXWorldMaxY - gVXWorldMinY);
}

static void RecordClientSize()
{
  sSplashWidth = VXGfxGetWindowWidth();
  sSplashHeight = VXGfxGetWindowHeight();
}

void SplashLoad()
{
  // Decoded once the level selection first plays them: until then they cost no memory.
  gLevel2PreviewSound = SoundLoadDecodedOnPlay(LEVEL2_TABLE.songPath);
  gLevel3PreviewSound = SoundLoadDecodedOnPlay(LEVEL3_TABLE.songPath);
  VXSystemShowCursor(false);  // for the rest of the run
  RecordClientSize();
  sSplashFont = ScreenFontCreate(CAPTION_FONT);
  SplashBuildLogo();
}

void SplashInit()
{
  sSplashFrames = 0;
  sSplashCaptionPos = CAPTION_WORLD;
  SplashCaptionToPixels();
  const float worldW = gVXWorldMaxX - gVXWorldMinX, worldH = gVXWorldMaxY - gVXWorldMinY;
  sSplashPartPos[0] = {0.0f, 0.0f};
  sSplashPartScale[0] = std::max(worldW, worldH);
  sSplashPartPos[1] = {gVXWorldMinX + EMBLEM_X, 0.0f};
  sSplashPartScale[1] = LOGO_SCALE;
  for (int g = 0; g < 7; ++g) {
    sSplashPartPos[2 + g] = {gVXWorldMinX + GLYPH_X[g], GLYPH_Y};
    sSplashPartScale[2 + g] = LOGO_SCALE;
  }
}

void SplashUpdate()
{
  sSplashTimer += (float)gVXFrameTime;
  // Once the first frame is up, the splash has most of every frame to spare: the main
  // menu's slow loading is done here, so the change to it fits in one refresh.
  if (++sSplashFrames == 2) MainMenuPrepare();
  // The level selection's fonts and glyphs, the next frame: its first visit then fits too.
  if (sSplashFrames == 3) LevelSelectPrepare();
  if (sSplashTimer >= 5.0f) gGameStateNext = STATE_MAIN_MENU;
  if (VXGfxGetWindowWidth() != sSplashWidth || VXGfxGetWindowHeight() != sSplashHeight) {
    RecordClientSize();
    if (sSplashFont) {
      VXGfxFreeFont(sSplashFont);
      sSplashFont = ScreenFontCreate(CAPTION_FONT);
    }
    sSplashCaptionPos = CAPTION_WORLD;
    SplashCaptionToPixels();
  }
  // Held, not only pressed: a key down since before the start skips too.
  for (int key = 1; key <= 221; ++key)
    if (VXInputCheckCurr((uint8_t)key)) gGameStateNext = STATE_MAIN_MENU;
}

void SplashDraw()
{
  // The logo first: its backdrop covers the whole screen and would hide a caption under it.
  SplashDrawLogo();
  char text[64];
  std::snprintf(text, sizeof text, "%s", CAPTION);
  VXGfxPrint((int)sSplashCaptionPos.x, (int)sSplashCaptionPos.y, COLOUR_LOGO_RED, text, sSplashFont);
}

void SplashFree() {}

void SplashUnload()
{
  VXGfxFreeFont(sSplashFont);
  sSplashFont = nullptr;
  for (VXGfxVtxList*& mesh : sSplashPartMesh) {
    VXGfxTriFree(mesh);
    mesh = nullptr;
  }
}

// Triangles of the emblem and the glyphs (the backdrop not counted).
static int LogoTriangles()
{
  int n = 0;
  for (int part = 1; part < SPLASH_PART_NUM; ++part)
    if (sSplashPartMesh[part]) n += (int)VXGfxVtxListCount(sSplashPartMesh[part]) / 3;
  return n;
}

VX_DEBUG_REGISTER
{
  VXDebugRegisterVar("sSplashTimer", &sSplashTimer);
  VXDebugRegisterVar("sSplashCaptionPos.x", &sSplashCaptionPos.x);
  VXDebugRegisterVar("sSplashCaptionPos.y", &sSplashCaptionPos.y);
  VXDebugRegisterGetter("splash.logoTriangles", [](double* out) {
    *out = LogoTriangles();
    return true;
  });
}
