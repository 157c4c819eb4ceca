// Parameter records and the curves between normalised and plain values.
#pragma once

#include <cstdint>

/// Curve numbers of ParameterInfo::curve. Normalised values are 0..1; plain
/// values lie in the record's minimum..maximum.
enum ParameterCurve : int32_t {
  kCurveLinear = 0,       ///< min + x(max - min)
  kCurveLog = 1,          ///< min (max/min)^x
  kCurveSquare = 2,       ///< min + (max - min) x^2
  kCurveCube = 3,         ///< min + (max - min) x^3
  kCurveSteps = 4,        ///< integers, max - min + 1 equal bins
  kCurveSteps6 = 5,       ///< nearest integer, truncated to a multiple of 6
  kCurveOnOff = 6,        ///< floor(min + x(max - min))
  kCurveSteps12 = 7,      ///< integer bins, truncated to a multiple of 12
  kCurveBipolarCube = 8,  ///< cube around the middle of the range
};

/// One parameter's description and current value (84 bytes, field order fixed).
struct ParameterInfo {
  char name[32];     ///< display name
  char label[32];    ///< unit label; "Hz", "dB" and "%" select special value texts
  float plainValue;  ///< value in the parameter's units (the default in a static table)
  float minimum;
  float maximum;
  int32_t curve;     ///< ParameterCurve
  float value;       ///< normalised value
};

static_assert(sizeof(ParameterInfo) == 84, "ParameterInfo is an 84-byte record");

/// Plain value of normalised `x` along `curve`: x clamped to 0..1, the curve
/// applied, the result clamped to at most `maximum`, then to at least
/// `minimum`. An unknown curve gives 0 clamped into the range.
float normalizedToPlain(int32_t curve, float x, float minimum, float maximum);

/// Normalised value of plain `p` along `curve`: p clamped to at most
/// `maximum`, then to at least `minimum`, the inverse applied, the result
/// clamped to 0..1. An unknown curve gives 0.
float plainToNormalized(int32_t curve, float p, float minimum, float maximum);
