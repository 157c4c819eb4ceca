#pragma once
// Shared pieces of the widget tests: a frame without a window whose events
// enter through its own operations, a listener and an editor that record what
// reaches them, and bitmaps with known pixels.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "vstgui.h"

#include "editor_toolkit/Frame.h"

namespace widget_test {

/// The edit gestures that reach the editor, in order ("begin 3", "end 3").
class RecordingEditor : public VSTGUI::VSTGUIEditorInterface
{
public:
    void beginEdit(long index) override { gestures.push_back("begin " + std::to_string(index)); }
    void endEdit(long index) override { gestures.push_back("end " + std::to_string(index)); }
    std::vector<std::string> gestures;
};

/// Every valueChanged call: the control's tag and its value at the call.
class RecordingListener : public VSTGUI::CControlListener
{
public:
    struct Change
    {
        long tag;
        float value;
    };
    void valueChanged(VSTGUI::CControl* control) override
    {
        changes.push_back({control->getTag(), control->getValue()});
    }
    std::vector<Change> changes;
};

/// A 32-bit bitmap of known size whose pixels the test sets; drawn opaque.
class TestBitmap : public VSTGUI::CBitmap
{
public:
    TestBitmap(int width, int height);
    /// Sets one pixel's blue, green and red bytes (alpha 255).
    void setPixel(int x, int y, uint8_t red, uint8_t green, uint8_t blue);
    /// Fills the block [x0, x1) x [y0, y1) with one colour.
    void fill(int x0, int y0, int x1, int y1, uint8_t red, uint8_t green, uint8_t blue);

    uint8_t* bits = nullptr;
};

/// A control that records what reaches it: mouse downs are taken
/// (kMouseEventHandled, so moves and the up follow), the wheel is used.
class ProbeControl : public VSTGUI::CControl
{
public:
    ProbeControl(const VSTGUI::CRect& size, long tag = 0) : CControl(size, nullptr, tag) {}
    VSTGUI::CMouseEventResult onMouseDown(VSTGUI::CPoint& where, const long& buttons) override
    {
        ++downs;
        return VSTGUI::kMouseEventHandled;
    }
    VSTGUI::CMouseEventResult onMouseMoved(VSTGUI::CPoint& where, const long& buttons) override
    {
        ++moves;
        return VSTGUI::kMouseEventHandled;
    }
    VSTGUI::CMouseEventResult onMouseUp(VSTGUI::CPoint& where, const long& buttons) override
    {
        ++ups;
        return VSTGUI::kMouseEventHandled;
    }
    bool onWheel(const VSTGUI::CPoint& where, const float& distance, const long& buttons) override
    {
        ++wheels;
        lastWheelPoint = where;
        return true;
    }
    int downs = 0, moves = 0, ups = 0, wheels = 0;
    VSTGUI::CPoint lastWheelPoint;
};

/// Red, green, blue of a pixel of a buffer, packed 0xRRGGBB.
uint32_t rgbAt(const VSTGUI::CPixelBuffer& buffer, int x, int y);

/// A frame of the layout's full size (776 x 675 unless given) with no system
/// window, and the editor and listener the views report to.
struct FrameFixture
{
    explicit FrameFixture(int width = 776, int height = 675);
    ~FrameFixture();

    /// Mouse down, moves and up at frame points, with the buttons given.
    VSTGUI::CMouseEventResult down(int x, int y, long buttons);
    VSTGUI::CMouseEventResult move(int x, int y, long buttons);
    VSTGUI::CMouseEventResult up(int x, int y, long buttons);
    bool wheel(int x, int y, float distance, long buttons = 0);
    /// Draws the whole frame into its back buffer.
    void drawAll();
    uint32_t pixel(int x, int y) const;

    RecordingEditor editor;
    RecordingListener listener;
    CGFrame* frame = nullptr;
};

}  // namespace widget_test
