// The block process end to end: modulation matrix, wet/dry latency in every
// stereo mode, mid/side reconstruction, pitch lock, envelope sources, bypass,
// block splitting, and the handling of degenerate blocks.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "support/DSPProbes.h"
#include "support/EffectRig.h"
#include "support/Signals.h"

namespace {

using vltest::noise;

constexpr int kDest = 6;  // first destination work buffer

// Destination numbers (1..9) of the modulation matrix.
enum { kDWet = 1, kDPitch, kDDelay, kDFeedback, kDFreq, kDQ, kDGain, kDSmooth, kDMix };

int amountIndex(int engine, int source, int destination) {
    return (engine == 0 ? kMod11 : kMod11_b) + 9 * (source - 1) + (destination - 1);
}

// Runs the rig with an LFO-driving transport for a few blocks of stereo noise.
void runNoiseBlocks(Rig& rig, int blocks, int frames) {
    const auto l = noise(static_cast<size_t>(frames), 1);
    const auto r = noise(static_cast<size_t>(frames), 2);
    std::vector<float> outL(static_cast<size_t>(frames)), outR(static_cast<size_t>(frames));
    for (int b = 0; b < blocks; ++b) rig.processStereo(l.data(), r.data(), outL.data(), outR.data(), frames);
}

}  // namespace

TEST(BlockProcess, ZeroAmountsHoldEveryDestinationAtItsBase) {
    Rig rig;
    rig.playAt(120.0, 0.0);
    rig.setPlain(kWetDry, 40.0f);
    rig.setPlain(kPitchShift, 50.0f);
    rig.setPlain(kDelay, 250.0f);
    rig.setNormalized(kFeedback, 0.7f);
    rig.setNormalized(kQ, 0.2f);
    rig.setPlain(kSwing1, 30.0f);
    runNoiseBlocks(rig, 3, 256);

    Plug& p = rig.plug();
    const double base[9] = {p.getParameterPlain(kWetDry) * 0.01,  p.getParameterPlain(kPitchShift) * 0.005,
                            p.getParameterPlain(kDelay) * 0.001,  p.getParameter(kFeedback),
                            p.getParameter(kFreq),                p.getParameter(kQ),
                            p.getParameter(kGain),                p.getParameter(kFadeTime),
                            p.getParameter(kOutMix)};
    EXPECT_NEAR(base[0], 0.40, 1e-6);
    EXPECT_NEAR(base[1], 0.25, 1e-5);
    EXPECT_NEAR(base[2], 0.25, 1e-5);
    for (int d = 0; d < 9; ++d)
        for (int i = 0; i < 256; ++i) ASSERT_EQ(p.workBuffers[kDest + d][i], base[d]) << "destination " << d + 1;
    // The LFOs did run, so the constancy is not for want of a source.
    double spread = 0.0;
    for (int i = 1; i < 256; ++i) spread += std::fabs(p.workBuffers[2][i] - p.workBuffers[2][0]);
    EXPECT_GT(spread, 0.0);
}

TEST(BlockProcess, EachAmountScalesItsSourceOntoItsDestination) {
    struct Case {
        int engine, source, destination;
        float amount;
    };
    // Gain is destination 7 (after Q), not the parameter order.
    const Case cases[] = {
        {0, 1, kDWet, 50.0f},   {0, 2, kDFreq, -30.0f}, {0, 3, kDGain, 100.0f},
        {0, 4, kDPitch, -100.0f}, {1, 1, kDMix, 20.0f}, {1, 4, kDSmooth, 75.0f},
        {1, 3, kDQ, -60.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "engine " << c.engine << " S" << c.source << " D" << c.destination);
        Rig rig;
        rig.playAt(97.0, 3.25);
        rig.setPlain(kStereoMode, c.engine == 0 ? 0.0f : 1.0f);  // buffers hold the last engine prepared
        rig.setPlain(kSync2, 9.0f);
        rig.setPlain(kEnvThresh, -72.0f);
        rig.setPlain(amountIndex(c.engine, c.source, c.destination), c.amount);
        runNoiseBlocks(rig, 2, 300);

        Plug& p = rig.plug();
        const double* src = p.workBuffers[c.source <= 3 ? 1 + c.source : 5];
        const double* dst = p.workBuffers[kDest + c.destination - 1];
        const double scale = p.getParameterPlain(amountIndex(c.engine, c.source, c.destination)) * 0.01;
        double energy = 0.0;
        for (int i = 0; i < 300; ++i) {
            ASSERT_NEAR(dst[i] - dst[0], scale * (src[i] - src[0]), 1e-12) << "sample " << i;
            energy += std::fabs(src[i] - src[0]);
        }
        EXPECT_GT(energy, 0.0) << "the source did not move";
    }
}

TEST(BlockProcess, WetZeroIsTheInputDelayedByTheLatencyInEveryStereoMode) {
    // Mode 2 encodes mid and side, passes both through the engines and decodes
    // them again: with both engines dry this gives back L and R.
    for (int mode = 0; mode < 3; ++mode) {
        SCOPED_TRACE(testing::Message() << "stereo mode " << mode);
        Rig rig;
        rig.setPlain(kStereoMode, static_cast<float>(mode));
        rig.setPlain(kWetDry, 0.0f);
        rig.setPlain(kWetDry_b, 0.0f);
        rig.setPlain(kPitchShift, 120.0f);
        rig.setPlain(kPitchShift_b, -80.0f);
        const int n = 2048;
        const auto l = noise(n, 11);
        const auto r = noise(n, 12);
        std::vector<float> outL(n), outR(n);
        for (int at = 0; at < n; at += 512)
            rig.processStereo(l.data() + at, r.data() + at, outL.data() + at, outR.data() + at, 512);
        for (int i = 0; i < n; ++i) {
            const float wantL = i < Plug::kLatencySamples ? 0.0f : l[i - Plug::kLatencySamples];
            const float wantR = i < Plug::kLatencySamples ? 0.0f : r[i - Plug::kLatencySamples];
            if (mode == 2) {
                ASSERT_NEAR(outL[i], wantL, 1e-7) << i;
                ASSERT_NEAR(outR[i], wantR, 1e-7) << i;
            } else {
                ASSERT_EQ(outL[i], wantL) << i;
                ASSERT_EQ(outR[i], wantR) << i;
            }
        }
    }
}

TEST(BlockProcess, StereoModeOneGivesEachEngineOneChannel) {
    // Only the first engine is dry: the left output is the left input delayed,
    // the right one is the second engine's wet signal.
    Rig rig;
    rig.setPlain(kStereoMode, 1.0f);
    rig.setPlain(kWetDry, 0.0f);
    const int n = 1024;
    const auto l = noise(n, 21);
    const auto r = noise(n, 22);
    std::vector<float> outL(n), outR(n);
    rig.processStereo(l.data(), r.data(), outL.data(), outR.data(), n);
    double difference = 0.0;
    for (int i = Plug::kLatencySamples; i < n; ++i) {
        ASSERT_EQ(outL[i], l[i - Plug::kLatencySamples]);
        difference += std::fabs(outR[i] - r[i - Plug::kLatencySamples]);
    }
    EXPECT_GT(difference, 1.0);
}

TEST(BlockProcess, StereoModesRouteChannelsAndMidSideThroughTheRightEngine) {
    // One engine passes its input dry (wet 0: the input delayed by the
    // latency), the other is silenced (fully wet, gain 0 at the mix point), so
    // each output shows which signal went through which engine: mode 2 feeds
    // the first engine L + R and the second L - R, and decodes with halves.
    struct Case {
        int mode;
        bool firstDry;  // else the second engine is the dry one
        // expected outputs as a L + b R of the delayed inputs
        double leftL, leftR, rightL, rightR;
    };
    const Case cases[] = {
        {0, true, 1, 0, 0, 1},          // the first engine on both channels
        {1, true, 1, 0, 0, 0},          // left through the first, right silenced
        {1, false, 0, 0, 0, 1},         // right through the second, left silenced
        {2, true, 0.5, 0.5, 0.5, 0.5},  // mid only: 0.5 M each side
        {2, false, 0.5, -0.5, -0.5, 0.5},  // side only: +0.5 S, -0.5 S
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << (c.firstDry ? ", first dry" : ", second dry"));
        Rig rig;
        rig.setPlain(kStereoMode, static_cast<float>(c.mode));
        rig.setPlain(c.firstDry ? kWetDry : kWetDry_b, 0.0f);
        rig.setPlain(c.firstDry ? kGain_b : kGain, 0.0f);
        const int n = 1024;
        const auto l = noise(n, 13);
        const auto r = noise(n, 14);
        std::vector<float> outL(n), outR(n);
        rig.processStereo(l.data(), r.data(), outL.data(), outR.data(), n);
        double energy = 0.0;
        for (int i = Plug::kLatencySamples; i < n; ++i) {
            const double dl = l[i - Plug::kLatencySamples];
            const double dr = r[i - Plug::kLatencySamples];
            ASSERT_NEAR(outL[i], c.leftL * dl + c.leftR * dr, 1e-7) << i;
            ASSERT_NEAR(outR[i], c.rightL * dl + c.rightR * dr, 1e-7) << i;
            energy += std::fabs(outL[i]) + std::fabs(outR[i]);
        }
        EXPECT_GT(energy, 1.0);
    }
}

TEST(BlockProcess, MonoBlockRunsTheFirstEngineAndIgnoresTheStereoMode) {
    for (int mode = 0; mode < 3; ++mode) {
        Rig rig;
        rig.setPlain(kStereoMode, static_cast<float>(mode));
        rig.setPlain(kWetDry, 0.0f);
        const int n = 1024;
        const auto x = noise(n, 31);
        std::vector<float> out(n);
        rig.processMono(x.data(), out.data(), n);
        for (int i = Plug::kLatencySamples; i < n; ++i) ASSERT_EQ(out[i], x[i - Plug::kLatencySamples]) << mode;
        EXPECT_EQ(ShifterProbe(rig.plug().engineB).writeCounter, 0) << "second engine ran in mode " << mode;
    }
}

TEST(BlockProcess, PitchLockRoundsToWholeSemitones) {
    struct Case {
        float shiftPercent;  // plain kPitchShift; pitch = plain x 0.005 (1.0 = 24 semitones)
        int midiNote;        // 0: none
        double lockedSemitones;
    };
    const Case cases[] = {
        {2.5f, 0, 0.0},     // 0.3 semitone
        {6.25f, 0, 1.0},    // 0.75 semitone
        {-6.25f, 0, -1.0},  // -0.75 semitone
        {100.0f, 0, 12.0},  // an octave stays an octave
        {2.5f, 64, 4.0},    // note 64: +4 semitones, plus 0.3
    };
    for (int engine = 0; engine < 2; ++engine) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "engine " << engine << " shift " << c.shiftPercent);
            Rig rig;
            rig.setPlain(kStereoMode, engine == 0 ? 0.0f : 1.0f);
            rig.setPlain(engine == 0 ? kPitchShift : kPitchShift_b, c.shiftPercent);
            rig.setPlain(engine == 0 ? kPitchLock : kPitchLock_b, 1.0f);
            if (c.midiNote) rig.noteOn(c.midiNote, 100);
            runNoiseBlocks(rig, 1, 128);
            for (int i = 0; i < 128; ++i)
                ASSERT_EQ(rig.plug().workBuffers[kDest + 1][i], c.lockedSemitones / 24.0);
        }
    }
}

TEST(BlockProcess, PitchLockAppliesToModulatedPitch) {
    Rig rig;
    rig.playAt(120.0, 0.5);
    rig.setPlain(kPitchLock, 1.0f);
    rig.setPlain(kSync1, 8.0f);
    rig.setPlain(amountIndex(0, 1, kDPitch), 100.0f);
    runNoiseBlocks(rig, 4, 512);
    const double* pitch = rig.plug().workBuffers[kDest + 1];
    int distinct = 0;
    for (int i = 0; i < 512; ++i) {
        const double steps = pitch[i] * 24.0;
        ASSERT_NEAR(steps, std::round(steps), 1e-9) << i;
        if (i > 0 && pitch[i] != pitch[i - 1]) ++distinct;
    }
    EXPECT_GT(distinct, 0) << "the LFO did not move the pitch";
}

TEST(BlockProcess, EnvelopeFollowerSourcesInMonoAndStereoLayouts) {
    // The follower is linear in which inputs it sums; each case names the
    // signal it must see, and an independent follower run on that signal gives
    // the expected output.
    enum Feed { kMain, kSide };
    struct Case {
        bool stereo;
        int source;     // 0 Int+Ext, 1 Ext, 2 Int
        Feed signalOn;  // where the test signal enters (the other input is silent)
        bool expectSignal;
    };
    const Case cases[] = {
        {true, 0, kMain, true},  {true, 0, kSide, true},   {true, 1, kMain, false}, {true, 1, kSide, true},
        {true, 2, kMain, true},  {true, 2, kSide, false},  {false, 0, kMain, true}, {false, 0, kSide, true},
        {false, 1, kMain, false}, {false, 1, kSide, true}, {false, 2, kMain, true}, {false, 2, kSide, false},
    };
    const int n = 512;
    const auto x = vltest::sine(n, 330.0, 44100.0, 0.8f);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.stereo ? "stereo" : "mono") << " source " << c.source << " feed "
                                        << (c.signalOn == kMain ? "main" : "side"));
        Rig rig;
        rig.setPlain(kEnvSource, static_cast<float>(c.source));
        rig.setPlain(kEnvThresh, -72.0f);
        const std::vector<float> silent(n, 0.0f);
        const float* main = c.signalOn == kMain ? x.data() : silent.data();
        const float* side = c.signalOn == kSide ? x.data() : silent.data();
        std::vector<float> outL(n), outR(n);
        if (c.stereo) rig.processStereo(main, main, outL.data(), outR.data(), n, side, side);
        else rig.processMono(main, outL.data(), n, side);

        // Reference: the summed source through a fresh follower.
        Rig reference;
        reference.setPlain(kEnvThresh, -72.0f);
        const double channels = c.stereo ? 2.0 : 1.0;
        std::vector<double> expected(n, 0.0);
        if (c.expectSignal)
            for (int i = 0; i < n; ++i) expected[i] = channels * x[i];
        followEnvelope(n, expected.data(), &reference.plug());
        const double* got = rig.plug().workBuffers[5];
        for (int i = 0; i < n; ++i) ASSERT_NEAR(got[i], expected[i], 1e-12) << i;
        if (c.expectSignal) EXPECT_GT(got[n - 1], 0.1);
        else EXPECT_EQ(got[n - 1], 0.0);
    }
}

TEST(BlockProcess, BypassPassesTheInputAndChangesNothing) {
    Rig rig;
    rig.playAt(120.0, 1.0);
    runNoiseBlocks(rig, 2, 256);  // some state to keep
    rig.setPlain(kBypass, 1.0f);
    Plug& p = rig.plug();
    const int history = p.historyWriteIndex;
    const double level = EnvelopeFollowerProbe(p.envelopeFollower).level;
    const double lfo = OnePoleSmootherProbe(p.lfoSmoothers[0]).state;
    const int counter = ShifterProbe(p.engineA).writeCounter;
    float display[24];
    for (int i = 0; i < 24; ++i) display[i] = p.displayValues[i].f;

    const int n = 256;
    const auto l = noise(n, 41);
    const auto r = noise(n, 42);
    std::vector<float> outL(n), outR(n);
    rig.processStereo(l.data(), r.data(), outL.data(), outR.data(), n);
    EXPECT_EQ(outL, l);
    EXPECT_EQ(outR, r);
    EXPECT_EQ(p.historyWriteIndex, history);
    EXPECT_EQ(EnvelopeFollowerProbe(p.envelopeFollower).level, level);
    EXPECT_EQ(OnePoleSmootherProbe(p.lfoSmoothers[0]).state, lfo);
    EXPECT_EQ(ShifterProbe(p.engineA).writeCounter, counter);
    for (int i = 0; i < 24; ++i) EXPECT_EQ(p.displayValues[i].f, display[i]) << i;
}

TEST(BlockProcess, OutputDoesNotDependOnTheBlockSplitting) {
    // Tempo 87.890625 at 48 kHz gives exactly 32768 samples per beat, so the
    // host's musical position of every block start is exact in binary.
    auto render = [](const std::vector<int>& splits) {
        Rig rig(48000.0f);
        rig.playAt(87.890625, 0.0);
        rig.setPlain(kStereoMode, 2.0f);
        rig.setPlain(kSync1, 7.0f);
        rig.setPlain(kSync2, 6.0f);
        rig.setPlain(kSwing2, 40.0f);
        rig.setPlain(kPhase3, -45.0f);
        rig.setPlain(amountIndex(0, 1, kDPitch), 30.0f);
        rig.setPlain(amountIndex(0, 2, kDFreq), -50.0f);
        rig.setPlain(amountIndex(1, 3, kDDelay), 20.0f);
        rig.setPlain(amountIndex(1, 4, kDWet), -40.0f);
        rig.setPlain(kDelay, 30.0f);
        rig.setPlain(kFeedback, 40.0f);
        rig.setPlain(kMode_b, 4.0f);
        int total = 0;
        for (int s : splits) total += s;
        const auto l = noise(static_cast<size_t>(total), 51);
        const auto r = noise(static_cast<size_t>(total), 52);
        std::vector<float> outL(static_cast<size_t>(total)), outR(static_cast<size_t>(total));
        int at = 0;
        for (int s : splits) {
            rig.processStereo(l.data() + at, r.data() + at, outL.data() + at, outR.data() + at, s);
            at += s;
        }
        outL.insert(outL.end(), outR.begin(), outR.end());
        return outL;
    };
    const std::vector<int> whole(12, 512);
    const std::vector<int> ragged = {1, 7, 64, 500, 333, 1024, 2000, 13, 129, 800, 1, 1272};
    const std::vector<int> small(6144 / 96, 96);
    const auto a = render(whole);
    const auto b = render(ragged);
    const auto c = render(small);
    ASSERT_EQ(a.size(), b.size());
    ASSERT_EQ(a.size(), c.size());
    for (size_t i = 0; i < a.size(); ++i) {
        ASSERT_EQ(a[i], b[i]) << "sample " << i;
        ASSERT_EQ(a[i], c[i]) << "sample " << i;
    }
}

TEST(BlockProcess, EmptyAndNegativeBlocksCopyAndKeepTheBuffers) {
    Rig rig;
    Plug& p = rig.plug();
    runNoiseBlocks(rig, 1, 2000);
    ASSERT_EQ(p.bufferCapacity, 2000);
    const double* kept = p.workBuffers[0];
    for (int frames : {0, -1, -4096}) {
        float in[4] = {1, 2, 3, 4};
        float out[4] = {9, 9, 9, 9};
        float* ins[4] = {in, in, nullptr, nullptr};
        float* outs[2] = {out, out};
        p.processReplacing(ins, outs, frames);
        EXPECT_EQ(p.bufferCapacity, 2000) << frames;
        EXPECT_EQ(p.workBuffers[0], kept) << frames;
        EXPECT_EQ(out[0], 9.0f) << "nothing to copy for " << frames;
    }
    runNoiseBlocks(rig, 1, 64);  // still processes afterwards
    EXPECT_EQ(p.bufferCapacity, 2000);
}

TEST(BlockProcess, GrownWorkBuffersStartSilent) {
    // Without time information the LFOs write nothing; a block longer than any
    // before must then read silent LFO buffers, not old memory.
    Rig rig;
    rig.noTime();
    for (int d = 1; d <= 9; ++d) rig.setPlain(amountIndex(0, 1, d), 100.0f);
    Plug& p = rig.plug();
    for (int b = 0; b < Plug::kNumWorkBuffers; ++b) std::fill(p.workBuffers[b], p.workBuffers[b] + 1024, 7.0);
    runNoiseBlocks(rig, 1, 4096);
    ASSERT_EQ(p.bufferCapacity, 4096);
    for (int i = 0; i < 4096; ++i) ASSERT_EQ(p.workBuffers[2][i], 0.0) << i;
    for (int i = 0; i < 4096; ++i) ASSERT_EQ(p.workBuffers[kDest][i], 1.0) << i;  // wet base 100 %, LFO 0
}

TEST(BlockProcess, MissingInputLeavesItsOutputSilent) {
    for (bool bypass : {false, true}) {
        Rig rig;
        rig.setPlain(kBypass, bypass ? 1.0f : 0.0f);
        rig.setPlain(kWetDry, 0.0f);
        const int n = 600;
        std::vector<float> outL(n, 5.0f), outR(n, 5.0f);
        const auto r = noise(n, 61);
        float* ins[4] = {nullptr, const_cast<float*>(r.data()), nullptr, nullptr};
        float* outs[2] = {outL.data(), outR.data()};
        rig.plug().processReplacing(ins, outs, n);
        for (int i = 0; i < n; ++i) ASSERT_EQ(outL[i], 0.0f) << (bypass ? "bypassed " : "") << i;
    }
}

TEST(BlockProcess, UnmodulatedKnobPositionsAreTheParametersOwn) {
    // The displayed position of an unmodulated destination inverts its
    // parameter's curve: it equals the parameter's normalised value.
    struct Case {
        int parameter;
        float plain;
        int destination;
    };
    const Case cases[] = {
        {kWetDry, 35.0f, kDWet},     {kPitchShift, -120.0f, kDPitch}, {kPitchShift, 75.0f, kDPitch},
        {kDelay, 125.0f, kDDelay},   {kDelay, 800.0f, kDDelay},       {kFeedback, 60.0f, kDFeedback},
        {kFreq, 1000.0f, kDFreq},    {kQ, 3.0f, kDQ},                 {kGain, 150.0f, kDGain},
        {kFadeTime, 20.0f, kDSmooth}, {kOutMix, 10.0f, kDMix},
    };
    for (int engine = 0; engine < 2; ++engine) {
        for (const Case& c : cases) {
            const int parameter = engine == 0 ? c.parameter : c.parameter - kPitchShift + kPitchShift_b;
            SCOPED_TRACE(testing::Message() << "engine " << engine << " parameter " << parameter);
            Rig rig;
            rig.setPlain(kStereoMode, 1.0f);
            rig.setPlain(parameter, c.plain);
            Plug& p = rig.plug();
            const int knob = 9 * engine + c.destination - 1;
            p.resume();  // reset shows the unmodulated positions too
            EXPECT_NEAR(p.getModulatedValue(knob), p.getParameter(parameter), 1e-5);
            runNoiseBlocks(rig, 1, 64);
            EXPECT_NEAR(p.getModulatedValue(knob), p.getParameter(parameter), 1e-5);
        }
    }
}

TEST(BlockProcess, KnobPositionsOfModulatedValuesAreClamped) {
    struct Case {
        int index;
        float value, position;
    };
    const Case cases[] = {
        {1, 1.0f, 1.0f},  {1, 0.0f, 0.5f},  {1, -1.0f, 0.0f}, {1, 3.0f, 1.0f},   {1, -0.125f, 0.25f},
        {2, 0.125f, 0.5f}, {2, 1.0f, 1.0f}, {2, 2.0f, 1.0f},  {2, -0.1f, 0.0f},  {0, 0.3f, 0.3f},
        {4, 1.7f, 1.0f},  {8, -0.2f, 0.0f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(modValueToNormalized(c.index, c.value), c.position, 1e-6) << c.index << " " << c.value;
}

TEST(BlockProcess, DoublePrecisionBlocksMatchSinglePrecisionOnes) {
    // Same signal (exact in both types), same settings: the double path keeps
    // the engines' double results, the float path rounds them once.
    const int n = 1536;
    const auto x = noise(n, 81);
    std::vector<float> floatOut(n), floatRight(n);
    std::vector<double> in(x.begin(), x.end()), doubleOut(n), doubleRight(n);
    Rig single, twin;
    for (Rig* rig : {&single, &twin}) {
        rig->setPlain(kPitchShift, 35.0f);
        rig->setPlain(kDelay, 20.0f);
        rig->setPlain(kFeedback, 30.0f);
    }
    for (int at = 0; at < n; at += 512) {
        single.processStereo(x.data() + at, x.data() + at, floatOut.data() + at, floatRight.data() + at, 512);
        double* ins[4] = {in.data() + at, in.data() + at, nullptr, nullptr};
        double* outs[2] = {doubleOut.data() + at, doubleRight.data() + at};
        twin.plug().processDoubleReplacing(ins, outs, 512);
    }
    double energy = 0.0;
    for (int i = 0; i < n; ++i) {
        ASSERT_EQ(floatOut[i], static_cast<float>(doubleOut[i])) << i;
        energy += doubleOut[i] * doubleOut[i];
    }
    EXPECT_GT(energy, 1.0);
}

TEST(BlockProcess, EnvelopeLowPassStaysStableBelowItsCornerRate) {
    // The follower's 20 kHz default corner lies above Nyquist at these rates;
    // the design is limited below it, so the follower tracks its input.
    for (float rate : {22050.0f, 32000.0f, 40000.0f}) {
        SCOPED_TRACE(rate);
        Rig rig(rate);
        rig.setPlain(kEnvThresh, -72.0f);
        rig.setPlain(amountIndex(0, 4, kDWet), -50.0f);
        const auto x = noise(4096, 91);
        std::vector<float> outL(4096), outR(4096);
        for (int at = 0; at < 4096; at += 512)
            rig.processStereo(x.data() + at, x.data() + at, outL.data() + at, outR.data() + at, 512);
        const double* envelope = rig.plug().workBuffers[5];
        for (int i = 0; i < 512; ++i) {
            ASSERT_TRUE(std::isfinite(envelope[i])) << i;
            ASSERT_LT(envelope[i], 2.0) << i;  // |L + R| is at most 1 here
        }
        EXPECT_GT(envelope[511], 0.05);
        for (int i = 0; i < 4096; ++i) ASSERT_TRUE(std::isfinite(outL[i])) << i;
    }
}
