// DelayLine read methods as the engine drives them: per sample a delay
// target, one read, one write. Reports samples per second and the multiple
// of real time at 48 kHz (one channel).
#include "dsp/DelayLine.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

// Times one DelayLine read method per run on a precomputed input and delay sweep. The line is set
// up once and keeps its contents between iterations, so later blocks read what earlier ones wrote.
constexpr int kBlock = 4096;

// The values double as benchmark arguments, so reordering them changes which method a reported
// number means.
enum ReadMethod { kAllpass, kLinear, kLinearFade, kLagrange, kLagrangeFade };

void delayLineRead(benchmark::State& state)
{
    const auto method = static_cast<ReadMethod>(state.range(0));
    DelayLine line;
    line.reset(48000);
    line.setSmoothing(1.0 - std::exp(-100.0 / 48000.0));
    std::vector<double> input(kBlock), delays(kBlock);
    for (int n = 0; n < kBlock; ++n) {
        input[n] = std::sin(0.01 * n) + 0.3 * std::sin(0.37 * n);
        // One full sine cycle per block, between 9000.37 and 15000.37 samples, so the sweep
        // repeats without a jump.
        delays[n] = 12000.0 + 3000.0 * std::sin(2.0 * 3.14159265358979 * n / kBlock) + 0.37;
    }
    double sink = 0.0;
    for (auto _ : state) {
        for (int n = 0; n < kBlock; ++n) {
            // Called for every method, even those passed the delay directly, so its cost is in all
            // figures.
            line.setDelay(delays[n]);
            double y = 0.0;
            switch (method) {
            case kAllpass: y = line.readAllpass(); break;
            case kLinear: y = line.readLinear(false, delays[n]); break;
            case kLinearFade: y = line.readLinear(true, 0.0); break;
            case kLagrange: y = line.readLagrange(7, false, delays[n]); break;
            case kLagrangeFade: y = line.readLagrange(7, true, 0.0); break;
            }
            line.write(input[n] + 0.5 * y);
            sink += y;
        }
        // Keeps the compiler from discarding the reads.
        benchmark::DoNotOptimize(sink);
    }
    const double samples = static_cast<double>(state.iterations()) * kBlock;
    state.counters["samples/s"] = benchmark::Counter(samples, benchmark::Counter::kIsRate);
    // 1000 iterations are 4096000 samples, or 85.3 s of audio, divided by elapsed time.
    state.counters["x_realtime_48k"] = benchmark::Counter(samples / 48000.0, benchmark::Counter::kIsRate);
}

}  // namespace

BENCHMARK(delayLineRead)
    ->ArgName("method")
    ->Arg(kAllpass)
    ->Arg(kLinear)
    ->Arg(kLinearFade)
    ->Arg(kLagrange)
    ->Arg(kLagrangeFade);
