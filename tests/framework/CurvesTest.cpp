/*
 * Checks the conversions between a normalised position x and a plain parameter value, in both
 * directions. Two tables pair inputs with worked results, and a failure message names the curve
 * and the input. Whole-number steps are then sent to x and back, and a NaN is passed through the
 * curves from linear to bipolar cube. The tests share no state, so their order does not matter.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "framework/ParameterInfo.h"

namespace {

struct ToPlainCase {
  int32_t curve;
  float minimum, maximum, x;
  float plain;
  // EXPECT_NEAR passes when the difference is at most this bound, so 0 demands an exact match.
  float tolerance;
};

struct ToNormalizedCase {
  int32_t curve;
  float minimum, maximum, plain;
  float x;
  float tolerance;
};

}  // namespace

// The log row is geometric: halfway between 20 and 22000 is 20 * sqrt(1100) = 663.325. Bipolar
// cube at 0.75 gives 2 * 0.75 - 1 = 0.5, cubed 0.125, times 200 = 25.
TEST(Curves, NormalizedToPlain) {
  const ToPlainCase cases[] = {
      {kCurveLinear, -100, 100, 0.25f, -50, 0},
      {kCurveLinear, 0, 10, 1.5f, 10, 0},  // normalised values beyond 0..1 are clamped
      {kCurveLinear, 0, 10, -0.2f, 0, 0},
      {kCurveLog, 20, 22000, 0.5f, 663.325f, 0.01f},
      {kCurveLog, 20, 22000, 1, 22000, 0},
      {kCurveLog, 20, 22000, 0, 20, 0},
      {kCurveSquare, 0, 100, 0.5f, 25, 0},
      {kCurveCube, 0, 1000, 0.5f, 125, 0},
      {kCurveSteps, 0, 9, 0.95f, 9, 0},
      {kCurveSteps, 0, 9, 1, 9, 0},  // 10 before the final clamp
      {kCurveSteps, 0, 9, 0.3f, 3, 0},
      {kCurveSteps, 0, 2, 0.5f, 1, 0},
      // steps of 6 round to the nearest integer first, then truncate toward zero
      {kCurveSteps6, -24, 24, 0.34f, -6, 0},  // -6.84 -> -7 -> -6
      {kCurveSteps6, -24, 24, 0.7f, 6, 0},    // 10.8 -> 10 -> 6
      // steps of 12 truncate first
      {kCurveSteps12, -24, 24, 0.2f, -12, 0},  // -14.2 -> -15 -> -12
      {kCurveSteps12, -24, 24, 0.9f, 12, 0},   // 20.1 -> 20 -> 12
      {kCurveOnOff, 0, 1, 0.99f, 0, 0},
      {kCurveOnOff, 0, 1, 1, 1, 0},
      {kCurveOnOff, 0, 2, 0.5f, 1, 0},
      {kCurveOnOff, 0, 2, 0.99f, 1, 0},
      {kCurveBipolarCube, -200, 200, 0.5f, 0, 0},
      {kCurveBipolarCube, -200, 200, 0.75f, 25, 0},
      {kCurveBipolarCube, -200, 200, 0.25f, -25, 0},
      {kCurveBipolarCube, -200, 200, 0, -200, 0},
      {9, 5, 10, 0.7f, 5, 0},  // unknown curve: 0 clamped into the range
      {9, -5, 10, 0.7f, 0, 0},
  };
  for (const ToPlainCase& c : cases)
    EXPECT_NEAR(normalizedToPlain(c.curve, c.x, c.minimum, c.maximum), c.plain, c.tolerance)
        << "curve " << c.curve << " x " << c.x;
}

// Stepped curves divide by the number of integers in the range, not by its width: 6 in -24..24 is
// (6 + 24) / 49.
TEST(Curves, PlainToNormalized) {
  const ToNormalizedCase cases[] = {
      {kCurveLinear, -100, 100, 50, 0.75f, 0},
      {kCurveLinear, 0, 10, 20, 1, 0},  // plain values beyond the range are clamped first
      {kCurveLinear, 0, 10, -5, 0, 0},
      {kCurveLog, 20, 22000, 22000, 1, 1e-6f},
      {kCurveLog, 20, 22000, 20, 0, 0},
      {kCurveSquare, 0, 100, 25, 0.5f, 0},
      {kCurveCube, 0, 1000, 125, 0.5f, 0},
      {kCurveSteps, 0, 9, 9, 0.9f, 1e-7f},
      {kCurveSteps, 0, 9, 3, 0.3f, 1e-7f},
      {kCurveSteps6, -24, 24, 6, 30.f / 49, 1e-7f},
      {kCurveSteps12, -24, 24, 12, 36.f / 49, 1e-7f},
      {kCurveOnOff, 0, 1, 1, 1, 0},
      {kCurveBipolarCube, -200, 200, 25, 0.75f, 0},
      {kCurveBipolarCube, -200, 200, -25, 0.25f, 0},
      {kCurveBipolarCube, -200, 200, -200, 0, 0},
      {kCurveBipolarCube, -200, 200, 0, 0.5f, 0},
      {9, 5, 10, 7, 0, 0},
  };
  for (const ToNormalizedCase& c : cases)
    EXPECT_NEAR(plainToNormalized(c.curve, c.plain, c.minimum, c.maximum), c.x, c.tolerance)
        << "curve " << c.curve << " plain " << c.plain;
}

TEST(Curves, IntegerStepsRoundTrip) {
  // Every plain step lies at the lower edge of its bin and comes back unchanged.
  for (float maximum : {1.f, 2.f, 9.f, 14.f}) {
    for (int k = 0; k <= int(maximum); ++k) {
      // With maximum 9, k = 3 gives 3 / 10, and ten bins bring it back to 3. A product just below
      // 3 would be cut to 2, so the comparison is exact.
      const float x = plainToNormalized(kCurveSteps, float(k), 0, maximum);
      EXPECT_EQ(normalizedToPlain(kCurveSteps, x, 0, maximum), float(k)) << maximum << " " << k;
    }
  }
}

// The range starts at 1 so that its lower end differs from a plain 0. NaN equals nothing, so one
// leaking through would fail either comparison.
TEST(Curves, NotANumberLandsOnTheLowerEnd) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  for (int32_t curve = kCurveLinear; curve <= kCurveBipolarCube; ++curve) {
    EXPECT_EQ(normalizedToPlain(curve, nan, 1, 9), 1.f) << curve;
    EXPECT_EQ(plainToNormalized(curve, nan, 1, 9), 0.f) << curve;
  }
}
