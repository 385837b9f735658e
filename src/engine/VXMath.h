// Vectors, 3x3 matrices, angles and the game's random generator. All arithmetic is in
// single precision at the interfaces.
#pragma once

struct Vec2
{
  float x, y;
};

// Row-major, used with column vectors: (x, y) -> (m[0]x + m[1]y + m[2], m[3]x + m[4]y + m[5]).
struct Mat3
{
  float m[9];
};

void VXVec2Zero(Vec2* out);
void VXVec2Set(Vec2* out, float x, float y);
void VXVec2Add(Vec2* out, const Vec2* a, const Vec2* b);
void VXVec2Scale(Vec2* out, const Vec2* v, float s);
float VXVec2Length(const Vec2* v);

float VXDegToRad(float degrees);
float VXSin(float radians);
float VXCos(float radians);
float VXTan(float radians);

void VXMat3Identity(Mat3* out);
void VXMat3Trans(Mat3* out, float x, float y);
void VXMat3Scale(Mat3* out, float sx, float sy);
void VXMat3Rot(Mat3* out, float angle);
void VXMat3Concat(Mat3* out, const Mat3* a, const Mat3* b);

// The game's own generator: 0 .. 32767, one fixed sequence on every platform.
constexpr int VX_RAND_MAX = 32767;
int VXRand();
void VXRandReset();   // back to the start of the sequence (tests, the harness)
float VXRandFloat();  // VXRand() / 32767.0, both ends included
