// Windows, window classes, messages, capture, focus, cursor, key state,
// thread mouse hooks and what each window shows on the screen (the pixels
// painted into it through its device context) of the Windows stand-in, for
// one user-interface thread. Leaves out non-client areas, regions other than
// one bounding rectangle, window owners other than parents, every hook type
// but WH_MOUSE, and drawing through a device context other than copying
// bitmaps in.
#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "windows.h"
#include "winhost.h"
#include "winhost_ui.h"

namespace {

// Simulates a window system in memory: one State holds classes, windows, z-order lists, posted
// messages, hooks, device contexts and input state. Window procedures run directly from send, for
// API calls as well as for injected input, while posted messages, pending paints and timers wait
// for pumpMessages. A procedure may destroy windows, so code keeps handles across a send and looks
// them up again with find. Painted pixels gather in each window's surface, from which
// captureWindow composes a picture. State has no lock, so calls that use it belong on one thread.
bool equalNoCase(const std::string& a, const char* b) {
  const std::size_t n = std::strlen(b);
  if (a.size() != n) return false;
  for (std::size_t i = 0; i < n; ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

struct WindowClass {
  ATOM atom = 0;
  std::string name;
  WNDCLASSEXA record{};  // lpszClassName and lpszMenuName are not kept valid
};

struct Window {
  HWND handle = nullptr;
  ATOM atom = 0;
  std::string className;
  std::string text;
  WNDPROC procedure = nullptr;
  HINSTANCE instance = nullptr;
  HWND parent = nullptr;       // null for a top-level window
  std::vector<HWND> children;  // z-order, bottom first
  DWORD style = 0;
  DWORD exStyle = 0;
  LONG_PTR userData = 0;
  LONG_PTR id = 0;
  int x = 0, y = 0, width = 0, height = 0;  // in the parent's client area, or on the screen
  bool updatePending = false;
  // In client coordinates and meaningful only while updatePending is set.
  RECT update{};
  // Set for a whole tree before its first message goes out, so a nested DestroyWindow on a part of
  // it returns at once and leaves the freeing to the outer call.
  bool destroying = false;
  // What was painted into the window: BGRA, rows from the top, surfaceWidth
  // pixels each; empty until something is painted.
  std::vector<unsigned char> surface;
  int surfaceWidth = 0;
  int surfaceHeight = 0;
};

struct Hook {
  HHOOK handle = nullptr;
  HOOKPROC procedure = nullptr;
  DWORD thread = 0;
};

struct Posted {
  HWND window;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};

struct State {
  std::vector<WindowClass> classes;
  ATOM nextAtom = 0xC000;
  std::map<HWND, std::unique_ptr<Window>> windows;
  std::vector<HWND> topLevel;  // z-order, bottom first
  // The handle counters only grow, and resetWindowing leaves them alone, so a stale handle finds
  // nothing instead of a newer window.
  uintptr_t nextWindow = 0x10000;
  std::vector<Hook> hooks;     // newest first
  uintptr_t nextHook = 0x20000;
  std::deque<Posted> queue;
  HWND capture = nullptr;
  HWND focus = nullptr;
  HWND active = nullptr;
  POINT cursor{0, 0};
  int cursorCount = 0;
  HCURSOR cursorShape = nullptr;
  unsigned char keys[256] = {};  // bit 7 down, bit 0 toggled
  bool timerSinkSet = false;
  // An entry may outlast its window until ReleaseDC or a reset; SetDIBitsToDevice then finds no
  // window and copies nothing.
  std::map<HDC, HWND> deviceContexts;
  uintptr_t nextDeviceContext = 0x60000;
};

State& st() {
  static State s;
  return s;
}

// Not cleared on success, so it tells something only right after a failure that sets it.
thread_local DWORD lastError = 0;
thread_local int oleCount = 0;

// Null for a null, destroyed or unknown handle. The pointer lasts until the window is erased, so
// look it up again after sending a message.
Window* find(HWND h) {
  auto& w = st().windows;
  auto it = w.find(h);
  return it == w.end() ? nullptr : it->second.get();
}

// A name that is really an atom is compared as a number, a text without regard to case. The result
// points into a vector and goes stale when a class is registered or removed.
WindowClass* findClass(const char* name) {
  if (!name) return nullptr;
  for (auto& c : st().classes)
    if (IS_INTRESOURCE(name) ? c.atom == static_cast<ATOM>(reinterpret_cast<ULONG_PTR>(name))
                             : equalNoCase(c.name, name))
      return &c;
  return nullptr;
}

// Screen position of the window's client origin.
POINT origin(const Window* w) {
  POINT p{0, 0};
  // Positions are relative to the parent, so the sum up the chain is the screen position: a child
  // at (5, 5) in a window at (100, 50) lies at (105, 55).
  for (; w; w = w->parent ? find(w->parent) : nullptr) {
    p.x += w->x;
    p.y += w->y;
  }
  return p;
}

// A child's parent must still exist. The reference is into live state, so the caller's changes
// take effect directly.
std::vector<HWND>& siblingsOf(const Window* w) {
  if (w->parent) return find(w->parent)->children;
  return st().topLevel;
}

// A child can carry WS_VISIBLE and still be unseen because an ancestor is hidden.
bool visibleChain(const Window* w) {
  for (; w; w = w->parent ? find(w->parent) : nullptr)
    if (!(w->style & WS_VISIBLE)) return false;
  return true;
}

// Walks the bottom-first list from its back, so the topmost window wins, then goes into its
// children. A hidden or disabled window is skipped with everything in it, and the point falls
// through to what lies beneath. Right and bottom edges are outside: x 10 with width 20 covers 10
// to 29.
HWND deepestAt(const std::vector<HWND>& list, POINT screen) {
  for (auto it = list.rbegin(); it != list.rend(); ++it) {
    Window* w = find(*it);
    if (!w || !(w->style & WS_VISIBLE) || (w->style & WS_DISABLED)) continue;
    const POINT o = origin(w);
    if (screen.x >= o.x && screen.x < o.x + w->width && screen.y >= o.y && screen.y < o.y + w->height) {
      HWND inner = deepestAt(w->children, screen);
      return inner ? inner : *it;
    }
  }
  return nullptr;
}

// Gives 0 for a dead handle or a missing procedure, so callers may send to a window that an
// earlier message destroyed.
LRESULT send(HWND h, UINT message, WPARAM wParam, LPARAM lParam) {
  Window* w = find(h);
  if (!w || !w->procedure) return 0;
  return w->procedure(h, message, wParam, lParam);
}

// Reads the size at sending time, since an earlier message may have resized or destroyed the
// window.
void sendSize(HWND h) {
  Window* w = find(h);
  if (w) send(h, WM_SIZE, SIZE_RESTORED, MAKELPARAM(w->width, w->height));
}

// Keeps one bounding box in client coordinates: (0,0,10,10) and then (50,50,60,60) leave
// (0,0,60,60). A null rectangle means the whole client area. One that is empty after clipping, as
// in a window of zero size, changes nothing.
void addUpdate(Window* w, const RECT* r) {
  RECT add = r ? *r : RECT{0, 0, w->width, w->height};
  add.left = std::max<LONG>(add.left, 0);
  add.top = std::max<LONG>(add.top, 0);
  add.right = std::min<LONG>(add.right, w->width);
  add.bottom = std::min<LONG>(add.bottom, w->height);
  if (add.left >= add.right || add.top >= add.bottom) return;
  if (!w->updatePending) {
    w->update = add;
    w->updatePending = true;
  } else {
    w->update.left = std::min(w->update.left, add.left);
    w->update.top = std::min(w->update.top, add.top);
    w->update.right = std::max(w->update.right, add.right);
    w->update.bottom = std::max(w->update.bottom, add.bottom);
  }
}

// Lists a parent before its children. DestroyWindow relies on this order: it walks the list
// forwards for WM_DESTROY and backwards for WM_NCDESTROY.
void collect(HWND h, std::vector<HWND>& out) {
  Window* w = find(h);
  if (!w) return;
  out.push_back(h);
  for (HWND c : w->children) collect(c, out);
}

// Serves timers set without a procedure, as pumpTimers calls a given procedure itself. For a timer
// with no window the send comes to nothing.
void deliverTimer(HWND window, UINT_PTR id) { SendMessageA(window, WM_TIMER, id, 0); }

ATOM registerClass(const WNDCLASSEXA& rec) {
  if (!rec.lpszClassName || !rec.lpfnWndProc || IS_INTRESOURCE(rec.lpszClassName) ||
      !*rec.lpszClassName) {
    lastError = ERROR_INVALID_PARAMETER;
    return 0;
  }
  if (findClass(rec.lpszClassName)) {
    lastError = ERROR_CLASS_ALREADY_EXISTS;
    return 0;
  }
  WindowClass c{st().nextAtom++, rec.lpszClassName, rec};
  // Both are the caller's pointers and may dangle after registration. Lookups use the copied name
  // instead.
  c.record.lpszClassName = nullptr;
  c.record.lpszMenuName = nullptr;
  st().classes.push_back(c);
  return c.atom;
}

// Common path of mouse and wheel input: the cursor moves first, then the target is chosen, the
// hooks are asked, and the target gets the message. Returns the window that got it, or null when a
// hook swallowed it or no window was hit. With screenPoint the caller's lParam goes through
// unchanged, as wheel messages carry screen coordinates; otherwise client coordinates replace it.
HWND routeMouse(UINT message, POINT screen, WPARAM wParam, LPARAM lParam, bool screenPoint) {
  State& s = st();
  s.cursor = screen;
  HWND target = s.capture && find(s.capture) ? s.capture : WindowFromPoint(screen);
  MOUSEHOOKSTRUCTEX rec{};
  rec.pt = screen;
  rec.hwnd = target;
  rec.wHitTestCode = HTCLIENT;
  rec.mouseData = (message == WM_MOUSEWHEEL || message == WM_MOUSEHWHEEL) ? static_cast<DWORD>(wParam & 0xFFFF0000u) : 0;
  if (!s.hooks.empty()) {
    // Only the newest hook is called here; older ones run if it calls CallNextHookEx. The copy
    // stays valid when the procedure removes its own hook.
    const Hook first = s.hooks.front();
    if (first.procedure(HC_ACTION, message, reinterpret_cast<LPARAM>(&rec)) != 0) return nullptr;
    // A hook may have destroyed windows or released the capture.
    target = s.capture && find(s.capture) ? s.capture : WindowFromPoint(screen);
  }
  if (!target) return nullptr;
  if (!screenPoint) {
    // Under capture the point may lie outside the target, so these can be negative: screen x 90
    // over an origin of 100 gives -10, packed as a 16-bit value.
    const POINT o = origin(find(target));
    lParam = MAKELPARAM(screen.x - o.x, screen.y - o.y);
  }
  send(target, message, wParam, lParam);
  return target;
}

// Shift and control come from the key table whatever the caller passed; the button bits are the
// caller's.
WPARAM mouseKeys(WPARAM buttons) {
  const State& s = st();
  WPARAM k = buttons & ~static_cast<WPARAM>(MK_SHIFT | MK_CONTROL);
  if (s.keys[VK_SHIFT] & 0x80) k |= MK_SHIFT;
  if (s.keys[VK_CONTROL] & 0x80) k |= MK_CONTROL;
  return k;
}

void setKey(int vk, bool down) {
  unsigned char& k = st().keys[vk & 0xFF];
  // The toggle bit flips on a fresh press only, so repeats while the key is held leave it alone.
  // From 0x00, down gives 0x81, up gives 0x01 and the next down gives 0x80.
  if (down && !(k & 0x80)) k ^= 1;
  k = static_cast<unsigned char>(down ? (k | 0x80) : (k & ~0x80));
}

// The screen's device context; window device contexts are made per GetDC.
HDC const screenDC = reinterpret_cast<HDC>(static_cast<uintptr_t>(0x4443));

// The colour of the window's class background brush as blue, green, red;
// black without one.
void backgroundOf(const Window* w, unsigned char bgr[3]) {
  bgr[0] = bgr[1] = bgr[2] = 0;
  WNDCLASSEXA record{};
  if (!GetClassInfoExA(nullptr, w->className.c_str(), &record) || !record.hbrBackground) return;
  COLORREF colour = 0;
  // Anything but a full COLORREF in return leaves the colour black.
  if (GetObjectA(record.hbrBackground, sizeof colour, &colour) != sizeof colour) return;
  bgr[0] = GetBValue(colour);
  bgr[1] = GetGValue(colour);
  bgr[2] = GetRValue(colour);
}

// The window's surface at its current size: what was painted stays where it
// was, the rest shows the class background.
void fitSurface(Window* w) {
  if (w->surfaceWidth == w->width && w->surfaceHeight == w->height && !w->surface.empty()) return;
  unsigned char bgr[3];
  backgroundOf(w, bgr);
  // A new buffer is needed because the row length changes with the width: growing from 10 to 20
  // pixels wide moves row 1 from byte 40 to byte 80.
  std::vector<unsigned char> fitted(static_cast<std::size_t>(w->width) * w->height * 4);
  for (std::size_t i = 0; i < fitted.size(); i += 4) {
    fitted[i] = bgr[0];
    fitted[i + 1] = bgr[1];
    fitted[i + 2] = bgr[2];
    fitted[i + 3] = 255;
  }
  // Only the overlap of both sizes is copied. Pixels cut off by shrinking are gone, and growing
  // again shows the background there.
  const int rows = std::min(w->height, w->surfaceHeight);
  const int columns = std::min(w->width, w->surfaceWidth);
  for (int y = 0; y < rows && columns > 0; ++y)
    std::memcpy(&fitted[static_cast<std::size_t>(y) * w->width * 4],
                &w->surface[static_cast<std::size_t>(y) * w->surfaceWidth * 4], static_cast<std::size_t>(columns) * 4);
  w->surface = std::move(fitted);
  w->surfaceWidth = w->width;
  w->surfaceHeight = w->height;
}

// Draws the window, then its visible children, into `picture` with the
// window's origin at (x, y), inside `clip` (picture coordinates).
void compose(Window* w, int x, int y, RECT clip, w32::WindowPicture& picture) {
  // Narrowing the clip at each level keeps a child inside all its ancestors. Children are drawn
  // after their parent and bottom first, so higher ones cover lower ones.
  clip.left = std::max<LONG>(clip.left, x);
  clip.top = std::max<LONG>(clip.top, y);
  clip.right = std::min<LONG>(clip.right, x + w->width);
  clip.bottom = std::min<LONG>(clip.bottom, y + w->height);
  if (clip.left >= clip.right || clip.top >= clip.bottom) return;
  // Must come before the copy, which takes w->width as the surface's row length. With x 10 and
  // clip.left 15, each row is read from column 5.
  fitSurface(w);
  for (LONG row = clip.top; row < clip.bottom; ++row)
    std::memcpy(&picture.bgra[(static_cast<std::size_t>(row) * picture.width + clip.left) * 4],
                &w->surface[(static_cast<std::size_t>(row - y) * w->width + (clip.left - x)) * 4],
                static_cast<std::size_t>(clip.right - clip.left) * 4);
  for (HWND c : w->children) {
    Window* child = find(c);
    if (child && (child->style & WS_VISIBLE)) compose(child, x + child->x, y + child->y, clip, picture);
  }
}

}  // namespace

// --- Errors and threads ------------------------------------------------------------

DWORD GetLastError() { return lastError; }
void SetLastError(DWORD code) { lastError = code; }

DWORD GetCurrentThreadId() {
  static std::atomic<DWORD> next{1};
  // Drawn at a thread's first call and fixed from then on. Numbers start at 1, as 0 means no
  // particular thread in SetWindowsHookExA.
  thread_local DWORD id = next++;
  return id;
}

// --- Classes ------------------------------------------------------------------------

ATOM RegisterClassA(const WNDCLASSA* c) {
  if (!c) {
    lastError = ERROR_INVALID_PARAMETER;
    return 0;
  }
  // The older record has neither a size nor a small icon; filling them in lets both forms share
  // registerClass.
  WNDCLASSEXA ex{sizeof(WNDCLASSEXA), c->style, c->lpfnWndProc, c->cbClsExtra, c->cbWndExtra, c->hInstance,
                 c->hIcon, c->hCursor, c->hbrBackground, c->lpszMenuName, c->lpszClassName, nullptr};
  return registerClass(ex);
}

ATOM RegisterClassExA(const WNDCLASSEXA* c) {
  // 48 is the record's size in the 32-bit layout, which callers may give.
  if (!c || (c->cbSize != sizeof(WNDCLASSEXA) && c->cbSize != 48)) {
    lastError = ERROR_INVALID_PARAMETER;
    return 0;
  }
  return registerClass(*c);
}

BOOL UnregisterClassA(LPCSTR className, HINSTANCE) {
  WindowClass* c = findClass(className);
  if (!c) {
    lastError = ERROR_CLASS_DOES_NOT_EXIST;
    return FALSE;
  }
  // Checked before the brush is deleted, because fitSurface still asks for the class background of
  // living windows.
  for (auto& w : st().windows)
    if (w.second->atom == c->atom) {
      lastError = ERROR_CLASS_HAS_WINDOWS;
      return FALSE;
    }
  // The system deletes a class's background brush with the class (its
  // owner must not); a system colour index there is no object and stays.
  if (c->record.hbrBackground) DeleteObject(c->record.hbrBackground);
  auto& list = st().classes;
  // c points into the vector, so the difference is its index; it must not be used after the erase.
  list.erase(list.begin() + (c - list.data()));
  return TRUE;
}

BOOL GetClassInfoExA(HINSTANCE, LPCSTR className, WNDCLASSEXA* out) {
  WindowClass* c = findClass(className);
  if (!c || !out) {
    lastError = ERROR_CLASS_DOES_NOT_EXIST;
    return FALSE;
  }
  *out = c->record;
  // The stored pointer is null, so the caller gets back the name or atom it asked with and must
  // keep that text alive itself.
  out->lpszClassName = className;
  return TRUE;
}

// No image is loaded. The low 16 bits of the name are put on a fixed base, so equal resource
// numbers give equal handles: 5 gives 0x30005.
HICON LoadIconA(HINSTANCE, LPCSTR name) {
  return reinterpret_cast<HICON>(0x30000 + (reinterpret_cast<ULONG_PTR>(name) & 0xFFFF));
}
HCURSOR LoadCursorA(HINSTANCE, LPCSTR name) {
  return reinterpret_cast<HCURSOR>(0x40000 + (reinterpret_cast<ULONG_PTR>(name) & 0xFFFF));
}
HCURSOR SetCursor(HCURSOR cursor) {
  HCURSOR old = st().cursorShape;
  st().cursorShape = cursor;
  return old;
}

// --- Windows -------------------------------------------------------------------------

HWND CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y,
                     int width, int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param) {
  State& s = st();
  WindowClass* c = findClass(className);
  if (!c) {
    lastError = ERROR_CANNOT_FIND_WND_CLASS;
    return nullptr;
  }
  if ((style & WS_CHILD) && !find(parent)) {
    lastError = ERROR_INVALID_WINDOW_HANDLE;
    return nullptr;
  }
  // A parent given for a window without WS_CHILD must exist, but it is passed on in CREATESTRUCTA
  // only; the window itself is top-level.
  if (!(style & WS_CHILD) && parent && !find(parent)) {
    lastError = ERROR_INVALID_WINDOW_HANDLE;
    return nullptr;
  }
  // CW_USEDEFAULT in x or in width settles both numbers of its pair.
  if (x == CW_USEDEFAULT) x = y = 0;
  if (width == CW_USEDEFAULT) width = height = 0;
  auto w = std::make_unique<Window>();
  HWND h = reinterpret_cast<HWND>(s.nextWindow += 0x10);
  w->handle = h;
  // All that is needed from c is copied before the first message, since a procedure that registers
  // a class may move the vector.
  w->atom = c->atom;
  w->className = c->name;
  w->text = windowName ? windowName : "";
  w->procedure = c->record.lpfnWndProc;
  w->instance = instance;
  w->parent = (style & WS_CHILD) ? parent : nullptr;
  w->style = style;
  w->exStyle = exStyle;
  w->id = (style & WS_CHILD) ? reinterpret_cast<LONG_PTR>(menu) : 0;
  w->x = x;
  w->y = y;
  w->width = std::max(width, 0);
  w->height = std::max(height, 0);
  Window* raw = w.get();
  s.windows[h] = std::move(w);
  // Linked in, on top of its siblings, before any message, so the procedure can already use the
  // handle and its parent.
  siblingsOf(raw).push_back(h);

  CREATESTRUCTA cs{param, instance, menu, parent, height, width, y, x, static_cast<LONG>(style),
                   windowName, className, exStyle};
  // A 0 refuses the window. If the procedure destroyed the window itself, this branch is passed
  // over and the check after WM_CREATE ends the creation.
  if (!send(h, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs)) && find(h)) {
    DestroyWindow(h);
    lastError = ERROR_INVALID_PARAMETER;
    return nullptr;
  }
  if (send(h, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1 || !find(h)) {
    DestroyWindow(h);
    // Set after DestroyWindow, which sets its own code when the window is already gone.
    lastError = ERROR_INVALID_PARAMETER;
    return nullptr;
  }
  sendSize(h);
  if (style & WS_VISIBLE) addUpdate(find(h), nullptr);
  return h;
}

// Works in passes over a list of the tree: mark, give up capture and focus, WM_DESTROY from
// parents to children, WM_NCDESTROY from children to parents, then unlink and free. The windows
// stay findable until the last pass, so their procedures can still use the handles.
BOOL DestroyWindow(HWND h) {
  State& s = st();
  Window* w = find(h);
  if (!w) {
    lastError = ERROR_INVALID_WINDOW_HANDLE;
    return FALSE;
  }
  if (w->destroying) return TRUE;  // asked again from inside its own messages
  std::vector<HWND> tree;
  collect(h, tree);
  for (HWND t : tree) find(t)->destroying = true;
  for (HWND t : tree) {
    if (s.capture == t) {
      // Cleared before the message, so GetCapture inside the procedure already gives null.
      s.capture = nullptr;
      send(t, WM_CAPTURECHANGED, 0, 0);
    }
    if (s.active == t) s.active = nullptr;
    if (s.focus == t) s.focus = nullptr;
  }
  for (HWND t : tree) send(t, WM_DESTROY, 0, 0);
  for (auto it = tree.rbegin(); it != tree.rend(); ++it) send(*it, WM_NCDESTROY, 0, 0);
  w = find(h);
  // Only the root of the tree needs unlinking; the child lists below it go with their windows.
  auto& sib = siblingsOf(w);
  sib.erase(std::remove(sib.begin(), sib.end(), h), sib.end());
  for (HWND t : tree) {
    // Asked a second time because a procedure may have taken capture or focus during the messages
    // above.
    if (s.capture == t) s.capture = nullptr;
    if (s.focus == t) s.focus = nullptr;
    if (s.active == t) s.active = nullptr;
    s.windows.erase(t);
  }
  // Done after the erasing, so find tells which targets are gone. Messages posted without a window
  // stay.
  s.queue.erase(std::remove_if(s.queue.begin(), s.queue.end(),
                               [](const Posted& p) { return p.window && !find(p.window); }),
                s.queue.end());
  return TRUE;
}

BOOL IsWindow(HWND h) { return find(h) != nullptr; }

// Counts descendants at any depth; a window is not its own child.
BOOL IsChild(HWND parent, HWND h) {
  for (Window* w = find(h); w && w->parent; w = find(w->parent))
    if (w->parent == parent) return TRUE;
  return FALSE;
}

HWND GetParent(HWND h) {
  Window* w = find(h);
  return w ? w->parent : nullptr;
}

// GA_PARENT gives the direct parent, null for a top-level window; other flags give the top of the
// chain.
HWND GetAncestor(HWND h, UINT flags) {
  Window* w = find(h);
  if (!w) return nullptr;
  if (flags == GA_PARENT) return w->parent;
  while (w->parent) w = find(w->parent);
  return w->handle;
}

// Returns whether the window was visible before, not whether the call worked. Any command but
// SW_HIDE just shows it, without resizing or activating.
BOOL ShowWindow(HWND h, int command) {
  Window* w = find(h);
  if (!w) return FALSE;
  const bool was = (w->style & WS_VISIBLE) != 0;
  const bool show = command != SW_HIDE;
  if (show) w->style |= WS_VISIBLE;
  else w->style &= ~WS_VISIBLE;
  if (show != was) {
    send(h, WM_SHOWWINDOW, show, 0);
    // Looked up again because WM_SHOWWINDOW may have destroyed the window.
    if (show && (w = find(h))) addUpdate(w, nullptr);
  }
  return was;
}

BOOL IsWindowVisible(HWND h) {
  Window* w = find(h);
  return w && visibleChain(w);
}

BOOL SetWindowPos(HWND h, HWND insertAfter, int x, int y, int width, int height, UINT flags) {
  Window* w = find(h);
  if (!w) {
    lastError = ERROR_INVALID_WINDOW_HANDLE;
    return FALSE;
  }
  if (!(flags & SWP_NOMOVE)) {
    w->x = x;
    w->y = y;
  }
  bool sized = false;
  if (!(flags & SWP_NOSIZE)) {
    // Compared with the clamped size, so giving -5 to a window of zero width is no change and
    // sends no WM_SIZE.
    sized = w->width != std::max(width, 0) || w->height != std::max(height, 0);
    w->width = std::max(width, 0);
    w->height = std::max(height, 0);
  }
  if (!(flags & SWP_NOZORDER)) {
    auto& sib = siblingsOf(w);
    // Taken out before the search. With [A, B, C] bottom first, placing A after C gives [B, A, C].
    // An insertAfter that is not a sibling, or is the window itself, is not found and puts it on
    // top.
    sib.erase(std::remove(sib.begin(), sib.end(), h), sib.end());
    if (insertAfter == HWND_BOTTOM) {
      sib.insert(sib.begin(), h);
    } else {
      // HWND_TOP, or just below-in-z the given sibling (after it in the
      // top-down order, i.e. before it in this bottom-up list).
      auto at = std::find(sib.begin(), sib.end(), insertAfter);
      sib.insert(insertAfter == HWND_TOP || at == sib.end() ? sib.end() : at, h);
    }
  }
  // These set the style bit alone; unlike ShowWindow, no WM_SHOWWINDOW is sent.
  if (flags & SWP_SHOWWINDOW) w->style |= WS_VISIBLE;
  if (flags & SWP_HIDEWINDOW) w->style &= ~WS_VISIBLE;
  if (!(flags & SWP_NOREDRAW)) addUpdate(w, nullptr);
  // Sent last, when position, order and style are settled; w may be gone afterwards.
  if (sized) sendSize(h);
  return TRUE;
}

BOOL MoveWindow(HWND h, int x, int y, int width, int height, BOOL repaint) {
  // SWP_NOZORDER makes the null insertAfter ignored; without it the window would be raised to the
  // top.
  return SetWindowPos(h, nullptr, x, y, width, height, SWP_NOZORDER | (repaint ? 0u : SWP_NOREDRAW));
}

BOOL GetClientRect(HWND h, LPRECT r) {
  Window* w = find(h);
  if (!w || !r) return FALSE;
  *r = RECT{0, 0, w->width, w->height};
  return TRUE;
}

BOOL GetWindowRect(HWND h, LPRECT r) {
  Window* w = find(h);
  if (!w || !r) return FALSE;
  const POINT o = origin(w);
  *r = RECT{o.x, o.y, o.x + w->width, o.y + w->height};
  return TRUE;
}

BOOL ScreenToClient(HWND h, LPPOINT p) {
  Window* w = find(h);
  if (!w || !p) return FALSE;
  const POINT o = origin(w);
  p->x -= o.x;
  p->y -= o.y;
  return TRUE;
}

BOOL ClientToScreen(HWND h, LPPOINT p) {
  Window* w = find(h);
  if (!w || !p) return FALSE;
  const POINT o = origin(w);
  p->x += o.x;
  p->y += o.y;
  return TRUE;
}

HWND WindowFromPoint(POINT p) { return deepestAt(st().topLevel, p); }

// Returns whether the window was disabled before, not success. While disabled, it and its children
// are passed over by WindowFromPoint.
BOOL EnableWindow(HWND h, BOOL enable) {
  Window* w = find(h);
  if (!w) return FALSE;
  const bool wasDisabled = (w->style & WS_DISABLED) != 0;
  if (enable) w->style &= ~WS_DISABLED;
  else w->style |= WS_DISABLED;
  return wasDisabled;
}

BOOL IsWindowEnabled(HWND h) {
  Window* w = find(h);
  return w && !(w->style & WS_DISABLED);
}

BOOL SetWindowTextA(HWND h, LPCSTR text) {
  Window* w = find(h);
  if (!w) return FALSE;
  w->text = text ? text : "";
  return TRUE;
}

int GetWindowTextA(HWND h, LPSTR text, int size) {
  Window* w = find(h);
  if (!w || !text || size <= 0) return 0;
  // Leaves room for the closing zero: "Hello" into a size of 4 gives "Hel" and returns 3.
  const int n = std::min<int>(size - 1, static_cast<int>(w->text.size()));
  std::memcpy(text, w->text.data(), n);
  text[n] = 0;
  return n;
}

LONG_PTR GetWindowLongPtrA(HWND h, int index) {
  Window* w = find(h);
  if (!w) {
    lastError = ERROR_INVALID_WINDOW_HANDLE;
    return 0;
  }
  switch (index) {
    case GWLP_WNDPROC: return reinterpret_cast<LONG_PTR>(w->procedure);
    case GWLP_HINSTANCE: return reinterpret_cast<LONG_PTR>(w->instance);
    case GWLP_ID: return w->id;
    case GWL_STYLE: return static_cast<LONG_PTR>(w->style);
    case GWL_EXSTYLE: return static_cast<LONG_PTR>(w->exStyle);
    case GWLP_USERDATA: return w->userData;
  }
  lastError = ERROR_INVALID_PARAMETER;
  return 0;
}

// A return of 0 can be a failure or an old value of 0.
LONG_PTR SetWindowLongPtrA(HWND h, int index, LONG_PTR value) {
  Window* w = find(h);
  if (!w) {
    lastError = ERROR_INVALID_WINDOW_HANDLE;
    return 0;
  }
  const LONG_PTR old = GetWindowLongPtrA(h, index);
  switch (index) {
    // Used from the next message on; the returned old procedure can be chained to with
    // CallWindowProcA.
    case GWLP_WNDPROC: w->procedure = reinterpret_cast<WNDPROC>(value); break;
    case GWLP_HINSTANCE: w->instance = reinterpret_cast<HINSTANCE>(value); break;
    case GWLP_ID: w->id = value; break;
    // Only the bits change: no message, no repaint and no new place in the window tree.
    case GWL_STYLE: w->style = static_cast<DWORD>(value); break;
    case GWL_EXSTYLE: w->exStyle = static_cast<DWORD>(value); break;
    case GWLP_USERDATA: w->userData = value; break;
    default: lastError = ERROR_INVALID_PARAMETER; return 0;
  }
  return old;
}

// --- Messages ---------------------------------------------------------------------------

LRESULT SendMessageA(HWND h, UINT message, WPARAM wParam, LPARAM lParam) {
  return send(h, message, wParam, lParam);
}

BOOL PostMessageA(HWND h, UINT message, WPARAM wParam, LPARAM lParam) {
  // A null window is accepted; pumpMessages counts such a message as delivered but sends it
  // nowhere.
  if (h && !find(h)) {
    lastError = ERROR_INVALID_WINDOW_HANDLE;
    return FALSE;
  }
  st().queue.push_back(Posted{h, message, wParam, lParam});
  return TRUE;
}

LRESULT CallWindowProcA(WNDPROC procedure, HWND h, UINT message, WPARAM wParam, LPARAM lParam) {
  return procedure ? procedure(h, message, wParam, lParam) : 0;
}

LRESULT DefWindowProcA(HWND h, UINT message, WPARAM, LPARAM) {
  switch (message) {
    // A 0 here would make CreateWindowExA give the window up.
    case WM_NCCREATE: return TRUE;
    case WM_CLOSE: DestroyWindow(h); return 0;
    // Clears the pending update; otherwise pumpMessages would send WM_PAINT again at every pump.
    case WM_PAINT: ValidateRect(h, nullptr); return 0;
    case WM_ERASEBKGND: return 1;
  }
  return 0;
}

// --- Painting ------------------------------------------------------------------------------

BOOL InvalidateRect(HWND h, const RECT* r, BOOL) {
  Window* w = find(h);
  if (!w) return FALSE;
  addUpdate(w, r);
  return TRUE;
}

// Drops the whole pending area whichever rectangle is given.
BOOL ValidateRect(HWND h, const RECT*) {
  Window* w = find(h);
  if (!w) return FALSE;
  w->updatePending = false;
  return TRUE;
}

BOOL GetUpdateRect(HWND h, LPRECT r, BOOL) {
  Window* w = find(h);
  if (!w || !w->updatePending) {
    if (r) *r = RECT{0, 0, 0, 0};
    return FALSE;
  }
  if (r) *r = w->update;
  return TRUE;
}

BOOL UpdateWindow(HWND h) {
  Window* w = find(h);
  if (!w) return FALSE;
  // Goes straight to the procedure, past the queue. The pending flag is left for the procedure to
  // clear through BeginPaint or ValidateRect.
  if (w->updatePending && visibleChain(w)) send(h, WM_PAINT, 0, 0);
  return TRUE;
}

HDC BeginPaint(HWND h, LPPAINTSTRUCT paint) {
  Window* w = find(h);
  if (!w || !paint) return nullptr;
  *paint = PAINTSTRUCT{};
  paint->hdc = GetDC(h);
  // Read before the flag is cleared. An InvalidateRect during painting then starts a new update
  // for the next pump.
  paint->rcPaint = w->updatePending ? w->update : RECT{0, 0, 0, 0};
  w->updatePending = false;
  return paint->hdc;
}

BOOL EndPaint(HWND h, const PAINTSTRUCT* paint) {
  if (paint) ReleaseDC(h, paint->hdc);
  return TRUE;
}

// Each call for a window makes a new handle, to be given back with ReleaseDC and the same window.
// The screen's handle is fixed and not recorded.
HDC GetDC(HWND h) {
  if (!h) return screenDC;
  if (!find(h)) {
    lastError = ERROR_INVALID_WINDOW_HANDLE;
    return nullptr;
  }
  State& s = st();
  HDC dc = reinterpret_cast<HDC>(s.nextDeviceContext += 0x10);
  s.deviceContexts[dc] = h;
  return dc;
}

int ReleaseDC(HWND h, HDC dc) {
  if (!h) return dc == screenDC ? 1 : 0;
  auto& contexts = st().deviceContexts;
  auto it = contexts.find(dc);
  if (it == contexts.end() || it->second != h) return 0;
  contexts.erase(it);
  return 1;
}

int SetDIBitsToDevice(HDC dc, int xDest, int yDest, DWORD width, DWORD height, int xSrc, int ySrc,
                      UINT startScan, UINT lines, const void* bits, const BITMAPINFO* info, UINT usage) {
  // The screen's context has no entry here, so drawing to it returns 0.
  auto& contexts = st().deviceContexts;
  auto it = contexts.find(dc);
  Window* w = it == contexts.end() ? nullptr : find(it->second);
  if (!w || !bits || !info || usage != DIB_RGB_COLORS || info->bmiHeader.biBitCount != 32 ||
      info->bmiHeader.biCompression != BI_RGB || info->bmiHeader.biWidth <= 0 || info->bmiHeader.biHeight == 0)
    return 0;
  const long long bitmapWidth = info->bmiHeader.biWidth;
  const bool topDown = info->bmiHeader.biHeight < 0;
  // Widened before negating, as the most negative 32-bit height has no positive counterpart.
  const long long bitmapHeight = topDown ? -static_cast<long long>(info->bmiHeader.biHeight) : info->bmiHeader.biHeight;
  if (startScan != 0 || lines != bitmapHeight) return 0;
  // Brings the surface to the window's current size first, because the writes below take w->width
  // as its row length.
  fitSurface(w);
  const auto* source = static_cast<const unsigned char*>(bits);
  int copied = 0;
  for (long long r = 0; r < static_cast<long long>(height); ++r) {
    const long long fromTop = topDown ? ySrc + r : bitmapHeight - 1 - (ySrc + r);
    const long long destRow = yDest + r;
    // Rows outside the bitmap or the window are not counted: 10 rows placed at yDest -3 return 7
    // if the rest fit.
    if (fromTop < 0 || fromTop >= bitmapHeight || destRow < 0 || destRow >= w->height) continue;
    const long long storedRow = topDown ? fromTop : bitmapHeight - 1 - fromTop;
    for (long long c = 0; c < static_cast<long long>(width); ++c) {
      const long long from = xSrc + c;
      const long long to = xDest + c;
      if (from < 0 || from >= bitmapWidth || to < 0 || to >= w->width) continue;
      const unsigned char* p = source + (storedRow * bitmapWidth + from) * 4;
      unsigned char* q = &w->surface[static_cast<std::size_t>(destRow * w->width + to) * 4];
      q[0] = p[0];
      q[1] = p[1];
      q[2] = p[2];
      // The source's fourth byte is not taken over; the surface stays opaque.
      q[3] = 255;
    }
    ++copied;
  }
  return copied;
}

// --- Capture, focus, activation -------------------------------------------------------------

HWND SetCapture(HWND h) {
  State& s = st();
  HWND old = s.capture;
  // Changed before the old window hears of it, so GetCapture in its procedure names the new
  // holder. An unknown or null handle ends the capture.
  s.capture = find(h) ? h : nullptr;
  if (old && old != s.capture) send(old, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(s.capture));
  return old;
}

BOOL ReleaseCapture() {
  State& s = st();
  HWND old = s.capture;
  s.capture = nullptr;
  if (old) send(old, WM_CAPTURECHANGED, 0, 0);
  return TRUE;
}

HWND GetCapture() { return st().capture; }

HWND SetFocus(HWND h) {
  State& s = st();
  if (h && !find(h)) {
    lastError = ERROR_INVALID_WINDOW_HANDLE;
    return nullptr;
  }
  HWND old = s.focus;
  // Setting the focus where it already is sends nothing.
  if (old == h) return old;
  // Set before either message, so GetFocus inside both procedures gives the new window unless a
  // handler moves it. The loser is told before the winner.
  s.focus = h;
  if (old) send(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(h), 0);
  if (h) send(h, WM_SETFOCUS, reinterpret_cast<WPARAM>(old), 0);
  return old;
}

HWND GetFocus() { return st().focus; }

HWND SetActiveWindow(HWND h) {
  State& s = st();
  if (h && !find(h)) {
    lastError = ERROR_INVALID_WINDOW_HANDLE;
    return nullptr;
  }
  HWND old = s.active;
  if (old == h) return old;
  // Activation leaves the focus where it is; a procedure that wants it must call SetFocus.
  s.active = h;
  if (old) send(old, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, 0), reinterpret_cast<LPARAM>(h));
  if (h) send(h, WM_ACTIVATE, MAKEWPARAM(WA_ACTIVE, 0), reinterpret_cast<LPARAM>(old));
  return old;
}

HWND GetActiveWindow() { return st().active; }

// --- Cursor and keys -------------------------------------------------------------------------

BOOL GetCursorPos(LPPOINT p) {
  if (!p) return FALSE;
  *p = st().cursor;
  return TRUE;
}

BOOL SetCursorPos(int x, int y) {
  // No message is sent and no hook runs; the next injected mouse event brings its own point and
  // replaces this one.
  st().cursor = POINT{x, y};
  return TRUE;
}

// Returns the new count, which may go below zero.
int ShowCursor(BOOL show) { return show ? ++st().cursorCount : --st().cursorCount; }

SHORT GetKeyState(int vk) {
  const unsigned char k = st().keys[vk & 0xFF];
  // 0x8000 makes the SHORT negative while the key is down, so callers can test for below zero; bit
  // 0 is the toggle state.
  return static_cast<SHORT>(((k & 0x80) ? 0x8000 : 0) | (k & 1));
}

SHORT GetAsyncKeyState(int vk) { return GetKeyState(vk); }

// --- Hooks -------------------------------------------------------------------------------------

HHOOK SetWindowsHookExA(int idHook, HOOKPROC procedure, HINSTANCE, DWORD threadId) {
  State& s = st();
  if (idHook != WH_MOUSE || !procedure || (threadId != 0 && threadId != GetCurrentThreadId())) {
    lastError = idHook != WH_MOUSE ? ERROR_INVALID_HOOK_FILTER : ERROR_INVALID_PARAMETER;
    return nullptr;
  }
  HHOOK h = reinterpret_cast<HHOOK>(s.nextHook += 0x10);
  // Goes to the front, so the newest hook runs first and CallNextHookEx moves on to older ones.
  s.hooks.insert(s.hooks.begin(), Hook{h, procedure, GetCurrentThreadId()});
  return h;
}

BOOL UnhookWindowsHookEx(HHOOK hook) {
  auto& hooks = st().hooks;
  auto it = std::find_if(hooks.begin(), hooks.end(), [&](const Hook& h) { return h.handle == hook; });
  if (it == hooks.end()) {
    lastError = ERROR_INVALID_HOOK_HANDLE;
    return FALSE;
  }
  hooks.erase(it);
  return TRUE;
}

// Finds the caller's own place in the list and calls the one after it. At the end, or for a hook
// already removed, the result is 0, which lets the message pass.
LRESULT CallNextHookEx(HHOOK hook, int code, WPARAM wParam, LPARAM lParam) {
  auto& hooks = st().hooks;
  auto it = std::find_if(hooks.begin(), hooks.end(), [&](const Hook& h) { return h.handle == hook; });
  if (it == hooks.end() || ++it == hooks.end()) return 0;
  const Hook next = *it;
  return next.procedure(code, wParam, lParam);
}

// --- OLE ---------------------------------------------------------------------------------------

HRESULT OleInitialize(LPVOID) { return oleCount++ == 0 ? S_OK : S_FALSE; }
void OleUninitialize() {
  // A call without a matching OleInitialize is ignored, so the count stays at zero or above and
  // the next OleInitialize gives S_OK.
  if (oleCount > 0) --oleCount;
}

// --- Host side ---------------------------------------------------------------------------------

namespace w32 {

// Brings the key table and button bits up to date before routing, so a button is included in its
// own down message and missing from its up message. A double-click counts as a press. For other
// messages the caller's buttons stand.
HWND injectMouse(UINT message, POINT screen, WPARAM buttons) {
  struct Btn {
    UINT down, up, dbl;
    WPARAM mk;
    int vk;
  };
  static const Btn table[] = {
      {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, MK_LBUTTON, VK_LBUTTON},
      {WM_RBUTTONDOWN, WM_RBUTTONUP, WM_RBUTTONDBLCLK, MK_RBUTTON, VK_RBUTTON},
      {WM_MBUTTONDOWN, WM_MBUTTONUP, WM_MBUTTONDBLCLK, MK_MBUTTON, VK_MBUTTON},
  };
  for (const Btn& b : table) {
    if (message == b.down || message == b.dbl) {
      buttons |= b.mk;
      setKey(b.vk, true);
    } else if (message == b.up) {
      buttons &= ~b.mk;
      setKey(b.vk, false);
    }
  }
  return routeMouse(message, screen, mouseKeys(buttons), 0, false);
}

HWND injectWheel(POINT screen, int delta, WPARAM buttons, bool horizontal) {
  // The delta sits in the high word as a signed 16-bit number: -120 becomes 0xFF88 there.
  // routeMouse hands the same half to the hooks.
  const WPARAM wParam = MAKEWPARAM(static_cast<WORD>(mouseKeys(buttons)), static_cast<WORD>(static_cast<SHORT>(delta)));
  return routeMouse(horizontal ? WM_MOUSEHWHEEL : WM_MOUSEWHEEL, screen, wParam,
                    MAKELPARAM(screen.x, screen.y), true);
}

// The key table changes even when no window has the focus, and before the message is chosen. So
// pressing VK_MENU itself sends WM_SYSKEYDOWN, while its release, with the bit already cleared,
// sends WM_KEYUP.
HWND injectKey(int vk, bool down) {
  setKey(vk, down);
  HWND target = st().focus;
  if (!target) return nullptr;
  const bool alt = (st().keys[VK_MENU] & 0x80) != 0;
  const UINT message = down ? (alt ? WM_SYSKEYDOWN : WM_KEYDOWN) : (alt ? WM_SYSKEYUP : WM_KEYUP);
  send(target, message, static_cast<WPARAM>(vk), down ? 1 : static_cast<LPARAM>(0xC0000001u));
  return target;
}

HWND injectChar(char character) {
  HWND target = st().focus;
  // The unsigned cast keeps bytes above 127 from being sign-extended into the wide parameter.
  if (target) send(target, WM_CHAR, static_cast<unsigned char>(character), 1);
  return target;
}

// Ordinary characters come as WM_CHAR alone, with no key messages. "a\n" gives one WM_CHAR, then
// Return down, WM_CHAR with '\r' and Return up.
void injectText(const std::string& text) {
  for (char c : text) {
    if (c == '\r' || c == '\n') {
      injectKey(VK_RETURN, true);
      injectChar('\r');
      injectKey(VK_RETURN, false);
    } else {
      injectChar(c);
    }
  }
}

void setKeyDown(int vk, bool down) { setKey(vk, down); }

int pumpMessages() {
  State& s = st();
  if (!s.timerSinkSet) {
    setTimerMessageSink(deliverTimer);
    s.timerSinkSet = true;
  }
  int delivered = 0;
  // Counted beforehand, so messages posted during this pump wait for the next one and a procedure
  // that posts to itself cannot hold the loop. The empty test is for entries removed meanwhile by
  // a nested pump or DestroyWindow.
  std::size_t n = s.queue.size();
  while (n-- > 0 && !s.queue.empty()) {
    const Posted p = s.queue.front();
    s.queue.pop_front();
    if (p.window && !find(p.window)) continue;
    if (p.window) send(p.window, p.message, p.wParam, p.lParam);
    ++delivered;
  }
  // Handles are gathered first because WM_PAINT may add or remove windows while the map is walked;
  // each is checked again before sending.
  std::vector<HWND> paint;
  for (auto& w : s.windows)
    if (w.second->updatePending && visibleChain(w.second.get()))
      paint.push_back(w.first);
  for (HWND h : paint) {
    Window* w = find(h);
    if (w && w->updatePending) {
      send(h, WM_PAINT, 0, 0);
      ++delivered;
    }
  }
  delivered += pumpTimers();
  return delivered;
}

std::size_t postedMessageCount() { return st().queue.size(); }
std::size_t windowCount() { return st().windows.size(); }
std::size_t classCount() { return st().classes.size(); }
std::size_t hookCount() { return st().hooks.size(); }
int cursorDisplayCount() { return st().cursorCount; }
HCURSOR currentCursor() { return st().cursorShape; }

std::string windowClassName(HWND h) {
  Window* w = find(h);
  return w ? w->className : std::string();
}

std::size_t childCount(HWND h) {
  Window* w = find(h);
  return w ? w->children.size() : 0;
}

// Index 0 is the bottommost child; an index past the end gives null.
HWND childAt(HWND h, std::size_t index) {
  Window* w = find(h);
  return w && index < w->children.size() ? w->children[index] : nullptr;
}

void resetGdiObjects();
void resetMenus();

// Sends nothing, so a paint still pending does not show; pump the messages first. The window
// itself is drawn even when hidden, while hidden children are left out. An unknown handle gives a
// default WindowPicture.
WindowPicture captureWindow(HWND h) {
  WindowPicture picture;
  Window* w = find(h);
  if (!w) return picture;
  picture.width = w->width;
  picture.height = w->height;
  picture.bgra.assign(static_cast<std::size_t>(w->width) * w->height * 4, 0);
  compose(w, 0, 0, RECT{0, 0, w->width, w->height}, picture);
  return picture;
}

// Windows go first, while hooks and other state still exist, because their procedures run during
// DestroyWindow. Handle counters, the timer sink and the OLE count are not reset.
void resetWindowing() {
  State& s = st();
  while (!s.topLevel.empty()) {
    HWND h = s.topLevel.back();
    // A successful DestroyWindow takes the entry off the list itself; the pop keeps the loop
    // moving when the handle is no longer known.
    if (!DestroyWindow(h)) s.topLevel.pop_back();
  }
  s.windows.clear();
  s.classes.clear();
  s.hooks.clear();
  s.queue.clear();
  s.deviceContexts.clear();
  s.capture = s.focus = s.active = nullptr;
  s.cursor = POINT{0, 0};
  s.cursorCount = 0;
  s.cursorShape = nullptr;
  std::memset(s.keys, 0, sizeof s.keys);
  resetGdiObjects();
  resetMenus();
}

}  // namespace w32
