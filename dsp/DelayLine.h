#pragma once
// DelayLine: the interpolating delay of a pitch-shift engine. A ring of
// double-precision samples with three ways of reading a fractional delay:
//  - readAllpass: first-order all-pass interpolation of the smoothed `delay`
//    (coefficient from a 4th-order Taylor polynomial of (1 - D)/(1 + D));
//  - readLinear: linear interpolation, optionally crossfading from the old
//    to the new `targetDelay`;
//  - readLagrange: Lagrange interpolation of a given order over the nodes
//    i, i + 1, ..., i + N samples old (the point lies between the first two,
//    not centred), optionally with the same crossfade.
//
// A delay of d samples means the sample written d sample periods before the
// write that follows the read. A plain record: the engine sets `smoothing`
// and reads the fields directly. Every read stays inside the ring, whatever
// the position: positions are limited to 0 .. size - 1 - taps (NaN reads at
// 0), and the ring always holds the engine's longest delay with its taps.
//
// Both interpolators are the classic fractional-delay designs (T. I. Laakso
// et al., "Splitting the unit delay", IEEE Signal Processing Magazine, 1996).
//
// Calling context: everything runs on the audio thread. Only construction
// and resize allocate.

#include <cstdint>
#include <memory>

struct DelayLine {
    static constexpr int32_t kInitialSize = 48000;
    /// Longest delay the engine sets, in samples.
    static constexpr int32_t kMaxEngineDelay = 44100;
    /// Entries copied in front of the ring (a mirror of its last entries) so
    /// that a short tap loop reads contiguous memory without a wrap test.
    static constexpr int32_t kGuard = 8;
    /// Smallest ring after resize: the longest engine delay, the usual 1024
    /// spare entries and the taps of the order-7 Lagrange read, so that
    /// engine delays fit at every sample rate.
    static constexpr int32_t kMinSize = kMaxEngineDelay + 1024 + kGuard;

    explicit DelayLine(double initialDelay = 0.0);
    ~DelayLine();
    DelayLine(const DelayLine&) = delete;
    DelayLine& operator=(const DelayLine&) = delete;

    /// Engine reset: a zeroed ring of sampleRate + 1024 entries (at least
    /// kMinSize), all-pass state and write index cleared. The delays,
    /// smoothing and fade state are kept.
    void resize(int32_t sampleRate);

    /// Stores one sample at writeIndex and advances it (once per sample,
    /// after the read).
    void write(double sample)
    {
        buffer[writeIndex] = sample;
        if (writeIndex >= size - kGuard)
            buffer[writeIndex - size] = sample;  // guard mirror in front
        writeIndex = writeIndex + 1 < size ? writeIndex + 1 : 0;
    }

    /// Delay control, once per sample: targetDelay = D and the smoothed
    /// delay moves towards D by `smoothing`.
    void setDelay(double delaySamples)
    {
        targetDelay = delaySamples;
        delay = delay + (delaySamples - delay) * smoothing;
    }

    /// All-pass read at the smoothed `delay`.
    double readAllpass();
    /// fade false: linear read at `position` samples; true: the crossfading
    /// read between fadeFromDelay and fadeToDelay (position ignored).
    double readLinear(bool fade, double position);
    /// As readLinear with Lagrange interpolation of order `order` (0 for a
    /// negative order); the engine uses order 7 with fade true.
    double readLagrange(int32_t order, bool fade, double position);

    /// Entry `age` samples old, for age in 0..size (0 and size name the
    /// entry the next write replaces).
    double sampleAt(int32_t age) const
    {
        const int32_t index = writeIndex - age;
        return buffer[index < 0 ? index + size : index];
    }

    std::unique_ptr<double[]> storage;  ///< kGuard mirror entries, then the ring
    double* buffer = nullptr;           ///< the ring: storage + kGuard
    double allpassState = 0.0;
    double delay = 0.0;
    double targetDelay = 0.0;
    double smoothing = 0.001;
    double fadeFromDelay = 0.0;
    double fadeToDelay = 0.0;
    double fadePosition = 0.0;
    int32_t size = kInitialSize;
    int32_t writeIndex = 0;

private:
    void allocate(int32_t entries);
    double plainLinear(double position) const;
    double plainLagrange(int32_t order, double position) const;
    template <typename Read>
    double crossfade(Read read);
};
