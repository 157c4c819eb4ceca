// Pictures of the editor put together from the artwork, with the widgets'
// own drawing imitated where it matters for judging the art: knob frames
// blended as the knob blends them (the loader premultiplies, the blend
// multiplies again), a modulation ring, value texts in the widgets' font and
// colours, menu entries, the graph's fill and curve. The real editor renders
// its own picture; these only show the art in place.

#include <cmath>
#include <memory>

#include "editor_toolkit/BitmapFont.h"
#include "editor_toolkit/CDIB.h"
#include "tools/artgen/Geometry.h"
#include "tools/artgen/Parts.h"

namespace art {

using namespace geometry;
using namespace palette;

namespace {

// Each font is built from the raw pointer of its strip, so the strips are declared first: members
// are constructed in declaration order and destroyed in reverse, which keeps a strip alive as long
// as its font.
struct Fonts
{
    std::unique_ptr<CDIB> smallStrip{new CDIB(101)};
    std::unique_ptr<CDIB> largeStrip{new CDIB(102)};
    BitmapFont small{smallStrip.get()};
    BitmapFont large{largeStrip.get()};
};

// The static is built on the first call and shared by the later ones, so the strips are loaded
// once for all the pictures.
const Fonts& fonts()
{
    static const Fonts f;
    return f;
}

// A piece of an image drawn as the toolkit draws a bitmap (premultiplied over).
void put(Canvas& dst, const Canvas& image, int sx, int sy, int w, int h, int dx, int dy)
{
    dst.over(image.crop(sx, sy, w, h, image.opaque()), dx, dy);
}

void put(Canvas& dst, const Artwork& a, int id, int dx, int dy)
{
    const Canvas& image = a.at(id);
    dst.over(image, dx, dy);
}

// A knob frame as the knob widget blends it.
void knob(Canvas& dst, const Artwork& a, int id, float value, float modulation, int dx, int dy)
{
    const Canvas& strip = a.at(id);
    // Value 0..1 becomes -135..135 degrees, cut to whole degrees, since the strip holds one frame
    // per degree: 0.8 gives 81, 0.62 gives 32.
    int angle = static_cast<int>((value - 0.5f) * 270.0f);
    // Image 701 is a single frame, so another angle would read rows below its end.
    if (id == 701)
        angle = 0;
    // The strip counts clockwise from straight up, so the left half of the travel lies at its end:
    // value 0 gives -135, which is frame 225.
    if (angle < 0)
        angle += 360;
    // The blend writes into the layer's memory with no bounds check, so the whole 45 x 45 frame
    // must lie inside the picture.
    CDIB* d = dst.colourLayer();
    for (int y = 0; y < 45; ++y)
        for (int x = 0; x < 45; ++x) {
            int r, g, b, al;
            strip.pixel(x, angle * 45 + y, r, g, b, al);
            // The order is blue, green, red, as the layer stores its four-byte pixels; the fourth
            // byte is left alone.
            const int s[3] = {b * al / 256, g * al / 256, r * al / 256};
            uint8_t* p = d->pixels + (dy + y) * d->stride + 4 * (dx + x);
            // Alpha counts twice. With alpha 128, a channel of 200 is premultiplied to 100, and
            // over 40 it gives 40 + 30 = 70. The floor matters when the picture is brighter than
            // the knob: -0.5 becomes -1, where a plain cast would give 0.
            for (int k = 0; k < 3; ++k)
                p[k] = static_cast<uint8_t>(p[k] + static_cast<int>(std::floor((s[k] - p[k]) * al / 256.0)));
        }
    // The modulation ring, by the knob's own rule, straight into the picture.
    const float p = 0.125f + 0.75f * value, m = 0.125f + 0.75f * modulation;
    // Here p and m are fractions of a full turn, clockwise from straight down, so the travel runs
    // from 0.125 to 0.875. Closer than 0.035 of a turn, 12.6 degrees, no ring is drawn.
    if (std::fabs(p - m) < 0.035f)
        return;
    // The ring stops 0.035 short of the pointer, on the side of the modulated value. Value 0.8
    // with modulation 0.55 gives p = 0.725 and m = 0.5375, so the ring spans 0.5375 to 0.69.
    const float e = p > m ? p - 0.035f : p + 0.035f;
    const float lower = std::min(e, m), upper = std::max(e, m);
    const float radius = 0.35f * 45, cx = 22.0f + dx, cy = 21.0f + dy;
    float pts[36];
    // Nine points along the outer edge, radius 17.75, from the upper end to the lower.
    for (int k = 0; k <= 8; ++k) {
        const float an = 6.2831853f * (upper + (k / 8.0f) * (lower - upper));
        pts[2 * k] = cx - std::sin(an) * (radius + 2);
        pts[2 * k + 1] = cy + std::cos(an) * (radius + 2);
    }
    // The inner edge, radius 11.75, runs back from the lower end to the upper and fills points 9
    // to 17. Walking it the same way as the outer edge would make the outline cross itself.
    for (int k = 8; k >= 0; --k) {
        const float an = 6.2831853f * (upper + (k / 8.0f) * (lower - upper));
        const int i = 9 + (8 - k);
        pts[2 * i] = cx - std::sin(an) * (radius - 4);
        pts[2 * i + 1] = cy + std::cos(an) * (radius - 4);
    }
    fillPolygon(d, pts, 18, 1.0f);
}

void text(Canvas& dst, const BitmapFont& font, const char* s, int x, int y, uint32_t colour)
{
    CDIB* d = dst.colourLayer();
    font.drawString(s, colour, d->pixels, d->stride, x, y, 1.0f, d->getHeight());
}

// A value text as the widget writes it: number in white, unit in blue, centred
// (or from the left), in the large font.
void value(Canvas& dst, const char* number, const char* unit, int x, int y, int w, bool left = false)
{
    const BitmapFont& f = fonts().large;
    const int w1 = f.measureString(number), w2 = f.measureString(unit);
    // Number and unit are centred as one piece, so both widths are needed before either is drawn.
    // With `left` set, the width w has no effect.
    const int tx = left ? x : x + (w - (w1 + w2)) / 2;
    text(dst, f, number, tx, y + 1, 0xFFFFFF);
    // The colour has red in its low byte: 0xA68557 is red 87, green 133, blue 166, the unit blue
    // named in Palette.h.
    text(dst, f, unit, tx + w1, y + 1, 0xA68557);
}

// An nMenu entry: white, from the left, 8 rows down in a 23-pixel menu.
void menu(Canvas& dst, const char* entry, int x, int y, int h)
{
    text(dst, fonts().large, entry, x, y + (h - 7) / 2, 0xFFFFFF);
}

// The states one picture can show. The defaults alone describe the plain full editor, so a preview
// sets just what differs; `engine` has an effect only when `stereo` is above 0.
struct Look
{
    bool full = true;
    int stereo = 0;    // 0 Stereo, 1 L+R, 2 M+S
    int engine = 0;    // shown engine
    int modPage = 0;   // 0..2 LFOs, 3 envelope
    bool delaySynch = false;
    bool menusOpen = false;  // the menu strips in their open or hovered state
};

// Paints from back to front: background, controls, modulation page, then the top bar. Later pieces
// cover earlier ones, so the order matters.
Canvas editor(const Artwork& a, const Look& look)
{
    // The compact editor lacks the band that holds the sliders and panel menus, so what lies below
    // it moves up by the band's height. Positions below the band must subtract this.
    const int shift = look.full ? 0 : kBandHeight;
    Canvas c = a.at(look.full ? 300 : 310).crop(0, 0, kWidth, look.full ? kHeight : kCompactHeight,
                                                 true);
    if (look.full) {
        const float sliders[3] = {0.0f, 1.0f, 0.33f};
        for (int i = 0; i < 3; ++i)
            put(c, a, 402, kSliderX + static_cast<int>(sliders[i] * kSliderWidth), kSliderY[i]);
        put(c, a.at(603), 0, 24, kPanelMenuWidth, 24, kPanelMenuX, kPanelMenuY[0]);
        menu(c, "Mix", kPanelMenuX, kPanelMenuY[1], 23);
        menu(c, "Delay", kPanelMenuX, kPanelMenuY[2], 23);
        menu(c, "Off", kSequenceX, kPanelMenuY[0], 23);
        menu(c, "16 bars", kSequenceX, kPanelMenuY[1], 23);
        menu(c, "None", kSequenceDotX, kPanelMenuY[1], 23);
        menu(c, "Off", kSequenceX, kPanelMenuY[2], 23);
    }
    const int top = kMainTop - shift;
    // Used as a factor on the source x: 0 picks a strip's left column, 1 the column beside it.
    const int open = look.menusOpen ? 1 : 0;
    put(c, a.at(600), open * kModeMenuWidth, 0, kModeMenuWidth, kStripRow, kModeMenuX, top);
    put(c, a.at(601), open * kDelayModeMenuWidth, 2 * kStripRow, kDelayModeMenuWidth, kStripRow,
        kDelayModeMenuX, top);
    put(c, a.at(602), open * kFilterMenuWidth, kStripRow, kFilterMenuWidth, kStripRow,
        kFilterMenuX, top);
    const float values[kColumns] = {0.5f, 1.0f, 0.0f, 0.8f, 0.5f, 0.62f, 1.0f, 0.5f, 1.0f};
    // Only column 3 differs from `values`, so only that knob shows a modulation ring.
    const float mods[kColumns] = {0.5f, 1.0f, 0.0f, 0.55f, 0.5f, 0.62f, 1.0f, 0.5f, 1.0f};
    // These texts are fixed, not computed from `values`; a changed knob position needs its text
    // changed by hand.
    const char* numbers[kColumns][2] = {{"0.00", "%"},  {"100", "%"}, {"0.00", "ms"},
                                        {"4920", "Hz"}, {"1.00", ""}, {"24.0", "%"},
                                        {"100", "%"},   {"100", "%"}, {"100", "%"}};
    const int knobTop = kKnobTop - shift;
    for (int k = 0; k < kColumns; ++k) {
        // With delay sync on, the third knob is drawn inactive and a note length replaces its
        // milliseconds. The switch image 503 below follows the same flag.
        const bool inactive = k == 2 && look.delaySynch;
        knob(c, a, inactive ? 701 : 700, values[k], mods[k], knobLeft(k), knobTop);
        if (inactive)
            text(c, fonts().large, "1/8", cellLeft(k) + (kCellWidth - fonts().large.measureString("1/8")) / 2,
                 kValueTop - shift + (kCellHeight - 7) / 2, 0xFFFFFF);
        else
            value(c, numbers[k][0], numbers[k][1], cellLeft(k), kValueTop - shift, kCellWidth);
        for (int r = 0; r < kMatrixRows; ++r) {
            const bool set = (r == 0 && k == 3) || (r == 3 && k == 5);
            value(c, set ? (r == 0 ? "-35.0" : "50.0") : "0.00", "%", cellLeft(k),
                  matrixTop(r) - shift, kCellWidth);
        }
    }
    put(c, a.at(504), 0, 0, 11, 12, kPitchLockX, kPitchLockY - shift);
    put(c, a.at(503), 0, look.delaySynch ? 11 : 0, 11, 11, kDelaySynchX, kDelaySynchY - shift);
    if (look.stereo > 0) {
        put(c, a, look.stereo == 1 ? 311 : 312, kEngineLabelX, kEngineLabelY - shift);
        put(c, a, 306, kSelectorX, kEngineTop - shift + 25 * look.engine);
        // The engine rows are 25 pixels apart, so 32 is 25 + 7: the copy button keeps the same
        // offset within either row.
        put(c, a.at(look.engine == 0 ? 703 : 704), 0, 0, 7, 7, kCopyX,
            kEngineTop - shift + (look.engine == 0 ? 7 : 32));
    }
    put(c, a, 306, kSelectorX, tabTop(look.modPage) - shift);

    // Modulation page.
    const int modTop = kModTop - shift;
    // A table, because the envelope is page 3 but its title has the lowest id.
    const int titles[4] = {303, 304, 305, 302};
    put(c, a, titles[look.modPage], kTitleX, modTop);
    const int pageTop = kPageY - shift;
    if (look.modPage < 3) {
        put(c, a, 301, kPageX, pageTop);
        const char* entries[9][2] = {{"Sine", ""},  {"1 bar", ""},   {"None", ""},
                                     {"0.00", "%"}, {"0.10", "ms"}, {"0.00", "deg"},
                                     {"4", ""},     {"2", ""},      {"Off", ""}};
        for (int i = 0; i < 9; ++i) {
            const bool isText = i >= 3 && i <= 5;
            if (isText)
                value(c, entries[i][0], entries[i][1], kPageX + kFieldX, pageTop + kLfoFieldY[i],
                      kFieldWidth, true);
            else
                menu(c, entries[i][0], kPageX + kFieldX, pageTop + kLfoFieldY[i], kFieldHeight);
        }
        // The graph: grid, fill under the curve, the curve.
        CDIB* d = c.colourLayer();
        // Unlike the fields, the graph's position is not relative to the page corner.
        const int gx = kGraphX, gy = kGraphY - shift, gw = kGraphWidth, gh = kGraphHeight;
        // One vertical line per pixel column, from the curve to the bottom edge; the half pixel
        // centres it in its column. The fill comes first so that grid and curve stay visible on
        // it.
        for (int i = 0; i < gw; ++i) {
            const float v = std::sin(6.2831853f * i / gw);
            drawLineAA(d, gx + i + 0.5f, gy + gh * (0.5f - 0.5f * v), gx + i + 0.5f,
                       static_cast<float>(gy + gh), 1.0f, 12, 40, 61, 1.0f);
        }
        for (int j = 1; j <= 2; ++j)
            drawLineAA(d, gx, gy + j * gh / 3.0f, gx + gw, gy + j * gh / 3.0f, 1.0f, 40, 40, 40, 1.0f);
        for (int j = 1; j <= 4; ++j)
            drawLineAA(d, gx + j * gw / 5.0f, gy, gx + j * gw / 5.0f, gy + gh, 1.0f, 40, 40, 40, 1.0f);
        float px = gx, py = gy + gh * 0.5f;
        for (int i = 1; i <= 64; ++i) {
            const float x = gx + gw * i / 64.0f;
            // The factor 0.96 keeps the curve's peak 2 percent of the height below the top edge:
            // 0.5 - 0.48 = 0.02.
            const float y = gy + gh * (0.5f - 0.5f * std::sin(6.2831853f * i / 64.0f) * 0.96f);
            drawLineAA(d, px, py, x, y, 2.0f, 235, 227, 212, 1.0f);
            px = x;
            py = y;
        }
        drawLineAA(d, gx + 120.0f, gy, gx + 120.0f, gy + gh, 1.0f, 60, 60, 60, 1.0f);
    } else {
        put(c, a, 307, kPageX, pageTop);
        menu(c, "Int+Ext", kPageX + kFieldX, pageTop + kEnvFieldY[0], kFieldHeight);
        const char* entries[5][2] = {{"20000", "Hz"}, {"10.0", "ms"}, {"50.0", "ms"},
                                     {"-48.0", "dB"}, {"0.00", "dB"}};
        // Field 0 is the menu above, so the five values take fields 1 to 5.
        for (int i = 0; i < 5; ++i)
            value(c, entries[i][0], entries[i][1], kPageX + kFieldX, pageTop + kEnvFieldY[i + 1],
                  kFieldWidth, true);
        CDIB* d = c.colourLayer();
        const int gx = kGraphX, gy = kGraphY - shift;
        for (int i = 0; i < kGraphWidth; ++i) {
            // A made-up signal from plain formulas, so each run draws the same one. The decay
            // restarts every 150 columns, and the sum cannot pass 0.5 + 0.1, so bars stay within
            // 60 percent of the height.
            const float m = 0.5f * std::fabs(std::sin(i * 0.05f)) * std::exp(-0.004f * (i % 150)) +
                            0.1f * std::fabs(std::sin(i * 0.7f));
            drawLineAA(d, gx + i + 0.5f, gy + kGraphHeight * (1.0f - m), gx + i + 0.5f,
                       static_cast<float>(gy + kGraphHeight), 1.0f, 12, 40, 61, 1.0f);
        }
    }

    // Top bar last: it lies over the hidden preset box.
    put(c, a, 901, 0, 0);
    for (int x = kLogoWidth; x < kButtonsX; ++x)
        put(c, a, 900, x, 0);
    for (const BarButton& b : kBarButtons) {
        int image = 0;
        if (b.id == 801)
            image = look.full ? 1 : 0;
        // This image has its states in two directions, open across and stereo mode down, so it is
        // drawn here and skips the common call below.
        if (b.id == 802) {
            put(c, a.at(802), open * b.width, look.stereo * kTopBar, b.width, kTopBar,
                kButtonsX + b.x, 0);
            continue;
        }
        put(c, a.at(b.id), 0, image * kTopBar, b.width, kTopBar, kButtonsX + b.x, 0);
    }
    return c;
}

// Must run on a finished editor picture, because editor() paints the top bar last and would cover
// the box.
void presetBox(Canvas& c, const Artwork& a)
{
    const int x = kPresetBoxX, y = kPresetBoxY;
    put(c, a, 211, x, y);
    put(c, a.at(505), 0, 0, 13, 14, x + 18, y + 6);
    put(c, a, 506, x + 35, y + 3);
    const BitmapFont& f = fonts().small;
    const char* name = "Init Program";
    text(c, f, name, x + 35 + (172 - f.measureString(name)) / 2, y + 3 + 1 + (16 - 9) / 2, 0xC0C0C0);
    put(c, a.at(507), 0, 0, 13, 14, x + 213, y + 6);
    put(c, a.at(501), 0, 0, 24, 16, x + 229, y + 5);
    put(c, a.at(502), 0, 0, 24, 16, x + 252, y + 6);
    put(c, a.at(212), 0, 0, 33, 7, x + 280, y + 8);
    put(c, a.at(810), 0, kTopBar, 53, kTopBar, kButtonsX + 181, 0);
}

// Every image once, on the plate colour, with its states side by side.
Canvas sheet(const Artwork& a)
{
    Canvas c(776, 420, true);
    c.fillRect(0, 0, 776, 420, kPlate);
    int x = 8, y = 8, rowHeight = 0;
    for (const auto& [id, image] : a) {
        // Left out are the large images and the knob strip, which is 45 x 360 = 16200 rows tall; a
        // few of its frames follow at the end.
        if (id == 300 || id == 310 || id == 301 || id == 307 || id == 401 || id == 400 || id == 700)
            continue;
        // Starts a new row when the image would pass x = 768, which leaves the same 8-pixel margin
        // as on the left.
        if (x + image.width() > 768) {
            x = 8;
            y += rowHeight + 10;
            rowHeight = 0;
        }
        c.over(image, x, y);
        x += image.width() + 10;
        rowHeight = std::max(rowHeight, image.height());
    }
    // A few knob frames.
    x = 8;
    y += rowHeight + 10;
    // Frames 225 to 315 are -135 to -45 degrees, so the row sweeps the travel from left to right.
    for (int k : {225, 270, 315, 0, 45, 90, 135})
        put(c, a.at(700), 0, 45 * k, 45, 45, (x += 50), y);
    return c;
}

}  // namespace

// The keys become file names: main() writes each picture as its key plus ".png".
std::map<std::string, Canvas> makePreviews(const Artwork& a)
{
    std::map<std::string, Canvas> p;
    p.emplace("full", editor(a, Look{}));
    Look compact;
    compact.full = false;
    compact.stereo = 1;
    compact.engine = 1;
    compact.modPage = 3;
    compact.delaySynch = true;
    p.emplace("compact", editor(a, compact));
    Look ms;
    ms.stereo = 2;
    ms.modPage = 1;
    Canvas box = editor(a, ms);
    presetBox(box, a);
    p.emplace("presetbox", std::move(box));
    Look menus;
    menus.menusOpen = true;
    menus.modPage = 2;
    p.emplace("menus", editor(a, menus));
    Canvas setup = editor(a, Look{});
    // Image 401 goes on first, so that 400 lies over it.
    put(setup, a, 401, 0, kTopBar);
    put(setup, a, 400, kSetupX, kSetupY);
    p.emplace("setup", std::move(setup));
    p.emplace("sheet", sheet(a));
    return p;
}

}  // namespace art
