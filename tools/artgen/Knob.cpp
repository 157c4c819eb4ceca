// The rotary knob: a dark cap with a lighter rim and a gold pointer, lit from
// above. The film strip turns only the pointer; the cap is round and its
// light does not turn, as with a real knob under a fixed lamp. What must not
// turn at all lives in the background under the knob (drawKnobSeat): the
// cap's shadow, the dark track that the widget's modulation ring fills, and
// the scale ticks of the 270-degree travel.

#include <cmath>

#include "tools/artgen/Parts.h"

namespace art {

namespace {

constexpr float kPi = 3.14159265358979f;

// The knob turns about (22, 21) of its 45 x 45 frame, the centre the widget
// draws its modulation ring around (radii 11.75 to 17.75).
constexpr float kCentreX = 22.0f, kCentreY = 21.0f;
constexpr float kCapRadius = 11.0f;
constexpr float kTrackInner = 12.0f, kTrackOuter = 17.5f;
constexpr float kTickInner = 19.0f, kTickOuter = 21.0f;
constexpr float kTravel = 135.0f;  // degrees each side of straight up

// The point at `radius` and `degrees` clockwise from straight up.
Point polar(float cx, float cy, float radius, float degrees)
{
    const float a = degrees * kPi / 180.0f;
    return {cx + radius * std::sin(a), cy - radius * std::cos(a)};
}

// The band between two radii from one angle to another, clockwise.
Coverage arcBand(float cx, float cy, float inner, float outer, float from, float to)
{
    std::vector<Point> p;
    const int steps = static_cast<int>(to - from);
    for (int i = 0; i <= steps; ++i)
        p.push_back(polar(cx, cy, outer, from + (to - from) * i / steps));
    for (int i = steps; i >= 0; --i)
        p.push_back(polar(cx, cy, inner, from + (to - from) * i / steps));
    return Coverage::polygon(p);
}

}  // namespace

void drawKnob(Canvas& canvas, int top, float degrees, bool active)
{
    using namespace palette;
    const float cx = kCentreX, cy = kCentreY + static_cast<float>(top);
    // A dark edge that parts the cap from the track behind it.
    canvas.paint(Coverage::disc(cx, cy, kCapRadius + 0.7f), kShadow, 0.7f);
    // The rim: lit at the top, falling off toward the bottom.
    const Colour rimTop = active ? kKnobRim : mix(kKnobRim, kPlate, 0.55f);
    const Colour rimBottom = active ? kFrameDim : mix(kFrameDim, kPlate, 0.5f);
    canvas.paintGradient(Coverage::disc(cx, cy, kCapRadius), rimTop, rimBottom, cy - kCapRadius,
                         cy + kCapRadius);
    // The face, a little darker than the rim, with the same light.
    const Colour faceTop = active ? kKnobBody : mix(kKnobBody, kPlate, 0.5f);
    const Colour faceBottom = active ? mix(kKnobBody, kWell, 0.45f) : mix(kKnobBody, kPlate, 0.7f);
    canvas.paintGradient(Coverage::disc(cx, cy, kCapRadius - 1.2f), faceTop, faceBottom,
                         cy - kCapRadius, cy + kCapRadius);
    if (!active)
        return;
    const Point inner = polar(cx, cy, 2.5f, degrees);
    const Point outer = polar(cx, cy, kCapRadius - 1.9f, degrees);
    canvas.stroke(inner.x, inner.y, outer.x, outer.y, 2.0f, kAccent);
}

void drawKnobSeat(Canvas& canvas, int left, int top)
{
    using namespace palette;
    const float cx = static_cast<float>(left) + kCentreX;
    const float cy = static_cast<float>(top) + kCentreY;
    // The cap's shadow, a little below it.
    canvas.paint(Coverage::disc(cx, cy + 1.5f, kCapRadius + 1.2f), kShadow, 0.25f);
    canvas.paint(Coverage::disc(cx, cy + 1.0f, kCapRadius + 0.6f), kShadow, 0.35f);
    // The track of the travel, which the modulation ring fills.
    canvas.paint(arcBand(cx, cy, kTrackInner, kTrackOuter, -kTravel, kTravel), kWell, 0.9f);
    // Scale: eleven ticks over the travel; the ends and the middle stand out.
    for (int i = 0; i <= 10; ++i) {
        const float degrees = -kTravel + 27.0f * i;
        const Point a = polar(cx, cy, kTickInner, degrees);
        const Point b = polar(cx, cy, kTickOuter, degrees);
        const bool marked = i == 0 || i == 5 || i == 10;
        canvas.line(a.x, a.y, b.x, b.y, marked ? 1.3f : 1.0f, marked ? kTextDim : kFrame,
                    marked ? 0.9f : 0.8f);
    }
}

Canvas makeKnobStrip()
{
    Canvas strip(45, 45 * kKnobFrames, false);
    for (int k = 0; k < kKnobFrames; ++k)
        drawKnob(strip, 45 * k, static_cast<float>(k), true);
    return strip;
}

Canvas makeInactiveKnob()
{
    Canvas knob(45, 46, false);
    drawKnob(knob, 0, 0.0f, false);
    return knob;
}

}  // namespace art
