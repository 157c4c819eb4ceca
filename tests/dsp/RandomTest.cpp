// Range and spread of the module-wide random source (any point of its
// sequence; the first outputs are checked in their own process).
#include "dsp/Random.h"

#include <gtest/gtest.h>

TEST(Random, StaysInsideTheOpenIntervalAndSpreadsEvenly)
{
    constexpr int kDraws = 1 << 20;
    constexpr int kBins = 64;
    int bins[kBins] = {};
    double smallest = 1.0, largest = 0.0, sum = 0.0;
    for (int n = 0; n < kDraws; ++n) {
        const double u = randomUniform();
        smallest = std::min(smallest, u);
        largest = std::max(largest, u);
        sum += u;
        ++bins[static_cast<int>(u * kBins)];
    }
    EXPECT_GE(smallest, 1.0 / 2147483563.0);
    EXPECT_LE(largest, 1.0 - 1.2e-7);
    EXPECT_NEAR(sum / kDraws, 0.5, 0.002);
    for (int b = 0; b < kBins; ++b)
        EXPECT_NEAR(bins[b], kDraws / kBins, 600) << "bin " << b;  // about 4.7 standard deviations

    double bipolarMin = 1.0, bipolarMax = -1.0;
    for (int n = 0; n < kDraws; ++n) {
        const double v = randomBipolar();
        bipolarMin = std::min(bipolarMin, v);
        bipolarMax = std::max(bipolarMax, v);
    }
    EXPECT_GT(bipolarMin, -1.0);
    EXPECT_LT(bipolarMax, 1.0);
    EXPECT_LT(bipolarMin, -0.999);
    EXPECT_GT(bipolarMax, 0.999);
}
