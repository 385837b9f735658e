// The drawing device over SDL_Renderer (OpenGL back end, batching on): present parameters,
// reset and the lost-device states, clear/scene/present, row-vector 4x4 transforms, render
// states, position+colour vertex buffers in a default pool, CPU-transformed and CPU-culled
// triangle batches, fonts and text (fonts.cpp), frame read-back and screenshots (png.cpp).
#pragma once

#include <cstdint>
#include <vector>

struct SDL_Window;
struct SDL_Renderer;

namespace gfx {

struct PresentParams
{
  uint32_t backBufferWidth = 0, backBufferHeight = 0;  // 0: the window's client size
  bool windowed = true;
};

struct Caps
{
  bool hardwareTransformAndLight = false;
};

enum class CoopLevel
{
  Ok,
  Lost,
  NotReset,
  InternalError
};

// Row vectors: a point p maps to p * M.
struct Matrix
{
  float m[4][4];
};
struct Vec3
{
  float x, y, z;
};

enum class Transform
{
  Projection,
  View,
  World
};
enum class Cull
{
  None,
  CW,
  CCW
};
enum class Blend
{
  Zero,
  One,
  SrcAlpha,
  InvSrcAlpha
};

struct Vertex
{
  float x, y, z;
  uint32_t colour;  // ARGB
};
static_assert(sizeof(Vertex) == 16);

struct VertexBuffer;
struct Font;

// Device. CreateDevice fills a 0 x 0 back buffer with the window's client size.
bool CreateDevice(SDL_Window* window, PresentParams* params);
void ReleaseDevice();
bool DeviceExists();
bool GetCaps(Caps* caps);
CoopLevel TestCooperativeLevel();
// Fails while the device is lost or while default-pool objects are still alive.
bool Reset(PresentParams* params);
void Clear(uint32_t argb);
bool BeginScene();
bool EndScene();
// Ends the frame's drawing: the batch handed over and the rasteriser done with the frame
// (in a stretched window, with its copy to the window too). Present does it when it was not
// done, and then only hands the frame to the window system, which takes a steady time: a
// loop that waits for the frame's turn between the two shows its frames at an even pace.
void FinishFrame();
bool Present();  // false: the device is lost
// The device's largest texture, and so its largest back buffer (0 x 0: not known).
void LargestBackBuffer(int* w, int* h);
int BackBufferWidth();
int BackBufferHeight();

// Transforms and render states.
void SetTransform(Transform which, const Matrix& m);
// The world transform of a flat object: x' = a x + b y + c, y' = d x + e y + f (z kept). The
// same as SetTransform(World, ...) with that matrix, without building and copying it.
void SetWorld2D(float a, float b, float c, float d, float e, float f);
void MatrixPerspectiveFovRH(Matrix* out, float fovy, float aspect, float zn, float zf);
void MatrixLookAtRH(Matrix* out, const Vec3& eye, const Vec3& at, const Vec3& up);
void SetLighting(bool on);
void SetCullMode(Cull mode);
void SetAlphaBlend(bool on);
void SetBlendFactors(Blend src, Blend dst);

// Vertex buffers (default pool: they must all be released before a reset succeeds).
VertexBuffer* CreateVertexBuffer(uint32_t bytes);  // null for 0 bytes or a simulated failure
Vertex* Lock(VertexBuffer* vb);
void Unlock(VertexBuffer* vb);
uint32_t AddRef(VertexBuffer* vb);
uint32_t Release(VertexBuffer* vb);  // the remaining reference count; freed at 0
uint32_t DefaultPoolCount();         // live default-pool objects (vertex buffers, text textures)

// Draws: transformed on the CPU with world x view x projection and the viewport, culled,
// and appended to one batch that a blend change, text or present flushes.
void DrawTriangleList(VertexBuffer* vb, uint32_t startVertex, uint32_t triangleCount);
// Instances of triangle lists, in order: the same batch as SetWorld2D(world...) then
// DrawTriangleList(vb, 0, triangles) for each, the last world left set. Runs of one mesh are
// transformed several instances at a time.
struct InstanceDraw
{
  VertexBuffer* vb;  // null: nothing drawn (a list lost with its device)
  uint32_t triangles;
  const float* world;  // a b c d e f of a flat world
};
void DrawTriangleListInstances(const InstanceDraw* draws, uint32_t count);
void DrawPoint(const Vertex& v);
void DrawTriangleStrip2(const Vertex v[4]);

// Fonts (fonts.cpp). Height in pixels (line height), width 0 = natural, weight 0..1000.
Font* CreateFont(int height, unsigned width, unsigned weight, bool italic, const char* face);
void ReleaseFont(Font* font);
bool FontOnLostDevice(Font* font);
bool FontOnResetDevice(Font* font);
// Left/top aligned at (x, y), clipped to [x, right) x [y, bottom), no wrapping; '\n' starts
// a new line at x.
void DrawText(Font* font, const char* text, int x, int y, int right, int bottom, uint32_t argb);
// Renders the text's glyphs into the font's own glyph cache and draws nothing: a screen's
// fixed lines, warmed before its first frame, are then drawn in a fraction of the time.
void WarmGlyphs(Font* font, const char* text);
const char* FontFile(const Font* font);  // the face file that was chosen
int FontLineHeight(const Font* font);

// Lost device: SDL's render-reset events (called by the os pump) and the harness.
void NotifyRenderReset();               // SDL_RENDER_TARGETS_RESET or SDL_RENDER_DEVICE_RESET arrived
void SimulateDeviceLost();              // cooperative level and present report lost
void SimulateDeviceReady();             // a lost device then reports not-reset
void FailNextVertexBuffers(int count);  // tests: the next count creations fail
void FailNextBackBuffers(int count);    // tests: the next count back buffers cannot be made

// Frames: the back buffer of the next present as PNG, and a read-back for tests.
void RequestScreenshot(const char* pngPath);
bool ReadBackBuffer(std::vector<uint8_t>* rgba, int* w, int* h);
// Benchmarks: when the last frame was handed to the window system (SDL's performance counter,
// read just before the swap), apart from how long the display server took to take it.
uint64_t LastHandOverCounter();
// Tests: the vertex bytes collected for the next batch, not yet handed to SDL.
std::vector<uint8_t> PendingBatchBytes();
// Tests: instance groups drawn with the baseline instructions even where wider ones exist.
void UseBaselineInstructions(bool on);
// png.cpp: RGBA in, RGB out (no alpha, no time stamps: the same pixels give the same bytes).
bool WritePng(const char* path, const uint8_t* rgba, int w, int h);
bool ReadPng(const char* path, std::vector<uint8_t>* rgba, int* w, int* h);

// Internal to the gfx module (fonts.cpp draws through these).
SDL_Renderer* Renderer();
void FlushBatch();
bool CanDraw();  // in a scene on a working device
void FontsEndFrame(uint64_t frame);
void FontsReleaseAll();
// Closes the fonts kept open after their release for a later request of the same font.
void FontsCloseIdle();
uint64_t FrameNumber();
void PoolAdd(int delta);

}  // namespace gfx
