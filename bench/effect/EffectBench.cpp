// Render speed of the whole effect: stereo, 48 kHz, 512-frame blocks, as a
// multiple of real time, and as a ratio to the multiply-add bound of its work
// (the time a plain 64-tap double dot product, measured in the same run, needs
// for as many multiply-adds as the configuration's heavy loops perform).
//
// Each configuration also runs its engines alone on the same signal with
// constant control signals, so the summary can show what the modulation
// matrix and the block bookkeeping add to the engines' own cost.
//
// Multiply-adds counted per frame and engine run: the 64-tap interpolation on
// two channels (128), the period-search update of the synchronised modes
// (2 per lag, 256 lags), one biquad per channel and filter section (5 each);
// per frame for the effect: one per non-zero modulation amount and engine,
// the follower's biquad (5).

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "effect/Plug.h"
#include "support/DSPProbes.h"

namespace {

constexpr int kFrames = 512;
constexpr float kRate = 48000.0f;

// --- Reference kernel -------------------------------------------------------

double dot64(const double* a, const double* b) {
    double s0 = 0, s1 = 0, s2 = 0, s3 = 0;
    for (int i = 0; i < 64; i += 4) {
        s0 += a[i] * b[i];
        s1 += a[i + 1] * b[i + 1];
        s2 += a[i + 2] * b[i + 2];
        s3 += a[i + 3] * b[i + 3];
    }
    return (s0 + s1) + (s2 + s3);
}

/// Multiply-adds per second of the plain 64-tap dot product over `duration`
/// seconds of running it.
double measureReference(double duration) {
    {
        std::vector<double> history(4096), kernel(64);
        for (size_t i = 0; i < history.size(); ++i) history[i] = std::sin(0.01 * static_cast<double>(i));
        for (size_t i = 0; i < kernel.size(); ++i) kernel[i] = std::cos(0.1 * static_cast<double>(i));
        double sink = 0.0;
        long long macs = 0;
        const auto start = std::chrono::steady_clock::now();
        double seconds = 0.0;
        while (seconds < duration) {
            for (int pos = 0; pos + 64 <= 4096; ++pos) sink += dot64(&history[pos], kernel.data());
            macs += 64LL * (4096 - 63);
            seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        }
        benchmark::DoNotOptimize(sink);
        return static_cast<double>(macs) / seconds;
    }
}

// --- A host that answers a playing transport -----------------------------------

VstTimeInfo benchTime;

VstIntPtr benchHost(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float) {
    return opcode == audioMasterGetTime ? reinterpret_cast<VstIntPtr>(&benchTime) : 0;
}

void startTransport() {
    benchTime = VstTimeInfo();
    benchTime.tempo = 120.0;
    benchTime.timeSigNumerator = 4;
    benchTime.timeSigDenominator = 4;
    benchTime.sampleRate = kRate;
    benchTime.flags = kVstTempoValid | kVstPpqPosValid | kVstTimeSigValid | kVstTransportPlaying;
}

void advanceTransport() {
    benchTime.samplePos += kFrames;
    benchTime.ppqPos = benchTime.samplePos / (kRate * 60.0 / benchTime.tempo);
}

// --- Configurations -----------------------------------------------------------

struct Config {
    const char* name;
    int stereoMode;   // -1: the default program as it stands
    bool allAmounts;  // every modulation amount of both engines in use
};

const Config kConfigs[] = {
    {"default", -1, false},
    {"stereo_sync", 0, false},
    {"lr_sync", 1, false},
    {"ms_sync", 2, false},
    {"lr_sync_all_mods", 1, true},
};

void setPlain(Plug& p, int index, float plain) { p.setParameter(index, p.toNormalized(index, plain)); }

std::unique_ptr<Plug> makeEffect(const Config& c) {
    std::unique_ptr<Plug> p(static_cast<Plug*>(createEffectInstance(&benchHost)));
    p->setSampleRate(kRate);
    p->resume();
    if (c.stereoMode >= 0) {
        setPlain(*p, kStereoMode, static_cast<float>(c.stereoMode));
        setPlain(*p, kMode, 0.0f);  // "Sync Fwd New"
        setPlain(*p, kMode_b, 0.0f);
        setPlain(*p, kPitchShift, 40.0f);
        setPlain(*p, kPitchShift_b, -30.0f);
    }
    if (c.allAmounts) {
        for (int i = 0; i < 36; ++i) {
            setPlain(*p, kMod11 + i, 3.0f + static_cast<float>(i % 5));
            setPlain(*p, kMod11_b + i, -2.0f - static_cast<float>(i % 3));
        }
        setPlain(*p, kSync2, 7.0f);
        setPlain(*p, kSync3, 2.0f);
    }
    return p;
}

int engineRuns(const Plug& p) { return p.stereoMode != 0 ? 2 : 1; }

double engineMacsPerFrame(Shifter& engine) {
    ShifterProbe e(engine);
    double macs = 128.0;
    if (e.modeSync) macs += 2.0 * e.quarterWindow;
    macs += 10.0 * EQProbe(e.filters[0]).sectionCount;
    return macs;
}

double effectMacsPerFrame(Plug& p) {
    double macs = engineMacsPerFrame(p.engineA) + 5.0;
    if (engineRuns(p) == 2) macs += engineMacsPerFrame(p.engineB);
    for (int e = 0; e < engineRuns(p); ++e)
        for (int i = 0; i < 36; ++i)
            if (p.getParameterPlain((e == 0 ? kMod11 : kMod11_b) + i) != 0.0f) macs += 1.0;
    return macs;
}

struct Signal {
    std::vector<float> l, r;
    Signal() : l(kFrames), r(kFrames) {
        unsigned s = 12345u;
        for (int i = 0; i < kFrames; ++i) {
            s = s * 1664525u + 1013904223u;
            l[i] = 0.3f * std::sin(0.02f * static_cast<float>(i)) + 0.1f * static_cast<float>(s >> 9) / 4194304.0f;
            r[i] = 0.3f * std::cos(0.013f * static_cast<float>(i));
        }
    }
};

/// Runs `block` as the benchmark loop and reports, per 512-frame block, the
/// multiple of real time and the ratio to the multiply-add bound.
template <typename Block>
void timeBlocks(benchmark::State& state, double macsPerFrame, Block&& block) {
    // The reference runs right before, so both see the same machine load.
    const double referenceRate = measureReference(0.05);
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) block();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double perBlock = seconds / static_cast<double>(state.iterations());
    const double audioSeconds = static_cast<double>(kFrames) / kRate;
    const double boundSeconds = macsPerFrame * kFrames / referenceRate;
    state.counters["x_realtime"] = audioSeconds / perBlock;
    state.counters["x_bound"] = perBlock / boundSeconds;
    state.counters["macs_per_frame"] = macsPerFrame;
}

// The same engines with the same settings, fed the destination signals the
// effect's own matrix made for them (captured over kCaptured blocks and
// replayed in turn) and the converted input: what the engines cost by
// themselves, without LFOs, follower, matrix, routing or host traffic.
constexpr int kCaptured = 32;

struct Destinations {
    std::vector<double> d[9];
};

void capture(Plug& p, std::vector<Destinations>& into, int block) {
    for (int d = 0; d < 9; ++d) into[block].d[d].assign(p.workBuffers[6 + d], p.workBuffers[6 + d] + kFrames);
}

/// The engines of a configuration, replaying captured destination signals.
class EngineReplay {
public:
    explicit EngineReplay(const Config& c) : p(makeEffect(c)), first(kCaptured), second(kCaptured) {
        both = engineRuns(*p) == 2;
        // In a two-engine mode the work buffers end up holding the second
        // engine's destinations; a one-engine twin with the same settings
        // yields the first engine's (the sources do not depend on the mode).
        Config single = c;
        single.stereoMode = 0;
        auto twin = both ? makeEffect(single) : nullptr;
        std::vector<float> outL(kFrames), outR(kFrames);
        float* ins[4] = {in.l.data(), in.r.data(), nullptr, nullptr};
        float* outs[2] = {outL.data(), outR.data()};
        startTransport();
        for (int b = 0; b < kCaptured; ++b) {
            p->processReplacing(ins, outs, kFrames);
            capture(*p, both ? second : first, b);
            if (twin) {
                twin->processReplacing(ins, outs, kFrames);
                capture(*twin, first, b);
            }
            advanceTransport();
        }
        l.resize(kFrames);
        r.resize(kFrames);
    }

    void block() {
        for (int i = 0; i < kFrames; ++i) {
            l[i] = in.l[i];
            r[i] = in.r[i];
        }
        if (both) {
            run(p->engineA, first[next], l.data(), nullptr);
            run(p->engineB, second[next], r.data(), nullptr);
        } else {
            run(p->engineA, first[next], l.data(), r.data());
        }
        next = (next + 1) % kCaptured;
        benchmark::DoNotOptimize(l.data());
    }

    double macsPerFrame() {
        return engineMacsPerFrame(p->engineA) + (both ? engineMacsPerFrame(p->engineB) : 0.0);
    }

private:
    static void run(Shifter& e, const Destinations& dest, double* a, double* b) {
        double* ch[2] = {a, b};
        const auto& d = dest.d;
        const ShifterControls controls = {d[0].data(), d[1].data(), d[2].data(), d[3].data(), d[4].data(),
                                          d[5].data(), d[6].data(), d[7].data(), d[8].data()};
        e.process(ch, kFrames, controls);
    }

    std::unique_ptr<Plug> p;
    Signal in;
    std::vector<Destinations> first, second;
    std::vector<double> l, r;
    bool both = false;
    int next = 0;
};

/// The whole effect of a configuration on the test signal, transport playing.
class EffectRun {
public:
    explicit EffectRun(const Config& c) : p((startTransport(), makeEffect(c))), outL(kFrames), outR(kFrames) {
        for (int warm = 0; warm < 20; ++warm) block();
    }
    void block() {
        float* ins[4] = {in.l.data(), in.r.data(), nullptr, nullptr};
        float* outs[2] = {outL.data(), outR.data()};
        p->processReplacing(ins, outs, kFrames);
        advanceTransport();
        benchmark::DoNotOptimize(outL.data());
    }
    double macsPerFrame() { return effectMacsPerFrame(*p); }

private:
    std::unique_ptr<Plug> p;
    Signal in;
    std::vector<float> outL, outR;
};

void BM_Effect(benchmark::State& state, Config c) {
    EffectRun run(c);
    timeBlocks(state, run.macsPerFrame(), [&] { run.block(); });
}

void BM_Engines(benchmark::State& state, Config c) {
    EngineReplay replay(c);
    timeBlocks(state, replay.macsPerFrame(), [&] { replay.block(); });
}

/// Time the effect adds to its engines' own, in percent: both run in turn,
/// eight blocks at a time, so that a changing machine load hits both alike.
double pairedOverheadPercent(const Config& c) {
    EffectRun effect(c);
    EngineReplay engines(c);
    double effectSeconds = 0.0, engineSeconds = 0.0;
    using clock = std::chrono::steady_clock;
    for (int round = 0; round < 150; ++round) {
        auto t0 = clock::now();
        for (int b = 0; b < 8; ++b) effect.block();
        auto t1 = clock::now();
        for (int b = 0; b < 8; ++b) engines.block();
        auto t2 = clock::now();
        effectSeconds += std::chrono::duration<double>(t1 - t0).count();
        engineSeconds += std::chrono::duration<double>(t2 - t1).count();
    }
    return 100.0 * (effectSeconds / engineSeconds - 1.0);
}

void BM_ReferenceDot64(benchmark::State& state) {
    std::vector<double> history(4096), kernel(64, 0.5);
    for (size_t i = 0; i < history.size(); ++i) history[i] = static_cast<double>(i % 17);
    for (auto _ : state) {
        double sink = 0.0;
        for (int pos = 0; pos + 64 <= 4096; ++pos) sink += dot64(&history[pos], kernel.data());
        benchmark::DoNotOptimize(sink);
    }
    state.counters["macs_per_s"] =
        benchmark::Counter(64.0 * (4096 - 63), benchmark::Counter::kIsIterationInvariantRate);
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RegisterBenchmark("ReferenceDot64", BM_ReferenceDot64);
    for (const Config& c : kConfigs) {
        benchmark::RegisterBenchmark((std::string("Effect/") + c.name).c_str(), BM_Effect, c);
        benchmark::RegisterBenchmark((std::string("Engines/") + c.name).c_str(), BM_Engines, c);
    }
    std::printf("reference 64-tap dot product: %.2f G multiply-adds/s\n", measureReference(0.3) * 1e-9);
    benchmark::RunSpecifiedBenchmarks();
    std::printf("\nwhat the matrix and the block bookkeeping add to the engines' own time\n");
    std::printf("(effect and engines alone run in turn, 1200 blocks each)\n");
    for (const Config& c : kConfigs) std::printf("%-20s %+8.1f%%\n", c.name, pairedOverheadPercent(c));
    benchmark::Shutdown();
    return 0;
}
