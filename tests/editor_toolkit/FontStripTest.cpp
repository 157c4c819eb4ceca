// The font strips PNG 101 and 102 are made from the hand-drawn glyphs of
// font_glyphs_7x9.txt. This test rebuilds both strips from that text and
// checks that the embedded resources hold exactly those pixels. To remake the
// PNGs after editing the glyphs, run
//   VL_WRITE_FONT_STRIPS=1 build/tests/editor_toolkit_draw/test_editor_toolkit_draw --gtest_filter='FontStrips.*'
// and rebuild.
//
// The 9 x 11 glyphs of PNG 102 are the 7 x 9 glyphs widened by rule: rows 1
// and 5 are doubled (9 rows become 11); a glyph 7 wide doubles its columns 1
// and 5, a glyph 3 to 6 wide doubles its middle column (w / 2), narrower
// glyphs keep their columns.
#include <gtest/gtest.h>
#include <png.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "DrawTestSupport.h"
#include "editor_toolkit/BitmapFont.h"

using namespace drawtest;

namespace {

struct Glyph
{
    char character;
    std::vector<std::string> rows;  // 9 rows of 7 columns, '#' ink
};

std::vector<Glyph> readGlyphs()
{
    std::ifstream in(VL_FONT_GLYPHS);
    std::vector<Glyph> glyphs;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || (line.size() > 1 && line[0] == '#' && line[1] == ' ')) continue;
        Glyph g{line[0], {}};
        for (int r = 0; r < 9 && std::getline(in, line); ++r) g.rows.push_back(line);
        glyphs.push_back(g);
    }
    return glyphs;
}

int inkWidth(const Glyph& g)
{
    int w = 7;
    while (w > 1) {
        bool blank = true;
        for (const std::string& row : g.rows) blank = blank && row[size_t(w - 1)] == '.';
        if (!blank) break;
        --w;
    }
    return w;
}

/// Source column of each column of the widened glyph.
std::vector<int> widenedColumns(int width)
{
    if (width >= 7) return {0, 1, 1, 2, 3, 4, 5, 5, 6};
    std::vector<int> cols;
    for (int c = 0; c < width; ++c) {
        cols.push_back(c);
        if (width >= 3 && c == width / 2) cols.push_back(c);
    }
    return cols;
}

std::unique_ptr<CDIB> buildStrip(const std::vector<Glyph>& glyphs, bool large)
{
    const int cw = large ? 9 : 7, ch = large ? 11 : 9;
    auto strip = makeDIB(cw * int(glyphs.size()), ch, 0, 0, 0, 255);
    const int rowMap[11] = {0, 1, 1, 2, 3, 4, 5, 5, 6, 7, 8};
    for (size_t g = 0; g < glyphs.size(); ++g) {
        const std::vector<int> cols =
            large ? widenedColumns(inkWidth(glyphs[g])) : std::vector<int>{0, 1, 2, 3, 4, 5, 6};
        for (int y = 0; y < ch; ++y)
            for (size_t x = 0; x < cols.size(); ++x)
                if (glyphs[g].rows[size_t(large ? rowMap[y] : y)][size_t(cols[x])] == '#')
                    std::memset(px(*strip, int(g) * cw + int(x), y), 255, 3);
    }
    return strip;
}

void writePNG(const CDIB& strip, const std::string& path)
{
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = uint32_t(strip.getWidth());
    image.height = uint32_t(strip.getHeight());
    image.format = PNG_FORMAT_BGR;  // opaque: the loader keeps the channels as they are
    std::vector<uint8_t> rgb;
    for (int i = 0; i < strip.getWidth() * strip.getHeight(); ++i)
        rgb.insert(rgb.end(), strip.pixels + 4 * i, strip.pixels + 4 * i + 3);
    ASSERT_TRUE(png_image_write_to_file(&image, path.c_str(), 0, rgb.data(), 0, nullptr)) << path;
}

}  // namespace

TEST(FontStrips, GlyphDesignCoversTheCharacterSetInOrder)
{
    const std::vector<Glyph> glyphs = readGlyphs();
    std::string order;
    for (const Glyph& g : glyphs) {
        order += g.character;
        ASSERT_EQ(g.rows.size(), 9u) << g.character;
        for (const std::string& row : g.rows) ASSERT_EQ(row.size(), 7u) << g.character;
    }
    EXPECT_EQ(order, kBitmapFontCharacters);
}

TEST(FontStrips, ResourcesHoldTheGlyphDesign)
{
    const std::vector<Glyph> glyphs = readGlyphs();
    ASSERT_EQ(glyphs.size(), 70u);
    const bool write = std::getenv("VL_WRITE_FONT_STRIPS") != nullptr;
    for (int large = 0; large < 2; ++large) {
        const auto expected = buildStrip(glyphs, large != 0);
        const long id = large ? 102 : 101;
        if (write) {
            writePNG(*expected, std::string(VL_RESOURCE_DIR) + "/" + std::to_string(id) + ".png");
            continue;
        }
        const auto loaded = std::make_unique<CDIB>(int32_t(id));
        ASSERT_NE(loaded->pixels, nullptr) << id;
        EXPECT_EQ(loaded->getWidth(), large ? 630 : 490);
        EXPECT_EQ(loaded->getHeight(), large ? 11 : 9);
        // The loaded copy's alpha is the PNG's (255: no alpha channel), as the
        // strip made here has it.
        EXPECT_EQ(firstDifference(*loaded, *expected), "") << id;
    }
}
