// The images of the controls: menu strips, buttons of the top bar, the small
// toggles of the engine page, the selector plate, the preset box and the
// setup window.
//
// States: a quiet state is neutral on neutral; a lit state carries the gold
// accent; a hovered or open state is the quiet one lifted a step. Menu
// strips that sit on the background are cut from it, so that their closed
// rows are the background itself with the entry written on it.

#include <cmath>
#include <functional>
#include <vector>

#include "tools/artgen/Geometry.h"
#include "tools/artgen/Parts.h"

namespace art {

using namespace geometry;
using namespace palette;

namespace {

std::vector<std::string> split(const std::string& entries)
{
    std::vector<std::string> out;
    std::string::size_type start = 0;
    for (;;) {
        const auto bar = entries.find('\n', start);
        out.push_back(entries.substr(start, bar - start));
        if (bar == std::string::npos)
            return out;
        start = bar + 1;
    }
}

// A menu strip of the engine's header band: two columns (closed, open or
// hovered) of `rows` rows of 11 pixels; the closed rows are the band itself.
Canvas makeHeaderStrip(const Canvas& background, int x, int width, const std::string& entries,
                       int rows)
{
    const std::vector<std::string> names = split(entries);
    Canvas s(2 * width, rows * kStripRow, true);
    for (int row = 0; row < rows; ++row) {
        const int y = row * kStripRow;
        const bool entry = row < static_cast<int>(names.size());
        for (int column = 0; column < 2; ++column) {
            const int left = column * width;
            const bool open = column == 1;
            s.copy(background, x, kMainTop, width, kStripRow, left, y);
            if (open)
                drawTab(s, left, y, width, kPlateLift);
            if (!entry)
                continue;
            const std::string& name = names[static_cast<size_t>(row)];
            Face::caption().draw(s, name, left + 5, y + 2, open ? kAccent : kText);
            drawChevron(s, left + 5.0f + Face::caption().measure(name) + 5.0f, y + 5.0f,
                        open ? kAccent : kTextDim);
        }
    }
    return s;
}

// The topology strip: four rows of 24 pixels, one column, written like the
// menus below it (entry at the left, underline, chevron), on a clear ground.
Canvas makeTopologyStrip()
{
    const std::vector<std::string> names = split(
        "Delay (FB), Filter\nDelay, Filter (FB)\nFilter, Delay (FB)\nDelay (FB) | Filter");
    Canvas s(kPanelMenuWidth, 4 * 24, false);
    for (int row = 0; row < 4; ++row) {
        const int y = row * 24;
        Face::caption().draw(s, names[static_cast<size_t>(row)], 0, y + 9, kWhite);
        s.fillRect(0, y + 20.0f, kPanelMenuWidth - 2.0f, y + 21.0f, kFrameDim);
        drawChevron(s, kPanelMenuWidth - 7.0f, y + 11.0f, kTextDim);
    }
    return s;
}

// --- top bar ----------------------------------------------------------------------------

using Icon = std::function<void(Canvas&, int top, Colour)>;

// One button of the top bar: two images of 25 rows. A press (kick buttons)
// sinks the plate; a lit toggle turns its label gold over a gold bar.
Canvas makeBarButton(int width, bool toggle, const std::string& label, const Icon& icon,
                     bool opaque = true)
{
    Canvas b(width, 2 * kTopBar, opaque);
    for (int image = 0; image < 2; ++image) {
        const int top = image * kTopBar;
        Canvas bar(width, kTopBar, true);
        drawTopBar(bar, 0, width);
        b.copy(bar, 0, 0, width, kTopBar, 0, top);
        const bool lit = image == 1;
        Colour ink = kTextDim;
        if (lit && !toggle) {
            b.fillRect(1, top + 1.0f, width + 0.0f, top + kTopBar - 1.0f, kWell, 0.7f);
            b.fillRect(1, top + 1.0f, width + 0.0f, top + 2.0f, kShadow, 0.6f);
            ink = kText;
        }
        if (lit && toggle)
            ink = kAccent;
        // A divider on the left edge parts the buttons.
        b.fillRect(0, top + 3.0f, 1, top + kTopBar - 4.0f, kBarEdge, 0.9f);
        if (icon) {
            icon(b, top, ink);
        } else {
            Face::caption().drawCentred(b, label, (width + 1) / 2.0f, top + 9, ink);
        }
        if (lit && toggle) {
            const float w = icon ? 11.0f : Face::caption().measure(label) + 4.0f;
            const float x = (width + 1 - w) / 2.0f;
            b.roundRect(x, top + 20.0f, x + w, top + 22.0f, 1.0f, kAccent);
        }
    }
    return b;
}

void undoIcon(Canvas& c, int top, Colour ink, bool mirrored, int width)
{
    auto X = [&](float x) { return mirrored ? width + 1 - x : x; };
    const float y = static_cast<float>(top);
    // A hook: out to the right, round and back, with the head on the upper arm.
    c.stroke(X(9.5f), y + 9.5f, X(15.0f), y + 9.5f, 1.6f, ink);
    const float cx = 15.0f, cy = y + 12.75f, r = 3.25f;
    float px = X(cx), py = cy - r;
    for (int i = 1; i <= 12; ++i) {
        const float a = -1.5707963f + 3.1415926f * i / 12;
        const float qx = X(cx + r * std::cos(a)), qy = cy + r * std::sin(a);
        c.stroke(px, py, qx, qy, 1.6f, ink);
        px = qx;
        py = qy;
    }
    c.stroke(X(15.0f), y + 16.0f, X(11.0f), y + 16.0f, 1.6f, ink);
    c.paint(Coverage::polygon({{X(6.5f), y + 9.5f}, {X(10.5f), y + 6.0f}, {X(10.5f), y + 13.0f}}),
            ink);
}

void powerIcon(Canvas& c, int top, Colour ink)
{
    const float cx = 14.0f, cy = top + 13.0f, r = 5.0f;
    float px = 0, py = 0;
    for (int i = 0; i <= 20; ++i) {
        const float a = 0.75f + (6.2831853f - 1.5f) * i / 20;  // clockwise from the top's right
        const float qx = cx + r * std::sin(a), qy = cy - r * std::cos(a);
        if (i > 0)
            c.stroke(px, py, qx, qy, 1.6f, ink);
        px = qx;
        py = qy;
    }
    c.stroke(cx, cy - 7.0f, cx, cy - 1.5f, 1.6f, ink);
}

Canvas makeStereoMenu()
{
    const char* const names[3] = {"Stereo", "L+R", "M+S"};
    const int w = 39;
    Canvas m(2 * w, 3 * kTopBar, true);
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 2; ++column) {
            const int x = column * w, y = row * kTopBar;
            Canvas bar(w, kTopBar, true);
            drawTopBar(bar, 0, w);
            m.copy(bar, 0, 0, w, kTopBar, x, y);
            const bool open = column == 1;
            if (open)
                m.fillRect(x + 1.0f, y + 1.0f, x + w + 0.0f, y + kTopBar - 1.0f, kPlateLift, 0.9f);
            m.fillRect(x + 0.0f, y + 3.0f, x + 1.0f, y + kTopBar - 4.0f, kBarEdge, 0.9f);
            // The entry with its chevron under it ("Stereo" leaves no room beside).
            Face::caption().drawCentred(m, names[row], x + (w + 1) / 2.0f, y + 7,
                                        open ? kAccent : kText);
            drawChevron(m, x + (w + 1) / 2.0f - 2.5f, y + 16.0f, open ? kAccent : kTextDim);
        }
    return m;
}

// --- engine page ------------------------------------------------------------------------

// A round toggle of the engine page: two images, the icon quiet or lit.
Canvas makeRoundToggle(int width, int imageHeight, const std::function<void(Canvas&, int, Colour)>& icon)
{
    Canvas t(width, 2 * imageHeight, false);
    for (int image = 0; image < 2; ++image) {
        const int top = image * imageHeight;
        const bool lit = image == 1;
        t.roundRect(0, top + 0.0f, width + 0.0f, top + imageHeight + 0.0f, 3.0f,
                    lit ? kAccentDeep : kWell);
        t.paint(Coverage::frame(0, top + 0.0f, width + 0.0f, top + imageHeight + 0.0f, 3.0f, 1.0f),
                lit ? kAccent : kFrameDim, lit ? 0.8f : 1.0f);
        icon(t, top, lit ? kAccent : kTextDim);
    }
    return t;
}

void noteIcon(Canvas& c, int top, Colour ink)
{
    const float y = static_cast<float>(top);
    c.paint(Coverage::polygon(circlePoints(4.3f, y + 7.4f, 1.7f, 24)), ink);
    c.line(5.55f, y + 7.4f, 5.55f, y + 2.2f, 1.0f, ink);
    c.line(5.6f, y + 2.5f, 7.8f, y + 4.6f, 1.1f, ink);
}

void lockIcon(Canvas& c, int top, Colour ink)
{
    const float y = static_cast<float>(top);
    c.paint(Coverage::frame(3.2f, y + 2.0f, 7.8f, y + 8.0f, 2.2f, 1.1f), ink);
    c.roundRect(2.5f, y + 5.5f, 8.5f, y + 10.0f, 0.8f, ink);
}

// A button with two images `imageHeight` rows apart, of which the view shows
// the first `shown` rows: the quiet one and the pressed one (kick buttons).
Canvas makePressButton(int width, int height, int imageHeight, int shown, float radius,
                       const std::function<void(Canvas&, int, Colour)>& icon, bool plate)
{
    Canvas b(width, height, false);
    for (int image = 0; image < 2; ++image) {
        const int top = image * imageHeight;
        const bool pressed = image == 1;
        if (plate || pressed) {
            b.roundRect(0, top + 0.0f, width + 0.0f, top + shown + 0.0f, radius,
                        pressed ? kWell : kPlateLift);
            b.paint(Coverage::frame(0, top + 0.0f, width + 0.0f, top + shown + 0.0f, radius, 1.0f),
                    pressed ? kFrame : kFrameDim);
        }
        icon(b, top, pressed ? kAccent : kTextDim);
    }
    return b;
}

Canvas makeEngineLabels(const char* first, const char* second)
{
    Canvas c(35, 34, false);
    Face::caption().drawCentred(c, first, 18.5f, 1, kText);
    Face::caption().drawCentred(c, second, 18.5f, 26, kText);
    return c;
}

Canvas makeSelectorPlate()
{
    Canvas c(kSelectorWidth, kSelectorHeight, false);
    c.roundRect(0, 0, kSelectorWidth, kSelectorHeight, 3.0f, kAccent, 0.13f);
    c.paint(Coverage::frame(0, 0, kSelectorWidth, kSelectorHeight, 3.0f, 1.0f), kAccent, 0.6f);
    return c;
}

Canvas makeSliderHandle()
{
    Canvas h(15, 23, false);
    h.roundRect(0.5f, 1.5f, 14.5f, 23.0f, 2.5f, kShadow, 0.45f);
    const Coverage body = Coverage::roundRect(0.5f, 0.5f, 14.5f, 21.5f, 2.5f);
    h.paintGradient(body, {118, 125, 137}, {72, 78, 88}, 0.5f, 21.5f);
    h.paint(Coverage::frame(0.5f, 0.5f, 14.5f, 21.5f, 2.5f, 1.0f), kShadow, 0.55f);
    h.fillRect(6.5f, 4.0f, 8.5f, 18.0f, kAccent);
    return h;
}

// --- preset box -------------------------------------------------------------------------

Canvas makePresetBox()
{
    Canvas b(kPresetBoxWidth, kPresetBoxHeight, false);
    // A drawer hanging from the top bar: square top, round bottom corners,
    // a soft shadow under it.
    for (int i = 0; i < 3; ++i)
        b.roundRect(1.0f + i, -6.0f, kPresetBoxWidth - 1.0f - i, 28.0f + i, 5.0f, kShadow,
                    0.22f - 0.06f * i);
    const Coverage body = Coverage::roundRect(0, -6.0f, kPresetBoxWidth, 27.0f, 5.0f);
    b.paintGradient(body, kBarBottom, kPlate, 0.0f, 27.0f);
    b.paint(Coverage::frame(0, -6.0f, kPresetBoxWidth, 27.0f, 5.0f, 1.0f), kFrame);
    return b;
}

Canvas makePresetName()
{
    Canvas n(172, 18, false);
    n.roundRect(0, 0, 172, 18, 3.0f, kWell);
    n.paint(Coverage::frame(0, 0, 172, 18, 3.0f, 1.0f), kFrameDim);
    return n;
}

void arrowIcon(Canvas& c, int top, Colour ink, bool right)
{
    const float y = static_cast<float>(top);
    const float tip = right ? 9.5f : 3.5f, back = right ? 4.5f : 8.5f;
    c.paint(Coverage::polygon({{tip, y + 7.0f}, {back, y + 3.0f}, {back, y + 11.0f}}), ink);
}

void diskIcon(Canvas& c, int top, Colour ink)
{
    const float y = static_cast<float>(top);
    c.paint(Coverage::frame(7.5f, y + 2.5f, 16.5f, y + 13.5f, 1.5f, 1.2f), ink);
    c.fillRect(9.5f, y + 2.5f, 14.5f, y + 6.0f, ink);
    c.fillRect(10.0f, y + 9.0f, 14.0f, y + 13.5f, ink, 0.6f);
}

void folderIcon(Canvas& c, int top, Colour ink)
{
    const float y = static_cast<float>(top);
    c.roundRect(6.5f, y + 3.0f, 11.5f, y + 6.0f, 1.0f, ink);
    c.paint(Coverage::frame(6.5f, y + 5.0f, 17.5f, y + 13.5f, 1.5f, 1.2f), ink);
}

Canvas makeBankSwitch()
{
    Canvas s(66, 14, false);
    for (int row = 0; row < 2; ++row)
        for (int column = 0; column < 2; ++column) {
            const float x = column * 33.0f, y = row * 7.0f;
            const bool on = row == 1, hover = column == 1;
            Colour plate = on ? kAccentDeep : kWell;
            if (hover)
                plate = mix(plate, on ? kAccent : kFrame, 0.3f);
            s.roundRect(x, y, x + 33, y + 7, 3.5f, plate);
            Face::tiny().drawCentred(s, on ? "BANK" : "PRESET", x + 16.5f, static_cast<int>(y) + 1,
                                     on ? kAccent : (hover ? kText : kTextDim));
        }
    return s;
}

// --- setup ------------------------------------------------------------------------------

Canvas makeSetupFrame()
{
    Canvas f(kSetupWidth, kSetupHeight, false);
    f.roundRect(0, 0, kSetupWidth, kSetupHeight, 6.0f, kPlate);
    // Title bar.
    Coverage bar = Coverage::roundRect(0, 0, kSetupWidth, 40, 6.0f);
    bar.subtract(Coverage::roundRect(0, 29, kSetupWidth, 40, 0));
    f.paintGradient(bar, kBarTop, kBarBottom, 0, 28);
    f.fillRect(1, 28, kSetupWidth - 1.0f, 29, kBarEdge);
    f.paint(Coverage::frame(0, 0, kSetupWidth, kSetupHeight, 6.0f, 1.0f), kFrame);
    Face::caption().draw(f, "SETUP", 16, 11, kText, 1.0f, 2);
    // Close glyph in the corner the layout keeps for it.
    const float cx = 481.0f, cy = 14.5f;
    f.stroke(cx - 4, cy - 4, cx + 4, cy + 4, 1.6f, kTextDim);
    f.stroke(cx - 4, cy + 4, cx + 4, cy - 4, 1.6f, kTextDim);
    return f;
}

Canvas makeOverlay()
{
    Canvas o(kWidth, kHeight - kTopBar, false);
    o.fillRect(0, 0, kWidth, kHeight - kTopBar, kShadow, 0.62f);
    return o;
}

}  // namespace

void addControls(Artwork& a, const Canvas& background)
{
    a.emplace(600, makeHeaderStrip(background, kModeMenuX, kModeMenuWidth,
                                   "Sync Fwd New\nSync Rev New\nSync Fwd Old\nSync Rev Old\n"
                                   "Async Fwd\nAsync Rev\nAsync Fwd Geo\nAsync Rev Geo\n"
                                   "SemiSynch Fwd\nSemiSynch Rev",
                                   10));
    a.emplace(601, makeHeaderStrip(background, kDelayModeMenuX, kDelayModeMenuWidth,
                                   "Bit\nCrunchy\nModern", 3));
    a.emplace(602, makeHeaderStrip(background, kFilterMenuX, kFilterMenuWidth,
                                   "12dB LPF\n24dB LPF\n48dB LPF\n12dB HPF\n24dB HPF\n48dB HPF\n"
                                   "12dB BPF\n24dB BPF\n12dB Notch",
                                   11));
    a.emplace(603, makeTopologyStrip());

    const Icon none;
    a.emplace(807, makeBarButton(41, false, "Flat", none));
    a.emplace(806, makeBarButton(26, false, "", [](Canvas& c, int top, Colour ink) {
                  undoIcon(c, top, ink, false, 26);
              }));
    a.emplace(805, makeBarButton(26, false, "", [](Canvas& c, int top, Colour ink) {
                  undoIcon(c, top, ink, true, 26);
              }));
    a.emplace(802, makeStereoMenu());
    a.emplace(801, makeBarButton(49, true, "Panel", none));
    a.emplace(810, makeBarButton(53, true, "Presets", none, false));
    a.emplace(808, makeBarButton(49, false, "Setup", none));
    a.emplace(804, makeBarButton(27, true, "", powerIcon));

    a.emplace(503, makeRoundToggle(11, 11, noteIcon));
    a.emplace(504, makeRoundToggle(11, 12, lockIcon));
    a.emplace(703, makePressButton(7, 14, 7, 7, 1.5f,
                                   [](Canvas& c, int top, Colour ink) {
                                       c.paint(Coverage::polygon({{1.0f, top + 2.0f},
                                                                  {6.0f, top + 2.0f},
                                                                  {3.5f, top + 5.5f}}),
                                               ink);
                                   },
                                   false));
    a.emplace(704, makePressButton(7, 14, 7, 7, 1.5f,
                                   [](Canvas& c, int top, Colour ink) {
                                       c.paint(Coverage::polygon({{1.0f, top + 5.0f},
                                                                  {6.0f, top + 5.0f},
                                                                  {3.5f, top + 1.5f}}),
                                               ink);
                                   },
                                   false));
    a.emplace(306, makeSelectorPlate());
    a.emplace(311, makeEngineLabels("Left", "Right"));
    a.emplace(312, makeEngineLabels("Mid", "Side"));
    a.emplace(402, makeSliderHandle());

    a.emplace(211, makePresetBox());
    a.emplace(212, makeBankSwitch());
    a.emplace(506, makePresetName());
    a.emplace(505, makePressButton(13, 28, 14, 14, 2.0f,
                                   [](Canvas& c, int top, Colour ink) { arrowIcon(c, top, ink, false); },
                                   false));
    a.emplace(507, makePressButton(13, 28, 14, 14, 2.0f,
                                   [](Canvas& c, int top, Colour ink) { arrowIcon(c, top, ink, true); },
                                   false));
    // Save and load: images 27 rows apart, of which the button shows 16.
    a.emplace(501, makePressButton(24, 54, 27, 16, 2.5f, diskIcon, false));
    a.emplace(502, makePressButton(24, 54, 27, 16, 2.5f, folderIcon, false));
    // Kept in the module for layouts that name it; no element of ours does.
    a.emplace(500, Canvas(31, 60, false));

    a.emplace(400, makeSetupFrame());
    a.emplace(401, makeOverlay());
}

}  // namespace art
