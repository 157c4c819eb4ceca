/*
 * Draws and measures text with glyphs cut from a bitmap strip of equally wide cells. The
 * constructor picks the cell size from the strip's height, maps characters to cells and measures
 * how much of a cell its glyph fills. Drawing and measuring then use these tables and must advance
 * by the same rules, or measured text would not line up with drawn text. A strip that cannot be
 * used leaves the tables empty, so text has no width and draws nothing.
 */
#include "editor_toolkit/BitmapFont.h"

#include <cstddef>
#include <cstring>

#include "editor_toolkit/CDIB.h"

// A character's position here is the number of its cell in the strip: '0' is 0, 'A' is 10, 'a' is
// 36 and '.' is 62. The order must follow the artwork.
const char kBitmapFontCharacters[] =
    "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz.%-,+#:/";

namespace {
constexpr int32_t kCharacterCount = sizeof(kBitmapFontCharacters) - 1;  // 70
// Lies above the highest mapped cell, 69, and fills a byte table through memset.
constexpr uint8_t kNoGlyph = 255;
}  // namespace

BitmapFont::BitmapFont(CDIB* glyphStrip)
    : strip(glyphStrip), spacing(1), spaceWidth(3), fixedWidth(false), stride(0), cellWidth(7),
      cellHeight(9), glyphCount(0), pixels(nullptr)
{
    std::memset(glyphWidths, 0, sizeof glyphWidths);
    std::memset(glyphOfChar, kNoGlyph, sizeof glyphOfChar);
    // The height alone decides: 11 rows mean cells of 9 by 11, other heights cells of 7 by 9. A
    // strip 490 pixels wide and 9 high thus holds 70 glyphs.
    if (strip && strip->getHeight() == 11) {
        cellWidth = 9;
        cellHeight = 11;
        spacing = 2;
    }
    // A strip lower than a cell would be read past its last row.
    if (!strip || !strip->pixels || strip->getWidth() <= 0 || strip->getHeight() < cellHeight) return;
    stride = strip->stride;
    // Points into the strip's own pixels, so these must stay in place for as long as the font is
    // used.
    pixels = strip->pixels;
    glyphCount = strip->getWidth() / cellWidth;
    for (int32_t i = 0; i < glyphCount && i < kCharacterCount; ++i)
        glyphOfChar[static_cast<uint8_t>(kBitmapFontCharacters[i])] = static_cast<uint8_t>(i);
    // The space counts as a character of the font; it never draws a glyph.
    glyphOfChar[static_cast<uint8_t>(' ')] = 0;
    spaceWidth = 3;
    computeGlyphWidths();
}

void BitmapFont::computeGlyphWidths()
{
    // Glyph numbers that characters can reach are below 70; a strip wider
    // than 256 cells has no table entry for the cells past 255.
    const int32_t measured = glyphCount < 256 ? glyphCount : 256;
    for (int32_t g = 0; g < measured; ++g) {
        int32_t w = cellWidth;
        // Walks left from the cell's right edge to the first column with ink. In a 7-pixel cell
        // with ink up to column 4, widths 7 and 6 fail and 5 remains. Only the first byte of a
        // pixel is looked at, and a blank cell ends with width 1.
        while (w > 1) {
            int32_t sum = 0;
            const uint8_t* column = pixels + static_cast<ptrdiff_t>(g * cellWidth + w - 1) * 4;
            for (int32_t row = 0; row < cellHeight; ++row) sum += column[static_cast<ptrdiff_t>(row) * stride];
            if (sum != 0) break;
            --w;
        }
        glyphWidths[g] = static_cast<uint8_t>(w);
    }
}

int32_t BitmapFont::measureString(const char* text) const
{
    if (!text) return 0;
    int32_t width = 0;
    for (const char* c = text; *c; ++c) {
        const uint8_t code = static_cast<uint8_t>(*c);
        const int32_t g = glyphOfChar[code];
        if (g == kNoGlyph || g >= glyphCount) continue;
        // Spacing follows the last character too: two glyphs of width 3 with spacing 1 measure 8.
        // Characters without a glyph add nothing.
        if (code == ' ') width += spaceWidth + spacing;
        else width += (fixedWidth ? cellWidth : glyphWidths[g]) + spacing;
    }
    return width;
}

void BitmapFont::drawString(const char* text, uint32_t colour, uint8_t* buffer, int32_t bufferStride,
                            int32_t x, int32_t y, float opacity, int32_t bufferHeight) const
{
    if (!text) return;
    // 0x00BBGGRR to buffer order 0x00RRGGBB.
    const uint32_t bufferColour =
        ((colour & 0xFF) << 16) | (colour & 0xFF00) | ((colour >> 16) & 0xFF);
    for (const char* c = text; *c; ++c)
        x += drawChar(*c, bufferColour, buffer, bufferStride, x, y, opacity, bufferHeight);
}

int32_t BitmapFont::drawChar(char character, uint32_t colour, uint8_t* buffer, int32_t bufferStride,
                             int32_t x, int32_t y, float opacity, int32_t bufferHeight) const
{
    // Plain char may be signed; the cast keeps codes above 127 from becoming negative table
    // indexes.
    const uint8_t code = static_cast<uint8_t>(character);
    const int32_t g = glyphOfChar[code];
    if (g == kNoGlyph || g >= glyphCount) return 0;
    if (code == ' ') return spaceWidth + spacing;
    int32_t n = glyphWidths[g];
    int64_t left = x;
    if (fixedWidth) {
        // A glyph 3 wide in a 7-pixel cell moves 2 pixels right, and the advance becomes the full
        // cell.
        left += (cellWidth - n) / 2;
        n = cellWidth;
    }
    if (buffer && bufferStride > 0) {
        const int64_t bufferWidth = bufferStride / 4;
        const float target[3] = {float(colour & 0xFF), float((colour >> 8) & 0xFF), float((colour >> 16) & 0xFF)};
        const uint8_t* cell = pixels + static_cast<ptrdiff_t>(g) * cellWidth * 4;
        for (int32_t row = 0; row < cellHeight; ++row) {
            // Positions are 64-bit so that coordinates near the int32_t limits cannot overflow
            // before they are clipped.
            const int64_t dy = int64_t(y) + row;
            if (dy < 0 || dy >= bufferHeight) continue;
            const uint8_t* s = cell + static_cast<ptrdiff_t>(row) * stride;
            uint8_t* d = buffer + static_cast<ptrdiff_t>(dy) * bufferStride;
            for (int32_t col = 0; col < n; ++col) {
                const int64_t dx = left + col;
                if (dx < 0 || dx >= bufferWidth) continue;
                uint8_t* p = d + dx * 4;
                const uint8_t* q = s + col * 4;
                for (int ch = 0; ch < 3; ++ch) {
                    // The strip's channel acts as coverage: at 255 and opacity 0.5, a 100 under a
                    // target of 200 becomes 150, and at 0 the pixel keeps its value. The fourth
                    // byte is not written.
                    const float weight = float(q[ch]) * opacity / 255.0f;
                    float v = float(p[ch]) + weight * (target[ch] - float(p[ch]));
                    // Stays within 0..255 for opacities 0..1; others are held there.
                    if (!(v >= 0.0f)) v = 0.0f;
                    if (v > 255.0f) v = 255.0f;
                    p[ch] = static_cast<uint8_t>(static_cast<int32_t>(v));
                }
            }
        }
    }
    // The advance is returned even when there is no buffer or the glyph was clipped away.
    return n + spacing;
}
