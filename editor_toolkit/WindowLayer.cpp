/*
 * Watches the toolkit's frame windows and redirects some of their messages.
 * installWindowLayerChanges registers three callbacks: creation and destruction keep
 * frameWindowList up to date, and the message callback installs the mouse hook on activation and
 * removes it on deactivation. The hook procedure looks up the window under the mouse in that list
 * to decide whether a wheel message goes directly to the frame procedure. The list and the hook
 * handle are shared without a lock, so the calls belong on one thread.
 */
#include "editor_toolkit/WindowLayer.h"

#include <algorithm>

#include "DigiExt.h"
#include "vstgui.h"

// Doubles as the installed flag: installWheelHook does nothing while it is set, so repeated
// activations leave one hook.
HHOOK wheelHookHandle = nullptr;
bool wheelHookEnabled = true;
std::vector<HWND> frameWindowList;

namespace {

// The Macintosh key numbers of Command and Control in the host's key map.
constexpr int kCommandKey = 55;
constexpr int kControlKey = 59;

bool isFrameWindow(HWND window)
{
    return window && std::find(frameWindowList.begin(), frameWindowList.end(), window) != frameWindowList.end();
}

// Double-click messages count as presses because Windows sends them in place of the second
// button-down to windows that ask for double clicks. Releases are not included.
bool isButtonPress(UINT message)
{
    switch (message)
    {
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_XBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDBLCLK:
    case WM_XBUTTONDBLCLK:
        return true;
    }
    return false;
}

// The top-level window above this one, or null when the window is itself the
// top: a message sent on to it would come straight back here.
HWND rootAbove(HWND window)
{
    HWND root = GetAncestor(window, GA_ROOT);
    return root == window ? nullptr : root;
}

}  // namespace

void installWheelHook()
{
    if (!wheelHookEnabled || wheelHookHandle)
        return;
    wheelHookHandle = SetWindowsHookExA(WH_MOUSE, wheelHookProc, static_cast<HINSTANCE>(hInstance),
                                        GetCurrentThreadId());
}

void removeWheelHook()
{
    if (!wheelHookEnabled || !wheelHookHandle)
        return;
    UnhookWindowsHookEx(wheelHookHandle);
    wheelHookHandle = nullptr;
}

LRESULT CALLBACK wheelHookProc(int code, WPARAM message, LPARAM record)
{
    // Windows requires a hook to pass on calls with a negative code without processing them.
    if (code >= 0 && message == WM_MOUSEWHEEL && record)
    {
        const auto* mouse = reinterpret_cast<const MOUSEHOOKSTRUCTEX*>(record);
        HWND under = WindowFromPoint(mouse->pt);
        if (isFrameWindow(under))
        {
            // The record's mouse data carries the wheel distance in its high word, where
            // WM_MOUSEWHEEL has it too, and that message also expects screen coordinates, so
            // neither needs converting.
            VSTGUI::WindowProc(under, WM_MOUSEWHEEL, mouse->mouseData, MAKELPARAM(mouse->pt.x, mouse->pt.y));
            // A nonzero answer keeps the system from delivering the message to its original
            // target, which would otherwise handle the wheel a second time.
            return -1;
        }
    }
    return CallNextHookEx(wheelHookHandle, code, message, record);
}

bool hostCommandControlDown()
{
    uint8_t keys[16] = {};
    DigiExt_GetKeys(keys);
    // The map holds one bit for each key: 55 is bit 7 of byte 6, and 59 is bit 3 of byte 7.
    const auto down = [&](int k) { return (keys[k / 8] >> (k % 8)) & 1; };
    return down(kCommandKey) && down(kControlKey);
}

void frameWindowCreated(HWND window)
{
    frameWindowList.push_back(window);
}

void frameWindowDestroying(HWND window)
{
    frameWindowList.erase(std::remove(frameWindowList.begin(), frameWindowList.end(), window),
                          frameWindowList.end());
    // A frame window destroyed while active never sees its deactivation; the
    // hook must not outlive the last editor (it points into this module).
    if (frameWindowList.empty() && wheelHookHandle)
    {
        // Unlike removeWheelHook, this does not ask wheelHookEnabled, so the hook goes even if the
        // switch was cleared after installation.
        UnhookWindowsHookEx(wheelHookHandle);
        wheelHookHandle = nullptr;
    }
}

bool frameWindowMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    if (isButtonPress(message))
    {
        HWND root = rootAbove(window);
        if (!root || !hostCommandControlDown())
            return false;
        RECT frame;
        GetWindowRect(window, &frame);
        POINT corner{frame.left, frame.top};
        ScreenToClient(root, &corner);
        // With the frame's corner at (100, 50) in the root's client area, a click at (5, 7) is
        // sent on as (105, 57).
        const int x = GET_X_LPARAM(lParam) + corner.x;
        const int y = GET_Y_LPARAM(lParam) + corner.y;
        SendMessageA(root, message, wParam, MAKELPARAM(x, y));
        *result = DefWindowProcA(window, message, wParam, lParam);
        return true;
    }
    switch (message)
    {
    case WM_ACTIVATE:
        // The low word is 0 for deactivation and nonzero for activation, whether by mouse click or
        // otherwise.
        if (LOWORD(wParam) != 0)
            installWheelHook();
        else
            removeWheelHook();
        *result = DefWindowProcA(window, message, wParam, lParam);
        return true;
    case WM_DRAWITEM:
    case WM_MEASUREITEM:
        if (HWND root = rootAbove(window))
            SendMessageA(root, message, wParam, lParam);
        *result = DefWindowProcA(window, message, wParam, lParam);
        return true;
    }
    return false;
}

void installWindowLayerChanges()
{
    VSTGUI::FrameWindowHooks hooks;
    hooks.created = frameWindowCreated;
    hooks.destroying = frameWindowDestroying;
    hooks.message = frameWindowMessage;
    VSTGUI::setFrameWindowHooks(hooks);
}
