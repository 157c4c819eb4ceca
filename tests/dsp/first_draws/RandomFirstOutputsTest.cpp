// The first draws of a fresh process are those of ran2 (Numerical Recipes in
// C, 2nd edition) seeded with -1: the state 0 at load is seeded as 1.
// Nothing else in this executable may draw before this test.
#include "dsp/Random.h"

#include <gtest/gtest.h>

TEST(RandomFirstOutputs, MatchRan2SeededWithMinusOne)
{
    const double expected[] = {0.285380899, 0.253358189, 0.093468531, 0.608496891, 0.903420260, 0.195873193};
    for (double e : expected)
        EXPECT_NEAR(randomUniform(), e, 5e-10);
    // randomBipolar draws the next value of the same sequence as 2u - 1.
    const double u7 = 0.462953543;
    EXPECT_NEAR(randomBipolar(), 2.0 * u7 - 1.0, 1e-8);
}
