#pragma once
// The toolkit's layer over the frame and container classes: a frame that lets
// the window's host claim clicks on controls and that routes the wheel to the
// view under the mouse, containers that can be hidden as a whole, and the
// interfaces through which the editor walks the view tree and reaches pages
// and groups like ordinary controls.
//
// Context: editor thread only. All objects live in the frame's view tree and
// are deleted with it, except the control wrappers, which the editor owns.

#include <cstdint>

#include "vstgui.h"

#include "editor_toolkit/FrameCallback.h"

class CDIB;

/// The children of a frame or container, for walking the whole view tree:
/// the container's own child list, in the order the children were added.
class iCGinterface
{
public:
    virtual ~iCGinterface() = default;
    /// First node of the child list (view, next node, previous node); null
    /// when the container has no children.
    virtual VSTGUI::CCView* getFirstView() = 0;
};

/// Top-level frame of every editor window.
class CGFrame : public VSTGUI::CFrame, public iCGinterface
{
public:
    CGFrame(const VSTGUI::CRect& size, void* systemWindow, VSTGUI::VSTGUIEditorInterface* editor);
    ~CGFrame() override;

    /// Asks the frame callback (event 0, the control's tag) before a click on
    /// a control is handled; a non-zero answer swallows the click.
    VSTGUI::CMouseEventResult onMouseDown(VSTGUI::CPoint& where, const long& buttons) override;
    using VSTGUI::CFrame::onWheel;
    /// The wheel goes to the modal view, else to the topmost direct child under
    /// the point, also while another view holds the mouse.
    bool onWheel(const VSTGUI::CPoint& where, const VSTGUI::CMouseWheelAxis& axis,
                 const float& distance, const long& buttons) override;

    VSTGUI::CCView* getFirstView() override;

    /// Where frame events go; not owned, may be null.
    iVSTFrameCallbackInterface* frameCallback = nullptr;
};

/// A container that can be hidden as a whole: while hidden it draws nothing
/// and takes no mouse or wheel input, so events fall through to what lies
/// below it.
class CGViewContainer : public VSTGUI::CViewContainer, public iCGinterface
{
public:
    /// Starts hidden when `hide` is true (the view's visible flag follows).
    CGViewContainer(const VSTGUI::CRect& size, VSTGUI::CFrame* frame, VSTGUI::CBitmap* background,
                    bool hide);
    ~CGViewContainer() override;

    void draw(VSTGUI::CDrawContext* context) override;
    void drawRect(VSTGUI::CDrawContext* context, const VSTGUI::CRect& updateRect) override;
    VSTGUI::CMouseEventResult onMouseDown(VSTGUI::CPoint& where, const long& buttons) override;
    VSTGUI::CMouseEventResult onMouseUp(VSTGUI::CPoint& where, const long& buttons) override;
    VSTGUI::CMouseEventResult onMouseMoved(VSTGUI::CPoint& where, const long& buttons) override;
    bool hitTest(const VSTGUI::CPoint& where, const long buttons = -1) override;
    /// The form without an axis passes the wheel on as the vertical axis.
    bool onWheel(const VSTGUI::CPoint& where, const float& distance, const long& buttons) override;
    bool onWheel(const VSTGUI::CPoint& where, const VSTGUI::CMouseWheelAxis& axis,
                 const float& distance, const long& buttons) override;

    /// Hides or shows the container and everything in it, and sets it dirty.
    virtual void setHidden(bool hide);

    VSTGUI::CCView* getFirstView() override;

    bool hidden;
};

/// A hideable container whose background is a copy of what its parents show
/// behind it, taken each time it is attached.
class nCGViewContainer : public CGViewContainer
{
public:
    nCGViewContainer(const VSTGUI::CRect& size, bool hide, VSTGUI::CFrame* frame);
    ~nCGViewContainer() override;

    /// Attaches as a container does, then copies the pixels behind it from the
    /// nearest ancestor with a 32-bit background.
    bool attached(VSTGUI::CView* parent) override;

    /// Owned; also the background bitmap (held without an extra reference).
    CDIB* backgroundCopy = nullptr;
};

/// A view that is not a control but carries a tag and a value (pages and
/// groups). The hooks below do nothing here; a view that is also a toolkit
/// view forwards them to its view side.
class iControl
{
public:
    iControl(int32_t tag, const VSTGUI::CRect& rect);
    virtual ~iControl() = default;

    virtual int32_t getTag() { return tag; }
    virtual float getValue() { return value; }
    virtual void setValue(float newValue) { value = newValue; }
    virtual void setDirty(const bool dirty = true) {}
    virtual void setViewSize(VSTGUI::CRect& rect, bool invalid = true) {}
    virtual void setMouseableArea(const VSTGUI::CRect& rect) {}
    virtual void setBackground(VSTGUI::CBitmap* background) {}
    /// The view rectangle as it was at construction (not updated later).
    virtual const VSTGUI::CRect* getViewSize() { return &rect; }

    int32_t tag;          ///< -1 = none
    float value = 0.0f;   ///< last value set
    VSTGUI::CRect rect;   ///< copy of the view rectangle at construction
};

/// The control that stands in for an iControl in the editor's control
/// registry: values, tag queries and view calls go to the target.
class iControlWrapper : public VSTGUI::CControl
{
public:
    /// A control over the target's construction rectangle, with no listener,
    /// tag 0 and no background.
    explicit iControlWrapper(iControl* target);

    void draw(VSTGUI::CDrawContext* context) override;
    void setDirty(const bool dirty = true) override;
    void setMouseableArea(const VSTGUI::CRect& rect) override;
    void setViewSize(VSTGUI::CRect& rect, bool invalid = true) override;
    void setBackground(VSTGUI::CBitmap* background) override;
    bool isTypeOf(const char* className) const override;
    VSTGUI::CView* newCopy() const override;
    void setValue(float newValue) override;
    float getValue() const override;
    long getTag() const override;

    iControl* target;  ///< not owned
};
