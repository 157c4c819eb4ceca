// Speed of the pitch-shift engine: the whole block process in each of the ten
// mode combinations, mono and stereo, in 512-sample blocks at 48 kHz, and its
// two heavy loops alone (the 64-tap two-channel interpolation and the
// period-search update). Each figure is also given as a ratio to the reference
// dot product (bench_reference.cpp) doing the same number of multiply-adds:
//   vsRef = time per sample / (multiply-adds per sample x reference time per
//   multiply-add), so 1.0 means the reference kernel's speed.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "dsp/PitchShiftCore.h"
#include "dsp/Shifter.h"
#include "dsp/ShifterKernels.h"
#include "support/DSPProbes.h"

double referenceNanosecondsPerMultiplyAdd(int32_t length);

namespace {

constexpr int32_t kBlock = 512;
constexpr double kRate = 48000.0;

struct Mode {
    const char* name;
    uint8_t oldSearch, reverse, sync, geo, semi, extraRange;
};

const Mode kModes[] = {
    {"SyncFwdNew", 0, 0, 1, 0, 0, 0},   {"SyncRevNew", 0, 1, 1, 0, 0, 0},
    {"SyncFwdOld", 1, 0, 1, 0, 0, 0},   {"SyncRevOld", 1, 1, 1, 0, 0, 0},
    {"AsyncFwd", 0, 0, 0, 0, 0, 0},     {"AsyncRev", 0, 1, 0, 0, 0, 0},
    {"AsyncFwdGeo", 0, 0, 0, 1, 0, 0},  {"AsyncRevGeo", 0, 1, 0, 1, 0, 0},
    {"SemiFwd", 0, 0, 1, 0, 1, 0},      {"SemiRev", 0, 1, 1, 0, 1, 0},
    // The heaviest: the new search over lags 512..1023.
    {"SyncFwdNewExtra", 0, 0, 1, 0, 0, 1},
};
constexpr int kModeCount = sizeof kModes / sizeof kModes[0];

// On a shared machine the least disturbed of several repetitions is the
// figure to read (run with --benchmark_repetitions=N): "min" gives the best
// time and ratio, "max" the best throughput.
double minOf(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }
double maxOf(const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); }

// A counter that shows elapsed time divided by (value), i.e. a ratio when the
// value is a time in seconds.
benchmark::Counter ratioToTime(double seconds) {
    return benchmark::Counter(seconds, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void setThroughput(benchmark::State& state, double samples) {
    state.counters["samples/s"] = benchmark::Counter(samples, benchmark::Counter::kIsRate);
    state.counters["xRealtime48k"] = benchmark::Counter(samples / kRate, benchmark::Counter::kIsRate);
}

std::vector<double> noise(size_t frames, uint32_t seed) {
    std::vector<double> v(frames);
    for (double& x : v) {
        seed = seed * 1664525u + 1013904223u;
        x = ((seed >> 8) * (1.0 / 8388608.0) - 1.0) * 0.5;
    }
    return v;
}

}  // namespace

// Shifter::process, one 512-sample block per iteration. Settings: ratio 1.5,
// Lagrange delay of 0.25 s with saturated feedback, 48 dB low-pass in the
// loop, effects mix 0.5, wet share 0.7.
static void BM_ShifterProcess(benchmark::State& state) {
    const Mode& m = kModes[state.range(0)];
    const bool stereo = state.range(1) != 0;
    state.SetLabel(std::string(m.name) + (stereo ? "/stereo" : "/mono"));

    auto s = std::make_unique<Shifter>();
    s->reset(static_cast<int32_t>(kRate));
    s->setModeFlags(m.oldSearch, m.reverse, m.sync, m.geo, m.semi);
    s->setExtraRange(m.extraRange);
    s->setDelayMode(2);
    s->setFilter(6, 8);
    s->setTopology(1, 1, 4);
    s->setCharacter(0.1, 1.0, 100.0 / kRate);

    const std::vector<double> pitch(kBlock, 0.5 * std::log2(1.5)), wet(kBlock, 0.7),
        delay(kBlock, 0.25), feedback(kBlock, 0.8), frequency(kBlock, 0.7), q(kBlock, 0.3),
        gain(kBlock, 0.5), smoothing(kBlock, 0.3), mix(kBlock, 0.5);
    const std::vector<double> source0 = noise(kBlock * 64, 1), source1 = noise(kBlock * 64, 2);
    const ShifterControls controls = {wet.data(),       pitch.data(), delay.data(),     feedback.data(),
                                      frequency.data(), q.data(),     gain.data(),      smoothing.data(),
                                      mix.data()};
    std::vector<double> left(kBlock), right(kBlock);
    size_t at = 0;
    for (auto _ : state) {
        std::copy(source0.begin() + at, source0.begin() + at + kBlock, left.begin());
        std::copy(source1.begin() + at, source1.begin() + at + kBlock, right.begin());
        at = (at + kBlock) % source0.size();
        double* channels[2] = {left.data(), stereo ? right.data() : nullptr};
        s->process(channels, kBlock, controls);
        benchmark::DoNotOptimize(left.data());
        benchmark::ClobberMemory();
    }
    const double samples = static_cast<double>(state.iterations()) * kBlock;
    setThroughput(state, samples);
    // Multiply-adds per sample of the engine's work (two channels are
    // processed in mono too): interpolation 64 x 2, period search 2 per lag,
    // four biquads of 5 per channel, the 8-tap Lagrange read per channel.
    const double macs = 128.0 + (m.sync ? 2.0 * ShifterProbe(*s).quarterWindow : 0.0) + 40.0 + 16.0;
    state.counters["MACs/sample"] = macs;
    state.counters["vsRef"] = ratioToTime(samples * macs * referenceNanosecondsPerMultiplyAdd(64) * 1e-9);
}
BENCHMARK(BM_ShifterProcess)
    ->ComputeStatistics("min", minOf)
    ->ComputeStatistics("max", maxOf)
    ->ArgsProduct({benchmark::CreateDenseRange(0, kModeCount - 1, 1), {0, 1}})
    ->ArgNames({"mode", "stereo"});

// The two-channel 64-tap interpolation alone over kernel rows laid out
// contiguously, as the engine keeps them for a held ratio, alternating
// between two rows as the fraction does at ratio 1.5.
static void BM_Interpolation(benchmark::State& state) {
    const ShifterKernels& kernels = bestShifterKernels();
    state.SetLabel(kernels.target);
    const std::vector<double> h = noise(256, 3);
    alignas(64) double rows[2][64];
    const std::vector<double> r = noise(128, 5);
    std::copy(r.begin(), r.end(), &rows[0][0]);
    int32_t phase = 0;
    int32_t base = 0;
    for (auto _ : state) {
        double acc[2];
        kernels.sincDot(rows[phase], h.data() + base, h.data() + 128 + base, acc);
        benchmark::DoNotOptimize(acc[0]);
        benchmark::DoNotOptimize(acc[1]);
        phase ^= 1;
        base = (base + 1) & 63;
    }
    const double samples = static_cast<double>(state.iterations());
    setThroughput(state, samples);
    state.counters["vsRef"] = ratioToTime(samples * 128.0 * referenceNanosecondsPerMultiplyAdd(64) * 1e-9);
}
BENCHMARK(BM_Interpolation)->ComputeStatistics("min", minOf)->ComputeStatistics("max", maxOf);

// The period-search update alone, per sample: 0 old search (256 lags), 1 new
// search (256 lags), 2 new search with the extra range (512 lags).
static void BM_PeriodUpdate(benchmark::State& state) {
    static const char* const kNames[] = {"old/256", "new/256", "new/512"};
    const int variant = static_cast<int>(state.range(0));
    state.SetLabel(kNames[variant]);
    auto s = std::make_unique<Shifter>();
    s->setModeFlags(variant == 0, 0, 1, 0, 0);
    s->setExtraRange(variant == 2);
    ShifterProbe core(*s);
    core.updateGeometry();
    const std::vector<double> input = noise(4096, 4);
    int32_t c = 0;
    for (auto _ : state) {
        const double x = input[c & 4095];
        core.addPeriodSample(c, x);
        c = (c + 1) & core.ringMask;
        benchmark::ClobberMemory();
    }
    const double samples = static_cast<double>(state.iterations());
    const int32_t macs = 2 * core.quarterWindow;
    setThroughput(state, samples);
    state.counters["MACs/sample"] = macs;
    state.counters["vsRef"] = ratioToTime(samples * macs * referenceNanosecondsPerMultiplyAdd(macs) * 1e-9);
}
BENCHMARK(BM_PeriodUpdate)
    ->ComputeStatistics("min", minOf)
    ->ComputeStatistics("max", maxOf)
    ->DenseRange(0, 2, 1);
