#include "dsp/DelayLine.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

// Lagrange basis of order N at t over the nodes 0..N:
// l_k(t) = prod_{j != k} (t - j) / (k - j), from prefix and suffix products of
// (t - j) times the reciprocal of the constant denominator
// prod_{j != k} (k - j) = (-1)^(N-k) k! (N-k)!.
template <int N>
struct LagrangeBasis {
    double inverseDenominator[N + 1];

    constexpr LagrangeBasis() : inverseDenominator()
    {
        double factorial[N + 1] = {};
        factorial[0] = 1.0;
        for (int k = 1; k <= N; ++k)
            factorial[k] = factorial[k - 1] * k;
        for (int k = 0; k <= N; ++k)
            inverseDenominator[k] = (((N - k) & 1) ? -1.0 : 1.0) / (factorial[k] * factorial[N - k]);
    }

    void weights(double t, double out[N + 1]) const noexcept
    {
        double prefix[N + 1];
        double suffix[N + 1];
        prefix[0] = 1.0;
#pragma GCC unroll 16
        for (int k = 1; k <= N; ++k)
            prefix[k] = prefix[k - 1] * (t - (k - 1));
        suffix[N] = 1.0;
#pragma GCC unroll 16
        for (int k = N - 1; k >= 0; --k)
            suffix[k] = suffix[k + 1] * (t - (k + 1));
#pragma omp simd
        for (int k = 0; k <= N; ++k)
            out[k] = prefix[k] * suffix[k] * inverseDenominator[k];
    }
};

constexpr LagrangeBasis<7> kLagrange7;

}  // namespace

DelayLine::DelayLine(double initialDelay) : delay(initialDelay)
{
    storage.reset(new double[static_cast<size_t>(kInitialSize) + kGuard]());
    buffer = storage.get() + kGuard;
    capacity = kInitialSize;
}

DelayLine::~DelayLine() = default;

void DelayLine::reset(int32_t sampleRate)
{
    int64_t entries = std::max<int64_t>(sampleRate, 0) + kSpareEntries;
    entries = std::min<int64_t>(entries, std::numeric_limits<int32_t>::max() - kGuard);
    size = static_cast<int32_t>(entries);
    if (size > capacity) {
        storage.reset();  // free the old ring before taking the new one
        storage.reset(new double[static_cast<size_t>(size) + kGuard]());
        buffer = storage.get() + kGuard;
        capacity = size;
    } else {
        std::memset(storage.get(), 0, (static_cast<size_t>(size) + kGuard) * sizeof(double));
    }
    allpassState = 0.0;
    writeIndex = 0;
}

void DelayLine::followSettingsOf(const DelayLine& other) noexcept
{
    delay = other.delay;
    targetDelay = other.targetDelay;
    smoothing = other.smoothing;
    fadeFromDelay = other.fadeFromDelay;
    fadeToDelay = other.fadeToDelay;
    fadePosition = other.fadePosition;
    writeIndex = other.writeIndex;
}

double DelayLine::readAllpass() noexcept
{
    const double d = limitPosition(delay, 1, size);
    const int32_t i = static_cast<int32_t>(d);  // d >= 0: truncation is floor
    const double eta = allpassCoefficient(d, i);
    const double a = sampleAt(i);
    const double b = sampleAt(i + 1);
    const double y = eta * (a - allpassState) + b;
    allpassState = y;
    return y;
}

double DelayLine::plainLinear(double position) const noexcept
{
    const double p = limitPosition(position, 1, size);
    const int32_t i = static_cast<int32_t>(p);  // p >= 0: truncation is floor
    const double whole = i;
    const double a = sampleAt(i);
    const double b = sampleAt(i + 1);
    return a + (b - a) * (p - whole);
}

double DelayLine::plainLagrange(int32_t order, double position) const noexcept
{
    if (order < 0)
        return 0.0;
    const double p = limitPosition(position, order, size);
    const int32_t i = static_cast<int32_t>(p);  // p >= 0: truncation is floor
    const double t = p - i;
    if (t == 0.0)
        return sampleAt(i);  // every basis value but l_0 = 1 is 0

    if (order == 7) {
        // The engine's order: fixed size, and the eight taps lie contiguous
        // in memory (the guard mirror covers a wrap), read oldest first.
        constexpr int N = 7;
        const double* weights = lagrange7Weights(t);
        int32_t newest = writeIndex - i;  // entry i samples old
        if (newest < 0)
            newest += size;
        const double* taps = buffer + newest - N;                // entry i + N samples old
        double sum = 0.0;
#pragma omp simd reduction(+ : sum)
        for (int m = 0; m <= N; ++m)
            sum += weights[N - m] * taps[m];
        return sum;
    }

    // Any other order: direct products, taps by index arithmetic.
    double sum = 0.0;
    for (int32_t k = 0; k <= order; ++k) {
        double basis = 1.0;
        for (int32_t j = 0; j <= order; ++j)
            if (j != k)
                basis *= (t - j) / static_cast<double>(k - j);
        const int64_t age = static_cast<int64_t>(i) + k;
        const int64_t index = ((writeIndex - age) % size + size) % size;
        sum += basis * buffer[index];
    }
    return sum;
}

const double* DelayLine::lagrange7Weights(double t) const noexcept
{
    // A crossfade reads at two fixed positions for its whole length: the
    // weights of the last two fractions are kept.
    WeightCache* cache = &weightCache[0];
    if (!(cache->fraction == t)) {
        cache = &weightCache[1];
        if (!(cache->fraction == t)) {
            cache = &weightCache[nextWeightCache];
            nextWeightCache ^= 1;
            cache->fraction = t;
            kLagrange7.weights(t, cache->weights);
        }
    }
    return cache->weights;
}

template <typename Read>
double DelayLine::crossfade(Read read) noexcept
{
    // A new target is adopted only when no fade runs.
    if (fadeToDelay != targetDelay && fadePosition == 1.0) {
        fadePosition = 0.0;
        fadeToDelay = targetDelay;
    }
    const double from = read(fadeFromDelay);
    const double to = read(fadeToDelay);
    if (fadePosition < 1.0) {
        fadePosition = fadePosition + smoothing;
        return from + (to - from) * fadePosition;
    }
    fadeFromDelay = fadeToDelay;
    fadePosition = 1.0;
    return to;
}

double DelayLine::readLinear(bool fade, double position) noexcept
{
    if (!fade)
        return plainLinear(position);
    return crossfade([this](double p) { return plainLinear(p); });
}

double DelayLine::readLagrange(int32_t order, bool fade, double position) noexcept
{
    if (!fade)
        return plainLagrange(order, position);
    return crossfade([this, order](double p) { return plainLagrange(order, p); });
}

// ---- Two lines in step ----
//
// A stereo engine drives its two lines with the same calls, so everything but
// the rings and the all-pass states is the same in both: positions,
// coefficients and fade steps are found once and applied to each ring, with
// the arithmetic of the single reads.

bool DelayLine::inStepWith(const DelayLine& twin) const noexcept
{
    auto same = [](double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; };
    return same(delay, twin.delay) && same(targetDelay, twin.targetDelay) && same(smoothing, twin.smoothing) &&
           same(fadeFromDelay, twin.fadeFromDelay) && same(fadeToDelay, twin.fadeToDelay) &&
           same(fadePosition, twin.fadePosition) && size == twin.size && writeIndex == twin.writeIndex;
}

void DelayLine::plainLinearPair(const DelayLine& twin, double position, double& y0, double& y1) const noexcept
{
    const double p = limitPosition(position, 1, size);
    const int32_t i = static_cast<int32_t>(p);  // p >= 0: truncation is floor
    const double whole = i;
    const double f = p - whole;
    int32_t newer = writeIndex - i;
    if (newer < 0)
        newer += size;
    const int32_t older = newer > 0 ? newer - 1 : size - 1;
    const double a0 = buffer[newer], b0 = buffer[older];
    const double a1 = twin.buffer[newer], b1 = twin.buffer[older];
    y0 = a0 + (b0 - a0) * f;
    y1 = a1 + (b1 - a1) * f;
}

void DelayLine::plainLagrange7Pair(const DelayLine& twin, double position, double& y0, double& y1) const noexcept
{
    constexpr int N = 7;
    const double p = limitPosition(position, N, size);
    const int32_t i = static_cast<int32_t>(p);  // p >= 0: truncation is floor
    const double t = p - i;
    if (t == 0.0) {
        y0 = sampleAt(i);
        y1 = twin.sampleAt(i);
        return;
    }
    const double* weights = lagrange7Weights(t);
    int32_t newer = writeIndex - i;
    if (newer < 0)
        newer += size;
    const double* taps0 = buffer + newer - N;
    const double* taps1 = twin.buffer + newer - N;
    double sum0 = 0.0;
#pragma omp simd reduction(+ : sum0)
    for (int m = 0; m <= N; ++m)
        sum0 += weights[N - m] * taps0[m];
    double sum1 = 0.0;
#pragma omp simd reduction(+ : sum1)
    for (int m = 0; m <= N; ++m)
        sum1 += weights[N - m] * taps1[m];
    y0 = sum0;
    y1 = sum1;
}

template <typename ReadPair>
void DelayLine::crossfadePair(DelayLine& twin, ReadPair read, double& y0, double& y1) noexcept
{
    if (fadeToDelay != targetDelay && fadePosition == 1.0) {
        fadePosition = 0.0;
        fadeToDelay = targetDelay;
    }
    double from0, from1, to0, to1;
    read(fadeFromDelay, from0, from1);
    read(fadeToDelay, to0, to1);
    if (fadePosition < 1.0) {
        fadePosition = fadePosition + smoothing;
        y0 = from0 + (to0 - from0) * fadePosition;
        y1 = from1 + (to1 - from1) * fadePosition;
    } else {
        fadeFromDelay = fadeToDelay;
        fadePosition = 1.0;
        y0 = to0;
        y1 = to1;
    }
    twin.fadeFromDelay = fadeFromDelay;
    twin.fadeToDelay = fadeToDelay;
    twin.fadePosition = fadePosition;
}

void DelayLine::readLinearPair(DelayLine& twin, double& y0, double& y1) noexcept
{
    crossfadePair(
        twin, [this, &twin](double p, double& a, double& b) { plainLinearPair(twin, p, a, b); }, y0, y1);
}

void DelayLine::readLagrangePair(DelayLine& twin, double& y0, double& y1) noexcept
{
    crossfadePair(
        twin, [this, &twin](double p, double& a, double& b) { plainLagrange7Pair(twin, p, a, b); }, y0, y1);
}
