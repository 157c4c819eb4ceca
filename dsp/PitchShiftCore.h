#pragma once

#include <cstdint>

// Helpers of the pitch-shift core, whose per-sample operations are members of
// `Shifter` (dsp/Shifter.h) and are defined in PitchShiftCore.cpp.

/// Modified Bessel function of the first kind, order 0, by the polynomial
/// approximations of Abramowitz and Stegun, Handbook of Mathematical
/// Functions, 9.8.1 (|x| < 3.75, error below 1.6e-7 relative) and 9.8.2
/// (|x| >= 3.75, e^|x| / sqrt|x| times a polynomial in 3.75/|x|).
double besselI0(double x);

/// Kaiser window of shape beta over the 16384 entries of the sinc table:
/// I0(beta * sqrt(1 - ((index - 8191.5) / 8191.5)^2)) / I0(beta). It is 1/I0(beta)
/// at both ends.
double kaiserWindow(double beta, int32_t index);
