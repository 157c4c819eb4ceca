// White-box access for tests: one probe per DSP unit, a friend of its class,
// naming the private state a test reads or sets. A probe holds references
// into the unit it was made for and must not outlive it.
#pragma once

#include <cstdint>

#include "dsp/DelayLine.h"
#include "dsp/EQ.h"
#include "dsp/EnvelopeFollower.h"
#include "dsp/OnePoleSmoother.h"
#include "dsp/Shifter.h"
#include "dsp/ShifterKernels.h"

// Gives tests live access to the private state of the DSP units. Each constructor binds references
// to the fields of the object it is given, so a read shows the unit's current value and an
// assignment changes the unit at once, with no copy to bring back in step. Arrays are bound with
// their exact dimensions, so a changed size or element type in a unit stops the build here. Where
// a test also needs to call the unit, the probe keeps a reference to the whole object and forwards
// the call to it.
struct EQProbe {
    explicit EQProbe(EQ& e)
        : bypass(e.bypass), sectionState(e.sectionState), currentCoefficients(e.currentCoefficients),
          sectionCount(e.sectionCount), rampCounter(e.rampCounter), targetCoefficients(e.targetCoefficients),
          coefficientIncrements(e.coefficientIncrements) {}
    int32_t& bypass;
    double (&sectionState)[EQ::kMaxSections][4];
    double (&currentCoefficients)[EQ::kMaxSections][5];
    int32_t& sectionCount;
    int32_t& rampCounter;
    double (&targetCoefficients)[EQ::kMaxSections][5];
    double (&coefficientIncrements)[EQ::kMaxSections][5];
};

struct DelayLineProbe {
    // The parameter is a non-const reference, so neither a temporary nor a const delay line can be
    // probed.
    explicit DelayLineProbe(DelayLine& d)
        : line(d), allpassState(d.allpassState), delay(d.delay), targetDelay(d.targetDelay),
          smoothing(d.smoothing), fadeFromDelay(d.fadeFromDelay), fadeToDelay(d.fadeToDelay),
          fadePosition(d.fadePosition), size(d.size), writeIndex(d.writeIndex) {}
    /// The entry `age` samples old.
    double sampleAt(int32_t age) const { return line.sampleAt(age); }
    // Kept for sampleAt(), which needs the object itself and not just its fields.
    DelayLine& line;
    double& allpassState;
    double& delay;
    double& targetDelay;
    double& smoothing;
    double& fadeFromDelay;
    double& fadeToDelay;
    double& fadePosition;
    int32_t& size;
    int32_t& writeIndex;
};

struct ShifterProbe {
    // The initialisers stand in the order of the member declarations below, which is the order C++
    // runs them in; a new field belongs at the same place in both.
    explicit ShifterProbe(Shifter& s)
        : engine(s), shiftRing(s.shiftRing), correlationSums(s.correlationSums), crossSums(s.crossSums),
          fadeWeight(s.fadeWeight), fadeVelocity(s.fadeVelocity), readerA(s.readerA), readerB(s.readerB),
          distanceA(s.distanceA), distanceB(s.distanceB), outputIndex(s.outputIndex),
          writeCounter(s.writeCounter), farLimit(s.farLimit), ringSize(s.ringSize), ringMask(s.ringMask),
          window(s.window), windowMask(s.windowMask), quarterWindow(s.quarterWindow), startA(s.startA),
          startB(s.startB), sincTable(s.sincTable), outputHistory(s.outputHistory), filters(s.filters),
          readPhase(s.readPhase), aliasing(s.aliasing), distortion(s.distortion), modeOld(s.modeOld), modeReverse(s.modeReverse),
          modeSync(s.modeSync), modeGeo(s.modeGeo), modeSemi(s.modeSemi), extraRange(s.extraRange),
          delayMode(s.delayMode), delayLines(s.delayLines), fxMixFromFilter(s.fxMixFromFilter),
          gainPoint(s.gainPoint), kernels(s.kernels) {}

    // The two-element frame supplies the first two arguments and is also passed whole as a
    // writable pointer, so the caller must own at least two doubles and may find them changed
    // afterwards.
    void shiftSample(double* frame, int32_t n, double increment, double r) {
        engine.shiftSample<2>(frame[0], frame[1], frame, n, increment, r);
    }
    int32_t findPeriod() { return engine.findPeriod(); }
    void flushPeriodSums() { engine.flushPeriodSums(); }
    // Setting a field through the probe runs no engine code, so a test that needs the geometry
    // worked out again has to make this call itself.
    void updateGeometry() { engine.updateGeometry(); }
    void addPeriodSample(int32_t c, double s) { engine.addPeriodSample(c, s); }

    Shifter& engine;
    double (&shiftRing)[Shifter::kShiftRingFrames][2];
    // Has the same length as crossSums, so one index is valid in both.
    double (&correlationSums)[Shifter::kSumCount];
    double (&crossSums)[Shifter::kSumCount];
    double& fadeWeight;
    double& fadeVelocity;
    int32_t& readerA;
    int32_t& readerB;
    int32_t& distanceA;
    int32_t& distanceB;
    int32_t& outputIndex;
    int32_t& writeCounter;
    int32_t& farLimit;
    int32_t& ringSize;
    int32_t& ringMask;
    int32_t& window;
    int32_t& windowMask;
    int32_t& quarterWindow;
    int32_t& startA;
    int32_t& startB;
    double (&sincTable)[Shifter::kSincTableSize];
    double (&outputHistory)[Shifter::kOutputHistoryFrames][2];
    // Each element is a full EQ, so EQProbe(probe.filters[0]) reaches the private state of the
    // first one.
    EQ (&filters)[2];
    double& readPhase;
    double& aliasing;
    double& distortion;
    uint8_t& modeOld;
    uint8_t& modeReverse;
    uint8_t& modeSync;
    uint8_t& modeGeo;
    uint8_t& modeSemi;
    uint8_t& extraRange;
    int32_t& delayMode;
    // As with filters, an element can be given to a DelayLineProbe to look further inside.
    DelayLine (&delayLines)[2];
    uint8_t& fxMixFromFilter;
    int32_t& gainPoint;
    // A reference to the pointer itself: a test can make the engine use another kernel table by
    // assigning here, but cannot alter a table through it.
    const ShifterKernels*& kernels;
};

struct EnvelopeFollowerProbe {
    explicit EnvelopeFollowerProbe(EnvelopeFollower& f)
        : state(f.state), level(f.level), attack(f.attack), threshold(f.threshold), scale(f.scale) {}
    double (&state)[4];
    double& level;
    double& attack;
    double& threshold;
    double& scale;
};

struct OnePoleSmootherProbe {
    explicit OnePoleSmootherProbe(OnePoleSmoother& s) : state(s.state), coefficient(s.coefficient) {}
    double& state;
    double& coefficient;
};
