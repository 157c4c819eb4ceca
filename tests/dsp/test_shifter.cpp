// The pitch-shift engine as the effect drives it: whole blocks with nine
// per-sample control signals. Dry path latency, pitch of a shifted sine,
// block splitting, gain points and routing, delay range and filter stability
// at every sample rate.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "dsp/DelayLine.h"
#include "dsp/EQ.h"
#include "dsp/Shifter.h"
#include "support/DSPProbes.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

struct Modes {
    const char* name;
    uint8_t oldSearch, reverse, sync, geo, semi;
};

// The ten mode-flag combinations the effect selects.
const Modes kModes[] = {
    {"SyncFwdNew", 0, 0, 1, 0, 0},  {"SyncRevNew", 0, 1, 1, 0, 0},  {"SyncFwdOld", 1, 0, 1, 0, 0},
    {"SyncRevOld", 1, 1, 1, 0, 0},  {"AsyncFwd", 0, 0, 0, 0, 0},    {"AsyncRev", 0, 1, 0, 0, 0},
    {"AsyncFwdGeo", 0, 0, 0, 1, 0}, {"AsyncRevGeo", 0, 1, 0, 1, 0}, {"SemiFwd", 0, 0, 1, 0, 1},
    {"SemiRev", 0, 1, 1, 0, 1},
};

// The nine control signals, one value per frame.
struct Signals {
    std::vector<double> pitch, wetDry, delay, feedback, frequency, q, gain, smoothing, outputMix;

    explicit Signals(size_t frames)
        : pitch(frames, 0.0), wetDry(frames, 1.0), delay(frames, 0.0), feedback(frames, 0.5),
          frequency(frames, 1.0), q(frames, 0.0), gain(frames, 0.5), smoothing(frames, 0.0),
          outputMix(frames, 0.0) {}

    /// The signals from frame `pos` on, as the engine takes them.
    ShifterControls at(size_t pos) const {
        return {wetDry.data() + pos, pitch.data() + pos,     delay.data() + pos,
                feedback.data() + pos, frequency.data() + pos, q.data() + pos,
                gain.data() + pos,   smoothing.data() + pos, outputMix.data() + pos};
    }
};

// Runs `in` through the engine in blocks of the given lengths (cycled).
void run(Shifter& s, std::vector<double>& left, std::vector<double>* right, const Signals& c,
         const std::vector<int>& blocks) {
    const int total = static_cast<int>(left.size());
    size_t b = 0;
    for (int pos = 0; pos < total;) {
        const int len = std::min(blocks[b++ % blocks.size()], total - pos);
        double* channels[2] = {left.data() + pos, right ? right->data() + pos : nullptr};
        s.process(channels, len, c.at(pos));
        pos += len;
    }
}

std::unique_ptr<Shifter> makeEngine(const Modes& m, int sampleRate = 44100) {
    auto s = std::make_unique<Shifter>();
    s->reset(sampleRate);
    s->setModeFlags(m.oldSearch, m.reverse, m.sync, m.geo, m.semi);
    return s;
}

std::vector<double> noise(size_t frames, uint32_t seed) {
    std::vector<double> v(frames);
    for (double& x : v) {
        seed = seed * 1664525u + 1013904223u;
        x = (seed >> 8) * (1.0 / 8388608.0) - 1.0;
    }
    return v;
}

std::vector<double> sine(size_t frames, double cyclesPerSample, double amplitude = 0.5) {
    std::vector<double> v(frames);
    for (size_t i = 0; i < frames; ++i) v[i] = amplitude * std::sin(2.0 * kPi * cyclesPerSample * i);
    return v;
}

// Frequency in cycles per sample from the median spacing of rising zero
// crossings (interpolated), so the few periods that hold a crossfade do not
// count.
double medianFrequency(const std::vector<double>& x, size_t from) {
    std::vector<double> crossings;
    for (size_t i = from + 1; i < x.size(); ++i) {
        if (x[i - 1] < 0.0 && x[i] >= 0.0)
            crossings.push_back(static_cast<double>(i - 1) + x[i - 1] / (x[i - 1] - x[i]));
    }
    std::vector<double> periods;
    for (size_t i = 1; i < crossings.size(); ++i) periods.push_back(crossings[i] - crossings[i - 1]);
    if (periods.empty()) return 0.0;
    std::nth_element(periods.begin(), periods.begin() + periods.size() / 2, periods.end());
    return 1.0 / periods[periods.size() / 2];
}

// Signals that move every control, for tests that must not depend on a
// setting staying put.
Signals movingSignals(size_t frames) {
    Signals c(frames);
    for (size_t i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i);
        c.pitch[i] = 0.3 * std::sin(t * 0.0021);
        c.wetDry[i] = 0.6 + 0.3 * std::sin(t * 0.0013);
        c.delay[i] = 0.01 + 0.005 * std::sin(t * 0.0007);
        c.feedback[i] = 0.7;
        c.frequency[i] = 0.5 + 0.4 * std::sin(t * 0.0011);
        c.q[i] = 0.6;
        c.gain[i] = 0.45;
        c.smoothing[i] = 0.3 + 0.2 * std::sin(t * 0.0005);
        c.outputMix[i] = 0.5;
    }
    return c;
}

}  // namespace

// With wet share 0 the output is exactly the input 288 samples earlier, in
// every mode and topology, mono and stereo.
TEST(ShifterEngine, DryPathIsInputDelayedBy288) {
    const size_t frames = 3000;
    const std::vector<double> in0 = noise(frames, 1), in1 = noise(frames, 2);
    for (const Modes& m : kModes) {
        for (int topology = 0; topology < 4; ++topology) {
            for (bool stereo : {false, true}) {
                auto s = makeEngine(m);
                s->setDelayMode(topology % 3);
                s->setFilter(6, 4);
                s->setTopology(topology, 1, 3);
                Signals c = movingSignals(frames);
                std::fill(c.wetDry.begin(), c.wetDry.end(), 0.0);
                std::vector<double> left = in0, right = in1;
                run(*s, left, stereo ? &right : nullptr, c, {512});
                for (size_t i = 0; i < frames; ++i) {
                    const double expected0 = i < 288 ? 0.0 : in0[i - 288];
                    ASSERT_EQ(left[i], expected0) << m.name << " topology " << topology << " i " << i;
                    if (stereo) {
                        const double expected1 = i < 288 ? 0.0 : in1[i - 288];
                        ASSERT_EQ(right[i], expected1) << m.name << " i " << i;
                    } else {
                        ASSERT_EQ(right[i], in1[i]);  // untouched
                    }
                }
            }
        }
    }
}

// The dry path stays the input 288 samples earlier across mode changes,
// also when the shifter ring shrinks from 65536 to 2048 frames.
TEST(ShifterEngine, DryPathHoldsAcrossModeChanges) {
    const size_t frames = 12000;
    const std::vector<double> in = noise(frames, 21);
    auto s = makeEngine(kModes[4]);
    Signals c(frames);
    std::fill(c.wetDry.begin(), c.wetDry.end(), 0.0);
    std::vector<double> out = in;
    const int order[] = {4, 0, 8, 2, 6, 1, 4, 9};
    size_t pos = 0;
    for (int step = 0; pos < frames; ++step) {
        const Modes& m = kModes[order[step % 8]];
        s->setModeFlags(m.oldSearch, m.reverse, m.sync, m.geo, m.semi);
        const size_t len = std::min<size_t>(1500 + 111 * step, frames - pos);
        std::vector<double> block(out.begin() + pos, out.begin() + pos + len);
        double* channels[2] = {block.data(), nullptr};
        s->process(channels, static_cast<int32_t>(len), c.at(pos));
        std::copy(block.begin(), block.end(), out.begin() + pos);
        pos += len;
    }
    for (size_t i = 288; i < frames; ++i) ASSERT_EQ(out[i], in[i - 288]) << "i " << i;
}

// Splitting the same signal into blocks of 1, 7, 64 or 512 samples, or into
// irregular blocks, gives bit-identical output in every mode.
TEST(ShifterEngine, BlockSplittingGivesIdenticalOutput) {
    const size_t frames = 4100;
    const std::vector<double> in0 = noise(frames, 3), in1 = sine(frames, 0.013);
    const Signals c = movingSignals(frames);
    const std::vector<std::vector<int>> splits = {{512}, {1}, {7}, {64}, {5, 300, 1, 129, 1000}};
    for (const Modes& m : kModes) {
        std::vector<double> reference0, reference1;
        for (const std::vector<int>& split : splits) {
            auto s = makeEngine(m);
            s->setDelayMode(2);
            s->setFilter(7, 2);
            s->setTopology(1, 1, 2);
            s->setCharacter(0.2, 0.5, 0.01);
            std::vector<double> left = in0, right = in1;
            run(*s, left, &right, c, split);
            if (reference0.empty()) {
                reference0 = left;
                reference1 = right;
                continue;
            }
            for (size_t i = 0; i < frames; ++i) {
                ASSERT_EQ(left[i], reference0[i]) << m.name << " split " << split[0] << " i " << i;
                ASSERT_EQ(right[i], reference1[i]) << m.name << " split " << split[0] << " i " << i;
            }
        }
    }
}

// The pitch of a shifted sine, measured from zero crossings once the
// latency has passed, is the input pitch times the ratio. Where grains
// are not placed a whole number of periods apart the phase steps at each
// crossfade and bends the measured period: the asynchronous grain readers
// (geo, reverse) crossfade without pause, and the old search, which
// correlates over only a quarter window, places reverse grains a few
// samples off the period. Every other mode holds the ratio to 0.5 %.
TEST(ShifterEngine, ShiftedSinePitch) {
    const double inputFrequency = 441.0 / 44100.0;
    for (const Modes& m : kModes) {
        const bool grainsWithoutSync = !m.sync && (m.geo || m.reverse);
        const bool oldReverse = m.sync && m.oldSearch && m.reverse;
        const double tolerance = grainsWithoutSync ? 0.04 : oldReverse ? 0.08 : 0.005;
        for (double ratio : {0.5, 0.75, 1.5, 2.0}) {
            const size_t frames = 30000;
            auto s = makeEngine(m);
            Signals c(frames);
            std::fill(c.pitch.begin(), c.pitch.end(), 0.5 * std::log2(ratio));
            std::fill(c.smoothing.begin(), c.smoothing.end(), m.sync ? 0.25 : 0.1);
            std::vector<double> left = sine(frames, inputFrequency), right = left;
            run(*s, left, &right, c, {512});
            const double measured = medianFrequency(left, 4096);
            EXPECT_NEAR(measured / inputFrequency, ratio, tolerance * ratio) << m.name << " ratio " << ratio;
        }
    }
}

// With gain 0.5 (unity), effects mix 0, feedback 0.5 (none) and pitch 0 the
// wet signal is the shifter output alone: at ratio 1 the input delayed by
// the reader's jump 2n plus the 32 frames of the interpolation history.
TEST(ShifterEngine, UnityWetSignalIsTheShifterAlone) {
    const size_t frames = 4000;
    const std::vector<double> in = sine(frames, 0.0123, 0.8);
    for (int topology = 0; topology < 4; ++topology) {
        auto s = makeEngine(kModes[4]);
        s->setDelayMode(1);
        s->setFilter(1, 8);
        s->setTopology(topology, 1, 4);
        Signals c(frames);  // smoothing 0: n = 32
        std::vector<double> left = in;
        run(*s, left, nullptr, c, {64});
        for (size_t i = 200; i < frames; ++i)
            ASSERT_NEAR(left[i], in[i - 96], 1e-12) << "topology " << topology << " i " << i;
    }
}

// The delay signal in seconds is converted at the engine's rate: a delay
// value of 0 s reads 1 sample back, and delays are limited to one second,
// which the rings hold with their taps at every rate.
TEST(ShifterEngine, DelayRangeAtEverySampleRate) {
    struct Case { int rate; double seconds; int samples; int delayMode; };
    const Case cases[] = {
        {44100, 0.0, 1, 1},     {44100, 2.0, 44100, 1}, {44100, 2.0, 44100, 2},
        {48000, 0.5, 24000, 2}, {48000, 2.0, 48000, 1}, {96000, 0.1, 9600, 1},
        {96000, 1.0, 96000, 2}, {22050, 2.0, 22050, 2}, {8000, 3.0, 8000, 2},
        {1000, 2.0, 1000, 2},
    };
    for (const Case& k : cases) {
        const size_t frames = static_cast<size_t>(k.samples) + 400;
        auto s = makeEngine(kModes[4], k.rate);
        s->setDelayMode(k.delayMode);
        s->setCharacter(0.0, 0.0, 20.0);  // smoothing 1 - e^-20: the fade takes one sample
        s->setTopology(0, 0, 4);          // the mix takes the delay output
        Signals c(frames);
        std::fill(c.delay.begin(), c.delay.end(), k.seconds);
        std::fill(c.outputMix.begin(), c.outputMix.end(), 1.0);
        std::vector<double> left(frames, 0.0);
        left[0] = 1.0;
        run(*s, left, nullptr, c, {512});
        // The shifter passes the impulse 96 samples late (n = 32, ratio 1).
        const size_t peak = static_cast<size_t>(
            std::max_element(left.begin(), left.end(),
                             [](double a, double b) { return std::fabs(a) < std::fabs(b); }) -
            left.begin());
        EXPECT_EQ(peak, 96u + static_cast<size_t>(k.samples)) << "rate " << k.rate << " delay " << k.seconds;
        EXPECT_NEAR(left[peak], 1.0, 1e-9) << "rate " << k.rate;
    }
}

// A click passes once and never comes back one ring length (rate + 1024
// samples) later: with the default delay, the all-pass read at 0 ms (the
// 1-sample minimum, which the smoothed delay approaches from below), and with
// a crossfading read whose first fade, from delay 0, outlasts the ring (1 Hz
// delay smoothing).
TEST(ShifterEngine, MinimumDelayGivesNoEchoOneRingLater) {
    struct Case { int delayMode; double smoothingHz; };
    const Case cases[] = {{0, 100.0}, {1, 1.0}, {2, 1.0}};
    const int rate = 44100;
    const size_t ring = static_cast<size_t>(rate) + 1024;
    for (const Case& k : cases) {
        auto s = makeEngine(kModes[4], rate);
        s->setDelayMode(k.delayMode);
        s->setCharacter(0.0, 0.0, k.smoothingHz / rate);
        s->setTopology(0, 0, 4);  // the mix takes the delay output
        const size_t frames = ring + 2000;
        Signals c(frames);
        std::fill(c.outputMix.begin(), c.outputMix.end(), 0.5);  // shifter and delay alike
        std::vector<double> left(frames, 0.0);
        left[1000] = 1.0;
        run(*s, left, nullptr, c, {512});
        double direct = 0.0, late = 0.0;
        for (size_t i = 1000; i < 1500; ++i) direct = std::max(direct, std::fabs(left[i]));
        for (size_t i = 1000 + ring - 500; i < frames; ++i) late = std::max(late, std::fabs(left[i]));
        EXPECT_GT(direct, 0.4) << "delay mode " << k.delayMode;
        EXPECT_LT(late, 1e-9) << "delay mode " << k.delayMode;
    }
}

// Filter frequencies up to 22 kHz stay stable at sample rates far below
// 44.1 kHz, in every type and order the engine selects and every place the
// filter takes in the chain. The feedback is saturated (distortion 1), so a
// bounded output shows that each filter is stable.
TEST(ShifterEngine, FilterStaysStableAtLowSampleRates) {
    struct Filter { int type, order; };
    const Filter filtersUsed[] = {{6, 2}, {6, 4}, {6, 8}, {1, 2}, {1, 4}, {1, 8}, {7, 2}, {7, 4}, {4, 2}};
    for (int rate : {8000, 22050, 32000, 44100}) {
        for (const Filter& f : filtersUsed) {
            for (int topology = 0; topology < 4; ++topology) {
                const size_t frames = 6000;
                auto s = makeEngine(kModes[4], rate);
                s->setFilter(f.type, f.order);
                s->setDelayMode(1);
                s->setCharacter(0.0, 1.0, 0.01);
                s->setTopology(topology, 1, 4);
                Signals c(frames);
                std::fill(c.q.begin(), c.q.end(), 1.0);          // Q 10
                std::fill(c.feedback.begin(), c.feedback.end(), 0.9);
                std::fill(c.delay.begin(), c.delay.end(), 0.002);
                std::fill(c.outputMix.begin(), c.outputMix.end(), 1.0);
                for (size_t i = 0; i < frames; ++i) c.frequency[i] = i < 3000 ? 1.0 : 0.95;
                std::vector<double> left = noise(frames, 5), right = noise(frames, 6);
                run(*s, left, &right, c, {256});
                double peak = 0.0;
                for (size_t i = 0; i < frames; ++i) {
                    ASSERT_TRUE(std::isfinite(left[i]) && std::isfinite(right[i]))
                        << "rate " << rate << " type " << f.type << " order " << f.order << " topology " << topology;
                    peak = std::max({peak, std::fabs(left[i]), std::fabs(right[i])});
                }
                // Four identical Q-10 sections peak near 10^4; an unstable pole
                // would grow without bound over these 6000 samples.
                EXPECT_LT(peak, 1e6) << "rate " << rate << " type " << f.type << " order " << f.order
                                     << " topology " << topology;
            }
        }
    }
}

// The gain stage at each of its five points, with gain value 1 (x2): the
// output scales where the stage sits on the heard path and not elsewhere.
TEST(ShifterEngine, GainPoints) {
    struct Case { int gainPoint; int fxMixPoint; double mix; double factor; };
    const Case cases[] = {
        // Effects mix 0: the shifter output is heard.
        {0, 0, 0.0, 2.0}, {1, 0, 0.0, 2.0}, {2, 0, 0.0, 1.0}, {3, 0, 0.0, 1.0}, {4, 0, 0.0, 2.0},
        // Effects mix 1 from the delay (topology 0: the filter follows the delay).
        {0, 0, 1.0, 2.0}, {1, 0, 1.0, 2.0}, {2, 0, 1.0, 2.0}, {3, 0, 1.0, 1.0}, {4, 0, 1.0, 2.0},
        // Effects mix 1 from the filter.
        {2, 1, 1.0, 2.0}, {3, 1, 1.0, 2.0},
    };
    const size_t frames = 3000;
    const std::vector<double> in = sine(frames, 0.01, 0.3);
    for (const Case& k : cases) {
        std::vector<double> out[2];
        for (int run2 = 0; run2 < 2; ++run2) {
            auto s = makeEngine(kModes[4]);
            s->setDelayMode(2);
            s->setFilter(6, 2);
            s->setTopology(0, k.fxMixPoint, k.gainPoint);
            Signals c(frames);
            std::fill(c.gain.begin(), c.gain.end(), run2 == 0 ? 0.5 : 1.0);
            std::fill(c.outputMix.begin(), c.outputMix.end(), k.mix);
            std::fill(c.delay.begin(), c.delay.end(), 0.001);
            out[run2] = in;
            run(*s, out[run2], nullptr, c, {512});
        }
        for (size_t i = 0; i < frames; ++i)
            ASSERT_NEAR(out[1][i], k.factor * out[0][i], 1e-12)
                << "gain point " << k.gainPoint << " mix " << k.mix << " i " << i;
    }
}

// Routing of each topology, heard through the effects mix at 1 with no
// feedback: the delay output or the filter output, built here from the
// engine's own shifter output with a reference filter and delay line driven
// by the same calls as the engine's. Topology 3 with the mix at the filter
// outputs the filtered shifter output; the delay still runs but is heard
// only through feedback.
TEST(ShifterEngine, TopologyRouting) {
    enum Chain { DelayOfShifter, FilterOfDelay, FilterOfShifter, DelayOfFilter };
    struct Case { int topology; int fxMixPoint; Chain chain; };
    const Case cases[] = {
        {0, 0, DelayOfShifter}, {0, 1, FilterOfDelay},   {1, 0, DelayOfShifter},
        {1, 1, FilterOfDelay},  {2, 0, DelayOfFilter},   {2, 1, FilterOfShifter},
        {3, 0, DelayOfShifter}, {3, 1, FilterOfShifter},
    };
    const size_t frames = 3000;
    const std::vector<double> in = noise(frames, 9);
    Signals c(frames);
    for (size_t i = 0; i < frames; ++i) c.frequency[i] = 0.4 + 0.3 * std::sin(i * 0.002);
    std::fill(c.q.begin(), c.q.end(), 0.5);
    std::fill(c.delay.begin(), c.delay.end(), 0.001);  // 44.1 samples

    auto plain = makeEngine(kModes[4]);  // mix 0: the shifter output
    std::vector<double> shifted = in;
    run(*plain, shifted, nullptr, c, {512});

    for (const Case& k : cases) {
        auto s = makeEngine(kModes[4]);
        s->setDelayMode(1);
        s->setFilter(6, 4);
        s->setTopology(k.topology, k.fxMixPoint, 4);
        Signals cm = c;
        std::fill(cm.outputMix.begin(), cm.outputMix.end(), 1.0);
        std::vector<double> out = in;
        run(*s, out, nullptr, cm, {512});

        EQ filter;
        filter.setSampleRate(44100.0f);
        filter.setType(6);
        filter.setOrder(4);
        filter.setBypass(0);
        DelayLine line;
        line.reset(44100);
        line.setSmoothing(DelayLineProbe(ShifterProbe(*s).delayLines[0]).smoothing);
        for (size_t i = 0; i < frames; ++i) {
            filter.setQ(static_cast<float>(0.1 * std::pow(100.0, c.q[i])));
            filter.setFrequency(static_cast<float>(20.0 * std::pow(1100.0, c.frequency[i])));
            filter.update((i & 127) == 0);
            line.setDelay(44100.0 * c.delay[i]);
            const double delayed = line.readLinear(true, 44100.0 * c.delay[i]);
            double expected = 0.0;
            double filtered = 0.0;
            switch (k.chain) {
                case DelayOfShifter:
                    expected = delayed;
                    line.write(shifted[i]);
                    break;
                case FilterOfDelay:
                    expected = delayed;
                    filter.processSample(expected);
                    line.write(shifted[i]);
                    break;
                case FilterOfShifter:
                    expected = shifted[i];
                    filter.processSample(expected);
                    line.write(shifted[i]);
                    break;
                case DelayOfFilter:
                    filtered = shifted[i];
                    filter.processSample(filtered);
                    line.write(filtered);
                    expected = delayed;
                    break;
            }
            ASSERT_NEAR(out[i], expected, 1e-12)
                << "topology " << k.topology << " mix point " << k.fxMixPoint << " i " << i;
        }
    }
}

// A mono call leaves no trace of a second channel: it equals the first
// channel of a stereo call whose second channel is silent.
TEST(ShifterEngine, MonoEqualsStereoWithSilentSecondChannel) {
    const size_t frames = 3000;
    const std::vector<double> in = noise(frames, 11);
    const Signals c = movingSignals(frames);
    for (const Modes& m : {kModes[0], kModes[4], kModes[9]}) {
        auto mono = makeEngine(m);
        auto stereo = makeEngine(m);
        for (Shifter* s : {mono.get(), stereo.get()}) {
            s->setDelayMode(0);
            s->setFilter(1, 2);
            s->setTopology(2, 1, 0);
        }
        std::vector<double> a = in, b = in, silent(frames, 0.0);
        run(*mono, a, nullptr, c, {128});
        run(*stereo, b, &silent, c, {128});
        for (size_t i = 0; i < frames; ++i) ASSERT_EQ(a[i], b[i]) << m.name << " i " << i;
    }
}

// Mono blocks after a reset leave the silent second channel's work undone;
// when a block with a second channel comes, that channel must stand exactly
// where it would have had it run on silence all along: delay fades and write
// position, filter ramps and designs. Checked against an engine fed the same
// blocks with an explicit silent second channel, through every delay mode
// and topology, with the filter swept and the delay moving.
TEST(ShifterEngine, SilentSecondChannelWakesWhereItWouldHaveBeen) {
    const size_t frames = 6000;
    const std::vector<double> in = noise(frames, 23), other = noise(frames, 29);
    const Signals c = movingSignals(frames);
    struct Case { int delayMode, topology; };
    const Case cases[] = {{0, 0}, {1, 1}, {2, 2}, {2, 3}, {1, 0}};
    // Blocks of 700 frames: mono, mono, stereo, mono, stereo, ...
    auto stereoBlock = [](size_t block) { return block % 3 == 2; };
    for (const Case& k : cases) {
        auto skipping = makeEngine(kModes[0]);
        auto full = makeEngine(kModes[0]);
        for (Shifter* s : {skipping.get(), full.get()}) {
            s->setDelayMode(k.delayMode);
            s->setFilter(6, 4);
            s->setTopology(k.topology, 1, 4);
            s->setCharacter(0.2, 0.5, 0.01);
        }
        std::vector<double> a = in, aRight = other, b = in, bRight = other;
        for (size_t pos = 0, block = 0; pos < frames; pos += 700, ++block) {
            const int32_t len = static_cast<int32_t>(std::min<size_t>(700, frames - pos));
            const bool stereo = stereoBlock(block);
            if (!stereo) std::fill(bRight.begin() + pos, bRight.begin() + pos + len, 0.0);
            double* first[2] = {a.data() + pos, stereo ? aRight.data() + pos : nullptr};
            double* second[2] = {b.data() + pos, bRight.data() + pos};
            skipping->process(first, len, c.at(pos));
            full->process(second, len, c.at(pos));
            for (int32_t i = 0; i < len; ++i) {
                ASSERT_EQ(a[pos + i], b[pos + i]) << "delay mode " << k.delayMode << " topology " << k.topology
                                                  << " block " << block << " i " << i;
                if (stereo) {
                    ASSERT_EQ(aRight[pos + i], bRight[pos + i]) << "block " << block << " i " << i;
                }
            }
        }
    }
}

// The ring geometry follows the mode flags from block to block, and a mode
// change keeps what the rings hold.
TEST(ShifterEngine, GeometryFollowsModeWithoutClearing) {
    struct Case { Modes modes; uint8_t extra; int ringSize, farLimit, window; };
    const Case cases[] = {
        {kModes[0], 0, 2048, 1536, 1024},   {kModes[0], 1, 2048, 1536, 2048},
        {kModes[2], 1, 2048, 1536, 1024},   {kModes[4], 0, 65536, 49152, 2048},
        {kModes[7], 0, 65536, 49152, 2048}, {kModes[8], 0, 65536, 49152, 1024},
        {kModes[9], 1, 65536, 49152, 2048},
    };
    for (const Case& k : cases) {
        auto s = makeEngine(kModes[4]);
        Signals c(1000);
        std::vector<double> left = noise(1000, 13);
        run(*s, left, nullptr, c, {1000});
        const double kept = ShifterProbe(*s).shiftRing[500][0];
        s->setModeFlags(k.modes.oldSearch, k.modes.reverse, k.modes.sync, k.modes.geo, k.modes.semi);
        s->setExtraRange(k.extra);
        std::vector<double> one(1, 0.25);
        run(*s, one, nullptr, c, {1});
        EXPECT_EQ(ShifterProbe(*s).ringSize, k.ringSize) << k.modes.name;
        EXPECT_EQ(ShifterProbe(*s).farLimit, k.farLimit) << k.modes.name;
        EXPECT_EQ(ShifterProbe(*s).window, k.window) << k.modes.name;
        EXPECT_EQ(ShifterProbe(*s).quarterWindow, k.window / 4) << k.modes.name;
        EXPECT_EQ(ShifterProbe(*s).shiftRing[500][0], kept) << k.modes.name;
    }
}

// A reset leaves the engine as a fresh one: the same input gives the same
// output afterwards (filter and delay settings that a reset keeps are out
// of the heard path here).
TEST(ShifterEngine, ResetRestartsTheCore) {
    const size_t frames = 5000;
    const std::vector<double> in = noise(frames, 17);
    Signals c = movingSignals(frames);
    std::fill(c.outputMix.begin(), c.outputMix.end(), 0.0);
    std::fill(c.feedback.begin(), c.feedback.end(), 0.5);
    for (const Modes& m : kModes) {
        auto fresh = makeEngine(m);
        fresh->setExtraRange(1);
        auto used = makeEngine(kModes[0]);
        std::vector<double> warm = noise(frames, 19), warmR = warm;
        run(*used, warm, &warmR, c, {333});
        used->setModeFlags(m.oldSearch, m.reverse, m.sync, m.geo, m.semi);
        used->setExtraRange(1);
        used->reset(44100);
        std::vector<double> a = in, b = in;
        run(*fresh, a, nullptr, c, {512});
        run(*used, b, nullptr, c, {512});
        for (size_t i = 0; i < frames; ++i) ASSERT_EQ(a[i], b[i]) << m.name << " i " << i;
    }
}

// Control signals outside their ranges, infinite or NaN, are clamped: the
// engine keeps producing finite output and never indexes outside its tables.
TEST(ShifterEngine, OutOfRangeControlsAreClamped) {
    const double values[] = {-1e300, -3.0, 5.0, 1e300, INFINITY, -INFINITY, NAN};
    const size_t frames = 1200;
    for (const Modes& m : {kModes[0], kModes[4], kModes[7]}) {
        for (double v : values) {
            auto s = makeEngine(m);
            s->setDelayMode(2);
            s->setFilter(7, 4);
            Signals c(frames);
            for (std::vector<double>* signal : {&c.pitch, &c.delay, &c.frequency, &c.q, &c.smoothing})
                std::fill(signal->begin(), signal->end(), v);
            std::vector<double> left = sine(frames, 0.01), right = left;
            run(*s, left, &right, c, {512});
            for (size_t i = 0; i < frames; ++i)
                ASSERT_TRUE(std::isfinite(left[i]) && std::isfinite(right[i])) << m.name << " value " << v;
        }
    }
}

// Echoes of an impulse through the feedback loop at ratio 1 (the shifter
// passes frames 96 samples late, exactly) with a whole-sample linear delay:
// the impulse A is heard at once, and each echo comes one loop later as
// F s / (1 + distortion |s|) of the signal s fed back, where F = 2 x feedback
// - 1 and s is the delay output (after the gain stage when it sits at the
// delay).
TEST(ShifterEngine, FeedbackEchoesAreSaturated) {
    struct Case { double feedback; double distortion; double amplitude; int gainPoint; double gain; };
    const Case cases[] = {
        {0.75, 0.0, 1.0, 4, 0.5},  {0.0, 0.0, 0.8, 4, 0.5},   {1.0, 1.0, 1.0, 4, 0.5},
        {0.25, 0.5, 2.0, 4, 0.5},  {0.9, 0.25, -4.0, 4, 0.5}, {0.75, 0.5, 1.0, 2, 1.0},
    };
    const int delaySamples = 300;
    const size_t loop = 96 + delaySamples;
    const size_t at = 1000, frames = at + 96 + 3 * loop;  // up to the third echo
    for (const Case& k : cases) {
        auto s = makeEngine(kModes[4]);
        s->setDelayMode(1);
        s->setTopology(0, 0, k.gainPoint);
        s->setCharacter(0.0, k.distortion, 20.0);  // the delay fade takes one sample
        Signals c(frames);
        std::fill(c.delay.begin(), c.delay.end(), delaySamples / 44100.0);
        std::fill(c.feedback.begin(), c.feedback.end(), k.feedback);
        std::fill(c.gain.begin(), c.gain.end(), k.gain);
        std::vector<double> left(frames, 0.0);
        left[at] = k.amplitude;
        run(*s, left, nullptr, c, {256});

        const double F = 2.0 * k.feedback - 1.0;
        const double G = k.gainPoint == 2 ? 2.0 * k.gain : 1.0;
        const double heard = k.amplitude;
        const double s1 = G * heard;
        const double echo1 = F * s1 / (1.0 + k.distortion * std::fabs(s1));
        const double s2 = G * echo1;
        const double echo2 = F * s2 / (1.0 + k.distortion * std::fabs(s2));
        for (size_t i = at; i < frames; ++i) {
            const double expected = i == at + 96 ? heard
                                    : i == at + 96 + loop ? echo1
                                    : i == at + 96 + 2 * loop ? echo2 : 0.0;
            ASSERT_NEAR(left[i], expected, 1e-12)
                << "feedback " << k.feedback << " distortion " << k.distortion << " i " << i;
        }
    }
}

// The crossfade length n that the smoothing signal S gives, seen in the first
// crossfade after a reset (its step is 1/n, or 1 for an instant one):
// n = floor(200 S) in the synchronised modes, else floor(8820 S) but at least 32.
// (With n = 0 only the grain readers place a reader at the first sample.)
TEST(ShifterEngine, CrossfadeLengthFromSmoothing) {
    struct Case { const Modes& modes; double smoothing; int n; };
    const Case cases[] = {
        {kModes[4], 0.0, 32},   {kModes[4], 0.001, 32}, {kModes[4], 0.01, 88},  {kModes[6], 0.5, 4410},
        {kModes[5], 1.0, 8820}, {kModes[1], 0.0, 0},    {kModes[3], 0.004, 0},  {kModes[8], 0.25, 50},
        {kModes[0], 1.0, 200},
    };
    for (const Case& k : cases) {
        auto s = makeEngine(k.modes);
        Signals c(1);
        c.smoothing[0] = k.smoothing;
        std::vector<double> one(1, 0.5);
        run(*s, one, nullptr, c, {1});
        EXPECT_EQ(ShifterProbe(*s).fadeVelocity, k.n > 0 ? 1.0 / k.n : 1.0) << k.modes.name << " S " << k.smoothing;
        if (k.n == 0) {
            EXPECT_EQ(ShifterProbe(*s).fadeWeight, 1.0) << k.modes.name;
        }
    }
}

// Feedback loops whose gain exceeds 1 without saturation (distortion 0): the
// order-7 Lagrange read, whose interpolation point is not centred, gains up to
// about 5.9 near the Nyquist frequency, and a gain stage inside the loop
// doubles it. Such a loop grows until it meets the limit of the fed-back
// signal instead of overflowing to Inf and NaN, which would stay in the
// rings until the next reset; once the feedback is taken back the output
// returns to silence.
TEST(ShifterEngine, RunawayFeedbackStaysFiniteAndRecovers) {
    struct Case { const char* name; int delayMode; int gainPoint; double gain; double feedback; };
    const Case cases[] = {
        {"Lagrange, feedback +60 %", 2, 4, 0.5, 0.8},
        {"Lagrange, feedback -100 %", 2, 4, 0.5, 0.0},
        {"linear, gain x2 at the shifter, feedback +100 %", 1, 1, 1.0, 1.0},
        {"all-pass, gain x2 at the delay, feedback -100 %", 0, 2, 1.0, 0.0},
    };
    const size_t runaway = 160000, recovery = 4000, frames = runaway + recovery;
    for (const Case& k : cases) {
        auto s = makeEngine(kModes[4]);
        s->setDelayMode(k.delayMode);
        s->setFilter(6, 2);
        s->setTopology(0, 0, k.gainPoint);
        s->setCharacter(0.0, 0.0, 0.01);
        Signals c(frames);
        std::fill(c.delay.begin(), c.delay.end(), 44.5 / 44100.0);  // half-sample fraction
        std::fill(c.gain.begin(), c.gain.end(), k.gain);
        std::fill(c.outputMix.begin(), c.outputMix.end(), 0.5);
        std::fill(c.feedback.begin(), c.feedback.begin() + runaway, k.feedback);
        std::vector<double> left(frames, 0.0);
        const std::vector<double> burst = noise(2048, 31);
        std::copy(burst.begin(), burst.end(), left.begin());
        run(*s, left, nullptr, c, {512});
        size_t firstNonFinite = frames;
        double peak = 0.0;
        for (size_t i = 0; i < frames && firstNonFinite == frames; ++i) {
            if (!std::isfinite(left[i])) firstNonFinite = i;
            peak = std::max(peak, std::fabs(left[i]));
        }
        EXPECT_EQ(firstNonFinite, frames) << k.name;
        EXPECT_GT(peak, 1e3) << k.name;  // the loop did run away
        size_t heard = 0;  // samples of the last 1000 that are not silent
        for (size_t i = frames - 1000; i < frames; ++i) heard += left[i] == 0.0 ? 0 : 1;
        EXPECT_EQ(heard, 0u) << k.name;
    }
}

// Non-finite audio (a host fault) travels through the engine without
// indexing anything from it, in every mode; a reset clears it out again.
TEST(ShifterEngine, NonFiniteAudioIsClearedByReset) {
    const size_t frames = 3000;
    for (const Modes& m : kModes) {
        auto s = makeEngine(m);
        s->setDelayMode(2);
        s->setFilter(7, 2);
        s->setTopology(1, 1, 4);
        Signals c = movingSignals(frames);
        std::vector<double> left = noise(frames, 23), right = left;
        left[100] = NAN;
        right[700] = INFINITY;
        run(*s, left, &right, c, {256});
        s->reset(44100);
        std::vector<double> clean = noise(frames, 29), cleanR = clean;
        run(*s, clean, &cleanR, c, {256});
        for (size_t i = 0; i < frames; ++i)
            ASSERT_TRUE(std::isfinite(clean[i]) && std::isfinite(cleanR[i])) << m.name << " i " << i;
    }
}
