// The built-in signal: length, level, content and sameness across runs.
#include "ToolTestSupport.h"

#include "simhost/tool/TestSignal.h"

#include <algorithm>
#include <cmath>

using namespace vltool;

TEST(TestSignal, LengthChannelsAndLevel)
{
    for (int32_t rate : {22050, 44100, 96000}) {
        for (int32_t channels : {1, 2}) {
            SCOPED_TRACE(std::to_string(rate) + " Hz, " + std::to_string(channels));
            const auto s = makeTestSignal(rate, channels);
            ASSERT_EQ(s.size(), static_cast<size_t>(channels));
            for (const auto& c : s) {
                // The signal lasts four seconds at each rate, for example 4 * 22050 = 88200
                // frames.
                EXPECT_EQ(c.size(), static_cast<size_t>(4 * rate));
                float peak = 0.0f;
                for (float x : c)
                    peak = std::max(peak, std::fabs(x));
                EXPECT_LT(peak, 0.8f);
                EXPECT_GT(peak, 0.4f);
            }
        }
    }
    // The noise must be repeatable: two calls give equal samples in both channels.
    EXPECT_EQ(makeTestSignal(44100, 2), makeTestSignal(44100, 2));
}

TEST(TestSignal, ChordThroughoutNoiseInBursts)
{
    const double rate = 48000;
    const auto s = makeTestSignal(48000, 2);
    // Between bursts (0.1 .. 0.9 s) the channels agree and hold the chord.
    const size_t from = static_cast<size_t>(0.1 * rate), to = static_cast<size_t>(0.9 * rate);
    // ASSERT ends the test at the first sample that differs, where EXPECT could report up to 38400
    // of them.
    for (size_t i = from; i < to; ++i)
        ASSERT_EQ(s[0][i], s[1][i]) << i;
    // The A at 220 Hz is the yardstick. The C sharp and E of the chord, 4 and 7 semitones above
    // it, need half its power, while 1000 Hz, no note of the chord, must stay below a
    // ten-thousandth.
    const double a3 = tooltest::powerAt(s[0], from, to, 220.0, rate);
    for (double hz : {277.1826309768721, 329.6275569128699})
        EXPECT_GT(tooltest::powerAt(s[0], from, to, hz, rate), 0.5 * a3);
    EXPECT_LT(tooltest::powerAt(s[0], from, to, 1000.0, rate), 1e-4 * a3);
    // In a burst the channels carry different noise.
    double difference = 0.0;
    // About 2880 samples are summed, so a total above 100 means a mean difference of roughly
    // 0.035.
    for (size_t i = static_cast<size_t>(1.01 * rate); i < static_cast<size_t>(1.07 * rate); ++i)
        difference += std::fabs(s[0][i] - s[1][i]);
    EXPECT_GT(difference, 100.0);
}
