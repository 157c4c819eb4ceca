/*
 * Compares two bitmaps byte by byte, alpha included, in row order, and stops at the first mismatch
 * to report its position and both values; bitmaps of different sizes are told apart before any
 * pixel is read.
 */
#include "DrawTestSupport.h"

#include <cstdio>
#include <cstring>

namespace drawtest {

std::string firstDifference(const CDIB& a, const CDIB& b)
{
    if (a.getWidth() != b.getWidth() || a.getHeight() != b.getHeight()) return "sizes differ";
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            for (int c = 0; c < 4; ++c) {
                const int i = y * a.stride + 4 * x + c;
                if (a.pixels[i] != b.pixels[i]) {
                    char text[96];
                    std::snprintf(text, sizeof text, "pixel (%d, %d) byte %d: %d vs %d", x, y, c,
                                  a.pixels[i], b.pixels[i]);
                    return text;
                }
            }
    return "";
}

}  // namespace drawtest
