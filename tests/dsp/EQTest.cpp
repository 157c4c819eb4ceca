// Filter cascade: response against the analog prototypes, exact identities
// at DC, Nyquist and the corner, the coefficient ramp and the redesign rule.
#include "dsp/EQ.h"
#include "support/DSPProbes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <complex>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;

// A designed filter whose ramp has finished.
EQ makeFilter(int32_t type, int32_t order, float frequencyHz, float q, float rateHz)
{
    EQ eq;
    eq.setSampleRate(rateHz);
    eq.setType(type);
    eq.setOrder(order);
    eq.setBypass(0);
    eq.setFrequency(frequencyHz);
    eq.setQ(q);
    eq.update(true);
    double silence = 0.0;
    for (int n = 0; n <= EQ::kRampLength; ++n)
        eq.processSample(silence);
    eq.resetState();
    return eq;
}

// Steady-state gain for a cosine at `frequencyHz`: runs `settle` samples, then
// takes the RMS over `measure` samples (whole periods) times sqrt(2).
double measuredGain(EQ& eq, double frequencyHz, double rateHz, int settle = 48000, int measure = 9600)
{
    double sum = 0.0;
    for (int n = 0; n < settle + measure; ++n) {
        double x = std::cos(2.0 * kPi * frequencyHz * n / rateHz);
        eq.processSample(x);
        if (n >= settle)
            sum += x * x;
    }
    const double rms = std::sqrt(sum / measure);
    return frequencyHz == 0.0 || 2.0 * frequencyHz == rateHz ? rms : rms * std::sqrt(2.0);
}

// |H(j 2 pi f)| of one analog prototype section, from its textbook form.
double prototypeGain(int32_t type, double cornerHz, double q, double frequencyHz)
{
    const double w = 2.0 * kPi * cornerHz;
    const std::complex<double> s(0.0, 2.0 * kPi * frequencyHz);
    const std::complex<double> den = s * s + (w / q) * s + w * w;
    switch (type) {
    case kEQLowPass: return std::abs(w * w / den);
    case kEQHighPass: return std::abs(s * s / den);
    case kEQBandPass: return std::abs((w / q) * s / den);
    case kEQNotch: return std::abs((s * s + w * w) / den);
    }
    return 1.0;
}

double toDb(double gain) { return 20.0 * std::log10(gain); }

struct ResponseCase {
    int32_t type;
    int32_t order;
    float q;
    double toleranceDb;  // per section: largest distance from the prototype, 250 Hz .. 4 kHz
};

}  // namespace

TEST(EQ, FreshFilterPassesSamplesUnchanged)
{
    EQ eq;
    for (double v : {0.0, 1.0, -0.25, 1e-300, 3.5e10}) {
        double x = v;
        eq.processSample(x);
        EXPECT_EQ(x, v);
    }
}

// A sine through the designed cascade, after the ramp, has the prototype's
// gain raised to the number of sections, at frequencies around the corner.
TEST(EQ, SineResponseFollowsTheAnalogPrototype)
{
    const double rate = 48000.0;
    const double corner = 1000.0;
    const ResponseCase cases[] = {
        // The matched low-pass stays within 0.1 dB of its prototype here.
        {kEQLowPass, 2, 0.707f, 0.1}, {kEQLowPass, 4, 0.707f, 0.1}, {kEQLowPass, 8, 0.707f, 0.1},
        {kEQLowPass, 2, 4.0f, 0.1},   {kEQLowPass, 8, 4.0f, 0.1},
        {kEQHighPass, 2, 0.707f, 0.1}, {kEQHighPass, 4, 0.707f, 0.1}, {kEQHighPass, 8, 2.0f, 0.1},
        {kEQNotch, 2, 0.707f, 0.1},    {kEQNotch, 4, 2.0f, 0.1},    {kEQNotch, 8, 0.707f, 0.1},
        // The band-pass is the plain bilinear design: frequency warping
        // away from its centre costs up to about 0.2 dB per section at 4 kHz.
        {kEQBandPass, 2, 0.707f, 0.25}, {kEQBandPass, 4, 2.0f, 0.25}, {kEQBandPass, 8, 2.0f, 0.25},
    };
    for (const ResponseCase& c : cases) {
        const int sections = (c.order + 1) / 2;
        for (double f : {250.0, 500.0, 2000.0, 4000.0}) {
            EQ eq = makeFilter(c.type, c.order, static_cast<float>(corner), c.q, static_cast<float>(rate));
            const double expected = std::pow(prototypeGain(c.type, corner, c.q, f), sections);
            const double measured = measuredGain(eq, f, rate);
            EXPECT_NEAR(toDb(measured), toDb(expected), c.toleranceDb * sections)
                << "type " << c.type << " order " << c.order << " Q " << c.q << " at " << f << " Hz";
            // The analysis of the current cascade agrees with the measurement.
            EXPECT_NEAR(eq.digitalMagnitude(f), measured, 1e-6 * expected + 1e-9);
        }
    }
}

// Points where the designs are exact by construction: low-pass gain 1 at DC
// and the prototype's Nyquist gain t at Nyquist; band-pass gain 1 at its
// centre (bilinear design prewarped there); notch gain 0 at its centre and 1
// at DC; high-pass gain 0 at DC.
TEST(EQ, DesignsAreExactAtDcNyquistAndCorner)
{
    const double rate = 48000.0;
    const double corner = 1000.0;
    for (int32_t order : {2, 4, 8}) {
        const int sections = order / 2;
        for (float q : {0.5f, 0.707f, 3.0f}) {
            SCOPED_TRACE(testing::Message() << "order " << order << " Q " << q);
            EQ lp = makeFilter(kEQLowPass, order, static_cast<float>(corner), q, static_cast<float>(rate));
            EXPECT_NEAR(measuredGain(lp, 0.0, rate), 1.0, 1e-9);
            const double t = prototypeGain(kEQLowPass, corner, q, rate / 2.0);
            EXPECT_NEAR(measuredGain(lp, rate / 2.0, rate) / std::pow(t, sections), 1.0, 1e-6);

            EQ bp = makeFilter(kEQBandPass, order, static_cast<float>(corner), q, static_cast<float>(rate));
            EXPECT_NEAR(measuredGain(bp, corner, rate), 1.0, 1e-6);
            EQ notch = makeFilter(kEQNotch, order, static_cast<float>(corner), q, static_cast<float>(rate));
            EXPECT_NEAR(measuredGain(notch, corner, rate, 96000), 0.0, 1e-6);
            EQ notchDc = makeFilter(kEQNotch, order, static_cast<float>(corner), q, static_cast<float>(rate));
            EXPECT_NEAR(measuredGain(notchDc, 0.0, rate), 1.0, 1e-9);
            EQ hp = makeFilter(kEQHighPass, order, static_cast<float>(corner), q, static_cast<float>(rate));
            EXPECT_NEAR(measuredGain(hp, 0.0, rate), 0.0, 1e-9);
        }
    }
}

TEST(EQ, CascadeIsIdenticalSections)
{
    EQ eq = makeFilter(kEQLowPass, 8, 1000.0f, 0.707f, 44100.0f);
    ASSERT_EQ(EQProbe(eq).sectionCount, 4);
    for (int s = 1; s < 4; ++s)
        for (int k = 0; k < 5; ++k)
            EXPECT_EQ(EQProbe(eq).currentCoefficients[s][k], EQProbe(eq).currentCoefficients[0][k]);
    const double c0 = EQProbe(eq).currentCoefficients[0][0] + EQProbe(eq).currentCoefficients[0][1] + EQProbe(eq).currentCoefficients[0][2];
    const double d0 = 1.0 + EQProbe(eq).currentCoefficients[0][3] + EQProbe(eq).currentCoefficients[0][4];
    EXPECT_NEAR(c0 / d0, 1.0, 1e-12);  // each section has gain 1 at DC
}

// Above 17 kHz the high-pass is designed with a Q that moves to 0.707 as the
// frequency approaches 22050 Hz: m^3 (Q - 0.707) + 0.707, m = (22050 - f)/5050.
// The easing follows the set frequency whatever the rate, also where the
// design frequency is limited below Nyquist (0.45 x rate).
TEST(EQ, HighPassQIsEasedNearTheTopOfTheBand)
{
    struct Case {
        float rate;
        float frequency;        // set
        double designFrequency; // of the prototype
        double designQ;
    };
    const Case cases[] = {
        {48000.0f, 20000.0f, 20000.0, 1.328646},  // ((22050 - 20000)/5050)^3 (10 - 0.707) + 0.707
        {48000.0f, 16000.0f, 16000.0, 10.0},      // below 17 kHz: as set
        {44100.0f, 21000.0f, 19845.0, 0.790531},  // limited corner, Q eased for 21 kHz
        {44100.0f, 22000.0f, 19845.0, 0.707009},
        {32000.0f, 20000.0f, 14400.0, 1.328646},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "rate " << c.rate << " frequency " << c.frequency);
        EQ eq = makeFilter(kEQHighPass, 2, c.frequency, 10.0f, c.rate);
        double sections[EQ::kMaxSections][6];
        ASSERT_EQ(eq.designSections(sections), 1);
        const double w = std::sqrt(sections[0][5]);  // D0 = w^2
        EXPECT_NEAR(w / (2.0 * kPi), c.designFrequency, 1e-3);
        EXPECT_NEAR(w / sections[0][4], c.designQ, 1e-5);  // D1 = w / Q
    }
}

// Design frequencies are limited to 0.45 x the rate: at low rates every
// setting the engine can reach (up to 22 kHz) gives a stable, finite design,
// identical to the design at the limit.
TEST(EQ, FrequencyIsLimitedBelowNyquist)
{
    for (float rate : {8000.0f, 22050.0f, 44100.0f}) {
        for (int32_t type : {kEQLowPass, kEQHighPass, kEQBandPass, kEQNotch}) {
            SCOPED_TRACE(testing::Message() << "rate " << rate << " type " << type);
            EQ high = makeFilter(type, 8, 22000.0f, 10.0f, rate);
            EQ limit = makeFilter(type, 8, 0.45f * rate, 10.0f, rate);
            // The high-pass eases its Q by the set frequency, so its design
            // differs from the one set at the limit; its design frequency and
            // Q are checked in HighPassQIsEasedNearTheTopOfTheBand.
            if (type != kEQHighPass) {
                for (int k = 0; k < 5; ++k)
                    EXPECT_EQ(EQProbe(high).currentCoefficients[0][k], EQProbe(limit).currentCoefficients[0][k]);
            }
            const double a1 = EQProbe(high).currentCoefficients[0][3];
            const double a2 = EQProbe(high).currentCoefficients[0][4];
            EXPECT_LT(std::fabs(a2), 1.0);  // poles inside the unit circle
            EXPECT_LT(std::fabs(a1), 1.0 + a2);
            double x = 1.0;  // the impulse response decays
            double tail = 0.0;
            for (int n = 0; n < 200000; ++n) {
                high.processSample(x);
                ASSERT_TRUE(std::isfinite(x));
                if (n >= 199000)
                    tail = std::max(tail, std::fabs(x));
                x = 0.0;
            }
            EXPECT_LT(tail, 1e-6);
        }
    }
}

// With constant input 1 and pass-through sections ramping to b0 = 0.5, the
// output is the b0 in use: the old value first, exactly the target at the
// 1001st sample, then the ramp has ended.
TEST(EQ, RampMovesLinearlyOver1000Samples)
{
    EQ eq;
    EQProbe(eq).bypass = 0;
    double target[EQ::kMaxSections][5] = {};
    target[0][0] = 0.5;
    eq.setTargetCoefficients(target);
    EXPECT_EQ(EQProbe(eq).rampCounter, 1000);
    std::vector<double> out;
    for (int n = 0; n < 1002; ++n) {
        double x = 1.0;
        eq.processSample(x);
        out.push_back(x);
    }
    EXPECT_NEAR(out[0], 1.0, 1e-15);
    EXPECT_NEAR(out[500], 0.75, 1e-15);
    EXPECT_EQ(out[1000], 0.5);
    EXPECT_EQ(out[1001], 0.5);
    EXPECT_EQ(EQProbe(eq).rampCounter, -1);
    for (int n = 1; n < 1001; ++n)
        EXPECT_NEAR(out[n - 1] - out[n], 0.0005, 1e-15) << n;
}

// update(true) redesigns only when a designed-for setting changed.
TEST(EQ, RedesignOnlyOnChange)
{
    struct Change {
        const char* name;
        void (*apply)(EQ&);
        bool redesigns;
    };
    const Change changes[] = {
        {"nothing", [](EQ&) {}, false},
        {"sample rate", [](EQ& e) { e.setSampleRate(96000.0f); }, false},
        {"aux2", [](EQ& e) { e.setAux2(0.25f); }, false},
        {"frequency", [](EQ& e) { e.setFrequency(1200.0f); }, true},
        {"gain", [](EQ& e) { e.setGain(3.0f); }, true},
        {"q", [](EQ& e) { e.setQ(2.0f); }, true},
        {"shelf shape", [](EQ& e) { e.setShelfShape(0.7f); }, true},
        {"aux1", [](EQ& e) { e.setAux1(1.0f); }, true},
        {"type", [](EQ& e) { e.setType(kEQHighPass); }, true},
        {"order", [](EQ& e) { e.setOrder(4); }, true},
        {"bypass", [](EQ& e) { e.setBypass(1); }, true},
    };
    for (const Change& c : changes) {
        EQ eq = makeFilter(kEQLowPass, 2, 1000.0f, 0.707f, 48000.0f);
        ASSERT_EQ(EQProbe(eq).rampCounter, -1);
        c.apply(eq);
        EXPECT_EQ(EQProbe(eq).rampCounter, -1) << c.name << ": a setter alone must not design";
        eq.update(true);
        EXPECT_EQ(EQProbe(eq).rampCounter, c.redesigns ? 1000 : -1) << c.name;
        double x = 0.0;
        eq.processSample(x);
        eq.update(true);  // no further change: the running ramp goes on
        EXPECT_EQ(EQProbe(eq).rampCounter, c.redesigns ? 999 : -1) << c.name;
    }
}

// Bypass ramps towards the pass-through; when the counter reaches 0 the
// filter stops: samples and state are no longer touched.
TEST(EQ, BypassFadesToPassThroughThenStops)
{
    EQ eq = makeFilter(kEQLowPass, 4, 500.0f, 2.0f, 48000.0f);
    eq.setBypass(1);
    eq.update(true);
    for (int n = 0; n < EQ::kRampLength; ++n) {
        double x = std::sin(0.1 * n);
        eq.processSample(x);
    }
    EXPECT_EQ(EQProbe(eq).rampCounter, 0);
    EXPECT_NEAR(EQProbe(eq).currentCoefficients[1][0], 1.0, 1e-2);
    double state[EQ::kMaxSections][4];
    std::copy(&EQProbe(eq).sectionState[0][0], &EQProbe(eq).sectionState[0][0] + 16, &state[0][0]);
    for (double v : {0.3, -1.0, 7.0}) {
        double x = v;
        eq.processSample(x);
        EXPECT_EQ(x, v);
    }
    EXPECT_TRUE(std::equal(&state[0][0], &state[0][0] + 16, &EQProbe(eq).sectionState[0][0]));
}

// State values with a biased exponent of 0 or 1 (below 2^-1021) are set to
// exactly 0 before use. With b1 = 1 and all else 0 the output is the
// previous input as the section sees it.
TEST(EQ, TinyStateValuesBecomeZero)
{
    struct Case {
        double previousInput;
        double expected;
    };
    const Case cases[] = {
        {1e-310, 0.0},            // denormal
        {-1e-310, 0.0},
        {0x1.8p-1022, 0.0},       // normal, biased exponent 1
        {0x1p-1021, 0x1p-1021},   // biased exponent 2: kept
        {-0x1p-1021, -0x1p-1021},
    };
    for (const Case& c : cases) {
        EQ eq;
        EQProbe(eq).bypass = 0;
        EQProbe(eq).rampCounter = -1;
        EQProbe(eq).currentCoefficients[0][0] = 0.0;
        EQProbe(eq).currentCoefficients[0][1] = 1.0;
        EQProbe(eq).sectionState[0][0] = c.previousInput;
        double x = 0.0;
        eq.processSample(x);
        EXPECT_EQ(x, c.expected) << c.previousInput;
    }
    // A decaying impulse response ends in exact zeros rather than denormals.
    EQ eq = makeFilter(kEQLowPass, 8, 5000.0f, 0.707f, 48000.0f);
    double x = 1e-290;
    for (int n = 0; n < 20000; ++n) {
        eq.processSample(x);
        x = 0.0;
    }
    eq.processSample(x);
    EXPECT_EQ(x, 0.0);
    for (auto& s : EQProbe(eq).sectionState)
        for (double v : s)
            EXPECT_NE(std::fpclassify(v), FP_SUBNORMAL);
}

// The analysis of the analog prototype at the corner, where each section
// is -jQ (low-pass), +jQ (high-pass), 1 (band-pass) or 0 (notch).
TEST(EQ, PrototypeAnalysisAtTheCorner)
{
    struct Case {
        int32_t type;
        double magnitude;  // per section, Q = 3
        double phase;      // per section
    };
    const Case cases[] = {
        {kEQLowPass, 3.0, -kPi / 2}, {kEQHighPass, 3.0, kPi / 2}, {kEQBandPass, 1.0, 0.0}, {kEQNotch, 0.0, 0.0}};
    for (const Case& c : cases) {
        for (int32_t order : {2, 4}) {
            const int sections = order / 2;
            EQ eq = makeFilter(c.type, order, 1000.0f, 3.0f, 48000.0f);
            const double corner = 1000.0;
            EXPECT_NEAR(eq.analogMagnitude(corner, false), std::pow(c.magnitude, sections), 1e-6) << c.type;
            if (c.magnitude > 0.0) {
                EXPECT_NEAR(eq.analogPhase(corner, false), sections * c.phase, 1e-6) << c.type;
            }
            // The digital cascade matches its prototype closely near the corner.
            if (c.type != kEQNotch) {
                EXPECT_NEAR(eq.matchingRatio(corner), 1.0, 0.01) << c.type;
            }
            eq.setBypass(1);
            EXPECT_EQ(eq.analogMagnitude(corner, false), 1.0);
            EXPECT_NEAR(eq.analogMagnitude(corner, true), std::pow(c.magnitude, sections), 1e-6);
        }
    }
}

// The cascade kernel against a plain direct-form-I reference that follows
// the ramp rule sample by sample (current = target - counter x increment
// while the counter is not negative), for 1 to 4 sections, through a
// redesign in the middle of a ramp.
TEST(EQ, CascadeMatchesAPlainReference)
{
    for (int32_t order : {2, 4, 6, 8}) {
        EQ eq = makeFilter(kEQLowPass, order, 800.0f, 1.5f, 44100.0f);
        eq.setFrequency(3000.0f);
        eq.update(true);
        const int n = EQProbe(eq).sectionCount;
        double current[EQ::kMaxSections][5], state[EQ::kMaxSections][4] = {};
        std::copy(&EQProbe(eq).currentCoefficients[0][0], &EQProbe(eq).currentCoefficients[0][0] + 20, &current[0][0]);
        double target[EQ::kMaxSections][5], increment[EQ::kMaxSections][5];
        int counter = EQProbe(eq).rampCounter;
        auto snapshotRamp = [&] {
            std::copy(&EQProbe(eq).targetCoefficients[0][0], &EQProbe(eq).targetCoefficients[0][0] + 20, &target[0][0]);
            std::copy(&EQProbe(eq).coefficientIncrements[0][0], &EQProbe(eq).coefficientIncrements[0][0] + 20, &increment[0][0]);
            counter = EQProbe(eq).rampCounter;
        };
        snapshotRamp();
        unsigned noise = 99;
        double worst = 0.0;
        for (int i = 0; i < 3000; ++i) {
            if (i == 400) {  // a new design while the first ramp runs
                eq.setQ(0.6f);
                eq.update(true);
                snapshotRamp();
            }
            noise = noise * 1664525u + 1013904223u;
            double x = static_cast<double>(noise >> 8) / (1 << 24) - 0.5;
            double ref = x;
            for (int s = 0; s < n; ++s) {
                double* c = current[s];
                if (counter >= 0)
                    for (int k = 0; k < 5; ++k)
                        c[k] = target[s][k] - counter * increment[s][k];
                double* v = state[s];
                const double y = c[0] * ref + c[1] * v[0] + c[2] * v[1] - c[3] * v[2] - c[4] * v[3];
                v[1] = v[0];
                v[0] = ref;
                v[3] = v[2];
                v[2] = y;
                ref = y;
            }
            if (counter >= 0)
                --counter;
            eq.processSample(x);
            worst = std::max(worst, std::fabs(x - ref));
        }
        EXPECT_LT(worst, 1e-12) << "order " << order;
        EXPECT_EQ(EQProbe(eq).rampCounter, -1);
    }
}

// Two filters with the same settings and calls (a stereo engine's) run as a
// pair give what each filter's own processSample gives, bit for bit, through
// a redesign's coefficient ramp, a ramp to bypass and its end, for every
// section count; filters whose settings differ are not in step.
TEST(EQ, PairedFiltersMatchEachFiltersOwnProcess)
{
    const int32_t orders[] = {1, 2, 4, 6, 8};
    for (int32_t order : orders) {
        EQ single[2] = {makeFilter(kEQLowPass, order, 800.0f, 2.0f, 48000.0f),
                        makeFilter(kEQLowPass, order, 800.0f, 2.0f, 48000.0f)};
        EQ paired[2] = {single[0], single[1]};
        for (int n = 0; n < 4000; ++n) {
            if (n % 128 == 0) {
                for (EQ* eq : {&single[0], &single[1], &paired[0], &paired[1]}) {
                    if (n == 2560)
                        eq->setBypass(1);
                    eq->setFrequency(800.0f + 3.0f * n);
                    eq->setQ(n < 1500 ? 2.0f : 0.5f);
                    eq->update(true);
                }
            }
            ASSERT_TRUE(paired[0].inStepWith(paired[1])) << n;
            double want[2] = {std::sin(0.07 * n), 0.5 * std::cos(0.013 * n) + (n % 300 == 0 ? 1.0 : 0.0)};
            double got[2] = {want[0], want[1]};
            single[0].processSample(want[0]);
            single[1].processSample(want[1]);
            paired[0].processPair(paired[1], got[0], got[1]);
            ASSERT_EQ(std::memcmp(want, got, sizeof want), 0) << "order " << order << " sample " << n;
        }
    }
    EQ a = makeFilter(kEQHighPass, 4, 300.0f, 0.7f, 48000.0f);
    EQ b = a;
    EXPECT_TRUE(a.inStepWith(b));
    b.setFrequency(310.0f);
    EXPECT_FALSE(a.inStepWith(b));
}
