// The GUI editor base: it becomes the effect's editor, forwards edit
// gestures to the host, keeps the knob mode, and drives its frame (idle,
// draw, keys, the wheel at the cursor).
#include <cstring>

#include "Support.h"
#include "aeffguieditor.h"
#include "audioeffectx.h"

namespace vt {
namespace {

std::vector<std::pair<VstInt32, VstInt32>> hostCalls;  // opcode, index

VstIntPtr recordingHost(AEffect*, VstInt32 opcode, VstInt32 index, VstIntPtr, void*, float) {
  hostCalls.push_back({opcode, index});
  return 1;
}

struct Effect : AudioEffectX {
  Effect() : AudioEffectX(recordingHost, 1, 4) {}
  void processReplacing(float**, float**, VstInt32) override {}
};

struct Editor : AEffGUIEditor {
  explicit Editor(AudioEffect* fx) : AEffGUIEditor(fx) {
    rect.right = 200;
    rect.bottom = 100;
  }
  bool open(void* parent) override {
    AEffGUIEditor::open(parent);
    frame = new CFrame(CRect(0, 0, rect.right, rect.bottom), parent, this);
    return true;
  }
  void close() override {
    if (frame) frame->forget();
    frame = nullptr;
    AEffGUIEditor::close();
  }
  CFrame* theFrame() { return frame; }
};

class GuiEditor : public ToolkitTest {
 protected:
  void SetUp() override {
    ToolkitTest::SetUp();
    hostCalls.clear();
  }
};

TEST_F(GuiEditor, BecomesTheEffectsEditorAndForwardsGestures) {
  auto* fx = new Effect;
  auto* editor = new Editor(fx);
  EXPECT_EQ(fx->getEditor(), editor);
  EXPECT_TRUE(fx->getAeffect()->flags & effFlagsHasEditor);
  ERect* r = nullptr;
  ASSERT_TRUE(editor->getRect(&r));
  EXPECT_EQ(r->right, 200);
  EXPECT_EQ(r->bottom, 100);

  editor->beginEdit(3);
  editor->endEdit(3);
  EXPECT_EQ(hostCalls, (std::vector<std::pair<VstInt32, VstInt32>>{{audioMasterBeginEdit, 3},
                                                                   {audioMasterEndEdit, 3}}));
  // A control's gesture reaches the host through frame and editor.
  editor->open(nullptr);
  auto* knob = new CKnob(CRect(0, 0, 20, 20), nullptr, 2, nullptr, nullptr);
  editor->theFrame()->addView(knob);
  hostCalls.clear();
  knob->beginEdit();
  knob->endEdit();
  EXPECT_EQ(hostCalls, (std::vector<std::pair<VstInt32, VstInt32>>{{audioMasterBeginEdit, 2},
                                                                   {audioMasterEndEdit, 2}}));
  EXPECT_TRUE(editor->setKnobMode(kLinearMode));
  EXPECT_EQ(editor->theFrame()->getKnobMode(), kLinearMode);
  editor->setKnobMode(kCircularMode);
  EXPECT_EQ(editor->getKnobMode(), kCircularMode);
  editor->close();
  delete fx;  // deletes the editor
}

TEST_F(GuiEditor, DrivesItsFrame) {
  Effect fx;
  auto* editor = new Editor(&fx);
  EXPECT_FALSE(editor->onWheel(1.f));  // closed: no frame
  VstKeyCode key;
  key.character = 'a';
  EXPECT_FALSE(editor->onKeyDown(key));

  WNDCLASSEXA wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = DefWindowProcA;
  wc.lpszClassName = "Host";
  RegisterClassExA(&wc);
  HWND host = CreateWindowExA(0, "Host", "", WS_VISIBLE, 100, 100, 300, 300, nullptr, nullptr,
                              nullptr, nullptr);
  ASSERT_TRUE(editor->open(host));
  std::vector<Event> log;
  auto* view = new RecordingView(CRect(10, 10, 50, 50), &log, "v");
  editor->theFrame()->addView(view);

  // Idle draws what is dirty; draw(null) draws everything.
  editor->idle();
  EXPECT_EQ(view->draws, 1);
  editor->idle();
  EXPECT_EQ(view->draws, 1);
  editor->draw(nullptr);
  EXPECT_EQ(view->draws, 2);
  ERect part;
  part.left = 100;
  part.top = 60;
  part.right = 200;
  part.bottom = 100;
  editor->draw(&part);  // does not touch the view
  EXPECT_EQ(view->draws, 2);
  EXPECT_EQ(pixelAt(editor->theFrame()->getBackBuffer(), 20, 20), bgr(kRedCColor));
  // A paint of the frame window redraws its update area.
  HWND fw = static_cast<HWND>(editor->theFrame()->getSystemWindow());
  RECT area{0, 0, 20, 20};
  InvalidateRect(fw, &area, FALSE);
  w32::pumpMessages();
  EXPECT_EQ(view->draws, 3);
  w32::pumpMessages();
  EXPECT_EQ(view->draws, 3);

  // Keys go to the focus view; the wheel goes where the cursor is.
  editor->theFrame()->setFocusView(view);
  EXPECT_TRUE(editor->onKeyDown(key));
  SetCursorPos(120, 130);  // the frame's (20, 30)
  w32::setKeyDown(VK_SHIFT, true);
  EXPECT_TRUE(editor->onWheel(-1.f));
  w32::setKeyDown(VK_SHIFT, false);
  ASSERT_EQ(log.back().what, "v.wheel");
  EXPECT_EQ(log.back().where, CPoint(20, 30));
  EXPECT_EQ(log.back().buttons, kShift);
  EXPECT_EQ(log.back().distance, -1.f);
  editor->close();
  // The editor stays with the effect, which deletes it.
}

TEST_F(GuiEditor, TypingIntoATextFieldThroughWindowMessages) {
  WNDCLASSEXA wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = DefWindowProcA;
  wc.lpszClassName = "Host";
  RegisterClassExA(&wc);
  HWND host = CreateWindowExA(0, "Host", "", WS_VISIBLE, 0, 0, 300, 300, nullptr, nullptr,
                              nullptr, nullptr);
  Listener listener;
  auto* frame = new CFrame(CRect(0, 0, 200, 200), host, nullptr);
  auto* edit = new CTextEdit(CRect(10, 10, 60, 25), &listener, 1, "440");
  frame->addView(edit);
  SetFocus(static_cast<HWND>(frame->getSystemWindow()));
  w32::injectMouse(WM_LBUTTONDOWN, POINT{20, 15});
  w32::injectMouse(WM_LBUTTONUP, POINT{20, 15});
  ASSERT_TRUE(edit->isFieldOpen());
  for (int i = 0; i < 3; ++i) {
    w32::injectKey(VK_BACK, true);
    w32::injectKey(VK_BACK, false);
  }
  w32::injectText("700\r");
  EXPECT_FALSE(edit->isFieldOpen());
  EXPECT_STREQ(edit->getText(), "700");
  EXPECT_EQ(listener.changes.size(), 1u);
  frame->forget();
}

// Without handlers of a test's own, an option menu pops up the system's
// popup menu below itself and the file selector runs the system's dialog:
// the host answers both, as its user would, through the Windows layer.
TEST_F(GuiEditor, PopupsAndFileDialogsWithoutAHandlerAreTheSystems) {
  WNDCLASSEXA wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = DefWindowProcA;
  wc.lpszClassName = "Host";
  RegisterClassExA(&wc);
  HWND host = CreateWindowExA(0, "Host", "", WS_VISIBLE, 100, 50, 300, 300, nullptr, nullptr,
                              nullptr, nullptr);
  Listener listener, subListener;
  auto* frame = new CFrame(CRect(0, 0, 200, 200), host, nullptr);
  auto* box = new CViewContainer(CRect(20, 30, 150, 150), frame);
  frame->addView(box);
  auto* menu = new COptionMenu(CRect(10, 10, 60, 25), &listener, 5);
  box->addView(menu);
  menu->addEntry("a");
  menu->addEntry("-");
  menu->addEntry("b");
  auto* sub = new COptionMenu(CRect(), &subListener, 6);
  sub->addEntry("x");
  sub->addEntry("y");
  menu->addEntry(sub, "more");
  sub->forget();
  menu->checkEntryAlone(2);

  std::vector<std::string> shown;
  POINT where{};
  w32::setMenuTracker([&](HMENU m, POINT at) -> UINT {
    where = at;
    for (int i = 0; i < GetMenuItemCount(m); ++i) {
      char text[16] = {};
      GetMenuStringA(m, static_cast<UINT>(i), text, sizeof text, MF_BYPOSITION);
      shown.push_back(std::string(text) + ":" + std::to_string(GetMenuState(m, static_cast<UINT>(i), MF_BYPOSITION)));
    }
    return GetMenuItemID(GetSubMenu(m, 3), 1);  // "y"
  });
  w32::injectMouse(WM_LBUTTONDOWN, POINT{100 + 20 + 15, 50 + 30 + 15});
  w32::injectMouse(WM_LBUTTONUP, POINT{100 + 20 + 15, 50 + 30 + 15});
  EXPECT_EQ(shown, (std::vector<std::string>{"a:0", ":2048", "b:8", "more:16"}));
  EXPECT_EQ(where.x, 100 + 20 + 10) << "below the menu's view, on the screen";
  EXPECT_EQ(where.y, 50 + 30 + 25);
  ASSERT_EQ(subListener.changes.size(), 1u) << "the sub-menu reports its own entry";
  EXPECT_EQ(sub->getValue(), 1.f);
  EXPECT_TRUE(listener.changes.empty());
  w32::setMenuTracker(nullptr);

  VstFileType type("Bank", "vlb", "vlb", "vlb", "vlb", "");
  VstFileSelect request;
  request.command = kVstFileLoad;
  request.nbFileTypes = 1;
  request.fileTypes = &type;
  std::strcpy(request.title, "Select preset bank");
  char initial[] = "~/Desktop";
  request.initialPath = initial;
  char buffer[32] = {};
  request.returnPath = buffer;
  request.sizeReturnPath = sizeof buffer;
  w32::FileDialogRequest asked;
  w32::setFileDialogHandler([&](const w32::FileDialogRequest& r, std::string& path) {
    asked = r;
    path = "/tmp/x.vlb";
    return true;
  });
  CFileSelector selector(nullptr);
  EXPECT_EQ(selector.run(&request), 1);
  EXPECT_STREQ(buffer, "/tmp/x.vlb");
  EXPECT_FALSE(asked.save);
  EXPECT_EQ(asked.title, "Select preset bank");
  EXPECT_EQ(asked.initialFolder, "~/Desktop");
  EXPECT_EQ(asked.filter, (std::vector<std::string>{"Bank", "*.vlb"}));
  EXPECT_EQ(asked.defaultExtension, "vlb");
  request.command = kVstFileSave;
  request.sizeReturnPath = 8;  // "/tmp/x.vlb" does not fit: nothing chosen
  std::strcpy(buffer, "kept");
  EXPECT_EQ(selector.run(&request), 0);
  EXPECT_TRUE(asked.save);
  EXPECT_STREQ(buffer, "kept");
  w32::setFileDialogHandler(nullptr);
  frame->forget();
}

// A thread mouse hook handing the wheel straight to the frame window's
// procedure, with the screen point, as an editor's window layer may do.
HWND frameWindow = nullptr;
HHOOK wheelHook = nullptr;

LRESULT CALLBACK wheelToFrame(int code, WPARAM message, LPARAM lParam) {
  auto* rec = reinterpret_cast<MOUSEHOOKSTRUCTEX*>(lParam);
  if (code >= 0 && message == WM_MOUSEWHEEL && WindowFromPoint(rec->pt) == frameWindow) {
    WindowProc(frameWindow, WM_MOUSEWHEEL, rec->mouseData, MAKELPARAM(rec->pt.x, rec->pt.y));
    return -1;
  }
  return CallNextHookEx(wheelHook, code, message, lParam);
}

TEST_F(GuiEditor, AWheelHookCanCallTheFrameWindowProcedureDirectly) {
  WNDCLASSEXA wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = DefWindowProcA;
  wc.lpszClassName = "Host";
  RegisterClassExA(&wc);
  HWND host = CreateWindowExA(0, "Host", "", WS_VISIBLE, 100, 100, 300, 300, nullptr, nullptr,
                              nullptr, nullptr);
  auto* frame = new CFrame(CRect(0, 0, 200, 200), host, nullptr);
  std::vector<Event> log;
  auto* view = new RecordingView(CRect(0, 0, 200, 200), &log, "v");
  frame->addView(view);
  frameWindow = static_cast<HWND>(frame->getSystemWindow());
  wheelHook = SetWindowsHookExA(WH_MOUSE, wheelToFrame, nullptr, GetCurrentThreadId());
  EXPECT_EQ(w32::injectWheel(POINT{250, 200}, WHEEL_DELTA), nullptr);  // swallowed by the hook
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].where, CPoint(150, 100));  // screen (250, 200) in the frame
  EXPECT_EQ(log[0].distance, 1.f);
  // Outside the frame window the wheel goes on to the host window.
  EXPECT_EQ(w32::injectWheel(POINT{350, 350}, WHEEL_DELTA), host);
  EXPECT_EQ(log.size(), 1u);
  UnhookWindowsHookEx(wheelHook);
  frame->forget();
}

}  // namespace
}  // namespace vt
