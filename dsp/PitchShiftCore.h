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

/// Two-channel windowed-sinc kernel sum of the core: acc_ch = sum over
/// t = 0..63 of history_ch[t] * table[t * stride], where history_ch[t] is the
/// frame t read steps back (contiguous, newest first) and table points at the
/// kernel's start entry. Each strided table entry is loaded once for both
/// channels, and the sum runs in partial sums (reordered, nothing else
/// changes): with GCC or clang in two-lane vectors of the compilers' generic
/// vector extension, which maps onto SSE2 or wider units, elsewhere in four
/// scalar partial sums per channel.
inline void sincInterpolate(const double* table, int32_t stride, const double* history0,
                            const double* history1, double& acc0, double& acc1) {
#if defined(__GNUC__)
    typedef double Pair __attribute__((vector_size(16)));
    Pair a0 = {0.0, 0.0}, a1 = {0.0, 0.0}, b0 = {0.0, 0.0}, b1 = {0.0, 0.0};
    const double* k = table;
    for (int32_t t = 0; t < 64; t += 4, k += 4 * stride) {
        const Pair k01 = {k[0], k[stride]};
        const Pair k23 = {k[2 * stride], k[3 * stride]};
        Pair x01, x23, y01, y23;
        __builtin_memcpy(&x01, history0 + t, sizeof x01);
        __builtin_memcpy(&x23, history0 + t + 2, sizeof x23);
        __builtin_memcpy(&y01, history1 + t, sizeof y01);
        __builtin_memcpy(&y23, history1 + t + 2, sizeof y23);
        a0 += x01 * k01;
        a1 += x23 * k23;
        b0 += y01 * k01;
        b1 += y23 * k23;
    }
    acc0 = (a0[0] + a1[0]) + (a0[1] + a1[1]);
    acc1 = (b0[0] + b1[0]) + (b0[1] + b1[1]);
#else
    double a0 = 0.0, a1 = 0.0, a2 = 0.0, a3 = 0.0;
    double b0 = 0.0, b1 = 0.0, b2 = 0.0, b3 = 0.0;
    const double* k = table;
    for (int32_t t = 0; t < 64; t += 4, k += 4 * stride) {
        const double k0 = k[0];
        const double k1 = k[stride];
        const double k2 = k[2 * stride];
        const double k3 = k[3 * stride];
        a0 += history0[t] * k0;
        a1 += history0[t + 1] * k1;
        a2 += history0[t + 2] * k2;
        a3 += history0[t + 3] * k3;
        b0 += history1[t] * k0;
        b1 += history1[t + 1] * k1;
        b2 += history1[t + 2] * k2;
        b3 += history1[t + 3] * k3;
    }
    acc0 = (a0 + a2) + (a1 + a3);
    acc1 = (b0 + b2) + (b1 + b3);
#endif
}
