#include "dsp/Random.h"

#include <cstdint>

namespace {

constexpr int32_t kM1 = 2147483563;  // 2^31 - 85
constexpr int32_t kA1 = 40014;
constexpr int32_t kQ1 = 53668;  // m1 / a1
constexpr int32_t kR1 = 12211;  // m1 % a1
constexpr int32_t kM2 = 2147483399;  // 2^31 - 249
constexpr int32_t kA2 = 40692;
constexpr int32_t kQ2 = 52774;
constexpr int32_t kR2 = 3791;
constexpr int32_t kTableSize = 32;
constexpr int32_t kTableDivisor = 1 + (kM1 - 1) / kTableSize;
constexpr double kLargest = 1.0 - 1.2e-7;

int32_t randomState1 = 0;
int32_t randomState2 = 0;
int32_t randomShuffleOutput = 0;
int32_t randomShuffleTable[kTableSize] = {};

// One step of a multiplicative congruential generator by Schrage's method:
// a * s mod m without overflowing 32 bits.
inline int32_t schrageStep(int32_t s, int32_t a, int32_t q, int32_t r, int32_t m)
{
    const int32_t k = s / q;
    s = a * (s - k * q) - k * r;
    if (s < 0)
        s += m;
    return s;
}

}  // namespace

double randomUniform()
{
    int32_t s1 = randomState1;
    int32_t s2 = randomState2;
    int32_t output = randomShuffleOutput;

    if (s1 <= 0) {
        // Seeding: 0 at load becomes 1; 8 warm-up steps, then 32 fill the table.
        s1 = -s1 < 1 ? 1 : -s1;
        s2 = s1;
        for (int32_t j = kTableSize + 7; j >= 0; --j) {
            s1 = schrageStep(s1, kA1, kQ1, kR1, kM1);
            if (j < kTableSize)
                randomShuffleTable[j] = s1;
        }
        output = randomShuffleTable[0];
    }

    s1 = schrageStep(s1, kA1, kQ1, kR1, kM1);
    s2 = schrageStep(s2, kA2, kQ2, kR2, kM2);

    // Stored shuffle values lie in 1..m1-1 (0 only before seeding), so j is 0..31.
    const int32_t j = output / kTableDivisor;
    int32_t next = randomShuffleTable[j] - s2;
    if (next < 1)
        next += kM1 - 1;
    randomShuffleTable[j] = s1;

    randomState1 = s1;
    randomState2 = s2;
    randomShuffleOutput = next;

    const double result = next * (1.0 / kM1);
    return result > kLargest ? kLargest : result;
}

double randomBipolar()
{
    return 2.0 * randomUniform() - 1.0;
}
