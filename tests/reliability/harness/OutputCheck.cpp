/*
 * Fills guarded channel buffers with known bit patterns and later looks for what a render did to
 * them. Buffers lays out each channel as canary, samples, canary; checkOutput then scans the
 * outputs and compares the inputs with their earlier copy. Unwritten samples show only if the
 * outputs were filled with the marker before the render.
 */
#include "harness/OutputCheck.h"

#include <cmath>
#include <cstring>

namespace rel {
namespace {

// Both patterns are NaNs, and a NaN never equals itself, so they are compared as bits rather than
// as floats.
constexpr uint32_t kMarkerBits = 0x7FC01234u;
constexpr uint32_t kCanaryBits = 0x7FA5A5A5u;

float fromBits(uint32_t bits)
{
    float v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

uint32_t bitsOf(float v)
{
    uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    return bits;
}

}  // namespace

float unwrittenMarker() { return fromBits(kMarkerBits); }
bool isUnwrittenMarker(float v) { return bitsOf(v) == kMarkerBits; }

Buffers::Buffers(int channels, int frames) { resize(channels, frames); }

void Buffers::resize(int channels, int frames)
{
    // A negative frame count becomes 0, which leaves only the two canaries. With 64 frames a
    // channel holds 64 + 2 * 16 = 96 floats.
    length = frames > 0 ? frames : 0;
    data.assign(static_cast<size_t>(channels), std::vector<float>(static_cast<size_t>(length + 2 * kCanary)));
    fill(0.0f);
}

void Buffers::fill(float value)
{
    const float canary = fromBits(kCanaryBits);
    for (std::vector<float>& c : data) {
        // With length 64 the canaries take indices 0 to 15 and 80 to 95, and the samples 16 to 79.
        for (int i = 0; i < kCanary; ++i) {
            c[static_cast<size_t>(i)] = canary;
            c[static_cast<size_t>(length + kCanary + i)] = canary;
        }
        for (int i = 0; i < length; ++i)
            c[static_cast<size_t>(kCanary + i)] = value;
    }
}

bool Buffers::canariesIntact() const
{
    for (const std::vector<float>& c : data)
        for (int i = 0; i < kCanary; ++i)
            if (bitsOf(c[static_cast<size_t>(i)]) != kCanaryBits
                || bitsOf(c[static_cast<size_t>(length + kCanary + i)]) != kCanaryBits)
                return false;
    return true;
}

CheckResult checkOutput(const Buffers& outputs, int outputChannels, int frames, const Buffers* inputsBefore,
                        const Buffers* inputsAfter, bool flushToZero)
{
    CheckResult r;
    r.subnormalsGate = flushToZero;
    // Keeps only the first problem's text; later ones still raise their counters.
    auto note = [&r](const std::string& what, int c, int i) {
        if (r.first.empty())
            r.first = what + " at channel " + std::to_string(c) + " sample " + std::to_string(i);
    };
    for (int c = 0; c < outputChannels; ++c) {
        const float* out = outputs.channel(c);
        for (int i = 0; i < frames; ++i) {
            const float v = out[i];
            // Must come before the finite test: the marker is itself a NaN and would otherwise
            // count as non-finite.
            if (isUnwrittenMarker(v)) {
                ++r.unwritten;
                note("unwritten sample", c, i);
            } else if (!std::isfinite(v)) {
                ++r.nonFinite;
                note("non-finite sample", c, i);
            } else {
                // Subnormals are counted in either mode, but become the reported problem only with
                // flush-to-zero on.
                if (std::fpclassify(v) == FP_SUBNORMAL) {
                    ++r.subnormal;
                    if (flushToZero)
                        note("subnormal sample", c, i);
                }
                const float a = std::fabs(v);
                if (a > r.peak)
                    r.peak = a;
                // Strictly greater, so a sample of exactly 256.0 passes.
                if (a > kLevelBound) {
                    ++r.overLevel;
                    note("sample beyond +36 dBFS (" + std::to_string(v) + ")", c, i);
                }
            }
        }
    }
    if (!outputs.canariesIntact()) {
        r.canariesBroken = true;
        if (r.first.empty())
            r.first = "output canary overwritten";
    }
    if (inputsBefore && inputsAfter) {
        if (!inputsAfter->canariesIntact()) {
            r.canariesBroken = true;
            if (r.first.empty())
                r.first = "input canary overwritten";
        }
        // Compares bytes, so an untouched NaN input counts as unchanged. Both buffers must hold at
        // least `frames` samples.
        for (int c = 0; c < inputsBefore->channels() && c < inputsAfter->channels(); ++c)
            if (std::memcmp(inputsBefore->channel(c), inputsAfter->channel(c),
                            sizeof(float) * static_cast<size_t>(frames)) != 0) {
                r.inputsChanged = true;
                if (r.first.empty())
                    r.first = "input channel " + std::to_string(c) + " changed by an out-of-place render";
            }
    }
    return r;
}

}  // namespace rel
