#pragma once
// Building blocks shared by the toolkit's own widgets: a control that draws in
// software into two 32-bit buffers of its own size, the host highlight drawn
// as an outline, and the hidden cursor during value drags.
//
// Context: editor thread only.

#include <cstdint>

#include "vstgui.h"

class CDIB;

/// A control that composes its picture in its own 32-bit buffers and hands the
/// finished work buffer to the toolkit; subclasses implement draw.
class nControl : public VSTGUI::CControl
{
public:
    /// A control with no background bitmap; both buffers are of the view's
    /// size, the background buffer cleared to 0.
    nControl(VSTGUI::CControlListener* listener, const VSTGUI::CRect& size, long tag);
    ~nControl() override;

    nControl(const nControl&) = delete;
    nControl& operator=(const nControl&) = delete;

    int32_t viewRect[4];   ///< left, top, right, bottom at construction
    int32_t width;         ///< right - left
    int32_t height;        ///< bottom - top
    int32_t stride;        ///< bytes per row of the buffers
    CDIB* workBuffer;      ///< composed, then drawn to the screen; owned
    CDIB* backgroundBuffer;  ///< the pixels behind the control (subclasses fill it); owned
};

/// The host's highlight state of a control, drawn as an outline. The setters
/// do not redraw; the caller sets the control dirty.
class CHighlightControl
{
public:
    CHighlightControl() = default;
    virtual ~CHighlightControl() = default;

    virtual void setHighlight(int16_t on, VSTGUI::CColor colour);
    virtual void setSecondaryHighlight(int16_t on, VSTGUI::CColor colour);
    /// Draws the outline(s) of the view rectangle: the host highlight through
    /// (l, t), (r - 2, t), (r - 2, b - 2), (l, b - 2), the second highlight
    /// over it with an inner outline one pixel inside; 1-pixel lines.
    virtual void drawHighlight(VSTGUI::CDrawContext* context, const VSTGUI::CRect& rect);

    int16_t highlightOn = 0;
    VSTGUI::CColor highlightColour = {0, 0, 0, 255};
    int16_t secondaryOn = 0;
    VSTGUI::CColor secondaryColour = {0, 0, 0, 255};
};

/// Hides the system cursor while a value is dragged and puts it back where the
/// drag began. Hide and show requests stay paired, so the system's cursor
/// display count returns to where it was.
class nControlMouse
{
public:
    nControlMouse() = default;
    virtual ~nControlMouse() = default;

    /// Allows or forbids hiding (the "Hide Mouse" setting).
    virtual void setHideMouse(bool enable);
    /// show false hides (saving the position when keepPosition), show true
    /// shows (restoring it when keepPosition); repeated requests do nothing.
    virtual void showMouse(bool show, bool keepPosition);
    virtual void saveMousePosition();
    virtual void restoreMousePosition();
    virtual void showCursor(bool show);
    /// Moves the saved position; each coordinate truncated toward zero.
    virtual void offsetMousePosition(float dx, float dy);

    bool enabled = true;
    bool cursorHidden = false;
    int32_t savedPosition[2] = {0, 0};  ///< x, y in screen coordinates
};
