#pragma once
// LFOClock: where a tempo-synced LFO reads its value table, sample by sample.
// A position in samples of the host's transport is turned into beats, swung
// (the first beat of each pair of beats lasts `firstBeat` beats, the second
// 2 - firstBeat), turned back into samples, scaled to table entries and
// wrapped into the 2048-entry table with a phase offset.
//
// lfoClockIndex is the definition for one sample; lfoClockIndices gives the
// same indices for a block, several samples at a time at the processor's
// SIMD level (every operation is one correctly rounded IEEE operation per
// sample, so the levels agree bit for bit). The positions advance by 1.0
// after each sample while the transport plays, one addition at a time as a
// sample-by-sample walk would.
//
// Calling context: the audio thread; noexcept, no allocation.

#include <cstdint>

struct LFOClock {
    double beatSamples;   ///< whole samples per beat (at least 1)
    double firstBeat;     ///< length in beats of the first beat of a pair
    double rate;          ///< table entries per sample of swung time
    int32_t phaseOffset;  ///< table entries added before wrapping
};

/// Table entries of an LFO.
constexpr int32_t kLFOClockEntries = 2048;

/// Table index at `position` samples; `swung` receives the swung position.
/// A position whose scaled value is not finite reads at phaseOffset.
int32_t lfoClockIndex(const LFOClock& clock, double position, double* swung) noexcept;

/// Indices of `frames` samples from `position`, which advances by 1.0 after
/// each sample when `playing` (and is left at the position after the last);
/// returns the swung position of the last sample (0 for no frames).
double lfoClockIndices(const LFOClock& clock, double& position, bool playing, int32_t frames,
                       int32_t* indices) noexcept;

/// The block form at every SIMD level this processor runs, best first, by
/// name (for tests that compare the levels); returns how many.
int32_t lfoClockLevels(const char* names[], int32_t capacity);
/// lfoClockIndices at level `level` of lfoClockLevels.
double lfoClockIndicesAtLevel(int32_t level, const LFOClock& clock, double& position, bool playing,
                              int32_t frames, int32_t* indices);
