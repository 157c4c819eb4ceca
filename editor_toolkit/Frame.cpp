/*
 * Routes clicks, wheel turns and drawing through a frame and its hideable containers, and lets an
 * object that is not a control be addressed as one. A click goes to the frame callback first and
 * then to the frame's normal handling. Containers test their hidden flag before they hand such a
 * call to the base class. The container that copies its surroundings fills its buffer on
 * attachment, when it has a parent to look behind. The control wrapper forwards value, tag, dirty
 * and geometry calls to its target, which must outlive it.
 */
#include "editor_toolkit/Frame.h"

#include <cstring>

#include "editor_toolkit/CDIB.h"

using namespace VSTGUI;

// --- CGFrame ---------------------------------------------------------------------------------

CGFrame::CGFrame(const CRect& size, void* systemWindow, VSTGUIEditorInterface* editor)
    : CFrame(size, systemWindow, editor)
{
}

CGFrame::~CGFrame() = default;

CMouseEventResult CGFrame::onMouseDown(CPoint& where, const long& buttons)
{
    // The host gets the first word on clicks that land on a control.
    if (frameCallback)
    {
        // The search goes into nested containers, so a control inside a page is found too. The
        // cast gives null both for an empty spot and for a view that is no control, and the click
        // then takes the normal path.
        if (auto* control = dynamic_cast<CControl*>(getViewAt(where, true)))
        {
            if (frameCallback->frameCallback(0, static_cast<int32_t>(control->getTag())) != 0)
                return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
        }
    }
    return CFrame::onMouseDown(where, buttons);
}

bool CGFrame::onWheel(const CPoint& where, const CMouseWheelAxis& axis, const float& distance,
                      const long& buttons)
{
    // Unlike the frame's own routing this does not wait for a held mouse to be
    // released, so the wheel keeps working during a drag.
    CView* target = getModalView();
    // A modal view gets the wheel wherever the mouse is; only without one does the position
    // decide.
    if (!target)
        target = getViewAt(where, false);
    if (!target)
        return false;
    // Views take points in their parent's coordinates (the same for a direct
    // child; a modal view may sit deeper).
    CPoint local = where;
    target->frameToParent(local);
    return target->onWheel(local, axis, distance, buttons);
}

CCView* CGFrame::getFirstView()
{
    return pFirstView;
}

// --- CGViewContainer -------------------------------------------------------------------------

CGViewContainer::CGViewContainer(const CRect& size, CFrame* frame, CBitmap* background, bool hide)
    : CViewContainer(size, frame, background), hidden(hide)
{
    // A view starts out visible, so this acts only for hide = true: visible (true) differs from
    // !hide (false), and the flag is cleared. With hide = false both sides are true and nothing is
    // touched.
    if (isVisible() != !hide)
    {
        setVisible(!hide);
        setDirty(true);
    }
}

CGViewContainer::~CGViewContainer() = default;

void CGViewContainer::draw(CDrawContext* context)
{
    // Tested here as well because the call below names the base class and so bypasses this class's
    // own drawRect.
    if (hidden)
        return;
    CViewContainer::drawRect(context, size);
}

void CGViewContainer::drawRect(CDrawContext* context, const CRect& updateRect)
{
    if (hidden)
        return;
    CViewContainer::drawRect(context, updateRect);
}

CMouseEventResult CGViewContainer::onMouseDown(CPoint& where, const long& buttons)
{
    if (hidden)
        return kMouseEventNotHandled;
    return CViewContainer::onMouseDown(where, buttons);
}

CMouseEventResult CGViewContainer::onMouseUp(CPoint& where, const long& buttons)
{
    if (hidden)
        return kMouseEventNotHandled;
    return CViewContainer::onMouseUp(where, buttons);
}

CMouseEventResult CGViewContainer::onMouseMoved(CPoint& where, const long& buttons)
{
    if (hidden)
        return kMouseEventNotHandled;
    return CViewContainer::onMouseMoved(where, buttons);
}

bool CGViewContainer::hitTest(const CPoint& where, const long buttons)
{
    if (hidden)
        return false;
    return CView::hitTest(where, buttons);
}

bool CGViewContainer::onWheel(const CPoint& where, const float& distance, const long& buttons)
{
    if (hidden)
        return false;
    // Goes through the virtual axis form, so a subclass that overrides only that form also
    // receives these events.
    return onWheel(where, kMouseWheelAxisY, distance, buttons);
}

bool CGViewContainer::onWheel(const CPoint& where, const CMouseWheelAxis& axis,
                              const float& distance, const long& buttons)
{
    if (hidden)
        return false;
    return CViewContainer::onWheel(where, axis, distance, buttons);
}

void CGViewContainer::setHidden(bool hide)
{
    // Keeps hidden and the visible flag opposite to each other. Writing the field directly would
    // change input and drawing here but leave the visible flag behind.
    hidden = hide;
    setVisible(!hide);
    setDirty(true);
}

CCView* CGViewContainer::getFirstView()
{
    return pFirstView;
}

// --- nCGViewContainer ------------------------------------------------------------------------

nCGViewContainer::nCGViewContainer(const CRect& size, bool hide, CFrame* frame)
    : CGViewContainer(size, frame, nullptr, hide)
{
    backgroundCopy = new CDIB(size.right - size.left, size.bottom - size.top);
    // The container's background without an extra reference: the copy is
    // owned here, not shared.
    pBackground = backgroundCopy;
}

nCGViewContainer::~nCGViewContainer()
{
    // Cleared before the view's destructor would release the background.
    pBackground = nullptr;
    // Deleted outright and not through forget, so nobody else may keep this pointer beyond the
    // container's life.
    delete backgroundCopy;
    backgroundCopy = nullptr;
}

bool nCGViewContainer::attached(CView* parent)
{
    // Must come first: the search for a background walks up from this view, and the parent link is
    // set by the base class.
    CViewContainer::attached(parent);
    copyBackgroundBehind(this, backgroundCopy);
    return true;
}

// --- iControl and its wrapper ----------------------------------------------------------------

iControl::iControl(int32_t tag, const CRect& rect) : tag(tag), rect(rect)
{
}

iControlWrapper::iControlWrapper(iControl* target)
    : CControl(*target->getViewSize(), nullptr, 0, nullptr), target(target)
{
}

void iControlWrapper::draw(CDrawContext* context)
{
    // Never part of a view tree: nothing to draw.
}

void iControlWrapper::setDirty(const bool dirty)
{
    // The wrapper's own dirty flag stays as it is. While the CControl constructor runs, this
    // override is not yet active, so the target is not called before it is set.
    target->setDirty(dirty);
}

void iControlWrapper::setMouseableArea(const CRect& area)
{
    target->setMouseableArea(area);
}

void iControlWrapper::setViewSize(CRect& newSize, bool invalid)
{
    target->setViewSize(newSize, invalid);
}

void iControlWrapper::setBackground(CBitmap* background)
{
    target->setBackground(background);
}

bool iControlWrapper::isTypeOf(const char* className) const
{
    if (std::strcmp(className, "iControlWrapper") == 0)
        return true;
    return CControl::isTypeOf(className);
}

CView* iControlWrapper::newCopy() const
{
    // The copy shares the target. The fields below are assigned directly because the setters
    // forward: setValue on the copy, for instance, would change the target's value.
    auto* copy = new iControlWrapper(target);
    // The control state as it stands, not as the target's rectangle gives it.
    copy->size = size;
    copy->mouseableArea = mouseableArea;
    copy->listener = listener;
    copy->tag = tag;
    copy->oldValue = oldValue;
    copy->defaultValue = defaultValue;
    copy->value = value;
    copy->vmin = vmin;
    copy->vmax = vmax;
    copy->wheelInc = wheelInc;
    copy->bMouseEnabled = bMouseEnabled;
    copy->bTransparencyEnabled = bTransparencyEnabled;
    copy->bWantsFocus = bWantsFocus;
    copy->bVisible = bVisible;
    return copy;
}

void iControlWrapper::setValue(float newValue)
{
    target->setValue(newValue);
}

float iControlWrapper::getValue() const
{
    // Reads the target, so the inherited value field, which setValue leaves alone, does not show
    // here.
    return target->getValue();
}

long iControlWrapper::getTag() const
{
    return target->getTag();
}
