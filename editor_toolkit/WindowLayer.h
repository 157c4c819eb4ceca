#pragma once
// The editor's additions to the toolkit's frame windows: a thread mouse hook
// that hands the wheel over any editor frame window straight to the frame's
// window procedure (so it reaches the editor under the mouse whatever window
// has the focus), the module-wide list of frame windows that the hook
// consults, the hook's installation while a frame window is active, clicks
// made with the host's Command+Control combination handed to the host's
// top-level window, and owner-drawn item messages passed on to it.
//
// Context: the user-interface thread that owns the frame windows; the list,
// the hook handle and the switch `wheelHookEnabled` are module-wide and
// unlocked.

#include <windows.h>

#include <vector>

/// The installed thread mouse hook; null when none.
extern HHOOK wheelHookHandle;
/// Whether frame windows install and remove the hook (initially set). A
/// product whose host delivers the wheel itself clears it when it makes its
/// editor.
extern bool wheelHookEnabled;
/// Every live frame window, in creation order.
extern std::vector<HWND> frameWindowList;

/// Installs `wheelHookProc` as the calling thread's WH_MOUSE hook when
/// `wheelHookEnabled` is set and no hook is installed.
void installWheelHook();
/// Removes the hook when `wheelHookEnabled` is set and a hook is installed.
void removeWheelHook();
/// The wheel over a window of `frameWindowList` goes to the frame window
/// procedure as WM_MOUSEWHEEL (wParam the record's mouse data, lParam the
/// screen point) and is answered -1; everything else goes on down the chain.
LRESULT CALLBACK wheelHookProc(int code, WPARAM message, LPARAM record);

/// Whether the host's key map shows both Command (55) and Control (59) down.
bool hostCommandControlDown();

/// After a frame window was made: appends it to `frameWindowList`.
void frameWindowCreated(HWND window);
/// Before a frame window is destroyed: removes every entry of it from
/// `frameWindowList`; with the last frame window gone the hook goes too.
void frameWindowDestroying(HWND window);
/// Runs first in the frame window procedure. Answers true, with the
/// procedure's answer in `result`, for the messages handled here: WM_ACTIVATE
/// (the hook), WM_DRAWITEM and WM_MEASUREITEM (sent on to the root window),
/// and button presses with Command+Control down in the host (sent to the root
/// window at the point moved into its client area; the frame never sees them).
bool frameWindowMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);

/// Makes the toolkit call the three above for every frame window. Called
/// before the first frame of the module is made.
void installWindowLayerChanges();
