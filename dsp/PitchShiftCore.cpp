// The per-sample pitch-shift core of `Shifter`: an input ring read by two
// pointers moving at the pitch ratio, crossfaded whenever the active one drifts
// too far from or too close to the write position; the crossfaded frames are
// kept in a 64-frame history at the input rate and interpolated at the
// fractional read position with a 64-tap Kaiser-windowed sinc kernel whose
// bandwidth follows the ratio.
//
// The heavy loops read contiguous memory: the history and the period-search
// input are mirrored in reverse order with a guard copy (see Shifter.h), so a
// run of older entries is one ascending run of addresses with no wrap inside,
// and the kernel entries of a read are kept as one contiguous row. The loops
// themselves run at the processor's SIMD level (ShifterKernels.h).

#include "dsp/PitchShiftCore.h"

#include <cmath>
#include <cstring>

#include "dsp/Shifter.h"
#include "dsp/ShifterKernels.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kKaiserBeta = 12.0;
constexpr double kSincHalfLength = 8191.5;
constexpr int32_t kSincEntriesPerZero = 256;
constexpr int32_t kSincCentre = 8192;
constexpr int32_t kHistoryMask = Shifter::kOutputHistoryFrames - 1;

inline double clampUnit(double w) { return w < 0.0 ? 0.0 : (w > 1.0 ? 1.0 : w); }

}  // namespace

double besselI0(double x) {
    const double ax = std::fabs(x);
    if (ax < 3.75) {
        // A&S 9.8.1, t = x / 3.75.
        const double t = x / 3.75;
        const double t2 = t * t;
        return 1.0 + t2 * (3.5156229 + t2 * (3.0899424 + t2 * (1.2067492 +
                      t2 * (0.2659732 + t2 * (0.0360768 + t2 * 0.0045813)))));
    }
    // A&S 9.8.2, u = 3.75 / |x|.
    const double u = 3.75 / ax;
    const double p = 0.39894228 + u * (0.01328592 + u * (0.00225319 + u * (-0.00157565 +
                     u * (0.00916281 + u * (-0.02057706 + u * (0.02635537 +
                     u * (-0.01647633 + u * 0.00392377)))))));
    return std::exp(ax) / std::sqrt(ax) * p;
}

double kaiserWindow(double beta, int32_t index) {
    const double d = (static_cast<double>(index) - kSincHalfLength) / kSincHalfLength;
    const double arg = 1.0 - d * d;
    return besselI0(beta * std::sqrt(arg > 0.0 ? arg : 0.0)) / besselI0(beta);
}

void Shifter::buildSincTable() {
    for (int32_t i = 0; i < kSincTableSize; ++i) {
        if (i == kSincCentre) {
            sincTable[i] = 1.0;
            continue;
        }
        const double x = (static_cast<double>(i) / kSincEntriesPerZero - 32.0) * kPi;
        sincTable[i] = std::sin(x) / x * kaiserWindow(kKaiserBeta, i);
    }
}

void Shifter::resetCore() noexcept {
    std::memset(shiftRing, 0, sizeof shiftRing);
    std::memset(monoHistory, 0, sizeof monoHistory);
    std::memset(correlationSums, 0, sizeof correlationSums);
    std::memset(crossSums, 0, sizeof crossSums);
    std::memset(outputHistory, 0, sizeof outputHistory);
    std::memset(historyTaps, 0, sizeof historyTaps);
    fadeWeight = 0.0;
    fadeVelocity = 0.0;
    readPhase = 0.0;
    readerA = readerB = 0;
    distanceA = distanceB = 0;
    startA = startB = 0;
    outputIndex = 0;
    writeCounter = 0;
    searchLayoutMask = 0;
    pendingCount = 0;
    updateGeometry();
}

void Shifter::updateGeometry() noexcept {
    flushPeriodSums();
    ringSize = (modeSync && !modeSemi) ? 2048 : 65536;
    ringMask = ringSize - 1;
    farLimit = 3 * ringSize / 4;
    window = (modeSync && (modeOld || !extraRange)) ? 1024 : 2048;
    windowMask = window - 1;
    halfWindow = window / 2;
    quarterWindow = window / 4;
    if (searchLayoutMask != windowMask) rebuildSearchCopies();
}

// ---- Period-search input ----
//
// searchHistory holds entry k of monoHistory (k & windowMask) at address
// windowMask - (k & windowMask) and again one window further on, so the entry
// m samples before counter c sits at base + m with base = windowMask - (c &
// windowMask), for every m below the window. searchHistoryHalf[p] does the same
// for the entries of parity p at half resolution, so the stride-2 read
// h[c - 2L] of the new search becomes an ascending run too.

void Shifter::rebuildSearchCopies() noexcept {
    searchLayoutMask = windowMask;
    for (int32_t k = 0; k <= windowMask; ++k) storeSearchCopies(k, monoHistory[k]);
}

void Shifter::storeSearchCopies(int32_t c, double s) noexcept {
    const int32_t w = windowMask + 1;
    const int32_t half = w / 2;
    const int32_t k = c & windowMask;
    const int32_t a = windowMask - k;
    searchHistory[a] = s;
    searchHistory[a + w] = s;
    const int32_t ah = (half - 1) - (k >> 1);
    double* h = searchHistoryHalf[k & 1];
    h[ah] = s;
    h[ah + half] = s;
}

void Shifter::updatePeriodSums(int32_t c, double s, bool oldSearch) noexcept {
    const int32_t q = quarterWindow;
    const int32_t k = c & windowMask;
    const double* g = searchHistory + (windowMask - k);  // g[m] = h[c - m]
    const double* lagged = g + q;                          // h[c - L], L = Q + j
    if (oldSearch) {
        // Sum of x(t) x(t - L) over the last Q samples: add the newest product,
        // drop the one that leaves the span (h[c - 2Q - j] times h[c - Q]).
        kernels->periodOld(correlationSums, lagged, g + 2 * q, s, g[q], q);
        return;
    }
    // Energy of the last 2L samples and sum of x(t) x(t - L) over the last L.
    const int32_t half = (windowMask + 1) / 2;
    const double* far = searchHistoryHalf[k & 1] + ((half - 1) - (k >> 1)) + q;  // h[c - 2L]
    kernels->periodNew(correlationSums, crossSums, lagged, far, s, q);
}

// Four samples' updates in one pass over the sums. Every update reads
// entries at least Q samples old, so none reads another of the four, and the
// four enter the search copies only after it: the stores, over entries one
// window back, cannot change what the updates read.
void Shifter::updatePeriodSumsQuad(const int32_t c[4], const double s[4], bool oldSearch) noexcept {
    const int32_t q = quarterWindow;
    const int32_t half = (windowMask + 1) / 2;
    const double* lagged[4];
    const double* other[4];
    double hq[4];
    for (int32_t n = 0; n < 4; ++n) {
        const int32_t k = c[n] & windowMask;
        const double* g = searchHistory + (windowMask - k);
        lagged[n] = g + q;
        other[n] = oldSearch ? g + 2 * q : searchHistoryHalf[k & 1] + ((half - 1) - (k >> 1)) + q;
        hq[n] = g[q];
    }
    if (oldSearch) {
        kernels->periodOldQuad(correlationSums, lagged, other, s, hq, q);
    } else {
        kernels->periodNewQuad(correlationSums, crossSums, lagged, other, s, q);
    }
}

void Shifter::addPeriodSample(int32_t c, double s) noexcept {
    const bool oldSearch = modeOld != 0;
    monoHistory[c & windowMask] = s;
    // Pending samples wait only with others of the same search kind.
    if (pendingCount > 0 && (pendingOld != 0) != oldSearch) flushPeriodSums();
    pendingCounter[pendingCount] = c;
    pendingSample[pendingCount] = s;
    pendingOld = oldSearch ? 1 : 0;
    if (++pendingCount < 4) return;
    updatePeriodSumsQuad(pendingCounter, pendingSample, oldSearch);
    for (int32_t n = 0; n < 4; ++n) storeSearchCopies(pendingCounter[n], pendingSample[n]);
    pendingCount = 0;
}

void Shifter::flushPeriodSums() noexcept {
    if (pendingCount == 0) return;
    const bool oldSearch = pendingOld != 0;
    for (int32_t m = 0; m < pendingCount; ++m) updatePeriodSums(pendingCounter[m], pendingSample[m], oldSearch);
    for (int32_t m = 0; m < pendingCount; ++m) storeSearchCopies(pendingCounter[m], pendingSample[m]);
    pendingCount = 0;
}

int32_t Shifter::jumpLength(int32_t n) noexcept { return modeSync ? findPeriod() : 2 * n; }

int32_t Shifter::findPeriod() noexcept {
    flushPeriodSums();
    const int32_t q = quarterWindow;
    int32_t best = 0;
    double bestValue = -1.0;
    if (modeOld) {
        for (int32_t j = 0; j < q; ++j) {
            if (correlationSums[j] > bestValue) {
                bestValue = correlationSums[j];
                best = j;
            }
        }
    } else {
        for (int32_t j = 0; j < q; ++j) {
            if (correlationSums[j] == 0.0) continue;
            const double value = 2.0 * crossSums[j] / correlationSums[j];
            if (value > bestValue) {
                bestValue = value;
                best = j;
            }
        }
    }
    return q + best;
}

// ---- Readers ----

void Shifter::pushHistoryFrame(double ch0, double ch1) noexcept {
    outputIndex = (outputIndex + 1) & kHistoryMask;
    outputHistory[outputIndex][0] = ch0;
    outputHistory[outputIndex][1] = ch1;
    // Reverse order twice over: frame t steps back is at (63 - outputIndex) + t.
    const int32_t a = kHistoryMask - outputIndex;
    historyTaps[0][a] = ch0;
    historyTaps[0][a + kOutputHistoryFrames] = ch0;
    historyTaps[1][a] = ch1;
    historyTaps[1][a + kOutputHistoryFrames] = ch1;
}

namespace {

// Whole read steps for one input sample and the new fraction. readPhase stays
// in [0, 1), so floor(readPhase) is 0 and the step count is floor(readPhase + r)
// (truncation is floor here: the phase is positive).
inline int32_t advancePhase(double& readPhase, double r, double& fraction) {
    const double phase = readPhase + r;
    const int32_t whole = static_cast<int32_t>(phase);
    fraction = phase - static_cast<double>(whole);
    readPhase = fraction;
    return whole;
}

}  // namespace

double Shifter::stepReaders(int32_t n, double increment, double r) noexcept {
    const int32_t c = writeCounter;
    distanceA += 1;
    distanceB += 1;
    // Re-placements, each tested when the previous one has run.
    if (distanceA >= farLimit && fadeWeight == 0.0) {
        const int32_t jump = jumpLength(n);
        fadeVelocity = increment;
        readerB = (readerA + jump) & ringMask;
        distanceB = (c - readerB) & ringMask;
    }
    if (distanceB >= farLimit && fadeWeight == 1.0) {
        const int32_t jump = jumpLength(n);
        fadeVelocity = -increment;
        readerA = (readerB + jump) & ringMask;
        distanceA = (c - readerA) & ringMask;
    }
    if (distanceA <= n && fadeWeight == 0.0) {
        const int32_t jump = jumpLength(n);
        fadeVelocity = increment;
        readerB = (readerA - jump) & ringMask;
        distanceB = (c - readerB) & ringMask;
    }
    if (distanceB <= n && fadeWeight == 1.0) {
        const int32_t jump = jumpLength(n);
        fadeVelocity = -increment;
        readerA = (readerB - jump) & ringMask;
        distanceA = (c - readerA) & ringMask;
    }

    double v;
    const int32_t steps = advancePhase(readPhase, r, v);
    for (int32_t step = 0; step < steps; ++step) {
        const double w = clampUnit(fadeWeight + fadeVelocity);
        fadeWeight = w;
        const double* a = shiftRing[readerA];
        const double* b = shiftRing[readerB];
        pushHistoryFrame((1.0 - w) * a[0] + w * b[0], (1.0 - w) * a[1] + w * b[1]);
        distanceA -= 1;
        distanceB -= 1;
        readerA = (readerA + 1) & ringMask;
        readerB = (readerB + 1) & ringMask;
    }
    return v;
}

namespace {

// Cosine crossfade weights 1 - cos((1 - w) pi/2) and 1 - cos(w pi/2); they
// dip to about 0.293 each in the middle of a crossfade.
struct CosineWeights {
    double w = -1.0;
    double a = 0.0;
    double b = 0.0;
    void update(double weight) {
        if (weight == w) return;
        w = weight;
        a = 1.0 - std::cos((1.0 - weight) * (kPi / 2.0));
        b = 1.0 - std::cos(weight * (kPi / 2.0));
    }
};

}  // namespace

// Re-placement rules shared by the geo and the reverse reader: the counters
// hold the read steps left in the current grain, and a grain placed because
// its predecessor ran out starts J frames behind the write position.
void Shifter::placeGrains(int32_t n, double increment) noexcept {
    const int32_t c = writeCounter;
    if (distanceA >= farLimit && fadeWeight == 0.0) {
        const int32_t jump = jumpLength(n);
        fadeVelocity = increment;
        readerB = (readerA + jump) & ringMask;
        distanceB = jump;
        startB = readerB;
    }
    if (distanceB >= farLimit && fadeWeight == 1.0) {
        const int32_t jump = jumpLength(n);
        fadeVelocity = -increment;
        readerA = (readerB + jump) & ringMask;
        distanceA = jump;
        startA = readerA;
    }
    if (distanceA <= n && fadeWeight == 0.0) {
        const int32_t jump = jumpLength(n);
        fadeVelocity = increment;
        readerB = (c - jump) & ringMask;
        distanceB = jump;
        startB = readerB;
    }
    if (distanceB <= n && fadeWeight == 1.0) {
        const int32_t jump = jumpLength(n);
        fadeVelocity = -increment;
        readerA = (c - jump) & ringMask;
        distanceA = jump;
        startA = readerA;
    }
}

double Shifter::stepReadersGeo(int32_t n, double increment, double r) noexcept {
    placeGrains(n, increment);

    double v;
    const int32_t steps = advancePhase(readPhase, r, v);
    CosineWeights g;
    for (int32_t step = 0; step < steps; ++step) {
        fadeWeight = clampUnit(fadeWeight + fadeVelocity);
        g.update(fadeWeight);
        const double* a = shiftRing[readerA];
        const double* b = shiftRing[readerB];
        pushHistoryFrame(g.a * a[0] + g.b * b[0], g.a * a[1] + g.b * b[1]);
        distanceA -= 1;
        distanceB -= 1;
        readerA = (readerA + 1) & ringMask;
        readerB = (readerB + 1) & ringMask;
    }
    return v;
}

double Shifter::stepReadersReverse(int32_t n, double increment, double r) noexcept {
    placeGrains(n, increment);

    double v;
    const int32_t steps = advancePhase(readPhase, r, v);
    CosineWeights g;
    for (int32_t step = 0; step < steps; ++step) {
        const double w = clampUnit(fadeWeight + fadeVelocity);
        fadeWeight = w;
        double ga = 1.0 - w;
        double gb = w;
        if (modeGeo) {
            g.update(w);
            ga = g.a;
            gb = g.b;
        }
        // Each grain plays backwards from its start + remaining count.
        const double* a = shiftRing[(startA + distanceA) & ringMask];
        const double* b = shiftRing[(startB + distanceB) & ringMask];
        pushHistoryFrame(ga * a[0] + gb * b[0], ga * a[1] + gb * b[1]);
        readerA = (readerA + 1) & ringMask;
        readerB = (readerB + 1) & ringMask;
        distanceA -= 1;
        distanceB -= 1;
    }
    return v;
}

// ---- One sample ----

template <int Channels>
void Shifter::shiftSample(double x0, double x1, double* frame, int32_t n, double increment, double r) noexcept {
    const int32_t c = writeCounter;

    // Period-search sums, synchronised modes only.
    if (modeSync) {
        addPeriodSample(c, x0 + x1);
    }

    shiftRing[c][0] = x0;
    shiftRing[c][1] = x1;
    writeCounter = (c + 1) & ringMask;

    const double v = modeReverse ? stepReadersReverse(n, increment, r)
                     : modeGeo   ? stepReadersGeo(n, increment, r)
                                 : stepReaders(n, increment, r);

    // Kernel centred 32 frames back; for k < 1 it is stretched into a low-pass
    // at k times the Nyquist frequency, and k restores its unit gain.
    // The scale and stride change only with the ratio.
    if (!(r == scaleRatio)) {
        scaleRatio = r;
        kernelScale = r <= 1.0 ? r : 1.0 / r;
        kernelStride = static_cast<int32_t>(256.0 * kernelScale);
    }
    const double k = kernelScale;
    const int32_t stride = kernelStride;
    // Both arguments are positive, so truncation is their floor.
    const int32_t i0 = static_cast<int32_t>(256.0 * (32.0 + k * (v - 32.0)));

    const int32_t tapBase = kHistoryMask - outputIndex;
    const double* row = sincRow(i0, k);
    const double* raw = outputHistory[(outputIndex - 32) & kHistoryMask];
    double acc[2];
    if (row == nullptr) {
        stridedKernelSum<Channels>(sincTable + i0, stride, tapBase, acc);
    } else if (Channels == 2) {
        kernels->sincDot(row, historyTaps[0] + tapBase, historyTaps[1] + tapBase, acc);
    } else {
        kernels->sincDotMono(row, historyTaps[0] + tapBase, acc);
    }
    // Blend towards the raw frame 32 back (no interpolation) by `aliasing`.
    for (int32_t ch = 0; ch < Channels; ++ch) frame[ch] = k * (acc[ch] + aliasing * (raw[ch] - acc[ch]));
}

template void Shifter::shiftSample<1>(double, double, double*, int32_t, double, double) noexcept;
template void Shifter::shiftSample<2>(double, double, double*, int32_t, double, double) noexcept;

// ---- Kernel rows ----
//
// A read takes the 64 table entries i0, i0 + stride, ..., i0 + 63 stride. For
// one kernel scale k the stride is fixed and i0 lies within stride + 1 of the
// start entry at v = 0, so the rows of that k are kept side by side, each
// contiguous, filled the first time they are read. The kept scale changes
// when a new one holds for two samples in a row; a scale that changes every
// sample (a modulated pitch) is read from the table with its stride.

const double* Shifter::sincRow(int32_t i0, double k) noexcept {
    if (!(k == rowScale)) {
        if (k == lastScale) {
            rowScale = k;
            rowBase = static_cast<int32_t>(256.0 * (32.0 + k * (0.0 - 32.0)));
            if (++rowStamp == 0) {  // every row stale after a wrap of the stamp
                std::memset(rowStamps, 0, sizeof rowStamps);
                rowStamp = 1;
            }
        }
        lastScale = k;
        if (!(k == rowScale)) return nullptr;
    }
    const int32_t offset = i0 - rowBase;
    if (offset < 0 || offset >= kKernelRows) return nullptr;
    double* row = kernelRows[offset];
    if (rowStamps[offset] != rowStamp) {
        rowStamps[offset] = rowStamp;
        const double* entry = sincTable + i0;
        for (int32_t t = 0; t < kInterpolationTaps; ++t) row[t] = entry[t * kernelStride];
    }
    return row;
}

// The kernel sum straight from the table, for a scale that changes every
// sample: four partial sums per channel.
template <int Channels>
void Shifter::stridedKernelSum(const double* entry, int32_t stride, int32_t tapBase, double acc[2]) noexcept {
    for (int32_t ch = 0; ch < Channels; ++ch) {
        const double* h = historyTaps[ch] + tapBase;
        double s0 = 0.0, s1 = 0.0, s2 = 0.0, s3 = 0.0;
        const double* e = entry;
        for (int32_t t = 0; t < kInterpolationTaps; t += 4, e += 4 * stride) {
            s0 += h[t] * e[0];
            s1 += h[t + 1] * e[stride];
            s2 += h[t + 2] * e[2 * stride];
            s3 += h[t + 3] * e[3 * stride];
        }
        acc[ch] = (s0 + s1) + (s2 + s3);
    }
}
