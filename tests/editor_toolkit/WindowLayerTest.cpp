// The frame windows' changes through the Windows stand-in: a host top-level
// window at screen (100, 50), its port child at (10, 20) in it, and editor
// frames in the port. Input enters as the system would deliver it.

#include <gtest/gtest.h>

#include <windows.h>

#include <vector>

#include "HostEnv.h"
#include "editor_toolkit/WindowLayer.h"
#include "vstgui.h"
#include "winhost_ui.h"

using namespace VSTGUI;

namespace {

struct Message
{
    HWND window;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

// Everything the host's top-level window receives that a frame may hand on.
std::vector<Message> hostLog;

LRESULT CALLBACK hostProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case WM_LBUTTONDOWN: case WM_RBUTTONDOWN: case WM_MBUTTONDOWN: case WM_XBUTTONDOWN:
    case WM_LBUTTONDBLCLK: case WM_RBUTTONDBLCLK: case WM_MBUTTONDBLCLK: case WM_XBUTTONDBLCLK:
    case WM_MOUSEWHEEL:
        hostLog.push_back({window, message, wParam, lParam});
        return 0;
    case WM_DRAWITEM:
    case WM_MEASUREITEM:
        hostLog.push_back({window, message, wParam, lParam});
        return 77;  // the frame answers its own default, not this
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

// What reaches an editor's view: presses and wheel steps at frame points.
class Probe : public CView
{
public:
    explicit Probe(const CRect& size) : CView(size) {}
    CMouseEventResult onMouseDown(CPoint& where, const long& buttons) override
    {
        downs.push_back(where);
        return kMouseEventHandled;
    }
    bool onWheel(const CPoint& where, const float& distance, const long& buttons) override
    {
        wheels.push_back({where, distance});
        return true;
    }
    struct Wheel
    {
        CPoint where;
        float distance;
    };
    std::vector<CPoint> downs;
    std::vector<Wheel> wheels;
};

// What the frame window procedure receives, recorded before the window
// layer's own handling.
std::vector<Message> frameLog;

bool recordThenHandle(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    if (message == WM_MOUSEWHEEL || (message >= WM_LBUTTONDOWN && message <= WM_XBUTTONDBLCLK))
        frameLog.push_back({window, message, wParam, lParam});
    return frameWindowMessage(window, message, wParam, lParam, result);
}

void recordFrameMessages()
{
    FrameWindowHooks hooks;
    hooks.created = frameWindowCreated;
    hooks.destroying = frameWindowDestroying;
    hooks.message = recordThenHandle;
    setFrameWindowHooks(hooks);
    frameLog.clear();
}

struct Editor
{
    CFrame* frame;
    Probe* probe;
    HWND window() const { return static_cast<HWND>(frame->getSystemWindow()); }
};

class WindowLayer : public ::testing::Test
{
protected:
    void SetUp() override
    {
        w32::resetWindowing();
        HostEnv_Reset();
        hostLog.clear();
        wheelHookEnabled = true;
        wheelHookHandle = nullptr;
        frameWindowList.clear();
        installWindowLayerChanges();

        WNDCLASSEXA wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = hostProcedure;
        wc.lpszClassName = "TestHostWindow";
        ASSERT_TRUE(RegisterClassExA(&wc));
        host = CreateWindowExA(0, "TestHostWindow", "", WS_VISIBLE, 100, 50, 900, 600, nullptr, nullptr,
                               nullptr, nullptr);
        wc.lpfnWndProc = DefWindowProcA;
        wc.lpszClassName = "TestPort";
        ASSERT_TRUE(RegisterClassExA(&wc));
        port = CreateWindowExA(0, "TestPort", "", WS_CHILD | WS_VISIBLE, 10, 20, 800, 500, host, nullptr,
                               nullptr, nullptr);
        ASSERT_TRUE(host && port);
    }
    void TearDown() override
    {
        for (Editor& e : editors)
            if (e.frame) e.frame->forget();
        editors.clear();
        setFrameWindowHooks(FrameWindowHooks{});
        w32::resetWindowing();
        HostEnv_Reset();
        wheelHookEnabled = true;
    }

    // An editor frame of 300 x 200 at (left, 0) in the port, one probe over it.
    Editor& open(int left)
    {
        auto* frame = new CFrame(CRect(left, 0, left + 300, 200), port, nullptr);
        auto* probe = new Probe(CRect(0, 0, 300, 200));
        frame->addView(probe);
        editors.push_back({frame, probe});
        return editors.back();
    }
    void close(Editor& e)
    {
        e.frame->forget();
        e.frame = nullptr;
    }

    HWND host = nullptr;
    HWND port = nullptr;
    std::vector<Editor> editors;
};

TEST_F(WindowLayer, FrameWindowsAreListedFromCreationToDestruction)
{
    editors.reserve(3);
    Editor& a = open(0);
    Editor& b = open(310);
    ASSERT_TRUE(a.window() && b.window());
    EXPECT_EQ(frameWindowList, (std::vector<HWND>{a.window(), b.window()}));

    const HWND first = a.window();
    close(a);
    EXPECT_EQ(frameWindowList, (std::vector<HWND>{b.window()}));
    EXPECT_FALSE(IsWindow(first));
    close(b);
    EXPECT_TRUE(frameWindowList.empty());

    // A frame without a system window has no window to list.
    auto* windowless = new CFrame(CRect(0, 0, 50, 50), nullptr, nullptr);
    EXPECT_TRUE(frameWindowList.empty());
    windowless->forget();
}

TEST_F(WindowLayer, ActivationInstallsOneHookOnlyWhileTheFlagIsSet)
{
    editors.reserve(2);
    Editor& a = open(0);
    Editor& b = open(310);
    struct Step
    {
        bool flag;
        HWND target;
        bool activate;
        bool hookAfter;
    } steps[] = {
        {false, a.window(), true, false},  // flag cleared: nothing installed
        {true, a.window(), true, true},
        {true, b.window(), true, true},    // a second activation: still one hook
        {true, a.window(), true, true},
        {false, a.window(), false, true},  // flag cleared: nothing removed
        {true, b.window(), false, false},
        {true, b.window(), false, false},  // nothing left to remove
    };
    for (const Step& s : steps) {
        wheelHookEnabled = s.flag;
        SendMessageA(s.target, WM_ACTIVATE, s.activate ? WA_ACTIVE : WA_INACTIVE, 0);
        EXPECT_EQ(wheelHookHandle != nullptr, s.hookAfter) << s.flag << s.activate;
        EXPECT_EQ(w32::hookCount(), s.hookAfter ? 1u : 0u) << s.flag << s.activate;
    }

    // The system's own activation reaches the same place.
    wheelHookEnabled = true;
    SetActiveWindow(a.window());
    EXPECT_EQ(w32::hookCount(), 1u);
    SetActiveWindow(host);  // a deactivated
    EXPECT_EQ(w32::hookCount(), 0u);
}

TEST_F(WindowLayer, TheHookGoesWithTheLastFrameWindow)
{
    editors.reserve(2);
    Editor& a = open(0);
    Editor& b = open(310);
    SendMessageA(a.window(), WM_ACTIVATE, WA_ACTIVE, 0);
    ASSERT_EQ(w32::hookCount(), 1u);
    close(a);  // destroyed while active, never deactivated
    EXPECT_EQ(w32::hookCount(), 1u);
    close(b);
    EXPECT_EQ(w32::hookCount(), 0u);
    EXPECT_EQ(wheelHookHandle, nullptr);
}

TEST_F(WindowLayer, TheWheelReachesTheEditorUnderTheMouse)
{
    editors.reserve(2);
    Editor& a = open(0);    // screen 110..410 x 70..270
    Editor& b = open(310);  // screen 420..720 x 70..270
    // A child window of b (a text field, say) in its top-left corner.
    HWND child = CreateWindowExA(0, "TestPort", "", WS_CHILD | WS_VISIBLE, 0, 0, 40, 20, b.window(), nullptr,
                                 nullptr, nullptr);
    SendMessageA(a.window(), WM_ACTIVATE, WA_ACTIVE, 0);
    SetFocus(a.window());

    // Over b, although a is active and has the focus: b's editor gets it.
    EXPECT_EQ(w32::injectWheel(POINT{520, 170}, 2 * WHEEL_DELTA), nullptr);  // swallowed
    ASSERT_EQ(b.probe->wheels.size(), 1u);
    EXPECT_EQ(b.probe->wheels[0].where, CPoint(100, 100));
    EXPECT_EQ(b.probe->wheels[0].distance, 2.0f);
    EXPECT_TRUE(a.probe->wheels.empty());

    // Over windows that are not frame windows it goes on as usual.
    EXPECT_EQ(w32::injectWheel(POINT{430, 80}, WHEEL_DELTA), child);
    EXPECT_EQ(w32::injectWheel(POINT{150, 400}, WHEEL_DELTA), port);
    EXPECT_EQ(b.probe->wheels.size(), 1u);

    // With one editor closed the other still gets the wheel.
    close(a);
    EXPECT_EQ(w32::injectWheel(POINT{620, 220}, -WHEEL_DELTA), nullptr);
    ASSERT_EQ(b.probe->wheels.size(), 2u);
    EXPECT_EQ(b.probe->wheels[1].where, CPoint(200, 150));
    EXPECT_EQ(b.probe->wheels[1].distance, -1.0f);

    // Without the hook the wheel goes to the window under the mouse by itself.
    SendMessageA(b.window(), WM_ACTIVATE, WA_INACTIVE, 0);
    EXPECT_EQ(w32::injectWheel(POINT{620, 220}, WHEEL_DELTA), b.window());
}

TEST_F(WindowLayer, TheHookHandsTheScreenPointAndTheMouseDataToTheWindowProcedure)
{
    recordFrameMessages();
    Editor& a = open(0);
    SendMessageA(a.window(), WM_ACTIVATE, WA_ACTIVE, 0);
    EXPECT_EQ(w32::injectWheel(POINT{300, 200}, -3 * WHEEL_DELTA, MK_SHIFT), nullptr);
    ASSERT_EQ(frameLog.size(), 1u);
    EXPECT_EQ(frameLog[0].window, a.window());
    EXPECT_EQ(frameLog[0].lParam, LPARAM(0x00C8012C));
    EXPECT_EQ(HIWORD(frameLog[0].wParam), WORD(-3 * WHEEL_DELTA));  // the record's mouse data

    // Called directly: a record over the frame, and one over no frame, which
    // goes down the chain (here its end, 0).
    MOUSEHOOKSTRUCTEX record{};
    record.pt = POINT{111, 71};
    record.mouseData = DWORD(WHEEL_DELTA) << 16;
    EXPECT_EQ(wheelHookProc(HC_ACTION, WM_MOUSEWHEEL, reinterpret_cast<LPARAM>(&record)), -1);
    ASSERT_EQ(frameLog.size(), 2u);
    EXPECT_EQ(frameLog[1].wParam, WPARAM(DWORD(WHEEL_DELTA) << 16));
    EXPECT_EQ(frameLog[1].lParam, MAKELPARAM(111, 71));
    record.pt = POINT{50, 10};  // off the host window
    EXPECT_EQ(wheelHookProc(HC_ACTION, WM_MOUSEWHEEL, reinterpret_cast<LPARAM>(&record)), 0);
    record.pt = POINT{111, 71};
    EXPECT_EQ(wheelHookProc(-1, WM_MOUSEWHEEL, reinterpret_cast<LPARAM>(&record)), 0);
    EXPECT_EQ(wheelHookProc(HC_ACTION, WM_MOUSEMOVE, reinterpret_cast<LPARAM>(&record)), 0);
    EXPECT_EQ(frameLog.size(), 2u);
    EXPECT_EQ(a.probe->wheels.size(), 2u);
}

TEST_F(WindowLayer, CommandControlClicksGoToTheHostWindowInsteadOfTheFrame)
{
    recordFrameMessages();
    Editor& b = open(310);  // its window's corner at (320, 20) in the host's client area
    struct Case
    {
        bool command, control;
        UINT message;
        bool shift;
        bool toHost;
    } cases[] = {
        {false, false, WM_LBUTTONDOWN, false, false},
        {true, false, WM_LBUTTONDOWN, false, false},
        {false, true, WM_LBUTTONDOWN, false, false},
        {true, true, WM_LBUTTONDOWN, false, true},
        {true, true, WM_RBUTTONDOWN, true, true},
        {true, true, WM_MBUTTONDOWN, false, true},
        {true, true, WM_XBUTTONDOWN, false, true},
        {true, true, WM_LBUTTONDBLCLK, false, true},
        {true, true, WM_RBUTTONDBLCLK, false, true},
        {true, true, WM_MBUTTONDBLCLK, false, true},
        {true, true, WM_XBUTTONDBLCLK, false, true},
        {false, true, WM_RBUTTONDBLCLK, false, false},
    };
    for (const Case& c : cases) {
        HostEnv_SetKeyDown(55, c.command);
        HostEnv_SetKeyDown(59, c.control);
        w32::setKeyDown(VK_SHIFT, c.shift);
        hostLog.clear();
        frameLog.clear();
        b.probe->downs.clear();
        // Screen (470, 100) is (50, 30) in the frame.
        const WPARAM xButton = c.message == WM_XBUTTONDOWN || c.message == WM_XBUTTONDBLCLK ? WPARAM(1) << 16 : 0;
        w32::injectMouse(c.message, POINT{470, 100}, xButton);
        ReleaseCapture();
        ASSERT_EQ(frameLog.size(), 1u);
        EXPECT_EQ(frameLog[0].lParam, MAKELPARAM(50, 30));
        if (c.toHost) {
            ASSERT_EQ(hostLog.size(), 1u) << c.message;
            EXPECT_EQ(hostLog[0].message, c.message);
            EXPECT_EQ(hostLog[0].lParam, MAKELPARAM(50 + 320, 30 + 20)) << c.message;
            EXPECT_EQ(hostLog[0].wParam, frameLog[0].wParam) << c.message;
            EXPECT_EQ((hostLog[0].wParam & MK_SHIFT) != 0, c.shift) << c.message;
            EXPECT_TRUE(b.probe->downs.empty()) << c.message;
        } else {
            EXPECT_TRUE(hostLog.empty()) << c.message;
            ASSERT_EQ(b.probe->downs.size(), 1u) << c.message;
            EXPECT_EQ(b.probe->downs[0], CPoint(50, 30));
        }
    }
}

TEST_F(WindowLayer, OwnerDrawnItemMessagesGoOnToTheHostWindow)
{
    Editor& a = open(0);
    for (UINT message : {WM_DRAWITEM, WM_MEASUREITEM}) {
        hostLog.clear();
        const LRESULT result = SendMessageA(a.window(), message, 5, 0x1234);
        ASSERT_EQ(hostLog.size(), 1u);
        EXPECT_EQ(hostLog[0].window, host);
        EXPECT_EQ(hostLog[0].message, message);
        EXPECT_EQ(hostLog[0].wParam, WPARAM(5));
        EXPECT_EQ(hostLog[0].lParam, LPARAM(0x1234));
        EXPECT_EQ(result, DefWindowProcA(a.window(), message, 5, 0x1234));
    }
}

}  // namespace
