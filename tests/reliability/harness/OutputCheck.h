// The output check run after every render call, and host buffers that make
// it possible: channel buffers with 16-float canaries on both sides, outputs
// pre-filled with a NaN of payload 0x7FC01234 so an unwritten sample shows,
// and a copy of the inputs to prove they were left alone.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace rel {

/// Largest |sample| accepted: +48 dBFS, gated for default settings and for
/// each parameter alone at its extremes (the largest F4 sees there on noise of
/// 0.5 settles near 66, +36 dBFS). Random settings are reported against it
/// (see LevelWatch).
constexpr float kLevelBound = 256.0f;

/// The marker every output sample holds before the render call.
float unwrittenMarker();
bool isUnwrittenMarker(float v);

/// One render call's channel buffers, each with canaries around it.
class Buffers {
public:
    static constexpr int kCanary = 16;

    Buffers(int channels, int frames);
    void resize(int channels, int frames);
    int channels() const { return static_cast<int>(data.size()); }
    int frames() const { return length; }
    float* channel(int c) { return data[static_cast<size_t>(c)].data() + kCanary; }
    const float* channel(int c) const { return data[static_cast<size_t>(c)].data() + kCanary; }
    /// Every sample and canary set: samples to value, canaries to their pattern.
    void fill(float value);
    void fillMarker() { fill(unwrittenMarker()); }
    /// Whether the canaries of every channel still hold their pattern.
    bool canariesIntact() const;

private:
    std::vector<std::vector<float>> data;
    int length = 0;
};

/// What one check found. `ok()` is the gate; subnormals gate only when the
/// check is told that flush-to-zero is on.
struct CheckResult {
    int64_t unwritten = 0;
    int64_t nonFinite = 0;
    int64_t subnormal = 0;
    int64_t overLevel = 0;
    bool inputsChanged = false;
    bool canariesBroken = false;
    bool subnormalsGate = false;
    float peak = 0.0f;
    std::string first;  ///< the first problem found, for the message

    bool ok() const
    {
        return unwritten == 0 && nonFinite == 0 && overLevel == 0 && !inputsChanged && !canariesBroken
            && (!subnormalsGate || subnormal == 0);
    }
    /// Everything but the level bound (see LevelWatch).
    bool okIgnoringLevel() const
    {
        return unwritten == 0 && nonFinite == 0 && !inputsChanged && !canariesBroken
            && (!subnormalsGate || subnormal == 0);
    }
    /// Everything but non-finite samples, which the caller checks itself
    /// (signals that carry NaN or Inf in), and the level only when `gateLevel`.
    bool okApartFromNonFinite(bool gateLevel) const
    {
        return unwritten == 0 && (!gateLevel || overLevel == 0) && !inputsChanged && !canariesBroken
            && (!subnormalsGate || subnormal == 0);
    }
};

/// The level under random settings, measured and not gated: it collides
/// with the specified design. Random settings can legitimately ring far past
/// the bound: the filter cascade applies its Q to every section, so four
/// sections at Q 10 resonate near +80 dB, and a swept frequency or a jump of
/// settings excites that. A true runaway ends in Inf or NaN, which the output
/// check still gates. Each block noted here also goes to the figures'
/// "measured against the design" line.
class LevelWatch {
public:
    void observe(const CheckResult& r);
    float largest = 0.0f;
    int64_t loudBlocks = 0;
};

/// Checks outputs after a render call. `inputsBefore` (may be null) is a copy
/// of the inputs taken before the call, compared with `inputsAfter` when the
/// layout is out-of-place. `flushToZero`: whether the render ran with FTZ/DAZ.
CheckResult checkOutput(const Buffers& outputs, int outputChannels, int frames, const Buffers* inputsBefore,
                        const Buffers* inputsAfter, bool flushToZero);

}  // namespace rel
