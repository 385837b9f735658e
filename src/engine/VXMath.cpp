/*
 * Does the vector, angle and 3x3 matrix arithmetic, and draws random numbers from one static state
 * word that VXRandReset rewinds.
 */
#include "engine/VXMath.h"

#include <cmath>
#include <cstdint>

void VXVec2Zero(Vec2* out) { out->x = out->y = 0.0f; }
void VXVec2Set(Vec2* out, float x, float y)
{
  out->x = x;
  out->y = y;
}

void VXVec2Add(Vec2* out, const Vec2* a, const Vec2* b)
{
  const float x = a->x + b->x, y = a->y + b->y;
  out->x = x;
  out->y = y;
}

void VXVec2Scale(Vec2* out, const Vec2* v, float s)
{
  const float x = v->x * s, y = v->y * s;
  out->x = x;
  out->y = y;
}

float VXVec2Length(const Vec2* v)
{
  const float sum = v->x * v->x + v->y * v->y;
  return std::sqrt(sum);
}

float VXDegToRad(float degrees) { return degrees * 0.017453292f; }
float VXSin(float radians) { return (float)std::sin((double)radians); }
float VXCos(float radians) { return (float)std::cos((double)radians); }
float VXTan(float radians) { return (float)std::tan((double)radians); }

void VXMat3Identity(Mat3* out) { *out = Mat3{{1, 0, 0, 0, 1, 0, 0, 0, 1}}; }

void VXMat3Trans(Mat3* out, float x, float y) { *out = Mat3{{1, 0, x, 0, 1, y, 0, 0, 1}}; }

void VXMat3Scale(Mat3* out, float sx, float sy) { *out = Mat3{{sx, 0, 0, 0, sy, 0, 0, 0, 1}}; }

// A positive angle turns the x axis towards the y axis: a quarter turn takes (1, 0) to (0, 1).
void VXMat3Rot(Mat3* out, float angle)
{
  const float c = VXCos(angle), s = VXSin(angle);
  *out = Mat3{{c, -s, 0, s, c, 0, 0, 0, 1}};
}

// The product is a times b, so b acts on a column vector first: translate by (5, 0) times scale by
// 2 takes (1, 0) to (7, 0), while the swapped order gives (12, 0).
void VXMat3Concat(Mat3* out, const Mat3* a, const Mat3* b)
{
  Mat3 r;  // computed aside, so out may alias a or b
  for (int row = 0; row < 3; ++row)
    for (int col = 0; col < 3; ++col)
      r.m[row * 3 + col] = a->m[row * 3 + 0] * b->m[0 * 3 + col] + a->m[row * 3 + 1] * b->m[1 * 3 + col] +
                           a->m[row * 3 + 2] * b->m[2 * 3 + col];
  *out = r;
}

// A linear congruential generator with the classic constants, reduced to 15 bits, so the
// particle patterns repeat identically on every platform and every run.
static uint32_t sRandState = 1;

int VXRand()
{
  // The state must stay unsigned, because the sequence relies on wrapping modulo 2^32. From state
  // 1 the first step gives 1103527590, whose bits 16 to 30 return 16838.
  sRandState = sRandState * 1103515245u + 12345u;
  return (int)((sRandState >> 16) & 0x7FFFu);
}

void VXRandReset() { sRandState = 1; }

float VXRandFloat() { return (float)(VXRand() / 32767.0); }
