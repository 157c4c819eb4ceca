#pragma once
// Test signals for the effect tests: deterministic noise, sines, DC.

#include <cmath>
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

inline std::vector<float> sine(size_t n, double frequencyHz, double sampleRate, float amplitude = 0.5f) {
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

}  // namespace vltest
