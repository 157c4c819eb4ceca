/*
 * Shows a parameter as bitmap-font text and turns mouse drags, wheel steps, modifier clicks and
 * typed entry into value changes. A change goes first to the listener and then comes back as text:
 * the display is read from the effect through the editor by tag, not formatted from the control's
 * own number. Drawing composes a fresh image in a work buffer from a stored copy of the
 * background, so that copy has to be taken on attaching before the text can sit on the right
 * pixels. While the typing field is open, the base text edit draws instead. Without an editor, the
 * text stays whatever was last put into it.
 */
#include "editor_toolkit/ValueText.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "editor_toolkit/CDIB.h"
#include "editor_toolkit/LayoutBuilder.h"
#include "editor_toolkit/VGEditor.h"
#include "numbertext/NumberText.h"

using namespace VSTGUI;

namespace {

// Colour of the unit after the number (0xBBGGRR: red 87, green 133, blue 166).
constexpr uint32_t kUnitColour = 0xA68557;
constexpr uint32_t kNumberColour = 0xFFFFFF;
// Height of the font cells the text is centred by.
constexpr int32_t kTextCellHeight = 7;

// A '+' is not in the set, so in the split display modes a text such as "+3" has an empty number
// part and is drawn wholly as the unit.
bool isNumberCharacter(char c)
{
    return (c >= '0' && c <= '9') || c == '.' || c == '-';
}

// Copies at most 255 characters and the terminator into a 256-byte buffer;
// source and destination may be the same buffer's parts.
void copyText(char* destination, const char* source)
{
    // The bound leaves the last byte for the terminator, and memmove is needed because the two
    // ranges may overlap.
    size_t n = 0;
    while (n < 255 && source[n])
        ++n;
    std::memmove(destination, source, n);
    destination[n] = 0;
}

void clearPixels(CDIB* bitmap)
{
    if (bitmap && bitmap->pixels)
        std::memset(bitmap->pixels, 0,
                    static_cast<size_t>(bitmap->stride) * static_cast<size_t>(bitmap->getHeight()));
}

}  // namespace

// The base class gets a null listener; the real one is kept in the member, handed out by
// `getListener` and called explicitly by the gesture methods. The background copy starts zeroed,
// so drawing before attaching has defined pixels.
CEQText::CEQText(const CRect& size, CControlListener* listener, long tag, CDIB* fontBitmap,
                 VGEditor* editor, int32_t displayMode, bool reportOnCommit)
    : CTextEdit(size, nullptr, tag, "", nullptr, 0),
      editor(editor),
      font(fontBitmap),
      listener(listener),
      width(static_cast<int32_t>(size.width())),
      height(static_cast<int32_t>(size.height())),
      stride(0),
      workBuffer(nullptr),
      backgroundCopy(nullptr),
      displayMode(displayMode),
      baseTag(static_cast<int32_t>(tag)),
      reportOnCommit(reportOnCommit)
{
    setWantsFocus(true);
    if (displayMode != 0)
        font.spaceWidth = 0;
    if (editor)
        refreshText(false);
    setDirty(true);
    setFont(kNormalFontSmall);
    setHoriAlign(kCenterText);
    setFontColor(kBlackCColor);
    setBackColor(kWhiteCColor);
    backgroundCopy = new CDIB(width, height);
    workBuffer = new CDIB(width, height);
    stride = backgroundCopy->stride;
    clearPixels(backgroundCopy);
}

CEQText::~CEQText()
{
    // Only the two pixel buffers are owned; the editor and the listener belong to others and are
    // left alone.
    delete workBuffer;
    delete backgroundCopy;
}

// Needs a non-null editor, which callers check first. The buffer starts zeroed, so an editor that
// writes nothing yields an empty text.
void CEQText::refreshText(bool alternate)
{
    char display[256] = {};
    editor->getParameterDisplay(static_cast<int32_t>(getTag()), display, alternate);
    display[255] = 0;
    copyText(text, display);
}

// ---------------------------------------------------------------------------
// Value and tag

void CEQText::setValue(float newValue)
{
    CTextEdit::setValue(newValue);
    if (!editor)
        return;
    // The value just stored is not passed along: the text describes what the effect holds now. A
    // caller that wants the new value shown has to deliver it to the effect first.
    refreshText(alternateDisplay || noteDisplay);
    if (noteDisplay) {
        // The effect's alternate pitch text is in cents: show whole semitones.
        const double cents = readNumberText(text);
        // Rounds to the nearest semitone, halves upward: 1250 cents gives 13 and shows "+13",
        // -1250 gives -12. The limits that follow matter because converting an out-of-range or NaN
        // double to int is undefined.
        const double semitones = std::floor(cents * 0.01 + 0.5);
        const double limited = semitones > 2147483647.0 ? 2147483647.0
                               : semitones < -2147483648.0 ? -2147483648.0
                               : std::isnan(semitones) ? 0.0 : semitones;
        std::snprintf(text, sizeof(text), "%+d", static_cast<int>(limited));
    }
}

void CEQText::setTag(long newTag)
{
    // The text is not rebuilt here; the new tag's text appears with the next `setValue`.
    CTextEdit::setTag(newTag);
    baseTag = static_cast<int32_t>(newTag);
}

CControlListener* CEQText::getListener() const
{
    return listener;
}

bool CEQText::resetToDefault()
{
    beginEdit();
    setValue(getDefaultValue());
    if (isDirty() && listener)
        listener->valueChanged(this);
    endEdit();
    return true;
}

void CEQText::setInteractionFlags(int32_t flags)
{
    interactionFlags = flags;
    setDirty(true);
}

bool CEQText::isEditing()
{
    return isFieldOpen();
}

void CEQText::setTextColour(uint32_t colour)
{
    // Mode 0 is required because `draw` uses this colour only when it does not split number and
    // unit.
    textColour = colour;
    displayMode = 0;
}

void CEQText::setBackgroundImage(CDIB* image, int32_t dx, int32_t dy)
{
    // The image has the text's size; a different one is copied only where
    // both overlap, so the copy never runs past the buffer.
    if (image && image->pixels && backgroundCopy && backgroundCopy->pixels)
        CDIB::copyRect(backgroundCopy,
                       CRect(0, 0, backgroundCopy->getWidth(), backgroundCopy->getHeight()), image,
                       CPoint(0, 0));
    backgroundOffsetX = dx;
    backgroundOffsetY = dy;
    // The current view size is the starting point, so repeated calls shrink it further. A 60 by 14
    // view with dx 3 and dy 2 becomes 54 by 10, and a second such call makes it 48 by 6.
    CRect shrunk(size.left + dx, size.top + dy, size.right - dx, size.bottom - dy);
    setViewSize(shrunk, true);
    setMouseableArea(shrunk);
}

// ---------------------------------------------------------------------------
// Mouse

CMouseEventResult CEQText::onMouseDown(CPoint& where, const long& buttons)
{
    if (inactive())
        return kMouseEventNotHandled;
    if (buttons & kApple)
        return kMouseEventNotImplemented;
    // Has to be tested before the reset below, whose condition is also met by a left click with
    // Control and would otherwise take this one.
    if ((buttons & kLButton) && (buttons & kShift) && (buttons & kControl)) {
        alternateDisplay = !alternateDisplay;
        // Sets the same value again just to have the text rebuilt in the other display.
        setValue(getValue());
        setDirty(true);
        return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    }
    if ((buttons & kLButton) && (buttons & (kControl | kAlt))) {
        resetToDefault();
        return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    }
    if ((buttons & kDoubleClick) && !(getFrame() && getFrame()->getFocusView() == this)) {
        beginEdit();
        // Starts from the effect's full text, so a prefix removed during an earlier edit is not
        // cut a second time. In note display the signed semitone text stays as it is.
        if (!noteDisplay && editor)
            refreshText(alternateDisplay);
        if (stripPrefix && !noteDisplay) {
            // The first '-' counts: "12 - Pad" becomes "Pad", the space after the dash being
            // skipped too.
            if (const char* dash = std::strchr(text, '-')) {
                // What follows the '-' and the character after it.
                const char* rest = dash + 1;
                if (*rest)
                    ++rest;
                char shortened[256];
                copyText(shortened, rest);
                copyText(text, shortened);
            }
        }
        takeFocus();
        return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    }
    if (!(buttons & (kLButton | kRButton)))
        return kMouseEventNotHandled;

    // Opens the gesture that `onMouseUp` closes. The reference position must be set before
    // `onMouseMoved` is called below, so that the first step has a distance of zero and the click
    // itself does not move the value.
    dragLastY = static_cast<int32_t>(where.y);
    beginEdit();
    showMouse(false, true);
    onMouseEntered(where, buttons);
    if (buttons & (kRButton | kShift))
        return kMouseEventHandled;
    return onMouseMoved(where, buttons);
}

CMouseEventResult CEQText::onMouseMoved(CPoint& where, const long& buttons)
{
    if (!(buttons & (kLButton | kRButton)))
        return kMouseEventHandled;
    // Works on the distance since the last event: 40 pixels up add 0.1, or 0.01 with Shift or the
    // right button. Pressing Shift in mid-drag therefore affects later movement only, and after
    // hitting a limit the value reacts at once when the direction turns.
    const int32_t dy = static_cast<int32_t>(where.y) - dragLastY;
    dragLastY = static_cast<int32_t>(where.y);
    const float fine = (buttons & (kRButton | kShift)) ? 0.1f : 1.0f;
    value -= fine * (static_cast<float>(dy) / 400.0f);
    bounceValue();
    // The listener comes before `setValue`, so that the text is read back after the change has
    // been passed on.
    if (isDirty() && listener)
        listener->valueChanged(this);
    setValue(value);
    return kMouseEventHandled;
}

CMouseEventResult CEQText::onMouseUp(CPoint& where, const long& buttons)
{
    onMouseExited(where, buttons);
    endEdit();
    showMouse(true, true);
    return kMouseEventHandled;
}

CMouseEventResult CEQText::onMouseEntered(CPoint& where, const long& buttons)
{
    // Flags 5 become 4 here and 5 again on leaving. Bit 1 is not touched, so a text with that bit
    // set stays inactive under the mouse too.
    if ((interactionFlags & 4) && (interactionFlags & 1)) {
        interactionFlags &= ~1;
        setDirty(true);
    }
    return kMouseEventHandled;
}

CMouseEventResult CEQText::onMouseExited(CPoint& where, const long& buttons)
{
    // Requires that no button is held; otherwise leaving the text during a drag would make it
    // inactive and blank.
    if ((interactionFlags & 4) && buttons == 0 && !(interactionFlags & 1)) {
        interactionFlags |= 1;
        setDirty(true);
    }
    return kMouseEventHandled;
}

bool CEQText::onWheel(const CPoint& where, const float& distance, const long& buttons)
{
    if (!getMouseEnabled() || inactive())
        return false;
    if (!where.isInside(size))
        return false;
    const float fine = (buttons & kShift) ? 0.1f : 1.0f;
    // With a wheel increment of 0.1, a distance of 1 moves the value by 0.001, or by 0.0001 with
    // Shift.
    value += getWheelInc() * (distance * fine) * 0.01f;
    bounceValue();
    if (isDirty() && listener) {
        beginEdit();
        listener->valueChanged(this);
        endEdit();
    }
    // The event counts as handled even when the value is already at its limit.
    return true;
}

// ---------------------------------------------------------------------------
// Typed entry

void CEQText::looseFocus()
{
    showMouse(true, true);
    CFrame* frame = getFrame();
    if (frame && frame->getFocusView() == this) {
        // Clearing the focus view calls this again, and the edit ends there.
        frame->setFocusView(nullptr);
        return;
    }
    // Must be read before the base class handles the loss of focus, which closes the field.
    const bool wasOpen = isFieldOpen();
    CTextEdit::looseFocus();
    const bool committed = wasOpen && bWasReturnPressed;
    bWasReturnPressed = false;
    if (!committed) {
        // Without Return the entry is dropped: with an editor, this replaces the typed text by the
        // effect's own.
        setValue(getValue());
        setDirty(true);
        return;
    }
    beginEdit();
    if (noteDisplay) {
        // Semitones typed, cents sent.
        const long long cents = static_cast<long long>(readLayoutInt(text)) * 100;
        const long long limited = cents > 2147483647LL ? 2147483647LL
                                  : cents < -2147483648LL ? -2147483648LL : cents;
        std::snprintf(text, sizeof(text), "%d", static_cast<int>(limited));
    }
    if (editor) {
        const int32_t tagNow = static_cast<int32_t>(getTag());
        // The flag matches the one `setValue` uses for reading, so the typed text is taken in the
        // same unit it was shown in. The value is then read back, because the effect decides what
        // the text means.
        editor->setParameterFromText(tagNow, text, alternateDisplay || noteDisplay);
        value = editor->getParameter(tagNow);
    }
    if (reportOnCommit && listener)
        listener->valueChanged(this);
    endEdit();
}

// ---------------------------------------------------------------------------
// Attaching and drawing

bool CEQText::attached(CView* parent)
{
    // The base class is attached once, while the size and the background copy are renewed on each
    // call.
    if (!attachedOnce) {
        attachedOnce = true;
        CTextEdit::attached(parent);
    }
    width = static_cast<int32_t>(size.width());
    height = static_cast<int32_t>(size.height());
    copyBackgroundBehind(this, backgroundCopy);
    return true;
}

void CEQText::draw(CDrawContext* context)
{
    if (isFieldOpen()) {
        CTextEdit::draw(context);
        return;
    }
    if (!workBuffer || !workBuffer->pixels || !backgroundCopy || !backgroundCopy->pixels)
        return;
    // Starting from the background wipes the previous text. One size serves both buffers because
    // they are created with the same dimensions.
    std::memcpy(workBuffer->pixels, backgroundCopy->pixels,
                static_cast<size_t>(workBuffer->stride) * static_cast<size_t>(workBuffer->getHeight()));
    if (inactive())
        return;

    uint8_t* pixels = workBuffer->pixels;
    const int32_t rowBytes = workBuffer->stride;
    const int32_t rows = workBuffer->getHeight();
    const int32_t y = (height - kTextCellHeight) / 2;

    if (displayMode != 0 && !alternateDisplay && !noteDisplay) {
        // "-12.5 dB" splits into "-12.5" and " dB".
        size_t split = 0;
        while (text[split] && isNumberCharacter(text[split]))
            ++split;
        char number[256];
        std::memcpy(number, text, split);
        number[split] = 0;
        const char* unit = text + split;
        const int32_t w1 = font.measureString(number);
        const int32_t w2 = font.measureString(unit);
        // The box hides the background and shows the number alone, so the unit's width plays no
        // part in centring.
        if (displayMode == 2) {
            clearPixels(workBuffer);
            drawDIBLine(workBuffer, 0, 0, width - 1, 0);
            drawDIBLine(workBuffer, width - 1, 0, width - 1, height - 1);
            drawDIBLine(workBuffer, width - 1, height - 1, 0, height - 1);
            drawDIBLine(workBuffer, 0, height - 1, 0, 0);
            const int32_t x = leftAligned ? 0 : (width - w1) / 2;
            font.drawString(number, kNumberColour, pixels, rowBytes, x, y, 1.0f, rows);
        } else {
            // Number and unit are centred as one: in a width of 60, parts of 20 and 10 start at 15
            // and 35.
            const int32_t x = leftAligned ? 0 : (width - (w1 + w2)) / 2;
            font.drawString(number, kNumberColour, pixels, rowBytes, x, y, 1.0f, rows);
            font.drawString(unit, kUnitColour, pixels, rowBytes, x + w1, y, 1.0f, rows);
        }
    } else {
        char shown[256];
        copyText(shown, text);
        // Cuts characters from the end of the local copy, so the stored text stays complete for
        // editing.
        if (trimToFit) {
            size_t n = std::strlen(shown);
            while (n > 0 && font.measureString(shown) > width)
                shown[--n] = 0;
        }
        const int32_t x = leftAligned ? 0 : (width - font.measureString(shown)) / 2;
        font.drawString(shown, textColour, pixels, rowBytes, x, y, 1.0f, rows);
    }

    // The offset skips the margin cut off by `setBackgroundImage`, which keeps the background in
    // place on screen. The highlight follows so that it lies on top.
    workBuffer->draw(context, size, CPoint(backgroundOffsetX, backgroundOffsetY));
    drawHighlight(context, size);
}
