#include "dsp/DelayLine.h"

#include <gtest/gtest.h>

TEST(DelayLine, LinearReadAtWholePositionIsThatSample)
{
    DelayLine line;
    for (int n = 1; n <= 10; ++n)
        line.write(n);
    EXPECT_EQ(line.readLinear(false, 3.0), 8.0);
}
