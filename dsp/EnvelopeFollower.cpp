/*
 * Turns a block of samples, in place, into a control signal: magnitude, low-pass, separate rise
 * and fall smoothing, then threshold and gain. design fills the coefficients that process reads
 * but leaves the running state alone, so new settings continue from the present level. Until
 * design has run, the zero coefficients give zero output.
 */
#include "dsp/EnvelopeFollower.h"

#include <algorithm>
#include <cmath>

#include "dsp/OnePoleSmoother.h"

namespace {
constexpr double kPi = 3.14159265358979323846;
}

void EnvelopeFollower::design(double sampleRate, const Settings& settings) noexcept {
    // The corner stays below Nyquist so that the design remains stable at
    // low sample rates.
    const double cornerHz = std::min(settings.lowPassHz, 0.45 * sampleRate);
    const double w = 2.0 * kPi * cornerHz / sampleRate;
    const double alpha = std::sin(w) / std::sqrt(8.0);
    const double c = std::cos(w);
    const double norm = 1.0 + alpha;
    // The three numerators sum to 2(1 - c) / norm, as does 1 + a1 + a2, so a constant magnitude
    // passes at gain 1.
    filter[0] = 0.5 * (1.0 - c) / norm;
    filter[1] = (1.0 - c) / norm;
    filter[2] = 0.5 * (1.0 - c) / norm;
    filter[3] = -2.0 * c / norm;
    filter[4] = (1.0 - alpha) / norm;

    attack = OnePoleSmoother::coefficientFor(sampleRate, settings.attackMs);
    release = OnePoleSmoother::coefficientFor(sampleRate, settings.releaseMs);
    threshold = std::pow(10.0, settings.thresholdDb * 0.05);
    scale = std::pow(10.0, settings.scaleDb * 0.05);
}

void EnvelopeFollower::reset() noexcept {
    for (double& s : state) s = 0.0;
    level = 0.0;
}

void EnvelopeFollower::process(double* buffer, int32_t frames) noexcept {
    const double b0 = filter[0];
    const double b1 = filter[1];
    const double b2 = filter[2];
    const double a1 = filter[3];
    const double a2 = filter[4];
    double x1 = state[0];
    double x2 = state[1];
    double y1 = state[2];
    double y2 = state[3];
    double l = level;

    for (int32_t i = 0; i < frames; ++i) {
        const double m = std::fabs(buffer[i]);
        const double y = b0 * m + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1;
        x1 = m;
        y2 = y1;
        y1 = y;
        // With l = 0.5, y = 1 and attack = 0.1, the level becomes 0.55.
        l += (y - l) * (y > l ? attack : release);
        const double above = l - threshold;
        buffer[i] = scale * (above > 0.0 ? above : 0.0);
    }

    // Carried into the next call, so splitting a signal into blocks doesn't change the output.
    state[0] = x1;
    state[1] = x2;
    state[2] = y1;
    state[3] = y2;
    level = l;
}
