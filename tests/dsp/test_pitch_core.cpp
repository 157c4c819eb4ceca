// The pitch-shift core of Shifter, driven one frame at a time: the sinc table,
// the read steps, the reader placement, the period search and the
// interpolation, checked against closed forms and against a literal
// evaluation of the kernel sum over the public state.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "dsp/PitchShiftCore.h"
#include "dsp/Shifter.h"
#include "support/DSPProbes.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

struct Modes {
    const char* name;
    uint8_t oldSearch, reverse, sync, geo, semi, extraRange;
};

// The ten mode-flag combinations the effect selects, plus the extra range.
const Modes kAllModes[] = {
    {"SyncFwdNew", 0, 0, 1, 0, 0, 0},      {"SyncRevNew", 0, 1, 1, 0, 0, 0},
    {"SyncFwdOld", 1, 0, 1, 0, 0, 0},      {"SyncRevOld", 1, 1, 1, 0, 0, 0},
    {"AsyncFwd", 0, 0, 0, 0, 0, 0},        {"AsyncRev", 0, 1, 0, 0, 0, 0},
    {"AsyncFwdGeo", 0, 0, 0, 1, 0, 0},     {"AsyncRevGeo", 0, 1, 0, 1, 0, 0},
    {"SemiFwd", 0, 0, 1, 0, 1, 0},         {"SemiRev", 0, 1, 1, 0, 1, 0},
    {"SyncFwdNewExtra", 0, 0, 1, 0, 0, 1},
};

std::unique_ptr<Shifter> makeCore(const Modes& m) {
    auto s = std::make_unique<Shifter>();
    s->setModeFlags(m.oldSearch, m.reverse, m.sync, m.geo, m.semi);
    s->setExtraRange(m.extraRange);
    ShifterProbe(*s).updateGeometry();
    return s;
}

// Output of the kernel sum written out term by term from the engine's state
// after a call: the fraction is readPhase, the history is outputHistory.
void literalKernel(ShifterProbe& core, double r, double out[2]) {
    const double k = r <= 1.0 ? r : 1.0 / r;
    const double v = core.readPhase;
    const int i0 = static_cast<int>(std::floor(256.0 * (32.0 + k * (v - 32.0))));
    const int stride = static_cast<int>(std::floor(256.0 * k));
    for (int ch = 0; ch < 2; ++ch) {
        double acc = 0.0;
        for (int t = 0; t < 64; ++t)
            acc += core.outputHistory[(core.outputIndex - t) & 63][ch] * core.sincTable[i0 + t * stride];
        const double m = core.outputHistory[(core.outputIndex - 32) & 63][ch];
        out[ch] = k * (acc + core.aliasing * (m - acc));
    }
}

}  // namespace

TEST(PitchCoreTable, BesselAndWindowMatchKnownValues) {
    EXPECT_DOUBLE_EQ(besselI0(0.0), 1.0);
    // I0(1) = 1.2660658778, I0(12) = 18948.925349 (tabulated values).
    EXPECT_NEAR(besselI0(1.0), 1.2660658778, 1.6e-7 * 1.27);
    EXPECT_NEAR(besselI0(12.0) / 18948.925349, 1.0, 2e-7);
    EXPECT_DOUBLE_EQ(besselI0(-2.0), besselI0(2.0));
    // The two approximations meet at 3.75 (I0(3.75) = 9.118945).
    EXPECT_NEAR(besselI0(3.75 - 1e-12), besselI0(3.75), 1e-5);
    EXPECT_NEAR(besselI0(3.75), 9.118945, 1e-5);
    EXPECT_NEAR(kaiserWindow(12.0, 0), 1.0 / besselI0(12.0), 1e-18);
    EXPECT_NEAR(kaiserWindow(12.0, 16383), 1.0 / besselI0(12.0), 1e-18);
    EXPECT_NEAR(kaiserWindow(12.0, 8191), kaiserWindow(12.0, 8192), 1e-12);
    EXPECT_GT(kaiserWindow(12.0, 8192), 0.999999);
}

TEST(PitchCoreTable, SincTableShape) {
    auto s = std::make_unique<Shifter>();
    ShifterProbe core(*s);
    const double* table = core.sincTable;
    EXPECT_EQ(table[8192], 1.0);
    for (int i = 0; i < 16384; i += 256) {
        if (i != 8192) {
            EXPECT_NEAR(table[i], 0.0, 1e-16) << "zero crossing at entry " << i;
        }
    }
    // Half-way between crossings the magnitude is the windowed 1/x envelope.
    EXPECT_NEAR(table[8192 + 128], std::sin(kPi / 2) / (kPi / 2) * kaiserWindow(12.0, 8320), 1e-15);
    EXPECT_LT(std::fabs(table[128]), 1e-5);
    // Every stretched kernel the core uses keeps unit gain at DC once scaled
    // by k: the sum of its taps is 1/k.
    for (double k : {1.0, 0.75, 0.5, 1.0 / 3.0, 0.25}) {
        for (double v : {0.0, 0.25, 0.5, 0.999}) {
            const int i0 = static_cast<int>(std::floor(256.0 * (32.0 + k * (v - 32.0))));
            const int stride = static_cast<int>(std::floor(256.0 * k));
            double sum = 0.0;
            for (int t = 0; t < 64; ++t) sum += table[i0 + t * stride];
            EXPECT_NEAR(k * sum, 1.0, 0.02) << "k " << k << " v " << v;
        }
    }
}

// At ratio 1 every sample makes exactly one read step with fraction 0, the
// output is the history frame 32 back, and once the first crossfade is over
// the forward reader plays the input delayed by J = 2n frames plus those 32.
TEST(PitchCoreReaders, UnityRatioOutputsHistoryFrame32Back) {
    auto s = makeCore(kAllModes[4]);
    ShifterProbe core(*s);
    const int n = 40;
    std::vector<double> in(600);
    for (size_t i = 0; i < in.size(); ++i) in[i] = std::sin(0.05 * i) + 0.25 * std::cos(0.31 * i);
    for (size_t i = 0; i < in.size(); ++i) {
        const int before = core.outputIndex;
        double frame[2] = {in[i], -in[i]};
        core.shiftSample(frame, n, 1.0 / n, 1.0);
        ASSERT_EQ(core.readPhase, 0.0);
        ASSERT_EQ(core.outputIndex, (before + 1) & 63);
        const double* back32 = core.outputHistory[(core.outputIndex - 32) & 63];
        EXPECT_NEAR(frame[0], back32[0], 1e-15);
        EXPECT_NEAR(frame[1], back32[1], 1e-15);
        if (i >= static_cast<size_t>(2 * n + 32 + n)) {
            EXPECT_NEAR(frame[0], in[i - 2 * n - 32], 1e-14) << "sample " << i;
        }
    }
}

TEST(PitchCoreReaders, FramesPerSampleFollowTheRatio) {
    struct Case { double r; int framesOver8; double k; };
    const Case cases[] = {{4.0, 32, 0.25}, {2.0, 16, 0.5}, {1.0, 8, 1.0}, {0.5, 4, 0.5},
                          {0.25, 2, 0.25}};
    for (const Case& c : cases) {
        auto s = makeCore(kAllModes[4]);
        ShifterProbe core(*s);
        int frames = 0;
        for (int i = 0; i < 8; ++i) {
            const int before = core.outputIndex;
            double frame[2] = {1.0, 1.0};
            core.shiftSample(frame, 32, 1.0 / 32, c.r);
            frames += (core.outputIndex - before) & 63;
        }
        EXPECT_EQ(frames, c.framesOver8) << "r " << c.r;
        // At r = 0.25 a frame enters only every fourth sample.
        if (c.r == 0.25) {
            EXPECT_EQ(core.readPhase, 0.0);
        }
    }
}

// With aliasing 1 the output is k times the raw history frame 32 back.
TEST(PitchCoreReaders, FullAliasingGivesScaledRawFrame) {
    for (double r : {0.5, 0.8, 1.0, 1.5, 2.0, 4.0}) {
        auto s = makeCore(kAllModes[4]);
        ShifterProbe core(*s);
        s->setCharacter(1.0, 0.0, 0.0);
        const double k = r <= 1.0 ? r : 1.0 / r;
        for (int i = 0; i < 300; ++i) {
            double frame[2] = {std::sin(0.07 * i), std::cos(0.11 * i)};
            core.shiftSample(frame, 32, 1.0 / 32, r);
            const double* raw = core.outputHistory[(core.outputIndex - 32) & 63];
            EXPECT_NEAR(frame[0], k * raw[0], 1e-15) << "r " << r;
            EXPECT_NEAR(frame[1], k * raw[1], 1e-15) << "r " << r;
        }
    }
}

// The contiguous tap loop equals the kernel sum over the history ring written
// out term by term, in every reader variant and at ratios that use fractional
// read positions.
TEST(PitchCoreReaders, InterpolationMatchesLiteralKernelSum) {
    for (const Modes& m : kAllModes) {
        for (double r : {0.37, 0.75, 1.0, 1.37, 2.9}) {
            auto s = makeCore(m);
            ShifterProbe core(*s);
            s->setCharacter(0.3, 0.0, 0.0);
            uint32_t seed = 12345;
            for (int i = 0; i < 1500; ++i) {
                seed = seed * 1664525u + 1013904223u;
                const double noise = (seed >> 8) * (1.0 / 16777216.0) - 0.5;
                double frame[2] = {std::sin(0.03 * i) + noise, 0.5 * noise};
                core.shiftSample(frame, m.sync ? 20 : 32, m.sync ? 1.0 / 20 : 1.0 / 32, r);
                double expected[2];
                literalKernel(core, r, expected);
                ASSERT_NEAR(frame[0], expected[0], 1e-12) << m.name << " r " << r << " i " << i;
                ASSERT_NEAR(frame[1], expected[1], 1e-12) << m.name << " r " << r << " i " << i;
            }
        }
    }
}

// After a reset the first sample places reader B one jump J behind: the
// quarter window in the synchronised modes (all sums are 0), 2n otherwise.
TEST(PitchCoreReaders, FirstJumpAfterReset) {
    struct Case { Modes modes; int jump; };
    const Case cases[] = {
        {kAllModes[0], 256}, {kAllModes[2], 256}, {kAllModes[8], 256},
        {kAllModes[10], 512}, {kAllModes[4], 2 * 50},
    };
    for (const Case& c : cases) {
        auto s = makeCore(c.modes);
        ShifterProbe core(*s);
        double frame[2] = {0.5, 0.5};
        core.shiftSample(frame, 50, 1.0 / 50, 1.0);
        // Both readers made one step since the placement.
        EXPECT_EQ(core.fadeVelocity, 1.0 / 50) << c.modes.name;
        EXPECT_EQ(core.distanceB - core.distanceA, c.jump) << c.modes.name;
        EXPECT_EQ((core.readerA - core.readerB) & core.ringMask, c.jump) << c.modes.name;
    }
    // The grain readers place B J behind the write position.
    auto g = makeCore(kAllModes[6]);
    ShifterProbe grain(*g);
    double frame[2] = {0.5, 0.5};
    grain.shiftSample(frame, 50, 1.0 / 50, 1.0);
    EXPECT_EQ(grain.startB, (1 - 100) & grain.ringMask);
    EXPECT_EQ(grain.distanceB, 100 - 1);
}

// Crossfade weights on a constant input (forward readers): the linear
// weights 1 - w and w keep the level, the cosine weights of the geo reader
// dip to 2 (1 - cos(pi/4)) = 0.586 in the middle of each crossfade.
TEST(PitchCoreReaders, CrossfadeWeightsOnConstantInput) {
    struct Case { Modes modes; double lowest; };
    const Case cases[] = {{kAllModes[4], 1.0}, {kAllModes[6], 2.0 - 2.0 * std::cos(kPi / 4)}};
    for (const Case& c : cases) {
        auto s = makeCore(c.modes);
        ShifterProbe core(*s);
        const int n = 40;  // even: the weight passes 0.5 exactly
        double lowest = 2.0, highest = 0.0;
        for (int i = 0; i < 2000; ++i) {
            double frame[2] = {1.0, 1.0};
            core.shiftSample(frame, n, 1.0 / n, 1.0);
            // Frames before the ring holds J = 2n frames of input mix in zeros.
            if (i < 4 * n) continue;
            const double h = core.outputHistory[core.outputIndex][0];
            lowest = std::min(lowest, h);
            highest = std::max(highest, h);
        }
        EXPECT_NEAR(lowest, c.lowest, 1e-12) << c.modes.name;
        EXPECT_NEAR(highest, 1.0, 1e-12) << c.modes.name;
    }
}

// In an asynchronous forward mode at r < 1 the active reader falls back
// until it is three quarters of the ring behind, then hands over to one
// J frames closer to the write position.
TEST(PitchCoreReaders, SlowReaderHandsOverAtThreeQuartersOfTheRing) {
    auto s = makeCore(kAllModes[4]);
    ShifterProbe core(*s);
    const int n = 32;
    double lastVelocity = 0.0;
    int handOvers = 0;
    int firstFarHandOver = -1;
    for (int i = 0; i < 120000 && handOvers < 4; ++i) {
        const int activeBefore = core.fadeWeight == 1.0 ? core.distanceB : core.distanceA;
        double frame[2] = {0.0, 0.0};
        core.shiftSample(frame, n, 1.0 / n, 0.5);
        if (core.fadeVelocity != lastVelocity) {
            ++handOvers;
            if (handOvers > 1) {
                // The reader that was active reached the far limit.
                if (firstFarHandOver < 0) firstFarHandOver = i;
                EXPECT_GE(activeBefore + 1, core.farLimit);
                EXPECT_LE(activeBefore, core.farLimit);
                const int fresh = core.fadeVelocity < 0 ? core.distanceA : core.distanceB;
                const int old = core.fadeVelocity < 0 ? core.distanceB : core.distanceA;
                EXPECT_EQ(old - fresh, 2 * n);
            }
            lastVelocity = core.fadeVelocity;
        }
    }
    EXPECT_EQ(core.farLimit, 49152);
    EXPECT_EQ(handOvers, 4);
    // Falling back 0.5 frame per sample from 2n + 1 behind takes about
    // 2 (49152 - 65) samples.
    EXPECT_NEAR(firstFarHandOver, 2 * (49152 - 65), 4);
}

// Reading direction: a ramp played at ratio 1 comes out rising in the forward
// readers and falling in the reverse readers, except during crossfades.
TEST(PitchCoreReaders, ReverseReadersPlayGrainsBackwards) {
    struct Case { Modes modes; double slope; };
    const Case cases[] = {{kAllModes[0], 1.0}, {kAllModes[1], -1.0}, {kAllModes[3], -1.0},
                          {kAllModes[9], -1.0}, {kAllModes[4], 1.0}};
    for (const Case& c : cases) {
        auto s = makeCore(c.modes);
        ShifterProbe core(*s);
        const int n = 10;  // short crossfades against grains of 256..511 frames
        double previous = 0.0;
        int matching = 0;
        const int total = 6000;
        for (int i = 0; i < total; ++i) {
            double frame[2] = {0.5 * i, 0.5 * i};
            core.shiftSample(frame, n, 1.0 / n, 1.0);
            if (i > 200 && std::fabs((frame[0] - previous) - 0.5 * c.slope) < 1e-9) ++matching;
            previous = frame[0];
        }
        EXPECT_GT(matching, (total - 200) * 8 / 10) << c.modes.name;
    }
}

// The running sums hold what they stand for: the correlation of the last Q
// samples at each lag (old search), the energy of the last 2L samples and the
// correlation over the last L (new search), computed here directly.
TEST(PitchCoreSearch, SumsMatchDirectSums) {
    for (const Modes& m : {kAllModes[2], kAllModes[0], kAllModes[10], kAllModes[8]}) {
        auto s = makeCore(m);
        ShifterProbe core(*s);
        std::vector<double> mono;
        uint32_t seed = 99;
        for (int i = 0; i < 5000; ++i) {
            seed = seed * 1664525u + 1013904223u;
            const double x = (seed >> 8) * (1.0 / 16777216.0) - 0.5;
            double frame[2] = {x, 0.25 * std::sin(0.01 * i)};
            mono.push_back(frame[0] + frame[1]);
            core.shiftSample(frame, 20, 0.05, 1.0);
        }
        core.flushPeriodSums();
        const int q = core.quarterWindow;
        const int last = static_cast<int>(mono.size()) - 1;
        for (int j = 0; j < q; j += 7) {
            const int lag = q + j;
            if (m.oldSearch) {
                double corr = 0.0;
                for (int t = last - q + 1; t <= last; ++t) corr += mono[t] * mono[t - lag];
                EXPECT_NEAR(core.correlationSums[j], corr, 1e-9) << m.name << " j " << j;
            } else {
                double energy = 0.0, cross = 0.0;
                for (int t = last - 2 * lag + 1; t <= last; ++t) energy += mono[t] * mono[t];
                for (int t = last - lag + 1; t <= last; ++t) cross += mono[t] * mono[t - lag];
                EXPECT_NEAR(core.correlationSums[j], energy, 1e-9) << m.name << " j " << j;
                EXPECT_NEAR(core.crossSums[j], cross, 1e-9) << m.name << " j " << j;
            }
        }
    }
}

// Switching the window between blocks keeps reading the history entries the
// sums expect: after a switch the sums keep following the direct update
// over the shared history array.
TEST(PitchCoreSearch, WindowSwitchKeepsHistoryIndexing) {
    auto s = makeCore(kAllModes[0]);  // new search, window 1024
    ShifterProbe core(*s);
    std::vector<double> history(2048, 0.0), energy(512, 0.0), cross(512, 0.0);
    uint32_t seed = 7;
    int counter = 0;
    for (int block = 0; block < 8; ++block) {
        s->setExtraRange(block % 2);
        core.updateGeometry();
        const int q = core.quarterWindow;
        const int mask = core.windowMask;
        for (int i = 0; i < 700; ++i) {
            seed = seed * 1664525u + 1013904223u;
            const double x = (seed >> 8) * (1.0 / 16777216.0) - 0.5;
            // Reference: the update written over the shared history array.
            const double sum = x;
            for (int j = 0; j < q; ++j) {
                const double a = history[(counter - (q + j)) & mask];
                const double b = history[(counter - 2 * (q + j)) & mask];
                energy[j] += sum * sum - b * b;
                cross[j] += a * (sum - b);
            }
            history[counter & mask] = sum;
            double frame[2] = {x, 0.0};
            core.shiftSample(frame, 20, 0.05, 1.0);
            counter = (counter + 1) & core.ringMask;
        }
        core.flushPeriodSums();
        for (int j = 0; j < q; ++j) {
            ASSERT_NEAR(core.correlationSums[j], energy[j], 1e-9) << "block " << block << " j " << j;
            ASSERT_NEAR(core.crossSums[j], cross[j], 1e-9) << "block " << block << " j " << j;
        }
    }
}

// The sums a search reads equal one update per sample by the search active at
// that sample, also when the mode flags switch between old and new search or
// in and out of the synchronised modes from one sample to the next (as the
// effect's settings may land in the middle of a block).
TEST(PitchCoreSearch, SumsFollowSwitchesBetweenSamples) {
    auto s = makeCore(kAllModes[0]);
    ShifterProbe core(*s);
    std::vector<double> history(1024, 0.0), correlation(256, 0.0), cross(256, 0.0);
    uint32_t seed = 5;
    for (int i = 0; i < 12000; ++i) {
        if (i % 37 == 0) {
            const int phase = i / 37;
            s->setModeFlags(phase % 3 == 0, 0, phase % 5 != 0, 0, 0);
        }
        seed = seed * 1664525u + 1013904223u;
        const double x = (seed >> 8) * (1.0 / 16777216.0) - 0.5;
        const int c = core.writeCounter;
        if (core.modeSync) {
            const double sum = 1.25 * x;
            const int q = 256;
            for (int j = 0; j < q; ++j) {
                if (core.modeOld) {
                    correlation[j] += sum * history[(c - (q + j)) & 1023] -
                                      history[(c - 2 * q - j) & 1023] * history[(c - q) & 1023];
                } else {
                    const double a = history[(c - (q + j)) & 1023];
                    const double b = history[(c - 2 * (q + j)) & 1023];
                    correlation[j] += sum * sum - b * b;
                    cross[j] += a * (sum - b);
                }
            }
            history[c & 1023] = sum;
        }
        double frame[2] = {x, 0.25 * x};
        core.shiftSample(frame, 20, 0.05, 1.0);
        if (i % 13 == 0) {
            core.findPeriod();
            for (int j = 0; j < 256; ++j) {
                ASSERT_NEAR(core.correlationSums[j], correlation[j], 1e-9) << "i " << i << " j " << j;
                ASSERT_NEAR(core.crossSums[j], cross[j], 1e-9) << "i " << i << " j " << j;
            }
        }
    }
}

// On a periodic input each search finds the period (or, over 512..1023, a
// multiple of it).
TEST(PitchCoreSearch, FindsThePeriodOfASine) {
    struct Case { Modes modes; int period; };
    const Case cases[] = {{kAllModes[2], 300}, {kAllModes[0], 300}, {kAllModes[0], 437},
                          {kAllModes[2], 437}, {kAllModes[10], 300}, {kAllModes[10], 701}};
    for (const Case& c : cases) {
        auto s = makeCore(c.modes);
        ShifterProbe core(*s);
        for (int i = 0; i < 6000; ++i) {
            const double x = std::sin(2.0 * kPi * i / c.period);
            double frame[2] = {x, 0.5 * x};
            core.shiftSample(frame, 200, 1.0 / 200, 1.0);
        }
        const int lag = core.findPeriod();
        const int multiple = static_cast<int>(std::lround(static_cast<double>(lag) / c.period));
        EXPECT_GE(multiple, 1) << c.modes.name;
        // The old search correlates over only Q samples, less than one period
        // here, which moves its peak by a few samples.
        const double tolerance = c.modes.oldSearch ? 0.03 * c.period : 1.0;
        EXPECT_NEAR(lag, multiple * c.period, tolerance) << c.modes.name << " period " << c.period;
        EXPECT_GE(lag, core.quarterWindow);
        EXPECT_LT(lag, 2 * core.quarterWindow);
    }
}

// Every SIMD level this processor runs gives the same period-search sums bit
// for bit, so every search chooses the same period and the readers go the
// same way; the outputs differ only by the rounding of the interpolation's
// reordered sums. All modes, a moving pitch (new kernel scales every sample)
// and a held one (the kept kernel rows).
TEST(PitchCoreSearch, EverySimdLevelChoosesTheSamePeriods) {
    const ShifterKernels* levels[8];
    const int32_t count = availableShifterKernels(levels, 8);
    ASSERT_GE(count, 1);
    EXPECT_STREQ(levels[0]->target, bestShifterKernels().target);
    for (const Modes& m : kAllModes) {
        for (bool moving : {false, true}) {
            std::vector<std::unique_ptr<Shifter>> engines;
            for (int32_t l = 0; l < count; ++l) {
                engines.push_back(makeCore(m));
                ShifterProbe(*engines.back()).kernels = levels[l];
            }
            uint32_t seed = 321;
            double peak = 0.0, worst = 0.0;
            for (int i = 0; i < 6000; ++i) {
                seed = seed * 1664525u + 1013904223u;
                const double noise = (seed >> 8) * (1.0 / 16777216.0) - 0.5;
                const double x = std::sin(0.021 * i) + 0.5 * std::sin(0.0037 * i) + 0.2 * noise;
                const double r = moving ? 1.3 + 0.4 * std::sin(0.001 * i) : 1.4983;
                double first[2] = {0.0, 0.0};
                for (int32_t l = 0; l < count; ++l) {
                    double frame[2] = {x, 0.3 * x + 0.1 * noise};
                    ShifterProbe core(*engines[static_cast<size_t>(l)]);
                    core.shiftSample(frame, m.sync ? 50 : 200, m.sync ? 1.0 / 50 : 1.0 / 200, r);
                    if (l == 0) {
                        first[0] = frame[0];
                        first[1] = frame[1];
                        peak = std::max({peak, std::fabs(frame[0]), std::fabs(frame[1])});
                        continue;
                    }
                    worst = std::max({worst, std::fabs(frame[0] - first[0]), std::fabs(frame[1] - first[1])});
                    ShifterProbe best(*engines[0]);
                    ASSERT_EQ(core.readerA, best.readerA) << m.name << " " << levels[l]->target << " i " << i;
                    ASSERT_EQ(core.readerB, best.readerB) << m.name << " " << levels[l]->target << " i " << i;
                    ASSERT_EQ(core.startA, best.startA) << m.name << " " << levels[l]->target << " i " << i;
                    ASSERT_EQ(core.startB, best.startB) << m.name << " " << levels[l]->target << " i " << i;
                    if (i % 500 == 499) {
                        core.flushPeriodSums();
                        best.flushPeriodSums();
                        for (int j = 0; j < core.quarterWindow; ++j) {
                            ASSERT_EQ(core.correlationSums[j], best.correlationSums[j]) << m.name << " j " << j;
                            ASSERT_EQ(core.crossSums[j], best.crossSums[j]) << m.name << " j " << j;
                        }
                    }
                }
            }
            EXPECT_LE(worst, 1e-13 * peak) << m.name << (moving ? " moving" : " held");
        }
    }
}
