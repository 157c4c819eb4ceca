#include "dsp/OnePoleSmoother.h"

#include <cmath>

double OnePoleSmoother::coefficientFor(double sampleRate, double ms) noexcept {
    if (ms == 0.0) return 0.0;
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
