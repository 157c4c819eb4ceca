#pragma once
// Small helpers for the drawing tests: filled bitmaps, pixel access, and
// comparisons that name the first pixel that differs.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "editor_toolkit/CDIB.h"

namespace drawtest {

/// The alpha byte every test bitmap starts with; no drawing may change it.
constexpr uint8_t kAlpha = 0x5A;

struct Bgr
{
    uint8_t b, g, r;
    bool operator==(const Bgr& o) const { return b == o.b && g == o.g && r == o.r; }
};

/// A blank bitmap with every pixel set to (b, g, r, alpha).
inline std::unique_ptr<CDIB> makeDIB(int w, int h, uint8_t b = 0, uint8_t g = 0, uint8_t r = 0,
                                     uint8_t alpha = kAlpha)
{
    auto dib = std::make_unique<CDIB>(w, h);
    for (int i = 0; i < w * h; ++i) {
        dib->pixels[4 * i] = b;
        dib->pixels[4 * i + 1] = g;
        dib->pixels[4 * i + 2] = r;
        dib->pixels[4 * i + 3] = alpha;
    }
    return dib;
}

inline uint8_t* px(CDIB& d, int x, int y) { return d.pixels + y * d.stride + 4 * x; }
inline Bgr bgr(CDIB& d, int x, int y)
{
    const uint8_t* p = px(d, x, y);
    return Bgr{p[0], p[1], p[2]};
}

inline std::vector<uint8_t> bytes(const CDIB& d)
{
    return std::vector<uint8_t>(d.pixels, d.pixels + size_t(d.stride) * size_t(d.getHeight()));
}

/// Every alpha byte still holds `alpha`.
inline bool alphaUntouched(const CDIB& d, uint8_t alpha = kAlpha)
{
    for (int i = 0; i < d.getWidth() * d.getHeight(); ++i)
        if (d.pixels[4 * i + 3] != alpha) return false;
    return true;
}

/// Describes the first pixel where two equal-sized bitmaps differ, or "".
std::string firstDifference(const CDIB& a, const CDIB& b);

}  // namespace drawtest
