// The module fixture of the end-to-end tests: the built module loaded
// through its exported entry points by the simulated host, its controls'
// numbers, and the plug-in chunk's text. A program that uses it links
// `simhost`.
#pragma once

#include "HostEnv.h"
#include "simhost/SimHost.h"
#include "support/ChunkText.h"
#include "support/Signals.h"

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

using vltest::firstMismatchDelayed;
using vltest::noise;
using vltest::powerAt;
using vltest::sine;

/// Sets both engines' wet/dry to 0: the output is the input delayed by the
/// latency.
inline void makeDry(simhost::Instance& instance)
{
    instance.setValue(kWetDryControl, kMin);
    instance.setValue(kWetDry2Control, kMin);
}

using vltest::chunkText;
using vltest::numberAfter;
using vltest::plainChunk;

} // namespace hosttest
