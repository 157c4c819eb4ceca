#pragma once
// The toolkit's proportional bitmap font.
//
// A glyph strip (a CDIB one cell high) holds one cell per character of
// `kBitmapFontCharacters`, in that order, each glyph drawn from the left edge
// of its cell; each of a pixel's blue, green and red bytes is the coverage
// (0..255) of that channel of the destination, so the strip is light glyphs on
// black. The font measures each glyph's width once from the strip and blends
// text into a 32-bit buffer (blue, green, red, alpha bytes; alpha untouched)
// with a colour and an opacity, clipped to the buffer on every side.
//
// Two strip geometries: 9 pixels high with 7 x 9 cells and 1 pixel after each
// glyph, and 11 pixels high with 9 x 11 cells and 2 pixels after each glyph.
//
// Context: editor thread only. The font does not own the strip (it comes from
// the bitmap cache and outlives the widgets) and is read-only once built.

#include <cstdint>

class CDIB;

/// The character set in cell order; the space has no cell but advances text.
extern const char kBitmapFontCharacters[];

struct BitmapFont
{
    /// Builds the font from a glyph strip, which may be null. Without a strip,
    /// with one that has no pixels, or with one lower than a cell, the font is
    /// empty: it measures every text as 0 and draws nothing.
    explicit BitmapFont(CDIB* strip);

    /// Width in pixels: per space the space width plus spacing, per glyph its
    /// width (the cell width when fixed width is on) plus spacing; other
    /// characters add nothing.
    int32_t measureString(const char* text) const;

    /// Draws a terminated text with its first cell's top-left corner at (x, y).
    /// colour is 0x00BBGGRR (red in the low byte); buffer and stride are the
    /// destination's first byte and bytes per row, whose width is stride / 4
    /// and whose height is bufferHeight rows; opacity 1.0 is full.
    void drawString(const char* text, uint32_t colour, uint8_t* buffer, int32_t stride, int32_t x,
                    int32_t y, float opacity, int32_t bufferHeight) const;

    /// Draws one character and answers its advance in pixels (0 for a
    /// character without glyph). colour is in buffer order: blue in the low
    /// byte, green next, red third.
    int32_t drawChar(char character, uint32_t colour, uint8_t* buffer, int32_t stride, int32_t x,
                     int32_t y, float opacity, int32_t bufferHeight) const;

    /// Measures the glyphs: a glyph's width is the index of its rightmost
    /// column with ink in the blue channel, plus 1, and at least 1.
    void computeGlyphWidths();

    CDIB* strip;                  ///< the glyph strip; not owned
    uint8_t glyphWidths[256];     ///< width in pixels of glyph g at position g
    uint8_t glyphOfChar[256];     ///< glyph number per character code (unsigned byte); 255 for none
    int32_t spacing;              ///< pixels added after every glyph and space: 1, or 2 for an 11-pixel strip
    int32_t spaceWidth;           ///< width of a space before spacing: 3
    bool fixedWidth;              ///< true: every glyph advances by the cell width and is drawn centred in it
    int32_t stride;               ///< bytes per row of the strip
    int32_t cellWidth;            ///< 7, or 9 for an 11-pixel strip
    int32_t cellHeight;           ///< rows drawn per glyph: 9, or 11 for an 11-pixel strip
    int32_t glyphCount;           ///< strip width / cell width
    const uint8_t* pixels;        ///< the strip's first pixel
};
