// Delay line: reads exact on DC, ramps and polynomials where the method is
// exact, the all-pass coefficient and its fractional delay, the crossfades,
// and reads that stay inside the ring.
#include "dsp/DelayLine.h"
#include "support/DSPProbes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;

// Writes `count` samples of signal(n) for n = 0..count-1; the last one is
// then 1 sample old.
void fill(DelayLine& line, int count, const std::function<double(int)>& signal)
{
    for (int n = 0; n < count; ++n)
        line.write(signal(n));
}

struct Method {
    const char* name;
    std::function<double(DelayLine&, double)> read;  // plain read at a position
};

const Method kPlainReads[] = {
    {"linear", [](DelayLine& l, double p) { return l.readLinear(false, p); }},
    {"lagrange 7", [](DelayLine& l, double p) { return l.readLagrange(7, false, p); }},
    {"lagrange 3", [](DelayLine& l, double p) { return l.readLagrange(3, false, p); }},
};

}  // namespace

TEST(DelayLine, ConstructionAndResize)
{
    DelayLine line(5.0);
    DelayLineProbe probe(line);
    EXPECT_EQ(probe.size, 48000);
    EXPECT_EQ(probe.delay, 5.0);
    EXPECT_EQ(probe.smoothing, 0.001);
    EXPECT_EQ(probe.fadePosition, 0.0);

    fill(line, 100, [](int n) { return n + 1.0; });
    probe.allpassState = 0.5;
    probe.targetDelay = 40.0;
    probe.fadeFromDelay = 3.0;
    probe.smoothing = 0.2;
    line.reset(96000);
    EXPECT_EQ(probe.size, 96000 + 1024);
    EXPECT_EQ(probe.writeIndex, 0);
    EXPECT_EQ(probe.allpassState, 0.0);
    for (int age = 0; age < probe.size; ++age)
        ASSERT_EQ(probe.sampleAt(age), 0.0);
    // Delays, smoothing and fade state survive a reset.
    EXPECT_EQ(probe.delay, 5.0);
    EXPECT_EQ(probe.targetDelay, 40.0);
    EXPECT_EQ(probe.fadeFromDelay, 3.0);
    EXPECT_EQ(probe.smoothing, 0.2);
}

TEST(DelayLine, ReadsAreExactOnDcAndRamps)
{
    DelayLine line;
    fill(line, 60000, [](int) { return 0.7; });
    for (const Method& m : kPlainReads)
        for (double p : {1.0, 1.25, 3.5, 100.125, 44099.9})
            EXPECT_NEAR(m.read(line, p), 0.7, 1e-14) << m.name << " at " << p;

    // A ramp: the sample d old is (count - d) / 8, for fractional d too.
    const int count = 70000;
    fill(line, count, [](int n) { return n / 8.0; });
    for (const Method& m : kPlainReads)
        for (double p : {1.0, 1.25, 3.5, 100.125, 44099.9})
            EXPECT_NEAR(m.read(line, p), (count - p) / 8.0, 1e-9) << m.name << " at " << p;
}

TEST(DelayLine, WholePositionsReadThatSampleExactly)
{
    DelayLine line;
    DelayLineProbe probe(line);
    unsigned noise = 12345;  // a fixed linear congruential sequence
    fill(line, 50000, [&](int) {
        noise = noise * 1103515245u + 12345u;
        return static_cast<double>(noise % 20001) / 10000.0 - 1.0;
    });
    for (int age : {1, 2, 3, 10, 999, 44100}) {
        EXPECT_EQ(line.readLinear(false, age), probe.sampleAt(age)) << age;
        for (int order : {0, 1, 3, 7})
            EXPECT_EQ(line.readLagrange(order, false, age), probe.sampleAt(age)) << age << " order " << order;
    }
    EXPECT_EQ(line.readLagrange(-1, false, 3.0), 0.0);
}

// Lagrange interpolation of order N reproduces a polynomial of degree N
// exactly, also where the taps straddle the end of the ring.
TEST(DelayLine, LagrangeReproducesPolynomialsOfItsOrder)
{
    for (int order : {3, 7}) {
        DelayLine line;
        DelayLineProbe probe(line);
        const int count = probe.size + 5;  // the write index is now 5
        const double centre = count - 6.0;
        auto poly = [order, centre](double n) {
            const double u = (n - centre) / 4.0;
            double v = 0.0;
            for (int k = order; k >= 0; --k)
                v = v * u + (k % 2 ? -0.5 : 1.0) / (k + 1);
            return v;
        };
        fill(line, count, [&](int n) { return poly(n); });
        for (double p : {1.5, 2.3, 4.75, 6.01, 9.9}) {
            const double expected = poly(count - p);
            EXPECT_NEAR(line.readLagrange(order, false, p), expected, 1e-12 * (1.0 + std::fabs(expected)))
                << "order " << order << " at " << p;
        }
    }
}

// delay = 10.5: the all-pass coefficient is 0.333333 and the first read is
// 0.333333 x (10 samples old) + (11 samples old).
TEST(DelayLine, AllpassCoefficientAtHalfSample)
{
    DelayLine line(10.5);
    DelayLineProbe probe(line);
    fill(line, 20, [](int n) { return n * n + 1.0; });
    const double a = probe.sampleAt(10);
    const double b = probe.sampleAt(11);
    const double first = line.readAllpass();
    EXPECT_DOUBLE_EQ(first, 0.333333 * a + b);
    EXPECT_EQ(probe.allpassState, first);
    line.write(7.0);
    EXPECT_DOUBLE_EQ(line.readAllpass(), 0.333333 * (probe.sampleAt(10) - first) + probe.sampleAt(11));
}

// At low frequencies the all-pass read delays a sine by the fractional delay.
TEST(DelayLine, AllpassDelaysASlowSineByTheDelay)
{
    for (double d : {20.1, 20.5, 20.9}) {
        DelayLine line(d);
        const double w = 2.0 * kPi * 100.0 / 48000.0;
        double worst = 0.0;
        for (int n = 0; n < 20000; ++n) {
            line.write(std::sin(w * n));
            const double y = line.readAllpass();  // the sample written last is 1 old at the next write
            if (n > 10000)
                worst = std::max(worst, std::fabs(y - std::sin(w * (n + 1 - d))));
        }
        EXPECT_LT(worst, 2e-4) << d;
    }
}

// Crossfading reads: a new delay line first fades 0 -> 0 and then from
// delay 0 to its first target; each fade lasts about 1/smoothing samples,
// and a target set during a fade waits for its end.
TEST(DelayLine, CrossfadeBetweenDelays)
{
    const std::function<double(DelayLine&)> reads[] = {
        [](DelayLine& l) { return l.readLinear(true, 0.0); },
        [](DelayLine& l) { return l.readLagrange(7, true, 0.0); },
    };
    for (const auto& read : reads) {
        DelayLine line;
        DelayLineProbe probe(line);
        probe.smoothing = 0.01;
        // The ring holds a ramp: the sample d old is count - d.
        int count = 1000;
        fill(line, count, [](int n) { return static_cast<double>(n); });
        auto step = [&](double target) {
            line.setDelay(target);
            const double y = read(line);
            line.write(count++);
            return y;
        };

        int initialFades = 0;
        while (step(100.0) != count - 1 - 100.0 && initialFades < 300)
            ++initialFades;
        EXPECT_NEAR(initialFades, 200, 2);  // 0 -> 0, then 0 -> 100
        step(100.0);
        EXPECT_EQ(probe.fadePosition, 1.0);
        EXPECT_EQ(probe.fadeFromDelay, 100.0);

        // 100 -> 200: from the 100-sample read to the 200-sample read.
        std::vector<double> out;
        for (int n = 0; n < 150; ++n)
            out.push_back(step(n < 50 ? 200.0 : 300.0) - (count - 1));
        EXPECT_NEAR(out[0], -100.0 - 1.0, 1e-9);  // position 0.01 after the first step
        EXPECT_NEAR(out[49], -100.0 - 50.0, 1e-9);
        EXPECT_EQ(probe.fadeToDelay, 300.0);  // adopted once the first fade ended
        int firstFadeEnd = 0;
        while (out[firstFadeEnd] != -200.0)
            ++firstFadeEnd;
        EXPECT_NEAR(firstFadeEnd, 99, 1);  // 100 steps of 0.01
        EXPECT_EQ(out[firstFadeEnd + 1], -200.0);  // the fade ends: from becomes to
        EXPECT_NEAR(out[firstFadeEnd + 2], -200.0 - 1.0, 1e-9);  // the waiting target fades in
    }
}

// A read below one sample reaches the sample not yet written, which reads as
// silence, never as the sample written a whole ring earlier that its entry
// held: the smoothed delay rising from 0 towards the engine's 1-sample
// minimum (it approaches 1 from below and stays there), and the first fade of
// a new line, which runs at delay 0 (here for longer than the ring).
TEST(DelayLine, ReadsBelowOneSampleNeverReturnTheOldestSample)
{
    struct Case {
        const char* name;
        double smoothing;
        std::function<double(DelayLine&)> read;
    };
    const Case cases[] = {
        {"all-pass", 0.002, [](DelayLine& l) { return l.readAllpass(); }},
        {"linear", 1e-5, [](DelayLine& l) { return l.readLinear(true, 0.0); }},
        {"lagrange 7", 1e-5, [](DelayLine& l) { return l.readLagrange(7, true, 0.0); }},
    };
    for (const Case& k : cases) {
        DelayLine line;  // the smoothed delay starts at 0
        DelayLineProbe probe(line);
        probe.smoothing = k.smoothing;
        std::vector<double> out;
        for (int n = 0; n < probe.size + 100; ++n) {
            line.setDelay(1.0);
            out.push_back(k.read(line));
            line.write(n == 0 ? 1.0 : 0.0);  // a click, then silence
        }
        EXPECT_LT(probe.delay, 1.0) << k.name;
        double late = 0.0;
        for (size_t n = probe.size - 100; n < out.size(); ++n)
            late = std::max(late, std::fabs(out[n]));
        EXPECT_LT(late, 1e-12) << k.name;
    }
    // The all-pass read at the minimum passes the click one sample late.
    DelayLine line;
    line.setDelay(1.0);
    line.readAllpass();
    line.write(1.0);
    line.setDelay(1.0);
    EXPECT_EQ(line.readAllpass(), 1.0);
}

// The ring holds one second at its rate and 1024 spare entries, so the
// engine's longest delay (one second) reads inside it with the taps of every
// read; positions beyond any ring read its oldest entries instead of memory
// outside it.
TEST(DelayLine, ReadsStayInsideTheRing)
{
    for (int rate : {8000, 22050, 44100, 96000}) {
        DelayLine line;
        DelayLineProbe probe(line);
        line.reset(rate);
        EXPECT_EQ(probe.size, rate + 1024);
        fill(line, probe.size + 77, [](int n) { return std::sin(0.001 * n); });
        EXPECT_EQ(line.readLinear(false, rate), probe.sampleAt(rate));
        EXPECT_EQ(line.readLagrange(7, false, rate), probe.sampleAt(rate));
        EXPECT_NEAR(line.readLagrange(7, false, rate - 0.5), line.readLinear(false, rate - 0.5), 1e-6);
    }

    DelayLine line;
    DelayLineProbe probe(line);
    fill(line, probe.size + 3, [](int n) { return n + 0.5; });
    const double oldest = probe.sampleAt(probe.size - 1);
    const double inf = std::numeric_limits<double>::infinity();
    for (double p : {1e12, inf, static_cast<double>(probe.size), probe.size - 0.5}) {
        EXPECT_EQ(line.readLinear(false, p), probe.sampleAt(probe.size - 2)) << p;
        EXPECT_EQ(line.readLagrange(7, false, p), probe.sampleAt(probe.size - 8)) << p;
        probe.delay = p;
        EXPECT_TRUE(std::isfinite(line.readAllpass())) << p;
    }
    for (double p : {-3.5, -inf, std::numeric_limits<double>::quiet_NaN()}) {
        EXPECT_EQ(line.readLinear(false, p), probe.sampleAt(0)) << p;
        EXPECT_EQ(line.readLagrange(7, false, p), probe.sampleAt(0)) << p;
    }
    EXPECT_NE(oldest, 0.0);
}

// Two lines driven by the same calls (a stereo engine's) read as a pair give
// what each line's own read gives, bit for bit: a moving delay that starts
// fades mid-fade and at rest, positions that cross the ring's wrap and its
// guard mirror, and different signals in the two rings.
TEST(DelayLine, PairedReadsMatchEachLinesOwnRead)
{
    enum Mode { kAllpass, kLinear, kLagrange };
    for (Mode mode : {kAllpass, kLinear, kLagrange}) {
        DelayLine single[2];
        DelayLine paired[2];
        for (DelayLine* line : {&single[0], &single[1], &paired[0], &paired[1]}) {
            line->reset(200);  // a ring of 1224 entries, wrapped several times below
            line->setSmoothing(0.02);
        }
        for (int n = 0; n < 6000; ++n) {
            const double delay = n < 3000 ? 1.0 + 600.0 * (0.5 + 0.5 * std::sin(0.004 * n))
                                          : (n / 700 % 2 == 0 ? 37.25 : 1190.5);
            for (DelayLine* line : {&single[0], &single[1], &paired[0], &paired[1]})
                line->setDelay(delay);
            ASSERT_TRUE(paired[0].inStepWith(paired[1])) << n;
            double want[2];
            double got[2];
            for (int c = 0; c < 2; ++c) {
                want[c] = mode == kAllpass  ? single[c].readAllpass()
                          : mode == kLinear ? single[c].readLinear(true, delay)
                                            : single[c].readLagrange(7, true, delay);
            }
            if (mode == kAllpass)
                paired[0].readAllpassPair(paired[1], got[0], got[1]);
            else if (mode == kLinear)
                paired[0].readLinearPair(paired[1], got[0], got[1]);
            else
                paired[0].readLagrangePair(paired[1], got[0], got[1]);
            ASSERT_EQ(std::memcmp(want, got, sizeof want), 0)
                << "mode " << mode << " sample " << n << ": " << want[0] << " " << got[0] << ", " << want[1]
                << " " << got[1];
            const double x[2] = {std::sin(0.05 * n) + 0.001 * n, std::cos(0.31 * n) * (n % 17)};
            for (int c = 0; c < 2; ++c) {
                single[c].write(x[c]);
                paired[c].write(x[c]);
            }
        }
    }
    // Lines that were driven apart are not in step.
    DelayLine a;
    DelayLine b;
    EXPECT_TRUE(a.inStepWith(b));
    b.setSmoothing(0.5);
    EXPECT_FALSE(a.inStepWith(b));
    a.setSmoothing(0.5);
    a.write(1.0);
    EXPECT_FALSE(a.inStepWith(b));
}
