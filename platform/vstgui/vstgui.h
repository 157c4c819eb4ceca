// Stand-in for the VST editor toolkit's core: reference-counted objects,
// points, rectangles, colours, draw and offscreen contexts over 32-bit BGRA
// pixel buffers, PNG bitmaps, views, containers and the frame with its
// window. Leaves out platform fonts (one built-in 5 x 7 pixel face serves
// every font id), anti-aliasing, paths and gradients, drag and drop, tooltips,
// animations and view attributes. The controls are in "vstcontrols.h", the
// file dialog in "cfileselector.h"; this header includes both.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "aeffectx.h"
#include "aeffguitypes.h"

/// The module instance all resource lookups use; the host adapter sets it
/// before any editor is made.
extern void* hInstance;

namespace VSTGUI {

typedef int32_t CCoord;

class CFrame;
class CView;
class CViewContainer;
class CBitmap;
class CDrawContext;

// --- Reference-counted objects ------------------------------------------------------

/// Base of every toolkit object: a reference count that starts at 1.
/// `forget` deletes the object when the count reaches 0.
class CBaseObject {
 public:
  CBaseObject() = default;
  CBaseObject(const CBaseObject&) = delete;
  CBaseObject& operator=(const CBaseObject&) = delete;
  virtual ~CBaseObject() = default;

  virtual void forget() {
    if (--nbReference == 0) delete this;
  }
  virtual void remember() { ++nbReference; }
  long getNbReference() const { return nbReference; }
  /// A message from another object; answers whether it was understood.
  virtual bool notify(CBaseObject* sender, const char* message) { return false; }

 private:
  long nbReference = 1;
};

// --- Geometry and colour ---------------------------------------------------------------

struct CRect;

struct CPoint {
  CPoint(CCoord h = 0, CCoord v = 0) : h(h), v(v) {}
  union {
    CCoord h;
    CCoord x;
  };
  union {
    CCoord v;
    CCoord y;
  };

  CPoint& offset(CCoord dx, CCoord dy) {
    h += dx;
    v += dy;
    return *this;
  }
  bool operator==(const CPoint& o) const { return h == o.h && v == o.v; }
  bool operator!=(const CPoint& o) const { return !(*this == o); }
  CPoint operator+(const CPoint& o) const { return CPoint(h + o.h, v + o.v); }
  CPoint operator-(const CPoint& o) const { return CPoint(h - o.h, v - o.v); }
  /// Inside with every edge included (right and bottom count as inside).
  bool isInside(const CRect& r) const;
};

/// A rectangle; right and bottom lie one past the last pixel.
struct CRect {
  CRect(CCoord left = 0, CCoord top = 0, CCoord right = 0, CCoord bottom = 0)
      : left(left), top(top), right(right), bottom(bottom) {}
  CRect(const CPoint& origin, const CPoint& size)
      : left(origin.h), top(origin.v), right(origin.h + size.h), bottom(origin.v + size.v) {}

  CCoord left, top, right, bottom;

  CCoord width() const { return right - left; }
  CCoord height() const { return bottom - top; }
  CCoord getWidth() const { return width(); }
  CCoord getHeight() const { return height(); }
  CRect& setWidth(CCoord w) {
    right = left + w;
    return *this;
  }
  CRect& setHeight(CCoord h) {
    bottom = top + h;
    return *this;
  }
  CRect& offset(CCoord dx, CCoord dy) {
    left += dx;
    right += dx;
    top += dy;
    bottom += dy;
    return *this;
  }
  /// Moves the top-left corner to (x, y), keeping the size.
  CRect& moveTo(CCoord x, CCoord y) { return offset(x - left, y - top); }
  CRect& inset(CCoord dx, CCoord dy) {
    left += dx;
    right -= dx;
    top += dy;
    bottom -= dy;
    return *this;
  }
  CPoint getTopLeft() const { return CPoint(left, top); }
  CPoint getBottomRight() const { return CPoint(right, bottom); }
  bool isEmpty() const { return right <= left || bottom <= top; }
  /// Inside with left and top included, right and bottom excluded.
  bool pointInside(const CPoint& p) const {
    return p.h >= left && p.h < right && p.v >= top && p.v < bottom;
  }
  bool rectOverlap(const CRect& o) const {
    return right > o.left && left < o.right && bottom > o.top && top < o.bottom;
  }
  /// This rectangle cut to `o` (empty when they do not overlap).
  CRect& bound(const CRect& o);
  /// The smallest rectangle holding both; an empty one adds nothing.
  CRect& unite(const CRect& o);
  bool operator==(const CRect& o) const {
    return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
  }
  bool operator!=(const CRect& o) const { return !(*this == o); }
};

inline bool CPoint::isInside(const CRect& r) const {
  return h >= r.left && h <= r.right && v >= r.top && v <= r.bottom;
}

/// A colour: 8-bit red, green, blue and alpha (255 opaque).
struct CColor {
  unsigned char red;
  unsigned char green;
  unsigned char blue;
  unsigned char alpha;
  bool operator==(const CColor& o) const {
    return red == o.red && green == o.green && blue == o.blue && alpha == o.alpha;
  }
  bool operator!=(const CColor& o) const { return !(*this == o); }
};

inline CColor MakeCColor(unsigned char red = 0, unsigned char green = 0, unsigned char blue = 0,
                         unsigned char alpha = 255) {
  return CColor{red, green, blue, alpha};
}

inline constexpr CColor kTransparentCColor = {255, 255, 255, 0};
inline constexpr CColor kBlackCColor = {0, 0, 0, 255};
inline constexpr CColor kWhiteCColor = {255, 255, 255, 255};
inline constexpr CColor kGreyCColor = {127, 127, 127, 255};
inline constexpr CColor kRedCColor = {255, 0, 0, 255};
inline constexpr CColor kGreenCColor = {0, 255, 0, 255};
inline constexpr CColor kBlueCColor = {0, 0, 255, 255};
inline constexpr CColor kYellowCColor = {255, 255, 0, 255};
inline constexpr CColor kCyanCColor = {0, 255, 255, 255};
inline constexpr CColor kMagentaCColor = {255, 0, 255, 255};

// --- Constants ---------------------------------------------------------------------------

/// Mouse buttons and modifier keys of mouse events.
enum CButton {
  kLButton = 1 << 1,
  kMButton = 1 << 2,
  kRButton = 1 << 3,
  kShift = 1 << 4,
  kControl = 1 << 5,
  kAlt = 1 << 6,
  kApple = 1 << 7,
  kButton4 = 1 << 8,
  kButton5 = 1 << 9,
  kDoubleClick = 1 << 10,
};

/// Answer of a view to a mouse event. A mouse-down answered kMouseEventHandled
/// makes the view receive the moves and the up.
enum CMouseEventResult {
  kMouseEventNotImplemented = 0,
  kMouseEventHandled,
  kMouseEventNotHandled,
  kMouseDownEventHandledButDontNeedMovedOrUpEvents,
};

enum CMouseWheelAxis {
  kMouseWheelAxisX = 0,
  kMouseWheelAxisY,
};

/// Font ids; all of them draw with the built-in face (6 pixels per
/// character, 7 above the baseline).
enum CFont {
  kSystemFont = 0,
  kNormalFontVeryBig,
  kNormalFontBig,
  kNormalFont,
  kNormalFontSmall,  ///< the standard small font, 11 points
  kNormalFontSmaller,
  kNormalFontVerySmall,
  kSymbolFont,
};

enum CHoriTxtAlign {
  kLeftText = 0,
  kCenterText,
  kRightText,
};

enum CDrawStyle {
  kDrawStroked = 0,
  kDrawFilled,
  kDrawFilledAndStroked,
};

/// Knob modes of the editor (VSTGUIEditorInterface::getKnobMode).
enum CKnobMode {
  kCircularMode = 0,
  kRelativCircularMode,
  kLinearMode,
};

// --- Pixels and drawing ----------------------------------------------------------------------

/// A 32-bit pixel buffer: bytes blue, green, red, alpha; rows top-down.
struct CPixelBuffer {
  unsigned char* bits = nullptr;
  int width = 0;
  int height = 0;
  int stride = 0;  ///< bytes per row
  unsigned char* pixel(int x, int y) const { return bits + y * stride + x * 4; }
};

/// Writes a pixel buffer as an 8-bit RGBA PNG (bytes as stored, alpha kept);
/// false when the file cannot be written.
bool writePNG(const CPixelBuffer& buffer, const char* path);

/// Drawing into a pixel buffer. Every primitive adds `offset` to its
/// coordinates once and is clipped to the clip rectangle (in buffer
/// coordinates) and the buffer.
class CDrawContext : public CBaseObject {
 public:
  CDrawContext(CFrame* frame, const CPixelBuffer& target);

  void moveTo(const CPoint& point);
  /// A one-pixel line in the frame colour from the pen to `point`; the end
  /// point is not drawn. The pen moves to `point`.
  void lineTo(const CPoint& point);
  void getLoc(CPoint& where) const { where = penLoc; }
  void drawLine(const CPoint& from, const CPoint& to) {
    moveTo(from);
    lineTo(to);
  }
  void drawPoint(const CPoint& point, const CColor& colour);
  /// Outline (frame colour, one pixel inside the rectangle), fill (fill
  /// colour) or both.
  void drawRect(const CRect& rect, CDrawStyle style = kDrawStroked);
  void fillRect(const CRect& rect);

  void setFrameColor(const CColor& c) { frameColor = c; }
  CColor getFrameColor() const { return frameColor; }
  void setFillColor(const CColor& c) { fillColor = c; }
  CColor getFillColor() const { return fillColor; }
  void setFontColor(const CColor& c) { fontColor = c; }
  CColor getFontColor() const { return fontColor; }
  void setFont(CFont font, long size = 0, long style = 0) { this->font = font; }
  CFont getFont() const { return font; }
  void setLineWidth(CCoord width) { lineWidth = width; }
  CCoord getLineWidth() const { return lineWidth; }

  /// Text in the font colour with its baseline's left end at `point`.
  void drawString(const char* text, const CPoint& point, bool antialias = false);
  /// Text in a rectangle, vertically centred and aligned as asked; cut to the
  /// rectangle. `opaque` fills the rectangle with the fill colour first.
  void drawString(const char* text, const CRect& rect, short opaque = 0,
                  CHoriTxtAlign align = kCenterText);
  /// Width in pixels of the text in the built-in face.
  CCoord getStringWidth(const char* text) const;

  void setClipRect(const CRect& clip);
  CRect& getClipRect(CRect& clip) const {
    clip = clipRect;
    return clip;
  }
  void resetClipRect();

  CFrame* getFrame() const { return pFrame; }
  const CPixelBuffer& getBuffer() const { return buffer; }

  /// Added to every coordinate: containers move it to their origin while
  /// their children draw.
  CPoint offset;

  /// Writes a colour into one pixel at buffer coordinates, inside the clip
  /// (bitmap drawing uses the same clipping).
  bool clipContains(int x, int y) const;

 protected:
  CFrame* pFrame;
  CPixelBuffer buffer;
  CRect clipRect;
  CPoint penLoc;
  CColor frameColor = kBlackCColor;
  CColor fillColor = kBlackCColor;
  CColor fontColor = kWhiteCColor;
  CFont font = kSystemFont;
  CCoord lineWidth = 1;

  void putPixel(int x, int y, const CColor& c);
};

/// A draw context over a pixel buffer of its own, cleared to a colour.
class COffscreenContext : public CDrawContext {
 public:
  COffscreenContext(CFrame* frame, long width, long height,
                    const CColor& backgroundColor = kBlackCColor);
  ~COffscreenContext() override;

  long getWidth() const { return buffer.width; }
  long getHeight() const { return buffer.height; }
  /// Copies the area from `srcOffset` to `destRect` of another context
  /// (opaque, offset and clip of the destination applied).
  void copyFrom(CDrawContext* dest, CRect destRect, CPoint srcOffset = CPoint(0, 0));

 private:
  std::vector<unsigned char> storage;
};

// --- Bitmaps -----------------------------------------------------------------------------------

/// Names a bitmap resource: a number (the "PNG" resource of that id) or a name.
class CResourceDescription {
 public:
  enum { kUnknownType, kIntegerType, kStringType };
  CResourceDescription() = default;
  CResourceDescription(long id) : type(kIntegerType) { u.id = id; }
  CResourceDescription(const char* name) : type(kStringType) { u.name = name; }
  int type = kUnknownType;
  union {
    long id;
    const char* name;
  } u = {0};
};

/// A bitmap drawn by views. Its pixels are a GDI bitmap (the handle): a
/// loaded PNG has premultiplied channels (channel x alpha / 256, truncated;
/// alpha 255 when the PNG has no alpha channel) and is drawn alpha-blended;
/// a bitmap with the no-alpha flag is copied opaque.
class CBitmap : public CBaseObject {
 public:
  /// Count 1, 0 x 0, no-alpha flag set, no handles.
  CBitmap();
  /// Loads the PNG resource.
  explicit CBitmap(const CResourceDescription& desc);
  ~CBitmap() override;

  /// Copies the bitmap's pixels from `offset` onwards into `rect`.
  virtual void draw(CDrawContext* context, const CRect& rect, const CPoint& offset = CPoint(0, 0));
  /// As draw, skipping pixels of the transparent colour for a no-alpha
  /// bitmap; a loaded bitmap is alpha-blended.
  virtual void drawTransparent(CDrawContext* context, const CRect& rect,
                               const CPoint& offset = CPoint(0, 0));
  /// As draw, with every pixel's opacity scaled by alpha / 255.
  virtual void drawAlphaBlend(CDrawContext* context, const CRect& rect,
                              const CPoint& offset = CPoint(0, 0), unsigned char alpha = 128);
  /// Frees the pixels; the bitmap becomes 0 x 0.
  virtual void dispose();
  /// Loads the "PNG" resource of the module `hInstance`; false (and 0 x 0)
  /// when it is missing or not a PNG.
  virtual bool loadFromResource(const CResourceDescription& desc);
  /// Loads a PNG file (a Windows path is mapped onto this file system).
  virtual bool loadFromPath(const void* platformPath);

  CCoord getWidth() const { return width; }
  CCoord getHeight() const { return height; }
  bool isLoaded() const { return pHandle != nullptr; }
  void* getHandle() const { return pHandle; }
  const CResourceDescription& getResourceDescription() const { return resourceDesc; }
  void setTransparentColor(const CColor& c) { transparentCColor = c; }
  CColor getTransparentColor() const { return transparentCColor; }
  void setNoAlpha(bool state) { noAlpha = state; }
  bool getNoAlpha() const { return noAlpha; }

 protected:
  CResourceDescription resourceDesc;
  CCoord width = 0;
  CCoord height = 0;
  CColor transparentCColor = kMagentaCColor;
  bool noAlpha = true;
  /// The GDI bitmap holding the pixels (an HBITMAP, 32 bits, rows top-down),
  /// or null.
  void* pHandle = nullptr;
  /// A mask bitmap (an HBITMAP), or null; deleted with the bitmap.
  void* pMask = nullptr;

 private:
  enum class Mode { copy, keyed, blend };
  void blit(CDrawContext* context, const CRect& rect, const CPoint& offset, Mode mode,
            unsigned alpha);
  bool takePNG(const unsigned char* data, std::size_t size);
};

// --- Views -------------------------------------------------------------------------------------

/// Mouse-down answer, buttons etc. are as in the toolkit; every point handed
/// to a view is in its parent's coordinates, the same as its size.
class CView : public CBaseObject {
 public:
  explicit CView(const CRect& size);
  /// Forgets the background bitmap.
  ~CView() override;

  virtual void draw(CDrawContext* context);
  /// Draws the part `updateRect` (parent coordinates); the default draws all.
  virtual void drawRect(CDrawContext* context, const CRect& updateRect) { draw(context); }

  virtual CMouseEventResult onMouseDown(CPoint& where, const long& buttons) {
    return kMouseEventNotImplemented;
  }
  virtual CMouseEventResult onMouseUp(CPoint& where, const long& buttons) {
    return kMouseEventNotImplemented;
  }
  virtual CMouseEventResult onMouseMoved(CPoint& where, const long& buttons) {
    return kMouseEventNotImplemented;
  }
  virtual CMouseEventResult onMouseEntered(CPoint& where, const long& buttons) {
    return kMouseEventNotImplemented;
  }
  virtual CMouseEventResult onMouseExited(CPoint& where, const long& buttons) {
    return kMouseEventNotImplemented;
  }
  /// Wheel by `distance` notches; true when used.
  virtual bool onWheel(const CPoint& where, const float& distance, const long& buttons) {
    return false;
  }
  /// The default hands the vertical axis to the plain form.
  virtual bool onWheel(const CPoint& where, const CMouseWheelAxis& axis, const float& distance,
                       const long& buttons) {
    return axis == kMouseWheelAxisY ? onWheel(where, distance, buttons) : false;
  }
  /// Keys; an answer above 0 means handled, -1 not handled.
  virtual long onKeyDown(VstKeyCode& keyCode) { return -1; }
  virtual long onKeyUp(VstKeyCode& keyCode) { return -1; }

  /// The mouseable area holds `where` with every edge included.
  virtual bool hitTest(const CPoint& where, const long buttons = -1) {
    return where.isInside(mouseableArea);
  }

  virtual bool isDirty() const { return bDirty; }
  virtual void setDirty(const bool val = true) { bDirty = val; }
  /// Has the frame redraw this view's area at its next idle.
  virtual void invalid();
  /// Has the frame redraw a rectangle given in this view's parent coordinates.
  virtual void invalidRect(const CRect& rect);

  virtual void setViewSize(CRect& rect, bool invalid = true);
  virtual CRect& getViewSize(CRect& rect) const {
    rect = size;
    return rect;
  }
  const CRect& getViewSize() const { return size; }
  /// The part of the parent this view draws on, in parent coordinates: its
  /// rectangle, or more for a view that draws past it (a slider's handle at
  /// the end of its travel). Drawing is clipped to it, and a redraw of the
  /// view covers it.
  virtual CRect getDrawnArea() const { return size; }
  virtual void setMouseableArea(const CRect& rect) { mouseableArea = rect; }
  virtual CRect& getMouseableArea(CRect& rect) const {
    rect = mouseableArea;
    return rect;
  }
  CCoord getWidth() const { return size.width(); }
  CCoord getHeight() const { return size.height(); }

  virtual void setVisible(bool state);
  bool isVisible() const { return bVisible; }
  virtual void setMouseEnabled(bool state = true) { bMouseEnabled = state; }
  bool getMouseEnabled() const { return bMouseEnabled; }
  virtual void setTransparency(bool val) { bTransparencyEnabled = val; }
  bool getTransparency() const { return bTransparencyEnabled; }
  virtual void setWantsFocus(bool state) { bWantsFocus = state; }
  bool wantsFocus() const { return bWantsFocus; }
  /// Called when the view becomes the frame's focus view (text fields and
  /// menus open here); the default does nothing.
  virtual void takeFocus() {}
  /// Called when the view stops being the frame's focus view.
  virtual void looseFocus() {}

  virtual void setBackground(CBitmap* background);
  CBitmap* getBackground() const { return pBackground; }

  /// Takes the parent (and its frame) and counts as attached; answers false
  /// when it already was attached.
  virtual bool attached(CView* parent);
  /// Leaves the parent; answers false when it was not attached.
  virtual bool removed(CView* parent);
  bool isAttached() const { return bIsAttached; }

  CView* getParentView() const { return pParentView; }
  CFrame* getFrame() const { return pParentFrame; }
  void setParentView(CView* parent) { pParentView = parent; }
  void setFrame(CFrame* frame) { pParentFrame = frame; }

  /// A point in the coordinates of this view's children (a container's own
  /// coordinates) in frame coordinates; unchanged for a view that is not a
  /// container.
  CPoint& localToFrame(CPoint& point) const;
  /// A frame point in this view's parent coordinates.
  CPoint& frameToParent(CPoint& point) const;

  /// The class name and every base name up to "CView".
  virtual bool isTypeOf(const char* type) const;
  virtual CView* newCopy() const { return nullptr; }
  virtual bool isContainer() const { return false; }

 protected:
  CRect size;
  CRect mouseableArea;
  CFrame* pParentFrame = nullptr;
  CView* pParentView = nullptr;
  CBitmap* pBackground = nullptr;
  bool bDirty = false;
  bool bMouseEnabled = true;
  bool bTransparencyEnabled = false;
  bool bWantsFocus = false;
  bool bVisible = true;
  bool bIsAttached = false;
};

/// One node of a container's child list.
struct CCView {
  CView* pView;
  CCView* pNext;
  CCView* pPrevious;
};

/// A view holding child views in coordinates relative to its own top-left
/// corner; children are drawn in the order they were added and receive the
/// mouse top-most first.
class CViewContainer : public CView {
 public:
  CViewContainer(const CRect& size, CFrame* frame, CBitmap* background = nullptr);
  /// Forgets every child.
  ~CViewContainer() override;

  /// Appends the child; when this container is attached the child attaches
  /// at once (it may add further views to this container meanwhile).
  virtual void addView(CView* view);
  virtual void addView(CView* view, CRect& mouseableArea, bool mouseEnabled = true);
  /// Takes the child out (forgetting it unless `withForget` is false).
  virtual void removeView(CView* view, const bool& withForget = true);
  virtual void removeAll(const bool& withForget = true);
  virtual bool isChild(CView* view) const;
  virtual long getNbViews() const;
  /// The child at `index` in add order, or null.
  virtual CView* getView(long index) const;
  /// The top-most visible child whose hitTest holds `where` (parent
  /// coordinates); `deep` goes down into containers (null on an empty spot
  /// of a container).
  virtual CView* getViewAt(const CPoint& where, bool deep = false) const;

  void setBackgroundColor(const CColor& c) { backgroundColor = c; }
  CColor getBackgroundColor() const { return backgroundColor; }
  /// Draws the background bitmap (transparently when the transparency flag is
  /// set), else fills the background colour unless transparent. `rect` is in
  /// this container's own coordinates.
  virtual void drawBackgroundRect(CDrawContext* context, CRect& rect);

  void draw(CDrawContext* context) override;
  void drawRect(CDrawContext* context, const CRect& updateRect) override;
  CMouseEventResult onMouseDown(CPoint& where, const long& buttons) override;
  CMouseEventResult onMouseUp(CPoint& where, const long& buttons) override;
  CMouseEventResult onMouseMoved(CPoint& where, const long& buttons) override;
  bool onWheel(const CPoint& where, const float& distance, const long& buttons) override;
  bool onWheel(const CPoint& where, const CMouseWheelAxis& axis, const float& distance,
               const long& buttons) override;
  bool attached(CView* parent) override;
  bool removed(CView* parent) override;
  void setViewSize(CRect& rect, bool invalid = true) override;
  bool isTypeOf(const char* type) const override;
  bool isContainer() const override { return true; }

  /// The offset from this container's coordinates to its parent's.
  virtual CPoint getOrigin() const { return CPoint(size.left, size.top); }
  /// The child holding the mouse between a mouse-down and its up, or null.
  CView* getMouseDownView() const { return mouseDownView; }
  /// Drops every reference to `view` (it is going away).
  void forgetViewReference(CView* view);

 protected:
  CCView* pFirstView = nullptr;
  CCView* pLastView = nullptr;
  CColor backgroundColor = kBlackCColor;
  CView* mouseDownView = nullptr;
};

/// The editor toolkit's side of the editor: edit gestures, knob mode, idle.
class VSTGUIEditorInterface {
 public:
  virtual ~VSTGUIEditorInterface() = default;
  /// Runs the idle work while a view keeps the thread busy.
  virtual void doIdleStuff() {}
  virtual long getKnobMode() const { return kCircularMode; }
  virtual void beginEdit(long index) {}
  virtual void endEdit(long index) {}
  virtual CFrame* getFrame() { return frame; }

 protected:
  CFrame* frame = nullptr;
};

/// Hooks of the frame window's life and procedure, for window-layer changes
/// made outside the toolkit (one module-wide set). `created` runs after the
/// frame window was made and the frame stored in it; `destroying` before the
/// frame pointer is cleared and the window destroyed; `message` first of all
/// for every message of a frame window, also one without a frame, and when
/// it answers true its `result` is the procedure's answer.
struct FrameWindowHooks {
  void (*created)(HWND window) = nullptr;
  void (*destroying)(HWND window) = nullptr;
  bool (*message)(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                  LRESULT* result) = nullptr;
};
void setFrameWindowHooks(const FrameWindowHooks& hooks);

/// The frame windows' procedure: mouse, wheel, key and paint messages become
/// calls of the frame stored in the window.
LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

/// The top-level container of an editor. It owns a child window of the
/// parent system window (when one is given) and a back buffer of its size
/// that holds what is on screen.
class CFrame : public CViewContainer {
 public:
  /// `size` places the frame in the parent window; the frame's own
  /// coordinates start at (0, 0). Without a parent window there is no window
  /// and events enter through the frame's operations.
  CFrame(const CRect& size, void* systemWindow, VSTGUIEditorInterface* editor);
  ~CFrame() override;

  /// Creates the frame window in `systemWindow`; false when that fails.
  bool initFrame(void* systemWindow);
  void* getSystemWindow() const { return window; }
  VSTGUIEditorInterface* getEditor() const { return pEditor; }

  /// Redraws the views that are dirty and the areas invalidated since, then
  /// clears their dirty flags.
  virtual void idle();
  /// Redraws everything.
  void draw(CDrawContext* context = nullptr) override;
  void drawRect(CDrawContext* context, const CRect& updateRect) override;
  /// Redraws a rectangle of the frame at the next idle.
  virtual void invalidate(const CRect& rect);
  void invalid() override { invalidate(CRect(0, 0, size.width(), size.height())); }
  void invalidRect(const CRect& rect) override { invalidate(rect); }
  /// A context over the back buffer (forget it when done).
  CDrawContext* createDrawContext();
  /// Copies the part `area` of the back buffer into the frame's window, as a
  /// paint of the window does (nothing without a window).
  void showOnWindow(const CRect& area);
  const CPixelBuffer& getBackBuffer() const { return backBuffer; }

  virtual bool setSize(CCoord width, CCoord height);
  bool getSize(CRect* rect) const;
  bool getSize(CRect& rect) const { return getSize(&rect); }
  void setViewSize(CRect& rect, bool invalid = true) override;
  CPoint getOrigin() const override { return CPoint(0, 0); }

  /// Stores the new focus view first, then tells the previous one it lost
  /// the focus.
  virtual void setFocusView(CView* view);
  CView* getFocusView() const { return pFocusView; }
  virtual bool setModalView(CView* view);
  CView* getModalView() const { return pModalView; }

  /// Ends an open text edit unless the click is inside it, then routes the
  /// click (to the modal view when there is one).
  CMouseEventResult onMouseDown(CPoint& where, const long& buttons) override;
  CMouseEventResult onMouseUp(CPoint& where, const long& buttons) override;
  /// Goes to the view holding the mouse; without one tracks the view under
  /// the mouse (entered/exited).
  CMouseEventResult onMouseMoved(CPoint& where, const long& buttons) override;
  /// Refused while a view holds the mouse.
  bool onWheel(const CPoint& where, const CMouseWheelAxis& axis, const float& distance,
               const long& buttons) override;
  bool onWheel(const CPoint& where, const float& distance, const long& buttons) override;
  /// To the focus view (then to the modal view).
  long onKeyDown(VstKeyCode& keyCode) override;
  long onKeyUp(VstKeyCode& keyCode) override;

  void beginEdit(long index);
  void endEdit(long index);
  long getKnobMode() const;

  /// The view the mouse is over (last tracked), or null.
  CView* getMouseOverView() const { return pMouseOverView; }
  /// The mouse position in frame coordinates and the buttons and modifiers
  /// held, from the window layer's cursor and key state.
  void getCurrentMouseLocation(CPoint& where) const;
  long getCurrentMouseButtons() const;

  /// Drops every pointer the frame keeps to `view` and to views under it.
  void onViewRemoved(CView* view);
  bool isTypeOf(const char* type) const override;

 protected:
  VSTGUIEditorInterface* pEditor;
  HWND window = nullptr;
  CView* pFocusView = nullptr;
  CView* pModalView = nullptr;
  CView* pMouseOverView = nullptr;
  std::vector<unsigned char> pixels;
  CPixelBuffer backBuffer;
  std::vector<CRect> pendingInvalid;
  bool destroying = false;

  void resizeBuffer();
  void trackMouseOver(CPoint where, long buttons);
};

}  // namespace VSTGUI

#include "cfileselector.h"
#include "vstcontrols.h"
