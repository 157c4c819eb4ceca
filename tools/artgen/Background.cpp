// The window backgrounds (full and compact), the modulation settings pages,
// the page titles and the top bar.
//
// The window is three plates on a darker ground: the panel (full layout
// only), the engine with its knob row and modulation matrix, and the
// modulation section with the graph and its settings. Everything the compact
// layout leaves out (rows 32 to 131) belongs to the panel plate, so the
// compact background is the full one with that band cut out and the seam
// falls on plain ground.

#include "tools/artgen/Geometry.h"
#include "tools/artgen/Parts.h"

namespace art {

using namespace geometry;
using namespace palette;

namespace {

const char* const kKnobCaptions[kColumns] = {"Shift", "Smoothing", "Delay",     "Freq", "Q",
                                             "Feedback", "OutputMix", "Gain", "Wet/Dry"};
const int kStripChips[3][2] = {{kModeMenuX, kModeMenuWidth},
                               {kDelayModeMenuX, kDelayModeMenuWidth},
                               {kFilterMenuX, kFilterMenuWidth}};
const char* const kSourceCaptions[kMatrixRows] = {"LFO 1", "LFO 2", "LFO 3", "Env"};

// A section plate: a step lighter than the ground, framed by a faint line,
// with a lit top edge.
void drawPlate(Canvas& c, float x0, float y0, float x1, float y1)
{
    c.roundRect(x0, y0, x1, y1, 4.0f, kPlate);
    c.paint(Coverage::frame(x0, y0, x1, y1, 4.0f, 1.0f), kFrameDim);
    c.fillRect(x0 + 4, y0 + 1, x1 - 4, y0 + 2, kPlateLift, 0.6f);
}

// A menu that the widget writes at the left of its area: an underline and a
// chevron mark it as something to open.
void drawMenuField(Canvas& c, int x, int y, int width, bool chevron = true)
{
    c.fillRect(static_cast<float>(x), static_cast<float>(y + 20), static_cast<float>(x + width - 2),
               static_cast<float>(y + 21), kFrameDim);
    if (chevron)
        drawChevron(c, static_cast<float>(x + width - 7), static_cast<float>(y + 11), kTextDim);
}

// A caption beside a control of the panel, its capitals centred on the
// control's text (the widget writes 9-pixel capitals 8 rows down).
void drawPanelCaption(Canvas& c, const char* text, int right, int controlTop)
{
    Face::caption().drawRight(c, text, right, controlTop + 9, kTextDim);
}

void drawPanel(Canvas& c)
{
    drawPlate(c, 8, 34, kWidth - 8, 126);
    // Sliders: caption and the groove the handle travels in (its centre
    // runs from 7 to 155 pixels into the slider).
    const char* const sliders[3] = {"Aliasing", "Distortion", "DelaySmooth"};
    for (int i = 0; i < 3; ++i) {
        const int y = kSliderY[i];
        Face::caption().drawRight(c, sliders[i], kSliderX - 8, y + 8, kTextDim);
        const float cy = static_cast<float>(y) + 11.5f;
        c.roundRect(kSliderX + 5.0f, cy - 2.0f, kSliderX + 158.0f, cy + 2.0f, 2.0f, kWell);
        c.fillRect(kSliderX + 6.0f, cy + 2.0f, kSliderX + 157.0f, cy + 3.0f, kPlateLift, 0.8f);
    }
    // Routing: the topology strip draws its own field.
    const char* const routing[3] = {"Topology", "Gain Stage", "FX Mix"};
    for (int i = 0; i < 3; ++i) {
        drawPanelCaption(c, routing[i], kPanelMenuX - 10, kPanelMenuY[i]);
        if (i > 0)
            drawMenuField(c, kPanelMenuX, kPanelMenuY[i], kPanelMenuWidth);
    }
    // Preset sequencer.
    const char* const sequence[3] = {"Preset Sequence", "Sequence Rate", "Sequence Random"};
    for (int i = 0; i < 3; ++i) {
        drawPanelCaption(c, sequence[i], kSequenceX - 10, kPanelMenuY[i]);
        if (i == 1) {
            // The two narrow menus read as one setting ("1/4" "Dotted"):
            // one chevron, after the second, so that the first's longest
            // entry ("16 bars") keeps clear of it.
            drawMenuField(c, kSequenceX, kPanelMenuY[i], kSequenceRateWidth - 4, false);
            drawMenuField(c, kSequenceDotX, kPanelMenuY[i], kSequenceRateWidth);
        } else {
            drawMenuField(c, kSequenceX, kPanelMenuY[i], kSequenceWidth);
        }
    }
    // Dividers between the three groups.
    for (float x : {290.5f, 478.5f})
        c.line(x, 44, x, 116, 1.0f, kFrameDim);
}

void drawMainSection(Canvas& c)
{
    drawPlate(c, 8, kMainTop, kWidth - 8, 348);
    // The three menu strips hang from the plate's top edge as dark tabs (the
    // strips' closed rows are cut from here).
    for (const int* strip : kStripChips)
        drawTab(c, strip[0], kMainTop, strip[1], kWell, 0.85f);
    // Knob columns: caption, seat, value field.
    for (int k = 0; k < kColumns; ++k) {
        Face::caption().drawCentred(c, kKnobCaptions[k], knobCentreX(k), kMainTop + 19, kText);
        drawKnobSeat(c, knobLeft(k), kKnobTop);
        drawWell(c, static_cast<float>(cellLeft(k)), kValueTop, cellLeft(k) + kCellWidth,
                 kValueTop + kCellHeight);
    }
    // Modulation matrix: sources down the left, one row of amounts each,
    // under the destinations' knobs.
    c.fillRect(cellLeft(0), 241, cellLeft(kColumns - 1) + kCellWidth, 242, kFrameDim);
    for (int r = 0; r < kMatrixRows; ++r) {
        Face::caption().drawCentred(c, kSourceCaptions[r], kSelectorX + kSelectorWidth / 2.0f,
                                    tabTop(r) + 7, kText);
        for (int k = 0; k < kColumns; ++k)
            drawWell(c, static_cast<float>(cellLeft(k)), static_cast<float>(matrixTop(r)),
                     cellLeft(k) + kCellWidth, matrixTop(r) + kCellHeight);
    }
}

void drawModSection(Canvas& c)
{
    // The title strip sits on a hairline that runs across the section.
    const float y = kModTop + 6;
    c.fillRect(16, y, kTitleX, y + 1, kFrameDim);
    c.fillRect(kTitleX + kTitleWidth, y, kWidth - 16, y + 1, kFrameDim);
    drawPlate(c, 8, 371, kWidth - 8, 667);
    // The graph's backdrop in a frame.
    c.paint(Coverage::frame(kGraphX - 1.0f, kGraphY - 1.0f, kGraphX + kGraphWidth + 1.0f,
                            kGraphY + kGraphHeight + 1.0f, 0.0f, 1.0f),
            kFrameDim);
    c.verticalGradient(kGraphX, kGraphY, kGraphX + kGraphWidth, kGraphY + kGraphHeight,
                       mix(kWell, kWindow, 0.2f), kWell);
}

// The settings page: a piece of the plate with the captions and fields.
Canvas makePage(const Canvas& background)
{
    return background.crop(kPageX, kPageY, kPageWidth, kPageHeight, true);
}

void drawPageField(Canvas& c, const char* caption, int y, bool menu)
{
    Face::caption().drawRight(c, caption, kFieldX - 12, y + 3, kTextDim);
    drawWell(c, kFieldX - 6.0f, static_cast<float>(y), kFieldX + kFieldWidth + 2.0f,
             static_cast<float>(y + kFieldHeight));
    if (menu)
        drawChevron(c, kFieldX + kFieldWidth + 7.0f, y + 5.5f, kTextDim);
}

}  // namespace

void drawTopBar(Canvas& c, int x0, int x1)
{
    c.verticalGradient(x0, 0, x1, kTopBar - 1, kBarTop, kBarBottom);
    c.fillRect(static_cast<float>(x0), 0, static_cast<float>(x1), 1, kPlateLift, 0.5f);
    c.fillRect(static_cast<float>(x0), kTopBar - 1, static_cast<float>(x1), kTopBar, kBarEdge);
}

Canvas makeBackground()
{
    Canvas c(kWidth, kHeight, true);
    c.fillRect(0, 0, kWidth, kHeight, kWindow);
    drawTopBar(c, 0, kWidth);
    for (int i = 0; i < 4; ++i)
        c.fillRect(0, static_cast<float>(kTopBar + i), kWidth, static_cast<float>(kTopBar + i + 1),
                   kShadow, 0.32f - 0.08f * i);
    drawPanel(c);
    drawMainSection(c);
    drawModSection(c);
    return c;
}

Canvas makeCompactBackground(const Canvas& background)
{
    Canvas c(kWidth, kCompactHeight, true);
    c.copy(background, 0, 0, kWidth, kBandTop, 0, 0);
    c.copy(background, 0, kBandTop + kBandHeight, kWidth, kCompactHeight - kBandTop, 0, kBandTop);
    return c;
}

Canvas makeLfoPage(const Canvas& background)
{
    Canvas c = makePage(background);
    drawHeading(c, "OSCILLATOR", 16, 26, kPageWidth - 16);
    const char* const captions[9] = {"Shape", "Synch",       "Trip",        "Swing", "Smooth",
                                     "Phase", "Subdivide X", "Subdivide Y", "Snap"};
    const bool menus[9] = {true, true, true, false, false, false, true, true, true};
    for (int i = 0; i < 9; ++i)
        drawPageField(c, captions[i], kLfoFieldY[i], menus[i]);
    drawHeading(c, "SHAPE EDITOR", 16, 168, kPageWidth - 16);
    return c;
}

Canvas makeEnvelopePage(const Canvas& background)
{
    Canvas c = makePage(background);
    drawHeading(c, "FOLLOWER", 16, 60, kPageWidth - 16);
    const char* const captions[6] = {"Env Source",  "Env LPF",    "Env Attack",
                                     "Env Release", "Env Thresh", "Env Scale"};
    for (int i = 0; i < 6; ++i)
        drawPageField(c, captions[i], kEnvFieldY[i], i == 0);
    return c;
}

Canvas makeTitle(const std::string& title)
{
    Canvas c(kTitleWidth, kTitleHeight, false);
    // The shown page's name in gold, like the lit tab that chose it.
    const int w = Face::caption().measure(title, 2);
    const int x = (kTitleWidth - w) / 2;
    Face::caption().draw(c, title, x, 3, kAccent, 1.0f, 2);
    c.fillRect(0, 6, static_cast<float>(x - 7), 7, kFrameDim);
    c.fillRect(static_cast<float>(x + w + 7), 6, kTitleWidth, 7, kFrameDim);
    return c;
}

Canvas makeTopBarTile()
{
    Canvas c(1, kTopBar, true);
    drawTopBar(c, 0, 1);
    return c;
}

// The product's name in a drawn geometric lowercase: round bowls on a
// 9-pixel x-height, ascenders of 13, one stroke weight, after a gold crescent.
Coverage wordmark(float x)
{
    const float w = 1.8f;                       // stroke
    const float top = 9.4f, base = 16.6f;       // x-height and baseline (stroke centres)
    const float rise = 4.9f;                    // ascender top
    const float r = (base - top) / 2, cy = (base + top) / 2;
    const float gap = 2.4f;
    Coverage c;
    auto stem = [&](float x0, float y0, float y1) { c.unite(Coverage::segment(x0, y0, x0, y1, w)); };
    auto bowl = [&](float left, float from, float to) {
        c.unite(Coverage::arc(left + r, cy, r, from, to, w));
    };
    // v
    c.unite(Coverage::segment(x, top, x + 3.5f, base, w));
    c.unite(Coverage::segment(x + 3.5f, base, x + 7.0f, top, w));
    x += 7.0f + w + gap;
    // i
    stem(x, top, base);
    c.unite(Coverage::disc(x, 5.7f, 1.2f));
    x += w + gap;
    // b
    stem(x, rise, base);
    bowl(x, 0, 360);
    x += 2 * r + w + gap;
    // r
    stem(x, top, base);
    bowl(x, 180, 70);
    x += r * 1.34f + w + gap * 0.65f;  // the open side needs less room
    // o
    bowl(x, 0, 360);
    x += 2 * r + w + gap;
    // l
    stem(x, rise, base);
    x += w + gap;
    // u
    stem(x, top, cy);
    bowl(x, 180, 360);
    stem(x + 2 * r, top, base);
    x += 2 * r + w + gap;
    // n
    stem(x, top, base);
    bowl(x, 180, 0);
    stem(x + 2 * r, cy, base);
    x += 2 * r + w + gap;
    // e
    c.unite(Coverage::segment(x, cy, x + 2 * r, cy, w));
    bowl(x, 0, 315);
    return c;
}

Canvas makeLogo()
{
    Canvas c(kLogoWidth, kTopBar, true);
    drawTopBar(c, 0, kLogoWidth);
    Coverage moon = Coverage::disc(17.0f, 12.0f, 6.0f);
    moon.subtract(Coverage::disc(19.8f, 10.2f, 5.0f));
    c.paint(moon, kAccent);
    c.paint(wordmark(31.0f), kText);
    Face::caption().draw(c, "Tarnwick", 122, 11, kTextDim);
    return c;
}

}  // namespace art
