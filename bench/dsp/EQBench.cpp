// EQ as the engine drives it, for each band type and order: per sample
// setQ, setFrequency, update (true every 128 samples), processSample.
// "static" keeps the settings (no redesign); "swept" moves the frequency
// every sample, so a redesign runs every 128 samples and the ramp never
// ends. Reports samples per second and the multiple of real time at 48 kHz
// (one channel).
#include "dsp/EQ.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

constexpr int kBlock = 4096;

void eqProcess(benchmark::State& state)
{
    const auto type = static_cast<int32_t>(state.range(0));
    const auto order = static_cast<int32_t>(state.range(1));
    const bool swept = state.range(2) != 0;
    EQ eq;
    eq.setSampleRate(48000.0f);
    eq.setType(type);
    eq.setOrder(order);
    eq.setBypass(0);
    std::vector<double> input(kBlock);
    std::vector<float> frequency(kBlock);
    for (int n = 0; n < kBlock; ++n) {
        input[n] = std::sin(0.01 * n) + 0.3 * std::sin(0.37 * n);
        frequency[n] = swept ? static_cast<float>(20.0 * std::pow(1100.0, 0.5 + 0.4 * std::sin(0.003 * n))) : 1000.0f;
    }
    int32_t counter = 0;
    double sink = 0.0;
    for (auto _ : state) {
        for (int n = 0; n < kBlock; ++n) {
            eq.setQ(2.0f);
            eq.setFrequency(frequency[n]);
            eq.update((counter++ & 127) == 0);
            double x = input[n];
            eq.processSample(x);
            sink += x;
        }
        benchmark::DoNotOptimize(sink);
    }
    const double samples = static_cast<double>(state.iterations()) * kBlock;
    state.counters["samples/s"] = benchmark::Counter(samples, benchmark::Counter::kIsRate);
    state.counters["x_realtime_48k"] = benchmark::Counter(samples / 48000.0, benchmark::Counter::kIsRate);
}

}  // namespace

// type: 1 high-pass, 4 notch, 6 low-pass, 7 band-pass; order 2, 4, 8; swept 0/1.
BENCHMARK(eqProcess)
    ->ArgNames({"type", "order", "swept"})
    ->ArgsProduct({{kEQHighPass, kEQNotch, kEQLowPass, kEQBandPass}, {2, 4, 8}, {0, 1}});
