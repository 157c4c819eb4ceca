#pragma once
// The image makers of the artwork, by family, and the drawing helpers they
// share. Internal to the generator.

#include <string>

#include "tools/artgen/Artwork.h"
#include "tools/artgen/Faces.h"
#include "tools/artgen/Palette.h"

namespace art {

// Knob (Knob.cpp).
constexpr int kKnobFrames = 360;
/// The knob turned `degrees` clockwise from straight up, into a 45 x 45
/// area of the canvas whose top left corner is (0, top).
void drawKnob(Canvas& canvas, int top, float degrees, bool active);
/// What the background holds under a knob whose frame's top left corner is
/// (left, top): the cap's shadow, the modulation track and the scale.
void drawKnobSeat(Canvas& canvas, int left, int top);
Canvas makeKnobStrip();     ///< 700
Canvas makeInactiveKnob();  ///< 701

// Backgrounds (Background.cpp).
Canvas makeBackground();                                   ///< 300
Canvas makeCompactBackground(const Canvas& background);    ///< 310
Canvas makeLfoPage(const Canvas& background);              ///< 301
Canvas makeEnvelopePage(const Canvas& background);         ///< 307
Canvas makeTitle(const std::string& title);                ///< 302..305
Canvas makeTopBarTile();                                   ///< 900
Canvas makeLogo();                                         ///< 901

// Controls (Controls.cpp).
void addControls(Artwork& artwork, const Canvas& background);

// Shared helpers (Artwork.cpp).
/// A small downward chevron whose top left corner is (x, y), 5 x 3.
void drawChevron(Canvas& canvas, float x, float y, Colour colour, float opacity = 1.0f);
/// A menu tab hanging from a plate's top edge: rows y + 1 to y + 10 of the
/// 11-pixel strip row at y, square at the top, round at the bottom.
void drawTab(Canvas& canvas, int x, int y, int width, Colour colour, float opacity = 1.0f);
/// Top bar rows: the gradient, with the dark edge on row 24.
void drawTopBar(Canvas& canvas, int x0, int x1);
/// A recessed field (value texts, menus): a dark well with a soft top shade.
void drawWell(Canvas& canvas, float x0, float y0, float x1, float y1);
/// An uppercase heading with a hairline running from its end to `lineEnd`.
void drawHeading(Canvas& canvas, const std::string& text, int x, int y, int lineEnd);

}  // namespace art
