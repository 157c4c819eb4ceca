/*
 * Draws small interface details onto a canvas and assembles the numbered set of images.
 * makeArtwork builds the main background first, hands it to the functions that make the compact
 * background and the pages, and stores it last.
 */
#include "tools/artgen/Artwork.h"

#include "tools/artgen/Parts.h"

namespace art {

using namespace palette;

void drawChevron(Canvas& canvas, float x, float y, Colour colour, float opacity)
{
    canvas.paint(Coverage::polygon({{x, y}, {x + 5.0f, y}, {x + 2.5f, y + 3.0f}}), colour, opacity);
}

void drawTab(Canvas& canvas, int x, int y, int width, Colour colour, float opacity)
{
    // The shape spans y - 4 to y + 11, and the cut removes all up to y + 1. That leaves a band 10
    // high whose corners are round only at the y + 11 side.
    Coverage tab = Coverage::roundRect(x + 0.0f, y - 4.0f, x + width + 0.0f, y + 11.0f, 2.5f);
    tab.subtract(Coverage::roundRect(x - 1.0f, y - 5.0f, x + width + 1.0f, y + 1.0f, 0));
    canvas.paint(tab, colour, opacity);
}

void drawWell(Canvas& canvas, float x0, float y0, float x1, float y1)
{
    canvas.roundRect(x0, y0, x1, y1, 2.0f, kWell);
    // Inset by 2, the corner radius, to stay on the straight part of the edge.
    canvas.fillRect(x0 + 2, y0, x1 - 2, y0 + 1, kShadow, 0.5f);
    canvas.fillRect(x0 + 2, y1, x1 - 2, y1 + 1, kPlateLift, 0.7f);
}

void drawHeading(Canvas& canvas, const std::string& text, int x, int y, int lineEnd)
{
    Face::caption().draw(canvas, text, x, y, kTextDim, 1.0f, 1);
    // Measured with the same final argument as the draw call, so the line starts 6 past the text.
    const int end = x + Face::caption().measure(text, 1) + 6;
    canvas.fillRect(static_cast<float>(end), y + 3.0f, static_cast<float>(lineEnd), y + 4.0f,
                    kFrameDim);
}

Artwork makeArtwork()
{
    Artwork a;
    Canvas background = makeBackground();
    a.emplace(310, makeCompactBackground(background));
    a.emplace(301, makeLfoPage(background));
    a.emplace(307, makeEnvelopePage(background));
    a.emplace(302, makeTitle("ENVELOPE FOLLOWER"));
    a.emplace(303, makeTitle("LFO 1"));
    a.emplace(304, makeTitle("LFO 2"));
    a.emplace(305, makeTitle("LFO 3"));
    a.emplace(900, makeTopBarTile());
    a.emplace(901, makeLogo());
    a.emplace(700, makeKnobStrip());
    a.emplace(701, makeInactiveKnob());
    addControls(a, background);
    // Moved only here, since the calls above still need the canvas.
    a.emplace(300, std::move(background));
    return a;
}

}  // namespace art
