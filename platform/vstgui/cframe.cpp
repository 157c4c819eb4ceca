// Stand-in for the editor toolkit's frame: its window in the Windows
// stand-in and the window procedure, the back buffer and dirty-region
// redraw, focus and modal views, mouse tracking, routing of mouse, wheel and
// keys. Leaves out tooltips, cursors per view, collapsing of invalidated
// areas beyond one rectangle each, and native child controls.
#include <algorithm>
#include <cstring>

#include "vstgui.h"

namespace VSTGUI {

namespace {

const char* const kFrameClassName = "VSTGUIFrameWindow";
int frameClassUsers = 0;
FrameWindowHooks windowHooks;

bool registerFrameClass() {
  ++frameClassUsers;
  WNDCLASSEXA wc{};
  if (GetClassInfoExA(static_cast<HINSTANCE>(hInstance), kFrameClassName, &wc)) return true;
  wc = WNDCLASSEXA{};
  wc.cbSize = sizeof wc;
  wc.style = CS_DBLCLKS;
  wc.lpfnWndProc = WindowProc;
  wc.hInstance = static_cast<HINSTANCE>(hInstance);
  wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  wc.lpszClassName = kFrameClassName;
  if (RegisterClassExA(&wc)) return true;
  --frameClassUsers;
  return false;
}

void releaseFrameClass() {
  if (frameClassUsers > 0 && --frameClassUsers == 0)
    UnregisterClassA(kFrameClassName, static_cast<HINSTANCE>(hInstance));
}

// Buttons and modifiers of a mouse message's wParam plus the key state.
long buttonsOf(WPARAM wParam) {
  long b = 0;
  if (wParam & MK_LBUTTON) b |= kLButton;
  if (wParam & MK_RBUTTON) b |= kRButton;
  if (wParam & MK_MBUTTON) b |= kMButton;
  if (wParam & MK_XBUTTON1) b |= kButton4;
  if (wParam & MK_XBUTTON2) b |= kButton5;
  if (wParam & MK_SHIFT) b |= kShift;
  if (wParam & MK_CONTROL) b |= kControl;
  if (GetKeyState(VK_MENU) < 0) b |= kAlt;
  if (GetKeyState(VK_LWIN) < 0 || GetKeyState(VK_RWIN) < 0) b |= kApple;
  return b;
}

long modifiersNow() {
  long b = 0;
  if (GetKeyState(VK_SHIFT) < 0) b |= kShift;
  if (GetKeyState(VK_CONTROL) < 0) b |= kControl;
  if (GetKeyState(VK_MENU) < 0) b |= kAlt;
  if (GetKeyState(VK_LWIN) < 0 || GetKeyState(VK_RWIN) < 0) b |= kApple;
  return b;
}

unsigned char keyModifiers() {
  unsigned char m = 0;
  if (GetKeyState(VK_SHIFT) < 0) m |= MODIFIER_SHIFT;
  if (GetKeyState(VK_MENU) < 0) m |= MODIFIER_ALTERNATE;
  if (GetKeyState(VK_CONTROL) < 0) m |= MODIFIER_CONTROL;
  if (GetKeyState(VK_LWIN) < 0 || GetKeyState(VK_RWIN) < 0) m |= MODIFIER_COMMAND;
  return m;
}

// Windows virtual keys that have a toolkit virtual key.
unsigned char virtualKeyOf(WPARAM vk) {
  switch (vk) {
    case VK_BACK: return VKEY_BACK;
    case VK_TAB: return VKEY_TAB;
    case VK_CLEAR: return VKEY_CLEAR;
    case VK_RETURN: return VKEY_RETURN;
    case VK_PAUSE: return VKEY_PAUSE;
    case VK_ESCAPE: return VKEY_ESCAPE;
    case VK_SPACE: return VKEY_SPACE;
    case VK_NEXT: return VKEY_NEXT;
    case VK_END: return VKEY_END;
    case VK_HOME: return VKEY_HOME;
    case VK_LEFT: return VKEY_LEFT;
    case VK_UP: return VKEY_UP;
    case VK_RIGHT: return VKEY_RIGHT;
    case VK_DOWN: return VKEY_DOWN;
    case VK_PRIOR: return VKEY_PAGEUP;
    case VK_SELECT: return VKEY_SELECT;
    case VK_PRINT: return VKEY_PRINT;
    case VK_SNAPSHOT: return VKEY_SNAPSHOT;
    case VK_INSERT: return VKEY_INSERT;
    case VK_DELETE: return VKEY_DELETE;
    case VK_HELP: return VKEY_HELP;
  }
  return 0;
}

bool isButtonDown(UINT m) {
  return m == WM_LBUTTONDOWN || m == WM_RBUTTONDOWN || m == WM_MBUTTONDOWN ||
         m == WM_XBUTTONDOWN || m == WM_LBUTTONDBLCLK || m == WM_RBUTTONDBLCLK ||
         m == WM_MBUTTONDBLCLK || m == WM_XBUTTONDBLCLK;
}

bool isDoubleClick(UINT m) {
  return m == WM_LBUTTONDBLCLK || m == WM_RBUTTONDBLCLK || m == WM_MBUTTONDBLCLK ||
         m == WM_XBUTTONDBLCLK;
}

bool isButtonUp(UINT m) {
  return m == WM_LBUTTONUP || m == WM_RBUTTONUP || m == WM_MBUTTONUP || m == WM_XBUTTONUP;
}

// Whether `view` is `root` or lies below it.
bool within(const CView* view, const CView* root) {
  for (const CView* v = view; v; v = v->getParentView())
    if (v == root) return true;
  return false;
}

}  // namespace

void setFrameWindowHooks(const FrameWindowHooks& hooks) { windowHooks = hooks; }

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (windowHooks.message) {
    LRESULT result = 0;
    if (windowHooks.message(window, message, wParam, lParam, &result)) return result;
  }
  auto* frame = reinterpret_cast<CFrame*>(GetWindowLongPtrA(window, GWLP_USERDATA));
  if (!frame) return DefWindowProcA(window, message, wParam, lParam);

  if (isButtonDown(message)) {
    CPoint where(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
    long buttons = buttonsOf(wParam);
    if (message == WM_LBUTTONDOWN || message == WM_LBUTTONDBLCLK) buttons |= kLButton;
    if (message == WM_RBUTTONDOWN || message == WM_RBUTTONDBLCLK) buttons |= kRButton;
    if (message == WM_MBUTTONDOWN || message == WM_MBUTTONDBLCLK) buttons |= kMButton;
    if (isDoubleClick(message)) buttons |= kDoubleClick;
    SetCapture(window);
    const CMouseEventResult r = frame->onMouseDown(where, buttons);
    if (r != kMouseEventHandled && GetCapture() == window) ReleaseCapture();
    return 0;
  }
  if (isButtonUp(message)) {
    CPoint where(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
    long buttons = buttonsOf(wParam);
    if (message == WM_LBUTTONUP) buttons |= kLButton;
    if (message == WM_RBUTTONUP) buttons |= kRButton;
    if (message == WM_MBUTTONUP) buttons |= kMButton;
    frame->onMouseUp(where, buttons);
    if (GetCapture() == window) ReleaseCapture();
    return 0;
  }
  switch (message) {
    case WM_MOUSEMOVE: {
      CPoint where(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
      frame->onMouseMoved(where, buttonsOf(wParam));
      return 0;
    }
    case WM_MOUSEWHEEL:
    case WM_MOUSEHWHEEL: {
      POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      ScreenToClient(window, &p);
      const CPoint where(p.x, p.y);
      const float distance = static_cast<float>(GET_WHEEL_DELTA_WPARAM(wParam)) / WHEEL_DELTA;
      const CMouseWheelAxis axis = message == WM_MOUSEWHEEL ? kMouseWheelAxisY : kMouseWheelAxisX;
      frame->onWheel(where, axis, distance, buttonsOf(GET_KEYSTATE_WPARAM(wParam)));
      return 0;
    }
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYUP: {
      const unsigned char virt = virtualKeyOf(wParam);
      if (!virt) break;
      VstKeyCode key;
      key.virt = virt;
      key.modifiers = keyModifiers();
      const bool down = message == WM_KEYDOWN || message == WM_SYSKEYDOWN;
      if ((down ? frame->onKeyDown(key) : frame->onKeyUp(key)) > 0) return 0;
      break;
    }
    case WM_CHAR: {
      const unsigned char c = static_cast<unsigned char>(wParam);
      if (c < 32 || c == 127) return 0;  // the key message carried it
      VstKeyCode key;
      key.character = c;
      key.modifiers = keyModifiers();
      if (frame->onKeyDown(key) > 0) return 0;
      break;
    }
    case WM_PAINT: {
      PAINTSTRUCT ps;
      BeginPaint(window, &ps);
      const CRect r(ps.rcPaint.left, ps.rcPaint.top, ps.rcPaint.right, ps.rcPaint.bottom);
      if (!r.isEmpty()) frame->invalidate(r);
      frame->idle();
      EndPaint(window, &ps);
      return 0;
    }
    case WM_ERASEBKGND:
      return 1;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

// --- CFrame -------------------------------------------------------------------------------

CFrame::CFrame(const CRect& size, void* systemWindow, VSTGUIEditorInterface* editor)
    : CViewContainer(size, nullptr, nullptr), pEditor(editor) {
  pParentFrame = this;
  bIsAttached = true;
  resizeBuffer();
  if (systemWindow) initFrame(systemWindow);
}

CFrame::~CFrame() {
  destroying = true;
  removeAll(true);
  pFocusView = pModalView = pMouseOverView = nullptr;
  if (window) {
    if (windowHooks.destroying) windowHooks.destroying(window);
    SetWindowLongPtrA(window, GWLP_USERDATA, 0);
    DestroyWindow(window);
    window = nullptr;
    releaseFrameClass();
  }
}

bool CFrame::initFrame(void* systemWindow) {
  if (window || !systemWindow) return false;
  if (!registerFrameClass()) return false;
  HWND w = CreateWindowExA(0, kFrameClassName, "Window", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN,
                           size.left, size.top, size.width(), size.height(),
                           static_cast<HWND>(systemWindow), nullptr,
                           static_cast<HINSTANCE>(hInstance), nullptr);
  if (!w) {
    releaseFrameClass();
    return false;
  }
  window = w;
  SetWindowLongPtrA(w, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  if (windowHooks.created) windowHooks.created(w);
  return true;
}

void CFrame::resizeBuffer() {
  backBuffer.width = std::max<CCoord>(0, size.width());
  backBuffer.height = std::max<CCoord>(0, size.height());
  backBuffer.stride = backBuffer.width * 4;
  pixels.assign(static_cast<std::size_t>(backBuffer.stride) * backBuffer.height, 0);
  for (std::size_t i = 3; i < pixels.size(); i += 4) pixels[i] = 255;
  backBuffer.bits = pixels.empty() ? nullptr : pixels.data();
  pendingInvalid.assign(1, CRect(0, 0, backBuffer.width, backBuffer.height));
}

CDrawContext* CFrame::createDrawContext() { return new CDrawContext(this, backBuffer); }

void CFrame::invalidate(const CRect& rect) {
  CRect r(rect);
  r.bound(CRect(0, 0, backBuffer.width, backBuffer.height));
  if (!r.isEmpty()) pendingInvalid.push_back(r);
}

void CFrame::drawRect(CDrawContext* context, const CRect& updateRect) {
  CDrawContext* own = nullptr;
  if (!context) context = own = createDrawContext();
  CViewContainer::drawRect(context, updateRect);
  if (own) own->forget();
}

void CFrame::draw(CDrawContext* context) {
  drawRect(context, CRect(0, 0, size.width(), size.height()));
  pendingInvalid.clear();
  showOnWindow(CRect(0, 0, size.width(), size.height()));
}

void CFrame::showOnWindow(const CRect& area) {
  CRect r(area);
  r.bound(CRect(0, 0, backBuffer.width, backBuffer.height));
  if (!window || !backBuffer.bits || r.isEmpty()) return;
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = static_cast<LONG>(backBuffer.width);
  info.bmiHeader.biHeight = -static_cast<LONG>(backBuffer.height);
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  HDC dc = GetDC(window);
  SetDIBitsToDevice(dc, static_cast<int>(r.left), static_cast<int>(r.top), static_cast<DWORD>(r.width()),
                    static_cast<DWORD>(r.height()), static_cast<int>(r.left), static_cast<int>(r.top), 0,
                    static_cast<UINT>(backBuffer.height), backBuffer.bits, &info, DIB_RGB_COLORS);
  ReleaseDC(window, dc);
}

namespace {

// Every visible dirty view below `c`, with its rectangle in frame coordinates.
void collectDirty(const CViewContainer* c, CPoint origin, std::vector<CView*>& views,
                  std::vector<CRect>& rects) {
  for (long i = 0;; ++i) {
    CView* v = c->getView(i);
    if (!v) break;
    if (!v->isVisible()) continue;
    if (v->isDirty()) {
      views.push_back(v);
      CRect r(v->getDrawnArea());
      r.offset(origin.h, origin.v);
      rects.push_back(r);
    }
    if (v->isContainer()) {
      auto* sub = static_cast<CViewContainer*>(v);
      collectDirty(sub, origin + sub->getOrigin(), views, rects);
    }
  }
}

}  // namespace

void CFrame::idle() {
  std::vector<CView*> dirty;
  std::vector<CRect> rects;
  collectDirty(this, CPoint(0, 0), dirty, rects);
  rects.insert(rects.end(), pendingInvalid.begin(), pendingInvalid.end());
  pendingInvalid.clear();
  if (rects.empty()) return;
  for (CView* v : dirty) v->remember();
  CDrawContext* context = createDrawContext();
  CRect drawn;
  for (const CRect& r : rects) {
    CViewContainer::drawRect(context, r);
    drawn.unite(r);
  }
  context->forget();
  showOnWindow(drawn);
  for (CView* v : dirty) {
    v->setDirty(false);
    v->forget();
  }
  // Drawing may have asked for more (a view invalidating itself while it
  // draws); that waits for the next idle.
}

bool CFrame::setSize(CCoord width, CCoord height) {
  if (width < 0 || height < 0) return false;
  if (width == size.width() && height == size.height()) return true;
  size.right = size.left + width;
  size.bottom = size.top + height;
  mouseableArea = size;
  resizeBuffer();
  if (window) SetWindowPos(window, HWND_TOP, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER);
  return true;
}

bool CFrame::getSize(CRect* rect) const {
  if (!rect) return false;
  *rect = size;
  return true;
}

void CFrame::setViewSize(CRect& rect, bool) {
  const bool resized = rect.width() != size.width() || rect.height() != size.height();
  size = rect;
  mouseableArea = rect;
  if (resized) resizeBuffer();
  if (window)
    SetWindowPos(window, HWND_TOP, rect.left, rect.top, rect.width(), rect.height(), SWP_NOZORDER);
}

void CFrame::setFocusView(CView* view) {
  CView* old = pFocusView;
  pFocusView = view;
  if (old && old != view) old->looseFocus();
}

bool CFrame::setModalView(CView* view) {
  if (view && pModalView && pModalView != view) return false;
  pModalView = view;
  return true;
}

void CFrame::onViewRemoved(CView* view) {
  if (destroying || !view) return;
  if (within(pFocusView, view)) pFocusView = nullptr;
  if (within(pModalView, view)) pModalView = nullptr;
  if (within(pMouseOverView, view)) pMouseOverView = nullptr;
  if (within(mouseDownView, view)) mouseDownView = nullptr;
  // Containers holding the mouse for a view of the removed subtree.
  for (CView* p = view->getParentView(); p; p = p->getParentView())
    if (p->isContainer()) static_cast<CViewContainer*>(p)->forgetViewReference(view);
}

CMouseEventResult CFrame::onMouseDown(CPoint& where, const long& buttons) {
  // A click ends an open text edit (and any other focus) unless it lands in
  // the open field, which takes it as a native field would.
  if (pFocusView) {
    bool inField = false;
    if (pFocusView->isTypeOf("CTextEdit") && static_cast<CTextEdit*>(pFocusView)->isFieldOpen()) {
      CPoint p = where;
      pFocusView->frameToParent(p);
      inField = pFocusView->getViewSize().pointInside(p);
    }
    if (!inField) setFocusView(nullptr);
  }
  if (pModalView) {
    CView* modal = pModalView;
    CPoint p = where;
    modal->frameToParent(p);
    if (!modal->isVisible() || !modal->getMouseEnabled() || !modal->hitTest(p, buttons))
      return kMouseEventNotHandled;
    const CMouseEventResult r = modal->onMouseDown(p, buttons);
    if (r == kMouseEventHandled && pModalView == modal) mouseDownView = modal;
    return r;
  }
  return CViewContainer::onMouseDown(where, buttons);
}

CMouseEventResult CFrame::onMouseUp(CPoint& where, const long& buttons) {
  CMouseEventResult r = kMouseEventNotHandled;
  if (mouseDownView) {
    CView* v = mouseDownView;
    CPoint p = where;
    v->frameToParent(p);
    mouseDownView = nullptr;
    // The capturing child may be a container whose own child holds the mouse:
    // the container converts and passes it on.
    if (v->getParentView() == this) {
      CPoint q = where;
      mouseDownView = v;
      r = CViewContainer::onMouseUp(q, buttons);
    } else {
      v->remember();
      r = v->onMouseUp(p, buttons);
      v->forget();
    }
  }
  trackMouseOver(where, buttons);
  return r;
}

CMouseEventResult CFrame::onMouseMoved(CPoint& where, const long& buttons) {
  if (mouseDownView) {
    CView* v = mouseDownView;
    if (v->getParentView() == this) return CViewContainer::onMouseMoved(where, buttons);
    CPoint p = where;
    v->frameToParent(p);
    return v->onMouseMoved(p, buttons);
  }
  trackMouseOver(where, buttons);
  return kMouseEventNotHandled;
}

void CFrame::trackMouseOver(CPoint where, long buttons) {
  CView* now = getViewAt(where, true);
  if (now == pMouseOverView) return;
  CView* old = pMouseOverView;
  pMouseOverView = now;
  if (old) {
    CPoint p = where;
    old->frameToParent(p);
    old->onMouseExited(p, buttons);
  }
  // The exit may have changed the tree.
  if (now && pMouseOverView == now) {
    CPoint p = where;
    now->frameToParent(p);
    now->onMouseEntered(p, buttons);
  }
}

bool CFrame::onWheel(const CPoint& where, const CMouseWheelAxis& axis, const float& distance,
                     const long& buttons) {
  if (mouseDownView) return false;
  if (pModalView) {
    CPoint p = where;
    pModalView->frameToParent(p);
    return pModalView->onWheel(p, axis, distance, buttons);
  }
  return CViewContainer::onWheel(where, axis, distance, buttons);
}

bool CFrame::onWheel(const CPoint& where, const float& distance, const long& buttons) {
  return onWheel(where, kMouseWheelAxisY, distance, buttons);
}

long CFrame::onKeyDown(VstKeyCode& keyCode) {
  long r = -1;
  if (pFocusView) r = pFocusView->onKeyDown(keyCode);
  if (r <= 0 && pModalView && pModalView != pFocusView) r = pModalView->onKeyDown(keyCode);
  return r;
}

long CFrame::onKeyUp(VstKeyCode& keyCode) {
  long r = -1;
  if (pFocusView) r = pFocusView->onKeyUp(keyCode);
  if (r <= 0 && pModalView && pModalView != pFocusView) r = pModalView->onKeyUp(keyCode);
  return r;
}

void CFrame::beginEdit(long index) {
  if (pEditor) pEditor->beginEdit(index);
}

void CFrame::endEdit(long index) {
  if (pEditor) pEditor->endEdit(index);
}

long CFrame::getKnobMode() const { return pEditor ? pEditor->getKnobMode() : static_cast<long>(kCircularMode); }

void CFrame::getCurrentMouseLocation(CPoint& where) const {
  POINT p{0, 0};
  GetCursorPos(&p);
  if (window) ScreenToClient(window, &p);
  where = CPoint(p.x, p.y);
}

long CFrame::getCurrentMouseButtons() const {
  long b = modifiersNow();
  if (GetKeyState(VK_LBUTTON) < 0) b |= kLButton;
  if (GetKeyState(VK_RBUTTON) < 0) b |= kRButton;
  if (GetKeyState(VK_MBUTTON) < 0) b |= kMButton;
  return b;
}

bool CFrame::isTypeOf(const char* type) const {
  return std::strcmp(type, "CFrame") == 0 || CViewContainer::isTypeOf(type);
}

}  // namespace VSTGUI
