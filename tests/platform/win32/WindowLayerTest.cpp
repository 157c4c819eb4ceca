// The window layer of the Windows stand-in: classes, the window tree and its
// coordinates, messages sent, posted and painted, capture, focus, activation,
// cursor and keys, the thread mouse-hook chain, and DIB sections.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "winhost.h"
#include "winhost_ui.h"

namespace {

// One call of a window procedure, arguments as received. The handle is kept for comparison only
// and may name a window that has since been destroyed.
struct Message {
  HWND window;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};

// Calls in order of arrival, shared by both window procedures below. Creating a window already
// fills it, so tests clear it after their setup before they count messages.
std::vector<Message> received;
// What recordingProc answers to WM_CREATE. 0 lets the creation go on, -1 makes CreateWindowExA
// give up and return null.
LRESULT createAnswer = 0;

// The call is recorded before it is answered, so a message that triggers others stands ahead of
// them in the list, and a refused creation leaves its trace too.
LRESULT CALLBACK recordingProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
  received.push_back(Message{w, m, wp, lp});
  if (m == WM_CREATE) return createAnswer;
  // An answer that depends on the argument shows that SendMessageA hands back the procedure's own
  // result: 21 gives 42.
  if (m == WM_USER) return static_cast<LRESULT>(wp * 2);
  // BeginPaint is what validates the update rectangle. Returning without it would leave the window
  // in need of painting, and the tests that count WM_PAINT would see more of them.
  if (m == WM_PAINT) {
    PAINTSTRUCT ps;
    BeginPaint(w, &ps);
    EndPaint(w, &ps);
    return 0;
  }
  // The default answer matters for WM_NCCREATE: a zero there refuses the window, so it must not be
  // swallowed here.
  return DefWindowProcA(w, m, wp, lp);
}

// Returns copies in order of arrival, so a result stays valid after `received` is cleared. Check
// the size before indexing, since no match gives an empty vector.
std::vector<Message> messagesOf(UINT m) {
  std::vector<Message> out;
  for (const Message& r : received)
    if (r.message == m) out.push_back(r);
  return out;
}

// Classes, windows and input state live outside the fixture, so they are reset on both sides of
// each test. Every test then starts with one class, "Recorder", and no messages; the registration
// in SetUp would fail if the class of an earlier test were still there.
class WindowLayer : public ::testing::Test {
 protected:
  void SetUp() override {
    w32::resetWindowing();
    received.clear();
    createAnswer = 0;
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = recordingProc;
    wc.lpszClassName = "Recorder";
    ASSERT_NE(RegisterClassExA(&wc), 0);
  }
  void TearDown() override { w32::resetWindowing(); }

  // A parent adds WS_CHILD, which makes x and y relative to the parent's client area; without one
  // they are screen coordinates. Pass 0 as the style for a window that starts hidden.
  HWND make(HWND parent, int x, int y, int w, int h, DWORD style = WS_VISIBLE) {
    return CreateWindowExA(0, "Recorder", "w", style | (parent ? WS_CHILD : 0u), x, y, w, h, parent,
                           nullptr, nullptr, nullptr);
  }
};

TEST_F(WindowLayer, ClassRegistrationAndItsErrors) {
  WNDCLASSEXA wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = DefWindowProcA;
  wc.lpszClassName = "recorder";  // names are matched without regard to case
  EXPECT_EQ(RegisterClassExA(&wc), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CLASS_ALREADY_EXISTS));

  HWND w = make(nullptr, 0, 0, 10, 10);
  ASSERT_NE(w, nullptr);
  // A class in use cannot go: the window has to be destroyed first, after which the same call
  // succeeds, in any case of letters.
  EXPECT_FALSE(UnregisterClassA("Recorder", nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CLASS_HAS_WINDOWS));
  EXPECT_TRUE(DestroyWindow(w));
  EXPECT_TRUE(UnregisterClassA("RECORDER", nullptr));
  EXPECT_FALSE(UnregisterClassA("Recorder", nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CLASS_DOES_NOT_EXIST));

  EXPECT_EQ(CreateWindowExA(0, "Recorder", "", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CANNOT_FIND_WND_CLASS));
  wc.lpszClassName = "Other";
  wc.cbSize = 12;  // a record of the wrong size is refused
  EXPECT_EQ(RegisterClassExA(&wc), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  // The record has twelve fields, so with 4-byte pointers and handles it takes 12 * 4 = 48 bytes.
  // Only the declared size changes here; the fields are still filled in through the native
  // structure.
  wc.cbSize = 48;  // the size in the 32-bit layout is taken
  EXPECT_NE(RegisterClassExA(&wc), 0);
}

// The class owns its brush once registered. The test follows the live object count: one more for
// the brush, unchanged by registering, and back to the start after unregistering.
TEST_F(WindowLayer, UnregisteringAClassDeletesItsBackgroundBrush) {
  const size_t objects = w32::gdiObjectCount();
  WNDCLASSEXA wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = DefWindowProcA;
  wc.lpszClassName = "Brushed";
  wc.hbrBackground = CreateSolidBrush(RGB(1, 2, 3));
  ASSERT_NE(RegisterClassExA(&wc), 0);
  EXPECT_EQ(w32::gdiObjectCount(), objects + 1);
  EXPECT_TRUE(UnregisterClassA("Brushed", nullptr));
  EXPECT_EQ(w32::gdiObjectCount(), objects);
  // A system colour in its place is no object: unregistering touches none.
  HBRUSH kept = CreateSolidBrush(RGB(4, 5, 6));
  wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<intptr_t>(6));  // COLOR_WINDOW + 1
  ASSERT_NE(RegisterClassExA(&wc), 0);
  EXPECT_TRUE(UnregisterClassA("Brushed", nullptr));
  // The count is still one up because `kept` is alive. An attempt to delete the colour value as a
  // brush must not take a real object with it.
  EXPECT_EQ(w32::gdiObjectCount(), objects + 1);
  DeleteObject(kept);
}

TEST_F(WindowLayer, CreationSendsItsMessagesAndCanBeRefused) {
  HWND w = make(nullptr, 5, 6, 70, 80);
  ASSERT_NE(w, nullptr);
  // Only a lower bound, because a visible window may get further messages after these three.
  ASSERT_GE(received.size(), 3u);
  EXPECT_EQ(received[0].message, WM_NCCREATE);
  EXPECT_EQ(received[1].message, WM_CREATE);
  EXPECT_EQ(received[2].message, WM_SIZE);
  // WM_SIZE carries the client width in the low word and the height in the high word: 70 + 80 *
  // 65536.
  EXPECT_EQ(received[2].lParam, MAKELPARAM(70, 80));

  createAnswer = -1;
  // The count is taken first because a refused window must be gone from the tree again, not merely
  // withheld from the caller.
  const std::size_t before = w32::windowCount();
  EXPECT_EQ(make(nullptr, 0, 0, 1, 1), nullptr);
  EXPECT_EQ(w32::windowCount(), before);
  // A child needs a parent that exists.
  createAnswer = 0;
  // A non-null parent makes this a child window, so the made-up handle is looked up and the
  // creation fails on it.
  EXPECT_EQ(make(reinterpret_cast<HWND>(0x1234), 0, 0, 1, 1), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
}

TEST_F(WindowLayer, TreeCoordinatesAndHitTesting) {
  HWND top = make(nullptr, 100, 50, 400, 300);
  HWND child = make(top, 10, 20, 100, 80);
  HWND grandchild = make(child, 5, 5, 20, 20);
  HWND hidden = make(top, 200, 200, 50, 50, 0);

  RECT r;
  // Offsets add up along the parents: left 100 + 10 + 5 = 115, top 50 + 20 + 5 = 75. Right and
  // bottom lie one past the last pixel, so 20 more gives 135 and 95.
  ASSERT_TRUE(GetWindowRect(grandchild, &r));
  EXPECT_EQ(r.left, 115);
  EXPECT_EQ(r.top, 75);
  EXPECT_EQ(r.right, 135);
  EXPECT_EQ(r.bottom, 95);
  ASSERT_TRUE(GetClientRect(child, &r));
  EXPECT_EQ(r.left, 0);
  EXPECT_EQ(r.right, 100);
  EXPECT_EQ(r.bottom, 80);

  POINT p{120, 80};
  // The child's client origin is at (110, 70) on the screen, so (120, 80) becomes (10, 10), and
  // the way back restores it.
  ASSERT_TRUE(ScreenToClient(child, &p));
  EXPECT_EQ(p.x, 10);
  EXPECT_EQ(p.y, 10);
  ASSERT_TRUE(ClientToScreen(child, &p));
  EXPECT_EQ(p.x, 120);

  EXPECT_EQ(GetAncestor(grandchild, GA_ROOT), top);
  EXPECT_EQ(GetAncestor(top, GA_ROOT), top);
  EXPECT_EQ(GetAncestor(grandchild, GA_PARENT), child);
  EXPECT_TRUE(IsChild(top, grandchild));
  EXPECT_FALSE(IsChild(child, top));

  struct Case {
    POINT at;
    HWND expected;
  };
  // Hit testing takes the deepest visible window whose rectangle holds the point, left and top
  // included, right and bottom not. On the screen the child covers 110..209 by 70..149, the hidden
  // one 300..349 by 250..299.
  const Case cases[] = {
      {{120, 80}, grandchild},  // inside all three
      {{134, 94}, grandchild},  // last pixel of the grandchild
      {{135, 95}, child},       // one past it
      {{110, 70}, child},       // child's top-left pixel
      {{109, 70}, top},
      {{320, 270}, top},  // over the hidden child
      {{499, 349}, top},
      {{499, 350}, nullptr},  // below the top window
      {{500, 60}, nullptr},   // right of it
  };
  for (const Case& c : cases) EXPECT_EQ(WindowFromPoint(c.at), c.expected) << c.at.x << "," << c.at.y;

  // Overlapping siblings: the later one is on top until it is sent to the bottom.
  HWND a = make(top, 300, 0, 50, 50);
  // On the screen `a` covers x 400..449 and `b` 420..469, both from y 50 to 99, so (430, 60) lies
  // in both and only their order decides.
  HWND b = make(top, 320, 0, 50, 50);
  EXPECT_EQ(WindowFromPoint(POINT{430, 60}), b);
  ASSERT_TRUE(SetWindowPos(b, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE));
  EXPECT_EQ(WindowFromPoint(POINT{430, 60}), a);
  // Index 0 is the bottom of the order, so the list of children runs from back to front.
  EXPECT_EQ(w32::childAt(top, 0), b);

  ShowWindow(hidden, SW_SHOWNORMAL);
  EXPECT_EQ(WindowFromPoint(POINT{320, 270}), hidden);
  ShowWindow(top, SW_HIDE);
  // The window keeps its own visible style, but visibility also asks every ancestor. Hiding the
  // top window therefore hides its whole tree from hit testing.
  EXPECT_FALSE(IsWindowVisible(hidden));
  EXPECT_EQ(WindowFromPoint(POINT{320, 270}), nullptr);
}

TEST_F(WindowLayer, MoveAndResize) {
  HWND top = make(nullptr, 0, 0, 100, 100);
  HWND child = make(top, 0, 0, 10, 10);
  received.clear();
  ASSERT_TRUE(MoveWindow(child, 30, 40, 50, 60, TRUE));
  RECT r;
  GetWindowRect(child, &r);
  // The parent sits at the screen origin, so screen and parent coordinates agree here: the bottom
  // is 40 + 60 = 100.
  EXPECT_EQ(r.left, 30);
  EXPECT_EQ(r.bottom, 100);
  ASSERT_EQ(messagesOf(WM_SIZE).size(), 1u);
  EXPECT_EQ(messagesOf(WM_SIZE)[0].lParam, MAKELPARAM(50, 60));
  // A move alone sends no size message.
  SetWindowPos(child, nullptr, 1, 1, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  EXPECT_EQ(messagesOf(WM_SIZE).size(), 1u);
}

TEST_F(WindowLayer, SendPostAndDestroy) {
  HWND top = make(nullptr, 0, 0, 100, 100);
  HWND child = make(top, 0, 0, 10, 10);
  EXPECT_EQ(SendMessageA(child, WM_USER, 21, 0), 42);
  // A send to a handle that names no window answers 0 and reaches no procedure.
  EXPECT_EQ(SendMessageA(reinterpret_cast<HWND>(0x99), WM_USER, 21, 0), 0);

  received.clear();
  ASSERT_TRUE(PostMessageA(child, WM_USER + 1, 7, 8));
  // Posting only queues. The procedure runs when pumpMessages takes the message out.
  EXPECT_TRUE(received.empty());
  EXPECT_EQ(w32::postedMessageCount(), 1u);
  w32::pumpMessages();
  ASSERT_EQ(messagesOf(WM_USER + 1).size(), 1u);
  EXPECT_EQ(messagesOf(WM_USER + 1)[0].wParam, 7u);

  // Messages for a window that goes away are dropped.
  PostMessageA(child, WM_USER + 2, 0, 0);
  received.clear();
  ASSERT_TRUE(DestroyWindow(top));
  std::vector<HWND> destroyed;
  for (const Message& m : messagesOf(WM_DESTROY)) destroyed.push_back(m.window);
  EXPECT_EQ(destroyed, (std::vector<HWND>{top, child}));  // parent first
  EXPECT_EQ(messagesOf(WM_NCDESTROY).size(), 2u);
  EXPECT_FALSE(IsWindow(child));
  // The message posted to the child was dropped with its window, so a later pump cannot deliver to
  // a dead handle.
  EXPECT_EQ(w32::postedMessageCount(), 0u);
  EXPECT_FALSE(DestroyWindow(top));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
  EXPECT_FALSE(PostMessageA(child, WM_USER, 0, 0));
}

// Each delivery posts a successor with wParam one higher, so wParam tells which round a message
// belongs to. A pump that ran until the queue was empty would never return with this procedure.
LRESULT CALLBACK postingProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
  received.push_back(Message{w, m, wp, lp});
  if (m == WM_USER) PostMessageA(w, WM_USER, wp + 1, 0);  // keeps posting itself
  return 0;
}

TEST_F(WindowLayer, APumpDeliversOnlyWhatWasPostedBeforeIt) {
  HWND w = make(nullptr, 0, 0, 10, 10);
  // The procedure is swapped in after creation because postingProc answers 0 to everything, and a
  // 0 to WM_NCCREATE would refuse the window.
  SetWindowLongPtrA(w, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(postingProc));
  PostMessageA(w, WM_USER, 0, 0);
  received.clear();
  w32::pumpMessages();
  EXPECT_EQ(messagesOf(WM_USER).size(), 1u);
  w32::pumpMessages();
  EXPECT_EQ(messagesOf(WM_USER).size(), 2u);
  EXPECT_EQ(messagesOf(WM_USER).back().wParam, 1u);
}

TEST_F(WindowLayer, PaintingFollowsTheUpdateRectangle) {
  HWND w = make(nullptr, 0, 0, 100, 100);
  w32::pumpMessages();  // the first paint of a new visible window
  received.clear();
  w32::pumpMessages();
  EXPECT_TRUE(messagesOf(WM_PAINT).empty());

  RECT a{10, 10, 20, 20}, b{50, 5, 60, 15};
  InvalidateRect(w, &a, FALSE);
  InvalidateRect(w, &b, FALSE);
  RECT u;
  // Invalid areas merge into one bounding rectangle: left min(10, 50), top min(10, 5), right
  // max(20, 60), bottom max(20, 15).
  ASSERT_TRUE(GetUpdateRect(w, &u, FALSE));
  EXPECT_EQ(u.left, 10);
  EXPECT_EQ(u.top, 5);
  EXPECT_EQ(u.right, 60);
  EXPECT_EQ(u.bottom, 20);
  // UpdateWindow sends WM_PAINT at once, without a pump, and sends nothing when the update
  // rectangle is empty, as the second call below shows.
  ASSERT_TRUE(UpdateWindow(w));
  EXPECT_EQ(messagesOf(WM_PAINT).size(), 1u);
  EXPECT_FALSE(GetUpdateRect(w, &u, FALSE));  // BeginPaint validated it
  UpdateWindow(w);
  EXPECT_EQ(messagesOf(WM_PAINT).size(), 1u);
}

TEST_F(WindowLayer, MouseInputCaptureAndKeyState) {
  HWND top = make(nullptr, 100, 100, 200, 200);
  HWND child = make(top, 50, 50, 40, 40);
  received.clear();

  // The child's origin is (150, 150) on the screen, so the point arrives as (10, 20). The return
  // value is the window that got the message.
  EXPECT_EQ(w32::injectMouse(WM_LBUTTONDOWN, POINT{160, 170}), child);
  auto downs = messagesOf(WM_LBUTTONDOWN);
  ASSERT_EQ(downs.size(), 1u);
  EXPECT_EQ(GET_X_LPARAM(downs[0].lParam), 10);
  EXPECT_EQ(GET_Y_LPARAM(downs[0].lParam), 20);
  EXPECT_EQ(downs[0].wParam & MK_LBUTTON, MK_LBUTTON);
  POINT cursor;
  GetCursorPos(&cursor);
  EXPECT_EQ(cursor.x, 160);
  EXPECT_LT(GetKeyState(VK_LBUTTON), 0);

  // Captured: a move outside the child still reaches it, in its coordinates.
  SetCapture(child);
  EXPECT_EQ(w32::injectMouse(WM_MOUSEMOVE, POINT{120, 110}, MK_LBUTTON), child);
  // 120 - 150 = -30. Captured coordinates can be negative, so they need the signed GET_X_LPARAM;
  // LOWORD would read 65506.
  EXPECT_EQ(GET_X_LPARAM(messagesOf(WM_MOUSEMOVE).back().lParam), -30);
  EXPECT_EQ(GET_Y_LPARAM(messagesOf(WM_MOUSEMOVE).back().lParam), -40);
  w32::setKeyDown(VK_SHIFT, true);
  w32::injectMouse(WM_LBUTTONUP, POINT{120, 110});
  auto ups = messagesOf(WM_LBUTTONUP);
  ASSERT_EQ(ups.size(), 1u);
  EXPECT_EQ(ups[0].window, child);
  // The button state is updated before the message is built, so the release no longer carries
  // MK_LBUTTON, while the shift key set above shows up.
  EXPECT_EQ(ups[0].wParam & (MK_LBUTTON | MK_SHIFT), MK_SHIFT);
  EXPECT_GE(GetKeyState(VK_LBUTTON), 0);
  ReleaseCapture();
  EXPECT_EQ(messagesOf(WM_CAPTURECHANGED).size(), 1u);
  EXPECT_EQ(w32::injectMouse(WM_MOUSEMOVE, POINT{120, 110}), top);
  EXPECT_EQ(w32::injectMouse(WM_MOUSEMOVE, POINT{10, 10}), nullptr);

  // Destroying the capture window releases the capture.
  SetCapture(child);
  DestroyWindow(child);
  EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(WindowLayer, FocusActivationAndKeys) {
  HWND a = make(nullptr, 0, 0, 10, 10);
  HWND b = make(nullptr, 20, 0, 10, 10);
  received.clear();
  EXPECT_EQ(w32::injectKey(VK_RETURN, true), nullptr);  // no focus: nobody
  SetFocus(a);
  // SetFocus returns the window that had the focus before.
  EXPECT_EQ(SetFocus(b), a);
  ASSERT_EQ(messagesOf(WM_KILLFOCUS).size(), 1u);
  EXPECT_EQ(messagesOf(WM_KILLFOCUS)[0].window, a);
  EXPECT_EQ(w32::injectKey('A', true), b);
  EXPECT_EQ(w32::injectChar('a'), b);
  EXPECT_EQ(messagesOf(WM_KEYDOWN).back().wParam, static_cast<WPARAM>('A'));
  EXPECT_EQ(messagesOf(WM_CHAR).back().wParam, static_cast<WPARAM>('a'));
  EXPECT_LT(GetKeyState('A'), 0);
  w32::injectKey('A', false);
  EXPECT_GE(GetKeyState('A'), 0);
  EXPECT_EQ(messagesOf(WM_KEYUP).size(), 1u);

  received.clear();
  SetActiveWindow(a);
  SetActiveWindow(b);
  auto act = messagesOf(WM_ACTIVATE);
  // The first call yields a single message, so no window may be active before it, despite the
  // earlier SetFocus calls. The second call tells the old window before the new one.
  ASSERT_EQ(act.size(), 3u);
  EXPECT_EQ(act[0].window, a);
  EXPECT_EQ(LOWORD(act[0].wParam), WA_ACTIVE);
  EXPECT_EQ(act[1].window, a);
  EXPECT_EQ(LOWORD(act[1].wParam), WA_INACTIVE);
  EXPECT_EQ(act[2].window, b);
  EXPECT_EQ(LOWORD(act[2].wParam), WA_ACTIVE);
}

TEST_F(WindowLayer, CursorPositionAndDisplayCount) {
  SetCursorPos(300, 200);
  POINT p;
  GetCursorPos(&p);
  EXPECT_EQ(p.x, 300);
  EXPECT_EQ(p.y, 200);
  // ShowCursor returns the count after the change, which starts at 0. The calls are balanced, so
  // it ends there again.
  EXPECT_EQ(ShowCursor(FALSE), -1);
  EXPECT_EQ(ShowCursor(FALSE), -2);
  EXPECT_EQ(ShowCursor(TRUE), -1);
  EXPECT_EQ(ShowCursor(TRUE), 0);
  EXPECT_EQ(w32::cursorDisplayCount(), 0);
}

// Hook procedures that record their calls and pass on (or swallow).
std::vector<std::string> hookCalls;
// Each hook procedure passes its own handle on to CallNextHookEx, so both handles must be stored
// before any input is injected.
HHOOK hookA = nullptr;
HHOOK hookB = nullptr;
// A copy, because the record behind lParam is only good for the duration of the hook call.
MOUSEHOOKSTRUCTEX lastRecord{};
bool bSwallows = false;

LRESULT CALLBACK hookProcA(int code, WPARAM wp, LPARAM lp) {
  hookCalls.push_back("A");
  return CallNextHookEx(hookA, code, wp, lp);
}

// Records the call before it decides, so a swallowed message still shows a "B". With bSwallows set
// it returns without calling the next hook, which also keeps hookProcA from running.
LRESULT CALLBACK hookProcB(int code, WPARAM wp, LPARAM lp) {
  hookCalls.push_back("B");
  lastRecord = *reinterpret_cast<MOUSEHOOKSTRUCTEX*>(lp);
  if (bSwallows) return -1;
  return CallNextHookEx(hookB, code, wp, lp);
}

TEST_F(WindowLayer, MouseHookChain) {
  // The hook globals are not part of the fixture's reset, so the test puts them back itself.
  hookCalls.clear();
  bSwallows = false;
  HWND top = make(nullptr, 0, 0, 400, 400);
  EXPECT_EQ(SetWindowsHookExA(2 /* keyboard */, hookProcA, nullptr, GetCurrentThreadId()), nullptr);
  hookA = SetWindowsHookExA(WH_MOUSE, hookProcA, nullptr, GetCurrentThreadId());
  hookB = SetWindowsHookExA(WH_MOUSE, hookProcB, nullptr, 0);
  ASSERT_NE(hookA, nullptr);
  ASSERT_NE(hookB, nullptr);
  EXPECT_EQ(w32::hookCount(), 2u);

  received.clear();
  EXPECT_EQ(w32::injectWheel(POINT{300, 200}, -2 * WHEEL_DELTA), top);
  EXPECT_EQ(hookCalls, (std::vector<std::string>{"B", "A"}));  // newest first
  EXPECT_EQ(lastRecord.pt.x, 300);
  EXPECT_EQ(lastRecord.hwnd, top);
  // The wheel distance sits in the high word and is signed: two notches of 120 towards the user
  // give -240.
  EXPECT_EQ(static_cast<SHORT>(HIWORD(lastRecord.mouseData)), -240);
  auto wheels = messagesOf(WM_MOUSEWHEEL);
  ASSERT_EQ(wheels.size(), 1u);
  // Wheel messages carry screen coordinates, not client ones: 300 is 0x012C and 200 is 0x00C8.
  EXPECT_EQ(wheels[0].lParam, 0x00C8012C);  // screen point, x low, y high
  EXPECT_EQ(GET_WHEEL_DELTA_WPARAM(wheels[0].wParam), -240);

  // A non-zero answer keeps the message from the window.
  bSwallows = true;
  hookCalls.clear();
  received.clear();
  // Null because no window got the message; (10, 10) does lie inside the top window.
  EXPECT_EQ(w32::injectMouse(WM_LBUTTONDOWN, POINT{10, 10}), nullptr);
  EXPECT_EQ(hookCalls, (std::vector<std::string>{"B"}));
  EXPECT_TRUE(received.empty());

  EXPECT_TRUE(UnhookWindowsHookEx(hookB));
  EXPECT_FALSE(UnhookWindowsHookEx(hookB));
  hookCalls.clear();
  w32::injectMouse(WM_LBUTTONUP, POINT{10, 10});
  EXPECT_EQ(hookCalls, (std::vector<std::string>{"A"}));
  EXPECT_EQ(messagesOf(WM_LBUTTONUP).size(), 1u);
  UnhookWindowsHookEx(hookA);
  EXPECT_EQ(w32::hookCount(), 0u);
}

TEST_F(WindowLayer, TimersOfAWindowArriveAsMessages) {
  // The clock is switched before the timer is set, so that its due time is counted from virtual 0
  // and advancing by 10 makes it due exactly once.
  w32::useVirtualClock(0);
  HWND w = make(nullptr, 0, 0, 10, 10);
  ASSERT_EQ(SetTimer(w, 5, 10, nullptr), 5u);
  received.clear();
  w32::advanceClock(10);
  w32::pumpMessages();
  auto timers = messagesOf(WM_TIMER);
  ASSERT_EQ(timers.size(), 1u);
  EXPECT_EQ(timers[0].wParam, 5u);
  KillTimer(w, 5);
  w32::useRealClock();
}

TEST(DibSections, LayoutObjectQueryAndCopies) {
  w32::resetWindowing();
  const std::size_t before = w32::gdiObjectCount();
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  bi.bmiHeader.biWidth = 3;
  // The sign gives only the row order. GetObjectA below reports the height as 2.
  bi.bmiHeader.biHeight = -2;  // top-down
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  bi.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP bm = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  ASSERT_NE(bm, nullptr);
  ASSERT_NE(bits, nullptr);
  auto* px = static_cast<unsigned char*>(bits);
  // 3 * 2 pixels of 4 bytes: a new section starts out as 24 zero bytes.
  for (int i = 0; i < 24; ++i) EXPECT_EQ(px[i], 0);
  // Pixel (2, 1) starts at byte 20: blue, green, red, alpha.
  px[20] = 1;
  px[21] = 2;
  px[22] = 3;
  px[23] = 4;
  px[0] = 9;

  BITMAP info{};
  // Without a buffer the call answers the size it would need.
  EXPECT_EQ(GetObjectA(bm, 0, nullptr), static_cast<int>(sizeof(BITMAP)));
  ASSERT_EQ(GetObjectA(bm, sizeof info, &info), static_cast<int>(sizeof(BITMAP)));
  EXPECT_EQ(info.bmWidth, 3);
  EXPECT_EQ(info.bmHeight, 2);
  EXPECT_EQ(info.bmWidthBytes, 12);
  EXPECT_EQ(info.bmBitsPixel, 32);
  EXPECT_EQ(info.bmBits, bits);

  // Copies in either orientation.
  unsigned char out[24] = {};
  BITMAPINFO req = bi;
  HDC dc = GetDC(nullptr);
  ASSERT_EQ(GetDIBits(dc, bm, 0, 2, out, &req, DIB_RGB_COLORS), 2);
  EXPECT_EQ(0, std::memcmp(out, px, 24));
  // Rows are 12 bytes and swap places, so stored bytes 20 and 23 land at 8 and 11, and stored byte
  // 0 at 12.
  req.bmiHeader.biHeight = 2;  // bottom-up: the last row comes first
  ASSERT_EQ(GetDIBits(dc, bm, 0, 2, out, &req, DIB_RGB_COLORS), 2);
  EXPECT_EQ(out[8], 1);
  EXPECT_EQ(out[11], 4);
  EXPECT_EQ(out[12], 9);
  req.bmiHeader.biBitCount = 24;
  EXPECT_EQ(GetDIBits(dc, bm, 0, 2, out, &req, DIB_RGB_COLORS), 0);
  EXPECT_EQ(ReleaseDC(nullptr, dc), 1);

  // Formats other than 32-bit BI_RGB are refused.
  BITMAPINFO bad = bi;
  bad.bmiHeader.biBitCount = 24;
  EXPECT_EQ(CreateDIBSection(nullptr, &bad, DIB_RGB_COLORS, &bits, nullptr, 0), nullptr);
  // A refused creation also clears the caller's pointer. The pixels of the first bitmap remain
  // reachable through `px`.
  EXPECT_EQ(bits, nullptr);

  HBRUSH brush = CreateSolidBrush(RGB(1, 2, 3));
  COLORREF colour = 0;
  EXPECT_EQ(GetObjectA(brush, sizeof colour, &colour), 4);
  EXPECT_EQ(colour, RGB(1, 2, 3));
  // Just the bitmap and the brush count: the refused section left nothing behind, and the device
  // context is already released.
  EXPECT_EQ(w32::gdiObjectCount(), before + 2);
  EXPECT_TRUE(DeleteObject(bm));
  EXPECT_FALSE(DeleteObject(bm));
  EXPECT_TRUE(DeleteObject(brush));
  EXPECT_EQ(w32::gdiObjectCount(), before);
  EXPECT_EQ(GetObjectA(bm, sizeof info, &info), 0);
}

// S_FALSE is a success as well and needs its own OleUninitialize. The later S_OK shows that two
// calls brought the count back to zero.
TEST(Ole, InitialisationIsCounted) {
  EXPECT_EQ(OleInitialize(nullptr), S_OK);
  EXPECT_EQ(OleInitialize(nullptr), S_FALSE);
  OleUninitialize();
  OleUninitialize();
  EXPECT_EQ(OleInitialize(nullptr), S_OK);
  OleUninitialize();
}

}  // namespace
