// LFOs locked to the host's tempo and bar, the tempo-synced delay, and the
// preset sequencer, driven through a host that answers time information.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "support/DSPProbes.h"
#include "support/EffectRig.h"
#include "support/Signals.h"

namespace {

// Processes one block of silence and returns LFO 1's last table index.
int lastIndexAfter(Rig& rig, int frames) {
    std::vector<float> in(static_cast<size_t>(frames), 0.0f), outL(in), outR(in);
    rig.processStereo(in.data(), in.data(), outL.data(), outR.data(), frames);
    return rig.plug().displayValues[3].i;
}

}  // namespace

TEST(TempoLFO, TableIndexFollowsTempoBarSwingAndPhase) {
    // 44100 Hz: at 120 bpm a beat is 22050 samples and a 4/4 bar 88200, so
    // "1 bar" (sync 4) reads r = 2048 / 88200 entries per sample.
    struct Case {
        const char* what;
        double tempo, ppq;
        int numerator, denominator;
        float sync, trip, swing, phase;
        int expected;
    };
    const Case cases[] = {
        {"half a bar", 120, 2.0, 4, 4, 4, 0, 0, 0, 1024},
        {"two cycles per bar", 120, 1.0, 4, 4, 5, 0, 0, 0, 1024},
        {"16 bars", 120, 32.0, 4, 4, 0, 0, 0, 0, 1024},
        {"3/4: a cycle per three beats", 120, 1.5, 3, 4, 4, 0, 0, 0, 1024},
        {"6/8: a cycle per three beats", 120, 1.5, 6, 8, 4, 0, 0, 0, 1024},
        {"triplet rate x 1.5", 120, 1.0, 4, 4, 4, 2, 0, 0, 768},
        {"dotted rate x 2/3", 120, 3.0, 4, 4, 4, 1, 0, 0, 1024},
        {"swing +100 %: beat 1 lands at 2/3 of the first beat", 120, 1.0, 4, 4, 4, 0, 100, 0, 341},
        {"phase -90 wraps to +1536", 120, 1.0, 4, 4, 4, 0, 100, -90, 1877},
        {"phase +90", 120, 0.0, 4, 4, 4, 0, 0, 90, 512},
        {"60 bpm", 60, 1.0, 4, 4, 4, 0, 0, 0, 512},
        {"negative position wraps", 120, -1.0, 4, 4, 4, 0, 0, 0, 1536},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Rig rig;
        rig.setPlain(kSync1, c.sync);
        rig.setPlain(kTrip1, c.trip);
        rig.setPlain(kSwing1, c.swing);
        rig.setPlain(kPhase1, c.phase);
        rig.stoppedAt(c.tempo, c.ppq, c.numerator, c.denominator);
        EXPECT_EQ(lastIndexAfter(rig, 1), c.expected);
    }
}

TEST(TempoLFO, PlayingAdvancesOneSamplePerSampleAndStoppedStands) {
    Rig rig;
    rig.stoppedAt(120.0, 2.0);
    EXPECT_EQ(lastIndexAfter(rig, 64), 1024);  // stopped: every sample reads entry 1024
    Rig playing;
    playing.playAt(120.0, 2.0);
    // The last of 22050 samples lies one beat later: 2048 x 22049 / 88200.
    EXPECT_EQ(lastIndexAfter(playing, 22050), (1024 + 511) & 2047);
    // The next block starts where the host puts it, one beat on.
    EXPECT_EQ(lastIndexAfter(playing, 1), 1536);
}

TEST(TempoLFO, StoppedTransportApproachesTheTableEntryThroughTheSmoothing) {
    Rig rig;
    rig.setPlain(kSmooth1, 1.0f);  // 1 ms
    rig.stoppedAt(120.0, 0.5);
    lastIndexAfter(rig, 512);
    Plug& p = rig.plug();
    const double target = p.lfoTables[0][p.displayValues[3].i];
    const double c = OnePoleSmootherProbe(p.lfoSmoothers[0]).coefficient;
    EXPECT_NEAR(c, 1.0 - std::exp(-2.0 / 44.1), 1e-12);
    // state_n = target (1 - (1 - c)^n) from a resting 0.
    for (int i : {0, 1, 10, 100, 511})
        EXPECT_NEAR(p.workBuffers[2][i], target * (1.0 - std::pow(1.0 - c, i + 1)), 1e-12) << i;
}

TEST(TempoLFO, NoUsableTempoLeavesTheLFOBuffersUnwritten) {
    struct Case {
        const char* what;
        double tempo;
        int flags;
        int numerator, denominator;
    };
    const int valid = kVstTempoValid | kVstPpqPosValid | kVstTimeSigValid | kVstTransportPlaying;
    const Case cases[] = {
        {"tempo not valid", 120, valid & ~kVstTempoValid, 4, 4},
        {"tempo 0", 0, valid, 4, 4},
        {"less than a sample per beat", 3e6, valid, 4, 4},
        {"numerator 0", 120, valid, 0, 4},
        {"denominator 0", 120, valid, 4, 0},
        {"negative tempo", -120, valid, 4, 4},
        {"non-finite tempo", INFINITY, valid, 4, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Rig rig;
        rig.setTime(c.tempo, 1.0, c.flags, c.numerator, c.denominator);
        Plug& p = rig.plug();
        std::fill(p.workBuffers[2], p.workBuffers[2] + 256, 0.25);
        const float phase = p.displayValues[0].f;
        lastIndexAfter(rig, 256);
        for (int i = 0; i < 256; ++i) ASSERT_EQ(p.workBuffers[2][i], 0.25) << i;
        EXPECT_EQ(p.displayValues[0].f, phase);
    }
}

TEST(TempoLFO, PlayPositionCountsWholeCyclesWithoutWrap) {
    Rig rig;
    rig.stoppedAt(120.0, 10.0);  // two and a half bars
    lastIndexAfter(rig, 1);
    EXPECT_NEAR(rig.plug().getLFOPhase(0), 2.5, 1e-6);
}

TEST(TempoLFO, PositionsFarIntoTheProjectStayExact) {
    // "1/64" at 120 bpm passes 2^31 table entries after about nine hours; the
    // index must still follow the position.
    Rig rig;
    rig.setPlain(kSync1, 10.0f);
    const double beats = 120.0 * 60.0 * 10.0 + 0.03125;  // ten hours plus half a cycle
    rig.stoppedAt(120.0, beats);
    EXPECT_EQ(lastIndexAfter(rig, 1), 1024);
}

TEST(TempoLFO, RandomKindRegeneratesAtEveryWrapIncludingABackwardJump) {
    Rig rig;
    rig.setParameter(1004, 6.0f);  // LFO 1 kind "C Random"
    Plug& p = rig.plug();
    rig.stoppedAt(120.0, 3.9);
    lastIndexAfter(rig, 1);
    p.takeShapesChanged();
    const std::string before = p.lfoShapes[0].toText();

    rig.stoppedAt(120.0, 3.95);  // forward, no wrap
    lastIndexAfter(rig, 1);
    EXPECT_FALSE(p.takeShapesChanged());
    EXPECT_EQ(p.lfoShapes[0].toText(), before);

    rig.stoppedAt(120.0, 4.05);  // across the bar line: a wrap
    lastIndexAfter(rig, 1);
    EXPECT_TRUE(p.takeShapesChanged());
    const std::string afterWrap = p.lfoShapes[0].toText();
    EXPECT_NE(afterWrap, before);

    rig.stoppedAt(120.0, 4.4);  // forward again, no wrap
    lastIndexAfter(rig, 1);
    EXPECT_FALSE(p.takeShapesChanged());
    rig.stoppedAt(120.0, 4.2);  // the transport jumps back: the index falls as at a wrap
    lastIndexAfter(rig, 1);
    EXPECT_TRUE(p.takeShapesChanged());
    EXPECT_NE(p.lfoShapes[0].toText(), afterWrap);

    // The regenerated table is what the LFO reads.
    float rendered[Plug::kLFOTableSize];
    std::memcpy(rendered, p.lfoTables[0], sizeof rendered);
    p.lfoShapes[0].render(Plug::kLFOTableSize, rendered, 0.04f);
    EXPECT_EQ(0, std::memcmp(rendered, p.lfoTables[0], sizeof rendered));
}

TEST(TempoLFO, OnlyTheTwoRandomKindsActAtAWrapAndCRndSIsStepped) {
    struct Case {
        float kind;
        bool regenerates, stepped;
    };
    const Case cases[] = {{5, false, false}, {6, true, false}, {7, true, true}, {8, false, false},
                          {4, false, false}, {7.5f, true, true},
                          // Stored values beyond any kind (a hostile chunk) name none.
                          {1e20f, false, false}, {-3e9f, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        Rig rig;
        Plug& p = rig.plug();
        rig.setParameter(1005, c.kind);  // LFO 2
        rig.stoppedAt(120.0, 3.9);
        lastIndexAfter(rig, 1);
        p.takeShapesChanged();
        const std::string before = p.lfoShapes[1].toText();
        rig.stoppedAt(120.0, 4.05);  // LFO 2 at "1 bar" wraps at the bar line
        lastIndexAfter(rig, 1);
        EXPECT_EQ(p.takeShapesChanged(), c.regenerates);
        EXPECT_EQ(p.lfoShapes[1].toText() != before, c.regenerates);
        if (c.stepped) {
            ASSERT_EQ(p.lfoShapes[1].segmentCount, 1);
            EXPECT_EQ(p.lfoShapes[1].segments[0].startY, p.lfoShapes[1].segments[0].endY);
        }
    }
}

TEST(TempoLFO, RandomShapesAreWellFormed) {
    Rig rig;
    Plug& p = rig.plug();
    for (int trial = 0; trial < 50; ++trial) {
        const bool stepped = trial % 5 == 0;
        p.randomizeLFOShape(1, stepped);
        const LFOShape& shape = p.lfoShapes[1];
        if (stepped) {
            ASSERT_EQ(shape.segmentCount, 1);
            EXPECT_EQ(shape.segments[0].startY, shape.segments[0].endY);
        } else {
            ASSERT_GE(shape.segmentCount, 1);
            ASSERT_LE(shape.segmentCount, 17);
        }
        EXPECT_TRUE(shape.tableDirty);
        // The chain runs left to right across the whole box.
        EXPECT_LE(shape.segments[0].startX, 1.0f);
        EXPECT_GE(shape.segments[shape.segmentCount - 1].endX, shape.width - 1.0f);
        for (int s = 1; s < shape.segmentCount; ++s)
            EXPECT_GE(shape.segments[s].startX, shape.segments[s - 1].startX);
    }
}

TEST(TempoDelay, NoteLengthsInSeconds) {
    struct Case {
        int index;
        float bpm;
        double seconds;
    };
    const Case cases[] = {
        {3, 120, 0.5}, {2, 120, 0.75}, {4, 120, 1.0 / 3.0}, {0, 120, 1.0},
        {13, 60, 1.0 / 12.0}, {14, 60, 1.0 / 12.0},  // one past the table: the last row
        {-3, 120, 1.0},
    };
    for (const Case& c : cases) EXPECT_NEAR(tempoSyncSeconds(c.index, c.bpm), c.seconds, 1e-12) << c.index;
}

TEST(TempoDelay, SyncedDelayBaseUsesTheHostTempoOr120) {
    struct Case {
        bool time;
        double tempo;
        float noteIndex;
        double seconds;
    };
    const Case cases[] = {{true, 90, 3, 240.0 / (4 * 90.0)}, {false, 0, 3, 0.5}, {true, 0, 6, 0.25},
                          {true, 120, 14, 1.0 / 24.0}};
    for (int engine = 0; engine < 2; ++engine) {
        for (const Case& c : cases) {
            SCOPED_TRACE(engine == 0 ? "first engine" : "second engine");
            Rig rig;
            if (c.time) rig.playAt(c.tempo, 0.0);
            else rig.noTime();
            // In "L+R" the buffers hold the second engine's destinations last.
            rig.setPlain(kStereoMode, engine == 0 ? 0.0f : 1.0f);
            rig.setPlain(kDelay, 700.0f);
            rig.setPlain(kDelay_b, 700.0f);
            rig.setPlain(engine == 0 ? kDelaySynch : kDelaySynch_b, 1.0f);
            rig.setPlain(engine == 0 ? kDelaySynchTime : kDelaySynchTime_b, c.noteIndex);
            lastIndexAfter(rig, 32);
            EXPECT_NEAR(rig.plug().workBuffers[8][31], c.seconds, 1e-6) << c.noteIndex;
        }
    }
}

namespace {

// Where the loudest sample of a click sent through the effect lands, with
// the effects mix on the delay output and no feedback.
int echoOfAClick(float rate, bool synced, float setting, double tempo) {
    Rig rig(rate);
    rig.playAt(tempo, 0.0);
    rig.setPlain(kMode, 4.0f);       // "Async Fwd": at ratio 1 the shifter passes the click once
    rig.setPlain(kDelayMode, 1.0f);  // "Crunchy": a linear read, exact at whole delays
    rig.setPlain(kWetDry, 100.0f);
    rig.setPlain(kOutMix, 100.0f);
    rig.setPlain(kFXMixPoint, 0.0f);
    rig.setPlain(kFeedback, 0.0f);
    rig.setPlain(kDelaySynch, synced ? 1.0f : 0.0f);
    rig.setPlain(synced ? kDelaySynchTime : kDelay, setting);
    // The shifter passes the click 2 x 8820 + 32 samples late (the longest
    // crossfade at ratio 1).
    const int click = 10000;
    const int frames = click + 17672 + static_cast<int>(rate) + 2000;
    std::vector<float> in(static_cast<size_t>(frames), 0.0f), out(in);
    in[click] = 1.0f;
    for (int pos = 0; pos < frames; pos += 512)
        rig.processMono(in.data() + pos, out.data() + pos, std::min(512, frames - pos));
    int loudest = 0;
    for (int i = 0; i < frames; ++i)
        if (std::fabs(out[i]) > std::fabs(out[loudest])) loudest = i;
    return loudest;
}

}  // namespace

// The delay lasts the time the control shows at every sample rate, plain
// and synced to the tempo: the echo of a click comes that many samples
// later than with the shortest delay (one sample). Delays are limited to
// one second, what the delay ring holds.
TEST(TempoDelay, AClickComesBackAfterTheTimeTheControlShowsAtEveryRate) {
    struct Case {
        float rate;
        bool synced;
        float setting;  // milliseconds, or the note-length row
        double tempo;
        double seconds;
    };
    const Case cases[] = {
        {44100, false, 100, 120, 0.1},  {48000, false, 100, 120, 0.1}, {96000, false, 100, 120, 0.1},
        {96000, false, 1000, 120, 1.0}, {44100, true, 6, 120, 0.25},    {48000, true, 6, 120, 0.25},
        {96000, true, 6, 120, 0.25},    {48000, true, 0, 60, 1.0},  // a half note at 60 bpm, 2 s
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rate << " Hz, " << (c.synced ? "note row " : "ms ") << c.setting);
        const int shortest = echoOfAClick(c.rate, false, 0.0f, c.tempo);
        const int echo = echoOfAClick(c.rate, c.synced, c.setting, c.tempo);
        EXPECT_NEAR(echo - shortest, std::lround(c.seconds * c.rate) - 1, 1);
    }
}

// --- preset sequencer -------------------------------------------------------

namespace {

void nameFirstPrograms(Plug& p, int count) {
    for (int i = 0; i < count; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "P%d", i);
        p.setProgramNameIndexed(name, i);
    }
}

}  // namespace

TEST(Sequencer, ProgramChangeTakesEffectInTheSameBlock) {
    Rig rig;
    Plug& p = rig.plug();
    nameFirstPrograms(p, 3);
    p.setProgram(1);
    rig.setPlain(kWetDry, 30.0f);
    p.setProgram(0);
    rig.setPlain(kPresetSequence, 1.0f);
    rig.setPlain(kSequenceRate, 6.0f);  // one beat
    // A block of 512 samples whose beat boundary lies 100 samples in.
    rig.playAt(120.0, 1.0 - 100.0 / 22050.0);
    lastIndexAfter(rig, 512);
    EXPECT_EQ(p.getProgram(), 1);
    EXPECT_NEAR(p.workBuffers[6][0], 0.30, 1e-6);
    // The next block holds no boundary.
    lastIndexAfter(rig, 512);
    EXPECT_EQ(p.getProgram(), 1);
}

TEST(Sequencer, StepsThroughTheProgramsBeforeTheFirstEmptyOne) {
    struct Case {
        int named, from, to;
    };
    const Case cases[] = {{10, 0, 1}, {10, 9, 0}, {10, 20, 1}, {64, 63, 0}, {1, 0, 0}};
    for (const Case& c : cases) {
        Rig rig;
        Plug& p = rig.plug();
        nameFirstPrograms(p, c.named);
        p.setProgram(c.from);
        rig.setPlain(kPresetSequence, 1.0f);
        rig.setPlain(kSequenceRate, 6.0f);
        rig.playAt(120.0, 2.0 - 1.0 / 22050.0);
        lastIndexAfter(rig, 64);
        EXPECT_EQ(p.getProgram(), c.to) << c.named << " named, from " << c.from;
    }
}

TEST(Sequencer, StepLengthAndWhenItActs) {
    struct Case {
        const char* what;
        float rate, dot;
        double ppq;
        int flags;
        bool steps;
    };
    const int valid = kVstTempoValid | kVstPpqPosValid | kVstTransportPlaying;
    const Case cases[] = {
        {"1/4 dotted: boundary at 1.5 beats", 6, 1, 1.5 - 1e-4, valid, true},
        {"1/4 dotted: none at 1 beat", 6, 1, 1.0 - 1e-4, valid, false},
        {"1/4 triplet: boundary at 2/3 beat", 6, 2, 2.0 / 3.0 - 1e-4, valid, true},
        {"1 bar: boundary at 4 beats", 4, 0, 4.0 - 1e-4, valid, true},
        {"1 bar: none at 2 beats", 4, 0, 2.0 - 1e-4, valid, false},
        {"no musical position", 6, 0, 1.0 - 1e-4, valid & ~kVstPpqPosValid, false},
        {"stopped transport standing mid-step", 6, 0, 0.5, kVstTempoValid | kVstPpqPosValid, false},
        {"no valid tempo", 6, 0, 1.0 - 1e-4, valid & ~kVstTempoValid, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Rig rig;
        Plug& p = rig.plug();
        nameFirstPrograms(p, 4);
        rig.setPlain(kPresetSequence, 1.0f);
        rig.setPlain(kSequenceRate, c.rate);
        rig.setPlain(kSequenceRateDot, c.dot);
        rig.setTime(120.0, c.ppq, c.flags, 4, 4);
        for (int block = 0; block < 4; ++block) lastIndexAfter(rig, 64);  // 64 samples = 0.0029 beats
        EXPECT_EQ(p.getProgram(), c.steps ? 1 : 0);
    }
}

TEST(Sequencer, RandomOrderStaysAmongTheUsablePrograms) {
    Rig rig;
    Plug& p = rig.plug();
    nameFirstPrograms(p, 5);
    rig.setPlain(kPresetSequence, 1.0f);
    rig.setPlain(kSequenceRandom, 1.0f);
    rig.setPlain(kSequenceRate, 6.0f);
    bool seen[5] = {};
    for (int beat = 1; beat < 200; ++beat) {
        rig.playAt(120.0, beat - 1e-4);
        lastIndexAfter(rig, 16);
        ASSERT_GE(p.getProgram(), 0);
        ASSERT_LT(p.getProgram(), 5);
        seen[p.getProgram()] = true;
    }
    for (bool s : seen) EXPECT_TRUE(s);
}

TEST(Sequencer, DoesNothingWhenNoProgramIsUsable) {
    Rig rig;
    Plug& p = rig.plug();  // every program is still named "-"
    p.setProgram(3);
    rig.setPlain(kPresetSequence, 1.0f);
    rig.setPlain(kSequenceRandom, 0.0f);
    rig.playAt(120.0, 1.0 - 1e-4);
    lastIndexAfter(rig, 64);
    EXPECT_EQ(p.getProgram(), 3);
    rig.setPlain(kSequenceRandom, 1.0f);
    rig.playAt(120.0, 2.0 - 1e-4);
    lastIndexAfter(rig, 64);
    EXPECT_EQ(p.getProgram(), 3);
}

TEST(TempoLFO, ExtremeTransportsKeepEverythingFinite) {
    // Host time information is outside input: none of these may crash, hang
    // or bring a non-finite value into the audio.
    struct Case {
        double tempo, ppq;
        int numerator, denominator;
    };
    const Case cases[] = {
        {1e-300, 1.0, 4, 4},  {1e300, 1.0, 4, 4},     {120, 1e300, 4, 4},   {120, NAN, 4, 4},
        {120, -1e17, 4, 4},   {120, 1e17, 7, 8},      {-1e5, 3.0, 4, 4},    {120, 2.0, -3, 4},
        {120, 2.0, 4, -8},    {120, 2.0, 2147483647, 1}, {120, 2.0, 1, 2147483647}, {5e-5, 0.5, 4, 4},
    };
    const int all = kVstTempoValid | kVstPpqPosValid | kVstTimeSigValid | kVstTransportPlaying;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.tempo << " bpm at " << c.ppq << ", " << c.numerator << "/"
                                        << c.denominator);
        Rig rig;
        Plug& p = rig.plug();
        nameFirstPrograms(p, 3);
        rig.setPlain(kPresetSequence, 1.0f);
        rig.setPlain(kSequenceRandom, 1.0f);
        rig.setPlain(kDelaySynch, 1.0f);
        rig.setPlain(kMod12, 50.0f);
        rig.setPlain(kMod23, 50.0f);
        rig.setParameter(1006, 7.0f);  // LFO 3 "C Rnd S"
        rig.setTime(c.tempo, c.ppq, all, c.numerator, c.denominator);
        const auto x = vltest::noise(256, 71);
        std::vector<float> outL(256), outR(256);
        for (int b = 0; b < 3; ++b) rig.processStereo(x.data(), x.data(), outL.data(), outR.data(), 256);
        for (int i = 0; i < 256; ++i) {
            ASSERT_TRUE(std::isfinite(outL[i])) << i;
            ASSERT_TRUE(std::isfinite(outR[i])) << i;
        }
        for (int k = 0; k < 3; ++k) {
            EXPECT_TRUE(std::isfinite(p.getLFOPhase(k))) << k;
            EXPECT_GE(p.displayValues[3 + k].i, 0);
            EXPECT_LT(p.displayValues[3 + k].i, 2048);
        }
        EXPECT_GE(p.getProgram(), 0);
        EXPECT_LT(p.getProgram(), 3);
    }
}
