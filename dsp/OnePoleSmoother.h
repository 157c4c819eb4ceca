#pragma once
// OnePoleSmoother: the one-pole low-pass y += (x - y) c that smooths each
// LFO's table reads, and the coefficient for a smoothing time that the
// envelope follower's attack and release use too.
//
// Lifecycle, as for every DSP unit here: construction holds nothing but two
// numbers; reset() zeroes the state; process is noexcept and allocates
// nothing. setTime runs on the thread that applies the effect's settings,
// everything else on the audio thread.

#include <cstdint>

class OnePoleSmoother {
public:
    /// Coefficient 1 - e^(-2 / (sampleRate x ms x 0.001)), which reaches
    /// about 86 % of a step in `ms` milliseconds; 0 for 0 ms.
    static double coefficientFor(double sampleRate, double ms) noexcept;

    /// Smoothing time `ms` at `sampleRate` (coefficientFor).
    void setTime(double sampleRate, double ms) noexcept { coefficient = coefficientFor(sampleRate, ms); }
    /// Clears the state.
    void reset() noexcept { state = 0.0; }
    /// Replaces each of the `frames` targets in `buffer` by the smoothed value:
    /// state += (target - state) x coefficient, then the sample is the state.
    void process(double* buffer, int32_t frames) noexcept;
    /// smoothers[k].process(buffers[k], frames) for k = 0, 1, 2, the three
    /// independent recursions interleaved so that their latencies overlap.
    static void processThree(OnePoleSmoother (&smoothers)[3], double* const buffers[3], int32_t frames) noexcept;

private:
    friend struct OnePoleSmootherProbe;

    double state = 0.0;
    double coefficient = 0.0;
};
