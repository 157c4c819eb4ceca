// Compiled once per SIMD level by Highway's foreach_target (as ShifterKernels.cpp).
#ifndef HWY_DISABLED_TARGETS
#define HWY_DISABLED_TARGETS (HWY_SSSE3 | HWY_AVX3_DL)
#endif
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "dsp/LFOClock.cpp"
#include <hwy/foreach_target.h>  // IWYU pragma: keep
#include <hwy/highway.h>

#include "dsp/LFOClock.h"

#ifndef VL_LFO_CLOCK_ONCE
#define VL_LFO_CLOCK_ONCE

#include <cmath>

namespace {

/// Low eleven bits of trunc(x) + offset, as two's-complement arithmetic on
/// the integer gives them (negative values wrap); exact for any finite x (an
/// integer-valued double reduces exactly modulo 2048); offset alone for a
/// non-finite x.
inline int32_t wrappedIndex(double x, int32_t offset) noexcept {
    int64_t whole;
    if (std::fabs(x) < 4.0e18) {
        whole = static_cast<int64_t>(x);
    } else {
        if (!std::isfinite(x)) return offset & (kLFOClockEntries - 1);
        whole = static_cast<int64_t>(std::fmod(std::trunc(x), 2048.0));
    }
    return static_cast<int32_t>((whole + offset) & (kLFOClockEntries - 1));
}

}  // namespace

int32_t lfoClockIndex(const LFOClock& clock, double position, double* swung) noexcept {
    const double beatSamples = clock.beatSamples;
    const double firstBeat = clock.firstBeat;
    const double beats = position / beatSamples;
    // fmod(beats, 2) with the sign of beats: exact as beats - 2 trunc(beats / 2).
    const double inPair = beats - 2.0 * std::trunc(beats * 0.5);
    // Without swing (firstBeat 1) both branches give inPair exactly.
    const double w = firstBeat == 1.0          ? inPair
                     : inPair < firstBeat ? inPair / firstBeat
                                          : 1.0 + (inPair - firstBeat) / (2.0 - firstBeat);
    const double s = (beats - inPair + w) * beatSamples;
    *swung = s;
    return wrappedIndex(s * clock.rate, clock.phaseOffset);
}

#endif  // VL_LFO_CLOCK_ONCE

HWY_BEFORE_NAMESPACE();
namespace vl_dsp {
namespace HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

// The operations of lfoClockIndex, lane by lane; the index of a finite value
// comes from t - 2048 floor(t / 2048) for t = trunc(x), which is exact for
// every finite t and lies in 0..2047.
double ClockIndices(const LFOClock& clock, double& position, bool playing, int32_t frames,
                    int32_t* HWY_RESTRICT indices) {
    const hn::ScalableTag<double> d;
    const hn::Rebind<int32_t, decltype(d)> di;
    const int32_t lanes = static_cast<int32_t>(hn::Lanes(d));
    const auto beatSamples = hn::Set(d, clock.beatSamples);
    const auto firstBeat = hn::Set(d, clock.firstBeat);
    const auto secondBeat = hn::Set(d, 2.0 - clock.firstBeat);
    const auto rate = hn::Set(d, clock.rate);
    const auto one = hn::Set(d, 1.0);
    const auto two = hn::Set(d, 2.0);
    const auto half = hn::Set(d, 0.5);
    const auto entries = hn::Set(d, static_cast<double>(kLFOClockEntries));
    const auto perEntries = hn::Set(d, 1.0 / kLFOClockEntries);
    const auto offset = hn::Set(di, clock.phaseOffset & (kLFOClockEntries - 1));
    const auto mask = hn::Set(di, kLFOClockEntries - 1);
    const bool swing = clock.firstBeat != 1.0;

    HWY_ALIGN_MAX double swungLanes[8];  // up to eight lanes (AVX-512)
    double p = position;
    double lastSwung = 0.0;
    int32_t i = 0;
    // The walk adds 1.0 per sample, one rounding each. Within the binade of
    // the start (every later position smaller in magnitude than the next
    // power of two) and below 2^53 each of those sums is exact, so position i
    // is p + i, one exact addition; elsewhere the samples go one at a time.
    int exponent = 0;
    std::frexp(p, &exponent);
    const double reach = std::fabs(p) + static_cast<double>(frames);
    const bool exact = !playing || (p == 0.0 ? reach < 9007199254740992.0
                                             : exponent <= 53 && reach < std::ldexp(1.0, exponent));
    if (exact) {
        const auto start = hn::Set(d, p);
        const auto iota = hn::Iota(d, 0.0);
        for (; i + lanes <= frames; i += lanes) {
            const auto positions = playing ? hn::Add(start, hn::Add(hn::Set(d, static_cast<double>(i)), iota)) : start;
            const auto beats = hn::Div(positions, beatSamples);
            const auto inPair = hn::Sub(beats, hn::Mul(two, hn::Trunc(hn::Mul(beats, half))));
            auto w = inPair;
            if (swing) {
                const auto first = hn::Div(inPair, firstBeat);
                const auto second = hn::Add(one, hn::Div(hn::Sub(inPair, firstBeat), secondBeat));
                w = hn::IfThenElse(hn::Lt(inPair, firstBeat), first, second);
            }
            const auto swung = hn::Mul(hn::Add(hn::Sub(beats, inPair), w), beatSamples);
            const auto t = hn::Trunc(hn::Mul(swung, rate));
            auto m = hn::Sub(t, hn::Mul(entries, hn::Floor(hn::Mul(t, perEntries))));
            m = hn::IfThenElseZero(hn::IsFinite(t), m);
            const auto index = hn::And(hn::Add(hn::DemoteTo(di, m), offset), mask);
            hn::StoreU(index, di, indices + i);
            if (i + 2 * lanes > frames) {
                hn::Store(swung, d, swungLanes);
                lastSwung = swungLanes[lanes - 1];
            }
        }
        if (playing) p += static_cast<double>(i);
    }
    for (; i < frames; ++i) {
        indices[i] = lfoClockIndex(clock, p, &lastSwung);
        if (playing) p += 1.0;
    }
    position = p;
    return lastSwung;
}

}  // namespace HWY_NAMESPACE
}  // namespace vl_dsp
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
#include <vector>

namespace vl_dsp {
HWY_EXPORT(ClockIndices);
}  // namespace vl_dsp

double lfoClockIndices(const LFOClock& clock, double& position, bool playing, int32_t frames,
                       int32_t* indices) noexcept {
    return HWY_DYNAMIC_DISPATCH(vl_dsp::ClockIndices)(clock, position, playing, frames, indices);
}

namespace {

std::vector<int64_t> clockTargets() { return hwy::SupportedAndGeneratedTargets(); }

}  // namespace

int32_t lfoClockLevels(const char* names[], int32_t capacity) {
    int32_t count = 0;
    for (int64_t target : clockTargets()) {
        if (count == capacity) break;
        names[count++] = hwy::TargetName(target);
    }
    return count;
}

double lfoClockIndicesAtLevel(int32_t level, const LFOClock& clock, double& position, bool playing,
                              int32_t frames, int32_t* indices) {
    const std::vector<int64_t> targets = clockTargets();
    if (level < 0 || level >= static_cast<int32_t>(targets.size())) return 0.0;
    hwy::SetSupportedTargetsForTest(targets[static_cast<size_t>(level)]);
    const double swung = HWY_DYNAMIC_DISPATCH(vl_dsp::ClockIndices)(clock, position, playing, frames, indices);
    hwy::SetSupportedTargetsForTest(0);
    return swung;
}
#endif
