// LFO clock: the block form at every SIMD level gives the one-sample
// definition's table indices bit for bit, for swung and straight clocks,
// positions before the song start and far out, a non-finite scale, blocks
// of every length, with the transport playing or stopped.
#include "dsp/LFOClock.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

TEST(LFOClock, EverySimdLevelGivesTheDefinitionsIndices)
{
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        LFOClock clock;
        double start;
    };
    // firstBeat (5 + s) / (5 - s) for swing s = 0, 0.4, -1 and 1.
    const Case cases[] = {
        {{24000.0, 1.0, 2048.0 / 96000.0, 0}, 0.0},
        {{24000.0, 5.4 / 4.6, 2048.0 / 96000.0, 512}, 12345.678},
        {{22050.0, 4.0 / 6.0, 4.0 * 2048.0 / 88200.0, -341}, -70000.25},
        {{22050.0, 1.5, 2048.0 / 88200.0 * 1.5, 2048}, 1.0e15 + 0.5},
        {{1.0, 5.4 / 4.6, 1024.0, 7}, -3.0e17},
        {{48000.0, 1.0, 1.0e9, 100}, 1.0e10},    // scaled positions beyond any integer type
        {{48000.0, 1.0, 1.0e300, 100}, 1.0e10},  // scaled to infinity: the offset alone
        {{48000.0, 5.4 / 4.6, inf, 3}, 1000.0},
    };
    const char* names[8];
    const int32_t levels = lfoClockLevels(names, 8);
    ASSERT_GE(levels, 1);
    for (const Case& k : cases) {
        for (bool playing : {true, false}) {
            for (int32_t frames : {0, 1, 3, 8, 61, 256}) {
                std::vector<int32_t> expected(static_cast<size_t>(frames));
                double position = k.start;
                double lastSwung = 0.0;
                for (int32_t i = 0; i < frames; ++i) {
                    expected[static_cast<size_t>(i)] = lfoClockIndex(k.clock, position, &lastSwung);
                    if (playing) position += 1.0;
                }
                for (int32_t level = 0; level < levels; ++level) {
                    std::vector<int32_t> got(static_cast<size_t>(frames), -1);
                    double p = k.start;
                    const double swung = lfoClockIndicesAtLevel(level, k.clock, p, playing, frames, got.data());
                    EXPECT_EQ(got, expected) << names[level] << " start " << k.start << " frames " << frames;
                    EXPECT_EQ(p, position) << names[level];
                    EXPECT_TRUE(swung == lastSwung || (std::isnan(swung) && std::isnan(lastSwung))) << names[level];
                }
            }
        }
    }
    // The index wraps with the offset: a quarter table ahead of the start.
    double swung = 0.0;
    EXPECT_EQ(lfoClockIndex({24000.0, 1.0, 2048.0 / 96000.0, 512}, 48000.0, &swung), 1024 + 512);
    EXPECT_EQ(swung, 48000.0);
    EXPECT_EQ(lfoClockIndex({24000.0, 1.0, 2048.0 / 96000.0, -512}, 0.0, &swung), 2048 - 512);
}
