// The graphics device of the game window: one fixed camera that makes the device a 2-D
// surface with y up, deferred screen-mode switches, and lost-device recovery that releases
// and restores every font and triangle list it knows of. Triangle lists keep a copy of
// their vertices (all lists back to back, in registry order) to rebuild their buffers.
#define VX_REPORT_FILE "src\\VXGraphics"
#include "engine/VXGraphics.h"

#include <cstring>
#include <new>
#include <vector>

#include "engine/VXFrameRateController.h"
#include "engine/VXGfxText.h"
#include "engine/VXReport.h"
#include "engine/VXSystem.h"
#include "platform/gfx.h"
#include "platform/os.h"

// vtxNum counts vertices, three per triangle, so the draw calls divide it by 3. pVB is null from a
// device loss until the reset has rebuilt it, while vtxNum stays valid so the rebuild knows the
// size.
struct VXGfxVtxList
{
  gfx::VertexBuffer* pVB;
  uint32_t vtxNum;
};

bool gVXFullScreen = false;
float gVXWorldMinX, gVXWorldMaxX, gVXWorldMinY, gVXWorldMaxY;

static gfx::PresentParams sPresentParams;
static uint32_t sWindowedWidth, sWindowedHeight;  // fixes the camera and the world extents
// Client size given to the window when full screen ends. It is separate from sWindowedWidth and
// sWindowedHeight, so it changes neither the back buffer nor the world extents.
static int sWindowedPlacementW = 800, sWindowedPlacementH = 600;
static bool sSwitchPending;
// Set when the device is found lost at frame start or a present fails, and cleared once
// IsDeviceLost finds the device usable again. While it is set, VXGfxFrameEnd neither ends a scene
// nor presents.
static bool sDeviceLost;
static const uint32_t sClearColour = 0;
static int sBlendMode = VX_GFX_BM_NONE;

static bool sTriFlag;
static uint32_t sTriNum;
static VXGfxVertex sTriStage[VX_GFX_TRI_NUM_MAX * 3];
static std::vector<VXGfxVtxList*> sTriLists;
static std::vector<VXGfxVertex> sVtxCopies;

static void VXGfxSetupView();
static void OnLostDevice();
static void OnResetDevice();

// Drops the list under construction together with its vertex copies (always the last ones).
static void AbandonTriList()
{
  // With two triangles staged, the last 6 copies go. This relies on VXGfxTriAdd being the only
  // place that appends, so staged vertices sit behind those of every registered list. With nothing
  // staged it changes no copies.
  sVtxCopies.resize(sVtxCopies.size() - (size_t)sTriNum * 3);
  sTriNum = 0;
  sTriFlag = false;
}

bool VXGfxInit()
{
  sSwitchPending = false;
  sDeviceLost = false;
  sPresentParams = gfx::PresentParams{};
  sPresentParams.windowed = true;
  gfx::Caps caps;
  if (!gfx::CreateDevice(os::SdlWindow(), &sPresentParams)) return false;
  // No client size beyond what the device can draw into.
  int maxW = 0, maxH = 0;
  gfx::LargestBackBuffer(&maxW, &maxH);
  os::SetClientSizeLimit(maxW, maxH);
  gfx::GetCaps(&caps);  // transform and lighting happen on the CPU either way
  os::SetRenderResetHandler(gfx::NotifyRenderReset);
  // Stored before VXGfxSetupView, which divides by the height and derives the world extents from
  // both values.
  sWindowedWidth = sPresentParams.backBufferWidth;
  sWindowedHeight = sPresentParams.backBufferHeight;
  VXGfxSetupView();
  if (!VXGfxTextInit()) {
    gfx::ReleaseDevice();
    return false;
  }
  sTriLists.reserve(1024);
  sVtxCopies.reserve(24576);
  return true;
}

void VXGfxExit()
{
  // Lists a state left behind go too, so nothing outlives the device.
  for (VXGfxVtxList* list : sTriLists) {
    if (list->pVB) gfx::Release(list->pVB);
    delete list;
  }
  sTriLists.clear();
  sVtxCopies.clear();
  sTriNum = 0;
  sTriFlag = false;
  if (gfx::DeviceExists()) gfx::ReleaseDevice();
  os::SetRenderResetHandler(nullptr);
  VXGfxTextExit();
}

// Returns true only while the device cannot be used yet, after a short sleep so that the frame
// loop does not spin. A device that is ready to be reset is recovered right here, and the frame
// then goes on as usual.
static bool IsDeviceLost()
{
  switch (gfx::TestCooperativeLevel()) {
    case gfx::CoopLevel::Lost:
      os::Sleep(20);
      return true;
    case gfx::CoopLevel::InternalError:
      VX_ASSERT_MESG(0, "Mesg: Internal Driver Error...Exiting");
      break;
    case gfx::CoopLevel::NotReset:
      OnLostDevice();
      if (!gfx::Reset(&sPresentParams)) VX_ASSERT_MESG(0, "Mesg: Device failed to reset\n");
      OnResetDevice();
      break;
    case gfx::CoopLevel::Ok:
      break;
  }
  sDeviceLost = false;
  return false;
}

void VXGfxSetWindowedSize(int w, int h)
{
  sWindowedPlacementW = w;
  sWindowedPlacementH = h;
}

int VXGfxWindowedWidth() { return sWindowedPlacementW; }
int VXGfxWindowedHeight() { return sWindowedPlacementH; }

// Device objects are released before the reset and rebuilt after it. The camera keeps the windowed
// proportions in both modes, because VXGfxSetupView never looks at the full-screen size.
static void SwitchScreenMode()
{
  OnLostDevice();
  if (gVXFullScreen) {
    int w = 0, h = 0;
    os::GetDisplaySize(&w, &h);
    sPresentParams.backBufferWidth = (uint32_t)w;
    sPresentParams.backBufferHeight = (uint32_t)h;
    sPresentParams.windowed = false;
    os::SetFullScreenPlacement();
  } else {
    sPresentParams.backBufferWidth = sWindowedWidth;
    sPresentParams.backBufferHeight = sWindowedHeight;
    sPresentParams.windowed = true;
    os::SetWindowedPlacement(50, 50, sWindowedPlacementW, sWindowedPlacementH);
  }
  if (!gfx::Reset(&sPresentParams)) VX_ASSERT_MESG(0, "Mesg: Device failed to reset\n");
  OnResetDevice();
}

// Each early return skips BeginScene, and VXGfxFrameEnd tests the same three conditions to skip
// EndScene. A pending mode switch survives those returns and is carried out in the first frame
// that can draw, before its scene begins.
void VXGfxFrameStart()
{
  if (!gfx::DeviceExists()) return;
  if (!gVXWindowActive) {
    // A window in the background draws nothing and wakes five times a second, or at once
    // when a key, the close button or a signal comes in, so quitting never waits for it.
    os::SleepUntilMessage(200);
    return;
  }
  if (IsDeviceLost()) {
    sDeviceLost = true;
    return;
  }
  if (sSwitchPending) {
    SwitchScreenMode();
    sSwitchPending = false;
  }
  gfx::Clear(sClearColour);
  gfx::BeginScene();
}

void VXGfxFrameEnd()
{
  if (!gfx::DeviceExists() || sDeviceLost || !gVXWindowActive) return;
  gfx::EndScene();
  if (VXFrameRateControllerPacesPresents()) {
    // VXFrameRateControllerWaitToPresent reads the counter on entry to record how long the frame
    // took, so FinishFrame must run first for its cost to be counted.
    gfx::FinishFrame();
    VXFrameRateControllerWaitToPresent();
  }
  if (!gfx::Present()) sDeviceLost = true;
}

// gVXFullScreen flips at once, but VXGfxIsWindowed reports the old mode until the next drawable
// frame performs the switch.
void VXGfxToggleFullScreen()
{
  gVXFullScreen = !gVXFullScreen;
  sSwitchPending = true;
}

// Puts a size stored by VXGfxSetBackBufferSize into force. The world extents do not follow it,
// since they come from the windowed size taken at start-up.
bool VXGfxResetDevice()
{
  if (!gfx::DeviceExists()) return true;
  OnLostDevice();
  gfx::Reset(&sPresentParams);  // a lost device fails here and is reset again once it is back
  OnResetDevice();
  return true;
}

// Only records the size; the device sees it at the next reset. A screen-mode switch overwrites
// both values first.
void VXGfxSetBackBufferSize(uint32_t width, uint32_t height)
{
  sPresentParams.backBufferWidth = width;
  sPresentParams.backBufferHeight = height;
}

bool VXGfxIsWindowed() { return sPresentParams.windowed; }
bool VXGfxDeviceExists() { return gfx::DeviceExists(); }

int VXGfxGetWindowWidth()
{
  int w = 0, h = 0;
  os::GetClientSize(&w, &h);
  return w;
}

int VXGfxGetWindowHeight()
{
  int w = 0, h = 0;
  os::GetClientSize(&w, &h);
  return h;
}

// Runs at start-up and after each device reset, setting the transforms and render states again.
// Blending is off afterwards, and sBlendMode is set to match. A list being built during a reset is
// lost, so its next VXGfxTriAdd meets the "not started" assertion.
static void VXGfxSetupView()
{
  float aspect = (float)sWindowedWidth / (float)sWindowedHeight;
  gfx::Matrix proj, view;
  gfx::MatrixPerspectiveFovRH(&proj, 1.5707964f, aspect, 1.0f, 1000.0f);
  gfx::SetTransform(gfx::Transform::Projection, proj);
  gfx::MatrixLookAtRH(&view, {0.0f, 0.0f, 60.0f}, {0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f});
  gfx::SetTransform(gfx::Transform::View, view);

  gfx::SetLighting(false);
  gfx::SetCullMode(gfx::Cull::CW);
  gfx::SetAlphaBlend(false);
  sBlendMode = VX_GFX_BM_NONE;

  // The eye is 60 units from the z = 0 plane with a 90 degree vertical view, so the top edge is
  // tan(45) * 60 = 60. An 800 by 600 back buffer then gives a right edge of 800 * 60 / 600 = 80.
  gVXWorldMaxY = VXTan(VXDegToRad(90.0f) * 0.5f) * 60.0f;
  gVXWorldMinY = -gVXWorldMaxY;
  gVXWorldMaxX = (float)sWindowedWidth * gVXWorldMaxY / (float)sWindowedHeight;
  gVXWorldMinX = -gVXWorldMaxX;

  // A list being built is abandoned, its vertex copies with it, so the copies stay exactly
  // the registered lists' vertices.
  AbandonTriList();
}

static void OnLostDevice()
{
  for (uint32_t i = 0; i < VXGfxFontNum(); i++)
    if (!VXGfxFontOnLostDevice(i)) VX_ASSERT_MESG(0, "Mesg: Font failed to cleanup properly");
  for (VXGfxVtxList* list : sTriLists) {
    if (!list->pVB) continue;
    uint32_t refs = gfx::Release(list->pVB);
    // The null keeps DrawList from using the released buffer and OnResetDevice from releasing it a
    // second time.
    list->pVB = nullptr;
    if (refs > 0)
      VX_ASSERT_MESG(0,
                     "Mesg: The vertex buffer object failed to cleanup properly.\nRelease() returned a "
                     "reference count of %d",
                     (int)refs);
  }
}

static void OnResetDevice()
{
  VXGfxSetupView();
  for (uint32_t i = 0; i < VXGfxFontNum(); i++)
    if (!VXGfxFontOnResetDevice(i)) VX_ASSERT_MESG(0, "Mesg: Font failed to reset properly");
  // Walks the copies in step with the registry: lists of 6 and 3 vertices take copies 0 to 5 and 6
  // to 8. If the two orders ever differed, lists would come back with each other's triangles.
  size_t offset = 0;
  for (VXGfxVtxList* list : sTriLists) {
    if (list->pVB) gfx::Release(list->pVB);
    list->pVB = gfx::CreateVertexBuffer(list->vtxNum * (uint32_t)sizeof(VXGfxVertex));
    if (!list->pVB)
      VX_ASSERT_MESG(0, "Mesg: Failed to recreate the vtx buffer of %d vertices", (int)list->vtxNum);
    gfx::Vertex* p = gfx::Lock(list->pVB);
    if (!p) VX_ASSERT_MESG(0, "Mesg: Failed to lock the vtx buffer of %d vertices", (int)list->vtxNum);
    // A plain byte copy, so VXGfxVertex and gfx::Vertex must keep the same layout.
    std::memcpy(p, sVtxCopies.data() + offset, list->vtxNum * sizeof(VXGfxVertex));
    gfx::Unlock(list->pVB);
    offset += list->vtxNum;
  }
}

uint32_t VXGfxVtxListCount(const VXGfxVtxList* list) { return list ? list->vtxNum : 0; }

// One list can be built at a time. The triangle count is not cleared here; VXGfxTriEnd and
// AbandonTriList leave it at zero.
void VXGfxTriStart()
{
  VX_ASSERT_MESG(sTriFlag == false, "Mesg: triangle list was started already!!");
  sTriFlag = true;
}

void VXGfxTriAdd(float x0, float y0, uint32_t c0, float x1, float y1, uint32_t c1, float x2, float y2,
                 uint32_t c2)
{
  VX_ASSERT_MESG(sTriFlag, "Mesg: triangle list is NOT started yet!!");
  VX_ASSERT_MESG(sTriNum < VX_GFX_TRI_NUM_MAX, "Mesg: triangle list overflow!!");
  VXGfxVertex* v = &sTriStage[sTriNum * 3];
  v[0] = {x0, y0, 0.0f, c0};
  v[1] = {x1, y1, 0.0f, c1};
  v[2] = {x2, y2, 0.0f, c2};
  sTriNum++;
  // Appending here matches VXGfxTriEnd, which adds the finished list at the end of the registry,
  // so both stay in the same order.
  sVtxCopies.insert(sVtxCopies.end(), v, v + 3);
}

// Turns the staged triangles into a registered list, which lives until VXGfxTriFree or VXGfxExit.
// On failure it returns null with the staging cleared, so a new list can be started.
VXGfxVtxList* VXGfxTriEnd()
{
  VXGfxVtxList* pTriList = new (std::nothrow) VXGfxVtxList{nullptr, 0};
  VX_ASSERT_PARM(pTriList);
  pTriList->pVB = gfx::CreateVertexBuffer(sTriNum * 3 * (uint32_t)sizeof(VXGfxVertex));
  gfx::Vertex* p = pTriList->pVB ? gfx::Lock(pTriList->pVB) : nullptr;
  if (!p) {
    // The staged triangles go too, so the copies keep matching the registry.
    if (pTriList->pVB) gfx::Release(pTriList->pVB);
    delete pTriList;
    AbandonTriList();
    return nullptr;
  }
  std::memcpy(p, sTriStage, sTriNum * 3 * sizeof(VXGfxVertex));
  pTriList->vtxNum = sTriNum * 3;
  gfx::Unlock(pTriList->pVB);
  sTriNum = 0;
  sTriFlag = false;
  sTriLists.push_back(pTriList);
  return pTriList;
}

static void DrawList(VXGfxVtxList* list)
{
  if (list->pVB) gfx::DrawTriangleList(list->pVB, 0, list->vtxNum / 3);
}

void VXGfxTriDraw(VXGfxVtxList* pTriList)
{
  VX_ASSERT_PARM(pTriList);
  DrawList(pTriList);
}

void VXGfxDraw(VXGfxVtxList* pVtxList)
{
  VX_ASSERT_PARM(pVtxList);
  DrawList(pVtxList);
}

// Sums the sizes of the lists ahead to find this one's copies: with lists of 6, 3 and 9 vertices,
// freeing the second erases copies 6 to 8. A pointer that is not in the registry is left
// untouched.
void VXGfxTriFree(VXGfxVtxList* pTriList)
{
  VX_ASSERT_PARM(pTriList);
  size_t offset = 0;
  for (size_t i = 0; i < sTriLists.size(); i++) {
    if (sTriLists[i] != pTriList) {
      offset += sTriLists[i]->vtxNum;
      continue;
    }
    sVtxCopies.erase(sVtxCopies.begin() + (long)offset,
                     sVtxCopies.begin() + (long)(offset + pTriList->vtxNum));
    if (pTriList->pVB) gfx::Release(pTriList->pVB);
    sTriLists.erase(sTriLists.begin() + (long)i);
    delete pTriList;
    return;
  }
}

void VXGfxFree(VXGfxVtxList* pVtxList)
{
  VX_ASSERT_PARM(pVtxList);
  VXGfxTriFree(pVtxList);
}

void VXGfxSetBlendMode(int blendMode)
{
  VX_ASSERT_PARM((VX_GFX_BM_NONE <= blendMode) && (blendMode < VX_GFX_BM_NUM));
  sBlendMode = blendMode;
  switch (blendMode) {
    case VX_GFX_BM_NONE:
      gfx::SetAlphaBlend(false);
      break;
    case VX_GFX_BM_BLEND:
      gfx::SetAlphaBlend(true);
      // New colour times alpha plus old colour times one minus alpha: at alpha 0.25, a quarter of
      // the new and three quarters of the old.
      gfx::SetBlendFactors(gfx::Blend::SrcAlpha, gfx::Blend::InvSrcAlpha);
      break;
    case VX_GFX_BM_ADD:
      gfx::SetAlphaBlend(true);
      // The old colour is kept whole and the new one, scaled by its alpha, is added, so drawing
      // can only brighten.
      gfx::SetBlendFactors(gfx::Blend::SrcAlpha, gfx::Blend::One);
      break;
  }
}

int VXGfxGetBlendMode() { return sBlendMode; }

void VXGfxSetTransform(const Mat3* m)
{
  const float* e = m->m;
  // Only the first six elements reach the device; whatever follows them in the matrix has no
  // effect.
  gfx::SetWorld2D(e[0], e[1], e[2], e[3], e[4], e[5]);
}

void VXGfxDrawPlaced(const VXGfxPlaced* placed, int count)
{
  // Batches go through a fixed array on the stack, so no count needs an allocation: 600 items are
  // drawn as 256, 256 and 88. A count of zero draws nothing.
  constexpr int CHUNK = 256;
  gfx::InstanceDraw draws[CHUNK];
  for (int start = 0; start < count; start += CHUNK) {
    const int n = count - start < CHUNK ? count - start : CHUNK;
    for (int i = 0; i < n; i++) {
      const VXGfxPlaced& p = placed[start + i];
      VX_ASSERT_PARM(p.list);
      draws[i] = gfx::InstanceDraw{p.list->pVB, p.list->vtxNum / 3, p.transform->m};
    }
    gfx::DrawTriangleListInstances(draws, (uint32_t)n);
  }
}

void VXGfxDrawPoint(float x, float y, float z, uint32_t colour)
{
  gfx::DrawPoint(gfx::Vertex{x, y, z, colour});
}

void VXGfxDrawQuad(float x0, float y0, float z0, uint32_t c0, float x1, float y1, float z1, uint32_t c1,
                   float x2, float y2, float z2, uint32_t c2, float x3, float y3, float z3, uint32_t c3)
{
  // Strip order: first, second, fourth, third.
  const gfx::Vertex strip[4] = {{x0, y0, z0, c0}, {x1, y1, z1, c1}, {x3, y3, z3, c3}, {x2, y2, z2, c2}};
  // The corners arrive in order around the outline. The strip makes triangles 0-1-3 and 1-3-2,
  // which share a diagonal; in the order 0, 1, 2, 3 the two halves would overlap.
  gfx::DrawTriangleStrip2(strip);
}

uint32_t VXGfxTriListCount() { return (uint32_t)sTriLists.size(); }
// Includes the triangles of a list still being built; otherwise it equals the vertex total of the
// registered lists.
uint32_t VXGfxVertexCopyCount() { return (uint32_t)sVtxCopies.size(); }
// Adding a triangle can move the array and freeing a list shifts its contents, so the pointer
// should not be kept across either.
const VXGfxVertex* VXGfxVertexCopies() { return sVtxCopies.data(); }
