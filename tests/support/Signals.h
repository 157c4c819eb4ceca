#pragma once
// Test signals and the measurements made on them: deterministic noise, sines,
// the delayed-copy comparison, zero-crossing frequency and the power at one
// frequency.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace vltest {

/// Uniform noise in -amplitude..amplitude from a fixed-seed LCG.
inline std::vector<float> noise(size_t n, uint32_t seed, float amplitude = 0.5f) {
    std::vector<float> out(n);
    uint32_t s = seed;
    for (auto& v : out) {
        s = s * 1664525u + 1013904223u;
        v = amplitude * (static_cast<float>(s >> 8) / 8388608.0f - 1.0f);
    }
    return out;
}

inline std::vector<float> sine(size_t n, double frequencyHz, double sampleRate = 44100.0,
                               float amplitude = 0.5f) {
    std::vector<float> out(n);
    for (size_t i = 0; i < n; ++i)
        out[i] = amplitude * static_cast<float>(std::sin(2.0 * M_PI * frequencyHz * static_cast<double>(i) / sampleRate));
    return out;
}

/// Frequency of a signal from its rising zero crossings (linear interpolation
/// between the samples around each crossing), over samples from..to.
inline double zeroCrossingFrequency(const std::vector<float>& x, size_t from, size_t to, double sampleRate) {
    double first = -1.0, last = -1.0;
    int crossings = 0;
    for (size_t i = from + 1; i < to; ++i) {
        if (x[i - 1] < 0.0f && x[i] >= 0.0f) {
            const double t = static_cast<double>(i - 1) + x[i - 1] / static_cast<double>(x[i - 1] - x[i]);
            if (first < 0.0) first = t;
            else ++crossings;
            last = t;
        }
    }
    if (crossings == 0) return 0.0;
    return sampleRate * crossings / (last - first);
}

/// First index where out differs from in delayed by delay samples (zeros
/// before), or -1 when every sample matches exactly.
inline long firstMismatchDelayed(const std::vector<float>& in, const std::vector<float>& out, size_t delay) {
    for (size_t i = 0; i < out.size(); ++i) {
        const float expected = i < delay ? 0.0f : in[i - delay];
        if (out[i] != expected) return static_cast<long>(i);
    }
    return -1;
}

/// Power of the signal at frequency hz (Goertzel), over [from, to).
inline double powerAt(const std::vector<float>& s, size_t from, size_t to, double hz, double rate = 44100.0) {
    const double w = 2.0 * M_PI * hz / rate;
    const double c = 2.0 * std::cos(w);
    double s1 = 0.0, s2 = 0.0;
    for (size_t i = from; i < to; ++i) {
        const double s0 = s[i] + c * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    return s1 * s1 + s2 * s2 - c * s1 * s2;
}

}  // namespace vltest
