/*
 * Presses and hover change each control's value or hovered flag, and the draw methods turn that
 * state into a choice of image part. CMovieButton3 and nHoverButton pass ordinary presses on to
 * CMovieButton, while CMovieButton4 and nHover change the value themselves, between beginEdit and
 * endEdit. The listener receives the control itself, so value has to be set before valueChanged is
 * called. Hover handlers mark the view dirty, and each draw method here clears that mark once it
 * has painted.
 */
#include "editor_toolkit/Buttons.h"

#include <cstring>

using namespace VSTGUI;

// --- CMovieButton3 ---------------------------------------------------------------------------

CMovieButton3::CMovieButton3(long tag, const CRect& size, CControlListener* listener,
                             CBitmap* background)
    : CMovieButton(size, listener, tag, size.height(), background, CPoint(0, 0))
{
}

CMouseEventResult CMovieButton3::onMouseDown(CPoint& where, const long& buttons)
{
    if (buttons & kApple)
        return kMouseEventNotImplemented;  // left to the host
    return CMovieButton::onMouseDown(where, buttons);
}

// --- CMovieButton4 ---------------------------------------------------------------------------

CMouseEventResult CMovieButton4::onMouseDown(CPoint& where, const long& buttons)
{
    if (buttons & kApple)
        return kMouseEventNotImplemented;
    // Without the left button the press is declined before beginEdit, so no edit is left open.
    if (!(buttons & kLButton))
        return kMouseEventNotHandled;
    // The whole toggle is one edit, done at the press.
    beginEdit();
    // Any value other than exactly 0 counts as on: 0 becomes 1, while 1 or 0.5 becomes 0.
    value = (value == 0.0f) ? 1.0f : 0.0f;
    if (listener)
        listener->valueChanged(this);
    endEdit();
    return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
}

// The press has already closed the edit, so the release is consumed without reaching the inherited
// handler, which could otherwise act on the value again.
CMouseEventResult CMovieButton4::onMouseUp(CPoint& where, const long& buttons)
{
    return kMouseEventHandled;
}

CMouseEventResult CMovieButton4::onMouseMoved(CPoint& where, const long& buttons)
{
    return kMouseEventHandled;
}

// --- nHoverButton ----------------------------------------------------------------------------

nHoverButton::nHoverButton(long tag, const CRect& size, CControlListener* listener,
                           CBitmap* background)
    : CMovieButton(size, listener, tag, size.height(), background, CPoint(0, 0))
{
}

// The source offset combines both states: for a 20 x 10 button, off and not hovered reads from (0,
// 0), on and hovered from (20, 10).
void nHoverButton::draw(CDrawContext* context)
{
    bounceValue();
    // Columns: normal, mouse-over; rows: off, on.
    const CPoint source(hovered ? size.width() : 0, value != 0.0f ? heightOfOneImage : 0);
    if (pBackground)
    {
        if (bTransparencyEnabled)
            pBackground->drawTransparent(context, size, source);
        else
            pBackground->draw(context, size, source);
    }
    setDirty(false);
}

CMouseEventResult nHoverButton::onMouseDown(CPoint& where, const long& buttons)
{
    if (buttons & kApple)
        return kMouseEventNotImplemented;
    return CMovieButton::onMouseDown(where, buttons);
}

CMouseEventResult nHoverButton::onMouseEntered(CPoint& where, const long& buttons)
{
    hovered = true;
    setDirty(true);
    return kMouseEventHandled;
}

CMouseEventResult nHoverButton::onMouseExited(CPoint& where, const long& buttons)
{
    hovered = false;
    setDirty(true);
    return kMouseEventHandled;
}

// --- nHover ----------------------------------------------------------------------------------

nHover::nHover(const CRect& size, CControlListener* listener, long tag, CBitmap* background,
               float selectValue)
    : CControl(size, listener, tag, background), selectValue(selectValue)
{
}

// Shared by click and sticky entry. It assigns a fixed value rather than toggling, so repeating it
// leaves value the same but still notifies the listener.
void nHover::select()
{
    beginEdit();
    value = selectValue;
    if (listener)
        listener->valueChanged(this);
    endEdit();
}

void nHover::draw(CDrawContext* context)
{
    // The picture depends on hovered alone, so select() needs no repaint of its own.
    if (hovered && pBackground)
        pBackground->draw(context, size, CPoint(0, 0));
    setDirty(false);
}

CMouseEventResult nHover::onMouseDown(CPoint& where, const long& buttons)
{
    if (buttons & kLButton)
        select();
    // Every press ends here, so no click reaches a view below.
    return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
}

CMouseEventResult nHover::onMouseEntered(CPoint& where, const long& buttons)
{
    hovered = true;
    // Selection happens on entry without testing the buttons, so merely passing over the area
    // reports an edit.
    if (sticky)
        select();
    setDirty(true);
    return kMouseEventHandled;
}

CMouseEventResult nHover::onMouseExited(CPoint& where, const long& buttons)
{
    hovered = false;
    setDirty(true);
    return kMouseEventHandled;
}

bool nHover::isTypeOf(const char* className) const
{
    if (std::strcmp(className, "nHover") == 0)
        return true;
    return CControl::isTypeOf(className);
}

CView* nHover::newCopy() const
{
    // The constructor takes neither the hover state, the sticky flag nor the current value, so
    // these are carried over separately.
    auto* copy = new nHover(size, listener, tag, pBackground, selectValue);
    copy->hovered = hovered;
    copy->sticky = sticky;
    copy->value = value;
    return copy;
}

void nHover::setStickyHover(bool flag)
{
    sticky = flag;
}

// --- nTiled ----------------------------------------------------------------------------------

nTiled::nTiled(const CRect& size, long tag, CBitmap* background)
    : CControl(size, nullptr, tag, background)
{
}

void nTiled::draw(CDrawContext* context)
{
    // Without an image of some width there is nothing to repeat (a bitmap that
    // failed to load is 0 pixels wide and would never advance the loop).
    const CCoord tileWidth = pBackground ? pBackground->getWidth() : 0;
    if (tileWidth > 0)
    {
        // Tiles keep their full width: with left 10, right 100 and a 40-pixel image they start at
        // 10, 50 and 90, the last one's rectangle ending at 130.
        for (CCoord x = size.left; x < size.right; x += tileWidth)
            pBackground->draw(context, CRect(x, size.top, x + tileWidth, size.bottom), CPoint(0, 0));
    }
    setDirty(false);
}

CMouseEventResult nTiled::onMouseDown(CPoint& where, const long& buttons)
{
    return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
}

bool nTiled::isTypeOf(const char* className) const
{
    if (std::strcmp(className, "nTiled") == 0)
        return true;
    // Names of base classes match too, because the question is passed up the chain.
    return CControl::isTypeOf(className);
}

CView* nTiled::newCopy() const
{
    auto* copy = new nTiled(size, tag, pBackground);
    copy->value = value;
    return copy;
}
