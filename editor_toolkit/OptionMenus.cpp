/*
 * Draws the popup menus and routes their clicks: an ordinary press opens the stock option menu,
 * while a right click can go to a second tag or an embedded text field instead. Title menus
 * compose their text over a saved copy of the background in an off-screen buffer, then draw that
 * buffer. The embedded text fields are plain members, so the owning menu forwards attach, draw and
 * mouse calls to them and tells the frame when they go away. Tree menus pass a selection down
 * through nested sub-menus by comparing node pointers.
 */
#include "editor_toolkit/OptionMenus.h"

#include <cstring>

#include "editor_toolkit/CDIB.h"

using namespace VSTGUI;

namespace {

constexpr uint32_t kTitleColour = 0xFFFFFF;
constexpr uint32_t kPresetNameColour = 0xC0C0C0;
// Used to centre the title vertically: a menu 21 high starts its text at (21 - 7) / 2 = 7.
constexpr int32_t kTextCellHeight = 7;

// Works on stride times height, so any padding at the end of the rows is zeroed too.
void clearPixels(CDIB* bitmap)
{
    if (bitmap && bitmap->pixels)
        std::memset(bitmap->pixels, 0,
                    static_cast<size_t>(bitmap->stride) * static_cast<size_t>(bitmap->getHeight()));
}

// One block copy is valid only when both bitmaps have the same row layout, so a differing stride
// or height leaves the destination untouched.
void copyWhole(CDIB* destination, const CDIB* source)
{
    if (destination && destination->pixels && source && source->pixels &&
        destination->stride == source->stride && destination->getHeight() == source->getHeight())
        std::memcpy(destination->pixels, source->pixels,
                    static_cast<size_t>(destination->stride) *
                        static_cast<size_t>(destination->getHeight()));
}

// A left click with the kApple modifier counts as a right click, for one-button mice.
bool isRightClick(long buttons)
{
    return (buttons & kRButton) || ((buttons & kLButton) && (buttons & kApple));
}

}  // namespace

// ---------------------------------------------------------------------------
// Image-strip menus

SOptionMenu::SOptionMenu(long tag, CControlListener* listener, CDIB* background, const CRect& size,
                         int32_t altTag)
    : COptionMenu(size, listener, tag, background, background, kCheckStyle), altTag(altTag)
{
}

void SOptionMenu::drawStrip(CDrawContext* context, bool openColumn)
{
    CBitmap* strip = getBackground();
    if (!strip)
        return;
    // The open column starts one view width in. With a view 40 wide, a strip 80 wide gives x = 40,
    // while a strip 40 wide falls back to 0.
    CCoord x = openColumn ? size.width() : 0;
    if (strip->getWidth() <= x)
        x = 0;  // a one-column strip serves both states
    // The value is the row number: value 3 in a view 20 high starts at y = 60.
    const CCoord y = static_cast<CCoord>(static_cast<int32_t>(size.height() * getValue()));
    strip->draw(context, size, CPoint(x, y));
}

void SOptionMenu::draw(CDrawContext* context)
{
    // The menu counts as open while it is the frame's focus view.
    drawStrip(context, getFrame() && getFrame()->getFocusView() == this);
}

CMouseEventResult SOptionMenu::onMouseDown(CPoint& where, const long& buttons)
{
    // The modifier alone is enough here, whichever button is down; without a second tag the click
    // opens the menu as usual.
    if ((buttons & (kRButton | kApple)) && altTag != -1 && altTag != 0) {
        const long ownTag = getTag();
        // The listener reads the tag from the control, so the tag is swapped just for the call and
        // must be restored before returning, or later changes would go out under altTag. The value
        // itself does not change.
        setTag(altTag);
        if (CControlListener* l = getListener())
            l->valueChanged(this);
        setTag(ownTag);
        return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    }
    return COptionMenu::onMouseDown(where, buttons);
}

SOptionMenuHover::SOptionMenuHover(long tag, CControlListener* listener, CDIB* background,
                                   const CRect& size, int32_t altTag)
    : SOptionMenu(tag, listener, background, size, altTag)
{
}

void SOptionMenuHover::draw(CDrawContext* context)
{
    drawStrip(context, hovered || (getFrame() && getFrame()->getFocusView() == this));
}

CMouseEventResult SOptionMenuHover::onMouseEntered(CPoint& where, const long& buttons)
{
    hovered = true;
    setDirty(true);
    return kMouseEventHandled;
}

CMouseEventResult SOptionMenuHover::onMouseExited(CPoint& where, const long& buttons)
{
    hovered = false;
    setDirty(true);
    return kMouseEventHandled;
}

// ---------------------------------------------------------------------------
// Title menus

nMenu::nMenu(CControlListener* listener, const CRect& size, long tag, CDIB* fontBitmap,
             CDIB* background)
    : COptionMenu(size, listener, tag, background, nullptr, kCheckStyle),
      font(fontBitmap),
      width(static_cast<int32_t>(size.width())),
      height(static_cast<int32_t>(size.height())),
      stride(0),
      workBuffer(nullptr),
      backgroundCopy(nullptr)
{
    // Both buffers get the same dimensions, which is what lets copyWhole move one onto the other
    // in draw.
    backgroundCopy = new CDIB(width, height);
    workBuffer = new CDIB(width, height);
    stride = backgroundCopy->stride;
    // Cleared first, so that a menu without a background bitmap starts from zeroed pixels.
    clearPixels(backgroundCopy);
    if (background)
        CDIB::copyRect(backgroundCopy, CRect(0, 0, width, height), background, CPoint(0, 0));
}

nMenu::~nMenu()
{
    delete workBuffer;
    delete backgroundCopy;
}

void nMenu::setCentred(bool flag)
{
    centred = flag;
    setDirty(true);
}

bool nMenu::attached(CView* parent)
{
    // The base class is attached once only, but the background is captured again on each call.
    if (!attachedOnce) {
        attachedOnce = true;
        COptionMenu::attached(parent);
    }
    copyBackgroundBehind(this, backgroundCopy);
    return true;
}

const char* nMenu::currentTitle() const
{
    // A negative index means no current entry; the callers must handle the null that follows.
    const long index = getCurrentIndex(true);
    if (index < 0)
        return nullptr;
    const CMenuItem* item = getEntry(index);
    return item ? item->getTitle() : nullptr;
}

void nMenu::draw(CDrawContext* context)
{
    if (!workBuffer || !workBuffer->pixels)
        return;
    // Restoring the background first wipes the title left by the previous draw.
    copyWhole(workBuffer, backgroundCopy);
    const char* title = currentTitle();
    if (!title)
        title = "";
    // A title 60 wide in a menu 100 wide starts at 20; one 120 wide starts at -10, cut equally on
    // both sides.
    const int32_t x = centred ? static_cast<int32_t>((width - font.measureString(title)) * 0.5f) : 0;
    const int32_t y = (height - kTextCellHeight) / 2;
    font.drawString(title, kTitleColour, workBuffer->pixels, workBuffer->stride, x, y, 1.0f,
                    workBuffer->getHeight());
    workBuffer->draw(context, size, CPoint(0, 0));
    drawHighlight(context, size);
}

dMenu::dMenu(long tag, CControlListener* listener, CDIB* fontBitmap, const CRect& size,
             CDIB* background, long nameTag)
    : nMenu(listener, size, tag, fontBitmap, background),
      entryText(size, listener, nameTag, fontBitmap, nullptr, 0, true)
{
}

dMenu::~dMenu()
{
    // The text field is destroyed with this menu, so the frame has to drop any reference to it
    // first.
    if (CFrame* frame = getFrame())
        frame->onViewRemoved(&entryText);
}

CMouseEventResult dMenu::onMouseDown(CPoint& where, const long& buttons)
{
    if (isRightClick(buttons)) {
        // The field opens with the current title; without a current entry it keeps its earlier
        // text.
        if (const char* title = currentTitle())
            entryText.setText(title);
        // The press is passed on as a double click, the gesture that starts editing in the field.
        return entryText.onMouseDown(where, kDoubleClick);
    }
    return COptionMenu::onMouseDown(where, buttons);
}

void dMenu::draw(CDrawContext* context)
{
    if (entryText.isEditing())
        entryText.draw(context);
    else
        nMenu::draw(context);
}

bool dMenu::attached(CView* parent)
{
    nMenu::attached(parent);
    entryText.attached(parent);
    return true;
}

// ---------------------------------------------------------------------------
// Menus of the preset tree

CJSONMenu::CJSONMenu(CDIB* background, long tag, CControlListener* listener, const CRect& size,
                     JSONItem* node)
    : COptionMenu(size, listener, tag, background, nullptr, kCheckStyle), node(node)
{
}

JSONItem* CJSONMenu::getNode()
{
    return node;
}

void CJSONMenu::setNode(JSONItem* newNode)
{
    node = newNode;
}

void CJSONMenu::selectNode(JSONItem* selected, long index)
{
    // Menus match by pointer identity, so a menu whose node is null matches a null selection.
    if (selected == node) {
        checkEntryAlone(index);
        // The qualified call bypasses any override of setValue in a derived menu.
        COptionMenu::setValue(static_cast<float>(index));
    } else {
        checkEntryAlone(-1);
        COptionMenu::setValue(-1.0f);
    }
    setDirty(true);
    const long count = getNbEntries();
    // Sub-menus are visited even after a match, so that checks left from an earlier selection are
    // cleared there.
    for (long i = 0; i < count; ++i) {
        CMenuItem* item = getEntry(i);
        if (!item)
            continue;
        if (CJSONMenu* sub = dynamic_cast<CJSONMenu*>(item->getSubmenu()))
            sub->selectNode(selected, index);
    }
}

CPresetMenu::CPresetMenu(long tag, const CRect& size, CControlListener* listener, CDIB* fontBitmap,
                         CDIB* background, long nameTag)
    : CJSONMenu(background, tag, listener, size, nullptr),
      nameText(size, listener, nameTag, fontBitmap, nullptr, 0, true)
{
    nameText.setTextColour(kPresetNameColour);
    nameText.stripPrefix = true;
    nameText.trimToFit = true;
}

CPresetMenu::~CPresetMenu()
{
    if (CFrame* frame = getFrame())
        frame->onViewRemoved(&nameText);
}

void CPresetMenu::setPresetName(const char* text)
{
    nameText.setText(text);
    setDirty(true);
}

void CPresetMenu::setValue(float v)
{
    // The exact comparison is sound because -1 is passed as a literal marker and is exactly
    // representable as a float.
    if (v == -1.0f) {
        COptionMenu::setValue(-1.0f);  // no current entry; the name stays
        setDirty(true);
        return;
    }
    CJSONMenu::setValue(v);
}

CMouseEventResult CPresetMenu::onMouseDown(CPoint& where, const long& buttons)
{
    if (isRightClick(buttons))
        return nameText.onMouseDown(where, kDoubleClick);
    return CJSONMenu::onMouseDown(where, buttons);
}

void CPresetMenu::draw(CDrawContext* context)
{
    if (CBitmap* background = getBackground())
        background->draw(context, size, CPoint(0, 0));
    const long index = getCurrentIndex(true);
    // While an entry is current, its title replaces the name at each draw, so text given to
    // setPresetName lasts only while the value is -1.
    if (index >= 0 && getValue() != -1.0f) {
        if (const CMenuItem* item = getEntry(index))
            nameText.setText(item->getTitle());
    }
    nameText.draw(context);
    drawHighlight(context, size);
}

bool CPresetMenu::attached(CView* parent)
{
    if (!attachedOnce) {
        attachedOnce = true;
        CJSONMenu::attached(parent);
    }
    nameText.attached(parent);
    // The field draws over this menu's own bitmap; a background that is not a CDIB is not handed
    // over.
    if (CDIB* background = dynamic_cast<CDIB*>(getBackground()))
        nameText.setBackgroundImage(background, 1, 1);
    return true;
}
