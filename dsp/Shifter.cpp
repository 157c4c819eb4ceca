// The pitch-shift engine's block process and settings. The per-sample core
// (shiftSample and the readers) is in PitchShiftCore.cpp.

#include "dsp/Shifter.h"

#include "dsp/ShifterKernels.h"

#include <cmath>
#include <cstring>

namespace {

constexpr int32_t kDryMask = Shifter::kDryRingFrames - 1;

// Largest magnitude of the signal fed back into the shifter: +120 dB over
// full scale, beyond any level a stable loop reaches from audio input and far
// below overflow. Without saturation (distortion 0) a loop whose gain exceeds
// 1 grows without end: the order-7 Lagrange read, whose interpolation point
// lies between its first two nodes, gains up to about 5.9 near the Nyquist
// frequency, and a gain stage inside the loop can double any read. Such a
// loop settles at this limit instead of overflowing to Inf and NaN, which the
// rings would keep until the next reset; every signal below it passes
// unchanged (NaN from the input stays NaN).
constexpr double kFeedbackLimit = 1.0e6;

inline double limitFeedback(double x) {
    return x > kFeedbackLimit ? kFeedbackLimit : (x < -kFeedbackLimit ? -kFeedbackLimit : x);
}

// Clamp of a control signal. Equal to std::clamp for every number; a NaN
// gives the lower bound, so no index or count is ever derived from a NaN.
inline double clampSignal(double x, double lo, double hi) {
    return x > lo ? (x < hi ? x : hi) : lo;
}

// Last input and result of a costly control mapping, so that a signal that
// holds its value costs one comparison per sample. The result is the same
// value the mapping would give.
template <typename Map>
struct CachedMap {
    explicit CachedMap(Map m) : map(m) {}
    double operator()(double x) {
        if (!(x == input)) {
            input = x;
            output = map(x);
        }
        return output;
    }
    Map map;
    double input = std::nan("");
    double output = 0.0;
};

}  // namespace

Shifter::Shifter() : kernels(&bestShifterKernels()) {
    buildSincTable();
    reset(44100);
}

void Shifter::reset(int32_t sampleRate) {
    for (DelayLine& line : delayLines) line.reset(sampleRate);
    for (EQ& filter : filters) filter.reset(static_cast<float>(sampleRate));
    // The delay signal is in seconds. It is converted with the engine's rate,
    // so that a delay lasts the time it shows at every rate, and limited to
    // one second, which the rings of rate + 1024 entries hold with the taps
    // of every read.
    delayRate = static_cast<double>(sampleRate);
    longestDelay = delayRate > 1.0 ? delayRate : 1.0;
    std::memset(dryRing, 0, sizeof dryRing);
    dryIndex = 0;
    secondChannelSilent = 1;
    resetCore();
}

void Shifter::setCharacter(double aliasingAmount, double distortionAmount, double smoothingRatio) {
    aliasing = aliasingAmount;
    distortion = distortionAmount;
    const double smoothingCoefficient = 1.0 - std::exp(-smoothingRatio);
    for (DelayLine& line : delayLines) line.setSmoothing(smoothingCoefficient);
}

void Shifter::setFilter(int32_t eqType, int32_t order) {
    for (EQ& filter : filters) {
        filter.setType(eqType);
        filter.setOrder(order);
        filter.setBypass(0);
    }
}

void Shifter::setModeFlags(uint8_t oldSearch, uint8_t reverse, uint8_t sync, uint8_t geo,
                           uint8_t semi) {
    modeOld = oldSearch;
    modeReverse = reverse;
    modeSync = sync;
    modeGeo = geo;
    modeSemi = semi;
}

void Shifter::setDelayMode(int32_t mode) { delayMode = mode; }

void Shifter::setExtraRange(uint8_t flag) { extraRange = flag; }

void Shifter::setTopology(int32_t topology, int32_t fxMixPoint, int32_t gainPointIndex) {
    switch (topology) {
        case 0: filterInLoop = 0; filterAfterDelay = 1; break;  // "Delay (FB), Filter"
        case 1: filterInLoop = 1; filterAfterDelay = 1; break;  // "Delay, Filter (FB)"
        case 2: filterInLoop = 1; filterAfterDelay = 0; break;  // "Filter, Delay (FB)"
        case 3: filterInLoop = 0; filterAfterDelay = 0; break;  // "Delay (FB) | Filter"
        default: break;
    }
    fxMixFromFilter = fxMixPoint != 0 ? 1 : 0;
    gainPoint = gainPointIndex;
}

void Shifter::process(double* const* channels, int32_t frames,
                      const ShifterControls& controls) noexcept {
    updateGeometry();
    if (channels == nullptr || channels[0] == nullptr || frames <= 0) return;
    if (channels[1] == nullptr && secondChannelSilent) {
        processFrames<1>(channels[0], nullptr, frames, controls);
    } else {
        if (secondChannelSilent) wakeSecondChannel();
        processFrames<2>(channels[0], channels[1], frames, controls);
    }
    flushPeriodSums();
}

// Since the last reset the second channel has had only silence: all its
// rings, histories and filter states hold zeros, and everything else about it
// (delay targets, fades, write positions, filter coefficients and ramps)
// followed the same calls as the first channel's. A mono block may leave it
// alone; before it runs again it takes the first channel's settings.
void Shifter::wakeSecondChannel() noexcept {
    delayLines[1].followSettingsOf(delayLines[0]);
    filters[1] = filters[0];
    filters[1].resetState();
    secondChannelSilent = 0;
}

template <int Channels>
void Shifter::processFrames(double* left, double* right, int32_t frames,
                            const ShifterControls& controls) noexcept {
    const double* const pitch = controls.pitch;
    const double* const wetDry = controls.wetDry;
    const double* const delay = controls.delay;
    const double* const feedback = controls.feedback;
    const double* const frequency = controls.frequency;
    const double* const q = controls.q;
    const double* const gain = controls.gain;
    const double* const smoothing = controls.smoothing;
    const double* const outputMix = controls.outputMix;

    CachedMap ratioOf([](double p) { return std::exp2(clampSignal(2.0 * p, -2.0, 2.0)); });
    CachedMap cutoffOf([](double f) { return 20.0 * std::pow(1100.0, clampSignal(f, 0.0, 1.0)); });
    CachedMap qualityOf([](double x) { return 0.1 * std::pow(100.0, clampSignal(x, 0.0, 1.0)); });
    int32_t lastN = -1;
    double increment = 1.0;
    const bool filterInFeedback = filterInLoop && filterAfterDelay;
    // The two channels' delay lines and filters get the same calls, so their
    // reads and filter steps can share the work that does not depend on the
    // signal (checked once per block; they stay in step through it).
    const bool delayPair = Channels == 2 && delayLines[0].inStepWith(delayLines[1]);
    const bool filterPair = Channels == 2 && filters[0].inStepWith(filters[1]);
    auto filterChannels = [&](double* z) {
        if (filterPair) {
            filters[0].processPair(filters[1], z[0], z[1]);
        } else {
            for (int32_t c = 0; c < Channels; ++c) filters[c].processSample(z[c]);
        }
    };

    for (int32_t i = 0; i < frames; ++i) {
        // Control values.
        const double r = ratioOf(pitch[i]);
        const double delaySamples = clampSignal(delayRate * delay[i], 1.0, longestDelay);
        for (int32_t c = 0; c < Channels; ++c) delayLines[c].setDelay(delaySamples);
        const double wet = clampSignal(wetDry[i], 0.0, 1.0);
        const double fb = 2.0 * clampSignal(feedback[i], 0.0, 1.0) - 1.0;
        const double g = clampSignal(2.0 * gain[i], 0.0, 2.0);
        const double mix = clampSignal(outputMix[i], 0.0, 1.0);
        const double smooth = clampSignal(smoothing[i], 0.0, 1.0);
        // Crossfade length (truncation is floor: smooth is not negative).
        int32_t n;
        if (modeSync) {
            n = static_cast<int32_t>(200.0 * smooth);
        } else {
            n = static_cast<int32_t>(8820.0 * smooth);
            if (n < 32) n = 32;
        }
        // n = 0 is an instant crossfade: a step of 1 takes the weight to its end.
        if (n != lastN) {
            lastN = n;
            increment = n > 0 ? 1.0 / n : 1.0;
        }

        // Filter controls. A filter reads its frequency and Q only when it
        // considers a redesign, every 128 samples, so they are mapped and set
        // only then.
        if ((writeCounter & 127) == 0) {
            const float cutoffHz = static_cast<float>(cutoffOf(frequency[i]));
            const float quality = static_cast<float>(qualityOf(q[i]));
            for (int32_t c = 0; c < Channels; ++c) {
                filters[c].setQ(quality);
                filters[c].setFrequency(cutoffHz);
                filters[c].update(true);
            }
        }

        // Inputs.
        const double in0 = left[i];
        const double in1 = Channels == 2 && right != nullptr ? right[i] : 0.0;
        double x[2] = {in0, in1};
        if (gainPoint == 0) { x[0] *= g; x[1] *= g; }

        // Delay outputs.
        double d[2] = {0.0, 0.0};
        if (delayPair) {
            switch (delayMode) {
                case 0: delayLines[0].readAllpassPair(delayLines[1], d[0], d[1]); break;
                case 1: delayLines[0].readLinearPair(delayLines[1], d[0], d[1]); break;
                case 2: delayLines[0].readLagrangePair(delayLines[1], d[0], d[1]); break;
                default: break;
            }
        } else {
            for (int32_t c = 0; c < Channels; ++c) {
                switch (delayMode) {
                    case 0: d[c] = delayLines[c].readAllpass(); break;
                    case 1: d[c] = delayLines[c].readLinear(true, delaySamples); break;
                    case 2: d[c] = delayLines[c].readLagrange(7, true, delaySamples); break;
                    default: break;
                }
            }
        }
        if (gainPoint == 2) { d[0] *= g; d[1] *= g; }

        // Filter inside the loop, after the delay (topology 1).
        double z[2] = {0.0, 0.0};
        const double* source = d;
        if (filterInFeedback) {
            z[0] = d[0];
            z[1] = d[1];
            filterChannels(z);
            if (gainPoint == 3) { z[0] *= g; z[1] *= g; }
            source = z;
        }

        // Feedback with soft saturation, held below overflow. Without
        // feedback the term is fb x s itself (a zero of s's sign, or NaN for
        // a non-finite s), which the division would give too.
        for (int32_t c = 0; c < Channels; ++c) {
            const double term = fb * source[c];
            x[c] += fb == 0.0 ? term : limitFeedback(term / (1.0 + distortion * std::fabs(source[c])));
        }

        // Pitch shift.
        double y[2] = {0.0, 0.0};
        shiftSample<Channels>(x[0], x[1], y, n, increment, r);
        if (gainPoint == 1) { y[0] *= g; y[1] *= g; }

        // Delay write, and the filter outside the loop.
        if (filterInLoop && !filterAfterDelay) {  // topology 2
            z[0] = y[0];
            z[1] = y[1];
            filterChannels(z);
            for (int32_t c = 0; c < Channels; ++c) delayLines[c].write(z[c]);
        } else {
            for (int32_t c = 0; c < Channels; ++c) delayLines[c].write(y[c]);
            if (!filterInLoop) {  // topology 0 filters the delay, 3 the shifter
                const double* filterInput = filterAfterDelay ? d : y;
                z[0] = filterInput[0];
                z[1] = filterInput[1];
                filterChannels(z);
            }
        }
        if (gainPoint == 3 && !filterInFeedback) { z[0] *= g; z[1] *= g; }

        // Effects mix.
        const double* mixSource = fxMixFromFilter ? z : d;
        double o[2];
        for (int32_t c = 0; c < Channels; ++c) o[c] = y[c] + mix * (mixSource[c] - y[c]);
        if (gainPoint == 4) { o[0] *= g; o[1] *= g; }

        // Dry path, kDryDelay samples late, and the wet/dry mix. The dry ring
        // wraps at its own size, not at the shifter ring's: a shifter ring
        // that shrinks with a mode change would otherwise send its index back
        // into entries written long before, and the dry signal would play
        // stale input for kDryDelay samples.
        const int32_t dryRead = (dryIndex - kDryDelay) & kDryMask;
        const double dry0 = dryRing[0][dryRead];
        dryRing[0][dryIndex] = in0;
        left[i] = dry0 + wet * (o[0] - dry0);
        if (Channels == 2) {
            const double dry1 = dryRing[1][dryRead];
            dryRing[1][dryIndex] = in1;
            if (right != nullptr) right[i] = dry1 + wet * (o[1] - dry1);
        }
        dryIndex = (dryIndex + 1) & kDryMask;
    }
}
