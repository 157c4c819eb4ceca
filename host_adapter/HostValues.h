// Conversion between the effect's normalised parameter values (floats 0..1)
// and the host library's control values (signed 32-bit, the whole range).
// Pure arithmetic: safe on the audio thread, allocates nothing.
#pragma once

#include <cstdint>

/// Maps v from [minimum, maximum] onto -2^31..2^31-1. Values outside the range
/// are clamped into it and NaN counts as the range's lower end.
int32_t normalizedToHost(float v, float minimum, float maximum);

/// Maps a host control value back onto [minimum, maximum] (single precision).
float hostToNormalized(int32_t h, float minimum, float maximum);

/// Automation scaling for 5-step parameters: the effect puts its five plain
/// values at 0, 0.2 .. 0.8 while the host spreads five steps over its range.
constexpr float kFiveStepToHost = 1.25f;
constexpr float kFiveStepFromHost = 0.8f;
constexpr int kScaledStepCount = 5;
