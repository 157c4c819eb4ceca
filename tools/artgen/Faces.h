#pragma once
// The pixel faces the generator writes captions with.
//
// The product's own strips (PNG 101 and 102) hold only the characters the
// value texts need; captions and menu entries also need parentheses, a bar and
// a space of their own width, and want proportions tuned for labels. So the
// generator carries two hand-drawn faces:
//   - caption: capitals and ascenders 7 pixels high, x-height 5, descenders 2,
//     one pixel between glyphs (the labels, menu entries, titles);
//   - tiny: capitals 5 pixels high (the smallest switches).

#include <string>

#include "tools/artgen/Canvas.h"

namespace art {

class Face
{
public:
    static const Face& caption();
    static const Face& tiny();

    /// Width of the text's ink from the first glyph's left edge to the last
    /// glyph's right edge; `tracking` adds pixels between glyphs.
    int measure(const std::string& text, int tracking = 0) const;
    /// Draws the text with the top of its capitals at row y.
    void draw(Canvas& canvas, const std::string& text, int x, int y, Colour colour,
              float opacity = 1.0f, int tracking = 0) const;
    /// Draws the text centred on x (rounded to the left).
    void drawCentred(Canvas& canvas, const std::string& text, float centreX, int y, Colour colour,
                     float opacity = 1.0f, int tracking = 0) const;
    /// Draws the text ending at x.
    void drawRight(Canvas& canvas, const std::string& text, int right, int y, Colour colour,
                   float opacity = 1.0f, int tracking = 0) const;

    struct Glyph
    {
        char character;
        const char* rows;  ///< rows top-down separated by spaces; '#' ink
    };

private:
    Face(const Glyph* glyphs, int count, int spaceWidth);
    const Glyph* find(char c) const;
    int glyphWidth(const Glyph& g) const;

    const Glyph* glyphs;
    int count;
    int space;
};

}  // namespace art
