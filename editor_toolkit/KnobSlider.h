#pragma once
// The two value widgets over the toolkit's knob and slider.
//
// `CEQKnob` draws one frame of a knob film strip (one 45-pixel frame per
// degree) into its own buffer, with a ring around it showing where modulation
// currently takes the value. The right button drags finely, a double click or
// an alt-click resets the value, the wheel steps it, and the cursor hides
// while dragging. An inactive knob shows frame 0 and takes no presses.
//
// `CEQSlider` is the toolkit's slider with a small boxed value text that
// travels beside the handle and shows while the mouse is over either.
//
// Context: the user-interface thread; `setValue` and `setModulationValue` may
// come from the editor's idle.

#include <cstdint>

#include "editor_toolkit/WidgetBase.h"
#include "vstgui.h"

class CDIB;
class CEQText;
class VGEditor;

class CEQKnob : public VSTGUI::CKnob, public CHighlightControl, public nControlMouse
{
public:
    CEQKnob(VSTGUI::CControlListener* listener, const VSTGUI::CRect& size, long tag, CDIB* knobStrip);
    ~CEQKnob() override;

    void draw(VSTGUI::CDrawContext* context) override;
    VSTGUI::CMouseEventResult onMouseDown(VSTGUI::CPoint& where, const long& buttons) override;
    VSTGUI::CMouseEventResult onMouseUp(VSTGUI::CPoint& where, const long& buttons) override;
    VSTGUI::CMouseEventResult onMouseMoved(VSTGUI::CPoint& where, const long& buttons) override;
    VSTGUI::CMouseEventResult onMouseEntered(VSTGUI::CPoint& where, const long& buttons) override;
    VSTGUI::CMouseEventResult onMouseExited(VSTGUI::CPoint& where, const long& buttons) override;
    using VSTGUI::CKnob::onWheel;
    bool onWheel(const VSTGUI::CPoint& where, const float& distance, const long& buttons) override;
    void looseFocus() override;
    bool attached(VSTGUI::CView* parent) override;

    virtual void setInactive(bool flag);
    /// Clamped into 0..1; a change marks the knob dirty.
    virtual void setModulationValue(float value);

    /// The film strip frame (degrees clockwise from straight up) shown for
    /// this value: 0 at 0.5, 225 at 0, 135 at 1.
    static int32_t frameForValue(float value);

    int32_t baseTag;
    int32_t width;
    int32_t height;
    int32_t stride;
    CDIB* workBuffer;
    CDIB* backgroundCopy;
    float modulationValue = 0.0f;
    bool inactive = false;
    CDIB* knobStrip;  ///< not owned (the bitmap cache holds it)

private:
    bool attachedOnce = false;
};

class CEQSlider : public VSTGUI::CSlider
{
public:
    CEQSlider(CDIB* handle, long handleRange, CDIB* background, const VSTGUI::CRect& size,
              VSTGUI::CControlListener* listener, long tag, const VSTGUI::CPoint& handleOffset,
              CDIB* fontBitmap, VGEditor* editor, const VSTGUI::CPoint& backgroundOffset, long style);
    ~CEQSlider() override;

    bool isDirty() const override;
    VSTGUI::CMouseEventResult onMouseDown(VSTGUI::CPoint& where, const long& buttons) override;
    VSTGUI::CMouseEventResult onMouseUp(VSTGUI::CPoint& where, const long& buttons) override;
    VSTGUI::CMouseEventResult onMouseEntered(VSTGUI::CPoint& where, const long& buttons) override;
    VSTGUI::CMouseEventResult onMouseExited(VSTGUI::CPoint& where, const long& buttons) override;
    bool attached(VSTGUI::CView* parent) override;
    void setValue(float value) override;

    /// 0 text never shown, 1 shown while hovered, 2 always shown.
    virtual void setTextMode(int32_t mode);
    /// Whether kAlt was held at the last mouse-down.
    virtual int32_t wasAltClick();

    CEQText* valueText;
    int32_t textMode = 1;
    int32_t altClick = 0;

private:
    long handleRange;
    VSTGUI::CPoint handleOffset;
    CDIB* handleBitmap;
    bool attachedOnce = false;
    bool textAdded = false;  ///< the parent owns the text once it was added
};

/// The horizontal slider of the layout; adds nothing to CEQSlider.
class CEQHSlider : public CEQSlider
{
public:
    using CEQSlider::CEQSlider;
};
