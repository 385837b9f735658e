// Fonts and text: fonts are created from a face name and pixel sizes, kept in a registry so
// that they survive a lost device, and print left- and top-aligned onto the back buffer.
#pragma once

#include <cstdint>

struct VXGfxFont;

VXGfxFont* VXGfxCreateFont(int height, unsigned width, unsigned weight, bool italic, const char* face);
void VXGfxFreeFont(VXGfxFont* font);
void VXGfxPrint(int x, int y, uint32_t colour, const char* text);
void VXGfxPrint(int x, int y, uint32_t colour, const char* text, VXGfxFont* font);
// The same, cut at pixel column right (exclusive) as well as at the back buffer's edge: a text
// that slides into a box stays inside it.
void VXGfxPrintClipped(int x, int y, int right, uint32_t colour, const char* text, VXGfxFont* font);
// Draws nothing: renders the text's glyphs once so that its first print is quick (a screen
// warms its fixed lines in an idle frame before it is shown).
void VXGfxWarmText(const char* text, VXGfxFont* font);

// The graphics device's side of the registry: the default font (first entry), and the
// release and restore of every font's device objects around a reset.
bool VXGfxTextInit();
void VXGfxTextExit();
uint32_t VXGfxFontNum();
bool VXGfxFontOnLostDevice(uint32_t index);
bool VXGfxFontOnResetDevice(uint32_t index);
VXGfxFont* VXGfxDefaultFont();
