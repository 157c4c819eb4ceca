// The multiply-add bound of the engine's work: a 64-tap double dot product
// over a sliding window, at the best SIMD level of the machine (Highway's
// dynamic dispatch), the loop the interpolation and the period search would
// be at the limit of.
#pragma once

#include <cstdint>

namespace vlbench {

/// Sum over p = 0..positions-1 of the 64-tap dot product of history + p and
/// kernel: 64 x positions multiply-adds. history holds positions + 63 values.
double dotProductSweep(const double* history, int64_t positions, const double* kernel);

/// The SIMD level the sweep runs at ("AVX2", "AVX3", ...).
const char* boundTargetName();

}  // namespace vlbench
