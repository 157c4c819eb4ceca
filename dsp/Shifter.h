#pragma once

#include <cstdint>
#include <limits>

#include "dsp/DelayLine.h"
#include "dsp/EQ.h"

struct ShifterKernels;

/// The nine per-sample control signals of one `Shifter::process` call, in the
/// effect's destination order. Each points to one value per frame.
struct ShifterControls {
    const double* wetDry;     ///< wet share 0..1
    const double* pitch;      ///< 1.0 = two octaves up, -1.0 two octaves down
    const double* delay;      ///< delay time in seconds
    const double* feedback;   ///< normalised 0..1 (0.5 = no feedback)
    const double* frequency;  ///< filter frequency, normalised 0..1
    const double* q;          ///< filter Q, normalised 0..1
    const double* gain;       ///< gain, normalised 0..1 (0.5 = unity)
    const double* smoothing;  ///< crossfade smoothing, normalised 0..1
    const double* outputMix;  ///< effects mix 0..1
};

/// One complete sound engine: a two-read-pointer pitch shifter followed by an
/// interpolating delay with feedback and a resonant filter, a gain stage that
/// can sit at five points of the chain, an effects mix, a soft saturation of the
/// fed-back signal and a dry path delayed by kDryDelay samples (the effect's
/// latency).
///
/// The engine processes one or two channels in place, a block per call, and
/// takes nine per-sample control signals besides its settings. It knows nothing
/// of parameters, hosts or editors.
///
/// Lifecycle, as for every DSP unit here: construction allocates (fixed
/// arrays, the filters and the delay rings); reset(sampleRate) sets the rate
/// and zeroes every ring, sum, history and reader value; process is noexcept
/// and allocates nothing.
///
/// Calling context: `reset` and `process` run on the audio thread (never at
/// the same time); the setters run on whichever thread applies the effect's
/// parameters, without locking, and take effect at the next sample that reads
/// them.
///
/// The object holds about 2.3 MB of fixed arrays: create it on the heap.
/// The per-sample core (shiftSample, the three reader variants, the period
/// search and the sinc table) lives in PitchShiftCore.cpp.
class Shifter final {
public:
    /// Ring and table sizes.
    static constexpr int32_t kShiftRingFrames = 65536;
    static constexpr int32_t kDryRingFrames = 65536;
    static constexpr int32_t kMonoHistorySize = 2048;
    static constexpr int32_t kSumCount = 512;
    static constexpr int32_t kSincTableSize = 16384;
    static constexpr int32_t kOutputHistoryFrames = 64;
    static constexpr int32_t kInterpolationTaps = 64;
    /// Length of the dry path in samples: the latency of the engine.
    static constexpr int32_t kDryDelay = 288;

    Shifter();
    ~Shifter() = default;
    Shifter(const Shifter&) = delete;
    Shifter& operator=(const Shifter&) = delete;

    /// Audio thread, outside a block. Resets both delay rings for the rate
    /// (one second and 1024 samples), gives the filters the rate and clears
    /// them, and zeroes every ring, sum, history and reader value. Settings
    /// stay. The delay signal is converted to samples at this rate.
    virtual void reset(int32_t sampleRate);

    /// Audio thread. Processes `frames` samples of channels[0] (and channels[1]
    /// unless it is null) in place, under the control signals of `controls`.
    /// Delays are limited to 1 sample .. one second, what the delay rings
    /// hold. The signal fed back into the shifter is held within +-1e6, so a
    /// loop whose gain exceeds 1 stays finite.
    virtual void process(double* const* channels, int32_t frames,
                         const ShifterControls& controls) noexcept;

    /// Aliasing amount 0..1, feedback distortion 0..1 and the delay smoothing
    /// ratio c (frequency / sample rate); the delay lines smooth with 1 - e^-c.
    virtual void setCharacter(double aliasingAmount, double distortionAmount, double smoothingRatio);
    /// Filter band type (`EQType` number) and order for both channel filters;
    /// clears their bypass. The design follows at the next 128-sample boundary.
    virtual void setFilter(int32_t eqType, int32_t order);
    /// The five mode flags in the order old, reverse, sync, geo, semi.
    virtual void setModeFlags(uint8_t oldSearch, uint8_t reverse, uint8_t sync, uint8_t geo,
                              uint8_t semi);
    /// 0 all-pass ("Bit"), 1 crossfading linear ("Crunchy"), 2 crossfading
    /// Lagrange ("Modern"); any other value gives silent delay outputs.
    virtual void setDelayMode(int32_t mode);
    /// The global "Sync New Extra Range" setting: the new period search looks
    /// at lags 512..1023 instead of 256..511.
    virtual void setExtraRange(uint8_t flag);
    /// Topology 0..3 (others leave the routing unchanged), effects mix point
    /// (0 delay, nonzero filter) and gain point (0 input .. 4 mix).
    virtual void setTopology(int32_t topology, int32_t fxMixPoint, int32_t gainPointIndex);

private:
    friend struct ShifterProbe;

    // ---- Pitch-shift core (PitchShiftCore.cpp) ----

    /// Shifts the frame (x0, x1) into `frame` (two doubles): writes it into
    /// the ring, advances the readers at ratio r with crossfades of n read
    /// steps (increment = 1/n, or 1 for an instant crossfade) and
    /// interpolates the reader output. r lies in 0.25..4, as `process`
    /// gives it; the kernel indices stay in the table for every r in that
    /// range. The frame comes by value, so that it need not make a trip
    /// through memory. With Channels 1 only the first channel is
    /// interpolated (the second is silent, see secondChannelSilent).
    template <int Channels>
    void shiftSample(double x0, double x1, double* frame, int32_t n, double increment, double r) noexcept;
    /// Forward reader: advances both readers for one input sample, appends the
    /// whole read steps to `outputHistory`, returns the fraction 0 <= v < 1.
    double stepReaders(int32_t n, double increment, double r) noexcept;
    /// Forward reader whose grains restart J frames behind the write position,
    /// with cosine crossfade weights.
    double stepReadersGeo(int32_t n, double increment, double r) noexcept;
    /// Reader playing each grain backwards from where it was placed.
    double stepReadersReverse(int32_t n, double increment, double r) noexcept;
    /// Lag in samples of the best period candidate over the current window
    /// (brings the period-search sums up to date first).
    int32_t findPeriod() noexcept;

    // ---- State ----

    alignas(64) double shiftRing[kShiftRingFrames][2];
    alignas(64) double dryRing[2][kDryRingFrames];
    alignas(64) double monoHistory[kMonoHistorySize];
    alignas(64) double correlationSums[kSumCount];
    alignas(64) double crossSums[kSumCount];
    double fadeWeight = 0.0;
    double fadeVelocity = 0.0;
    int32_t readerA = 0;
    int32_t readerB = 0;
    int32_t distanceA = 0;
    int32_t distanceB = 0;
    int32_t outputIndex = 0;
    int32_t dryIndex = 0;
    int32_t writeCounter = 0;
    // Ring and window geometry as updateGeometry gives it for the initial
    // mode flags (all clear).
    int32_t farLimit = 3 * kShiftRingFrames / 4;
    int32_t ringSize = kShiftRingFrames;
    int32_t ringMask = kShiftRingFrames - 1;
    int32_t window = kMonoHistorySize;
    int32_t windowMask = kMonoHistorySize - 1;
    int32_t halfWindow = kMonoHistorySize / 2;
    int32_t quarterWindow = kMonoHistorySize / 4;
    int32_t startA = 0;
    int32_t startB = 0;
    alignas(64) double sincTable[kSincTableSize];
    alignas(64) double outputHistory[kOutputHistoryFrames][2];
    EQ filters[2];
    double readPhase = 0.0;
    /// Delay samples per second of the delay signal: the rate of the last reset.
    double delayRate = 44100.0;
    /// Longest delay in samples: one second at delayRate, at least 1.
    double longestDelay = 44100.0;
    double aliasing = 0.0;
    double distortion = 0.0;
    uint8_t modeOld = 0;
    uint8_t modeReverse = 0;
    uint8_t modeSync = 0;
    uint8_t modeGeo = 0;
    uint8_t modeSemi = 0;
    uint8_t extraRange = 0;
    int32_t delayMode = 3;
    DelayLine delayLines[2];
    uint8_t filterInLoop = 1;
    uint8_t filterAfterDelay = 1;
    uint8_t fxMixFromFilter = 0;
    int32_t gainPoint = 4;
    /// Set by reset; cleared by the first block that runs the second
    /// channel. While set, the second channel's rings, histories and filter
    /// states hold zeros only, and a mono block skips its work.
    uint8_t secondChannelSilent = 1;

    // ---- Derived copies that let the heavy loops read contiguous memory.
    // They always hold the same values as the arrays above, laid out so that
    // a run of older entries is one ascending run of addresses. ----

    /// Per channel, `outputHistory` in reverse order twice over: the frame
    /// t read steps before `outputIndex` is historyTaps[ch][63 - outputIndex + t].
    alignas(64) double historyTaps[2][2 * kOutputHistoryFrames];
    /// `monoHistory` for the current window in reverse order twice over: the
    /// entry m samples before counter c is
    /// searchHistory[windowMask - (c & windowMask) + m].
    alignas(64) double searchHistory[2 * kMonoHistorySize];
    /// The even and the odd entries of `monoHistory`, each in reverse order
    /// twice over, for the stride-2 reads of the new period search.
    alignas(64) double searchHistoryHalf[2][kMonoHistorySize];
    /// Window mask the search copies are laid out for (0: not yet built).
    int32_t searchLayoutMask = 0;

    /// The kernel rows of one kernel scale, each contiguous (sincRow).
    static constexpr int32_t kKernelRows = 258;
    alignas(64) double kernelRows[kKernelRows][kInterpolationTaps];
    /// Fill stamp of each row; a row is current when it equals rowStamp.
    uint32_t rowStamps[kKernelRows] = {};
    uint32_t rowStamp = 1;
    /// No kernel scale yet: compares unequal to every scale.
    static constexpr double kNoScale = std::numeric_limits<double>::quiet_NaN();
    /// Kernel scale the rows hold, and that of the previous sample.
    double rowScale = kNoScale;
    double lastScale = kNoScale;
    /// Table entry of row 0.
    int32_t rowBase = 0;
    /// The kernel scale k of the ratio scaleRatio, and its stride.
    double scaleRatio = kNoScale;
    double kernelScale = 1.0;
    int32_t kernelStride = 256;
    /// The SIMD level's loops (ShifterKernels.h).
    const ShifterKernels* kernels = nullptr;

    /// The per-sample chain over one block; Channels 1 leaves the silent
    /// second channel alone.
    template <int Channels>
    void processFrames(double* left, double* right, int32_t frames, const ShifterControls& controls) noexcept;
    /// Gives the silent second channel the first channel's delay and
    /// filter settings before it runs again.
    void wakeSecondChannel() noexcept;

    /// Recomputes the ring and window geometry from the mode flags; `process`
    /// calls it at the start of every block.
    void updateGeometry() noexcept;

    /// Period-search step of shiftSample (synchronised modes) for the mono
    /// sample s at counter c: s is stored in `monoHistory`, and the sums over
    /// quarterWindow lags (two multiply-adds each) are updated. Updates are
    /// applied four samples at a time, so the sums may lag up to three
    /// samples behind until `findPeriod`, `flushPeriodSums`, the end of
    /// `process` or a geometry change; the values they reach are those of one
    /// update per sample.
    void addPeriodSample(int32_t c, double s) noexcept;
    /// Applies the pending period-search updates, if any.
    void flushPeriodSums() noexcept;

    /// Period-search samples whose updates wait for a group of four, and
    /// whether they belong to the old search.
    double pendingSample[4] = {};
    int32_t pendingCounter[4] = {};
    int32_t pendingCount = 0;
    uint8_t pendingOld = 0;

    /// Jump length J of a re-placement: the detected period in the
    /// synchronised modes, else 2n.
    int32_t jumpLength(int32_t n) noexcept;
    /// Re-placement rules shared by the geo and the reverse reader.
    void placeGrains(int32_t n, double increment) noexcept;
    /// Updates the sums (old or new search) for one sample / four samples in order.
    void updatePeriodSums(int32_t c, double s, bool oldSearch) noexcept;
    void updatePeriodSumsQuad(const int32_t c[4], const double s[4], bool oldSearch) noexcept;
    /// Stores s, the `monoHistory` entry of sample c, in the search copies.
    void storeSearchCopies(int32_t c, double s) noexcept;
    /// Lays the search copies out afresh from `monoHistory` for windowMask.
    void rebuildSearchCopies() noexcept;
    /// Appends one frame to `outputHistory` (and its tap copy).
    void pushHistoryFrame(double ch0, double ch1) noexcept;
    /// The 64 kernel entries sincTable[i0 + t stride] as one contiguous
    /// row, for a kernel scale k that holds; null for one that changes.
    const double* sincRow(int32_t i0, double k) noexcept;
    /// The kernel sum read from the table with the stride, for a null row.
    template <int Channels>
    void stridedKernelSum(const double* entry, int32_t stride, int32_t tapBase, double acc[2]) noexcept;
    /// Builds the windowed-sinc table.
    void buildSincTable();
    /// Zeroes the core state.
    void resetCore() noexcept;
};
