// What the effect costs a host: 48 kHz stereo rendered in 512-frame blocks
// through the module's entry points, as `vibrolune-host render` drives it.
// The counter "x_realtime" is seconds of audio per second of work (shown as a
// rate, "/s"): 100 means the effect runs a hundred times faster than it plays. Cases: the default
// settings, then each pitch-shift mode with both engines (M+S), the 48 dB
// filter, the modern delay with feedback and the LFOs moving the pitch, the
// heaviest load one instance can carry.
//
//   build/bench/tool/bench_tool [--benchmark_filter=mode]
#include "simhost/SimHost.h"
#include "simhost/tool/Console.h"
#include "simhost/tool/Parameters.h"
#include "simhost/tool/TestSignal.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int32_t kRate = 48000;
constexpr int32_t kBlock = 512;

const char* const kModeNames[10] = {"Sync Fwd New",  "Sync Rev New", "Sync Fwd Old",  "Sync Rev Old",
                                    "Async Fwd",     "Async Rev",    "Async Fwd Geo", "Async Rev Geo",
                                    "SemiSynch Fwd", "SemiSynch Rev"};

void set(simhost::Instance& instance, const std::string& name, const std::string& value)
{
    const vltool::Parameters parameters(instance);
    const int32_t control = parameters.find(name);
    instance.setValue(control, parameters.controlValue(control, vltool::Setting{name, value, false}));
}

void renderSpeed(benchmark::State& state, int mode)
{
    vltool::ModuleStderrFilter quiet; // the module's per-block transport line
    simhost::Module module(VIBROLUNE_MODULE_PATH);
    if (module.open(kPlugInInterfaceNumber) != 0) {
        state.SkipWithError("the module did not open");
        return;
    }
    simhost::Transport::reset(kRate);
    auto instance = module.instantiate(simhost::fourCC("RTST"), kRate);
    if (mode >= 0) {
        for (const char* suffix : {"", "_b"}) {
            const std::string s = suffix;
            set(*instance, "kMode" + s, std::to_string(mode));
            set(*instance, "kPitchShift" + s, s.empty() ? "58" : "-42");
            set(*instance, "kFiltType" + s, "2"); // 48 dB low-pass
            set(*instance, "kFreq" + s, "3000");
            set(*instance, "kDelayMode" + s, "2"); // modern
            set(*instance, "kDelay" + s, "180");
            set(*instance, "kFeedback" + s, "45");
            set(*instance, "kMod12" + s, "30"); // LFO 1 on the pitch
        }
        set(*instance, "kStereoMode", "2"); // M+S: both engines
        state.SetLabel(kModeNames[mode]);
    } else {
        state.SetLabel("default settings");
    }

    const auto signal = vltool::makeTestSignal(kRate, 2);
    std::vector<std::vector<float>> in(3, std::vector<float>(kBlock, 0.0f));
    std::vector<std::vector<float>> out(2, std::vector<float>(kBlock, 0.0f));
    float* inPtr[3] = {in[0].data(), in[1].data(), in[2].data()};
    float* outPtr[2] = {out[0].data(), out[1].data()};
    simhost::Transport::setPlaying(true);
    size_t pos = 0;
    for (auto _ : state) {
        // The host's own work per block, a copy into its buffers, is timed too.
        if (pos + kBlock > signal[0].size())
            pos = 0;
        for (size_t c = 0; c < 2; ++c)
            std::copy(signal[c].begin() + static_cast<long>(pos),
                      signal[c].begin() + static_cast<long>(pos + kBlock), in[c].begin());
        pos += kBlock;
        instance->render(inPtr, outPtr, kBlock);
        benchmark::DoNotOptimize(out[0][kBlock - 1]);
    }
    state.counters["x_realtime"] = benchmark::Counter(static_cast<double>(kBlock) / kRate,
                                                      benchmark::Counter::kIsIterationInvariantRate);
}

void registerAll()
{
    benchmark::RegisterBenchmark("Render/default", renderSpeed, -1)->Unit(benchmark::kMicrosecond);
    for (int mode = 0; mode < 10; ++mode)
        benchmark::RegisterBenchmark(("Render/mode" + std::to_string(mode)).c_str(), renderSpeed, mode)
            ->Unit(benchmark::kMicrosecond);
}

const int registered = (registerAll(), 0);

} // namespace
