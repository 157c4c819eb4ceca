/*
 * Converts between the 0..1 range that a host works with and a parameter's own units, one formula
 * per curve number. Both directions clamp their input before applying the curve and their result
 * after it, so rounding or an odd argument cannot push a value out of its range. No state is kept
 * between calls.
 */
#include "framework/ParameterInfo.h"

#include <cmath>

namespace {

// Clamps written so that a NaN lands on the lower bound instead of passing
// through every comparison.
float clampUnit(float x) { return x > 0.f ? (x < 1.f ? x : 1.f) : 0.f; }

float clampPlain(float p, float minimum, float maximum) {
  if (p > maximum) p = maximum;
  // Tested last, so the lower bound wins should minimum exceed maximum.
  if (!(p >= minimum)) p = minimum;
  return p;
}

// Truncating integer steps, with the remainder taking the dividend's sign so
// that negative values move toward zero, to a multiple of `step`.
float truncateToMultiple(float v, int32_t step) {
  const auto i = static_cast<int32_t>(v);
  return static_cast<float>(i - i % step);
}

}  // namespace

float normalizedToPlain(int32_t curve, float x, float minimum, float maximum) {
  x = clampUnit(x);
  const float range = maximum - minimum;
  float p;
  switch (curve) {
    case kCurveLinear:
      p = minimum + x * range;
      break;
    case kCurveLog:
      // Equal steps of x multiply p by equal factors: 20..20000 at x = 0.5 gives 20 * sqrt(1000),
      // about 632. Both bounds must be nonzero and of the same sign.
      p = minimum * std::exp(x * std::log(maximum / minimum));
      break;
    case kCurveSquare:
      p = minimum + range * x * x;
      break;
    case kCurveCube:
      p = minimum + range * x * x * x;
      break;
    case kCurveSteps:
      // The small offset lifts products that rounding left just below a whole number. At x = 1 the
      // floor lands one past the top (0..3 gives 4), which the final clamp brings back.
      p = std::floor(minimum + x * (range + 1.f) + 0.00001f);
      break;
    case kCurveSteps6:
      p = truncateToMultiple(std::floor(minimum + x * (range + 1.f) + 0.5f), 6);
      break;
    case kCurveOnOff:
      p = std::floor(minimum + x * range);
      break;
    case kCurveSteps12:
      p = truncateToMultiple(std::floor(minimum + x * (range + 1.f)), 12);
      break;
    case kCurveBipolarCube: {
      const float b = 2.f * x - 1.f;
      // For -12..12, x = 0.75 gives b = 0.5 and p = -12 + 24 * 0.5625 = 1.5, so the middle is
      // finely resolved.
      p = minimum + range * (0.5f * b * b * b + 0.5f);
      break;
    }
    default:
      p = 0.f;
      break;
  }
  return clampPlain(p, minimum, maximum);
}

float plainToNormalized(int32_t curve, float p, float minimum, float maximum) {
  p = clampPlain(p, minimum, maximum);
  const float range = maximum - minimum;
  float x;
  switch (curve) {
    case kCurveLinear:
    case kCurveOnOff:
      // Equal bounds make this 0/0; clampUnit turns the NaN into 0.
      x = (p - minimum) / range;
      break;
    case kCurveLog:
      x = std::log(p / minimum) / std::log(maximum / minimum);
      break;
    case kCurveSquare:
      x = std::sqrt((p - minimum) / range);
      break;
    case kCurveCube:
      x = std::cbrt((p - minimum) / range);
      break;
    case kCurveSteps:
    case kCurveSteps6:
    case kCurveSteps12:
      // Gives the lower edge of the value's bin: 3 in 0..3 becomes 0.75, not 1, and kCurveSteps
      // maps that back to 3.
      x = (p - minimum) / (range + 1.f);
      break;
    case kCurveBipolarCube: {
      const float l = 2.f * (p - minimum) / range - 1.f;
      x = 0.5f + 0.5f * (l < 0.f ? -1.f : 1.f) * std::cbrt(std::fabs(l));
      break;
    }
    default:
      x = 0.f;
      break;
  }
  return clampUnit(x);
}
