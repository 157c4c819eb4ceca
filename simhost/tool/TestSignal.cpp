/*
 * Computes each frame from its time t = i / r, apart from the noise, whose generators carry state
 * from sample to sample. Chord and burst gain are worked out once per frame and shared by the
 * channels, so only the noise differs between them.
 */
#include "simhost/tool/TestSignal.h"

#include <algorithm>
#include <cmath>

namespace vltool {

std::vector<std::vector<float>> makeTestSignal(int32_t rate, int32_t channels)
{
    const double r = static_cast<double>(rate);
    const size_t frames = static_cast<size_t>(std::llround(kTestSignalSeconds * r));
    const double pi = 3.14159265358979323846;
    const double chordHz[3] = {220.0, 277.1826309768721, 329.6275569128699};
    const double burstSeconds = 0.08;

    std::vector<std::vector<float>> out(static_cast<size_t>(channels), std::vector<float>(frames));
    // The seeds must not be zero: the shifts and xors below would keep a zero state at zero for
    // good.
    uint32_t noiseState[2] = {0x12345678u, 0x9E3779B9u};
    for (size_t i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / r;
        const double inSecond = t - std::floor(t);
        // Raised-cosine swell over each second, never quite silent.
        const double swell = 0.2 + 0.8 * 0.5 * (1.0 - std::cos(2.0 * pi * inSecond));
        double chord = 0.0;
        for (double hz : chordHz)
            chord += std::sin(2.0 * pi * hz * t);
        // Three sines at 0.18 stay within 0.54; with the burst's 0.25 the sum cannot pass 0.79.
        chord *= 0.18 * swell;
        // Noise bursts with a 5 ms fade at both ends, so they do not click.
        double burstGain = 0.0;
        if (inSecond < burstSeconds) {
            const double fade = 0.005;
            // At 2.5 ms into the burst this gives 0.25 * 0.0025 / 0.005 = 0.125.
            burstGain = 0.25 * std::min(1.0, std::min(inSecond, burstSeconds - inSecond) / fade);
        }
        for (size_t c = 0; c < out.size(); ++c) {
            uint32_t& x = noiseState[c % 2];
            x ^= x << 13;
            x ^= x >> 17;
            x ^= x << 5;
            const double noise = static_cast<double>(x) / 2147483648.0 - 1.0;
            out[c][i] = static_cast<float>(chord + burstGain * noise);
        }
    }
    return out;
}

} // namespace vltool
