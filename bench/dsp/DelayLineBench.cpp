#include "dsp/DelayLine.h"

#include <benchmark/benchmark.h>

static void BM_DelayLineLinear(benchmark::State& state)
{
    DelayLine line;
    double x = 0.0;
    for (auto _ : state) {
        line.write(x);
        x = line.readLinear(false, 100.5);
        benchmark::DoNotOptimize(x);
    }
}
BENCHMARK(BM_DelayLineLinear);
