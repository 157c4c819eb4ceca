/*
 * Gives controls the storage, highlight state and cursor handling they share, and leaves drawing
 * the contents to subclasses. nControl owns two pixel buffers of one size from construction to
 * destruction. The highlight setters store state that drawHighlight reads later. Cursor requests
 * go through showMouse, whose cursorHidden flag decides whether a request changes anything.
 */
#include "editor_toolkit/WidgetBase.h"

#include <windows.h>

#include <cstring>

#include "editor_toolkit/CDIB.h"

using namespace VSTGUI;

// --- nControl --------------------------------------------------------------------------------

nControl::nControl(CControlListener* listener, const CRect& size, long tag)
    : CControl(size, listener, tag, nullptr),
      viewRect{size.left, size.top, size.right, size.bottom},
      width(size.right - size.left),
      height(size.bottom - size.top)
{
    backgroundBuffer = new CDIB(width, height);
    workBuffer = new CDIB(width, height);
    stride = backgroundBuffer->stride;
    // The fill is skipped when there are no pixels or no rows; a negative height would turn into a
    // huge size_t count.
    if (backgroundBuffer->pixels && height > 0)
        std::memset(backgroundBuffer->pixels, 0, static_cast<size_t>(stride) * height);
}

nControl::~nControl()
{
    delete workBuffer;
    delete backgroundBuffer;
}

// --- CHighlightControl -----------------------------------------------------------------------

void CHighlightControl::setHighlight(int16_t on, CColor colour)
{
    highlightOn = on;
    highlightColour = colour;
}

void CHighlightControl::setSecondaryHighlight(int16_t on, CColor colour)
{
    secondaryOn = on;
    secondaryColour = colour;
}

namespace {

// Closed outline through four corners, each line leaving out its end point so
// that the next one starts there. The context adds its drawing offset to every
// point itself, so the corners go in as the view rectangle gives them.
void outline(CDrawContext* context, CCoord left, CCoord top, CCoord right, CCoord bottom)
{
    context->moveTo(CPoint(left, top));
    context->lineTo(CPoint(right, top));
    context->lineTo(CPoint(right, bottom));
    context->lineTo(CPoint(left, bottom));
    context->lineTo(CPoint(left, top));
}

}  // namespace

void CHighlightControl::drawHighlight(CDrawContext* context, const CRect& rect)
{
    if (highlightOn)
    {
        context->setFrameColor(highlightColour);
        // For a rect of 10, 20, 50, 40 the lines run through (10, 20), (48, 20), (48, 38) and (10,
        // 38). The secondary highlight covers this outline in its own colour and adds one from
        // (11, 21) to (47, 37).
        outline(context, rect.left, rect.top, rect.right - 2, rect.bottom - 2);
    }
    if (secondaryOn)
    {
        context->setFrameColor(secondaryColour);
        outline(context, rect.left, rect.top, rect.right - 2, rect.bottom - 2);
        outline(context, rect.left + 1, rect.top + 1, rect.right - 3, rect.bottom - 3);
    }
}

// --- nControlMouse ---------------------------------------------------------------------------

void nControlMouse::setHideMouse(bool enable)
{
    enabled = enable;
}

void nControlMouse::showMouse(bool show, bool keepPosition)
{
    if (!enabled)
        return;
    if (!show && !cursorHidden)
    {
        // The position is saved before the cursor goes and restored before it comes back, so the
        // cursor reappears at its place without a visible jump.
        if (keepPosition)
            saveMousePosition();
        showCursor(false);
        cursorHidden = true;
    }
    else if (show && cursorHidden)
    {
        if (keepPosition)
            restoreMousePosition();
        showCursor(true);
        cursorHidden = false;
    }
}

void nControlMouse::saveMousePosition()
{
    POINT position = {0, 0};
    GetCursorPos(&position);
    savedPosition[0] = static_cast<int32_t>(position.x);
    savedPosition[1] = static_cast<int32_t>(position.y);
}

void nControlMouse::restoreMousePosition()
{
    SetCursorPos(savedPosition[0], savedPosition[1]);
}

void nControlMouse::showCursor(bool show)
{
    // ShowCursor raises or lowers a display count by one on each call, so a direct call must be
    // matched by its opposite.
    ShowCursor(show ? TRUE : FALSE);
}

void nControlMouse::offsetMousePosition(float dx, float dy)
{
    // The fraction is lost on each call: 10 moved by 2.7 gives 12, and moving that by 0.5 leaves
    // 12.
    savedPosition[0] = static_cast<int32_t>(static_cast<float>(savedPosition[0]) + dx);
    savedPosition[1] = static_cast<int32_t>(static_cast<float>(savedPosition[1]) + dy);
}
