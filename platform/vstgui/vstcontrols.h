// Stand-in for the editor toolkit's controls: the control base and listener,
// parameter displays and labels, the text field and the option menu (whose
// popup is a handler a test sets, else the system's popup menu), knobs, sliders,
// buttons, switches, movie bitmaps, splash screen and VU meter. Leaves out
// string-conversion callbacks, 3D frames and shadows of text, circular knob
// handles drawn as bitmaps, and animations driven by timers.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "vstgui.h"

namespace VSTGUI {

class CControl;

/// Receives the changes of controls.
class CControlListener {
 public:
  virtual ~CControlListener() = default;
  virtual void valueChanged(CControl* control) = 0;
  virtual long controlModifierClicked(CControl* control, long button) { return 0; }
  virtual void controlBeginEdit(CControl* control) {}
  virtual void controlEndEdit(CControl* control) {}
};

/// Style bits of controls.
enum CControlStyle {
  kHorizontal = 1 << 0,
  kVertical = 1 << 1,
  kShadowText = 1 << 2,
  kLeft = 1 << 3,
  kRight = 1 << 4,
  kTop = 1 << 5,
  kBottom = 1 << 6,
  k3DIn = 1 << 7,
  k3DOut = 1 << 8,
  kPopupStyle = 1 << 9,
  kCheckStyle = 1 << 10,
  kNoTextStyle = 1 << 11,
  kNoDrawStyle = 1 << 12,
  kDoubleClickStyle = 1 << 13,
  kNoFrame = 1 << 14,
};

/// A view with a value (0..1 by default) that tells its listener of changes.
/// It counts as dirty while its value differs from the value last drawn.
class CControl : public CView {
 public:
  CControl(const CRect& size, CControlListener* listener = nullptr, long tag = 0,
           CBitmap* background = nullptr);

  virtual void setValue(float val) { value = val; }
  virtual float getValue() const { return value; }
  virtual void setMin(float val) { vmin = val; }
  virtual float getMin() const { return vmin; }
  virtual void setMax(float val) { vmax = val; }
  virtual float getMax() const { return vmax; }
  virtual void setOldValue(float val) { oldValue = val; }
  virtual float getOldValue() const { return oldValue; }
  virtual void setDefaultValue(float val) { defaultValue = val; }
  virtual float getDefaultValue() const { return defaultValue; }
  virtual void setTag(long val) { tag = val; }
  virtual long getTag() const { return tag; }
  virtual void setListener(CControlListener* l) { listener = l; }
  virtual CControlListener* getListener() const { return listener; }
  virtual void setWheelInc(float val) { wheelInc = val; }
  virtual float getWheelInc() const { return wheelInc; }

  /// Clamps the value to min..max.
  virtual void bounceValue();
  /// Starts an edit gesture: the control becomes the frame's focus view and
  /// the frame tells the editor.
  virtual void beginEdit();
  virtual void endEdit();
  /// With buttons exactly kLButton | kControl: sets the default value as one
  /// gesture, tells the listener when it changed, and answers true.
  virtual bool checkDefaultValue(long button);

  bool isDirty() const override;
  void setDirty(const bool val = true) override;
  bool isTypeOf(const char* type) const override;

 protected:
  /// Tells the listener when the value differs from the value last drawn.
  void notifyIfDirty();

  CControlListener* listener;
  long tag;
  float oldValue = 1.f;
  float defaultValue = 0.5f;
  float value = 0.f;
  float vmin = 0.f;
  float vmax = 1.f;
  float wheelInc = 0.1f;
};

/// Shows its value as text (two decimals) over its background or colour.
class CParamDisplay : public CControl {
 public:
  CParamDisplay(const CRect& size, CBitmap* background = nullptr, const long style = 0);

  virtual void setFont(CFont f) { fontID = f; }
  CFont getFont() const { return fontID; }
  virtual void setFontColor(const CColor& c) { fontColor = c; }
  CColor getFontColor() const { return fontColor; }
  virtual void setBackColor(const CColor& c) { backColor = c; }
  CColor getBackColor() const { return backColor; }
  virtual void setFrameColor(const CColor& c) { frameColor = c; }
  CColor getFrameColor() const { return frameColor; }
  virtual void setHoriAlign(CHoriTxtAlign a) { horiTxtAlign = a; }
  CHoriTxtAlign getHoriAlign() const { return horiTxtAlign; }
  virtual void setStyle(long s) { style = s; }
  long getStyle() const { return style; }

  void draw(CDrawContext* context) override;
  bool isTypeOf(const char* type) const override;

 protected:
  /// The text a display shows for its value.
  virtual std::string displayText() const;
  /// Background (bitmap or colour, unless transparent or kNoDrawStyle), then
  /// the text unless kNoTextStyle.
  void drawText(CDrawContext* context, const char* text);

  CFont fontID = kSystemFont;
  CColor fontColor = kWhiteCColor;
  CColor backColor = kBlackCColor;
  CColor frameColor = kBlackCColor;
  CHoriTxtAlign horiTxtAlign = kCenterText;
  long style;
};

/// Shows a fixed text.
class CTextLabel : public CParamDisplay {
 public:
  CTextLabel(const CRect& size, const char* txt = nullptr, CBitmap* background = nullptr,
             const long style = 0);
  virtual void setText(const char* txt);
  virtual const char* getText() const { return text.c_str(); }
  void draw(CDrawContext* context) override;
  bool isTypeOf(const char* type) const override;

 protected:
  std::string text;
};

class CTextEdit;

/// What happens to a text field the moment it opens.
enum class TextEditAction {
  keepOpen,  ///< the field stays open and takes keys (Return commits, Escape cancels)
  commit,    ///< the handler's text is typed and Return pressed
  cancel,    ///< the field closes as by Escape
};
/// Called when a text field opens with its current text; may change `text`.
using TextEditHandler = std::function<TextEditAction(CTextEdit& edit, std::string& text)>;
/// Sets the module-wide handler (empty: fields stay open for key input).
void setTextEditHandler(TextEditHandler handler);

/// A text shown like a display that opens a single-line field when clicked.
/// The field (emulated in the frame) edits a copy; Return takes it into the
/// text, Escape or a click elsewhere drops it.
class CTextEdit : public CParamDisplay {
 public:
  CTextEdit(const CRect& size, CControlListener* listener, long tag, const char* txt = nullptr,
            CBitmap* background = nullptr, const long style = 0);
  ~CTextEdit() override;

  /// At most 255 characters are kept.
  virtual void setText(const char* txt);
  virtual void getText(char* txt) const;
  const char* getText() const { return text; }

  /// Opens the field with the current text (and runs the text-edit handler).
  void takeFocus() override;
  /// Closes an open field: takes its text when Return was pressed (telling
  /// the listener when the text changed), then ends the edit gesture. Does
  /// nothing when no field is open.
  void looseFocus() override;
  /// While the field is open: characters insert, VKEY_BACK deletes,
  /// Return/Enter commit and Escape cancels.
  long onKeyDown(VstKeyCode& keyCode) override;
  CMouseEventResult onMouseDown(CPoint& where, const long& buttons) override;
  void draw(CDrawContext* context) override;
  bool isTypeOf(const char* type) const override;

  bool isFieldOpen() const { return fieldOpen; }
  /// The field's text while it is open.
  const std::string& getFieldText() const { return fieldText; }
  /// Commits (Return) or cancels (Escape) an open field from outside.
  void closeField(bool commit);

 protected:
  std::string displayText() const override { return text; }

  char text[256];
  bool bWasReturnPressed = false;
  bool fieldOpen = false;
  std::string fieldText;
};

/// One entry of an option menu.
class CMenuItem {
 public:
  enum Flags {
    kNoFlags = 0,
    kDisabled = 1 << 0,
    kTitle = 1 << 1,
    kChecked = 1 << 2,
    kSeparator = 1 << 3,
  };
  CMenuItem(const char* title, long flags = kNoFlags, class COptionMenu* submenu = nullptr);
  const char* getTitle() const { return title.c_str(); }
  void setTitle(const char* t) { title = t ? t : ""; }
  long getFlags() const { return flags; }
  bool isEnabled() const { return !(flags & kDisabled); }
  bool isChecked() const { return (flags & kChecked) != 0; }
  bool isSeparator() const { return (flags & kSeparator) != 0; }
  bool isTitle() const { return (flags & kTitle) != 0; }
  void setChecked(bool state) { flags = state ? (flags | kChecked) : (flags & ~kChecked); }
  void setEnabled(bool state) { flags = state ? (flags & ~kDisabled) : (flags | kDisabled); }
  class COptionMenu* getSubmenu() const { return submenu; }

 private:
  friend class COptionMenu;
  std::string title;
  long flags;
  class COptionMenu* submenu;
};

class COptionMenu;

/// The entry a popup chose: the menu (this one or a sub-menu) and its
/// entry index, separators counted; menu null means dismissed.
struct PopupChoice {
  COptionMenu* menu = nullptr;
  long index = -1;
};
using PopupHandler = std::function<PopupChoice(COptionMenu& menu)>;
/// Sets the module-wide popup handler (empty: popups are the system's popup
/// menus, which the host answers through the Windows layer).
void setPopupHandler(PopupHandler handler);

/// A menu shown as its current entry's title that pops up its entries when
/// clicked. The popup is synchronous: the choice has been handled when
/// onMouseDown returns.
class COptionMenu : public CParamDisplay {
 public:
  COptionMenu(const CRect& size, CControlListener* listener, long tag,
              CBitmap* background = nullptr, CBitmap* bgWhenClick = nullptr,
              const long style = 0);
  /// Forgets the sub-menus.
  ~COptionMenu() override;

  /// Adds (index -1: appends) an entry; the title "-" makes a separator.
  virtual CMenuItem* addEntry(const char* title, long index = -1,
                              long itemFlags = CMenuItem::kNoFlags);
  /// Adds a sub-menu entry; the menu takes a reference to the sub-menu.
  virtual CMenuItem* addEntry(COptionMenu* submenu, const char* title);
  virtual CMenuItem* addSeparator();
  virtual CMenuItem* getEntry(long index) const;
  virtual long getNbEntries() const { return static_cast<long>(entries.size()); }
  virtual bool removeEntry(long index);
  /// Removes every entry, forgetting the sub-menus.
  virtual bool removeAllEntry();
  /// The current entry's title; false (and an empty text) for none.
  virtual bool getCurrent(char* txt, bool countSeparator = true) const;
  /// The current entry's index (-1: none); without counting, the separators
  /// before it are not counted.
  virtual long getCurrentIndex(bool countSeparator = false) const;
  virtual bool setCurrent(long index, bool countSeparator = true);
  /// Checks the entry and unchecks every other (-1: none checked).
  virtual bool checkEntryAlone(long index);
  virtual bool checkEntry(long index, bool state);
  virtual bool isCheckEntry(long index) const;
  /// Makes the entry of that index current.
  void setValue(float val) override;
  /// The buttons of the last click.
  long getLastButton() const { return lastButton; }
  COptionMenu* getSubMenu(long index) const;

  /// Remembers the buttons; without L, R or Apple: not handled. Otherwise
  /// begins the edit, pops up (takeFocus) and answers that no moves or up
  /// are needed.
  CMouseEventResult onMouseDown(CPoint& where, const long& buttons) override;
  /// The popup: runs the popup handler, or without one the system's popup
  /// menu (TrackPopupMenu) below the view. A valid choice sets the chosen
  /// (sub-)menu's value and tells that menu's listener. The focus is then
  /// cleared and the edit ends.
  void takeFocus() override;
  void looseFocus() override {}
  void draw(CDrawContext* context) override;
  bool isTypeOf(const char* type) const override;

 protected:
  std::string displayText() const override;
  bool holds(const COptionMenu* menu) const;

  std::vector<std::unique_ptr<CMenuItem>> entries;
  long currentIndex = -1;
  long lastButton = 0;
  CBitmap* bgWhenClick;
  bool popupOpen = false;
};

/// A knob turned by dragging: in linear mode by the horizontal plus the
/// vertical movement, 200 pixels for the whole range (200 x the zoom factor
/// with kShift); in circular mode by the angle around its centre.
class CKnob : public CControl {
 public:
  CKnob(const CRect& size, CControlListener* listener, long tag, CBitmap* background,
        CBitmap* handle, const CPoint& offset = CPoint(0, 0));
  ~CKnob() override;

  void draw(CDrawContext* context) override;
  CMouseEventResult onMouseDown(CPoint& where, const long& buttons) override;
  CMouseEventResult onMouseUp(CPoint& where, const long& buttons) override;
  CMouseEventResult onMouseMoved(CPoint& where, const long& buttons) override;
  bool onWheel(const CPoint& where, const float& distance, const long& buttons) override;
  bool isTypeOf(const char* type) const override;

  virtual void setZoomFactor(float val) { zoomFactor = val; }
  float getZoomFactor() const { return zoomFactor; }
  virtual void setHandleBitmap(CBitmap* bitmap);
  CBitmap* getHandleBitmap() const { return pHandle; }
  void setColorHandle(const CColor& c) { colorHandle = c; }
  void setStartAngle(float val) { startAngle = val; }
  void setRangeAngle(float val) { rangeAngle = val; }

 protected:
  float valueFromPoint(const CPoint& where) const;

  CPoint offset;
  CBitmap* pHandle;
  CColor colorHandle = kWhiteCColor;
  float zoomFactor = 1.5f;
  float startAngle;
  float rangeAngle;
  // Drag state.
  CPoint firstPoint;
  float entryValue = 0;
  float range = 200;
  float coef = 0;
  long oldButton = 0;
  bool dragging = false;
};

/// A knob drawn as one image of a strip of sub-images chosen by the value.
class CAnimKnob : public CKnob {
 public:
  /// Image height = view height; images = bitmap height / view height.
  CAnimKnob(const CRect& size, CControlListener* listener, long tag, CBitmap* background,
            const CPoint& offset = CPoint(0, 0));
  CAnimKnob(const CRect& size, CControlListener* listener, long tag, long subPixmaps,
            CCoord heightOfOneImage, CBitmap* background, const CPoint& offset = CPoint(0, 0));
  void draw(CDrawContext* context) override;
  bool isTypeOf(const char* type) const override;
  long getNumSubPixmaps() const { return subPixmaps; }
  CCoord getHeightOfOneImage() const { return heightOfOneImage; }

 protected:
  long subPixmaps;
  CCoord heightOfOneImage;
};

/// A handle moved along one axis. The handle's left (top) edge lies at the
/// handle offset plus value x range along the axis (value measured from the
/// minimum's end: left or bottom unless kRight or kTop).
class CSlider : public CControl {
 public:
  /// Handle travel from minPos to maxPos (view coordinates along the axis).
  CSlider(const CRect& size, CControlListener* listener, long tag, long minPos, long maxPos,
          CBitmap* handle, CBitmap* background, const CPoint& offset = CPoint(0, 0),
          const long style = kLeft | kHorizontal);
  CSlider(const CRect& size, CControlListener* listener, long tag, const CPoint& offsetHandle,
          long rangeHandle, CBitmap* handle, CBitmap* background,
          const CPoint& offset = CPoint(0, 0), const long style = kLeft | kHorizontal);
  ~CSlider() override;

  void draw(CDrawContext* context) override;
  /// kLButton needed. With free click off only a press on the handle starts
  /// a drag; with it on the handle jumps to the point.
  CMouseEventResult onMouseDown(CPoint& where, const long& buttons) override;
  CMouseEventResult onMouseUp(CPoint& where, const long& buttons) override;
  CMouseEventResult onMouseMoved(CPoint& where, const long& buttons) override;
  bool onWheel(const CPoint& where, const float& distance, const long& buttons) override;
  bool isTypeOf(const char* type) const override;
  /// The view's rectangle and wherever the handle can be: a handle range as
  /// long as the view puts the handle past the view's end at the maximum.
  CRect getDrawnArea() const override;
  /// The mouseable area, or the handle where it is.
  bool hitTest(const CPoint& where, const long buttons = -1) override;

  virtual void setFreeClick(bool val) { bFreeClick = val; }
  bool getFreeClick() const { return bFreeClick; }
  virtual void setZoomFactor(float val) { zoomFactor = val; }
  float getZoomFactor() const { return zoomFactor; }
  virtual void setHandle(CBitmap* handle);
  CBitmap* getHandle() const { return pHandle; }
  long getStyle() const { return style; }
  CCoord getRangeHandle() const { return rangeHandle; }
  const CPoint& getOffsetHandle() const { return offsetHandle; }
  /// The handle's rectangle in parent coordinates.
  CRect handleRect() const;

 protected:
  bool horizontal() const { return (style & kHorizontal) != 0; }
  bool reversed() const;
  float valueAt(CCoord along) const;

  CPoint offset;
  CPoint offsetHandle;
  CBitmap* pHandle;
  long style;
  CCoord widthOfSlider = 0;
  CCoord heightOfSlider = 0;
  CCoord rangeHandle;
  float zoomFactor = 10.f;
  bool bFreeClick = true;
  // Drag state.
  CCoord delta = 0;
  float entryValue = 0;
  CCoord entryPos = 0;
  long oldButton = 0;
  bool dragging = false;
};

class CVerticalSlider : public CSlider {
 public:
  CVerticalSlider(const CRect& size, CControlListener* listener, long tag, long minPos,
                  long maxPos, CBitmap* handle, CBitmap* background,
                  const CPoint& offset = CPoint(0, 0), const long style = kBottom);
  CVerticalSlider(const CRect& size, CControlListener* listener, long tag,
                  const CPoint& offsetHandle, long rangeHandle, CBitmap* handle,
                  CBitmap* background, const CPoint& offset = CPoint(0, 0),
                  const long style = kBottom);
  bool isTypeOf(const char* type) const override;
};

class CHorizontalSlider : public CSlider {
 public:
  CHorizontalSlider(const CRect& size, CControlListener* listener, long tag, long minPos,
                    long maxPos, CBitmap* handle, CBitmap* background,
                    const CPoint& offset = CPoint(0, 0), const long style = kLeft);
  CHorizontalSlider(const CRect& size, CControlListener* listener, long tag,
                    const CPoint& offsetHandle, long rangeHandle, CBitmap* handle,
                    CBitmap* background, const CPoint& offset = CPoint(0, 0),
                    const long style = kLeft);
  bool isTypeOf(const char* type) const override;
};

/// Toggles between 0 and 1 on each click; the bitmap holds the off image
/// above the on image.
class COnOffButton : public CControl {
 public:
  COnOffButton(const CRect& size, CControlListener* listener, long tag, CBitmap* background,
               long style = 0);
  void draw(CDrawContext* context) override;
  CMouseEventResult onMouseDown(CPoint& where, const long& buttons) override;
  bool isTypeOf(const char* type) const override;

 protected:
  long style;
};

/// Base of the controls drawn as one image of a vertical strip.
class CMultiImageControl : public CControl {
 public:
  CMultiImageControl(const CRect& size, CControlListener* listener, long tag, long subPixmaps,
                     CCoord heightOfOneImage, CBitmap* background, const CPoint& offset);
  long getNumSubPixmaps() const { return subPixmaps; }
  CCoord getHeightOfOneImage() const { return heightOfOneImage; }

 protected:
  /// Draws image `index` (clamped to the strip) over the view.
  void drawImage(CDrawContext* context, long index);
  long subPixmaps;
  CCoord heightOfOneImage;
  CPoint offset;
};

/// An on/off button: while pressed, the value is the opposite of the value
/// at the press (0 gives 1, anything else 0) when the mouse is inside and
/// the value at the press outside. The listener hears every change.
class CMovieButton : public CMultiImageControl {
 public:
  CMovieButton(const CRect& size, CControlListener* listener, long tag, CBitmap* background,
               const CPoint& offset = CPoint(0, 0));
  CMovieButton(const CRect& size, CControlListener* listener, long tag,
               CCoord heightOfOneImage, CBitmap* background, const CPoint& offset = CPoint(0, 0));
  void draw(CDrawContext* context) override;
  CMouseEventResult onMouseDown(CPoint& where, const long& buttons) override;
  CMouseEventResult onMouseUp(CPoint& where, const long& buttons) override;
  CMouseEventResult onMouseMoved(CPoint& where, const long& buttons) override;
  bool isTypeOf(const char* type) const override;

 protected:
  float fEntryState = 0;
  bool pressed = false;
};

/// Reports 1 while pressed with the mouse inside and 0 on release.
class CKickButton : public CMultiImageControl {
 public:
  CKickButton(const CRect& size, CControlListener* listener, long tag, CBitmap* background,
              const CPoint& offset = CPoint(0, 0));
  CKickButton(const CRect& size, CControlListener* listener, long tag, CCoord heightOfOneImage,
              CBitmap* background, const CPoint& offset = CPoint(0, 0));
  void draw(CDrawContext* context) override;
  CMouseEventResult onMouseDown(CPoint& where, const long& buttons) override;
  CMouseEventResult onMouseUp(CPoint& where, const long& buttons) override;
  CMouseEventResult onMouseMoved(CPoint& where, const long& buttons) override;
  bool isTypeOf(const char* type) const override;

 protected:
  bool pressed = false;
};

/// A switch of `maxPositions` positions stacked vertically; a click (and a
/// drag) picks the position under the mouse. Default value 0.
class CVerticalSwitch : public CMultiImageControl {
 public:
  /// Image height = view height; images and positions = bitmap height / it.
  CVerticalSwitch(const CRect& size, CControlListener* listener, long tag, CBitmap* background,
                  const CPoint& offset = CPoint(0, 0));
  CVerticalSwitch(const CRect& size, CControlListener* listener, long tag, long subPixmaps,
                  CCoord heightOfOneImage, long maxPositions, CBitmap* background,
                  const CPoint& offset = CPoint(0, 0));
  void draw(CDrawContext* context) override;
  CMouseEventResult onMouseDown(CPoint& where, const long& buttons) override;
  CMouseEventResult onMouseUp(CPoint& where, const long& buttons) override;
  CMouseEventResult onMouseMoved(CPoint& where, const long& buttons) override;
  bool isTypeOf(const char* type) const override;
  long getMaxPositions() const { return maxPositions; }

 protected:
  virtual float valueAt(const CPoint& where) const;
  long maxPositions;
  bool dragging = false;
};

/// The same with the positions side by side (images still stacked).
class CHorizontalSwitch : public CVerticalSwitch {
 public:
  /// Image width = view width; images and positions = bitmap width / it.
  CHorizontalSwitch(const CRect& size, CControlListener* listener, long tag, CBitmap* background,
                    const CPoint& offset = CPoint(0, 0));
  CHorizontalSwitch(const CRect& size, CControlListener* listener, long tag, long subPixmaps,
                    CCoord heightOfOneImage, long maxPositions, CBitmap* background,
                    const CPoint& offset = CPoint(0, 0));
  bool isTypeOf(const char* type) const override;

 protected:
  float valueAt(const CPoint& where) const override;
};

/// A three-position rocker: -1 while its first half is pressed, +1 for the
/// second, 0 when released (images: down/left, middle, up/right).
class CRockerSwitch : public CMultiImageControl {
 public:
  CRockerSwitch(const CRect& size, CControlListener* listener, long tag, CBitmap* background,
                const CPoint& offset = CPoint(0, 0), const long style = kHorizontal);
  CRockerSwitch(const CRect& size, CControlListener* listener, long tag, CCoord heightOfOneImage,
                CBitmap* background, const CPoint& offset = CPoint(0, 0),
                const long style = kHorizontal);
  void draw(CDrawContext* context) override;
  CMouseEventResult onMouseDown(CPoint& where, const long& buttons) override;
  CMouseEventResult onMouseUp(CPoint& where, const long& buttons) override;
  CMouseEventResult onMouseMoved(CPoint& where, const long& buttons) override;
  bool isTypeOf(const char* type) const override;

 protected:
  long style;
  bool dragging = false;
};

/// Shows the image the value selects; takes no mouse input.
class CMovieBitmap : public CMultiImageControl {
 public:
  CMovieBitmap(const CRect& size, CControlListener* listener, long tag, CBitmap* background,
               const CPoint& offset = CPoint(0, 0));
  CMovieBitmap(const CRect& size, CControlListener* listener, long tag, long subPixmaps,
               CCoord heightOfOneImage, CBitmap* background, const CPoint& offset = CPoint(0, 0));
  void draw(CDrawContext* context) override;
  bool isTypeOf(const char* type) const override;
};

/// An animation: a click starts or stops it; nextPixmap and previousPixmap
/// step through the images while it runs.
class CAutoAnimation : public CMultiImageControl {
 public:
  CAutoAnimation(const CRect& size, CControlListener* listener, long tag, CBitmap* background,
                 const CPoint& offset = CPoint(0, 0));
  CAutoAnimation(const CRect& size, CControlListener* listener, long tag, long subPixmaps,
                 CCoord heightOfOneImage, CBitmap* background,
                 const CPoint& offset = CPoint(0, 0));
  void draw(CDrawContext* context) override;
  CMouseEventResult onMouseDown(CPoint& where, const long& buttons) override;
  bool isTypeOf(const char* type) const override;
  virtual void openWindow() { windowOpened = true; }
  virtual void closeWindow() { windowOpened = false; }
  virtual void nextPixmap();
  virtual void previousPixmap();
  bool isWindowOpened() const { return windowOpened; }

 protected:
  bool windowOpened = false;
  CCoord totalHeightOfBitmap;
};

/// Shows its bitmap over the display rectangle while its value is 1; a click
/// opens it (value 1, the view takes that rectangle and becomes modal) and
/// a click on it closes it.
class CSplashScreen : public CControl {
 public:
  CSplashScreen(const CRect& size, CControlListener* listener, long tag, CBitmap* background,
                CRect& toDisplay, const CPoint& offset = CPoint(0, 0));
  void draw(CDrawContext* context) override;
  CMouseEventResult onMouseDown(CPoint& where, const long& buttons) override;
  bool hitTest(const CPoint& where, const long buttons = -1) override;
  bool isTypeOf(const char* type) const override;
  const CRect& getDisplayRect() const { return toDisplay; }

 protected:
  CRect toDisplay;
  CRect keepSize;
  CPoint offset;
};

/// A meter of `nbLed` steps: the on bitmap up to the value, the off bitmap
/// beyond (from the bottom when vertical, from the left when horizontal).
class CVuMeter : public CControl {
 public:
  CVuMeter(const CRect& size, CBitmap* onBitmap, CBitmap* offBitmap, long nbLed,
           const long style = kVertical);
  ~CVuMeter() override;
  void draw(CDrawContext* context) override;
  bool isTypeOf(const char* type) const override;
  long getNbLed() const { return nbLed; }

 protected:
  CBitmap* onBitmap;
  CBitmap* offBitmap;
  long nbLed;
  long style;
};

}  // namespace VSTGUI
