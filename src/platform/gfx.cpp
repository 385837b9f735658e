// The drawing device. In a window whose drawable matches the back-buffer size, frames are
// drawn straight into the window's own back buffer. Otherwise (an offscreen window, or a
// client area that differs from the back buffer) they go into a target texture of the
// back-buffer size, which present stretches to the window as the desktop stretches a back
// buffer of another size. Vertices are transformed, culled and coloured on the CPU
// and collected into one SDL_RenderGeometry batch per run of one blend mode.
#include "platform/gfx.h"

#include <SDL.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>
#include <type_traits>

namespace gfx {

struct VertexBuffer
{
  std::vector<Vertex> data;
  uint32_t refs = 1;
  // Every vertex at z = +0 with finite x and y: then a world that keeps the object facing the
  // camera gives all its vertices one w. Worked out at Unlock.
  bool flatAtZero = false;
};

namespace {

enum class State
{
  Ok,
  Lost,
  NotReset
};

struct Device
{
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* backBuffer = nullptr;  // null while drawing straight into the window
  int bbW = 0, bbH = 0;
  bool windowed = true;
  bool toWindow = true;  // false for an offscreen window nobody can see
  void (*glFinish)() = nullptr;
  State state = State::Ok;
  bool inScene = false;
  bool finished = false;  // FinishFrame has run since the frame's last draw

  Matrix proj{}, view{}, world{}, vp{}, wvp{};
  bool vpDirty = true, wvpDirty = true;  // view x projection changes rarely, the world often
  bool world2D = false;                   // world holds only a, b, c, d, e, f below
  float flat[6] = {};                     // a flat world: x' = a x + b y + c, y' = d x + e y + f
  bool lighting = true;
  Cull cull = Cull::CCW;
  bool alphaBlend = false;
  Blend src = Blend::One, dst = Blend::Zero;
  SDL_BlendMode blendMode = SDL_BLENDMODE_NONE;  // of the three states above

  std::vector<SDL_Vertex> batch;  // grown only; batchCount entries are in use
  size_t batchCount = 0;
  SDL_BlendMode batchMode = SDL_BLENDMODE_NONE;

  std::string screenshotPath;
  int failVertexBuffers = 0;
  int failBackBuffers = 0;
  uint32_t pool = 0;
  uint64_t frame = 0;
  uint64_t handOver = 0;  // the counter just before the last swap
};

Device sDev;
bool sExists = false;

Matrix Identity()
{
  Matrix m{};
  for (int i = 0; i < 4; i++) m.m[i][i] = 1.0f;
  return m;
}

Matrix Mul(const Matrix& a, const Matrix& b)
{
  Matrix r{};
  for (int i = 0; i < 4; i++)
    for (int j = 0; j < 4; j++)
      r.m[i][j] =
          a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] + a.m[i][2] * b.m[2][j] + a.m[i][3] * b.m[3][j];
  return r;
}

void DefaultStates()
{
  sDev.proj = sDev.view = sDev.world = Identity();
  sDev.world2D = false;
  sDev.vpDirty = sDev.wvpDirty = true;
  sDev.lighting = true;
  sDev.cull = Cull::CCW;
  sDev.alphaBlend = false;
  sDev.src = Blend::One;
  sDev.dst = Blend::Zero;
  sDev.blendMode = SDL_BLENDMODE_NONE;
}

SDL_BlendFactor SdlFactor(Blend b)
{
  switch (b) {
    case Blend::Zero:
      return SDL_BLENDFACTOR_ZERO;
    case Blend::One:
      return SDL_BLENDFACTOR_ONE;
    case Blend::SrcAlpha:
      return SDL_BLENDFACTOR_SRC_ALPHA;
    case Blend::InvSrcAlpha:
      return SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA;
  }
  return SDL_BLENDFACTOR_ONE;
}

// The device applies the same two factors to colour and alpha.
SDL_BlendMode CurrentBlendMode()
{
  if (!sDev.alphaBlend) return SDL_BLENDMODE_NONE;
  SDL_BlendFactor s = SdlFactor(sDev.src), d = SdlFactor(sDev.dst);
  return SDL_ComposeCustomBlendMode(s, d, SDL_BLENDOPERATION_ADD, s, d, SDL_BLENDOPERATION_ADD);
}

// Whether the window's own back buffer can stand for the device's: a visible window whose
// drawable has the back buffer's size, so a full-screen copy at present would change nothing.
bool DrawsStraightToWindow(int w, int h)
{
  if (!sDev.toWindow) return false;
  int ww = 0, wh = 0;
  SDL_GetWindowSizeInPixels(sDev.window, &ww, &wh);
  return ww == w && wh == h;
}

// A new back buffer of w x h (the window's own where it has that size), or, when the device
// cannot make one, the old buffer kept (with its size) and a line saying so.
bool MakeBackBuffer(int w, int h)
{
  SDL_Texture* made = nullptr;
  if (!DrawsStraightToWindow(w, h)) {
    if (sDev.failBackBuffers > 0) {
      sDev.failBackBuffers--;
      SDL_SetError("out of video memory (a test's failure)");
    } else {
      made = SDL_CreateTexture(sDev.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
    }
    if (!made) {
      std::printf("Graphics: no back buffer of %dx%d (%s); ", w, h, SDL_GetError());
      if (sDev.backBuffer)
        std::printf("the one of %dx%d is kept\n", sDev.bbW, sDev.bbH);
      else
        std::printf("there is none\n");
      std::fflush(stdout);
      return false;
    }
    SDL_SetTextureBlendMode(made, SDL_BLENDMODE_NONE);
    SDL_SetTextureScaleMode(made, SDL_ScaleModeLinear);
  }
  if (sDev.backBuffer) SDL_DestroyTexture(sDev.backBuffer);
  sDev.backBuffer = made;
  sDev.bbW = w;
  sDev.bbH = h;
  SDL_SetRenderTarget(sDev.renderer, sDev.backBuffer);
  SDL_SetRenderDrawBlendMode(sDev.renderer, SDL_BLENDMODE_NONE);
  SDL_SetRenderDrawColor(sDev.renderer, 0, 0, 0, 0);
  SDL_RenderClear(sDev.renderer);
  return true;
}

// The window may change size between two resets (a drag not yet ended): the frame then goes
// through the texture and is stretched, and straight to the window again once they match.
void FollowWindowSize()
{
  if (DrawsStraightToWindow(sDev.bbW, sDev.bbH) != (sDev.backBuffer == nullptr))
    MakeBackBuffer(sDev.bbW, sDev.bbH);
}

void ResolveSize(PresentParams* params)
{
  if (params->backBufferWidth == 0 || params->backBufferHeight == 0) {
    int w = 0, h = 0;
    SDL_GetWindowSizeInPixels(sDev.window, &w, &h);
    if (params->backBufferWidth == 0) params->backBufferWidth = (uint32_t)(w > 0 ? w : 1);
    if (params->backBufferHeight == 0) params->backBufferHeight = (uint32_t)(h > 0 ? h : 1);
  }
  int maxW = 0, maxH = 0;
  LargestBackBuffer(&maxW, &maxH);
  if (maxW > 0) params->backBufferWidth = std::min(params->backBufferWidth, (uint32_t)maxW);
  if (maxH > 0) params->backBufferHeight = std::min(params->backBufferHeight, (uint32_t)maxH);
}

inline void ToSdlColour(uint32_t argb, SDL_Color* c)
{
  c->r = (uint8_t)(argb >> 16);
  c->g = (uint8_t)(argb >> 8);
  c->b = (uint8_t)argb;
  c->a = (uint8_t)(argb >> 24);
}

// World x view x projection with the viewport folded in: screen x = (cx / w) * hw + hw + 0.5,
// the half pixel moving the device's pixel centres (whole numbers) onto SDL's (n + 0.5).
// Kept as the three columns that give screen x * w, screen y * w and w.
struct ScreenXform
{
  float ax, bx, cx, dx;
  float ay, by, cy, dy;
  float aw, bw, cw, dw;
};

ScreenXform sXform;

// The arithmetic below is written once for one instance (T = float) and for a group of
// instances side by side (T = Lanes), so both give the same numbers bit for bit.
// Inlined wherever they are used, so the wide copy of a group's code gets them wide too.
#define GFX_INLINE [[gnu::always_inline]] inline

template <class T>
GFX_INLINE void SetAll(T* out, float v)
{
  if constexpr (std::is_same_v<T, float>) {
    *out = v;
  } else {
    for (size_t i = 0; i < sizeof(T) / sizeof(float); i++) (*out)[i] = v;
  }
}

template <class T>
struct ScreenXformOf
{
  T ax, bx, cx, dx;
  T ay, by, cy, dy;
  T aw, bw, cw, dw;
};

// col: rows of world x vp, columns 0 (x), 1 (y) and 3 (w) only.
template <class T>
GFX_INLINE ScreenXformOf<T> ScreenFromColumns(const T col[3][4], float bbW, float bbH)
{
  const float hw = 0.5f * bbW, hh = 0.5f * bbH;
  const float ox = hw + 0.5f, oy = hh + 0.5f;
  ScreenXformOf<T> t;
  t.ax = col[0][0] * hw + col[2][0] * ox;
  t.bx = col[0][1] * hw + col[2][1] * ox;
  t.cx = col[0][2] * hw + col[2][2] * ox;
  t.dx = col[0][3] * hw + col[2][3] * ox;
  t.ay = -col[1][0] * hh + col[2][0] * oy;
  t.by = -col[1][1] * hh + col[2][1] * oy;
  t.cy = -col[1][2] * hh + col[2][2] * oy;
  t.dy = -col[1][3] * hh + col[2][3] * oy;
  t.aw = col[2][0];
  t.bw = col[2][1];
  t.cw = col[2][2];
  t.dw = col[2][3];
  return t;
}

// A flat world (a b c d e f) times the view-projection p, then the viewport.
template <class T>
GFX_INLINE ScreenXformOf<T> FlatScreenXform(const T f[6], const Matrix& p, float bbW, float bbH)
{
  // The rows of a flat world are (a d 0 0), (b e 0 0), (0 0 1 0), (c f 0 1): the products
  // with its zeros and ones left out give the same numbers (a zero's sign aside).
  const int cols[3] = {0, 1, 3};
  T col[3][4];
  for (int c = 0; c < 3; c++) {
    const int j = cols[c];
    col[c][0] = f[0] * p.m[0][j] + f[3] * p.m[1][j];
    col[c][1] = f[1] * p.m[0][j] + f[4] * p.m[1][j];
    SetAll(&col[c][2], p.m[2][j]);
    col[c][3] = f[2] * p.m[0][j] + f[5] * p.m[1][j] + p.m[3][j];
  }
  return ScreenFromColumns<T>(col, bbW, bbH);
}

ScreenXform ToPlain(const ScreenXformOf<float>& x)
{
  return ScreenXform{x.ax, x.bx, x.cx, x.dx, x.ay, x.by, x.cy, x.dy, x.aw, x.bw, x.cw, x.dw};
}

void UpdateViewProjection()
{
  if (sDev.vpDirty) {
    sDev.vp = Mul(sDev.view, sDev.proj);
    sDev.vpDirty = false;
    sDev.wvpDirty = true;
  }
}

const ScreenXform& MakeXform()
{
  UpdateViewProjection();
  if (!sDev.wvpDirty) return sXform;
  const Matrix& p = sDev.vp;
  if (sDev.world2D) {
    sXform = ToPlain(FlatScreenXform<float>(sDev.flat, p, (float)sDev.bbW, (float)sDev.bbH));
  } else {
    float col[3][4];
    const int cols[3] = {0, 1, 3};
    const Matrix& w = sDev.world;
    for (int c = 0; c < 3; c++)
      for (int r = 0; r < 4; r++) {
        const int j = cols[c];
        col[c][r] =
            w.m[r][0] * p.m[0][j] + w.m[r][1] * p.m[1][j] + w.m[r][2] * p.m[2][j] + w.m[r][3] * p.m[3][j];
      }
    sXform = ToPlain(ScreenFromColumns<float>(col, (float)sDev.bbW, (float)sDev.bbH));
  }
  sDev.wvpDirty = false;
  return sXform;
}

// Returns false for a vertex at or behind the eye (the game never has one). Flat geometry
// facing the camera has one w for every vertex: its reciprocal is kept rather than redone.
struct Reciprocal
{
  float of = 1.0f, value = 1.0f;
};

inline bool ToScreen(const ScreenXform& t, const Vertex& v, float* sx, float* sy, Reciprocal* r)
{
  float w = t.aw * v.x + t.bw * v.y + t.cw * v.z + t.dw;
  if (!(w > 0.0f)) return false;
  if (w != r->of) {
    r->of = w;
    r->value = 1.0f / w;
  }
  const float inv = r->value;
  *sx = (t.ax * v.x + t.bx * v.y + t.cx * v.z + t.dx) * inv;
  *sy = (t.ay * v.x + t.by * v.y + t.cy * v.z + t.dy) * inv;
  return true;
}

// Makes the batch ready for geometry in the current blend mode; returns its write pointer.
SDL_Vertex* Reserve(size_t count)
{
  SDL_BlendMode mode = sDev.blendMode;
  if (mode != sDev.batchMode) {
    FlushBatch();
    sDev.batchMode = mode;
  }
  size_t n = sDev.batchCount;
  if (n + count > sDev.batch.size()) sDev.batch.resize(std::max(n + count, sDev.batch.size() * 2));
  sDev.batchCount = n + count;
  return sDev.batch.data() + n;
}

// Transforms and culls n triangles (3n vertices), writing the survivors from out on; returns
// the end of what it wrote.
SDL_Vertex* TransformTriangles(const ScreenXform& t, const Vertex* v, uint32_t triangles, bool flipOdd,
                               SDL_Vertex* out)
{
  const Cull cull = sDev.cull;
  const bool dark = sDev.lighting;  // lighting without lights leaves only the alpha
  Reciprocal r;
  for (uint32_t i = 0; i < triangles; i++, v += 3) {
    float x[3], y[3];
    if (!ToScreen(t, v[0], &x[0], &y[0], &r) || !ToScreen(t, v[1], &x[1], &y[1], &r) ||
        !ToScreen(t, v[2], &x[2], &y[2], &r))
      continue;
    // On screen y grows downwards, so a positive cross product runs clockwise.
    float cross = (x[1] - x[0]) * (y[2] - y[0]) - (y[1] - y[0]) * (x[2] - x[0]);
    if (flipOdd && (i & 1)) cross = -cross;
    if (cross == 0.0f) continue;
    if (cull == Cull::CW && cross > 0.0f) continue;
    if (cull == Cull::CCW && cross < 0.0f) continue;
    for (int k = 0; k < 3; k++) {
      out->position.x = x[k];
      out->position.y = y[k];
      ToSdlColour(dark ? (v[k].colour & 0xFF000000u) : v[k].colour, &out->color);
      out->tex_coord.x = out->tex_coord.y = 0.0f;
      out++;
    }
  }
  return out;
}

// Transforms and culls n triangles (3n vertices), appending the survivors.
void AppendTriangles(const Vertex* v, uint32_t triangles, bool flipOdd)
{
  const ScreenXform& t = MakeXform();
  SDL_Vertex* out = Reserve((size_t)triangles * 3);
  SDL_Vertex* end = TransformTriangles(t, v, triangles, flipOdd, out);
  sDev.batchCount -= (size_t)triangles * 3 - (size_t)(end - out);
}

bool FlatAtZero(const std::vector<Vertex>& data)
{
  for (const Vertex& v : data)
    if (std::bit_cast<uint32_t>(v.z) != 0u || !std::isfinite(v.x) || !std::isfinite(v.y)) return false;
  return true;
}

// One instance of a batch, drawn as SetWorld2D then DrawTriangleList would.
SDL_Vertex* DrawInstance(const InstanceDraw& d, SDL_Vertex* out)
{
  if (!d.vb || d.triangles > d.vb->data.size() / 3) return out;  // the device refuses it
  const ScreenXform t = ToPlain(FlatScreenXform<float>(d.world, sDev.vp, (float)sDev.bbW, (float)sDev.bbH));
  return TransformTriangles(t, d.vb->data.data(), d.triangles, false, out);
}

#if defined(__GNUC__)
// Groups of instances side by side, one lane each. Written with the compiler's vector types,
// so the baseline build (SSE2 on x86-64) splits a group into halves while the AVX2 copy takes
// all eight at once: the same operations lane by lane, and no multiply-add is ever fused (the
// project builds with -ffp-contract=off), so every lane rounds as the one-instance path does.
constexpr int LANES = 8;
typedef float Lanes __attribute__((vector_size(LANES * sizeof(float))));
typedef int32_t LaneMask __attribute__((vector_size(LANES * sizeof(float))));
typedef float Half __attribute__((vector_size(LANES / 2 * sizeof(float))));
typedef uint64_t Pairs __attribute__((vector_size(LANES * sizeof(float))));  // (x, y) of four lanes
typedef uint64_t Record16 __attribute__((vector_size(16)));                  // a vertex's first 16 bytes
// Larger meshes go one instance at a time: their vertices, not their transforms, are the cost.
constexpr uint32_t GROUP_TRIANGLES_MAX = 32;

// Draws LANES instances of one mesh that is flat at z = +0. A world that keeps the object
// facing the camera (aw = bw = 0, cw finite) gives every vertex w = dw exactly, so one
// reciprocal per instance serves where ToScreen works one out per vertex. A group with any
// other world is drawn one instance at a time. colours: each vertex's SDL colour bits.
GFX_INLINE SDL_Vertex* DrawFlatGroupLanes(const InstanceDraw* d, const uint32_t* colours, SDL_Vertex* out)
{
  const Vertex* v = d[0].vb->data.data();
  const uint32_t triangles = d[0].triangles;
  Lanes f[6];
  for (int j = 0; j < 6; j++) {
    const Half lo = {d[0].world[j], d[1].world[j], d[2].world[j], d[3].world[j]};
    const Half hi = {d[4].world[j], d[5].world[j], d[6].world[j], d[7].world[j]};
    f[j] = __builtin_shufflevector(lo, hi, 0, 1, 2, 3, 4, 5, 6, 7);
  }
  const ScreenXformOf<Lanes> t = FlatScreenXform<Lanes>(f, sDev.vp, (float)sDev.bbW, (float)sDev.bbH);
  Lanes zero;
  SetAll(&zero, 0.0f);
  const LaneMask facing = (t.aw == zero) & (t.bw == zero) & (t.cw - t.cw == zero);
  for (int l = 0; l < LANES; l++)
    if (!facing[l]) {
      for (int k = 0; k < LANES; k++) out = DrawInstance(d[k], out);
      return out;
    }
  const LaneMask inFront = t.dw > zero;
  const Lanes inv = 1.0f / t.dw;
  // z is +0 for every vertex: cx z and cy z are one number per instance.
  const Lanes zx = t.cx * 0.0f, zy = t.cy * 0.0f;
  // Each lane's vertices go where they belong if no triangle is culled: lane l's vertex j at
  // out[l * 3 triangles + j]. A vertex is its position, colour and first texture coordinate
  // in one 16-byte store, then the second coordinate.
  static_assert(sizeof(SDL_Vertex) == 20 && offsetof(SDL_Vertex, color) == 8);
  const uint32_t perLane = 3 * triangles;
  const float noTexture = 0.0f;
  LaneMask keep[GROUP_TRIANGLES_MAX];
  LaneMask kept = ~(zero != zero);  // all lanes
  const Cull cull = sDev.cull;
  for (uint32_t i = 0; i < triangles; i++) {
    Lanes x[3], y[3];
    for (int k = 0; k < 3; k++) {
      const uint32_t j = 3 * i + (uint32_t)k;
      const float vx = v[j].x, vy = v[j].y;
      x[k] = (t.ax * vx + t.bx * vy + zx + t.dx) * inv;
      y[k] = (t.ay * vx + t.by * vy + zy + t.dy) * inv;
      // (x, y) of lanes 0 1 4 5 and 2 3 6 7, interleaved by halves as the processor does it,
      // then two lanes' 16 bytes in each half: (x, y) beside the colour and a zero.
      const Pairs p0 = (Pairs)__builtin_shufflevector(x[k], y[k], 0, 8, 1, 9, 4, 12, 5, 13);
      const Pairs p1 = (Pairs)__builtin_shufflevector(x[k], y[k], 2, 10, 3, 11, 6, 14, 7, 15);
      const Pairs c = {colours[j], colours[j], colours[j], colours[j]};
      const Pairs heads[4] = {
          __builtin_shufflevector(p0, c, 0, 4, 1, 5), __builtin_shufflevector(p1, c, 0, 4, 1, 5),
          __builtin_shufflevector(p0, c, 2, 6, 3, 7), __builtin_shufflevector(p1, c, 2, 6, 3, 7)};
      for (int h = 0; h < 4; h++) {
        const Record16 a = __builtin_shufflevector(heads[h], heads[h], 0, 1);
        const Record16 b = __builtin_shufflevector(heads[h], heads[h], 2, 3);
        SDL_Vertex* at = out + (size_t)(2 * h) * perLane + j;
        std::memcpy(at, &a, sizeof a);
        std::memcpy(&at->tex_coord.y, &noTexture, sizeof noTexture);
        std::memcpy(at + perLane, &b, sizeof b);
        std::memcpy(&at[perLane].tex_coord.y, &noTexture, sizeof noTexture);
      }
    }
    const Lanes cross = (x[1] - x[0]) * (y[2] - y[0]) - (y[1] - y[0]) * (x[2] - x[0]);
    LaneMask k = inFront & ~(cross == zero);
    if (cull == Cull::CW) k &= ~(cross > zero);
    if (cull == Cull::CCW) k &= ~(cross < zero);
    keep[i] = k;
    kept &= k;
  }
  bool all = true;
  for (int l = 0; l < LANES; l++) all = all && kept[l];
  if (all) return out + LANES * perLane;
  // Some triangle is culled: the survivors move down over it, in draw order.
  SDL_Vertex* to = out;
  for (int l = 0; l < LANES; l++)
    for (uint32_t i = 0; i < triangles; i++) {
      if (!keep[i][l]) continue;
      const SDL_Vertex* from = out + (size_t)l * perLane + 3 * i;
      if (from != to) std::memmove(to, from, 3 * sizeof(SDL_Vertex));
      to += 3;
    }
  return to;
}

// The same code twice: for any x86-64 (or other processor) and, chosen at run time where the
// processor has it, for AVX2. Both do the same operations lane by lane.
SDL_Vertex* DrawFlatGroupBaseline(const InstanceDraw* d, const uint32_t* colours, SDL_Vertex* out)
{
  return DrawFlatGroupLanes(d, colours, out);
}

#if defined(__x86_64__)
[[gnu::target("avx2")]] SDL_Vertex* DrawFlatGroupAvx2(const InstanceDraw* d, const uint32_t* colours,
                                                      SDL_Vertex* out)
{
  return DrawFlatGroupLanes(d, colours, out);
}
#endif

using GroupDraw = SDL_Vertex* (*)(const InstanceDraw*, const uint32_t*, SDL_Vertex*);

GroupDraw BestGroupDraw()
{
#if defined(__x86_64__)
  __builtin_cpu_init();  // this runs in a static initialiser, maybe before libgcc's own
  if (__builtin_cpu_supports("avx2")) return DrawFlatGroupAvx2;
#endif
  return DrawFlatGroupBaseline;
}

GroupDraw sGroupDraw = BestGroupDraw();
#endif

void DropDefaultPoolTextures() { FontsReleaseAll(); }

}  // namespace

bool CreateDevice(SDL_Window* window, PresentParams* params)
{
  if (sExists || !window) return false;
  // The GL library stays loaded for the process: loading Mesa's driver again for every
  // window (tests open many) is slow and leaves its strings behind.
  static const bool sPinned = SDL_GL_LoadLibrary(nullptr) == 0;
  (void)sPinned;
  SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
  static const char* const kDrivers[] = {"opengl", "opengles2"};
  SDL_Renderer* renderer = nullptr;
  for (const char* driver : kDrivers) {
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, driver);
    renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE);
    if (!renderer) continue;
    SDL_RendererInfo info;
    // SDL falls back to other drivers when the hinted one fails; only GL ones will do.
    if (SDL_GetRendererInfo(renderer, &info) == 0 && std::strcmp(info.name, driver) == 0) break;
    SDL_DestroyRenderer(renderer);
    renderer = nullptr;
  }
  if (!renderer) return false;
  sDev = Device{};
  sDev.window = window;
  sDev.renderer = renderer;
  const char* video = SDL_GetCurrentVideoDriver();
  sDev.toWindow = !(video && std::strcmp(video, "offscreen") == 0);
  sDev.glFinish = (void (*)())SDL_GL_GetProcAddress("glFinish");
  ResolveSize(params);
  sDev.windowed = params->windowed;
  if (!MakeBackBuffer((int)params->backBufferWidth, (int)params->backBufferHeight)) {
    SDL_DestroyRenderer(renderer);
    sDev = Device{};
    return false;
  }
  sDev.batch.resize(1 << 16);
  DefaultStates();
  sExists = true;
  return true;
}

void ReleaseDevice()
{
  if (!sExists) return;
  DropDefaultPoolTextures();
  // Headless, the renderer goes (tests start many devices in one process). A window's device
  // is released only at the end of the game, and the process then ends at once: there,
  // taking the GL context down would only wait for the rasteriser's threads to finish and
  // join, for up to a tenth of a second, before the system frees it all anyway.
  if (!sDev.toWindow) SDL_DestroyRenderer(sDev.renderer);  // destroys the back buffer with it
  std::vector<SDL_Vertex>().swap(sDev.batch);
  sDev = Device{};
  sExists = false;
}

bool DeviceExists() { return sExists; }

bool GetCaps(Caps* caps)
{
  if (!sExists) return false;
  SDL_RendererInfo info;
  SDL_GetRendererInfo(sDev.renderer, &info);
  caps->hardwareTransformAndLight = (info.flags & SDL_RENDERER_ACCELERATED) != 0;
  return true;
}

CoopLevel TestCooperativeLevel()
{
  if (!sExists) return CoopLevel::InternalError;
  switch (sDev.state) {
    case State::Ok:
      return CoopLevel::Ok;
    case State::Lost:
      return CoopLevel::Lost;
    case State::NotReset:
      return CoopLevel::NotReset;
  }
  return CoopLevel::InternalError;
}

bool Reset(PresentParams* params)
{
  if (!sExists || sDev.state == State::Lost) return false;
  if (sDev.pool > 0) return false;  // default-pool objects must be released first
  ResolveSize(params);
  sDev.batchCount = 0;
  // A size the device cannot make keeps the old buffer: the game goes on at that size.
  if (!MakeBackBuffer((int)params->backBufferWidth, (int)params->backBufferHeight) && !sDev.backBuffer)
    return false;
  sDev.windowed = params->windowed;
  DefaultStates();
  sDev.inScene = false;
  sDev.state = State::Ok;
  return true;
}

bool CanDraw() { return sExists && sDev.inScene && sDev.state == State::Ok; }

void Clear(uint32_t argb)
{
  if (!sExists || sDev.state != State::Ok) return;
  sDev.batchCount = 0;  // anything not yet drawn would be covered anyway
  if (!sDev.inScene) FollowWindowSize();
  SDL_SetRenderDrawBlendMode(sDev.renderer, SDL_BLENDMODE_NONE);
  SDL_SetRenderDrawColor(sDev.renderer, (uint8_t)(argb >> 16), (uint8_t)(argb >> 8), (uint8_t)argb,
                         (uint8_t)(argb >> 24));
  SDL_RenderClear(sDev.renderer);
}

bool BeginScene()
{
  if (!sExists || sDev.inScene) return false;
  sDev.inScene = true;
  sDev.finished = false;
  return true;
}

bool EndScene()
{
  if (!sExists || !sDev.inScene) return false;
  FlushBatch();
  sDev.inScene = false;
  return true;
}

void FinishFrame()
{
  if (!sExists || sDev.state != State::Ok || sDev.finished) return;
  FlushBatch();
  if (!sDev.screenshotPath.empty()) {
    std::vector<uint8_t> rgba;
    int w, h;
    if (ReadBackBuffer(&rgba, &w, &h)) WritePng(sDev.screenshotPath.c_str(), rgba.data(), w, h);
    sDev.screenshotPath.clear();
  }
  if (sDev.toWindow && sDev.backBuffer) {
    // The copy covers the whole window without blending: nothing needs clearing under it.
    SDL_SetRenderTarget(sDev.renderer, nullptr);
    SDL_RenderCopy(sDev.renderer, sDev.backBuffer, nullptr, nullptr);
  }
  // A software rasteriser draws the frame while the swap waits for it, which takes longer
  // the more there is on screen and however its threads are scheduled; finished here, the
  // swap is only the hand-over. Nobody sees an offscreen window, whose frames are never
  // swapped: waiting here also keeps frames from piling up in the rasteriser's queue.
  SDL_RenderFlush(sDev.renderer);
  if (sDev.glFinish) sDev.glFinish();
  sDev.finished = true;
}

bool Present()
{
  if (!sExists) return false;
  if (sDev.state != State::Ok) return false;
  FinishFrame();
  sDev.finished = false;
  if (sDev.toWindow) {
    sDev.handOver = SDL_GetPerformanceCounter();
    SDL_RenderPresent(sDev.renderer);
    if (sDev.backBuffer) SDL_SetRenderTarget(sDev.renderer, sDev.backBuffer);
  }
  sDev.frame++;
  FontsEndFrame(sDev.frame);
  return true;
}

// The device's largest texture bounds the back buffer, and with it the client size.
void LargestBackBuffer(int* w, int* h)
{
  SDL_RendererInfo info;
  *w = *h = 0;
  if (SDL_GetRendererInfo(sDev.renderer, &info) == 0) {
    *w = info.max_texture_width;
    *h = info.max_texture_height;
  }
}

int BackBufferWidth() { return sDev.bbW; }
int BackBufferHeight() { return sDev.bbH; }

void SetTransform(Transform which, const Matrix& m)
{
  switch (which) {
    case Transform::Projection:
      sDev.proj = m;
      sDev.vpDirty = true;
      break;
    case Transform::View:
      sDev.view = m;
      sDev.vpDirty = true;
      break;
    case Transform::World:
      sDev.world = m;
      sDev.world2D = false;
      break;
  }
  sDev.wvpDirty = true;
}

void SetWorld2D(float a, float b, float c, float d, float e, float f)
{
  float* w = sDev.flat;
  w[0] = a, w[1] = b, w[2] = c, w[3] = d, w[4] = e, w[5] = f;
  sDev.world2D = true;
  sDev.wvpDirty = true;
}

void MatrixPerspectiveFovRH(Matrix* out, float fovy, float aspect, float zn, float zf)
{
  float yScale = 1.0f / std::tan(fovy * 0.5f);
  float xScale = yScale / aspect;
  *out = Matrix{};
  out->m[0][0] = xScale;
  out->m[1][1] = yScale;
  out->m[2][2] = zf / (zn - zf);
  out->m[2][3] = -1.0f;
  out->m[3][2] = zn * zf / (zn - zf);
}

static Vec3 Normalize(Vec3 v)
{
  float len = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
  if (len > 0.0f) v = {v.x / len, v.y / len, v.z / len};
  return v;
}
static Vec3 Cross(const Vec3& a, const Vec3& b)
{
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
static float Dot(const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

void MatrixLookAtRH(Matrix* out, const Vec3& eye, const Vec3& at, const Vec3& up)
{
  Vec3 z = Normalize({eye.x - at.x, eye.y - at.y, eye.z - at.z});
  Vec3 x = Normalize(Cross(up, z));
  Vec3 y = Cross(z, x);
  *out = Matrix{{{x.x, y.x, z.x, 0.0f},
                 {x.y, y.y, z.y, 0.0f},
                 {x.z, y.z, z.z, 0.0f},
                 {-Dot(x, eye), -Dot(y, eye), -Dot(z, eye), 1.0f}}};
}

void SetLighting(bool on) { sDev.lighting = on; }
void SetCullMode(Cull mode) { sDev.cull = mode; }
void SetAlphaBlend(bool on)
{
  sDev.alphaBlend = on;
  sDev.blendMode = CurrentBlendMode();
}

void SetBlendFactors(Blend src, Blend dst)
{
  sDev.src = src;
  sDev.dst = dst;
  sDev.blendMode = CurrentBlendMode();
}

VertexBuffer* CreateVertexBuffer(uint32_t bytes)
{
  if (!sExists || bytes == 0) return nullptr;
  if (sDev.failVertexBuffers > 0) {
    sDev.failVertexBuffers--;
    return nullptr;
  }
  VertexBuffer* vb = new VertexBuffer;
  vb->data.resize((bytes + sizeof(Vertex) - 1) / sizeof(Vertex));
  sDev.pool++;
  return vb;
}

Vertex* Lock(VertexBuffer* vb)
{
  if (!vb) return nullptr;
  vb->flatAtZero = false;  // until Unlock has looked at what was written
  return vb->data.data();
}

void Unlock(VertexBuffer* vb)
{
  if (vb) vb->flatAtZero = FlatAtZero(vb->data);
}
uint32_t AddRef(VertexBuffer* vb) { return ++vb->refs; }

uint32_t Release(VertexBuffer* vb)
{
  if (!vb) return 0;
  uint32_t left = --vb->refs;
  if (left == 0) {
    delete vb;
    if (sDev.pool > 0) sDev.pool--;
  }
  return left;
}

uint32_t DefaultPoolCount() { return sDev.pool; }
void PoolAdd(int delta) { sDev.pool = (uint32_t)((int)sDev.pool + delta); }

void DrawTriangleList(VertexBuffer* vb, uint32_t startVertex, uint32_t triangleCount)
{
  if (!CanDraw() || !vb) return;
  if ((size_t)startVertex + (size_t)triangleCount * 3 > vb->data.size()) return;  // the device refuses it
  AppendTriangles(vb->data.data() + startVertex, triangleCount, false);
}

void DrawTriangleListInstances(const InstanceDraw* draws, uint32_t count)
{
  if (count == 0) return;
  if (CanDraw()) {
    UpdateViewProjection();
    size_t reserved = 0;
    for (uint32_t i = 0; i < count; i++) reserved += (size_t)draws[i].triangles * 3;
    SDL_Vertex* const start = Reserve(reserved);
    SDL_Vertex* out = start;
    uint32_t i = 0;
#if defined(__GNUC__)
    // Colours of the mesh of the last group, converted once for every group that shares it.
    uint32_t colours[GROUP_TRIANGLES_MAX * 3];
    const VertexBuffer* coloured = nullptr;
    const bool dark = sDev.lighting;
    while (i + LANES <= count) {
      const InstanceDraw* d = draws + i;
      const VertexBuffer* vb = d[0].vb;
      bool group = vb && vb->flatAtZero && d[0].triangles <= GROUP_TRIANGLES_MAX &&
                   d[0].triangles * 3 <= vb->data.size();
      for (int l = 1; group && l < LANES; l++) group = d[l].vb == vb && d[l].triangles == d[0].triangles;
      if (!group) {
        out = DrawInstance(*d, out);
        i++;
        continue;
      }
      if (coloured != vb) {
        for (uint32_t k = 0; k < d[0].triangles * 3; k++) {
          SDL_Color c;
          ToSdlColour(dark ? (vb->data[k].colour & 0xFF000000u) : vb->data[k].colour, &c);
          std::memcpy(&colours[k], &c, sizeof c);
        }
        coloured = vb;
      }
      out = sGroupDraw(d, colours, out);
      i += LANES;
    }
#endif
    for (; i < count; i++) out = DrawInstance(draws[i], out);
    sDev.batchCount -= reserved - (size_t)(out - start);
  }
  // The device is left as after the last instance's own SetWorld2D.
  const float* w = draws[count - 1].world;
  SetWorld2D(w[0], w[1], w[2], w[3], w[4], w[5]);
}

void DrawPoint(const Vertex& v)
{
  if (!CanDraw()) return;
  const ScreenXform& t = MakeXform();
  float sx, sy;
  Reciprocal r;
  if (!ToScreen(t, v, &sx, &sy, &r)) return;
  // One pixel: the one whose centre is nearest the point.
  float px = std::floor(sx), py = std::floor(sy);
  SDL_Color c;
  ToSdlColour(sDev.lighting ? (v.colour & 0xFF000000u) : v.colour, &c);
  SDL_Vertex* out = Reserve(6);
  const float cx[6] = {px, px + 1, px, px + 1, px + 1, px};
  const float cy[6] = {py, py, py + 1, py, py + 1, py + 1};
  for (int k = 0; k < 6; k++) out[k] = SDL_Vertex{{cx[k], cy[k]}, c, {0.0f, 0.0f}};
}

void DrawTriangleStrip2(const Vertex v[4])
{
  if (!CanDraw()) return;
  // A strip's second triangle keeps the first one's winding (v1, v3, v2): it is given here as
  // v1, v2, v3 with its winding test flipped.
  Vertex tri[6] = {v[0], v[1], v[2], v[1], v[2], v[3]};
  AppendTriangles(tri, 2, true);
}

void FlushBatch()
{
  if (!sExists || sDev.batchCount == 0) return;
  sDev.finished = false;
  SDL_SetRenderDrawBlendMode(sDev.renderer, sDev.batchMode);
  SDL_RenderGeometry(sDev.renderer, nullptr, sDev.batch.data(), (int)sDev.batchCount, nullptr, 0);
  sDev.batchCount = 0;
}

SDL_Renderer* Renderer() { return sDev.renderer; }
uint64_t FrameNumber() { return sDev.frame; }
uint64_t LastHandOverCounter() { return sDev.handOver; }

// Either way the back buffer's contents are gone: the engine resets and restores.
void NotifyRenderReset()
{
  if (sExists && sDev.state == State::Ok) sDev.state = State::NotReset;
}

void SimulateDeviceLost()
{
  if (sExists) sDev.state = State::Lost;
}

void SimulateDeviceReady()
{
  if (sExists && sDev.state == State::Lost) sDev.state = State::NotReset;
}

void FailNextVertexBuffers(int count) { sDev.failVertexBuffers = count; }
void FailNextBackBuffers(int count) { sDev.failBackBuffers = count; }

void RequestScreenshot(const char* pngPath) { sDev.screenshotPath = pngPath ? pngPath : ""; }

bool ReadBackBuffer(std::vector<uint8_t>* rgba, int* w, int* h)
{
  if (!sExists) return false;
  FlushBatch();
  rgba->resize((size_t)sDev.bbW * sDev.bbH * 4);
  SDL_SetRenderTarget(sDev.renderer, sDev.backBuffer);
  if (SDL_RenderReadPixels(sDev.renderer, nullptr, SDL_PIXELFORMAT_RGBA32, rgba->data(), sDev.bbW * 4) != 0)
    return false;
  *w = sDev.bbW;
  *h = sDev.bbH;
  return true;
}

std::vector<uint8_t> PendingBatchBytes()
{
  const uint8_t* p = (const uint8_t*)sDev.batch.data();
  return std::vector<uint8_t>(p, p + sDev.batchCount * sizeof(SDL_Vertex));
}

void UseBaselineInstructions(bool on)
{
#if defined(__GNUC__)
  sGroupDraw = on ? DrawFlatGroupBaseline : BestGroupDraw();
#else
  (void)on;
#endif
}

}  // namespace gfx
