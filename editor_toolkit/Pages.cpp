#include "editor_toolkit/Pages.h"

#include <cstring>

using namespace VSTGUI;

// --- nPage -----------------------------------------------------------------------------------

nPage::nPage(CFrame* frame, const CRect& size, CBitmap* background, int32_t tag,
             int32_t pageNumber)
    : CGViewContainer(size, frame, background, pageNumber != 0),
      iControl(tag, size),
      pageNumber(pageNumber)
{
}

nPage::~nPage() = default;

void nPage::setValue(float newValue)
{
    value = newValue;
    setHidden(newValue != static_cast<float>(pageNumber));
    setDirty(true);
}

void nPage::setDirty(const bool dirty)
{
    CGViewContainer::setDirty(dirty);
}

void nPage::setViewSize(CRect& rect, bool invalid)
{
    CGViewContainer::setViewSize(rect, invalid);
}

void nPage::setMouseableArea(const CRect& area)
{
    CGViewContainer::setMouseableArea(area);
}

void nPage::setBackground(CBitmap* background)
{
    // The new bitmap is taken before the old one is released, so setting the
    // bitmap the page already holds cannot free it on the way.
    if (background)
        background->remember();
    if (pBackground)
        pBackground->forget();
    pBackground = background;
    CGViewContainer::setDirty(true);
}

// --- nGroup ----------------------------------------------------------------------------------

void nGroup::drawBackgroundRect(CDrawContext* context, CRect& updateRect)
{
    // A group only gathers its children: no bitmap, no colour.
}

// --- nDraggablePage --------------------------------------------------------------------------

CMouseEventResult nDraggablePage::onMouseDown(CPoint& where, const long& buttons)
{
    if (hidden)
        return kMouseEventNotHandled;
    CMouseEventResult result = CViewContainer::onMouseDown(where, buttons);
    if (result != kMouseEventNotHandled)
        return result;  // a child took the click
    // An empty spot of the page, whichever button: the drag begins.
    dragging = true;
    lastPoint[0] = where.x;
    lastPoint[1] = where.y;
    return kMouseEventHandled;
}

CMouseEventResult nDraggablePage::onMouseMoved(CPoint& where, const long& buttons)
{
    if (hidden)
        return kMouseEventNotHandled;
    if (!dragging)
        return CViewContainer::onMouseMoved(where, buttons);

    const CCoord dx = where.x - lastPoint[0];
    const CCoord dy = where.y - lastPoint[1];
    lastPoint[0] = where.x;
    lastPoint[1] = where.y;

    CRect moved = size;
    moved.offset(dx, dy);
    const CCoord w = moved.width();
    const CCoord h = moved.height();

    // Kept inside the frame; the frame's rectangle is the reference, which is
    // right for a page whose parent covers the frame from its origin.
    CRect frameSize;
    if (CFrame* frame = getFrame())
        frame->getSize(&frameSize);
    const CCoord fw = frameSize.width();
    const CCoord fh = frameSize.height();
    if (moved.left < 0)
    {
        moved.left = 0;
        moved.right = w;
    }
    if (moved.right > fw)
    {
        moved.right = fw;
        moved.left = fw - w;
    }
    if (moved.top < 0)
    {
        moved.top = 0;
        moved.bottom = h;
    }
    if (moved.bottom > fh)
    {
        moved.bottom = fh;
        moved.top = fh - h;
    }

    // Moved in place: the children keep their positions relative to the page.
    size = moved;
    setMouseableArea(moved);
    if (CFrame* frame = getFrame())
        frame->invalid();
    return kMouseEventHandled;
}

CMouseEventResult nDraggablePage::onMouseUp(CPoint& where, const long& buttons)
{
    if (hidden)
        return kMouseEventNotHandled;
    if (!dragging)
        return CViewContainer::onMouseUp(where, buttons);
    dragging = false;
    return kMouseEventHandled;
}

// --- nPageSelect -----------------------------------------------------------------------------

nPageSelect::nPageSelect(const CRect& size, CControlListener* listener, long tag,
                         int32_t selectValue)
    : CControl(size, listener, tag, nullptr), selectValue(selectValue)
{
}

void nPageSelect::draw(CDrawContext* context)
{
    setDirty(false);
}

CMouseEventResult nPageSelect::onMouseDown(CPoint& where, const long& buttons)
{
    savedValue = value;
    return onMouseMoved(where, buttons);
}

CMouseEventResult nPageSelect::onMouseMoved(CPoint& where, const long& buttons)
{
    if (!(buttons & kLButton))
        return kMouseEventNotHandled;
    value = size.pointInside(where) ? static_cast<float>(selectValue) : savedValue;
    return kMouseEventHandled;
}

CMouseEventResult nPageSelect::onMouseUp(CPoint& where, const long& buttons)
{
    // Reported wherever the button was released; no edit gesture.
    if (listener)
        listener->valueChanged(this);
    return kMouseEventHandled;
}

bool nPageSelect::isTypeOf(const char* className) const
{
    if (std::strcmp(className, "nPageSelect") == 0)
        return true;
    return CControl::isTypeOf(className);
}

CView* nPageSelect::newCopy() const
{
    auto* copy = new nPageSelect(size, listener, tag, selectValue);
    copy->savedValue = savedValue;
    copy->value = value;
    return copy;
}
