/*
 * Turns a smoothing time into a recursion coefficient and filters blocks in place, carrying the
 * last output into the next block.
 */
#include "dsp/OnePoleSmoother.h"

#include <cmath>

double OnePoleSmoother::coefficientFor(double sampleRate, double ms) noexcept {
    // Without this case a positive sample rate would give 1 here; with 0 the recursion holds its
    // state whatever the input.
    if (ms == 0.0) return 0.0;
    // For 48000 Hz and 10 ms this is 1 - e^(-2 / 480), about 0.00416.
    return 1.0 - std::exp(-2.0 / (sampleRate * ms * 0.001));
}

void OnePoleSmoother::process(double* buffer, int32_t frames) noexcept {
    const double c = coefficient;
    double y = state;
    for (int32_t i = 0; i < frames; ++i) {
        y += (buffer[i] - y) * c;
        buffer[i] = y;
    }
    state = y;
}

void OnePoleSmoother::processThree(OnePoleSmoother (&smoothers)[3], double* const buffers[3],
                                   int32_t frames) noexcept {
    const double c0 = smoothers[0].coefficient;
    const double c1 = smoothers[1].coefficient;
    const double c2 = smoothers[2].coefficient;
    double y0 = smoothers[0].state;
    double y1 = smoothers[1].state;
    double y2 = smoothers[2].state;
    double* const b0 = buffers[0];
    double* const b1 = buffers[1];
    double* const b2 = buffers[2];
    for (int32_t i = 0; i < frames; ++i) {
        y0 += (b0[i] - y0) * c0;
        y1 += (b1[i] - y1) * c1;
        y2 += (b2[i] - y2) * c2;
        b0[i] = y0;
        b1[i] = y1;
        b2[i] = y2;
    }
    // Each smoother's next block may go through either process function, since both leave the last
    // output in state.
    smoothers[0].state = y0;
    smoothers[1].state = y1;
    smoothers[2].state = y2;
}
