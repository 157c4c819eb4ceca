// The bitmap font over the module's two glyph strips: glyph widths and text
// measurement, exact glyph pixels, opacity, and clipping on every side of the
// destination (run under AddressSanitizer).
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "DrawTestSupport.h"
#include "editor_toolkit/BitmapFont.h"
#include "editor_toolkit/CDIB.h"

using namespace drawtest;

namespace {

/// A glyph strip loaded from the module's resources, as the bitmap cache
/// loads it.
std::unique_ptr<CDIB> loadStrip(int id)
{
    auto strip = std::make_unique<CDIB>(id);
    return strip->pixels ? std::move(strip) : nullptr;
}

class BitmapFontTest : public testing::Test
{
protected:
    void SetUp() override
    {
        small = loadStrip(101);
        large = loadStrip(102);
        ASSERT_NE(small, nullptr);
        ASSERT_NE(large, nullptr);
    }
    std::unique_ptr<CDIB> small, large;
};

/// Draws a text into a canvas of (w + 2 * margin) x (h + 2 * margin) at
/// (x + margin, y + margin): the reference that a clipped drawing into a w x h
/// buffer at (x, y) must match.
std::unique_ptr<CDIB> reference(const BitmapFont& font, const char* text, int w, int h, int x, int y,
                                int margin)
{
    auto canvas = makeDIB(w + 2 * margin, h + 2 * margin, 10, 20, 30);
    font.drawString(text, 0x00C08040, canvas->pixels, canvas->stride, x + margin, y + margin, 0.8f,
                    canvas->getHeight());
    return canvas;
}

}  // namespace

TEST_F(BitmapFontTest, GeometryAndGlyphWidths)
{
    const BitmapFont f101(small.get()), f102(large.get());
    EXPECT_EQ(f101.cellWidth, 7);
    EXPECT_EQ(f101.cellHeight, 9);
    EXPECT_EQ(f101.spacing, 1);
    EXPECT_EQ(f101.glyphCount, 70);
    EXPECT_EQ(f102.cellWidth, 9);
    EXPECT_EQ(f102.cellHeight, 11);
    EXPECT_EQ(f102.spacing, 2);
    EXPECT_EQ(f102.glyphCount, 70);
    EXPECT_EQ(f101.spaceWidth, 3);
    EXPECT_FALSE(f101.fixedWidth);

    struct Case
    {
        char c;
        int w101, w102;
    };
    for (const Case& c : {Case{'1', 2, 2}, Case{'0', 5, 6}, Case{'i', 1, 1}, Case{'M', 7, 9}, Case{'%', 7, 9}}) {
        EXPECT_EQ(f101.glyphWidths[f101.glyphOfChar[uint8_t(c.c)]], c.w101) << c.c;
        EXPECT_EQ(f102.glyphWidths[f102.glyphOfChar[uint8_t(c.c)]], c.w102) << c.c;
    }
    // Cell order is the character set's order; the space shares glyph 0.
    for (int i = 0; i < 70; ++i) EXPECT_EQ(f101.glyphOfChar[uint8_t(kBitmapFontCharacters[i])], i);
    EXPECT_EQ(f101.glyphOfChar[uint8_t(' ')], 0);
    EXPECT_NE(f101.glyphOfChar[uint8_t('a')], f101.glyphOfChar[uint8_t('A')]);
    for (int code = 128; code < 256; ++code) EXPECT_EQ(f101.glyphOfChar[code], 255) << code;
}

TEST_F(BitmapFontTest, MeasuresText)
{
    BitmapFont f101(small.get()), f102(large.get());
    struct Case
    {
        const char* text;
        int w101, w102;
    };
    const Case cases[] = {
        {"10", 9, 12},            // "1" 2 and "0" 5 (6), plus the spacing after each
        {" ", 4, 5},              // space width 3 plus spacing
        {"", 0, 0},
        {"i", 2, 3},
        {"M", 8, 11},
        {"%", 8, 11},
        {"?", 0, 0},              // outside the set: nothing
        {"(", 0, 0},
        {"1?(0", 9, 12},
        {"\xC3\xA9", 0, 0},       // codes of 128 and above have no glyph
        {"12.5 Hz", 2 + 1 + 5 + 1 + 1 + 1 + 5 + 1 + 4 + 5 + 1 + 5 + 1,
         2 + 2 + 6 + 2 + 1 + 2 + 6 + 2 + 5 + 6 + 2 + 6 + 2},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(f101.measureString(c.text), c.w101) << '"' << c.text << '"';
        EXPECT_EQ(f102.measureString(c.text), c.w102) << '"' << c.text << '"';
    }
    EXPECT_EQ(f101.measureString(nullptr), 0);

    // A space width of 0 leaves the spacing alone; fixed width advances every
    // glyph by the whole cell.
    f102.spaceWidth = 0;
    EXPECT_EQ(f102.measureString(" "), 2);
    f101.fixedWidth = true;
    EXPECT_EQ(f101.measureString("1iM"), 3 * 8);
    EXPECT_EQ(f101.measureString(" "), 4);
}

TEST_F(BitmapFontTest, EmptyFontMeasuresAndDrawsNothing)
{
    CDIB noPixels(0, 0);
    auto tooLow = makeDIB(490, 8, 255, 255, 255);  // lower than a 9-pixel cell
    auto buffer = makeDIB(20, 12);
    const auto before = bytes(*buffer);
    for (CDIB* strip : {static_cast<CDIB*>(nullptr), &noPixels, tooLow.get()}) {
        const BitmapFont font(strip);
        EXPECT_EQ(font.glyphCount, 0);
        EXPECT_EQ(font.measureString(" 10 Hz"), 0);
        EXPECT_EQ(font.drawChar('0', 0xFFFFFF, buffer->pixels, buffer->stride, 0, 0, 1, 12), 0);
        EXPECT_EQ(font.drawChar(' ', 0xFFFFFF, buffer->pixels, buffer->stride, 0, 0, 1, 12), 0);
        font.drawString("10", 0xFFFFFF, buffer->pixels, buffer->stride, 0, 0, 1, 12);
    }
    EXPECT_EQ(bytes(*buffer), before);
}

TEST_F(BitmapFontTest, DrawsGlyphPixelsInTheColour)
{
    // Full coverage at opacity 1 gives the colour exactly; blank strip pixels
    // leave the destination. Colour 0x00BBGGRR: red 0x11, green 0x22, blue 0x33.
    for (CDIB* strip : {small.get(), large.get()}) {
        const BitmapFont font(strip);
        auto buffer = makeDIB(40, 16, 7, 8, 9);
        font.drawString("1%g", 0x00332211, buffer->pixels, buffer->stride, 3, 2, 1.0f, buffer->getHeight());
        int x = 3;
        for (char c : {'1', '%', 'g'}) {
            const int g = font.glyphOfChar[uint8_t(c)], w = font.glyphWidths[g];
            for (int row = 0; row < font.cellHeight; ++row)
                for (int col = 0; col < w; ++col) {
                    const bool ink = px(*strip, g * font.cellWidth + col, row)[0] == 255;
                    EXPECT_EQ(bgr(*buffer, x + col, 2 + row), (ink ? Bgr{0x33, 0x22, 0x11} : Bgr{7, 8, 9}))
                        << c << " row " << row << " col " << col;
                }
            // Nothing in the spacing after the glyph.
            for (int row = 0; row < font.cellHeight; ++row)
                for (int s = 0; s < font.spacing; ++s) EXPECT_EQ(bgr(*buffer, x + w + s, 2 + row), (Bgr{7, 8, 9}));
            x += w + font.spacing;
        }
        // Rows above and below the cells are untouched.
        for (int col = 0; col < 40; ++col) {
            EXPECT_EQ(bgr(*buffer, col, 1), (Bgr{7, 8, 9}));
            EXPECT_EQ(bgr(*buffer, col, 2 + font.cellHeight), (Bgr{7, 8, 9}));
        }
        EXPECT_TRUE(alphaUntouched(*buffer));
    }
}

TEST_F(BitmapFontTest, OpacityAndAdvance)
{
    const BitmapFont font(small.get());
    auto buffer = makeDIB(10, 10, 0, 100, 200);
    const auto before = bytes(*buffer);
    EXPECT_EQ(font.drawChar('M', 0x00C8C8C8, buffer->pixels, buffer->stride, 1, 0, 0.0f, 10), 8);
    EXPECT_EQ(bytes(*buffer), before);  // opacity 0 changes nothing

    // Half opacity over full coverage: d + 0.5 (c - d), truncated. The stem
    // of "1" is its column 1, inked on rows 0..6.
    EXPECT_EQ(font.drawChar('1', 0x00C8C8C8, buffer->pixels, buffer->stride, 2, 1, 0.5f, 10), 3);
    EXPECT_EQ(bgr(*buffer, 3, 4), (Bgr{100, 150, 200}));
    EXPECT_EQ(font.drawChar(' ', 0xFFFFFF, buffer->pixels, buffer->stride, 0, 0, 1, 10), 4);
    EXPECT_EQ(font.drawChar('?', 0xFFFFFF, buffer->pixels, buffer->stride, 0, 0, 1, 10), 0);

    // Fixed width: the glyph is centred in its cell and advances by it.
    BitmapFont fixed(small.get());
    fixed.fixedWidth = true;
    auto a = makeDIB(10, 10), b = makeDIB(10, 10);
    EXPECT_EQ(fixed.drawChar('1', 0xFFFFFF, a->pixels, a->stride, 0, 0, 1, 10), 8);
    font.drawChar('1', 0xFFFFFF, b->pixels, b->stride, (7 - 2) / 2, 0, 1, 10);
    EXPECT_EQ(firstDifference(*a, *b), "");
}

TEST_F(BitmapFontTest, TextClipsToTheBufferOnEverySide)
{
    // A w x h destination that is the middle rows of a larger bitmap, so that
    // the rows above and below it are a guard band; a write past the right
    // edge would land in the next row, past the bottom in the guard, and past
    // the whole bitmap in memory that AddressSanitizer watches.
    const int w = 17, h = 7, guard = 3;
    struct Case
    {
        int x, y;
    };
    const Case cases[] = {{-4, 0}, {0, -3}, {-9, -5}, {10, 0}, {2, 3}, {12, 4}, {-30, 0}, {0, -20},
                          {40, 2}, {3, 30}, {-6, 5}};
    for (CDIB* strip : {small.get(), large.get()}) {
        const BitmapFont font(strip);
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "at " << c.x << "," << c.y);
            auto canvas = makeDIB(w, h + 2 * guard, 10, 20, 30);
            uint8_t* buffer = px(*canvas, 0, guard);
            font.drawString("M0%gy", 0x00C08040, buffer, canvas->stride, c.x, c.y, 0.8f, h);
            const auto ref = reference(font, "M0%gy", w, h, c.x, c.y, 40);
            for (int y = 0; y < h + 2 * guard; ++y)
                for (int x = 0; x < w; ++x) {
                    const bool inside = y >= guard && y < guard + h;
                    const Bgr want = inside ? bgr(*ref, x + 40, y - guard + 40) : Bgr{10, 20, 30};
                    ASSERT_EQ(bgr(*canvas, x, y), want) << x << "," << y;
                }
            EXPECT_TRUE(alphaUntouched(*canvas));
        }
    }
}
