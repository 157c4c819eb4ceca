// Compiled once per SIMD level by Highway's foreach_target: everything in
// HWY_NAMESPACE below exists once per level. The levels that add nothing for
// double-precision sums (SSSE3 over SSE4, AVX-512 DL over AVX-512) are left out.
#ifndef HWY_DISABLED_TARGETS
#define HWY_DISABLED_TARGETS (HWY_SSSE3 | HWY_AVX3_DL)
#endif
#undef HWY_TARGET_INCLUDE
// The path has to name this very file: foreach_target.h includes it again for every further level,
// and each of those passes adds the functions below under another HWY_NAMESPACE. That is also why
// this header comes before highway.h.
#define HWY_TARGET_INCLUDE "dsp/ShifterKernels.cpp"
#include <hwy/foreach_target.h>  // IWYU pragma: keep
#include <hwy/highway.h>

#include "dsp/ShifterKernels.h"

// Lets the functions up to HWY_AFTER_NAMESPACE use the instructions of the level being compiled,
// so every function with vector code has to stand between the two macros.
HWY_BEFORE_NAMESPACE();
namespace vl_dsp {
namespace HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

// Lags come in multiples of 256, a whole number of vectors at every level.

void PeriodOld(double* HWY_RESTRICT corr, const double* lagged, const double* leaving, double s, double hq,
               int32_t lags) {
    const hn::ScalableTag<double> d;
    const auto vs = hn::Set(d, s);
    const auto vhq = hn::Set(d, hq);
    // There is no loop for a remainder: `lags` must be a multiple of the vector length, or the
    // last pass would run past the end. The sums use aligned loads and stores, so `corr` must be
    // vector-aligned, while the two history pointers may start at any sample.
    for (int32_t j = 0; j < lags; j += static_cast<int32_t>(hn::Lanes(d))) {
        // One product enters the running sum and one leaves it. With s = 2, lagged[j] = 3,
        // leaving[j] = 1 and hq = 4 the sum changes by 6 - 4 = 2.
        const auto term = hn::Sub(hn::Mul(vs, hn::LoadU(d, lagged + j)), hn::Mul(hn::LoadU(d, leaving + j), vhq));
        hn::Store(hn::Add(hn::Load(d, corr + j), term), d, corr + j);
    }
}

void PeriodNew(double* HWY_RESTRICT energy, double* HWY_RESTRICT cross, const double* lagged, const double* far,
               double s, int32_t lags) {
    const hn::ScalableTag<double> d;
    const auto vs = hn::Set(d, s);
    const auto vss = hn::Set(d, s * s);
    for (int32_t j = 0; j < lags; j += static_cast<int32_t>(hn::Lanes(d))) {
        const auto b = hn::LoadU(d, far + j);
        hn::Store(hn::Add(hn::Load(d, energy + j), hn::Sub(vss, hn::Mul(b, b))), d, energy + j);
        // The entering product lagged * s and the leaving product lagged * far share a factor, so
        // one multiply covers both. With s = 3, far[j] = 1 and lagged[j] = 2, `energy` grows by 9
        // - 1 = 8 and `cross` by 2 * (3 - 1) = 4.
        hn::Store(hn::Add(hn::Load(d, cross + j), hn::Mul(hn::LoadU(d, lagged + j), hn::Sub(vs, b))), d, cross + j);
    }
}

// Four samples per pass: each sum is loaded and stored once for four
// updates, applied in the samples' order.
void PeriodOldQuad(double* HWY_RESTRICT corr, const double* const lagged[4], const double* const leaving[4],
                   const double s[4], const double hq[4], int32_t lags) {
    const hn::ScalableTag<double> d;
    const auto vs0 = hn::Set(d, s[0]), vs1 = hn::Set(d, s[1]), vs2 = hn::Set(d, s[2]), vs3 = hn::Set(d, s[3]);
    const auto vh0 = hn::Set(d, hq[0]), vh1 = hn::Set(d, hq[1]), vh2 = hn::Set(d, hq[2]), vh3 = hn::Set(d, hq[3]);
    const double *l0 = lagged[0], *l1 = lagged[1], *l2 = lagged[2], *l3 = lagged[3];
    const double *e0 = leaving[0], *e1 = leaving[1], *e2 = leaving[2], *e3 = leaving[3];
    // A pass reads the histories of all four samples before it moves to the next lags. Every entry
    // the eight pointers reach must therefore be stored already, and not yet overwritten, when the
    // call starts.
    for (int32_t j = 0; j < lags; j += static_cast<int32_t>(hn::Lanes(d))) {
        auto sum = hn::Load(d, corr + j);
        // Each line adds one sample's finished difference, grouped as in PeriodOld. Merging the
        // four differences first would round differently from four single updates.
        sum = hn::Add(sum, hn::Sub(hn::Mul(vs0, hn::LoadU(d, l0 + j)), hn::Mul(hn::LoadU(d, e0 + j), vh0)));
        sum = hn::Add(sum, hn::Sub(hn::Mul(vs1, hn::LoadU(d, l1 + j)), hn::Mul(hn::LoadU(d, e1 + j), vh1)));
        sum = hn::Add(sum, hn::Sub(hn::Mul(vs2, hn::LoadU(d, l2 + j)), hn::Mul(hn::LoadU(d, e2 + j), vh2)));
        sum = hn::Add(sum, hn::Sub(hn::Mul(vs3, hn::LoadU(d, l3 + j)), hn::Mul(hn::LoadU(d, e3 + j), vh3)));
        hn::Store(sum, d, corr + j);
    }
}

void PeriodNewQuad(double* HWY_RESTRICT energy, double* HWY_RESTRICT cross, const double* const lagged[4],
                   const double* const far[4], const double s[4], int32_t lags) {
    const hn::ScalableTag<double> d;
    const auto vs0 = hn::Set(d, s[0]), vs1 = hn::Set(d, s[1]), vs2 = hn::Set(d, s[2]), vs3 = hn::Set(d, s[3]);
    const auto vq0 = hn::Set(d, s[0] * s[0]), vq1 = hn::Set(d, s[1] * s[1]);
    const auto vq2 = hn::Set(d, s[2] * s[2]), vq3 = hn::Set(d, s[3] * s[3]);
    const double *l0 = lagged[0], *l1 = lagged[1], *l2 = lagged[2], *l3 = lagged[3];
    const double *f0 = far[0], *f1 = far[1], *f2 = far[2], *f3 = far[3];
    for (int32_t j = 0; j < lags; j += static_cast<int32_t>(hn::Lanes(d))) {
        // The far values serve both sums, so they are loaded once, ahead of the energy and the
        // cross updates.
        const auto b0 = hn::LoadU(d, f0 + j), b1 = hn::LoadU(d, f1 + j);
        const auto b2 = hn::LoadU(d, f2 + j), b3 = hn::LoadU(d, f3 + j);
        auto e = hn::Load(d, energy + j);
        e = hn::Add(e, hn::Sub(vq0, hn::Mul(b0, b0)));
        e = hn::Add(e, hn::Sub(vq1, hn::Mul(b1, b1)));
        e = hn::Add(e, hn::Sub(vq2, hn::Mul(b2, b2)));
        e = hn::Add(e, hn::Sub(vq3, hn::Mul(b3, b3)));
        hn::Store(e, d, energy + j);
        auto x = hn::Load(d, cross + j);
        x = hn::Add(x, hn::Mul(hn::LoadU(d, l0 + j), hn::Sub(vs0, b0)));
        x = hn::Add(x, hn::Mul(hn::LoadU(d, l1 + j), hn::Sub(vs1, b1)));
        x = hn::Add(x, hn::Mul(hn::LoadU(d, l2 + j), hn::Sub(vs2, b2)));
        x = hn::Add(x, hn::Mul(hn::LoadU(d, l3 + j), hn::Sub(vs3, b3)));
        hn::Store(x, d, cross + j);
    }
}

// Four partial sums per channel of full vector width, added pairwise at the
// end; each coefficient vector is loaded once for both channels.
void SincDot(const double* HWY_RESTRICT row, const double* HWY_RESTRICT h0, const double* HWY_RESTRICT h1,
             double* HWY_RESTRICT acc) {
    const hn::ScalableTag<double> d;
    const size_t n = hn::Lanes(d);
    auto a0 = hn::Zero(d), a1 = hn::Zero(d), a2 = hn::Zero(d), a3 = hn::Zero(d);
    auto b0 = hn::Zero(d), b1 = hn::Zero(d), b2 = hn::Zero(d), b3 = hn::Zero(d);
    // A pass covers 4n taps, so 4n must divide 64: with n = 4 there are four passes of 16 taps,
    // and lane 0 of a0 collects taps 0, 16, 32 and 48. `row` must be vector-aligned; h0 and h1
    // need not be, since their start moves with the history position.
    for (size_t t = 0; t < 64; t += 4 * n) {
        const auto k0 = hn::Load(d, row + t), k1 = hn::Load(d, row + t + n);
        const auto k2 = hn::Load(d, row + t + 2 * n), k3 = hn::Load(d, row + t + 3 * n);
        a0 = hn::Add(a0, hn::Mul(hn::LoadU(d, h0 + t), k0));
        a1 = hn::Add(a1, hn::Mul(hn::LoadU(d, h0 + t + n), k1));
        a2 = hn::Add(a2, hn::Mul(hn::LoadU(d, h0 + t + 2 * n), k2));
        a3 = hn::Add(a3, hn::Mul(hn::LoadU(d, h0 + t + 3 * n), k3));
        b0 = hn::Add(b0, hn::Mul(hn::LoadU(d, h1 + t), k0));
        b1 = hn::Add(b1, hn::Mul(hn::LoadU(d, h1 + t + n), k1));
        b2 = hn::Add(b2, hn::Mul(hn::LoadU(d, h1 + t + 2 * n), k2));
        b3 = hn::Add(b3, hn::Mul(hn::LoadU(d, h1 + t + 3 * n), k3));
    }
    // The grouping of the additions depends on n, so the last bits of the result can differ
    // between SIMD levels.
    acc[0] = hn::GetLane(hn::SumOfLanes(d, hn::Add(hn::Add(a0, a1), hn::Add(a2, a3))));
    acc[1] = hn::GetLane(hn::SumOfLanes(d, hn::Add(hn::Add(b0, b1), hn::Add(b2, b3))));
}

// Adds in the same order as one channel of SincDot, so the first channel's sum does not depend on
// which of the two runs. Only acc[0] is written; acc[1] keeps its old value.
void SincDotMono(const double* HWY_RESTRICT row, const double* HWY_RESTRICT h0, double* HWY_RESTRICT acc) {
    const hn::ScalableTag<double> d;
    const size_t n = hn::Lanes(d);
    auto a0 = hn::Zero(d), a1 = hn::Zero(d), a2 = hn::Zero(d), a3 = hn::Zero(d);
    for (size_t t = 0; t < 64; t += 4 * n) {
        a0 = hn::Add(a0, hn::Mul(hn::LoadU(d, h0 + t), hn::Load(d, row + t)));
        a1 = hn::Add(a1, hn::Mul(hn::LoadU(d, h0 + t + n), hn::Load(d, row + t + n)));
        a2 = hn::Add(a2, hn::Mul(hn::LoadU(d, h0 + t + 2 * n), hn::Load(d, row + t + 2 * n)));
        a3 = hn::Add(a3, hn::Mul(hn::LoadU(d, h0 + t + 3 * n), hn::Load(d, row + t + 3 * n)));
    }
    *acc = hn::GetLane(hn::SumOfLanes(d, hn::Add(hn::Add(a0, a1), hn::Add(a2, a3))));
}

const ShifterKernels* Kernels() {
    // The entries are positional and must follow the field order of ShifterKernels. Each level has
    // its own static table, which lives until the program ends, so callers may keep the pointer.
    static const ShifterKernels kernels = {hwy::TargetName(HWY_TARGET), PeriodOld, PeriodNew, PeriodOldQuad,
                                           PeriodNewQuad, SincDot, SincDotMono};
    return &kernels;
}

}  // namespace HWY_NAMESPACE
}  // namespace vl_dsp
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace vl_dsp {
HWY_EXPORT(Kernels);
}  // namespace vl_dsp

// Dispatches on the first call only and keeps that table. A later change of Highway's target mask
// has no effect here, whereas a first call made under a narrowed mask would fix that level for
// good.
const ShifterKernels& bestShifterKernels() {
    static const ShifterKernels* const best = HWY_DYNAMIC_DISPATCH(vl_dsp::Kernels)();
    return *best;
}

// Collects one table per level that is both compiled in and supported by this CPU, and returns how
// many were written. With room for 2 and three levels present it stores two and returns 2. It
// allocates a vector and changes a process-wide mask, so it does not belong on the audio thread.
int32_t availableShifterKernels(const ShifterKernels* out[], int32_t capacity) {
    int32_t count = 0;
    const std::vector<int64_t> targets = hwy::SupportedAndGeneratedTargets();
    for (int64_t target : targets) {
        if (count == capacity) break;
        // With the mask narrowed to a single level, the dispatch on the next line can only pick
        // that level's table.
        hwy::SetSupportedTargetsForTest(target);
        out[count++] = HWY_DYNAMIC_DISPATCH(vl_dsp::Kernels)();
    }
    // Zero lifts the restriction. Without it, later dispatches in the whole process would stay on
    // the last level tried; the `break` above leads here too.
    hwy::SetSupportedTargetsForTest(0);
    return count;
}
#endif
