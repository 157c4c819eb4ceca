// Stand-in for the editor toolkit's controls (see vstcontrols.h). Leaves out
// what the header lists: string conversion, 3D frames, timer animation.
#include "vstcontrols.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace VSTGUI {

namespace {

// A local static is built on first use, so setting a handler does not depend on the order in which
// static objects are initialised. It stays empty until set; CTextEdit then leaves its field open
// for typed keys.
TextEditHandler& textEditHandler() {
  static TextEditHandler h;
  return h;
}

// Empty until set, in which case COptionMenu::takeFocus shows a Windows popup menu instead.
PopupHandler& popupHandler() {
  static PopupHandler h;
  return h;
}

// "%.2f" without the process locale.
std::string fixed2(float value) {
  // Infinities and NaN have no digits to print, and could not be converted to an integer below.
  if (!std::isfinite(value)) return "0.00";
  // Works on the magnitude in whole hundredths and adds the sign last: -3.456 gives 346, then
  // "3.46", then "-3.46".
  const double scaled = std::round(std::fabs(static_cast<double>(value)) * 100.0);
  // The cap keeps the conversion inside the range of long long for very large floats.
  const long long hundredths = static_cast<long long>(std::min(scaled, 9.0e15));
  std::string s = std::to_string(hundredths / 100) + "." +
                  static_cast<char>('0' + (hundredths / 10) % 10) +
                  static_cast<char>('0' + hundredths % 10);
  // A small negative value that rounds to nothing, such as -0.004, prints as "0.00" without a
  // sign.
  return (value < 0 && hundredths != 0) ? "-" + s : s;
}

bool isType(const char* type, const char* name) { return std::strcmp(type, name) == 0; }

// A menu and its sub-menus as a Windows popup menu: each entry that can be
// chosen gets a command of its own, recorded with its menu and index.
HMENU windowsMenuOf(COptionMenu& menu, std::vector<PopupChoice>& commands) {
  // The recursion shares one commands vector, so command numbers are unique across the menu and
  // its sub-menus.
  HMENU h = CreatePopupMenu();
  for (long i = 0; i < menu.getNbEntries(); ++i) {
    CMenuItem* e = menu.getEntry(i);
    if (e->isSeparator()) {
      AppendMenuA(h, MF_SEPARATOR, 0, nullptr);
    } else if (COptionMenu* sub = e->getSubmenu()) {
      // With MF_POPUP, Windows expects the sub-menu's handle in the place of the command number.
      // Such an entry therefore takes no number and cannot be chosen itself.
      AppendMenuA(h, MF_POPUP, reinterpret_cast<UINT_PTR>(windowsMenuOf(*sub, commands)), e->getTitle());
    } else {
      // Pushed before the entry is appended, so that the vector's size is the command number.
      // Numbers start at 1, because TrackPopupMenu returns 0 when nothing is chosen.
      commands.push_back(PopupChoice{&menu, i});
      // Titles are greyed like disabled entries, so Windows does not let them be picked. They
      // still use up a number, which keeps numbers and vector positions in step.
      const UINT flags = MF_STRING | (e->isChecked() ? MF_CHECKED : 0u) |
                         (!e->isEnabled() || e->isTitle() ? MF_GRAYED : 0u);
      AppendMenuA(h, flags, commands.size(), e->getTitle());
    }
  }
  return h;
}

// The popup as the system shows it, below the menu's view, when no handler
// answers it.
PopupChoice popUpThroughWindows(COptionMenu& menu) {
  std::vector<PopupChoice> commands;
  HMENU h = windowsMenuOf(menu, commands);
  // The bottom left corner of the menu's view goes from the parent's coordinates to the frame's,
  // and then to the screen's if there is a window.
  CPoint where(menu.getViewSize().left, menu.getViewSize().bottom);
  if (CView* parent = menu.getParentView()) parent->localToFrame(where);
  CFrame* f = menu.getFrame();
  HWND owner = f ? static_cast<HWND>(f->getSystemWindow()) : nullptr;
  POINT screen{static_cast<LONG>(where.h), static_cast<LONG>(where.v)};
  if (owner) ClientToScreen(owner, &screen);
  // TPM_RETURNCMD makes the call wait and return the chosen command instead of posting a message,
  // so the choice is known right here.
  const auto command = static_cast<size_t>(
      TrackPopupMenu(h, TPM_LEFTALIGN | TPM_RETURNCMD | TPM_NONOTIFY, screen.x, screen.y, 0, owner, nullptr));
  // Destroying the top menu also destroys the sub-menus attached to it, so their handles need no
  // calls of their own.
  DestroyMenu(h);
  // Command 1 is commands[0]. A dismissed menu gives 0 and so a default PopupChoice.
  return command >= 1 && command <= commands.size() ? commands[command - 1] : PopupChoice{};
}

// NaN fails both comparisons and comes back unchanged.
float clampf(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }

}  // namespace

// One handler serves all text edits. Setting an empty one goes back to typing through onKeyDown.
void setTextEditHandler(TextEditHandler handler) { textEditHandler() = std::move(handler); }
// One handler serves all option menus; an empty one brings back the Windows popup.
void setPopupHandler(PopupHandler handler) { popupHandler() = std::move(handler); }

// --- CControl ----------------------------------------------------------------------------

CControl::CControl(const CRect& size, CControlListener* listener, long tag, CBitmap* background)
    : CView(size), listener(listener), tag(tag) {
  if (background) setBackground(background);
  bWantsFocus = true;
  setDirty(false);
  oldValue = -1.f;  // drawn once before it counts as clean
}

void CControl::bounceValue() { value = clampf(value, vmin, vmax); }

// Opens an edit that a matching endEdit must close. The listener hears of it before the frame
// does, and the control takes the focus in between. endEdit runs the other way round, so the
// listener's pair encloses the frame's.
void CControl::beginEdit() {
  if (listener) listener->controlBeginEdit(this);
  if (CFrame* f = getFrame()) {
    f->setFocusView(this);
    f->beginEdit(tag);
  }
}

void CControl::endEdit() {
  if (CFrame* f = getFrame()) f->endEdit(tag);
  if (listener) listener->controlEndEdit(this);
}

// Left button with Control and nothing else: the comparison is exact, so a further modifier such
// as Shift gives false. When it does apply, the reset is a complete edit of its own, with its own
// begin and end.
bool CControl::checkDefaultValue(long button) {
  if (button != (kLButton | kControl)) return false;
  beginEdit();
  value = getDefaultValue();
  notifyIfDirty();
  endEdit();
  return true;
}

// Dirty as soon as value differs from the one recorded at the last drawing, so assigning to value
// is enough and needs no setDirty call.
bool CControl::isDirty() const { return value != oldValue || CView::isDirty(); }

// Keeps the state in oldValue. False records the present value as drawn. True needs an oldValue
// that differs from value: -1, or 0 when value itself is -1. For a value of 0.5, true stores -1
// and false stores 0.5.
void CControl::setDirty(const bool val) {
  CView::setDirty(val);
  oldValue = val ? (value == -1.f ? 0.f : -1.f) : value;
}

// Reports without clearing the dirty state, which drawing does. Called twice before a redraw, it
// reports twice.
void CControl::notifyIfDirty() {
  if (listener && isDirty()) listener->valueChanged(this);
}

bool CControl::isTypeOf(const char* type) const {
  return isType(type, "CControl") || CView::isTypeOf(type);
}

// --- CParamDisplay, CTextLabel ---------------------------------------------------------------

CParamDisplay::CParamDisplay(const CRect& size, CBitmap* background, const long style)
    : CControl(size, nullptr, 0, background), style(style) {}

// The text that draw shows unless a derived class supplies another; COptionMenu returns the title
// of its current entry.
std::string CParamDisplay::displayText() const { return fixed2(value); }

// Shared by the displays, labels and menus. kNoDrawStyle leaves out the background and
// kNoTextStyle the text. A bitmap takes precedence over the back colour, and a transparent display
// without a bitmap paints no background at all.
void CParamDisplay::drawText(CDrawContext* context, const char* text) {
  if (!(style & kNoDrawStyle)) {
    if (pBackground) {
      if (bTransparencyEnabled) pBackground->drawTransparent(context, size);
      else pBackground->draw(context, size);
    } else if (!bTransparencyEnabled) {
      context->setFillColor(backColor);
      context->fillRect(size);
    }
  }
  // Null and empty text are skipped before font and colour are touched.
  if (!(style & kNoTextStyle) && text && *text) {
    context->setFont(fontID);
    context->setFontColor(fontColor);
    context->drawString(text, size, 0, horiTxtAlign);
  }
  setDirty(false);
}

// The temporary string lives until the full expression ends, so the pointer stays valid throughout
// drawText.
void CParamDisplay::draw(CDrawContext* context) { drawText(context, displayText().c_str()); }

bool CParamDisplay::isTypeOf(const char* type) const {
  return isType(type, "CParamDisplay") || CControl::isTypeOf(type);
}

CTextLabel::CTextLabel(const CRect& size, const char* txt, CBitmap* background, const long style)
    : CParamDisplay(size, background, style) {
  setText(txt);
}

// The text is copied and null counts as empty, so the caller's buffer may go away afterwards.
void CTextLabel::setText(const char* txt) {
  text = txt ? txt : "";
  setDirty(true);
}

// Shows the stored text; the control's value plays no part.
void CTextLabel::draw(CDrawContext* context) { drawText(context, text.c_str()); }

bool CTextLabel::isTypeOf(const char* type) const {
  return isType(type, "CTextLabel") || CParamDisplay::isTypeOf(type);
}

// --- CTextEdit -------------------------------------------------------------------------------

CTextEdit::CTextEdit(const CRect& size, CControlListener* listener, long tag, const char* txt,
                     CBitmap* background, const long style)
    : CParamDisplay(size, background, style) {
  // The CParamDisplay constructor passes no listener and tag 0 on to CControl, so both are set
  // here.
  this->listener = listener;
  this->tag = tag;
  text[0] = 0;
  setText(txt);
}

CTextEdit::~CTextEdit() = default;

// Keeps at most 255 characters. strncpy writes no terminator when it fills its limit, hence the
// explicit one. A field open at the time keeps its own fieldText and is not changed by this.
void CTextEdit::setText(const char* txt) {
  if (!txt) txt = "";
  std::strncpy(text, txt, 255);
  text[255] = 0;
  setDirty(true);
}

// The caller's buffer must hold 256 bytes, the longest text plus its terminator.
void CTextEdit::getText(char* txt) const {
  if (txt) std::strcpy(txt, text);
}

// Opens the field on fieldText, a working copy; text itself stays as it was until looseFocus
// accepts the result. fieldOpen is set before the handler runs, so a nested call returns at once.
void CTextEdit::takeFocus() {
  if (fieldOpen) return;
  fieldOpen = true;
  bWasReturnPressed = false;
  fieldText = text;
  setDirty(true);
  // Without a handler the field stays open and onKeyDown does the editing.
  if (!textEditHandler()) return;
  std::string typed = fieldText;
  // The handler works on its own string, which reaches fieldText when it commits. With an action
  // other than commit or cancel, the field remains open.
  const TextEditAction action = textEditHandler()(*this, typed);
  if (!fieldOpen) return;  // the handler closed it
  if (action == TextEditAction::commit) {
    // Cut to what text can hold besides its terminator, so that looseFocus compares and stores the
    // same string.
    fieldText = typed.substr(0, 255);
    closeField(true);
  } else if (action == TextEditAction::cancel) {
    closeField(false);
  }
}

// Does no storing itself: it notes the commit and lets looseFocus finish. Going through the frame
// when this control has the focus keeps the frame's focus in step with the closed field.
void CTextEdit::closeField(bool commit) {
  if (!fieldOpen) return;
  if (commit) bWasReturnPressed = true;
  CFrame* f = getFrame();
  if (f && f->getFocusView() == this) f->setFocusView(nullptr);  // calls looseFocus
  else looseFocus();
}

// The single place where an edit ends, whether by key, by handler or by a change of focus.
// fieldOpen is cleared first, so a further call caused by the callbacks below does nothing.
void CTextEdit::looseFocus() {
  if (!fieldOpen) return;
  fieldOpen = false;
  bool changed = false;
  // A field that loses the focus without a commit drops what was typed, and committing an
  // unchanged text is not reported.
  if (bWasReturnPressed && fieldText != text) {
    std::strncpy(text, fieldText.c_str(), 255);
    text[255] = 0;
    changed = true;
  }
  setDirty(true);
  // The listener may remove this view in valueChanged; the extra reference keeps it alive until
  // endEdit is through.
  remember();
  if (changed && listener) listener->valueChanged(this);
  // Closes the edit that onMouseDown began, after the new text has been reported.
  endEdit();
  forget();
}

// Returns 1 for a key the field has used and -1 for one it leaves to others, which includes every
// key while the field is closed.
long CTextEdit::onKeyDown(VstKeyCode& key) {
  if (!fieldOpen) return -1;
  switch (key.virt) {
    case VKEY_RETURN:
    case VKEY_ENTER: closeField(true); return 1;
    case VKEY_ESCAPE: closeField(false); return 1;
    // Tab is passed on and leaves the field open.
    case VKEY_TAB: return -1;
    case VKEY_BACK:
      if (!fieldText.empty()) fieldText.pop_back();
      setDirty(true);
      return 1;
    case 0: break;
    default: return 1;  // caret keys: the field keeps its caret at the end
  }
  // Accepts single-byte characters from the space upwards, except 127, the delete control code.
  if (key.character >= 32 && key.character != 127 && key.character < 256) {
    // In a full field the key is still used up, but adds nothing.
    if (fieldText.size() < 255) fieldText += static_cast<char>(key.character);
    setDirty(true);
    return 1;
  }
  return -1;
}

CMouseEventResult CTextEdit::onMouseDown(CPoint& where, const long& buttons) {
  if (fieldOpen) return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
  if (!(buttons & kLButton)) return kMouseEventNotHandled;
  CFrame* f = getFrame();
  // Needs a frame, since the focus is what later closes the field. takeFocus returns at once
  // should beginEdit's change of focus have opened the field already.
  if (f && f->getFocusView() != this) {
    beginEdit();
    takeFocus();
  }
  return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
}

void CTextEdit::draw(CDrawContext* context) {
  // While closed it looks like any other display; the open field below ignores the control's own
  // colours, font and alignment.
  if (!fieldOpen) {
    CParamDisplay::draw(context);
    return;
  }
  // The field: black on white in the standard small font, centred.
  context->setFillColor(kWhiteCColor);
  context->fillRect(size);
  context->setFont(kNormalFontSmall);
  context->setFontColor(kBlackCColor);
  context->drawString(fieldText.c_str(), size, 0, kCenterText);
  setDirty(false);
}

bool CTextEdit::isTypeOf(const char* type) const {
  return isType(type, "CTextEdit") || CParamDisplay::isTypeOf(type);
}

// --- COptionMenu -----------------------------------------------------------------------------

CMenuItem::CMenuItem(const char* title, long flags, COptionMenu* submenu)
    : title(title ? title : ""), flags(flags), submenu(submenu) {
  // A title of "-" marks a separator whatever flags were passed; addSeparator relies on this.
  if (this->title == "-") this->flags |= kSeparator;
}

COptionMenu::COptionMenu(const CRect& size, CControlListener* listener, long tag,
                         CBitmap* background, CBitmap* bgWhenClick, const long style)
    : CParamDisplay(size, background, style), bgWhenClick(bgWhenClick) {
  this->listener = listener;
  this->tag = tag;
  // Held for the menu's lifetime and released in the destructor.
  if (bgWhenClick) bgWhenClick->remember();
}

COptionMenu::~COptionMenu() {
  removeAllEntry();
  if (bgWhenClick) bgWhenClick->forget();
}

// An index below 0 or past the last entry appends. The entry belongs to the menu; the returned
// pointer survives later insertions, because the vector moves unique_ptrs and not the items, and
// ends with the entry's removal.
CMenuItem* COptionMenu::addEntry(const char* title, long index, long itemFlags) {
  auto item = std::make_unique<CMenuItem>(title, itemFlags);
  CMenuItem* raw = item.get();
  if (index < 0 || index >= getNbEntries()) {
    entries.push_back(std::move(item));
  } else {
    entries.insert(entries.begin() + index, std::move(item));
    // Keeps the selection on the same entry: with entry 2 current, inserting at 1 makes it 3. The
    // control's value is not adjusted.
    if (currentIndex >= index) ++currentIndex;
  }
  return raw;
}

// Takes a reference of its own on the sub-menu, given back when the entry is removed or the menu
// destroyed. The entry goes to the end; null adds nothing.
CMenuItem* COptionMenu::addEntry(COptionMenu* submenu, const char* title) {
  if (!submenu) return nullptr;
  submenu->remember();
  entries.push_back(std::make_unique<CMenuItem>(title, CMenuItem::kNoFlags, submenu));
  return entries.back().get();
}

CMenuItem* COptionMenu::addSeparator() { return addEntry("-"); }

CMenuItem* COptionMenu::getEntry(long index) const {
  return index >= 0 && index < getNbEntries() ? entries[index].get() : nullptr;
}

COptionMenu* COptionMenu::getSubMenu(long index) const {
  CMenuItem* e = getEntry(index);
  return e ? e->getSubmenu() : nullptr;
}

// The sub-menu's reference is released before the entry that records it is erased. Removing the
// current entry leaves none selected; removing one before it moves the index down, so with 3
// current, removing 1 gives 2.
bool COptionMenu::removeEntry(long index) {
  CMenuItem* e = getEntry(index);
  if (!e) return false;
  if (e->submenu) e->submenu->forget();
  entries.erase(entries.begin() + index);
  if (currentIndex == index) currentIndex = -1;
  else if (currentIndex > index) --currentIndex;
  return true;
}

bool COptionMenu::removeAllEntry() {
  for (auto& e : entries)
    if (e->submenu) e->submenu->forget();
  entries.clear();
  currentIndex = -1;
  return true;
}

// txt needs room for 256 bytes. Without a current entry it receives an empty string and the result
// is false.
bool COptionMenu::getCurrent(char* txt, bool) const {
  if (!txt) return false;
  CMenuItem* e = getEntry(currentIndex);
  if (!e) {
    txt[0] = 0;
    return false;
  }
  std::strncpy(txt, e->getTitle(), 255);
  txt[255] = 0;
  return true;
}

// Without separators the position counts real entries: in "A", "-", "B" with B current, the index
// 2 becomes 1. Returns -1 when nothing is selected.
long COptionMenu::getCurrentIndex(bool countSeparator) const {
  if (currentIndex < 0 || currentIndex >= getNbEntries()) return -1;
  if (countSeparator) return currentIndex;
  long n = currentIndex;
  for (long i = 0; i < currentIndex; ++i)
    if (entries[i]->isSeparator()) --n;
  return n;
}

// The counterpart of getCurrentIndex: without separators, index 1 in "A", "-", "B" selects entry
// 2. An index that matches nothing returns false and keeps the old selection. The listener is not
// called.
bool COptionMenu::setCurrent(long index, bool countSeparator) {
  long real = index;
  if (!countSeparator) {
    real = -1;
    for (long i = 0, n = 0; i < getNbEntries(); ++i) {
      if (entries[i]->isSeparator()) continue;
      if (n++ == index) {
        real = i;
        break;
      }
    }
  }
  if (real < 0 || real >= getNbEntries()) return false;
  currentIndex = real;
  value = static_cast<float>(real);
  setDirty(true);
  return true;
}

// An index outside the list unchecks everything.
bool COptionMenu::checkEntryAlone(long index) {
  for (long i = 0; i < getNbEntries(); ++i) entries[i]->setChecked(i == index);
  return true;
}

bool COptionMenu::checkEntry(long index, bool state) {
  CMenuItem* e = getEntry(index);
  if (!e || e->isSeparator()) return false;
  e->setChecked(state);
  return true;
}

bool COptionMenu::isCheckEntry(long index) const {
  CMenuItem* e = getEntry(index);
  return e && e->isChecked();
}

// The value is stored as given, while the index drops the fraction: 2.7 selects entry 2. A value
// that names no entry leaves none selected.
void COptionMenu::setValue(float val) {
  value = val;
  const long index = static_cast<long>(val);
  // The sign is tested on the float, since -0.5 would be truncated to index 0.
  currentIndex = (val >= 0 && index < getNbEntries()) ? index : -1;
}

std::string COptionMenu::displayText() const {
  CMenuItem* e = getEntry(currentIndex);
  return e ? e->getTitle() : "";
}

// Searches this menu and its sub-menus to any depth. The pointer asked about is compared but not
// followed, so takeFocus can check a handler's answer before using it.
bool COptionMenu::holds(const COptionMenu* menu) const {
  if (menu == this) return true;
  for (auto& e : entries)
    if (e->submenu && e->submenu->holds(menu)) return true;
  return false;
}

CMouseEventResult COptionMenu::onMouseDown(CPoint& where, const long& buttons) {
  // Kept even for a press that is refused; takeFocus hands it on to the sub-menu in which a choice
  // was made.
  lastButton = buttons;
  if (!(buttons & (kLButton | kRButton | kApple))) return kMouseEventNotHandled;
  beginEdit();
  // draw shows the other bitmap while this menu has the focus, which beginEdit has just given it,
  // so a repaint is needed.
  if (bgWhenClick) invalid();
  takeFocus();
  return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
}

void COptionMenu::takeFocus() {
  // Blocks a second popup while the first is still waiting for an answer.
  if (popupOpen) return;
  remember();  // a listener may take this menu out of its view tree
  popupOpen = true;
  PopupChoice choice;
  choice = popupHandler() ? popupHandler()(*this) : popUpThroughWindows(*this);
  popupOpen = false;
  COptionMenu* chosen = choice.menu;
  // A choice counts only if its menu is this one or lies below it, and if its index names an entry
  // there.
  CMenuItem* entry = chosen && holds(chosen) ? chosen->getEntry(choice.index) : nullptr;
  // A handler could return an entry that cannot be chosen; disabled ones, separators, titles and
  // sub-menu entries all end without a change.
  if (entry && entry->isEnabled() && !entry->isSeparator() && !entry->isTitle() &&
      !entry->getSubmenu()) {
    // The choice belongs to the menu that holds the entry: a sub-menu gets the value and calls its
    // own listener, and this menu's value stays as it was. The reference keeps it alive during
    // that call.
    chosen->remember();
    chosen->lastButton = lastButton;
    chosen->setValue(static_cast<float>(choice.index));
    chosen->setDirty(true);
    if (chosen->listener) chosen->listener->valueChanged(chosen);
    chosen->forget();
  }
  // Asked for again after the callbacks, which may have taken this menu out of its frame.
  CFrame* f = getFrame();
  if (f && f->getFocusView() == this) f->setFocusView(nullptr);
  // Ends the edit begun in onMouseDown, also when nothing was chosen.
  endEdit();
  setDirty(true);
  forget();
}

void COptionMenu::draw(CDrawContext* context) {
  CFrame* f = getFrame();
  // The click bitmap stands in for the background while the popup is up, with the current title
  // drawn over it.
  if (bgWhenClick && f && f->getFocusView() == this) {
    bgWhenClick->draw(context, size);
    if (!(style & kNoTextStyle)) {
      context->setFont(fontID);
      context->setFontColor(fontColor);
      context->drawString(displayText().c_str(), size, 0, horiTxtAlign);
    }
    setDirty(false);
    return;
  }
  CParamDisplay::draw(context);
}

bool COptionMenu::isTypeOf(const char* type) const {
  return isType(type, "COptionMenu") || CParamDisplay::isTypeOf(type);
}

// --- CKnob, CAnimKnob --------------------------------------------------------------------------

namespace {
constexpr float kPi = 3.14159265358979f;
}

CKnob::CKnob(const CRect& size, CControlListener* listener, long tag, CBitmap* background,
             CBitmap* handle, const CPoint& offset)
    : CControl(size, listener, tag, background),
      offset(offset),
      pHandle(handle),
      startAngle(5.f * kPi / 4.f),
      rangeAngle(-3.f * kPi / 2.f) {
  if (pHandle) pHandle->remember();
}

CKnob::~CKnob() {
  if (pHandle) pHandle->forget();
}

// Remembers before it forgets, so that setting the same bitmap again is harmless.
void CKnob::setHandleBitmap(CBitmap* bitmap) {
  if (bitmap) bitmap->remember();
  if (pHandle) pHandle->forget();
  pHandle = bitmap;
  setDirty(true);
}

// Turns a point into a value by its angle round the centre. The scale starts at 5/4 pi, at the
// lower left, and runs clockwise through 3/2 pi to the lower right. A point straight above the
// centre has the angle pi/2, which gives (pi/2 - 5/4 pi) / (-3/2 pi) = 0.5, the middle of the
// range.
float CKnob::valueFromPoint(const CPoint& where) const {
  const float cx = size.left + size.width() / 2.f, cy = size.top + size.height() / 2.f;
  // Screen coordinates grow downwards, so the vertical difference is reversed. atan2 gives the
  // lower left quarter as -pi to -pi/2; a full turn is added there to make the angles run on from
  // the start angle.
  float alpha = std::atan2(cy - where.v, where.h - cx);
  // The dead zone lies below the centre; angles there go to the nearer end.
  if (alpha < -kPi / 2.f) alpha += 2.f * kPi;
  const float fraction = clampf((alpha - startAngle) / rangeAngle, 0.f, 1.f);
  return vmin + fraction * (vmax - vmin);
}

void CKnob::draw(CDrawContext* context) {
  if (pBackground) {
    if (bTransparencyEnabled) pBackground->drawTransparent(context, size, offset);
    else pBackground->draw(context, size, offset);
  }
  const float range = vmax - vmin;
  // An empty range would divide by zero; the knob then points to its start.
  const float fraction = range != 0 ? clampf((value - vmin) / range, 0.f, 1.f) : 0.f;
  const float angle = startAngle + fraction * rangeAngle;
  const float cx = size.left + size.width() / 2.f, cy = size.top + size.height() / 2.f;
  // One pixel less than half the shorter side keeps the tip within the view.
  const float radius = std::min(size.width(), size.height()) / 2.f - 1.f;
  const CPoint tip(static_cast<CCoord>(std::lround(cx + std::cos(angle) * radius)),
                   static_cast<CCoord>(std::lround(cy - std::sin(angle) * radius)));
  if (pHandle) {
    const CCoord w = pHandle->getWidth(), h = pHandle->getHeight();
    // Centred on the tip. Taking w / 2 off and then adding w keeps the full size for odd widths:
    // with 5, the handle runs from tip - 2 to tip + 3.
    CRect r(tip.h - w / 2, tip.v - h / 2, tip.h - w / 2 + w, tip.v - h / 2 + h);
    pHandle->drawTransparent(context, r);
  } else {
    // Without a handle bitmap a line from the centre to the tip shows the value.
    context->setFrameColor(colorHandle);
    context->moveTo(CPoint(static_cast<CCoord>(cx), static_cast<CCoord>(cy)));
    context->lineTo(tip);
  }
  setDirty(false);
}

CMouseEventResult CKnob::onMouseDown(CPoint& where, const long& buttons) {
  if (!(buttons & kLButton)) return kMouseEventNotHandled;
  beginEdit();
  // checkDefaultValue closes just the edit it opens itself, so the one begun above must still be
  // ended here. No drag starts.
  if (checkDefaultValue(buttons)) {
    endEdit();
    return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
  }
  firstPoint = where;
  entryValue = value;
  // The full range takes 200 pixels of travel, or zoomFactor times as many with Shift. For values
  // from 0 to 1, that makes 0.005 per pixel without Shift.
  range = (buttons & kShift) ? 200.f * zoomFactor : 200.f;
  coef = (vmax - vmin) / range;
  oldButton = buttons;
  dragging = true;
  return kMouseEventHandled;
}

CMouseEventResult CKnob::onMouseMoved(CPoint& where, const long& buttons) {
  if (!dragging) return kMouseEventNotHandled;
  // A move without the left button is used up but changes nothing; the drag lasts until onMouseUp.
  if (!(buttons & kLButton)) return kMouseEventHandled;
  // Without a frame to ask, the knob follows the pointer's angle.
  const long mode = getFrame() ? getFrame()->getKnobMode() : static_cast<long>(kCircularMode);
  if (mode == kLinearMode) {
    if ((buttons & kShift) != (oldButton & kShift)) {
      // Re-base, so that changing the modifier does not make the value jump.
      range = (buttons & kShift) ? 200.f * zoomFactor : 200.f;
      coef = (vmax - vmin) / range;
      firstPoint = where;
      entryValue = value;
      oldButton = buttons;
    }
    // Right and up both raise the value: 30 pixels right and 10 up make 40, or 0.2 at 0.005 per
    // pixel.
    const float diff = static_cast<float>((where.h - firstPoint.h) + (firstPoint.v - where.v));
    // Computed from the value at the press, not added up move by move. After an overshoot the
    // pointer must come back by the same distance before the value leaves its limit.
    value = entryValue + diff * coef;
  } else {
    value = valueFromPoint(where);
  }
  // Clamped before the listener is told, so it does not see a value outside the range.
  bounceValue();
  notifyIfDirty();
  return kMouseEventHandled;
}

// Closes the edit of the press. A release without a drag is left to others.
CMouseEventResult CKnob::onMouseUp(CPoint& where, const long& buttons) {
  if (!dragging) return kMouseEventNotHandled;
  dragging = false;
  endEdit();
  return kMouseEventHandled;
}

// Shift reduces the step to a tenth. No begin or end of an edit surrounds the change. True is
// returned even at a limit, so the wheel does not pass on to a view beneath.
bool CKnob::onWheel(const CPoint& where, const float& distance, const long& buttons) {
  if (!bMouseEnabled) return false;
  value += distance * wheelInc * ((buttons & kShift) ? 0.1f : 1.f);
  bounceValue();
  notifyIfDirty();
  return true;
}

bool CKnob::isTypeOf(const char* type) const {
  return isType(type, "CKnob") || CControl::isTypeOf(type);
}

CAnimKnob::CAnimKnob(const CRect& size, CControlListener* listener, long tag, CBitmap* background,
                     const CPoint& offset)
    : CKnob(size, listener, tag, background, nullptr, offset),
      subPixmaps(background && size.height() > 0 ? background->getHeight() / size.height() : 1),
      heightOfOneImage(size.height()) {}

CAnimKnob::CAnimKnob(const CRect& size, CControlListener* listener, long tag, long subPixmaps,
                     CCoord heightOfOneImage, CBitmap* background, const CPoint& offset)
    : CKnob(size, listener, tag, background, nullptr, offset),
      subPixmaps(subPixmaps),
      heightOfOneImage(heightOfOneImage) {}

void CAnimKnob::draw(CDrawContext* context) {
  if (pBackground && subPixmaps > 0) {
    const float range = vmax - vmin;
    const float fraction = range != 0 ? clampf((value - vmin) / range, 0.f, 1.f) : 0.f;
    // Picks the nearest of the images stacked in the bitmap: with 31 images, half the range gives
    // index 15, so at 40 pixels per image drawing starts 600 pixels down.
    const long index = std::lround(fraction * (subPixmaps - 1));
    const CPoint where(offset.h, offset.v + index * heightOfOneImage);
    if (bTransparencyEnabled) pBackground->drawTransparent(context, size, where);
    else pBackground->draw(context, size, where);
  }
  setDirty(false);
}

bool CAnimKnob::isTypeOf(const char* type) const {
  return isType(type, "CAnimKnob") || CKnob::isTypeOf(type);
}

// --- CSlider ----------------------------------------------------------------------------------

CSlider::CSlider(const CRect& size, CControlListener* listener, long tag, long minPos,
                 long maxPos, CBitmap* handle, CBitmap* background, const CPoint& offset,
                 const long style)
    : CControl(size, listener, tag, background),
      offset(offset),
      offsetHandle((style & kVertical) ? 0 : minPos, (style & kVertical) ? minPos : 0),
      pHandle(nullptr),
      style(style),
      rangeHandle(maxPos - minPos) {
  // The members set above describe the travel: minPos 10 and maxPos 110 give a handle that starts
  // 10 pixels in and moves over 100. pHandle is null at this point, so setHandle has nothing to
  // release.
  setHandle(handle);
}

CSlider::CSlider(const CRect& size, CControlListener* listener, long tag,
                 const CPoint& offsetHandle, long rangeHandle, CBitmap* handle,
                 CBitmap* background, const CPoint& offset, const long style)
    : CControl(size, listener, tag, background),
      offset(offset),
      offsetHandle(offsetHandle),
      pHandle(nullptr),
      style(style),
      rangeHandle(rangeHandle) {
  setHandle(handle);
}

CSlider::~CSlider() {
  if (pHandle) pHandle->forget();
}

// Besides swapping the references, this takes over the bitmap's size, on which drawing, hit tests
// and dragging depend. Without a bitmap the handle measures 0 by 0.
void CSlider::setHandle(CBitmap* handle) {
  if (handle) handle->remember();
  if (pHandle) pHandle->forget();
  pHandle = handle;
  widthOfSlider = handle ? handle->getWidth() : 0;
  heightOfSlider = handle ? handle->getHeight() : 0;
  setDirty(true);
}

// Positions grow to the right and downwards. Reversed means that the lowest value lies at the far
// end: with kRight when horizontal, and without kTop when vertical, so a plain vertical slider has
// its maximum at the top.
bool CSlider::reversed() const { return horizontal() ? (style & kRight) != 0 : (style & kTop) == 0; }

// Derives the handle's place from the value. On a plain vertical slider with 100 pixels of travel,
// 0.25 of the range is turned into 0.75 and puts the handle 75 pixels below its start.
CRect CSlider::handleRect() const {
  const float range = vmax - vmin;
  float fraction = range != 0 ? clampf((value - vmin) / range, 0.f, 1.f) : 0.f;
  if (reversed()) fraction = 1.f - fraction;
  const CCoord pos = static_cast<CCoord>(fraction * rangeHandle);
  CRect r(0, 0, widthOfSlider, heightOfSlider);
  if (horizontal()) r.offset(size.left + offsetHandle.h + pos, size.top + offsetHandle.v);
  else r.offset(size.left + offsetHandle.h, size.top + offsetHandle.v + pos);
  return r;
}

// Joins the view's size with the handle's whole travel. Invalidating it covers both the old and
// the new handle position, even where the handle reaches outside the view.
CRect CSlider::getDrawnArea() const {
  CRect travel(0, 0, widthOfSlider, heightOfSlider);
  travel.offset(size.left + offsetHandle.h, size.top + offsetHandle.v);
  if (horizontal()) travel.right += rangeHandle;
  else travel.bottom += rangeHandle;
  CRect area(size);
  return area.unite(travel);
}

// The handle can be grabbed where it sticks out of the mouseable area as well.
bool CSlider::hitTest(const CPoint& where, const long buttons) {
  return CControl::hitTest(where, buttons) || where.isInside(handleRect());
}

// The reverse of handleRect; along is where the handle starts, not where the pointer is. From a
// start of 20 with 100 pixels of travel, 45 gives 0.25 of the range, or 0.75 when reversed.
float CSlider::valueAt(CCoord along) const {
  const CCoord start = horizontal() ? size.left + offsetHandle.h : size.top + offsetHandle.v;
  // A slider without travel gets fraction 0 instead of a division by zero.
  float fraction = rangeHandle > 0 ? static_cast<float>(along - start) / rangeHandle : 0.f;
  fraction = clampf(fraction, 0.f, 1.f);
  if (reversed()) fraction = 1.f - fraction;
  return vmin + fraction * (vmax - vmin);
}

void CSlider::draw(CDrawContext* context) {
  if (pBackground) {
    if (bTransparencyEnabled) pBackground->drawTransparent(context, size, offset);
    else pBackground->draw(context, size, offset);
  }
  const CRect h = handleRect();
  if (pHandle) {
    pHandle->drawTransparent(context, h);
  } else {
    context->setFillColor(kWhiteCColor);
    context->fillRect(h);
  }
  setDirty(false);
}

CMouseEventResult CSlider::onMouseDown(CPoint& where, const long& buttons) {
  if (!(buttons & kLButton)) return kMouseEventNotHandled;
  const CRect h = handleRect();
  const bool onHandle = where.isInside(h);
  // With bFreeClick off, a click beside the handle is used up without any change, and without
  // opening an edit.
  if (!bFreeClick && !onHandle) return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
  beginEdit();
  if (checkDefaultValue(buttons)) {
    endEdit();
    return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
  }
  const CCoord along = horizontal() ? where.h : where.v;
  const CCoord handleStart = horizontal() ? h.left : h.top;
  const CCoord handleLength = horizontal() ? widthOfSlider : heightOfSlider;
  // The point's distance into the handle is kept while dragging.
  delta = onHandle ? along - handleStart : handleLength / 2;
  // A click beside the handle brings the handle's middle to the pointer at once: at 60 with a
  // handle 20 long, it starts at 50. A click on the handle leaves the value alone until the
  // pointer moves.
  if (!onHandle) {
    value = valueAt(along - delta);
    bounceValue();
    notifyIfDirty();
  }
  // Taken after the possible jump, since fine dragging counts from here.
  entryValue = value;
  entryPos = along;
  oldButton = buttons;
  dragging = true;
  return kMouseEventHandled;
}

CMouseEventResult CSlider::onMouseMoved(CPoint& where, const long& buttons) {
  if (!dragging) return kMouseEventNotHandled;
  if (!(buttons & kLButton)) return kMouseEventHandled;
  const CCoord along = horizontal() ? where.h : where.v;
  // Pressing or letting go of Shift during the drag starts a new stretch from the present value
  // and position, so the handle does not jump between the two modes.
  if ((buttons & kShift) != (oldButton & kShift)) {
    entryValue = value;
    entryPos = along;
    // Leaving fine mode: the handle takes the point's current distance into it.
    if (!(buttons & kShift)) {
      const CRect h = handleRect();
      delta = along - (horizontal() ? h.left : h.top);
    }
    oldButton = buttons;
  }
  if (buttons & kShift) {
    // Fine mode works on the distance since the last base point: 10 of 100 pixels make a tenth of
    // the range, which is then divided by zoomFactor.
    float step = rangeHandle > 0 ? static_cast<float>(along - entryPos) / rangeHandle : 0.f;
    if (reversed()) step = -step;
    value = entryValue + step * (vmax - vmin) / zoomFactor;
  } else {
    // In normal mode the value follows the pointer's absolute position, less its distance into the
    // handle.
    value = valueAt(along - delta);
  }
  bounceValue();
  notifyIfDirty();
  return kMouseEventHandled;
}

CMouseEventResult CSlider::onMouseUp(CPoint& where, const long& buttons) {
  if (!dragging) return kMouseEventNotHandled;
  dragging = false;
  endEdit();
  return kMouseEventHandled;
}

// Same rules as the knob's wheel: a tenth of the step with Shift, no surrounding edit, and true
// even when the value is at its limit.
bool CSlider::onWheel(const CPoint& where, const float& distance, const long& buttons) {
  if (!bMouseEnabled) return false;
  value += distance * wheelInc * ((buttons & kShift) ? 0.1f : 1.f);
  bounceValue();
  notifyIfDirty();
  return true;
}

bool CSlider::isTypeOf(const char* type) const {
  return isType(type, "CSlider") || CControl::isTypeOf(type);
}

CVerticalSlider::CVerticalSlider(const CRect& size, CControlListener* listener, long tag,
                                 long minPos, long maxPos, CBitmap* handle, CBitmap* background,
                                 const CPoint& offset, const long style)
    : CSlider(size, listener, tag, minPos, maxPos, handle, background, offset, style | kVertical) {}

CVerticalSlider::CVerticalSlider(const CRect& size, CControlListener* listener, long tag,
                                 const CPoint& offsetHandle, long rangeHandle, CBitmap* handle,
                                 CBitmap* background, const CPoint& offset, const long style)
    : CSlider(size, listener, tag, offsetHandle, rangeHandle, handle, background, offset,
              style | kVertical) {}

bool CVerticalSlider::isTypeOf(const char* type) const {
  return isType(type, "CVerticalSlider") || CSlider::isTypeOf(type);
}

CHorizontalSlider::CHorizontalSlider(const CRect& size, CControlListener* listener, long tag,
                                     long minPos, long maxPos, CBitmap* handle,
                                     CBitmap* background, const CPoint& offset, const long style)
    : CSlider(size, listener, tag, minPos, maxPos, handle, background, offset,
              style | kHorizontal) {}

CHorizontalSlider::CHorizontalSlider(const CRect& size, CControlListener* listener, long tag,
                                     const CPoint& offsetHandle, long rangeHandle,
                                     CBitmap* handle, CBitmap* background, const CPoint& offset,
                                     const long style)
    : CSlider(size, listener, tag, offsetHandle, rangeHandle, handle, background, offset,
              style | kHorizontal) {}

bool CHorizontalSlider::isTypeOf(const char* type) const {
  return isType(type, "CHorizontalSlider") || CSlider::isTypeOf(type);
}

// --- Buttons -----------------------------------------------------------------------------------

COnOffButton::COnOffButton(const CRect& size, CControlListener* listener, long tag,
                           CBitmap* background, long style)
    : CControl(size, listener, tag, background), style(style) {}

void COnOffButton::draw(CDrawContext* context) {
  if (pBackground) {
    // The bitmap holds two images, one above the other; the lower one shows for a value above
    // vmin.
    const CPoint where(0, value > vmin ? size.height() : 0);
    if (bTransparencyEnabled) pBackground->drawTransparent(context, size, where);
    else pBackground->draw(context, size, where);
  }
  setDirty(false);
}

// The whole edit takes place within the press, so neither moves nor a release are needed. A value
// between the ends counts as on and switches to vmin.
CMouseEventResult COnOffButton::onMouseDown(CPoint& where, const long& buttons) {
  if (!(buttons & kLButton)) return kMouseEventNotHandled;
  beginEdit();
  value = value > vmin ? vmin : vmax;
  notifyIfDirty();
  endEdit();
  return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
}

bool COnOffButton::isTypeOf(const char* type) const {
  return isType(type, "COnOffButton") || CControl::isTypeOf(type);
}

CMultiImageControl::CMultiImageControl(const CRect& size, CControlListener* listener, long tag,
                                       long subPixmaps, CCoord heightOfOneImage,
                                       CBitmap* background, const CPoint& offset)
    : CControl(size, listener, tag, background),
      subPixmaps(std::max(1L, subPixmaps)),
      heightOfOneImage(heightOfOneImage),
      offset(offset) {}

// An index outside the images is held to the first or last one. The constructor keeps subPixmaps
// at 1 or more, so the upper limit is not negative.
void CMultiImageControl::drawImage(CDrawContext* context, long index) {
  index = std::max(0L, std::min(index, subPixmaps - 1));
  if (pBackground) {
    const CPoint where(offset.h, offset.v + index * heightOfOneImage);
    if (bTransparencyEnabled) pBackground->drawTransparent(context, size, where);
    else pBackground->draw(context, size, where);
  }
  setDirty(false);
}

CMovieButton::CMovieButton(const CRect& size, CControlListener* listener, long tag,
                           CBitmap* background, const CPoint& offset)
    : CMultiImageControl(size, listener, tag, 2, size.height(), background, offset) {}

CMovieButton::CMovieButton(const CRect& size, CControlListener* listener, long tag,
                           CCoord heightOfOneImage, CBitmap* background, const CPoint& offset)
    : CMultiImageControl(size, listener, tag, 2, heightOfOneImage, background, offset) {}

void CMovieButton::draw(CDrawContext* context) { drawImage(context, value != 0.f ? 1 : 0); }

// The value before the press is kept in fEntryState. pressed must be set before the call to
// onMouseMoved, which makes the first switch and would refuse otherwise.
CMouseEventResult CMovieButton::onMouseDown(CPoint& where, const long& buttons) {
  if (!(buttons & kLButton)) return kMouseEventNotHandled;
  fEntryState = value;
  pressed = true;
  beginEdit();
  onMouseMoved(where, buttons);
  return kMouseEventHandled;
}

CMouseEventResult CMovieButton::onMouseMoved(CPoint& where, const long& buttons) {
  if (!pressed) return kMouseEventNotHandled;
  // Inside the button the value is the opposite of that at the press, outside it is the old one
  // again; dragging off and letting go thus cancels the click.
  const float wanted = where.isInside(size) ? (fEntryState == 0.f ? 1.f : 0.f) : fEntryState;
  if (wanted != value) {
    value = wanted;
    // Called directly instead of through notifyIfDirty, because a return to the value last drawn
    // must be reported too.
    if (listener) listener->valueChanged(this);
  }
  return kMouseEventHandled;
}

// The value stays as the last move left it.
CMouseEventResult CMovieButton::onMouseUp(CPoint& where, const long& buttons) {
  if (!pressed) return kMouseEventNotHandled;
  pressed = false;
  endEdit();
  return kMouseEventHandled;
}

// Goes straight on to CControl, so asking for "CMultiImageControl" gives false here and in the
// other multi-image controls.
bool CMovieButton::isTypeOf(const char* type) const {
  return isType(type, "CMovieButton") || CControl::isTypeOf(type);
}

CKickButton::CKickButton(const CRect& size, CControlListener* listener, long tag,
                         CBitmap* background, const CPoint& offset)
    : CMultiImageControl(size, listener, tag, 2, size.height(), background, offset) {}

CKickButton::CKickButton(const CRect& size, CControlListener* listener, long tag,
                         CCoord heightOfOneImage, CBitmap* background, const CPoint& offset)
    : CMultiImageControl(size, listener, tag, 2, heightOfOneImage, background, offset) {}

void CKickButton::draw(CDrawContext* context) { drawImage(context, value > vmin ? 1 : 0); }

// Goes to vmax and reports it without comparing, so each accepted press reaches the listener.
CMouseEventResult CKickButton::onMouseDown(CPoint& where, const long& buttons) {
  if (!(buttons & kLButton)) return kMouseEventNotHandled;
  pressed = true;
  beginEdit();
  value = vmax;
  if (listener) listener->valueChanged(this);
  return kMouseEventHandled;
}

CMouseEventResult CKickButton::onMouseMoved(CPoint& where, const long& buttons) {
  if (!pressed) return kMouseEventNotHandled;
  // Leaving the button during the press lets it up, and coming back pushes it down again; each
  // change is reported.
  const float wanted = where.isInside(size) ? vmax : vmin;
  if (wanted != value) {
    value = wanted;
    if (listener) listener->valueChanged(this);
  }
  return kMouseEventHandled;
}

CMouseEventResult CKickButton::onMouseUp(CPoint& where, const long& buttons) {
  if (!pressed) return kMouseEventNotHandled;
  pressed = false;
  // The button springs back, and that is reported before the edit closes. If the pointer had
  // already left, value is vmin and there is no second report.
  if (value != vmin) {
    value = vmin;
    if (listener) listener->valueChanged(this);
  }
  endEdit();
  return kMouseEventHandled;
}

bool CKickButton::isTypeOf(const char* type) const {
  return isType(type, "CKickButton") || CControl::isTypeOf(type);
}

// --- Switches ----------------------------------------------------------------------------------

CVerticalSwitch::CVerticalSwitch(const CRect& size, CControlListener* listener, long tag,
                                 CBitmap* background, const CPoint& offset)
    : CMultiImageControl(size, listener, tag,
                         background && size.height() > 0 ? background->getHeight() / size.height() : 1,
                         size.height(), background, offset),
      maxPositions(subPixmaps) {
  // This constructor has one position for each image that fits into the bitmap.
  setDefaultValue(0);
}

CVerticalSwitch::CVerticalSwitch(const CRect& size, CControlListener* listener, long tag,
                                 long subPixmaps, CCoord heightOfOneImage, long maxPositions,
                                 CBitmap* background, const CPoint& offset)
    : CMultiImageControl(size, listener, tag, subPixmaps, heightOfOneImage, background, offset),
      maxPositions(std::max(1L, maxPositions)) {
  setDefaultValue(0);
}

// Divides the height into equal bands. With 90 pixels and 3 positions, a point 50 below the top
// gives 150 / 90, so band 1, which is the middle of the range.
float CVerticalSwitch::valueAt(const CPoint& where) const {
  if (maxPositions <= 1 || size.height() <= 0) return vmin;
  long pos = (where.v - size.top) * maxPositions / size.height();
  // Points above or below the switch, as during a drag, count as the first or last position.
  pos = std::max(0L, std::min(pos, maxPositions - 1));
  return vmin + (vmax - vmin) * pos / (maxPositions - 1);
}

void CVerticalSwitch::draw(CDrawContext* context) {
  const float range = vmax - vmin;
  const float fraction = range != 0 ? clampf((value - vmin) / range, 0.f, 1.f) : 0.f;
  // Images and positions may differ in number: with 5 images and 3 positions, the images 0, 2 and
  // 4 are shown.
  drawImage(context, std::lround(fraction * (subPixmaps - 1)));
}

CMouseEventResult CVerticalSwitch::onMouseDown(CPoint& where, const long& buttons) {
  if (!(buttons & kLButton)) return kMouseEventNotHandled;
  beginEdit();
  if (checkDefaultValue(buttons)) {
    endEdit();
    return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
  }
  // Set before the call below, which selects the position under the pointer at once but refuses
  // without a drag.
  dragging = true;
  return onMouseMoved(where, buttons);
}

CMouseEventResult CVerticalSwitch::onMouseMoved(CPoint& where, const long& buttons) {
  if (!dragging) return kMouseEventNotHandled;
  value = valueAt(where);
  notifyIfDirty();
  return kMouseEventHandled;
}

CMouseEventResult CVerticalSwitch::onMouseUp(CPoint& where, const long& buttons) {
  if (!dragging) return kMouseEventNotHandled;
  dragging = false;
  endEdit();
  return kMouseEventHandled;
}

bool CVerticalSwitch::isTypeOf(const char* type) const {
  return isType(type, "CVerticalSwitch") || CControl::isTypeOf(type);
}

CHorizontalSwitch::CHorizontalSwitch(const CRect& size, CControlListener* listener, long tag,
                                     CBitmap* background, const CPoint& offset)
    : CVerticalSwitch(size, listener, tag,
                      background && size.width() > 0 ? background->getWidth() / size.width() : 1,
                      size.height(),
                      background && size.width() > 0 ? background->getWidth() / size.width() : 1,
                      background, offset) {}

CHorizontalSwitch::CHorizontalSwitch(const CRect& size, CControlListener* listener, long tag,
                                     long subPixmaps, CCoord heightOfOneImage, long maxPositions,
                                     CBitmap* background, const CPoint& offset)
    : CVerticalSwitch(size, listener, tag, subPixmaps, heightOfOneImage, maxPositions, background,
                      offset) {}

// The same division across the width: with 120 pixels and 4 positions, a point 70 from the left
// gives 280 / 120, so position 2, two thirds of the range.
float CHorizontalSwitch::valueAt(const CPoint& where) const {
  if (maxPositions <= 1 || size.width() <= 0) return vmin;
  long pos = (where.h - size.left) * maxPositions / size.width();
  pos = std::max(0L, std::min(pos, maxPositions - 1));
  return vmin + (vmax - vmin) * pos / (maxPositions - 1);
}

bool CHorizontalSwitch::isTypeOf(const char* type) const {
  return isType(type, "CHorizontalSwitch") || CVerticalSwitch::isTypeOf(type);
}

CRockerSwitch::CRockerSwitch(const CRect& size, CControlListener* listener, long tag,
                             CBitmap* background, const CPoint& offset, const long style)
    : CMultiImageControl(size, listener, tag, 3, size.height(), background, offset), style(style) {
  // Lowers the range below the resting value 0, so that the switch can be pushed either way from
  // it.
  vmin = -1.f;
  setDefaultValue(0);
}

CRockerSwitch::CRockerSwitch(const CRect& size, CControlListener* listener, long tag,
                             CCoord heightOfOneImage, CBitmap* background, const CPoint& offset,
                             const long style)
    : CMultiImageControl(size, listener, tag, 3, heightOfOneImage, background, offset),
      style(style) {
  vmin = -1.f;
  setDefaultValue(0);
}

void CRockerSwitch::draw(CDrawContext* context) {
  // Image 0 is for values below zero, 1 for rest and 2 for values above.
  drawImage(context, value < 0 ? 0 : (value > 0 ? 2 : 1));
}

CMouseEventResult CRockerSwitch::onMouseDown(CPoint& where, const long& buttons) {
  if (!(buttons & kLButton)) return kMouseEventNotHandled;
  beginEdit();
  dragging = true;
  return onMouseMoved(where, buttons);
}

CMouseEventResult CRockerSwitch::onMouseMoved(CPoint& where, const long& buttons) {
  if (!dragging) return kMouseEventNotHandled;
  // Rest is also what a pointer outside the switch gives, so dragging off lets go without ending
  // the edit.
  float wanted = 0.f;
  if (where.isInside(size)) {
    // The half under the pointer decides: vertically the upper half gives vmax, horizontally the
    // left half gives vmin.
    if (style & kVertical) wanted = where.v < size.top + size.height() / 2 ? vmax : vmin;
    else wanted = where.h < size.left + size.width() / 2 ? vmin : vmax;
  }
  if (wanted != value) {
    value = wanted;
    if (listener) listener->valueChanged(this);
  }
  return kMouseEventHandled;
}

CMouseEventResult CRockerSwitch::onMouseUp(CPoint& where, const long& buttons) {
  if (!dragging) return kMouseEventNotHandled;
  dragging = false;
  // The switch returns to rest on release and reports this inside the edit, unless dragging off
  // had already brought it to 0.
  if (value != 0.f) {
    value = 0.f;
    if (listener) listener->valueChanged(this);
  }
  endEdit();
  return kMouseEventHandled;
}

bool CRockerSwitch::isTypeOf(const char* type) const {
  return isType(type, "CRockerSwitch") || CControl::isTypeOf(type);
}

// --- Movie bitmap, animation, splash screen, meter ----------------------------------------------

CMovieBitmap::CMovieBitmap(const CRect& size, CControlListener* listener, long tag,
                           CBitmap* background, const CPoint& offset)
    : CMultiImageControl(size, listener, tag,
                         background && size.height() > 0 ? background->getHeight() / size.height() : 1,
                         size.height(), background, offset) {}

CMovieBitmap::CMovieBitmap(const CRect& size, CControlListener* listener, long tag,
                           long subPixmaps, CCoord heightOfOneImage, CBitmap* background,
                           const CPoint& offset)
    : CMultiImageControl(size, listener, tag, subPixmaps, heightOfOneImage, background, offset) {}

void CMovieBitmap::draw(CDrawContext* context) {
  const float range = vmax - vmin;
  const float fraction = range != 0 ? clampf((value - vmin) / range, 0.f, 1.f) : 0.f;
  // The nearest image: with 5 images, 0.6 of the range gives 2.4 and so image 2.
  drawImage(context, std::lround(fraction * (subPixmaps - 1)));
}

bool CMovieBitmap::isTypeOf(const char* type) const {
  return isType(type, "CMovieBitmap") || CControl::isTypeOf(type);
}

CAutoAnimation::CAutoAnimation(const CRect& size, CControlListener* listener, long tag,
                               CBitmap* background, const CPoint& offset)
    : CMultiImageControl(size, listener, tag,
                         background && size.height() > 0 ? background->getHeight() / size.height() : 1,
                         size.height(), background, offset),
      totalHeightOfBitmap(background ? background->getHeight() : 0) {}

CAutoAnimation::CAutoAnimation(const CRect& size, CControlListener* listener, long tag,
                               long subPixmaps, CCoord heightOfOneImage, CBitmap* background,
                               const CPoint& offset)
    : CMultiImageControl(size, listener, tag, subPixmaps, heightOfOneImage, background, offset),
      totalHeightOfBitmap(heightOfOneImage * subPixmaps) {}

void CAutoAnimation::draw(CDrawContext* context) {
  // While closed it draws nothing, yet still counts as clean afterwards.
  if (windowOpened) drawImage(context, std::lround(value * (subPixmaps - 1)));
  setDirty(false);
}

// One click opens the animation at its first image, the next closes it. The listener hears of
// both, without a surrounding edit; setDirty covers the case where value stays the same.
CMouseEventResult CAutoAnimation::onMouseDown(CPoint& where, const long& buttons) {
  if (!(buttons & kLButton)) return kMouseEventNotHandled;
  if (windowOpened) {
    closeWindow();
  } else {
    openWindow();
    value = 0;
  }
  setDirty(true);
  if (listener) listener->valueChanged(this);
  return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
}

// The value stands for the image index divided by subPixmaps - 1, so one image alone would divide
// by zero. Of 4 images, the last has value 1 and index 3, and the next is 4 % 4 = 0.
void CAutoAnimation::nextPixmap() {
  if (!windowOpened || subPixmaps <= 1) return;
  const long i = (std::lround(value * (subPixmaps - 1)) + 1) % subPixmaps;
  value = static_cast<float>(i) / (subPixmaps - 1);
}

void CAutoAnimation::previousPixmap() {
  if (!windowOpened || subPixmaps <= 1) return;
  // Adding subPixmaps - 1 steps back one image without going negative: of 4 images, 0 leads to 3.
  const long i = (std::lround(value * (subPixmaps - 1)) + subPixmaps - 1) % subPixmaps;
  value = static_cast<float>(i) / (subPixmaps - 1);
}

bool CAutoAnimation::isTypeOf(const char* type) const {
  return isType(type, "CAutoAnimation") || CControl::isTypeOf(type);
}

CSplashScreen::CSplashScreen(const CRect& size, CControlListener* listener, long tag,
                             CBitmap* background, CRect& toDisplay, const CPoint& offset)
    : CControl(size, listener, tag, background), toDisplay(toDisplay), keepSize(size), offset(offset) {}

void CSplashScreen::draw(CDrawContext* context) {
  if (value != 0.f && pBackground) pBackground->draw(context, toDisplay, offset);
  setDirty(false);
}

// Shown, the screen reacts over the whole display area; hidden, just where its own view lies.
bool CSplashScreen::hitTest(const CPoint& where, const long buttons) {
  return where.isInside(value != 0.f ? toDisplay : keepSize);
}

CMouseEventResult CSplashScreen::onMouseDown(CPoint& where, const long& buttons) {
  if (!(buttons & kLButton)) return kMouseEventNotHandled;
  CFrame* f = getFrame();
  if (value == 0.f) {
    // If the frame refuses the modal view, the click is used up and the screen stays hidden, with
    // its state untouched.
    if (f && !f->setModalView(this)) return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    value = 1.f;
    // The size is saved again at each opening, since the view may have been moved since the last
    // one.
    keepSize = size;
    size = toDisplay;
    mouseableArea = toDisplay;
  } else {
    // Marks the large display area while size still describes it; the call after the branch marks
    // the area that applies from then on.
    invalid();
    value = 0.f;
    size = keepSize;
    mouseableArea = keepSize;
    // Modality is given back only if it is still this view that holds it.
    if (f && f->getModalView() == this) f->setModalView(nullptr);
  }
  invalid();
  setDirty(true);
  if (listener) listener->valueChanged(this);
  return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
}

bool CSplashScreen::isTypeOf(const char* type) const {
  return isType(type, "CSplashScreen") || CControl::isTypeOf(type);
}

CVuMeter::CVuMeter(const CRect& size, CBitmap* onBitmap, CBitmap* offBitmap, long nbLed,
                   const long style)
    : CControl(size, nullptr, 0, nullptr),
      onBitmap(onBitmap),
      offBitmap(offBitmap),
      nbLed(std::max(1L, nbLed)),
      style(style) {
  if (onBitmap) onBitmap->remember();
  if (offBitmap) offBitmap->remember();
  // Containers skip views with the mouse disabled, so clicks on the meter go to what lies beneath
  // it.
  setMouseEnabled(false);
}

CVuMeter::~CVuMeter() {
  if (onBitmap) onBitmap->forget();
  if (offBitmap) offBitmap->forget();
}

void CVuMeter::draw(CDrawContext* context) {
  // The meter reads value as 0 to 1, whatever vmin and vmax are.
  const float fraction = clampf(value, 0.f, 1.f);
  const long lit = std::lround(fraction * nbLed);
  CRect on(size), off(size);
  CPoint onOffset(0, 0);
  if (style & kHorizontal) {
    const CCoord split = size.left + size.width() * lit / nbLed;
    on.right = split;
    off.left = split;
  } else {
    // Whole lamps light up from the bottom. With 10 lamps on 100 pixels, 0.32 lights 3, so the
    // split lies 30 pixels above the bottom edge.
    const CCoord split = size.bottom - size.height() * lit / nbLed;
    on.top = split;
    off.bottom = split;
    // The lit part begins further down in its bitmap by the same amount, so that the lamps stay in
    // place as the split moves.
    onOffset.v = split - size.top;
  }
  if (offBitmap) offBitmap->draw(context, off);
  if (onBitmap) onBitmap->draw(context, on, onOffset);
  setDirty(false);
}

bool CVuMeter::isTypeOf(const char* type) const {
  return isType(type, "CVuMeter") || CControl::isTypeOf(type);
}

}  // namespace VSTGUI
