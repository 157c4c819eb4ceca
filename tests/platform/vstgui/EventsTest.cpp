// Event delivery from the frame: clicks routed top-most first with capture,
// coordinates converted per container, enter/exit tracking, wheel and keys,
// focus, and the same events entering as window messages.
#include "Support.h"

namespace vt {
namespace {

class Events : public ToolkitTest {
 protected:
  void SetUp() override {
    ToolkitTest::SetUp();
    frame = new CFrame(CRect(0, 0, 300, 200), nullptr, &editor);
    page = new CViewContainer(CRect(100, 50, 250, 150), frame);
    frame->addView(page);
    below = new RecordingView(CRect(0, 0, 100, 100), &log, "below");
    above = new RecordingView(CRect(10, 10, 40, 40), &log, "above");
    page->addView(below);
    page->addView(above);
  }
  void TearDown() override {
    frame->forget();
    ToolkitTest::TearDown();
  }

  Editor editor;
  std::vector<Event> log;
  CFrame* frame;
  CViewContainer* page;
  RecordingView* below;
  RecordingView* above;
};

TEST_F(Events, ClickCaptureAndCoordinates) {
  CPoint p(120, 70);  // (20, 20) in the page: over both views
  EXPECT_EQ(frame->onMouseDown(p, kLButton | kShift), kMouseEventHandled);
  CPoint m(300, 10);  // outside everything: still goes to the holder
  frame->onMouseMoved(m, kLButton);
  CPoint u(130, 80);
  frame->onMouseUp(u, kLButton);
  ASSERT_EQ(names(log), (std::vector<std::string>{"above.down", "above.moved", "above.up",
                                                  "above.entered"}));
  EXPECT_EQ(log[0].where, CPoint(20, 20));  // the page's coordinates
  EXPECT_EQ(log[0].buttons, kLButton | kShift);
  EXPECT_EQ(log[1].where, CPoint(200, -40));
  EXPECT_EQ(log[2].where, CPoint(30, 30));
  // After the up the view under the mouse is tracked again.
  EXPECT_EQ(frame->getMouseOverView(), above);
}

TEST_F(Events, RoutingAnswers) {
  struct Case {
    CMouseEventResult aboveAnswer;
    std::vector<std::string> afterDown;     // events of the mouse-down
    CMouseEventResult frameAnswer;
    bool movesFollow;                       // the view receives the next move
  };
  const Case cases[] = {
      {kMouseEventNotHandled, {"above.down", "below.down"}, kMouseEventHandled, false},
      {kMouseEventNotImplemented, {"above.down"}, kMouseEventNotImplemented, false},
      {kMouseDownEventHandledButDontNeedMovedOrUpEvents, {"above.down"},
       kMouseDownEventHandledButDontNeedMovedOrUpEvents, false},
      {kMouseEventHandled, {"above.down"}, kMouseEventHandled, true},
  };
  for (const Case& c : cases) {
    log.clear();
    above->downAnswer = c.aboveAnswer;
    CPoint p(120, 70);
    EXPECT_EQ(frame->onMouseDown(p, kLButton), c.frameAnswer);
    EXPECT_EQ(names(log), c.afterDown);
    log.clear();
    CPoint m(121, 71);
    frame->onMouseMoved(m, kLButton);
    const bool aboveMoved = !log.empty() && log[0].what == "above.moved";
    EXPECT_EQ(aboveMoved, c.movesFollow) << c.aboveAnswer;
    CPoint u(121, 71);
    frame->onMouseUp(u, 0);
  }
  // Hidden or mouse-disabled views are passed over.
  log.clear();
  above->downAnswer = kMouseEventHandled;
  above->setMouseEnabled(false);
  CPoint p(120, 70);
  frame->onMouseDown(p, kLButton);
  EXPECT_EQ(names(log)[0], "below.down");
  frame->onMouseUp(p, 0);
  above->setMouseEnabled(true);
  above->setVisible(false);
  log.clear();
  frame->onMouseDown(p, kLButton);
  EXPECT_EQ(names(log)[0], "below.down");
}

TEST_F(Events, EnterAndExitTracking) {
  CPoint a(105, 55);  // over below only
  frame->onMouseMoved(a, 0);
  CPoint b(120, 70);  // over above
  frame->onMouseMoved(b, kRButton);
  frame->onMouseMoved(b, 0);  // no change, nothing sent
  CPoint c(10, 10);  // over nothing
  frame->onMouseMoved(c, 0);
  EXPECT_EQ(names(log), (std::vector<std::string>{"below.entered", "below.exited", "above.entered",
                                                  "above.exited"}));
  EXPECT_EQ(log[0].where, CPoint(5, 5));
  EXPECT_EQ(log[1].buttons, kRButton);  // exits carry held buttons
  EXPECT_EQ(log[3].where, CPoint(-90, -40));

  // While a view holds the mouse nothing is tracked.
  log.clear();
  frame->onMouseDown(b, kLButton);
  frame->onMouseMoved(a, kLButton);
  EXPECT_EQ(names(log), (std::vector<std::string>{"above.down", "above.moved"}));
}

TEST_F(Events, WheelRoutingAndRefusalDuringADrag) {
  CPoint p(120, 70);
  EXPECT_TRUE(frame->onWheel(p, kMouseWheelAxisY, 2.f, kShift));
  ASSERT_EQ(names(log), (std::vector<std::string>{"above.wheel"}));
  EXPECT_EQ(log[0].distance, 2.f);
  EXPECT_EQ(log[0].where, CPoint(20, 20));
  // A view that does not use it passes it on to the one below.
  log.clear();
  above->wheelAnswer = false;
  EXPECT_TRUE(frame->onWheel(p, 1.f, 0));
  EXPECT_EQ(names(log), (std::vector<std::string>{"above.wheel", "below.wheel"}));
  // The horizontal axis does not reach the plain form.
  log.clear();
  EXPECT_FALSE(frame->onWheel(p, kMouseWheelAxisX, 1.f, 0));
  EXPECT_TRUE(log.empty());
  // Refused while a view holds the mouse.
  above->wheelAnswer = true;
  frame->onMouseDown(p, kLButton);
  log.clear();
  EXPECT_FALSE(frame->onWheel(p, kMouseWheelAxisY, 1.f, 0));
  EXPECT_TRUE(log.empty());
}

TEST_F(Events, FocusKeysAndTheClickThatEndsIt) {
  VstKeyCode key;
  key.character = 'x';
  EXPECT_EQ(frame->onKeyDown(key), -1);  // no focus view
  frame->setFocusView(above);
  EXPECT_EQ(frame->onKeyDown(key), 1);
  EXPECT_EQ(log.back().what, "above.key");
  // Changing the focus tells the old view, after the new one is stored.
  struct Probe : CView {
    Probe(CFrame* f, CView** seen) : CView(CRect()), frame(f), seen(seen) {}
    void looseFocus() override { *seen = frame->getFocusView(); }
    CFrame* frame;
    CView** seen;
  };
  CView* seen = nullptr;
  auto* probe = new Probe(frame, &seen);
  frame->addView(probe);
  frame->setFocusView(probe);
  EXPECT_EQ(log.back().what, "above.looseFocus");
  frame->setFocusView(below);
  EXPECT_EQ(seen, below);
  // A click anywhere clears the focus first.
  log.clear();
  CPoint p(120, 70);
  frame->onMouseDown(p, kLButton);
  EXPECT_EQ(names(log), (std::vector<std::string>{"below.looseFocus", "above.down"}));
  EXPECT_EQ(frame->getFocusView(), nullptr);
}

TEST_F(Events, RemovingAViewDropsTheFramesReferences) {
  CPoint p(120, 70);
  frame->onMouseDown(p, kLButton);
  frame->setFocusView(above);
  page->removeView(above);
  EXPECT_EQ(frame->getFocusView(), nullptr);
  EXPECT_EQ(page->getMouseDownView(), nullptr);
  CPoint m(121, 71);
  EXPECT_EQ(frame->onMouseMoved(m, kLButton), kMouseEventNotHandled);
  EXPECT_EQ(frame->onMouseUp(m, 0), kMouseEventNotHandled);
}

// The same events as window messages through the frame window.
TEST_F(Events, WindowMessagesReachTheFrame) {
  WNDCLASSEXA wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = DefWindowProcA;
  wc.lpszClassName = "HostWindow";
  ASSERT_NE(RegisterClassExA(&wc), 0);
  HWND host = CreateWindowExA(0, "HostWindow", "", WS_VISIBLE, 400, 300, 600, 400, nullptr, nullptr,
                              nullptr, nullptr);
  std::vector<HWND> created, destroying;
  static std::vector<HWND>* createdLog;
  static std::vector<HWND>* destroyingLog;
  createdLog = &created;
  destroyingLog = &destroying;
  FrameWindowHooks hooks;
  hooks.created = [](HWND w) { createdLog->push_back(w); };
  hooks.destroying = [](HWND w) { destroyingLog->push_back(w); };
  setFrameWindowHooks(hooks);

  auto* windowed = new CFrame(CRect(20, 10, 320, 210), host, &editor);
  HWND fw = static_cast<HWND>(windowed->getSystemWindow());
  ASSERT_NE(fw, nullptr);
  EXPECT_EQ(created, (std::vector<HWND>{fw}));
  EXPECT_EQ(GetParent(fw), host);
  EXPECT_EQ(GetWindowLongPtrA(fw, GWLP_USERDATA), reinterpret_cast<LONG_PTR>(windowed));
  auto* view = new RecordingView(CRect(50, 50, 100, 100), &log, "v");
  windowed->addView(view);

  // Screen (400 + 20 + 60, 300 + 10 + 70) is the frame's (60, 70).
  EXPECT_EQ(w32::injectMouse(WM_LBUTTONDOWN, POINT{480, 380}), fw);
  EXPECT_EQ(GetCapture(), fw);
  w32::injectMouse(WM_MOUSEMOVE, POINT{700, 380}, MK_LBUTTON);
  w32::setKeyDown(VK_CONTROL, true);
  w32::injectMouse(WM_LBUTTONUP, POINT{700, 380});
  w32::setKeyDown(VK_CONTROL, false);
  EXPECT_EQ(GetCapture(), nullptr);
  w32::injectMouse(WM_LBUTTONDBLCLK, POINT{480, 380});
  w32::injectMouse(WM_LBUTTONUP, POINT{480, 380});
  w32::injectWheel(POINT{480, 380}, -WHEEL_DELTA);
  ASSERT_GE(log.size(), 6u);
  EXPECT_EQ(log[0].what, "v.down");
  EXPECT_EQ(log[0].where, CPoint(60, 70));
  EXPECT_EQ(log[0].buttons, kLButton);
  EXPECT_EQ(log[1].what, "v.moved");
  EXPECT_EQ(log[1].where, CPoint(280, 70));
  EXPECT_EQ(log[2].what, "v.up");
  EXPECT_EQ(log[2].buttons, kLButton | kControl);  // the button released, and the keys
  EXPECT_EQ(log[3].what, "v.down");
  EXPECT_EQ(log[3].buttons, kLButton | kDoubleClick);
  EXPECT_EQ(log.back().what, "v.wheel");
  EXPECT_EQ(log.back().distance, -1.f);
  EXPECT_EQ(log.back().where, CPoint(60, 70));

  // Keys go to the focus view through the focus window.
  SetFocus(fw);
  windowed->setFocusView(view);
  w32::injectChar('7');
  w32::injectKey(VK_ESCAPE, true);
  EXPECT_EQ(log[log.size() - 2].where, CPoint('7', 0));
  EXPECT_EQ(log.back().where, CPoint(0, VKEY_ESCAPE));

  // A message hook sees every message first and may take it.
  static int seen = 0;
  hooks.message = [](HWND, UINT m, WPARAM, LPARAM, LRESULT* result) {
    if (m != WM_LBUTTONDOWN) return false;
    ++seen;
    *result = 0;
    return true;
  };
  setFrameWindowHooks(hooks);
  log.clear();
  w32::injectMouse(WM_LBUTTONDOWN, POINT{480, 380});
  EXPECT_EQ(seen, 1);
  EXPECT_TRUE(log.empty());

  // Resizing the frame resizes its window; destroying it destroys the window.
  windowed->setSize(300, 250);
  RECT r;
  GetClientRect(fw, &r);
  EXPECT_EQ(r.bottom, 250);
  windowed->forget();
  EXPECT_EQ(destroying, (std::vector<HWND>{fw}));
  EXPECT_FALSE(IsWindow(fw));
  EXPECT_EQ(w32::childCount(host), 0u);
}

}  // namespace
}  // namespace vt
