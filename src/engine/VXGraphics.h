// The graphics device: camera, screen modes, lost-device recovery, triangle lists with their
// vertex copies, blend modes, world transforms and the two immediate draws.
#pragma once

#include <cstdint>

#include "engine/VXMath.h"

extern bool gVXFullScreen;
extern float gVXWorldMinX, gVXWorldMaxX, gVXWorldMinY, gVXWorldMaxY;

struct VXGfxVertex
{
  float x, y, z;
  uint32_t colour;  // ARGB, alpha in the top byte
};

struct VXGfxVtxList;  // one finished triangle list (device vertex buffer + vertex count)
uint32_t VXGfxVtxListCount(const VXGfxVtxList* list);  // vertex count (three per triangle)

enum VXGfxBlendMode
{
  VX_GFX_BM_NONE = 0,
  VX_GFX_BM_BLEND,
  VX_GFX_BM_ADD,
  VX_GFX_BM_NUM,
};

constexpr uint32_t VX_GFX_TRI_NUM_MAX = 8192;

bool VXGfxInit();
void VXGfxExit();
void VXGfxFrameStart();
void VXGfxFrameEnd();
void VXGfxToggleFullScreen();
// The window's client size whenever it is windowed: at creation and on every switch back from
// full screen. 800x600 unless the player starts the game with a size.
void VXGfxSetWindowedSize(int w, int h);
int VXGfxWindowedWidth();
int VXGfxWindowedHeight();
bool VXGfxResetDevice();
void VXGfxSetBackBufferSize(uint32_t width, uint32_t height);  // the window procedure's size messages
bool VXGfxIsWindowed();                                        // the present parameters say windowed
bool VXGfxDeviceExists();
int VXGfxGetWindowWidth();
int VXGfxGetWindowHeight();

void VXGfxTriStart();
void VXGfxTriAdd(float x0, float y0, uint32_t c0, float x1, float y1, uint32_t c1, float x2, float y2,
                 uint32_t c2);
VXGfxVtxList* VXGfxTriEnd();
void VXGfxTriDraw(VXGfxVtxList* list);
void VXGfxDraw(VXGfxVtxList* list);
void VXGfxTriFree(VXGfxVtxList* list);
void VXGfxFree(VXGfxVtxList* list);

void VXGfxSetBlendMode(int blendMode);
int VXGfxGetBlendMode();
void VXGfxSetTransform(const Mat3* m);
// A list drawn with its own transform. VXGfxDrawPlaced draws each in order, the same as
// VXGfxSetTransform then VXGfxDraw for each (the last transform stays set), in one call.
struct VXGfxPlaced
{
  VXGfxVtxList* list;
  const Mat3* transform;
};
void VXGfxDrawPlaced(const VXGfxPlaced* placed, int count);
void VXGfxDrawPoint(float x, float y, float z, uint32_t colour);
void VXGfxDrawQuad(float x0, float y0, float z0, uint32_t c0, float x1, float y1, float z1, uint32_t c1,
                   float x2, float y2, float z2, uint32_t c2, float x3, float y3, float z3, uint32_t c3);

// For tests and tools: registry sizes and the vertex copies.
uint32_t VXGfxTriListCount();
uint32_t VXGfxVertexCopyCount();
const VXGfxVertex* VXGfxVertexCopies();
