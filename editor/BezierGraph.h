#pragma once
// BezierGraph: the widget in which the user draws an LFO's shape. It shows
// the LFO's output as a filled area shifted by the phase offset, an optional
// grid, the editable curve with its anchors and handles, and a line at the
// LFO's play position. Double click inserts an anchor, shift-click deletes
// one, a drag moves the nearest point (snapped to the grid when snap is on),
// and a context menu copies, pastes and straightens the shape.
//
// The shape is the effect's (not owned; the effect outlives the editor) and
// is edited in place. Every edit is reported to the listener (the editor);
// the graph's value is unused and no edit is an edit gesture.
//
// Context: the editor thread.

#include <cstdint>
#include <string>

#include "vstcontrols.h"
#include "vstgui.h"

#include "editor_toolkit/WidgetBase.h"

class CDIB;
class LFOShape;

/// The graph's context menu: a plain option menu whose popup is no edit
/// gesture (its tag would otherwise reach the effect as a touch of
/// parameter 0).
class BezierGraphMenu : public VSTGUI::COptionMenu
{
public:
    using COptionMenu::COptionMenu;
    void beginEdit() override {}
    void endEdit() override {}
};

class BezierGraph : public nControl, public VSTGUI::CControlListener
{
public:
    /// Menu entries, as the menu reports them (the separator counts).
    enum MenuEntry { kMenuCopy = 0, kMenuPaste = 1, kMenuLinearizeAll = 3, kMenuLinearizeSegment = 4 };

    BezierGraph(VSTGUI::CControlListener* listener, const VSTGUI::CRect& size, long tag, LFOShape* shape);
    ~BezierGraph() override;

    void draw(VSTGUI::CDrawContext* context) override;
    VSTGUI::CMouseEventResult onMouseDown(VSTGUI::CPoint& where, const long& buttons) override;
    VSTGUI::CMouseEventResult onMouseUp(VSTGUI::CPoint& where, const long& buttons) override;
    VSTGUI::CMouseEventResult onMouseMoved(VSTGUI::CPoint& where, const long& buttons) override;
    bool attached(VSTGUI::CView* parent) override;
    bool isTypeOf(const char* type) const override;

    /// Snap points to the grid (no redraw).
    virtual void setSnap(bool on);
    /// Vertical (X) and horizontal (Y) grid lines, limited to 0..15.
    virtual void setSubdivisionsX(int32_t n);
    virtual void setSubdivisionsY(int32_t n);
    /// Parses a shape text into the shape.
    virtual void setShapeText(const char* text);
    virtual std::string getShapeText();
    /// Shift of the filled area in degrees (-180..180; non-finite counts as 0).
    virtual void setPhaseOffset(float degrees);
    /// The LFO's position in its cycle (non-finite counts as 0); redraws only
    /// the play line.
    virtual void setPlayPosition(float position);

    /// The context menu's choice.
    void valueChanged(VSTGUI::CControl* control) override;

    /// (x, y) in view coordinates moved onto the grid when snap is on.
    void snapPoint(float& x, float& y) const;

    LFOShape* shape;
    int32_t subdivisionsX = 0;
    int32_t subdivisionsY = 0;
    bool snap = false;
    float phaseOffset = 0.0f;
    float playPosition = 0.0f;
    int32_t menuPoint[2] = {0, 0};
    bool redrawNeeded = true;
    CDIB* curveLayer;
    int32_t grabbedPoint = -1;
    BezierGraphMenu contextMenu;

private:
    void report();
    void composeCurveLayer();
    VSTGUI::CMouseEventResult dragTo(const VSTGUI::CPoint& where);

    bool menuChose = false;  ///< the last popup reported a choice
};
