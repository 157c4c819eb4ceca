#include "dsp/DelayLine.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

// Limits a read position so that its oldest tap (floor(position) + taps
// samples old) stays inside the ring; NaN reads at 0.
double limitPosition(double position, int32_t taps, int32_t size) noexcept
{
    const double last = std::max(0.0, static_cast<double>(size) - 1.0 - taps);
    if (!(position >= 0.0))
        return 0.0;
    return position > last ? last : position;
}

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
    const double whole = i;
    const double x = (d - whole) - 0.5;
    // 4th-order Taylor polynomial of (1 - D)/(1 + D) about D = 1/2.
    const double eta = (((64.0 / 243.0 * x - 0.395062) * x + 0.592593) * x - 0.888889) * x + 0.333333;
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
        // A crossfade reads at two fixed positions for its whole length:
        // the weights of the last two fractions are kept.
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
        const double* weights = cache->weights;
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
