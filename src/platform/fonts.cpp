// Fonts of the drawing device: the game's face names mapped to installed faces through
// fontconfig by a fixed table (never a generic alias, which differs between machines),
// sized to an exact line height and stretched to an average character width, and text
// drawn from a cache of rendered lines that lives in the device's default pool.
#include <SDL.h>
#include <SDL_ttf.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_map>

#include "platform/gfx.h"

namespace gfx {

namespace {

constexpr uint64_t CACHE_KEEP_FRAMES = 4;  // a line unused this many presents is dropped

struct Line
{
  SDL_Texture* texture = nullptr;
  int w = 0, h = 0;
  uint64_t lastUsed = 0;
};

}  // namespace

struct Font
{
  TTF_Font* ttf = nullptr;
  std::string file;
  int lineHeight = 0;
  std::unordered_map<std::string, Line> cache;
  std::string request;  // what it was made for: size, width, weight, slant and face
};

namespace {

// Fonts in use, and fonts released but kept open for the next screen that asks for the same
// one (most screens come back at the size they left at): opening a face and fitting its size
// is the slow part of a screen change. The oldest idle ones are closed beyond the limit.
constexpr size_t IDLE_FONTS_MAX = 32;
std::vector<Font*> sFonts;
std::vector<Font*> sIdleFonts;  // most recently released last

void CloseFont(Font* font)
{
  TTF_CloseFont(font->ttf);
  delete font;
}

struct FaceChoice
{
  const char* family;  // nullptr: any monospace face
  int weight;          // fontconfig weight
};

struct FaceEntry
{
  const char* name;
  FaceChoice first, fallback;
};

const FaceEntry kFaces[] = {
    {"Aharoni", {"DejaVu Sans", FC_WEIGHT_BOLD}, {"URW Gothic", FC_WEIGHT_DEMIBOLD}},
    {"Bodoni MT Black", {"DejaVu Serif", FC_WEIGHT_BOLD}, {"C059", FC_WEIGHT_BOLD}},
    {"Terminal", {"DejaVu Sans Mono", FC_WEIGHT_BOLD}, {nullptr, FC_WEIGHT_BOLD}},
    {"Arial", {"Liberation Sans", FC_WEIGHT_REGULAR}, {"DejaVu Sans", FC_WEIGHT_REGULAR}},
};
const FaceEntry kUnknownFace = {"", {"DejaVu Sans", FC_WEIGHT_REGULAR}, {"DejaVu Sans", FC_WEIGHT_REGULAR}};

bool HasFamily(FcPattern* p, const char* family)
{
  FcChar8* s = nullptr;
  for (int i = 0; FcPatternGetString(p, FC_FAMILY, i, &s) == FcResultMatch; i++)
    if (FcStrCmpIgnoreCase(s, (const FcChar8*)family) == 0) return true;
  return false;
}

int IntOf(FcPattern* p, const char* object, int otherwise)
{
  int v = 0;
  return FcPatternGetInteger(p, object, 0, &v) == FcResultMatch ? v : otherwise;
}

// The first installed face of exactly this family and weight (upright, normal width), or
// for a null family the best monospace face; an empty string when there is none.
std::string LookUpFace(const FaceChoice& choice)
{
  static bool sInit = false;
  if (!sInit) sInit = FcInit();
  if (!sInit) return {};
  FcPattern* pat = FcPatternCreate();
  if (choice.family)
    FcPatternAddString(pat, FC_FAMILY, (const FcChar8*)choice.family);
  else
    FcPatternAddInteger(pat, FC_SPACING, FC_MONO);
  FcPatternAddInteger(pat, FC_WEIGHT, choice.weight);
  FcPatternAddInteger(pat, FC_SLANT, FC_SLANT_ROMAN);
  FcPatternAddInteger(pat, FC_WIDTH, FC_WIDTH_NORMAL);
  FcConfigSubstitute(nullptr, pat, FcMatchPattern);
  FcDefaultSubstitute(pat);
  FcResult result;
  FcFontSet* set = FcFontSort(nullptr, pat, FcFalse, nullptr, &result);
  std::string file;
  for (int i = 0; set && i < set->nfont && file.empty(); i++) {
    FcPattern* f = set->fonts[i];
    FcChar8* path = nullptr;
    FcChar8* format = nullptr;
    if (FcPatternGetString(f, FC_FILE, 0, &path) != FcResultMatch) continue;
    // Only outline formats with an OS/2 table (TrueType, OpenType CFF).
    if (FcPatternGetString(f, FC_FONTFORMAT, 0, &format) != FcResultMatch) continue;
    if (std::strcmp((const char*)format, "TrueType") != 0 && std::strcmp((const char*)format, "CFF") != 0)
      continue;
    if (IntOf(f, FC_SLANT, -1) != FC_SLANT_ROMAN || IntOf(f, FC_WIDTH, FC_WIDTH_NORMAL) != FC_WIDTH_NORMAL)
      continue;
    if (choice.family) {
      if (!HasFamily(f, choice.family) || IntOf(f, FC_WEIGHT, -1) != choice.weight) continue;
    } else if (IntOf(f, FC_SPACING, FC_PROPORTIONAL) != FC_MONO) {
      continue;
    }
    file = (const char*)path;
  }
  if (set) FcFontSetDestroy(set);
  FcPatternDestroy(pat);
  return file;
}

// The installed faces do not change while the game runs: each choice is looked up once
// (a fontconfig sort takes milliseconds, at every screen change otherwise).
std::string FindFace(const FaceChoice& choice)
{
  static std::unordered_map<std::string, std::string> sFound;
  const std::string key = std::string(choice.family ? choice.family : "") + '/' + std::to_string(choice.weight);
  auto it = sFound.find(key);
  if (it == sFound.end()) it = sFound.emplace(key, LookUpFace(choice)).first;
  return it->second;
}

const FaceEntry& EntryFor(const char* face)
{
  for (const FaceEntry& e : kFaces)
    if (face && SDL_strcasecmp(face, e.name) == 0) return e;
  return kUnknownFace;
}

uint16_t Be16(const uint8_t* p) { return (uint16_t)((p[0] << 8) | p[1]); }
uint32_t Be32(const uint8_t* p)
{
  return ((uint32_t)p[0] << 24) | ((uint32_t)p[1] << 16) | ((uint32_t)p[2] << 8) | p[3];
}

// xAvgCharWidth (OS/2 table) and unitsPerEm (head table) from the face file itself.
bool ReadAverageWidthFromFile(const std::string& file, int* avgWidth, int* unitsPerEm)
{
  FILE* f = std::fopen(file.c_str(), "rb");
  if (!f) return false;
  std::vector<uint8_t> data;
  uint8_t chunk[65536];
  size_t n;
  while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) data.insert(data.end(), chunk, chunk + n);
  std::fclose(f);
  size_t base = 0;
  if (data.size() >= 16 && std::memcmp(data.data(), "ttcf", 4) == 0) base = Be32(&data[12]);  // first face
  if (data.size() < base + 12) return false;
  uint16_t tables = Be16(&data[base + 4]);
  if (data.size() < base + 12 + (size_t)tables * 16) return false;
  int avg = 0, upem = 0;
  for (uint16_t i = 0; i < tables; i++) {
    const uint8_t* rec = &data[base + 12 + (size_t)i * 16];
    uint32_t offset = Be32(rec + 8), length = Be32(rec + 12);
    if ((size_t)offset + length > data.size()) continue;
    if (std::memcmp(rec, "OS/2", 4) == 0 && length >= 4) avg = (int16_t)Be16(&data[offset + 2]);
    if (std::memcmp(rec, "head", 4) == 0 && length >= 20) upem = Be16(&data[offset + 18]);
  }
  if (avg <= 0 || upem <= 0) return false;
  *avgWidth = avg;
  *unitsPerEm = upem;
  return true;
}

// The same, read once per face file (the whole file is read for it).
bool ReadAverageWidth(const std::string& file, int* avgWidth, int* unitsPerEm)
{
  struct Widths
  {
    bool ok;
    int avg, upem;
  };
  static std::unordered_map<std::string, Widths> sRead;
  auto it = sRead.find(file);
  if (it == sRead.end()) {
    Widths w{};
    w.ok = ReadAverageWidthFromFile(file, &w.avg, &w.upem);
    it = sRead.emplace(file, w).first;
  }
  if (!it->second.ok) return false;
  *avgWidth = it->second.avg;
  *unitsPerEm = it->second.upem;
  return true;
}

// Point size and vertical dpi that give exactly `height` pixels of line height, or the
// nearest below it when no pair does.
void FitHeight(TTF_Font* font, int height, int* ptOut, unsigned* vdpiOut)
{
  TTF_SetFontSizeDPI(font, 100, 72, 72);
  int h100 = TTF_FontHeight(font);
  int pt = h100 > 0 ? (int)std::lround(100.0 * height / h100) : height;
  if (pt < 1) pt = 1;
  TTF_SetFontSizeDPI(font, pt, 72, 72);
  while (pt > 1 && TTF_FontHeight(font) > height) TTF_SetFontSizeDPI(font, --pt, 72, 72);
  while (TTF_FontHeight(font) < height) {
    TTF_SetFontSizeDPI(font, pt + 1, 72, 72);
    if (TTF_FontHeight(font) > height) {
      TTF_SetFontSizeDPI(font, pt, 72, 72);
      break;
    }
    pt++;
  }
  unsigned vdpi = 72;
  // Whole point sizes step by more than a pixel; finer steps of the vertical resolution
  // reach the exact height.
  for (unsigned d = 73; TTF_FontHeight(font) < height && d < 144; d++) {
    TTF_SetFontSizeDPI(font, pt, 72, d);
    int h = TTF_FontHeight(font);
    if (h == height) vdpi = d;
    if (h >= height) break;
  }
  *ptOut = pt;
  *vdpiOut = vdpi;
}

bool IsUtf8(const char* s)
{
  const unsigned char* p = (const unsigned char*)s;
  while (*p) {
    int extra = *p < 0x80 ? 0 : (*p >> 5) == 6 ? 1 : (*p >> 4) == 14 ? 2 : (*p >> 3) == 30 ? 3 : -1;
    if (extra < 0) return false;
    p++;
    for (int i = 0; i < extra; i++, p++)
      if ((*p & 0xC0) != 0x80) return false;
  }
  return true;
}

void DropLine(Line& line)
{
  if (line.texture) {
    SDL_DestroyTexture(line.texture);
    PoolAdd(-1);
  }
  line.texture = nullptr;
}

void DropCache(Font* font)
{
  for (auto& [text, line] : font->cache) DropLine(line);
  font->cache.clear();
}

// White glyphs; the colour is applied per draw, so one texture serves every colour.
SDL_Surface* RenderWhite(Font* font, const char* text)
{
  const SDL_Color white = {255, 255, 255, 255};
  return IsUtf8(text) ? TTF_RenderUTF8_Blended(font->ttf, text, white) : TTF_RenderText_Blended(font->ttf, text, white);
}

const Line* LineFor(Font* font, const std::string& text)
{
  auto it = font->cache.find(text);
  if (it == font->cache.end()) {
    SDL_Surface* surface = RenderWhite(font, text.c_str());
    Line line;
    if (surface) {
      line.texture = SDL_CreateTextureFromSurface(Renderer(), surface);
      line.w = surface->w;
      line.h = surface->h;
      SDL_FreeSurface(surface);
    }
    if (line.texture) {
      PoolAdd(1);
      SDL_SetTextureBlendMode(line.texture, SDL_BLENDMODE_BLEND);
    }
    it = font->cache.emplace(text, line).first;
  }
  it->second.lastUsed = FrameNumber();
  return &it->second;
}

}  // namespace

Font* CreateFont(int height, unsigned width, unsigned weight, bool italic, const char* face)
{
  if (!TTF_WasInit() && TTF_Init() != 0) return nullptr;
  const FaceEntry& entry = EntryFor(face);
  const std::string request = std::to_string(height) + ' ' + std::to_string(width) + ' ' + std::to_string(weight) +
                              (italic ? " i " : " r ") + entry.name;
  for (size_t i = sIdleFonts.size(); i-- > 0;)
    if (sIdleFonts[i]->request == request) {
      Font* font = sIdleFonts[i];
      sIdleFonts.erase(sIdleFonts.begin() + (long)i);
      sFonts.push_back(font);
      return font;
    }
  FaceChoice used = entry.first;
  std::string file = FindFace(entry.first);
  if (file.empty()) {
    used = entry.fallback;
    file = FindFace(entry.fallback);
  }
  if (file.empty()) return nullptr;
  if (height == 0) height = 16;  // the device's default size
  TTF_Font* ttf = TTF_OpenFont(file.c_str(), 100);
  if (!ttf) return nullptr;
  int pt;
  unsigned vdpi;
  if (height > 0) {
    FitHeight(ttf, height, &pt, &vdpi);
  } else {
    pt = -height;  // a negative height asks for the em size instead of the line height
    vdpi = 72;
  }
  unsigned hdpi = vdpi;
  int avg, upem;
  if (width > 0 && ReadAverageWidth(file, &avg, &upem))
    hdpi = (unsigned)std::max(1L, std::lround(72.0 * width * upem / ((double)avg * pt)));
  TTF_SetFontSizeDPI(ttf, pt, hdpi, vdpi);
  int style = TTF_STYLE_NORMAL;
  if (weight >= 600 && used.weight < FC_WEIGHT_DEMIBOLD) style |= TTF_STYLE_BOLD;
  if (italic) style |= TTF_STYLE_ITALIC;
  TTF_SetFontStyle(ttf, style);
  Font* font = new Font;
  font->ttf = ttf;
  font->file = file;
  font->lineHeight = TTF_FontHeight(ttf);
  font->request = request;
  sFonts.push_back(font);
  return font;
}

void ReleaseFont(Font* font)
{
  if (!font) return;
  DropCache(font);  // its lines live in the device's pool, which a reset needs empty
  for (size_t i = 0; i < sFonts.size(); i++)
    if (sFonts[i] == font) {
      sFonts.erase(sFonts.begin() + (long)i);
      break;
    }
  sIdleFonts.push_back(font);
  if (sIdleFonts.size() > IDLE_FONTS_MAX) {
    CloseFont(sIdleFonts.front());
    sIdleFonts.erase(sIdleFonts.begin());
  }
}

void FontsCloseIdle()
{
  for (Font* font : sIdleFonts) CloseFont(font);
  sIdleFonts.clear();
  if (sFonts.empty() && TTF_WasInit()) TTF_Quit();
}

bool FontOnLostDevice(Font* font)
{
  if (!font) return false;
  DropCache(font);
  return true;
}

bool FontOnResetDevice(Font* font) { return font != nullptr; }  // lines are rendered again on use

void WarmGlyphs(Font* font, const char* text)
{
  if (font && text && *text) SDL_FreeSurface(RenderWhite(font, text));
}

const char* FontFile(const Font* font) { return font ? font->file.c_str() : ""; }
int FontLineHeight(const Font* font) { return font ? font->lineHeight : 0; }

void DrawText(Font* font, const char* text, int x, int y, int right, int bottom, uint32_t argb)
{
  if (!font || !text || !CanDraw()) return;
  FlushBatch();  // text goes on top of everything drawn before it
  SDL_Renderer* r = Renderer();
  int lineY = y;
  std::string lineText;
  for (const char* p = text;; p++) {
    if (*p != '\n' && *p != '\0') {
      lineText.push_back(*p);
      continue;
    }
    if (lineY >= bottom) break;
    if (!lineText.empty() && x < right) {
      const Line* line = LineFor(font, lineText);
      if (line->texture) {
        SDL_Rect src = {0, 0, std::min(line->w, right - x), std::min(line->h, bottom - lineY)};
        SDL_Rect dst = {x, lineY, src.w, src.h};
        SDL_SetTextureColorMod(line->texture, (uint8_t)(argb >> 16), (uint8_t)(argb >> 8), (uint8_t)argb);
        SDL_SetTextureAlphaMod(line->texture, (uint8_t)(argb >> 24));
        if (src.w > 0 && src.h > 0) SDL_RenderCopy(r, line->texture, &src, &dst);
      }
    }
    if (*p == '\0') break;
    lineText.clear();
    lineY += font->lineHeight;
  }
}

void FontsEndFrame(uint64_t frame)
{
  for (Font* font : sFonts)
    for (auto it = font->cache.begin(); it != font->cache.end();) {
      if (it->second.lastUsed + CACHE_KEEP_FRAMES < frame) {
        DropLine(it->second);
        it = font->cache.erase(it);
      } else {
        ++it;
      }
    }
}

void FontsReleaseAll()
{
  for (Font* font : sFonts) DropCache(font);
}

}  // namespace gfx
