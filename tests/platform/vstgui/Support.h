// Shared pieces of the toolkit tests: views and listeners that record what
// reaches them, an editor interface that records edit gestures, and pixel
// helpers.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vstgui.h"
#include "winhost_ui.h"

namespace vt {

using namespace VSTGUI;

// Lets a toolkit test see what reached a view, a control listener or an editor as an ordered list
// it can compare. RecordingView appends Events to a log it only points to, so the test must keep
// that log alive longer than the view, and names() cuts the log down to plain strings. Pixels read
// from a buffer and colours given as CColor both turn into Pixel, in blue, green, red, alpha
// order, so the two compare directly. ToolkitTest clears the module-wide state on both sides of a
// test.
struct Event {
  std::string what;
  CPoint where;
  long buttons;
  float distance = 0;
};

/// A view that records mouse, wheel and key events and answers as told.
class RecordingView : public CView {
 public:
  RecordingView(const CRect& size, std::vector<Event>* log, const char* name,
                CMouseEventResult downAnswer = kMouseEventHandled)
      : CView(size), log(log), name(name), downAnswer(downAnswer) {}
  CMouseEventResult onMouseDown(CPoint& p, const long& b) override {
    log->push_back({name + ".down", p, b});
    return downAnswer;
  }
  CMouseEventResult onMouseMoved(CPoint& p, const long& b) override {
    log->push_back({name + ".moved", p, b});
    return kMouseEventHandled;
  }
  CMouseEventResult onMouseUp(CPoint& p, const long& b) override {
    log->push_back({name + ".up", p, b});
    return kMouseEventHandled;
  }
  CMouseEventResult onMouseEntered(CPoint& p, const long& b) override {
    log->push_back({name + ".entered", p, b});
    return kMouseEventHandled;
  }
  CMouseEventResult onMouseExited(CPoint& p, const long& b) override {
    log->push_back({name + ".exited", p, b});
    return kMouseEventHandled;
  }
  bool onWheel(const CPoint& p, const float& d, const long& b) override {
    // The wheel alone fills in distance; the other handlers leave it at 0.
    log->push_back({name + ".wheel", p, b, d});
    return wheelAnswer;
  }
  long onKeyDown(VstKeyCode& key) override {
    // A key has no position, so the character travels in the point's h, the virtual key code in
    // its v, and the modifiers in the buttons field.
    log->push_back({name + ".key", CPoint(key.character, key.virt), key.modifiers});
    return 1;
  }
  void looseFocus() override { log->push_back({name + ".looseFocus", CPoint(), 0}); }
  void draw(CDrawContext* context) override {
    context->setFillColor(colour);
    context->fillRect(size);
    ++draws;
    // This override does not call CView::draw, so it clears the dirty flag itself.
    setDirty(false);
  }

  std::vector<Event>* log;
  std::string name;
  // Decides only what onMouseDown returns; the event is logged whatever the answer.
  CMouseEventResult downAnswer;
  bool wheelAnswer = true;
  CColor colour = kRedCColor;
  int draws = 0;
};

/// Records the names of events in order.
inline std::vector<std::string> names(const std::vector<Event>& log) {
  std::vector<std::string> out;
  for (const Event& e : log) out.push_back(e.what);
  return out;
}

struct Listener : CControlListener {
  void valueChanged(CControl* control) override {
    changes.push_back(control);
    // The value is copied at the moment of the call, so later changes to the control do not alter
    // it; changes[i] and values[i] describe the same call.
    values.push_back(control->getValue());
  }
  std::vector<CControl*> changes;
  std::vector<float> values;
};

/// The editor side of a frame: records gestures ("+tag" begin, "-tag" end).
struct Editor : VSTGUIEditorInterface {
  void beginEdit(long index) override { gestures.push_back("+" + std::to_string(index)); }
  void endEdit(long index) override { gestures.push_back("-" + std::to_string(index)); }
  long getKnobMode() const override { return knobMode; }
  std::vector<std::string> gestures;
  long knobMode = kLinearMode;
};

struct Pixel {
  int b, g, r, a;
  bool operator==(const Pixel& o) const { return b == o.b && g == o.g && r == o.r && a == o.a; }
};

inline std::ostream& operator<<(std::ostream& os, const Pixel& p) {
  return os << "(b" << p.b << " g" << p.g << " r" << p.r << " a" << p.a << ")";
}

inline Pixel pixelAt(const CPixelBuffer& b, int x, int y) {
  // x and y must lie inside the buffer, because four bytes are read straight from the returned
  // pointer.
  const unsigned char* p = b.pixel(x, y);
  return Pixel{p[0], p[1], p[2], p[3]};
}

// Reorders the channels to match pixelAt: kRedCColor becomes b0 g0 r255 a255.
inline Pixel bgr(const CColor& c) { return Pixel{c.blue, c.green, c.red, c.alpha}; }

/// Resets the module-wide handlers and the window layer around each test.
class ToolkitTest : public ::testing::Test {
 protected:
  void SetUp() override { reset(); }
  void TearDown() override { reset(); }
  // Runs before the test, so a handler left by an earlier one cannot answer, and after it, so none
  // that refers to the test's own locals stays installed.
  static void reset() {
    setPopupHandler(nullptr);
    setTextEditHandler(nullptr);
    setFileSelectorHandler(nullptr);
    setFrameWindowHooks(FrameWindowHooks{});
    w32::resetWindowing();
  }
};

}  // namespace vt
