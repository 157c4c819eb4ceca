// What the host (the simulated host, the tool, tests) controls in the
// window layer of the Windows stand-in: mouse, wheel and key input entering
// as the system would deliver it, the message pump, and the state of windows,
// cursor and GDI objects for checks.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "windows.h"

namespace w32 {

// --- Input ------------------------------------------------------------------------

/// A mouse message at a screen point: the cursor moves there, the WH_MOUSE
/// hooks of this thread run (newest first; a non-zero answer swallows the
/// message), then the message goes to the capture window or else to
/// WindowFromPoint, with the point in its client coordinates. `buttons` are
/// MK_ flags; MK_SHIFT and MK_CONTROL are added from the key state and the
/// button of a down or up message is set or cleared in it. Answers the window
/// that received the message (null when none did).
HWND injectMouse(UINT message, POINT screen, WPARAM buttons = 0);
/// WM_MOUSEWHEEL (or WM_MOUSEHWHEEL) at a screen point: `delta` in the high
/// word of wParam (WHEEL_DELTA per notch), the screen point in lParam, hooks
/// first, then the window under the point (or the capture window).
HWND injectWheel(POINT screen, int delta, WPARAM buttons = 0, bool horizontal = false);
/// A key going down or up: the key state follows, and WM_KEYDOWN or WM_KEYUP
/// goes to the focus window (WM_SYSKEYDOWN/UP while Alt is down). Answers the
/// receiver.
HWND injectKey(int virtualKey, bool down);
/// WM_CHAR with `character` to the focus window.
HWND injectChar(char character);
/// Text as WM_CHAR messages; '\r' becomes a Return key press.
void injectText(const std::string& text);
/// Sets a key's state without sending anything (modifiers held by the user).
void setKeyDown(int virtualKey, bool down);

// --- The user's answers to menus and dialogs ---------------------------------------

/// Chooses from a popup menu as the user would: given the menu and the screen
/// point it opens at, answers the command of the chosen item, 0 to dismiss it.
/// The menu can be read with GetMenuItemCount, GetMenuStringA, GetSubMenu,
/// GetMenuItemID and GetMenuState while the tracker runs.
using MenuTracker = std::function<UINT(HMENU menu, POINT where)>;
/// The tracker every popup menu asks from now on (empty: menus are dismissed).
void setMenuTracker(MenuTracker tracker);

/// What a file dialog shows.
struct FileDialogRequest {
  bool save = false;             ///< a save dialog, else an open dialog
  std::string title;
  std::string initialFolder;
  std::string fileName;          ///< the name it starts with
  std::string defaultExtension;
  std::vector<std::string> filter;  ///< name, pattern, name, pattern...
  DWORD flags = 0;               ///< OFN_ flags
};
/// Answers a file dialog as the user would: true with the chosen path in
/// `path`, false to cancel.
using FileDialogHandler = std::function<bool(const FileDialogRequest& request, std::string& path)>;
/// The handler every file dialog asks from now on (empty: dialogs are cancelled).
void setFileDialogHandler(FileDialogHandler handler);

// --- Message loop -----------------------------------------------------------------

/// The thread's message loop, run once: delivers the messages posted so far
/// (not those posted while it runs), sends WM_PAINT to windows with something
/// to paint, and fires the due timers (w32::pumpTimers; timers of a window
/// without a procedure arrive as WM_TIMER). Answers the messages delivered.
int pumpMessages();
/// Messages waiting in the queue.
std::size_t postedMessageCount();

// --- Screen ---------------------------------------------------------------------------

/// What a window shows on the screen: 4 bytes per pixel (blue, green, red,
/// 255), rows from the top.
struct WindowPicture {
  int width = 0;
  int height = 0;
  std::vector<unsigned char> bgra;
};
/// The window's client area as the screen shows it: the pixels painted into
/// it (where none were, its class's background brush colour, else black) with
/// its visible children over them, each clipped to its parent. Empty for a
/// window that does not exist.
WindowPicture captureWindow(HWND window);

// --- State --------------------------------------------------------------------------

std::size_t windowCount();
std::size_t classCount();
std::size_t hookCount();
std::size_t gdiObjectCount();
/// The cursor's display count (ShowCursor) and shape (SetCursor).
int cursorDisplayCount();
HCURSOR currentCursor();
/// The class name a window was created with (empty for no window).
std::string windowClassName(HWND window);
/// Direct children in z-order, bottom first.
std::size_t childCount(HWND window);
HWND childAt(HWND window, std::size_t index);

/// Destroys every window, class, hook, menu and GDI object, forgets the menu
/// tracker and the file dialog handler, and resets capture, focus,
/// activation, cursor, key state and the queue (between tests).
void resetWindowing();

}  // namespace w32
