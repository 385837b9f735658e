// The failure reports' exact texts, and the math helpers.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>

// The tests below match this string in each report's File line, so the expected texts hold
// wherever the sources lie. It holds a single backslash, which the patterns match with a dot.
#define VX_REPORT_FILE "src\\VXTest"
#include "engine/VXMath.h"
#include "engine/VXReport.h"

static void FailAssert() { VX_ASSERT(1 == 2); }
static void FailParm()
{
  // The report prints the argument as it is spelled here, so renaming this variable breaks the
  // pattern for FailParm.
  const void* pTriList = nullptr;
  VX_ASSERT_PARM(pTriList);
}
static void FailMesg() { VX_ASSERT_MESG(0, "Mesg: vertex count %d", 7); }

TEST(Report, FatalReportsPrintFourLinesAndExitOne)
{
  const struct
  {
    void (*fn)();
    const char* pattern;
  } cases[] = {
      {FailAssert, "\nVX_ASSERT: 1 == 2\nLine: [0-9]+\nFunc: FailAssert\nFile: src.VXTest\n$"},
      {FailParm, "\nVX_ASSERT_PARM: pTriList\nLine: [0-9]+\nFunc: FailParm\nFile: src.VXTest\n$"},
      {FailMesg,
       "\nVX_ASSERT_MESG: 0\nLine: [0-9]+\nFunc: FailMesg\nFile: src.VXTest\nMesg: vertex count 7\n$"},
  };
  // EXPECT_EXIT runs its block in a child process and matches the pattern against standard error
  // alone, so dup2 first points standard output there.
  for (const auto& c : cases)
    EXPECT_EXIT(
        {
          dup2(2, 1);
          c.fn();
        },
        ::testing::ExitedWithCode(1), c.pattern);
}

TEST(Report, WarningGoesOn)
{
  testing::internal::CaptureStdout();
  // Zero makes the condition false and sets off the warning. The 33 characters compared below end
  // at "Line:", just before the line number, which changes with edits.
  const int cntsPerSec = 0;
  VX_WARNING_MESG(cntsPerSec, "Mesg: %s", "careful");
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(out.substr(0, 33), "VX_WARNING_MESG: cntsPerSec\nLine:");
  EXPECT_NE(out.find("\nFunc: TestBody\nFile: src\\VXTest\nMesg: careful\n"), std::string::npos) << out;
}

TEST(Math, ConcatMayWriteOverEitherInput)
{
  Mat3 a, b, expected;
  VXMat3Rot(&a, 0.3f);
  VXMat3Trans(&b, 2.0f, -5.0f);
  VXMat3Concat(&expected, &a, &b);
  // Each copy serves as both input and output of one call, so a product that overwrote entries it
  // still had to read would differ from expected.
  Mat3 outA = a, outB = b;
  VXMat3Concat(&outA, &outA, &b);
  VXMat3Concat(&outB, &a, &outB);
  for (int i = 0; i < 9; ++i) {
    EXPECT_EQ(outA.m[i], expected.m[i]);
    EXPECT_EQ(outB.m[i], expected.m[i]);
  }
}

TEST(Math, RotationIsCounterClockwiseAndInstanceOrderIsScaleRotateMove)
{
  Mat3 rot, scale, trans, rs, m;
  VXMat3Rot(&rot, 1.5707964f);
  const float x = rot.m[0] * 1 + rot.m[1] * 0, y = rot.m[3] * 1 + rot.m[4] * 0;
  EXPECT_NEAR(x, 0.0f, 1e-6);
  EXPECT_NEAR(y, 1.0f, 1e-6);
  VXMat3Scale(&scale, 10, 10);
  VXMat3Trans(&trans, 3, 4);
  // The right-hand factor acts on a point first, so the scale goes in on the right and the move on
  // the left. Elements 2 and 5 hold the translation.
  VXMat3Concat(&rs, &rot, &scale);
  VXMat3Concat(&m, &trans, &rs);
  // (1, 0) scaled to (10, 0), turned to (0, 10), moved to (3, 14).
  EXPECT_NEAR(m.m[0] * 1 + m.m[2], 3.0f, 1e-5);
  EXPECT_NEAR(m.m[3] * 1 + m.m[5], 14.0f, 1e-5);
}

TEST(Math, VectorsMayAliasAndLengthRoundsTheSumFirst)
{
  Vec2 v{3, 4};
  VXVec2Add(&v, &v, &v);
  EXPECT_EQ(v.x, 6);
  EXPECT_EQ(v.y, 8);
  VXVec2Scale(&v, &v, 0.5f);
  EXPECT_EQ(v.x, 3);
  EXPECT_EQ(VXVec2Length(&v), 5.0f);
}

TEST(Math, RandomSequenceIsFixedAndCoversBothEnds)
{
  VXRandReset();
  int first[4];
  for (int& r : first) r = VXRand();
  VXRandReset();
  for (int r : first) EXPECT_EQ(VXRand(), r);
  // Over one period of the 15-bit output both 0 and 32767 come out, as 0.0 and 1.0 exactly.
  bool sawZero = false, sawOne = false;
  VXRandReset();
  // The loop ends once both ends have been seen; the bound turns a generator that misses one into
  // a failure instead of an endless run.
  for (int i = 0; i < 4000000 && !(sawZero && sawOne); ++i) {
    const float f = VXRandFloat();
    ASSERT_GE(f, 0.0f);
    ASSERT_LE(f, 1.0f);
    sawZero = sawZero || f == 0.0f;
    sawOne = sawOne || f == 1.0f;
  }
  EXPECT_TRUE(sawZero);
  EXPECT_TRUE(sawOne);
  VXRandReset();
}
