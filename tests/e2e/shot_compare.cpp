// A screenshot of the real window (the X server's dump, `xwd -root`) against the golden
// frames of the screens it could show. It writes the shot as PNG, then compares it coarsely:
// both pictures are averaged over a 32 x 24 grid of cells, and the distance is the mean
// difference of a cell's colour (0 to 255). The shot passes when it is not black, and the
// expected golden is the nearest of all those given and nearer than the limit.
//   tembral-shot-compare SHOT.xwd OUT.png LIMIT EXPECTED.png [OTHER.png ...]
// Prints one "distance NAME D" line per golden; exit status 0 on a pass, 1 on a fail, 2 on
// an unreadable file.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/gfx.h"

namespace {

constexpr int GRID_W = 32, GRID_H = 24;

struct Picture
{
  std::vector<uint8_t> rgba;
  int w = 0, h = 0;
};

uint32_t Card32(const std::vector<uint8_t>& b, size_t at)
{
  return (uint32_t)b[at] << 24 | (uint32_t)b[at + 1] << 16 | (uint32_t)b[at + 2] << 8 | b[at + 3];
}

int Shift(uint32_t mask)
{
  int s = 0;
  while (mask && !(mask & 1)) mask >>= 1, ++s;
  return s;
}

// The X window dump of a 24- or 32-bit true-colour screen (what Xvfb gives).
bool ReadXwd(const char* path, Picture* out)
{
  std::ifstream in(path, std::ios::binary);
  const std::vector<uint8_t> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (b.size() < 100) return false;
  const uint32_t headerSize = Card32(b, 0), format = Card32(b, 8), w = Card32(b, 16), h = Card32(b, 20);
  const uint32_t byteOrder = Card32(b, 28), bitsPerPixel = Card32(b, 44), bytesPerLine = Card32(b, 48);
  const uint32_t red = Card32(b, 56), green = Card32(b, 60), blue = Card32(b, 64), colours = Card32(b, 76);
  const size_t pixels = (size_t)headerSize + (size_t)colours * 12;
  if (format != 2 || bitsPerPixel != 32 || w == 0 || h == 0 || w > 16384 || h > 16384) return false;
  if (pixels + (size_t)bytesPerLine * h > b.size()) return false;
  out->w = (int)w;
  out->h = (int)h;
  out->rgba.resize((size_t)w * h * 4);
  for (uint32_t y = 0; y < h; ++y)
    for (uint32_t x = 0; x < w; ++x) {
      const uint8_t* p = &b[pixels + (size_t)y * bytesPerLine + (size_t)x * 4];
      const uint32_t v = byteOrder == 0 ? (uint32_t)p[0] | p[1] << 8 | p[2] << 16 | (uint32_t)p[3] << 24
                                        : (uint32_t)p[0] << 24 | p[1] << 16 | p[2] << 8 | p[3];
      uint8_t* o = &out->rgba[((size_t)y * w + x) * 4];
      o[0] = (uint8_t)((v & red) >> Shift(red));
      o[1] = (uint8_t)((v & green) >> Shift(green));
      o[2] = (uint8_t)((v & blue) >> Shift(blue));
      o[3] = 255;
    }
  return true;
}

std::vector<double> Cells(const Picture& p)
{
  std::vector<double> cells(GRID_W * GRID_H * 3, 0.0);
  std::vector<int> counts(GRID_W * GRID_H, 0);
  for (int y = 0; y < p.h; ++y)
    for (int x = 0; x < p.w; ++x) {
      const int c = (y * GRID_H / p.h) * GRID_W + x * GRID_W / p.w;
      for (int k = 0; k < 3; ++k) cells[c * 3 + k] += p.rgba[((size_t)y * p.w + x) * 4 + k];
      ++counts[c];
    }
  for (int c = 0; c < GRID_W * GRID_H; ++c)
    for (int k = 0; k < 3; ++k) cells[c * 3 + k] /= counts[c] ? counts[c] : 1;
  return cells;
}

double Distance(const std::vector<double>& a, const std::vector<double>& b)
{
  double sum = 0.0;
  for (size_t i = 0; i < a.size(); ++i) sum += std::fabs(a[i] - b[i]);
  return sum / (double)a.size();
}

// Share of pixels brighter than a dark grey: a black or blank window has next to none.
double LitShare(const Picture& p)
{
  size_t lit = 0;
  for (size_t i = 0; i < p.rgba.size(); i += 4) lit += (p.rgba[i] + p.rgba[i + 1] + p.rgba[i + 2]) > 60;
  return (double)lit / (double)(p.rgba.size() / 4);
}

std::string BaseName(const std::string& path) { return path.substr(path.rfind('/') + 1); }

}  // namespace

int main(int argc, char** argv)
{
  if (argc < 5) {
    std::fprintf(stderr, "usage: %s SHOT.xwd OUT.png LIMIT EXPECTED.png [OTHER.png ...]\n", argv[0]);
    return 2;
  }
  Picture shot;
  if (!ReadXwd(argv[1], &shot)) {
    std::printf("shot %s: not a 32-bit true-colour X window dump\n", argv[1]);
    return 2;
  }
  gfx::WritePng(argv[2], shot.rgba.data(), shot.w, shot.h);
  const double limit = std::atof(argv[3]);
  const std::vector<double> shotCells = Cells(shot);
  const double lit = LitShare(shot);
  std::printf("shot %s: %dx%d, %.1f%% lit\n", BaseName(argv[2]).c_str(), shot.w, shot.h, lit * 100.0);
  bool pass = lit > 0.002;
  if (!pass) std::printf("the shot is black\n");
  double expected = 0.0;
  for (int i = 4; i < argc; ++i) {
    Picture golden;
    if (!gfx::ReadPng(argv[i], &golden.rgba, &golden.w, &golden.h)) {
      std::printf("golden %s: unreadable\n", argv[i]);
      return 2;
    }
    const double d = Distance(shotCells, Cells(golden));
    std::printf("distance %s %.2f\n", BaseName(argv[i]).c_str(), d);
    if (i == 4) {
      expected = d;
      if (d > limit) std::printf("farther from %s than %.2f\n", BaseName(argv[i]).c_str(), limit), pass = false;
    } else if (d <= expected) {
      std::printf("as near to %s as to the expected screen\n", BaseName(argv[i]).c_str());
      pass = false;
    }
  }
  return pass ? 0 : 1;
}
