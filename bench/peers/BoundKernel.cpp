// Compiled once per SIMD target by Highway's foreach_target.
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "BoundKernel.cpp"
#include <hwy/foreach_target.h>  // IWYU pragma: keep
#include <hwy/highway.h>

#include "BoundKernel.h"

HWY_BEFORE_NAMESPACE();
namespace vlbench {
namespace HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

// Four independent accumulators of full vector width, each a fused
// multiply-add per step where the target has one.
double DotProductSweep(const double* HWY_RESTRICT history, int64_t positions, const double* HWY_RESTRICT kernel) {
    const hn::ScalableTag<double> d;
    const size_t n = hn::Lanes(d);
    double total = 0.0;
    for (int64_t p = 0; p < positions; ++p) {
        const double* h = history + p;
        auto a0 = hn::Zero(d), a1 = hn::Zero(d), a2 = hn::Zero(d), a3 = hn::Zero(d);
        for (size_t t = 0; t < 64; t += 4 * n) {
            a0 = hn::MulAdd(hn::LoadU(d, h + t), hn::LoadU(d, kernel + t), a0);
            a1 = hn::MulAdd(hn::LoadU(d, h + t + n), hn::LoadU(d, kernel + t + n), a1);
            a2 = hn::MulAdd(hn::LoadU(d, h + t + 2 * n), hn::LoadU(d, kernel + t + 2 * n), a2);
            a3 = hn::MulAdd(hn::LoadU(d, h + t + 3 * n), hn::LoadU(d, kernel + t + 3 * n), a3);
        }
        total += hn::GetLane(hn::SumOfLanes(d, hn::Add(hn::Add(a0, a1), hn::Add(a2, a3))));
    }
    return total;
}

int64_t Target() { return HWY_TARGET; }

}  // namespace HWY_NAMESPACE
}  // namespace vlbench
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace vlbench {
HWY_EXPORT(DotProductSweep);
HWY_EXPORT(Target);

double dotProductSweep(const double* history, int64_t positions, const double* kernel) {
    return HWY_DYNAMIC_DISPATCH(DotProductSweep)(history, positions, kernel);
}

const char* boundTargetName() { return hwy::TargetName(HWY_DYNAMIC_DISPATCH(Target)()); }

}  // namespace vlbench
#endif
