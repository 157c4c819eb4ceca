#pragma once
// Pages: containers shown exactly while the value of their tag equals their
// page number, so one value selects one of several pages sharing a tag; a
// page that can be dragged around the window; and an invisible click area
// that sends a fixed value for its tag.
//
// Context: editor thread only. Pages receive their values as ordinary
// controls through their wrappers (iControlWrapper).

#include <cstdint>

#include "vstgui.h"

#include "editor_toolkit/Frame.h"

/// A hideable container that is also an iControl: visible while its value is
/// its page number. A page numbered 0 starts visible, every other hidden.
class nPage : public CGViewContainer, public iControl
{
public:
    nPage(VSTGUI::CFrame* frame, const VSTGUI::CRect& size, VSTGUI::CBitmap* background,
          int32_t tag, int32_t pageNumber);
    ~nPage() override;

    /// Stores the value and shows the page exactly when it equals the page
    /// number (exact float comparison).
    void setValue(float newValue) override;
    void setDirty(const bool dirty = true) override;
    void setViewSize(VSTGUI::CRect& rect, bool invalid = true) override;
    void setMouseableArea(const VSTGUI::CRect& rect) override;
    void setBackground(VSTGUI::CBitmap* background) override;

    int32_t pageNumber;
};

/// A page that never draws a background (neither bitmap nor colour).
class nGroup : public nPage
{
public:
    using nPage::nPage;
    void drawBackgroundRect(VSTGUI::CDrawContext* context, VSTGUI::CRect& updateRect) override;
};

/// A page that the mouse drags around the frame when no child takes the
/// click; it stays inside the frame.
class nDraggablePage : public nPage
{
public:
    using nPage::nPage;

    VSTGUI::CMouseEventResult onMouseDown(VSTGUI::CPoint& where, const long& buttons) override;
    VSTGUI::CMouseEventResult onMouseUp(VSTGUI::CPoint& where, const long& buttons) override;
    VSTGUI::CMouseEventResult onMouseMoved(VSTGUI::CPoint& where, const long& buttons) override;

    bool dragging = false;
    int32_t lastPoint[2] = {0, 0};  ///< x, y at the previous step of the drag
};

/// An invisible click area: releasing the button reports `selectValue` when
/// the mouse was last inside, else the value from before the press.
class nPageSelect : public VSTGUI::CControl
{
public:
    nPageSelect(const VSTGUI::CRect& size, VSTGUI::CControlListener* listener, long tag,
                int32_t selectValue);

    void draw(VSTGUI::CDrawContext* context) override;
    VSTGUI::CMouseEventResult onMouseDown(VSTGUI::CPoint& where, const long& buttons) override;
    VSTGUI::CMouseEventResult onMouseUp(VSTGUI::CPoint& where, const long& buttons) override;
    VSTGUI::CMouseEventResult onMouseMoved(VSTGUI::CPoint& where, const long& buttons) override;
    bool isTypeOf(const char* className) const override;
    VSTGUI::CView* newCopy() const override;

    int32_t selectValue;
    float savedValue = 0.0f;  ///< the value when the button went down
};
