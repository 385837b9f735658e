// Fonts and text over the drawing device. The registry keeps every live font so that a
// device reset can release and restore their device objects; its first entry is the
// engine's default font.
#define VX_REPORT_FILE "src\\VXGraphics"
#include "engine/VXGfxText.h"

#include <algorithm>
#include <cstddef>
#include <vector>

#include "engine/VXReport.h"
#include "platform/gfx.h"

struct VXGfxFont
{
  gfx::Font* pFont;
};

static std::vector<VXGfxFont*> sFonts;
static VXGfxFont* sFont;  // the default font

static VXGfxFont* NewFont(int height, unsigned width, unsigned weight, bool italic, const char* face)
{
  gfx::Font* pDevFont = gfx::CreateFont(height, width, weight, italic, face);
  if (!pDevFont) return nullptr;
  return new VXGfxFont{pDevFont};
}

static void DeleteFont(VXGfxFont* font)
{
  gfx::ReleaseFont(font->pFont);
  delete font;
}

bool VXGfxTextInit()
{
  VXGfxFont* font = NewFont(16, 0, 400, false, "Terminal");
  if (!font) return false;
  sFonts.reserve(16);
  sFonts.insert(sFonts.begin(), font);
  sFont = font;
  return true;
}

void VXGfxTextExit()
{
  // The default font, and any font a state left behind, so nothing outlives the device.
  for (VXGfxFont* font : sFonts) DeleteFont(font);
  sFonts.clear();
  sFont = nullptr;
  gfx::FontsCloseIdle();
}

uint32_t VXGfxFontNum() { return (uint32_t)sFonts.size(); }
bool VXGfxFontOnLostDevice(uint32_t index) { return gfx::FontOnLostDevice(sFonts[index]->pFont); }
bool VXGfxFontOnResetDevice(uint32_t index) { return gfx::FontOnResetDevice(sFonts[index]->pFont); }
VXGfxFont* VXGfxDefaultFont() { return sFont; }

VXGfxFont* VXGfxCreateFont(int height, unsigned width, unsigned weight, bool italic, const char* face)
{
  VXGfxFont* pFont = NewFont(height, width, weight, italic, face);
  VX_ASSERT_MESG(pFont, "Mesg: Failed to create font");
  sFonts.push_back(pFont);
  return pFont;
}

void VXGfxFreeFont(VXGfxFont* font)
{
  if (!font) return;
  for (std::size_t i = 0; i < sFonts.size(); i++) {
    if (sFonts[i] != font) continue;
    sFonts.erase(sFonts.begin() + (long)i);
    if (font == sFont) sFont = nullptr;
    DeleteFont(font);
    return;
  }
}

static void Draw(int x, int y, uint32_t colour, const char* text, VXGfxFont* font, int right = -1)
{
  // The rectangle's right and bottom edges are exclusive, so the last column and row stay clear.
  const int screenRight = gfx::BackBufferWidth() - 1;
  gfx::DrawText(font->pFont, text, x, y, right < 0 ? screenRight : std::min(right, screenRight),
                gfx::BackBufferHeight() - 1, colour);
}

void VXGfxPrint(int x, int y, uint32_t colour, const char* pStr)
{
  VX_ASSERT(pStr);
  VX_ASSERT(sFont);
  Draw(x, y, colour, pStr, sFont);
}

void VXGfxPrint(int x, int y, uint32_t colour, const char* pStr, VXGfxFont* pFont)
{
  VX_ASSERT(pStr);
  VX_ASSERT(pFont);
  Draw(x, y, colour, pStr, pFont);
}

void VXGfxWarmText(const char* text, VXGfxFont* font)
{
  if (text && font) gfx::WarmGlyphs(font->pFont, text);
}

void VXGfxPrintClipped(int x, int y, int right, uint32_t colour, const char* pStr, VXGfxFont* pFont)
{
  VX_ASSERT(pStr);
  VX_ASSERT(pFont);
  Draw(x, y, colour, pStr, pFont, std::max(right, 0));
}
