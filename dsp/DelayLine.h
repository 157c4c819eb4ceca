#pragma once
// DelayLine: the interpolating delay of a pitch-shift engine. A ring of
// double-precision samples with three ways of reading a fractional delay:
//  - readAllpass: first-order all-pass interpolation of the smoothed delay
//    (coefficient from a 4th-order Taylor polynomial of (1 - D)/(1 + D));
//  - readLinear: linear interpolation, optionally crossfading from the old
//    to the new target delay;
//  - readLagrange: Lagrange interpolation of a given order over the nodes
//    i, i + 1, ..., i + N samples old (the point lies between the first two,
//    not centred), optionally with the same crossfade.
//
// A delay of d samples means the sample written d sample periods before the
// write that follows the read; the sample 0 periods old is not in the ring
// yet and reads as silence. Every read stays inside the ring, whatever
// the position: positions are limited to 0 .. size - 1 - taps (NaN reads at
// 0). The ring holds one second at its rate plus 1024 spare entries, more
// than the engine's longest delay (one second) and its taps need.
//
// Both interpolators are the classic fractional-delay designs (T. I. Laakso
// et al., "Splitting the unit delay", IEEE Signal Processing Magazine, 1996).
//
// Lifecycle, as for every DSP unit here: construction allocates the ring;
// reset(sampleRate) sets the ring length for the rate and zeroes it (it
// allocates only for a ring longer than any the line held before); the
// per-sample operations are noexcept and allocate nothing. Everything runs on
// the audio thread.

#include <algorithm>
#include <cstdint>
#include <memory>

class DelayLine {
public:
    static constexpr int32_t kInitialSize = 48000;
    /// Entries of the ring beyond one second at its rate.
    static constexpr int32_t kSpareEntries = 1024;
    /// Entries copied in front of the ring (a mirror of its last entries) so
    /// that a short tap loop reads contiguous memory without a wrap test.
    static constexpr int32_t kGuard = 8;

    /// A zeroed ring of kInitialSize entries and the smoothed delay
    /// `initialDelay`.
    explicit DelayLine(double initialDelay = 0.0);
    ~DelayLine();
    DelayLine(const DelayLine&) = delete;
    DelayLine& operator=(const DelayLine&) = delete;

    /// A zeroed ring of sampleRate + kSpareEntries entries, the all-pass
    /// state and the write index cleared. The delays, smoothing and fade
    /// state are kept.
    void reset(int32_t sampleRate);

    /// Takes the delays, smoothing, fade state and write position of `other`
    /// (a line driven by the same calls), keeping its own ring and all-pass
    /// state.
    void followSettingsOf(const DelayLine& other) noexcept;

    /// One-pole smoothing coefficient of the delay, also the crossfade step.
    void setSmoothing(double coefficient) noexcept { smoothing = coefficient; }

    /// Stores one sample at the write index and advances it (once per
    /// sample, after the read). The entry the next write fills is cleared:
    /// it stands for the sample not yet written, 0 samples old, which a read
    /// below one sample reaches (the smoothed delay rising from 0 towards
    /// the engine's 1-sample minimum never quite gets there, and a new
    /// line's first fade runs at delay 0). It reads as silence, as in a
    /// freshly cleared ring, never as the sample a whole ring old that it
    /// held; no read takes that sample (ages stop at size - 1).
    void write(double sample) noexcept
    {
        buffer[writeIndex] = sample;
        if (writeIndex >= size - kGuard)
            buffer[writeIndex - size] = sample;  // guard mirror in front
        writeIndex = writeIndex + 1 < size ? writeIndex + 1 : 0;
        buffer[writeIndex] = 0.0;
        if (writeIndex >= size - kGuard)
            buffer[writeIndex - size] = 0.0;
    }

    /// Delay control, once per sample: the target becomes D and the smoothed
    /// delay moves towards D by the smoothing coefficient.
    void setDelay(double delaySamples) noexcept
    {
        targetDelay = delaySamples;
        delay = delay + (delaySamples - delay) * smoothing;
    }

    /// All-pass read at the smoothed delay.
    double readAllpass() noexcept;
    /// fade false: linear read at `position` samples; true: the crossfading
    /// read between the delay fading out and the one fading in (position
    /// ignored).
    double readLinear(bool fade, double position) noexcept;
    /// As readLinear with Lagrange interpolation of order `order` (0 for a
    /// negative order); the engine uses order 7 with fade true.
    double readLagrange(int32_t order, bool fade, double position) noexcept;

    /// True when `twin` is a line driven by the same calls as this one: the
    /// same delays, smoothing, fade state, ring size and write position (its
    /// ring and all-pass state are its own).
    bool inStepWith(const DelayLine& twin) const noexcept;
    /// The same read on this line and on `twin`, which must be in step with
    /// it, as readAllpass() / readLinear(true, p) / readLagrange(7, true, p)
    /// on each would give; the position and coefficient work is done once.
    /// (The all-pass pair, the default program's read, is inline for the
    /// engine's per-sample loop.)
    void readAllpassPair(DelayLine& twin, double& y0, double& y1) noexcept
    {
        const double d = limitPosition(delay, 1, size);
        const int32_t i = static_cast<int32_t>(d);  // d >= 0: truncation is floor
        const double eta = allpassCoefficient(d, i);
        int32_t newer = writeIndex - i;  // entry i samples old
        if (newer < 0)
            newer += size;
        const int32_t older = newer > 0 ? newer - 1 : size - 1;  // i + 1 samples old
        y0 = eta * (buffer[newer] - allpassState) + buffer[older];
        allpassState = y0;
        y1 = eta * (twin.buffer[newer] - twin.allpassState) + twin.buffer[older];
        twin.allpassState = y1;
    }
    void readLinearPair(DelayLine& twin, double& y0, double& y1) noexcept;
    void readLagrangePair(DelayLine& twin, double& y0, double& y1) noexcept;

private:
    friend struct DelayLineProbe;

    /// Limits a read position so that its oldest tap (floor(position) + taps
    /// samples old) stays inside the ring; NaN reads at 0.
    static double limitPosition(double position, int32_t taps, int32_t ringSize) noexcept
    {
        const double last = std::max(0.0, static_cast<double>(ringSize) - 1.0 - taps);
        if (!(position >= 0.0))
            return 0.0;
        return position > last ? last : position;
    }
    /// All-pass coefficient at the limited delay d whose floor is `whole`:
    /// the 4th-order Taylor polynomial of (1 - D)/(1 + D) about D = 1/2.
    static double allpassCoefficient(double d, int32_t whole) noexcept
    {
        const double x = (d - whole) - 0.5;
        return (((64.0 / 243.0 * x - 0.395062) * x + 0.592593) * x - 0.888889) * x + 0.333333;
    }
    /// Entry `age` samples old, for age in 0..size (0 and size name the
    /// entry the next write replaces, which holds 0).
    double sampleAt(int32_t age) const noexcept
    {
        const int32_t index = writeIndex - age;
        return buffer[index < 0 ? index + size : index];
    }
    double plainLinear(double position) const noexcept;
    double plainLagrange(int32_t order, double position) const noexcept;
    /// Plain linear / order-7 Lagrange reads at `position` of this line and
    /// of `twin` (same size and write position).
    void plainLinearPair(const DelayLine& twin, double position, double& y0, double& y1) const noexcept;
    void plainLagrange7Pair(const DelayLine& twin, double position, double& y0, double& y1) const noexcept;
    /// Order-7 Lagrange weights at fraction t, from the cache of the last two.
    const double* lagrange7Weights(double t) const noexcept;
    template <typename Read>
    double crossfade(Read read) noexcept;
    template <typename ReadPair>
    void crossfadePair(DelayLine& twin, ReadPair read, double& y0, double& y1) noexcept;

    /// Order-7 Lagrange weights of the last two fractions read.
    struct WeightCache {
        double fraction = -1.0;
        double weights[8] = {};
    };
    mutable WeightCache weightCache[2];
    mutable int32_t nextWeightCache = 0;

    std::unique_ptr<double[]> storage;  ///< kGuard mirror entries, then the ring
    double* buffer = nullptr;           ///< the ring: storage + kGuard
    int32_t capacity = 0;               ///< ring entries the storage holds
    double allpassState = 0.0;
    double delay = 0.0;
    double targetDelay = 0.0;
    double smoothing = 0.001;
    double fadeFromDelay = 0.0;
    double fadeToDelay = 0.0;
    double fadePosition = 0.0;
    int32_t size = kInitialSize;
    int32_t writeIndex = 0;
};
