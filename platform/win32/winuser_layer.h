// Stand-in for the Windows user-interface and GDI calls an editor and its host
// window make: window classes, windows and child windows, messages sent and
// posted, capture, focus and activation, the cursor, key state, thread mouse
// hooks, device-independent bitmaps as heap pixel buffers, brushes and OLE's
// initialisation. Leaves out non-client areas (a window is all client area),
// real painting devices, menu bars and menus drawn on the screen, dialogs
// other than the common open and save dialogs, wide-character calls and
// every hook type but WH_MOUSE. Popup menus and the file dialogs are answered
// by the host (as its user would) through "winhost_ui.h". One user-interface thread drives it; the host injects
// input and pumps messages through "winhost_ui.h".
#pragma once

// Included at the end of windows.h; the base types come from there.

typedef int16_t SHORT;
typedef uint16_t ATOM;
typedef long HRESULT;

struct HDC__;
typedef HDC__* HDC;
struct HGDIOBJ__;
typedef HGDIOBJ__* HGDIOBJ;
typedef HGDIOBJ HBITMAP;
typedef HGDIOBJ HBRUSH;
struct HICON__;
typedef HICON__* HICON;
typedef HICON HCURSOR;
struct HMENU__;
typedef HMENU__* HMENU;
struct HHOOK__;
typedef HHOOK__* HHOOK;

typedef LRESULT(CALLBACK* WNDPROC)(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
typedef LRESULT(CALLBACK* HOOKPROC)(int code, WPARAM wParam, LPARAM lParam);

struct POINT {
  LONG x;
  LONG y;
};
typedef POINT* LPPOINT;

struct RECT {
  LONG left;
  LONG top;
  LONG right;
  LONG bottom;
};
typedef RECT* LPRECT;

// --- Packing of message parameters -----------------------------------------------

#define LOWORD(l) (static_cast<WORD>(static_cast<ULONG_PTR>(l) & 0xFFFF))
#define HIWORD(l) (static_cast<WORD>((static_cast<ULONG_PTR>(l) >> 16) & 0xFFFF))
#define MAKELONG(a, b) \
  (static_cast<LONG>((static_cast<DWORD>(static_cast<WORD>(a))) | (static_cast<DWORD>(static_cast<WORD>(b)) << 16)))
#define MAKELPARAM(l, h) (static_cast<LPARAM>(static_cast<DWORD>(MAKELONG(l, h))))
#define MAKEWPARAM(l, h) (static_cast<WPARAM>(static_cast<DWORD>(MAKELONG(l, h))))
#define GET_X_LPARAM(lp) (static_cast<int>(static_cast<SHORT>(LOWORD(lp))))
#define GET_Y_LPARAM(lp) (static_cast<int>(static_cast<SHORT>(HIWORD(lp))))
#define GET_WHEEL_DELTA_WPARAM(wp) (static_cast<SHORT>(HIWORD(wp)))
#define GET_KEYSTATE_WPARAM(wp) (LOWORD(wp))
#define WHEEL_DELTA 120

// --- Errors -------------------------------------------------------------------------

#define ERROR_INVALID_WINDOW_HANDLE 1400L
#define ERROR_CANNOT_FIND_WND_CLASS 1407L
#define ERROR_CLASS_ALREADY_EXISTS 1410L
#define ERROR_CLASS_DOES_NOT_EXIST 1411L
#define ERROR_CLASS_HAS_WINDOWS 1412L
#define ERROR_INVALID_HOOK_HANDLE 1404L
#define ERROR_HOOK_NEEDS_HMOD 1428L
#define ERROR_INVALID_HOOK_FILTER 1426L

/// The calling thread's last error code.
DWORD GetLastError();
void SetLastError(DWORD code);
DWORD GetCurrentThreadId();

// --- Window classes -------------------------------------------------------------------

#define CS_VREDRAW 0x0001u
#define CS_HREDRAW 0x0002u
#define CS_DBLCLKS 0x0008u
#define CS_OWNDC 0x0020u
#define CS_GLOBALCLASS 0x4000u

struct WNDCLASSA {
  UINT style;
  WNDPROC lpfnWndProc;
  int cbClsExtra;
  int cbWndExtra;
  HINSTANCE hInstance;
  HICON hIcon;
  HCURSOR hCursor;
  HBRUSH hbrBackground;
  LPCSTR lpszMenuName;
  LPCSTR lpszClassName;
};

struct WNDCLASSEXA {
  UINT cbSize;
  UINT style;
  WNDPROC lpfnWndProc;
  int cbClsExtra;
  int cbWndExtra;
  HINSTANCE hInstance;
  HICON hIcon;
  HCURSOR hCursor;
  HBRUSH hbrBackground;
  LPCSTR lpszMenuName;
  LPCSTR lpszClassName;
  HICON hIconSm;
};

/// Registers a class (cbSize: sizeof(WNDCLASSEXA), or 48 as in the 32-bit
/// layout); 0 with ERROR_CLASS_ALREADY_EXISTS when the name (matched
/// without regard to case) is taken, ERROR_INVALID_PARAMETER without a name or
/// window procedure. Class names are process-wide: the instance is recorded,
/// not used to tell classes apart.
ATOM RegisterClassA(const WNDCLASSA* windowClass);
ATOM RegisterClassExA(const WNDCLASSEXA* windowClass);
/// Removes a class; fails with ERROR_CLASS_HAS_WINDOWS while a window of it
/// exists and ERROR_CLASS_DOES_NOT_EXIST when there is none.
BOOL UnregisterClassA(LPCSTR className, HINSTANCE instance);
/// Copies the class record; false when there is no such class.
BOOL GetClassInfoExA(HINSTANCE instance, LPCSTR className, WNDCLASSEXA* windowClass);

#define IDI_APPLICATION MAKEINTRESOURCEA(32512)
#define IDC_ARROW MAKEINTRESOURCEA(32512)
#define IDC_IBEAM MAKEINTRESOURCEA(32513)
#define IDC_WAIT MAKEINTRESOURCEA(32514)
#define IDC_CROSS MAKEINTRESOURCEA(32515)
#define IDC_SIZEWE MAKEINTRESOURCEA(32644)
#define IDC_SIZENS MAKEINTRESOURCEA(32645)
#define IDC_HAND MAKEINTRESOURCEA(32649)

/// Stock icons and cursors: a distinct non-null handle per id; nothing is
/// drawn with them.
HICON LoadIconA(HINSTANCE instance, LPCSTR name);
HCURSOR LoadCursorA(HINSTANCE instance, LPCSTR name);
/// Records the cursor shape; answers the previous one.
HCURSOR SetCursor(HCURSOR cursor);

// --- Windows ------------------------------------------------------------------------------

#define WS_OVERLAPPED 0x00000000u
#define WS_POPUP 0x80000000u
#define WS_CHILD 0x40000000u
#define WS_VISIBLE 0x10000000u
#define WS_DISABLED 0x08000000u
#define WS_CLIPSIBLINGS 0x04000000u
#define WS_CLIPCHILDREN 0x02000000u
#define WS_EX_TRANSPARENT 0x00000020u

#define CW_USEDEFAULT (static_cast<int>(0x80000000u))

struct CREATESTRUCTA {
  LPVOID lpCreateParams;
  HINSTANCE hInstance;
  HMENU hMenu;
  HWND hwndParent;
  int cy;
  int cx;
  int y;
  int x;
  LONG style;
  LPCSTR lpszName;
  LPCSTR lpszClass;
  DWORD dwExStyle;
};

/// Creates a window of a registered class. A child (WS_CHILD) is placed in its
/// parent's client coordinates, a top-level window in screen coordinates; the
/// window's rectangle is all client area. WM_NCCREATE, WM_CREATE (an answer of
/// -1 destroys the window and fails) and WM_SIZE are sent before it returns.
/// Null on failure: ERROR_CANNOT_FIND_WND_CLASS, ERROR_INVALID_WINDOW_HANDLE
/// (a child without a valid parent).
HWND CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y,
                     int width, int height, HWND parent, HMENU menu, HINSTANCE instance,
                     LPVOID param);
/// Sends WM_DESTROY to the window and then to its children (depth first),
/// WM_NCDESTROY last of all, and removes them. Capture, focus and activation
/// held by a removed window are cleared; messages posted to it are dropped.
BOOL DestroyWindow(HWND window);
BOOL IsWindow(HWND window);
BOOL IsChild(HWND parent, HWND window);
HWND GetParent(HWND window);

#define GA_PARENT 1u
#define GA_ROOT 2u
#define GA_ROOTOWNER 3u
/// GA_PARENT the parent, GA_ROOT and GA_ROOTOWNER the top-level window the
/// window lies in (itself when it is top-level).
HWND GetAncestor(HWND window, UINT flags);

#define SW_HIDE 0
#define SW_SHOWNORMAL 1
#define SW_SHOW 5
#define SW_SHOWNA 8
/// Shows or hides; answers whether it was visible before.
BOOL ShowWindow(HWND window, int command);
/// Visible when it and every ancestor have WS_VISIBLE.
BOOL IsWindowVisible(HWND window);

#define HWND_TOP (reinterpret_cast<HWND>(0))
#define HWND_BOTTOM (reinterpret_cast<HWND>(1))
#define SWP_NOSIZE 0x0001u
#define SWP_NOMOVE 0x0002u
#define SWP_NOZORDER 0x0004u
#define SWP_NOREDRAW 0x0008u
#define SWP_NOACTIVATE 0x0010u
#define SWP_SHOWWINDOW 0x0040u
#define SWP_HIDEWINDOW 0x0080u
/// Moves, sizes and orders a window among its siblings (HWND_TOP, HWND_BOTTOM
/// or after a sibling). A size change sends WM_SIZE.
BOOL SetWindowPos(HWND window, HWND insertAfter, int x, int y, int width, int height, UINT flags);
BOOL MoveWindow(HWND window, int x, int y, int width, int height, BOOL repaint);
/// (0, 0, width, height).
BOOL GetClientRect(HWND window, LPRECT rect);
/// The window's rectangle in screen coordinates.
BOOL GetWindowRect(HWND window, LPRECT rect);
BOOL ScreenToClient(HWND window, LPPOINT point);
BOOL ClientToScreen(HWND window, LPPOINT point);
/// The deepest visible, enabled window under a screen point, the top-most
/// where siblings overlap (the later created, or the one raised last).
HWND WindowFromPoint(POINT point);
BOOL EnableWindow(HWND window, BOOL enable);
BOOL IsWindowEnabled(HWND window);
BOOL SetWindowTextA(HWND window, LPCSTR text);
int GetWindowTextA(HWND window, LPSTR text, int size);

#define GWLP_WNDPROC (-4)
#define GWLP_HINSTANCE (-6)
#define GWLP_ID (-12)
#define GWL_STYLE (-16)
#define GWL_EXSTYLE (-20)
#define GWLP_USERDATA (-21)
/// Reads or replaces a window field; the setter answers the previous value.
LONG_PTR GetWindowLongPtrA(HWND window, int index);
LONG_PTR SetWindowLongPtrA(HWND window, int index, LONG_PTR value);

// --- Messages ---------------------------------------------------------------------------------

#define WM_NULL 0x0000u
#define WM_CREATE 0x0001u
#define WM_DESTROY 0x0002u
#define WM_MOVE 0x0003u
#define WM_SIZE 0x0005u
#define WM_ACTIVATE 0x0006u
#define WM_SETFOCUS 0x0007u
#define WM_KILLFOCUS 0x0008u
#define WM_PAINT 0x000Fu
#define WM_CLOSE 0x0010u
#define WM_ERASEBKGND 0x0014u
#define WM_SHOWWINDOW 0x0018u
#define WM_SETCURSOR 0x0020u
#define WM_DRAWITEM 0x002Bu
#define WM_MEASUREITEM 0x002Cu
#define WM_NCCREATE 0x0081u
#define WM_NCDESTROY 0x0082u
#define WM_KEYDOWN 0x0100u
#define WM_KEYUP 0x0101u
#define WM_CHAR 0x0102u
#define WM_SYSKEYDOWN 0x0104u
#define WM_SYSKEYUP 0x0105u
#define WM_COMMAND 0x0111u
#define WM_MOUSEMOVE 0x0200u
#define WM_LBUTTONDOWN 0x0201u
#define WM_LBUTTONUP 0x0202u
#define WM_LBUTTONDBLCLK 0x0203u
#define WM_RBUTTONDOWN 0x0204u
#define WM_RBUTTONUP 0x0205u
#define WM_RBUTTONDBLCLK 0x0206u
#define WM_MBUTTONDOWN 0x0207u
#define WM_MBUTTONUP 0x0208u
#define WM_MBUTTONDBLCLK 0x0209u
#define WM_MOUSEWHEEL 0x020Au
#define WM_XBUTTONDOWN 0x020Bu
#define WM_XBUTTONUP 0x020Cu
#define WM_XBUTTONDBLCLK 0x020Du
#define WM_MOUSEHWHEEL 0x020Eu
#define WM_CAPTURECHANGED 0x0215u
#define WM_USER 0x0400u

#define WA_INACTIVE 0
#define WA_ACTIVE 1
#define WA_CLICKACTIVE 2

#define SIZE_RESTORED 0

// Key and button state carried in the wParam of mouse messages.
#define MK_LBUTTON 0x0001u
#define MK_RBUTTON 0x0002u
#define MK_SHIFT 0x0004u
#define MK_CONTROL 0x0008u
#define MK_MBUTTON 0x0010u
#define MK_XBUTTON1 0x0020u
#define MK_XBUTTON2 0x0040u

/// Calls the window procedure at once and answers its result; 0 for a window
/// that does not exist.
LRESULT SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
/// Queues the message for the next pump (w32::pumpMessages); false for a
/// window that does not exist. A null window posts to the thread.
BOOL PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
/// Calls a window procedure that was saved from GWLP_WNDPROC.
LRESULT CallWindowProcA(WNDPROC procedure, HWND window, UINT message, WPARAM wParam,
                        LPARAM lParam);
/// The default processing: WM_CLOSE destroys the window, WM_PAINT validates
/// it, WM_NCCREATE answers TRUE; everything else answers 0.
LRESULT DefWindowProcA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// --- Painting -----------------------------------------------------------------------------------

struct PAINTSTRUCT {
  HDC hdc;
  BOOL fErase;
  RECT rcPaint;
  BOOL fRestore;
  BOOL fIncUpdate;
  BYTE rgbReserved[32];
};
typedef PAINTSTRUCT* LPPAINTSTRUCT;

/// Adds the rectangle (null: the whole client area) to the window's update
/// region, which is kept as one bounding rectangle.
BOOL InvalidateRect(HWND window, const RECT* rect, BOOL erase);
BOOL ValidateRect(HWND window, const RECT* rect);
/// The update rectangle; false when nothing is to be painted.
BOOL GetUpdateRect(HWND window, LPRECT rect, BOOL erase);
/// Sends WM_PAINT at once when the window has something to paint.
BOOL UpdateWindow(HWND window);
/// Hands out the update rectangle and validates the window.
HDC BeginPaint(HWND window, LPPAINTSTRUCT paint);
BOOL EndPaint(HWND window, const PAINTSTRUCT* paint);

// --- Capture, focus, activation ----------------------------------------------------------------

/// Mouse messages go to this window until ReleaseCapture; answers the previous
/// capture window. The old holder receives WM_CAPTURECHANGED.
HWND SetCapture(HWND window);
BOOL ReleaseCapture();
HWND GetCapture();
/// Keyboard messages go to the focus window. WM_KILLFOCUS and WM_SETFOCUS are
/// sent; answers the previous focus window.
HWND SetFocus(HWND window);
HWND GetFocus();
/// Makes a window the active one: WM_ACTIVATE with WA_INACTIVE to the previous
/// and WA_ACTIVE to the new (the window's own procedure, child or not).
HWND SetActiveWindow(HWND window);
HWND GetActiveWindow();

// --- Cursor and keys ---------------------------------------------------------------------------

BOOL GetCursorPos(LPPOINT point);
BOOL SetCursorPos(int x, int y);
/// Adds one to (true) or takes one from (false) the display count and answers
/// the new count; the cursor shows while the count is 0 or more. It starts at 0.
int ShowCursor(BOOL show);

#define VK_LBUTTON 0x01
#define VK_RBUTTON 0x02
#define VK_MBUTTON 0x04
#define VK_BACK 0x08
#define VK_TAB 0x09
#define VK_CLEAR 0x0C
#define VK_RETURN 0x0D
#define VK_SHIFT 0x10
#define VK_CONTROL 0x11
#define VK_MENU 0x12
#define VK_PAUSE 0x13
#define VK_ESCAPE 0x1B
#define VK_SPACE 0x20
#define VK_PRIOR 0x21
#define VK_NEXT 0x22
#define VK_END 0x23
#define VK_HOME 0x24
#define VK_LEFT 0x25
#define VK_UP 0x26
#define VK_RIGHT 0x27
#define VK_DOWN 0x28
#define VK_SELECT 0x29
#define VK_PRINT 0x2A
#define VK_SNAPSHOT 0x2C
#define VK_INSERT 0x2D
#define VK_DELETE 0x2E
#define VK_HELP 0x2F
#define VK_LWIN 0x5B
#define VK_RWIN 0x5C
#define VK_NUMPAD0 0x60
#define VK_MULTIPLY 0x6A
#define VK_ADD 0x6B
#define VK_SUBTRACT 0x6D
#define VK_DECIMAL 0x6E
#define VK_DIVIDE 0x6F
#define VK_F1 0x70

/// The key's state as the thread saw it: bit 15 set while it is down (the
/// value is negative), bit 0 toggled on every press.
SHORT GetKeyState(int virtualKey);
/// The same, for the key as it is now (one thread: the same state).
SHORT GetAsyncKeyState(int virtualKey);

// --- Hooks --------------------------------------------------------------------------------------

#define WH_MOUSE 7
#define HC_ACTION 0

struct MOUSEHOOKSTRUCT {
  POINT pt;                   ///< screen coordinates
  HWND hwnd;                  ///< the window that would receive the message
  UINT wHitTestCode;
  ULONG_PTR dwExtraInfo;
};

struct MOUSEHOOKSTRUCTEX : MOUSEHOOKSTRUCT {
  DWORD mouseData;            ///< wheel distance in the high word for WM_MOUSEWHEEL
};

#define HTCLIENT 1

/// Installs a hook of the calling thread (threadId must be that thread, or 0
/// for it); only WH_MOUSE exists. The newest hook is called first, with
/// HC_ACTION, the mouse message and a MOUSEHOOKSTRUCTEX*; a non-zero answer
/// keeps the message from being delivered.
HHOOK SetWindowsHookExA(int idHook, HOOKPROC procedure, HINSTANCE module, DWORD threadId);
BOOL UnhookWindowsHookEx(HHOOK hook);
/// Calls the hook after `hook` in the chain; 0 at the end of the chain.
LRESULT CallNextHookEx(HHOOK hook, int code, WPARAM wParam, LPARAM lParam);

// --- GDI ---------------------------------------------------------------------------------------

typedef DWORD COLORREF;
#define RGB(r, g, b) \
  (static_cast<COLORREF>(static_cast<BYTE>(r) | (static_cast<WORD>(static_cast<BYTE>(g)) << 8) | \
                         (static_cast<DWORD>(static_cast<BYTE>(b)) << 16)))
#define GetRValue(c) (static_cast<BYTE>(c))
#define GetGValue(c) (static_cast<BYTE>((c) >> 8))
#define GetBValue(c) (static_cast<BYTE>((c) >> 16))

#define BI_RGB 0u
#define DIB_RGB_COLORS 0u

struct BITMAPINFOHEADER {
  DWORD biSize;
  LONG biWidth;
  LONG biHeight;              ///< negative: rows top-down
  WORD biPlanes;
  WORD biBitCount;
  DWORD biCompression;
  DWORD biSizeImage;
  LONG biXPelsPerMeter;
  LONG biYPelsPerMeter;
  DWORD biClrUsed;
  DWORD biClrImportant;
};

struct RGBQUAD {
  BYTE rgbBlue;
  BYTE rgbGreen;
  BYTE rgbRed;
  BYTE rgbReserved;
};

struct BITMAPINFO {
  BITMAPINFOHEADER bmiHeader;
  RGBQUAD bmiColors[1];
};

struct BITMAP {
  LONG bmType;
  LONG bmWidth;
  LONG bmHeight;
  LONG bmWidthBytes;
  WORD bmPlanes;
  WORD bmBitsPixel;
  LPVOID bmBits;
};

/// A device context of a window (null: of the screen). Pixels reach the
/// window through SetDIBitsToDevice; other drawing through it does nothing.
/// Answers null for a window that does not exist.
HDC GetDC(HWND window);
/// 1 when `dc` was the window's (or the screen's) and is now released.
int ReleaseDC(HWND window, HDC dc);
/// Copies a `width` x `height` part of a 32-bit BI_RGB bitmap into the window
/// behind `dc` at (xDest, yDest), clipped to the window. The part starts at
/// (xSrc, ySrc) counted from the bitmap's top-left corner for a top-down
/// bitmap (negative height) and from its bottom-left corner otherwise; `bits`
/// holds all of the bitmap's rows (startScan 0, `lines` its height). Answers
/// the rows copied, 0 for anything else (the screen's context included).
int SetDIBitsToDevice(HDC dc, int xDest, int yDest, DWORD width, DWORD height, int xSrc, int ySrc,
                      UINT startScan, UINT lines, const void* bits, const BITMAPINFO* info, UINT usage);
/// A 32-bit BI_RGB bitmap of heap pixels (zeroed), rows top-down for a
/// negative height and bottom-up otherwise, 4 x width bytes each; `bits`
/// receives the first byte. Other formats and file mappings fail with
/// ERROR_INVALID_PARAMETER and give null.
HBITMAP CreateDIBSection(HDC dc, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section,
                         DWORD offset);
/// For a bitmap: fills a BITMAP (bmBits is the pixels, bmHeight positive) and
/// answers the bytes written; with `object` null answers the size needed. For
/// a brush: a LOGBRUSH-like COLORREF (4 bytes). 0 for anything else.
int GetObjectA(HGDIOBJ handle, int size, LPVOID object);
/// Copies `lines` rows from row `start` (counted from the bottom, as GDI
/// does) of a 32-bit bitmap into `bits` in the orientation the header asks
/// (negative height: top-down). With `bits` null only fills the header of a
/// zero biBitCount request. Answers the rows copied, 0 on failure.
int GetDIBits(HDC dc, HBITMAP bitmap, UINT start, UINT lines, LPVOID bits, BITMAPINFO* info,
              UINT usage);
/// Frees a bitmap or brush; false for a handle that is not one.
BOOL DeleteObject(HGDIOBJ handle);
HBRUSH CreateSolidBrush(COLORREF colour);

// --- Popup menus --------------------------------------------------------------------------------

#define MF_STRING 0x0000u
#define MF_GRAYED 0x0001u
#define MF_DISABLED 0x0002u
#define MF_CHECKED 0x0008u
#define MF_POPUP 0x0010u
#define MF_SEPARATOR 0x0800u
#define MF_BYCOMMAND 0x0000u
#define MF_BYPOSITION 0x0400u
#define TPM_LEFTALIGN 0x0000u
#define TPM_NONOTIFY 0x0080u
#define TPM_RETURNCMD 0x0100u

HMENU CreatePopupMenu();
/// Destroys the menu and every sub-menu appended to it.
BOOL DestroyMenu(HMENU menu);
BOOL IsMenu(HMENU menu);
/// Appends an item: with MF_SEPARATOR a separator; with MF_POPUP the menu
/// `id` names, which this menu then owns; else a text item whose command is
/// `id`. MF_CHECKED and MF_GRAYED (or MF_DISABLED) mark it.
BOOL AppendMenuA(HMENU menu, UINT flags, UINT_PTR id, LPCSTR text);
/// Items of the menu, -1 for no menu.
int GetMenuItemCount(HMENU menu);
/// The command of the item at `position`: -1 (as UINT) for a sub-menu or a
/// position without an item, 0 for a separator.
UINT GetMenuItemID(HMENU menu, int position);
/// The sub-menu at `position`, null when the item opens none.
HMENU GetSubMenu(HMENU menu, int position);
/// Copies the item's text (at most size - 1 characters and a NUL) and
/// answers its length; `item` is a position with MF_BYPOSITION, else a command.
int GetMenuStringA(HMENU menu, UINT item, LPSTR text, int size, UINT flags);
/// The item's MF_ flags (MF_CHECKED, MF_GRAYED, MF_DISABLED, MF_SEPARATOR,
/// MF_POPUP); -1 (as UINT) for no such item.
UINT GetMenuState(HMENU menu, UINT item, UINT flags);
/// Shows the menu at the screen point and waits for the user's choice: with
/// TPM_RETURNCMD answers the chosen item's command, 0 when the menu was
/// dismissed; without, answers whether an item was chosen and sends
/// WM_COMMAND to `owner` (none with TPM_NONOTIFY). The host answers as its
/// user (w32::setMenuTracker); without an answer every menu is dismissed.
BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int reserved, HWND owner, const RECT* rect);

// --- Common file dialogs ---------------------------------------------------------------------------

#define OFN_OVERWRITEPROMPT 0x00000002u
#define OFN_HIDEREADONLY 0x00000004u
#define OFN_NOCHANGEDIR 0x00000008u
#define OFN_PATHMUSTEXIST 0x00000800u
#define OFN_FILEMUSTEXIST 0x00001000u
#define FNERR_BUFFERTOOSMALL 0x3003u

struct OPENFILENAMEA {
  DWORD lStructSize;
  HWND hwndOwner;
  HINSTANCE hInstance;
  LPCSTR lpstrFilter;        ///< pairs of NUL-ended texts (name, pattern), ended by an empty one
  LPSTR lpstrCustomFilter;
  DWORD nMaxCustFilter;
  DWORD nFilterIndex;
  LPSTR lpstrFile;           ///< in: the name to start from; out: the chosen path
  DWORD nMaxFile;            ///< size of lpstrFile with its NUL
  LPSTR lpstrFileTitle;
  DWORD nMaxFileTitle;
  LPCSTR lpstrInitialDir;
  LPCSTR lpstrTitle;
  DWORD Flags;
  WORD nFileOffset;
  WORD nFileExtension;
  LPCSTR lpstrDefExt;
  LPARAM lCustData;
  void* lpfnHook;
  LPCSTR lpTemplateName;
};

/// The dialog that asks for a file to open (save): the host answers as its
/// user (w32::setFileDialogHandler). True when a path was chosen; it is then
/// in lpstrFile with nFileOffset and nFileExtension set. False when the user
/// cancelled (CommDlgExtendedError 0) or the path does not fit nMaxFile
/// (FNERR_BUFFERTOOSMALL, nothing written).
BOOL GetOpenFileNameA(OPENFILENAMEA* request);
BOOL GetSaveFileNameA(OPENFILENAMEA* request);
/// Why the calling thread's last file dialog returned false; 0 for a cancel.
DWORD CommDlgExtendedError();

// --- OLE ----------------------------------------------------------------------------------------

#define S_OK 0L
#define S_FALSE 1L
/// Counts initialisations of the calling thread: S_OK for the first, S_FALSE after.
HRESULT OleInitialize(LPVOID reserved);
void OleUninitialize();
