// Shared pieces of the end-to-end tests: the module loaded through its
// exported entry points, signal makers and measurements.
#pragma once

#include "HostEnv.h"
#include "simhost/SimHost.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace hosttest {

constexpr OSType kRTMN = simhost::fourCC("RTMN");
constexpr OSType kRTST = simhost::fourCC("RTST");
constexpr OSType kPluginChunk = simhost::fourCC("TwVb");
constexpr OSType kCompleteControls = simhost::fourCC("elck");
constexpr int32_t kLatency = 288;
constexpr int32_t kMin = INT32_MIN;
constexpr int32_t kMax = INT32_MAX;

// Host controls (parameter number + 1).
constexpr int32_t kBypassControl = 1;
constexpr int32_t kShiftControl = 2;
constexpr int32_t kWetDryControl = 3;
constexpr int32_t kDelayControl = 4;
constexpr int32_t kFreqControl = 7;
constexpr int32_t kQControl = 8;
constexpr int32_t kModeControl = 9;
constexpr int32_t kLFO1ToWetControl = 14;   // kMod11
constexpr int32_t kEnvToWetControl = 41;    // kMod41
constexpr int32_t kWetDry2Control = 52;     // kWetDry_b
constexpr int32_t kSync1Control = 100;
constexpr int32_t kEnvSourceControl = 120;
constexpr int32_t kStereoModeControl = 124;
constexpr int32_t kGainPointControl = 131;
constexpr int32_t kPresetSequenceControl = 132;

/// A module loaded and opened with 73, host environment in its start state.
class ModuleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        HostEnv_Reset();
        simhost::Transport::reset();
        module = std::make_unique<simhost::Module>(VIBROLUNE_MODULE_PATH);
        ASSERT_EQ(module->open(73), 0);
    }
    void TearDown() override { module.reset(); }

    std::unique_ptr<simhost::Instance> make(OSType type, int32_t rate = 44100)
    {
        return module->instantiate(type, rate);
    }

    std::unique_ptr<simhost::Module> module;
};

inline std::vector<float> sine(size_t n, double hz, double rate = 44100.0, double amplitude = 0.5)
{
    std::vector<float> s(n);
    for (size_t i = 0; i < n; ++i)
        s[i] = static_cast<float>(amplitude * std::sin(2.0 * M_PI * hz * static_cast<double>(i) / rate));
    return s;
}

/// Deterministic noise in -amplitude..amplitude.
inline std::vector<float> noise(size_t n, uint32_t seed, double amplitude = 0.5)
{
    std::vector<float> s(n);
    uint32_t x = seed ? seed : 1;
    for (size_t i = 0; i < n; ++i) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        s[i] = static_cast<float>(amplitude * (static_cast<double>(x) / 2147483648.0 - 1.0));
    }
    return s;
}

/// First index where out differs from in delayed by delay samples (zeros
/// before), or -1 when every sample matches exactly.
inline long firstMismatchDelayed(const std::vector<float>& in, const std::vector<float>& out, size_t delay)
{
    for (size_t i = 0; i < out.size(); ++i) {
        const float expected = i < delay ? 0.0f : in[i - delay];
        if (out[i] != expected)
            return static_cast<long>(i);
    }
    return -1;
}

/// Power of the signal at frequency hz (Goertzel), over [from, to).
inline double powerAt(const std::vector<float>& s, size_t from, size_t to, double hz, double rate = 44100.0)
{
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

/// Sets both engines' wet/dry to 0: the output is the input delayed by the
/// latency.
inline void makeDry(simhost::Instance& instance)
{
    instance.setValue(kWetDryControl, kMin);
    instance.setValue(kWetDry2Control, kMin);
}

/// The text of the plug-in chunk's payload (inflated when packed).
std::string chunkText(const std::vector<unsigned char>& record);
/// A chunk record (header as saved in base, payload replaced) holding text
/// as plain JSON with its NUL.
std::vector<unsigned char> plainChunk(const std::vector<unsigned char>& base, const std::string& text);
/// The number written after "key": in the text, starting at from.
double numberAfter(const std::string& text, const std::string& key, size_t from = 0);

} // namespace hosttest
