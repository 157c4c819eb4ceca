// Reference kernel for the pitch-shift figures: a plain contiguous double dot
// product with partial sums, about the best this machine does per multiply-add
// with portable code of the same kind (vectorised by the compiler). The engine
// benchmarks divide their time per sample by the time this kernel needs for
// the same number of multiply-adds.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <vector>

namespace {

// Eight partial sums: independent addition chains that hide the adder
// latency (the fastest plain form of this kernel here at the project's -O2,
// ahead of a single '#pragma omp simd' reduction). Lengths are multiples of 8.
double dotProduct(const double* a, const double* b, int32_t length) {
    double s0 = 0.0, s1 = 0.0, s2 = 0.0, s3 = 0.0, s4 = 0.0, s5 = 0.0, s6 = 0.0, s7 = 0.0;
    for (int32_t i = 0; i < length; i += 8) {
        s0 += a[i] * b[i];
        s1 += a[i + 1] * b[i + 1];
        s2 += a[i + 2] * b[i + 2];
        s3 += a[i + 3] * b[i + 3];
        s4 += a[i + 4] * b[i + 4];
        s5 += a[i + 5] * b[i + 5];
        s6 += a[i + 6] * b[i + 6];
        s7 += a[i + 7] * b[i + 7];
    }
    return ((s0 + s4) + (s1 + s5)) + ((s2 + s6) + (s3 + s7));
}

// Operand pairs laid out one after another, as many as fit in L1 with room
// to spare, so the kernel streams from cache as the engine's loops do.
struct Operands {
    explicit Operands(int32_t len) : length(len), count(std::max(1, 8192 / len)),
                                     a(static_cast<size_t>(len) * count), b(a.size()) {
        for (size_t i = 0; i < a.size(); ++i) {
            a[i] = 1.0 / static_cast<double>(i + 1);
            b[i] = static_cast<double>(i % 17) * 0.25;
        }
    }
    int32_t length;
    int32_t count;
    std::vector<double> a, b;
};

}  // namespace

/// Nanoseconds per multiply-add of the reference dot product of `length`
/// terms, timed once per process (after a warm-up, the best of many short
/// runs, so that a loaded machine or a clock still ramping up counts least)
/// and kept.
double referenceNanosecondsPerMultiplyAdd(int32_t length) {
    static std::vector<std::pair<int32_t, double>> measured;
    for (const auto& m : measured)
        if (m.first == length) return m.second;
    Operands ops(length);
    double best = 1e30;
    double sink = 0.0;
    const int64_t rounds = std::max<int64_t>(1, 4000000 / (static_cast<int64_t>(length) * ops.count));
    for (int run = 0; run < 25; ++run) {
        const auto start = std::chrono::steady_clock::now();
        for (int64_t r = 0; r < rounds; ++r) {
            for (int32_t k = 0; k < ops.count; ++k) {
                const size_t at = static_cast<size_t>(k) * length;
                sink += dotProduct(ops.a.data() + at, ops.b.data() + at, length);
            }
            benchmark::ClobberMemory();
        }
        const auto stop = std::chrono::steady_clock::now();
        const double ns = std::chrono::duration<double, std::nano>(stop - start).count();
        best = std::min(best, ns / (static_cast<double>(rounds) * ops.count * length));
    }
    benchmark::DoNotOptimize(sink);
    measured.emplace_back(length, best);
    return best;
}

// The reference kernel itself, per dot product of the given length.
static void BM_ReferenceDotProduct(benchmark::State& state) {
    const int32_t length = static_cast<int32_t>(state.range(0));
    Operands ops(length);
    int32_t k = 0;
    for (auto _ : state) {
        const size_t at = static_cast<size_t>(k) * length;
        double sum = dotProduct(ops.a.data() + at, ops.b.data() + at, length);
        benchmark::DoNotOptimize(sum);
        k = k + 1 < ops.count ? k + 1 : 0;
    }
    state.counters["MACs/s"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * length, benchmark::Counter::kIsRate);
    state.counters["ns/MAC"] = referenceNanosecondsPerMultiplyAdd(length);
}
namespace {
double fastestOf(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }
}  // namespace
BENCHMARK(BM_ReferenceDotProduct)->ComputeStatistics("min", fastestOf)->Arg(64)->Arg(512)->Arg(1024);
