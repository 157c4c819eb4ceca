#pragma once
// The pitch-shift core's heavy loops, compiled once per SIMD level with
// Google Highway and chosen at run time: AVX-512, AVX2, SSE4, or
// Highway's portable 128-bit code (SSE2 on any x86-64). The choice is made
// once, on the first engine's construction, from what the processor reports.
//
// The period-search updates work lane by lane over the lags: each sum gets
// exactly the operations, in the order, of the one-lag-at-a-time update, so
// every level gives the same sums bit for bit (no fused multiply-add). The
// interpolation's dot product sums its 64 terms in partial sums whose order
// depends on the vector width; levels differ there only by the rounding of
// that reordering.

#include <cstdint>

struct ShifterKernels {
    /// Name of the SIMD level ("AVX2", "AVX3", "SSE4", "EMU128").
    const char* target;

    /// Old search, one sample: corr[j] += s lagged[j] - leaving[j] hq.
    void (*periodOld)(double* corr, const double* lagged, const double* leaving, double s, double hq,
                      int32_t lags);
    /// New search, one sample: energy[j] += s s - far[j]^2 and
    /// cross[j] += lagged[j] (s - far[j]).
    void (*periodNew)(double* energy, double* cross, const double* lagged, const double* far, double s,
                      int32_t lags);
    /// Old search, four samples in order (arrays of four).
    void (*periodOldQuad)(double* corr, const double* const lagged[4], const double* const leaving[4],
                          const double s[4], const double hq[4], int32_t lags);
    /// New search, four samples in order (arrays of four).
    void (*periodNewQuad)(double* energy, double* cross, const double* const lagged[4], const double* const far[4],
                          const double s[4], int32_t lags);
    /// The 64-tap kernel sum on two channels: acc[ch] = sum over t of
    /// history_ch[t] row[t]; row is 64-byte aligned.
    void (*sincDot)(const double* row, const double* history0, const double* history1, double acc[2]);
    /// The same on one channel.
    void (*sincDotMono)(const double* row, const double* history0, double* acc);
};

/// The kernels of the best level this processor runs (chosen on first use).
const ShifterKernels& bestShifterKernels();

/// The kernels of every level this build holds that this processor runs,
/// best first (for tests that compare the levels).
int32_t availableShifterKernels(const ShifterKernels* out[], int32_t capacity);
