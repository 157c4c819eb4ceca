#pragma once
// A shape editor in a frame without a window, driven by mouse events at
// graph coordinates (the frame gets them moved by the graph's origin), with
// a listener counting the reports, an editor recording edit gestures, and a
// scripted context-menu popup.

#include <gtest/gtest.h>

#include <windows.h>
#include <winhost.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "vstcontrols.h"
#include "vstgui.h"

#include "dsp/LFOShape.h"
#include "editor/BezierGraph.h"
#include "editor/ShapeEditing.h"
#include "editor_toolkit/Frame.h"
#include "framework/ParameterNames.h"

namespace graph_test {

class RecordingEditor : public VSTGUI::VSTGUIEditorInterface
{
public:
    void beginEdit(long index) override { gestures.push_back("begin " + std::to_string(index)); }
    void endEdit(long index) override { gestures.push_back("end " + std::to_string(index)); }
    std::vector<std::string> gestures;
};

class CountingListener : public VSTGUI::CControlListener
{
public:
    void valueChanged(VSTGUI::CControl* control) override
    {
        ++reports;
        last = control;
        if (onReport)
            onReport();
    }
    int reports = 0;
    VSTGUI::CControl* last = nullptr;
    std::function<void()> onReport;
};

/// The y of the shape's curve at x (segments monotonic in x), by bisection.
inline float curveYAt(const LFOShape& shape, float x)
{
    for (int s = 0; s < shape.segmentCount; ++s)
    {
        const BezierSegment& g = shape.segments[s];
        if (x < g.startX || x > g.endX)
            continue;
        float lo = 0.0f, hi = 1.0f;
        for (int i = 0; i < 60; ++i)
        {
            const float mid = 0.5f * (lo + hi);
            (shapeEvalSegment(g, mid).x < x ? lo : hi) = mid;
        }
        return shapeEvalSegment(g, 0.5f * (lo + hi)).y;
    }
    return NAN;
}

struct GraphRig
{
    static constexpr int kLeft = 12;
    static constexpr int kTop = 30;

    explicit GraphRig(LFOShape* shape_ = nullptr) : shape(shape_ ? shape_ : &ownShape)
    {
        w32::resetClipboard();
        VSTGUI::setPopupHandler(nullptr);
        frame = new CGFrame(VSTGUI::CRect(0, 0, 480, 330), nullptr, &editor);
        graph = new BezierGraph(&listener, VSTGUI::CRect(kLeft, kTop, kLeft + 436, kTop + 277),
                                kGUILFOGraph1, shape);
        frame->addView(graph);
    }
    ~GraphRig()
    {
        VSTGUI::setPopupHandler(nullptr);
        frame->forget();
        w32::resetClipboard();
    }

    VSTGUI::CMouseEventResult down(float x, float y, long buttons)
    {
        VSTGUI::CPoint where(kLeft + x, kTop + y);
        return frame->onMouseDown(where, buttons);
    }
    VSTGUI::CMouseEventResult move(float x, float y, long buttons = VSTGUI::kLButton)
    {
        VSTGUI::CPoint where(kLeft + x, kTop + y);
        return frame->onMouseMoved(where, buttons);
    }
    VSTGUI::CMouseEventResult up(float x, float y, long buttons = VSTGUI::kLButton)
    {
        VSTGUI::CPoint where(kLeft + x, kTop + y);
        return frame->onMouseUp(where, buttons);
    }
    /// Opens the context menu with a right click at (x, y); the popup chooses
    /// `entry` (-1: dismissed).
    VSTGUI::CMouseEventResult menu(float x, float y, long entry)
    {
        VSTGUI::setPopupHandler([entry](VSTGUI::COptionMenu& shown) {
            return entry < 0 ? VSTGUI::PopupChoice{} : VSTGUI::PopupChoice{&shown, entry};
        });
        const VSTGUI::CMouseEventResult result = down(x, y, VSTGUI::kRButton);
        up(x, y, VSTGUI::kRButton);
        VSTGUI::setPopupHandler(nullptr);
        return result;
    }
    /// Red, green and blue of the frame's pixel at graph point (x, y), 0xRRGGBB.
    uint32_t pixel(int x, int y) const
    {
        const unsigned char* p = frame->getBackBuffer().pixel(kLeft + x, kTop + y);
        return (uint32_t(p[2]) << 16) | (uint32_t(p[1]) << 8) | uint32_t(p[0]);
    }
    void drawAll() { frame->draw(nullptr); }

    LFOShape ownShape;
    LFOShape* shape;
    RecordingEditor editor;
    CountingListener listener;
    CGFrame* frame = nullptr;
    BezierGraph* graph = nullptr;
};

}  // namespace graph_test
