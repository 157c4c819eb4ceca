/*
 * Turns short strings into pixels on a Canvas, using two bitmap faces whose glyphs are written as
 * text: rows of '#' and '.' separated by spaces. A lookup finds a character's glyph, a row reader
 * cuts its string into rows, and the drawing loop blends a pixel for each inked cell. Centred and
 * right-aligned text is measured first and then handed to the same drawing loop, so measuring and
 * drawing must advance by identical steps. A character without a glyph raises an exception instead
 * of being skipped.
 */
#include "tools/artgen/Faces.h"

#include <cstring>
#include <stdexcept>

namespace art {

namespace {

// Caption face: rows 0..6 hold capitals, digits and ascenders (baseline on
// row 6), rows 7 and 8 the descenders.
const Face::Glyph kCaption[] = {
    {'A', ".###. #...# #...# ##### #...# #...# #...# ..... ....."},
    {'B', "####. #...# #...# ####. #...# #...# ####. ..... ....."},
    {'C', ".###. #...# #.... #.... #.... #...# .###. ..... ....."},
    {'D', "###.. #..#. #...# #...# #...# #..#. ###.. ..... ....."},
    {'E', "#### #... #... ###. #... #... #### .... ...."},
    {'F', "#### #... #... ###. #... #... #... .... ...."},
    {'G', ".###. #...# #.... #.### #...# #...# .###. ..... ....."},
    {'H', "#...# #...# #...# ##### #...# #...# #...# ..... ....."},
    {'I', "### .#. .#. .#. .#. .#. ### ... ..."},
    {'J', "...# ...# ...# ...# ...# #..# .##. .... ...."},
    {'K', "#...# #..#. #.#.. ##... #.#.. #..#. #...# ..... ....."},
    {'L', "#... #... #... #... #... #... #### .... ...."},
    {'M', "#...# ##.## #.#.# #.#.# #...# #...# #...# ..... ....."},
    {'N', "#...# ##..# ##..# #.#.# #..## #..## #...# ..... ....."},
    {'O', ".###. #...# #...# #...# #...# #...# .###. ..... ....."},
    {'P', "####. #...# #...# ####. #.... #.... #.... ..... ....."},
    {'Q', ".###. #...# #...# #...# #.#.# #..#. .##.# ..... ....."},
    {'R', "####. #...# #...# ####. #.#.. #..#. #...# ..... ....."},
    {'S', ".###. #...# #.... .###. ....# #...# .###. ..... ....."},
    {'T', "##### ..#.. ..#.. ..#.. ..#.. ..#.. ..#.. ..... ....."},
    {'U', "#...# #...# #...# #...# #...# #...# .###. ..... ....."},
    {'V', "#...# #...# #...# .#.#. .#.#. ..#.. ..#.. ..... ....."},
    {'W', "#...# #...# #...# #.#.# #.#.# ##.## #...# ..... ....."},
    {'X', "#...# #...# .#.#. ..#.. .#.#. #...# #...# ..... ....."},
    {'Y', "#...# #...# .#.#. ..#.. ..#.. ..#.. ..#.. ..... ....."},
    {'Z', "##### ....# ...#. ..#.. .#... #.... ##### ..... ....."},
    {'a', "..... ..... .###. ....# .#### #...# .#### ..... ....."},
    {'b', "#.... #.... #.##. ##..# #...# ##..# #.##. ..... ....."},
    {'c', ".... .... .### #... #... #... .### .... ...."},
    {'d', "....# ....# .##.# #..## #...# #..## .##.# ..... ....."},
    {'e', "..... ..... .###. #...# ##### #.... .###. ..... ....."},
    {'f', "..## .#.. #### .#.. .#.. .#.. .#.. .... ...."},
    {'g', "..... ..... .##.# #..## #...# #..## .##.# ....# .###."},
    {'h', "#.... #.... #.##. ##..# #...# #...# #...# ..... ....."},
    {'i', "# . # # # # # . ."},
    {'j', ".# .. .# .# .# .# .# .# #."},
    {'k', "#... #... #..# #.#. ##.. #.#. #..# .... ...."},
    {'l', "#. #. #. #. #. #. .# .. .."},
    {'m', "..... ..... ##.#. #.#.# #.#.# #.#.# #.#.# ..... ....."},
    {'n', "..... ..... #.##. ##..# #...# #...# #...# ..... ....."},
    {'o', "..... ..... .###. #...# #...# #...# .###. ..... ....."},
    {'p', "..... ..... #.##. ##..# #...# ##..# #.##. #.... #...."},
    {'q', "..... ..... .##.# #..## #...# #..## .##.# ....# ....#"},
    {'r', ".... .... #.## ##.. #... #... #... .... ...."},
    {'s', ".... .... .### #... .##. ...# ###. .... ...."},
    {'t', "... .#. ### .#. .#. .#. ..# ... ..."},
    {'u', "..... ..... #...# #...# #...# #..## .##.# ..... ....."},
    {'v', "..... ..... #...# #...# .#.#. .#.#. ..#.. ..... ....."},
    {'w', "..... ..... #...# #...# #.#.# #.#.# .#.#. ..... ....."},
    {'x', "..... ..... #...# .#.#. ..#.. .#.#. #...# ..... ....."},
    {'y', "..... ..... #...# #...# #...# #..## .##.# ....# .###."},
    {'z', "..... ..... ##### ...#. ..#.. .#... ##### ..... ....."},
    {'0', ".###. #...# #...# #...# #...# #...# .###. ..... ....."},
    {'1', ".#. ##. .#. .#. .#. .#. ### ... ..."},
    {'2', ".###. #...# ....# ...#. ..#.. .#... ##### ..... ....."},
    {'3', ".###. #...# ....# ..##. ....# #...# .###. ..... ....."},
    {'4', "...#. ..##. .#.#. #..#. ##### ...#. ...#. ..... ....."},
    {'5', "##### #.... ####. ....# ....# #...# .###. ..... ....."},
    {'6', "..##. .#... #.... ####. #...# #...# .###. ..... ....."},
    {'7', "##### ....# ...#. ..#.. .#... .#... .#... ..... ....."},
    {'8', ".###. #...# #...# .###. #...# #...# .###. ..... ....."},
    {'9', ".###. #...# #...# .#### ....# ...#. .##.. ..... ....."},
    {'.', ". . . . . . # . ."},
    {',', ".. .. .. .. .. .# #. .. .."},
    {'-', "... ... ... ### ... ... ... ... ..."},
    {'+', "..... ..#.. ..#.. ##### ..#.. ..#.. ..... ..... ....."},
    {'/', "..# ..# .#. .#. .#. #.. #.. ... ..."},
    {'(', ".# #. #. #. #. #. .# .. .."},
    {')', "#. .# .# .# .# .# #. .. .."},
    {'|', "# # # # # # # # ."},
    {':', ". . # . . # . . ."},
    {'%', "##... ##..# ...#. ..#.. .#... #..## ...## ..... ....."},
    {'#', ".#.#. ##### .#.#. .#.#. ##### .#.#. ..... ..... ....."},
    {'=', "..... ..... ##### ..... ##### ..... ..... ..... ....."},
    {'&', ".##.. #..#. #.#.. .#... #.#.# #..#. .##.# ..... ....."},
    {'\'', "# # . . . . . . ."},
};

// Tiny face: capitals 5 pixels high.
const Face::Glyph kTiny[] = {
    {'A', ".#. #.# ### #.# #.#"},   {'B', "##. #.# ##. #.# ##."},
    {'C', ".## #.. #.. #.. .##"},   {'D', "##. #.# #.# #.# ##."},
    {'E', "### #.. ##. #.. ###"},   {'F', "### #.. ##. #.. #.."},
    {'G', ".## #.. #.# #.# .##"},   {'H', "#.# #.# ### #.# #.#"},
    {'I', "### .#. .#. .#. ###"},   {'K', "#.# #.# ##. #.# #.#"},
    {'L', "#.. #.. #.. #.. ###"},   {'M', "#...# ##.## #.#.# #...# #...#"},
    {'N', "#..# ##.# #.## #..# #..#"}, {'O', ".#. #.# #.# #.# .#."},
    {'P', "##. #.# ##. #.. #.."},   {'R', "##. #.# ##. #.# #.#"},
    {'S', ".## #.. .#. ..# ##."},   {'T', "### .#. .#. .#. .#."},
    {'U', "#.# #.# #.# #.# ###"},   {'V', "#.# #.# #.# #.# .#."},
    {'W', "#...# #...# #.#.# ##.## #...#"}, {'Y', "#.# #.# .#. .#. .#."},
};

// The n-th row of a glyph, and its length.
const char* glyphRow(const Face::Glyph& g, int n, int& length)
{
    // Row n starts after the n-th space. The string is rescanned from its start on each call,
    // which stays cheap because a glyph has at most nine rows.
    const char* p = g.rows;
    for (int i = 0; i < n && p; ++i) {
        p = std::strchr(p, ' ');
        // Step over the separator. A doubled or trailing space in a table entry would therefore
        // count as an extra row of length 0.
        if (p)
            ++p;
    }
    // Fewer than n + 1 rows: the null return is what ends the row loop in draw, so a glyph's
    // height comes from its string alone.
    if (!p) {
        length = 0;
        return nullptr;
    }
    const char* end = std::strchr(p, ' ');
    // The last row has no space after it, so its length runs to the end of the string.
    length = end ? static_cast<int>(end - p) : static_cast<int>(std::strlen(p));
    return p;
}

}  // namespace

const Face& Face::caption()
{
    // Built on the first call and shared by later ones. The count is taken from the table's size,
    // so a glyph added to the table is picked up without another change.
    static const Face face(kCaption, sizeof kCaption / sizeof kCaption[0], 7, 3);
    return face;
}

const Face& Face::tiny()
{
    // This table has no lower case, digits or punctuation, and lacks J, Q, X and Z; text using any
    // of these throws.
    static const Face face(kTiny, sizeof kTiny / sizeof kTiny[0], 5, 2);
    return face;
}

// Keeps the pointer to the table without copying it, so the table must outlive the face; both
// tables here are static.
Face::Face(const Glyph* glyphs, int count, int capHeight, int spaceWidth)
    : glyphs(glyphs), count(count), caps(capHeight), space(spaceWidth)
{
}

const Face::Glyph* Face::find(char c) const
{
    // A linear search by exact, case-sensitive match. If a character were listed twice, the first
    // entry would win.
    for (int i = 0; i < count; ++i)
        if (glyphs[i].character == c)
            return &glyphs[i];
    return nullptr;
}

int Face::glyphWidth(const Glyph& g) const
{
    int length = 0;
    // Row 0 stands for the whole glyph, so the rows of an entry must be equally long; a longer
    // lower row would run into the gap or the next glyph.
    glyphRow(g, 0, length);
    return length;
}

int Face::measure(const std::string& text, TextStyle style) const
{
    // x is the pen position, right the end of the last glyph's ink. Keeping them apart leaves the
    // gap and tracking after the last glyph, and trailing spaces, out of the width. Leading spaces
    // do count, and empty text gives 0.
    int x = 0, right = 0;
    for (char c : text) {
        if (c == ' ') {
            // Neither table has a glyph for the space, so it is handled before the lookup. It adds
            // to the gap already left by the previous glyph: in the caption face "A B" puts B at 6
            // + 4 = 10, five blank columns after A.
            x += space + 1 + style.tracking;
            continue;
        }
        const Glyph* g = find(c);
        // Text is walked byte by byte, so a multi-byte UTF-8 character ends up here too.
        if (!g)
            throw std::runtime_error(std::string("no glyph for '") + c + "' in \"" + text + "\"");
        const int w = glyphWidth(*g) + (style.bold ? 1 : 0);
        // For "Left" in the caption face the widths 4, 5, 4 and 3 with three gaps of 1 give 19.
        right = x + w;
        x += w + 1 + style.tracking;
    }
    return right;
}

void Face::draw(Canvas& canvas, const std::string& text, int x, int y, Colour colour,
                float opacity, TextStyle style) const
{
    for (char c : text) {
        if (c == ' ') {
            x += space + 1 + style.tracking;
            continue;
        }
        const Glyph* g = find(c);
        // Glyphs before the unknown character are already on the canvas when this throws; the
        // centred and right-aligned variants measure first and so fail before drawing.
        if (!g)
            throw std::runtime_error(std::string("no glyph for '") + c + "' in \"" + text + "\"");
        const int w = glyphWidth(*g);
        for (int row = 0;; ++row) {
            int length = 0;
            const char* p = glyphRow(*g, row, length);
            if (!p)
                break;
            for (int col = 0; col < length; ++col) {
                // '#' is full ink and '+' half ink; anything else leaves the canvas untouched.
                const float ink = p[col] == '#' ? 1.0f : p[col] == '+' ? 0.5f : 0.0f;
                if (ink == 0.0f)
                    continue;
                // Row 0 lands on y, so a caption baseline is at y + 6 and its descenders reach y +
                // 8.
                canvas.blend(x + col, y + row, colour, ink * opacity);
                // Bold: the stroke widened by one pixel to the right, where
                // the next column does not already carry ink of its own.
                if (style.bold && (col + 1 >= length || p[col + 1] == '.'))
                    canvas.blend(x + col + 1, y + row, colour, ink * opacity);
            }
        }
        // Must stay equal to the advance in measure, or centred and right-aligned text would
        // shift. The extra bold pixel keeps the gap to the next glyph at one column.
        x += w + (style.bold ? 1 : 0) + 1 + style.tracking;
    }
}

void Face::drawCentred(Canvas& canvas, const std::string& text, float centreX, int y,
                       Colour colour, float opacity, TextStyle style) const
{
    // centreX counts pixel edges, so an odd width centres exactly on a half: "Left", 19 wide, at
    // 18.5 gives 9.5, cut to 9, and covers columns 9 to 27. The cast cuts towards zero, so a
    // negative start rounds the other way.
    const int x = static_cast<int>(centreX - measure(text, style) / 2.0f + 0.5f);
    draw(canvas, text, x, y, colour, opacity, style);
}

void Face::drawRight(Canvas& canvas, const std::string& text, int right, int y, Colour colour,
                     float opacity, TextStyle style) const
{
    // right is exclusive: the last inked column is right - 1.
    draw(canvas, text, right - measure(text, style), y, colour, opacity, style);
}

}  // namespace art
