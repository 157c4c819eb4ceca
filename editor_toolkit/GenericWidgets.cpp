/*
 * Draws value texts, parameter names and dials in software and builds a grid of them, three views
 * for each parameter of the effect. Except while a text field is open, a draw copies the
 * background buffer over the work buffer, paints into the work buffer and shows it, so nothing of
 * the previous image remains. Texts are fetched from the editor by tag and shortened in place when
 * drawn. A typed text goes back to the editor when focus is lost after Return. The grid is built
 * in order: create the views, scan them, then send the current values.
 */
#include "editor_toolkit/GenericWidgets.h"

#include <cmath>
#include <cstring>

#include "editor_toolkit/CDIB.h"
#include "editor_toolkit/EditorResources.h"
#include "editor_toolkit/Frame.h"
#include "editor_toolkit/VGEditor.h"

using namespace VSTGUI;

namespace {

constexpr uint32_t kTextColour = 0xFFFFFF;
// Rows the fitted text is centred by.
constexpr int32_t kFittedTextHeight = 10;
constexpr float kTwoPi = 6.28318530717959f;

CDIB* newClearBuffer(int32_t width, int32_t height)
{
    // The constructor does not clear pixels, hence the memset. A bitmap without pixels is still
    // returned; buffersReady later keeps the draw methods from using it. The caller owns the
    // result.
    CDIB* buffer = new CDIB(width, height);
    if (buffer->pixels)
        std::memset(buffer->pixels, 0,
                    static_cast<size_t>(buffer->stride) * static_cast<size_t>(buffer->getHeight()));
    return buffer;
}

void copyBuffer(CDIB* destination, const CDIB* source)
{
    // The byte count comes from the destination alone, so the source must be at least as large;
    // the constructors here make both buffers with the same width and height. For 40 x 10 pixels
    // the stride is 160 and 1600 bytes are copied.
    std::memcpy(destination->pixels, source->pixels,
                static_cast<size_t>(destination->stride) * static_cast<size_t>(destination->getHeight()));
}

bool buffersReady(const CDIB* work, const CDIB* background)
{
    return work && work->pixels && background && background->pixels;
}

// The fitted text, centred, white, into the work buffer, and the buffer to
// the screen.
void drawFittedText(CDrawContext* context, char* text, const BitmapFont& font, CDIB* work,
                    int32_t width, int32_t height, const CRect& size)
{
    // Shortens the caller's own array, so the cut outlasts this draw. Measuring has to follow it:
    // a 31-pixel text in a 40-pixel view starts at x = (40 - 31) / 2 = 4, and a view 20 high gives
    // y = 5.
    fitTextToWidth(text, font, width);
    const int32_t x = (width - font.measureString(text)) / 2;
    const int32_t y = (height - kFittedTextHeight) / 2;
    font.drawString(text, kTextColour, work->pixels, work->stride, x, y, 1.0f, work->getHeight());
    work->draw(context, size, CPoint(0, 0));
}

}  // namespace

void fitTextToWidth(char* text, const BitmapFont& font, int32_t width)
{
    // Cuts one byte at a time from the end and measures again, because the width depends on the
    // characters left. With room for three characters of equal width, "12.5" becomes "12.".
    size_t n = std::strlen(text);
    while (n > 0 && font.measureString(text) > width)
        text[--n] = 0;
    // Removes a decimal point left without digits, so "12." ends as "12". This also applies to a
    // text that fitted uncut, and removes one point at most.
    if (n > 0 && text[n - 1] == '.')
        text[--n] = 0;
}

// ---------------------------------------------------------------------------
// Display text

CText::CText(const CRect& size, CControlListener* listener, long tag, CDIB* fontBitmap,
             VGEditor* editor)
    : CTextEdit(size, nullptr, tag, "", nullptr, 0),
      editor(editor),
      font(fontBitmap),
      listener(listener),
      left(static_cast<int32_t>(size.left)),
      top(static_cast<int32_t>(size.top)),
      right(static_cast<int32_t>(size.right)),
      bottom(static_cast<int32_t>(size.bottom)),
      width(right - left),
      height(bottom - top),
      stride(0),
      workBuffer(nullptr),
      backgroundBuffer(nullptr),
      fontBitmap(fontBitmap)
{
    // The base class was given no listener; the one passed in is kept in this class's own field
    // and is called from looseFocus, after the editor has received the text.
    setWantsFocus(true);
    setTransparency(true);
    setFont(kNormalFontSmall);
    setHoriAlign(kCenterText);
    setFontColor(kBlackCColor);
    setBackColor(kWhiteCColor);
    workBuffer = new CDIB(width, height);
    backgroundBuffer = newClearBuffer(width, height);
    stride = workBuffer->stride;
    if (editor)
        editor->getParameterDisplay(static_cast<int32_t>(tag), text, false);
    // Ends the string at index 255 however much the editor wrote, and also when there is no
    // editor.
    text[255] = 0;
    setDirty(true);
}

CText::~CText()
{
    delete workBuffer;
    delete backgroundBuffer;
}

void CText::setValue(float newValue)
{
    CTextEdit::setValue(newValue);
    if (editor) {
        // Fetches the display text anew, which also brings back the characters that an earlier
        // draw cut off.
        editor->getParameterDisplay(static_cast<int32_t>(getTag()), text, false);
        text[255] = 0;
    }
}

CMouseEventResult CText::onMouseDown(CPoint& where, const long& buttons)
{
    if (!(buttons & kLButton))
        return kMouseEventNotHandled;
    // A field that already has the focus is being edited; going on would begin a second edit and
    // overwrite what has been typed.
    if (getFrame() && getFrame()->getFocusView() == this)
        return kMouseEventNotHandled;
    beginEdit();
    if (editor) {
        // Fetched again before the focus is taken, so that editing starts from the full text and
        // not from the one shortened for drawing.
        editor->getParameterDisplay(static_cast<int32_t>(getTag()), text, false);
        text[255] = 0;
    }
    takeFocus();
    return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
}

void CText::looseFocus()
{
    CFrame* frame = getFrame();
    if (frame && frame->getFocusView() == this) {
        // Clearing the focus view calls this again, and the edit ends there.
        frame->setFocusView(nullptr);
        return;
    }
    // Read before the base call, which closes the field; afterwards the answer would be false and
    // no input would count as committed.
    const bool wasOpen = isFieldOpen();
    CTextEdit::looseFocus();
    const bool committed = wasOpen && bWasReturnPressed;
    // Reset at once, so that a later loss of focus without Return is not taken for a commit.
    bWasReturnPressed = false;
    if (committed) {
        // The editor takes over the text before the listener hears of the change, so the listener
        // is called with the parameter already handed on.
        if (editor)
            editor->setParameterFromText(static_cast<int32_t>(getTag()), text, false);
        if (listener)
            listener->valueChanged(this);
    } else {
        // Without Return the typed text is dropped: setting the unchanged value makes setValue
        // fetch the display text again from the editor, if there is one.
        setValue(getValue());
        setDirty(true);
    }
}

void CText::draw(CDrawContext* context)
{
    if (isFieldOpen()) {
        CTextEdit::draw(context);
        return;
    }
    if (!context || !buffersReady(workBuffer, backgroundBuffer))
        return;
    copyBuffer(workBuffer, backgroundBuffer);
    drawFittedText(context, text, font, workBuffer, width, height, size);
    drawHighlight(context, size);
}

bool CText::isTypeOf(const char* type) const
{
    return std::strcmp(type, "CText") == 0 || CTextEdit::isTypeOf(type);
}

CView* CText::newCopy() const
{
    CText* copy = new CText(size, listener, getTag(), fontBitmap, editor);
    // The qualified call stores the value without asking the editor for a text again. The text is
    // copied after it, so the copy shows exactly what this view holds, including any shortening.
    copy->CTextEdit::setValue(value);
    std::memcpy(copy->text, text, sizeof(text));
    return copy;
}

// ---------------------------------------------------------------------------
// Parameter name

CParamName::CParamName(CControlListener* listener, const CRect& size, long tag, CDIB* fontBitmap,
                       VGEditor* editor)
    : nControl(listener, size, tag), editor(editor), name{}, font(fontBitmap), fontBitmap(fontBitmap)
{
    // The name is read only here. Since draw shortens it in place, a cut name stays cut for the
    // life of the view.
    if (editor)
        editor->getParameterName(static_cast<int32_t>(tag), name);
    name[255] = 0;
}

CParamName::~CParamName() = default;

void CParamName::draw(CDrawContext* context)
{
    if (!context || !buffersReady(workBuffer, backgroundBuffer))
        return;
    copyBuffer(workBuffer, backgroundBuffer);
    drawFittedText(context, name, font, workBuffer, width, height, size);
    drawHighlight(context, size);
}

bool CParamName::isTypeOf(const char* type) const
{
    return std::strcmp(type, "CParamName") == 0 || nControl::isTypeOf(type);
}

CView* CParamName::newCopy() const
{
    // Passing no editor keeps the constructor from asking for the name; the editor and the name
    // are then taken over from this view.
    CParamName* copy = new CParamName(getListener(), size, getTag(), fontBitmap, nullptr);
    copy->editor = editor;
    std::memcpy(copy->name, name, sizeof(name));
    return copy;
}

// ---------------------------------------------------------------------------
// Dial

CLineDial::CLineDial(CControlListener* listener, const CRect& size, long tag)
    : CKnob(size, listener, tag, nullptr, nullptr, CPoint(0, 0)),
      left(static_cast<int32_t>(size.left)),
      top(static_cast<int32_t>(size.top)),
      right(static_cast<int32_t>(size.right)),
      bottom(static_cast<int32_t>(size.bottom)),
      width(right - left),
      height(bottom - top),
      stride(0),
      workBuffer(nullptr),
      backgroundBuffer(nullptr)
{
    workBuffer = new CDIB(width, height);
    backgroundBuffer = newClearBuffer(width, height);
    stride = workBuffer->stride;
}

CLineDial::~CLineDial()
{
    delete workBuffer;
    delete backgroundBuffer;
}

void CLineDial::draw(CDrawContext* context)
{
    if (!context || !buffersReady(workBuffer, backgroundBuffer))
        return;
    copyBuffer(workBuffer, backgroundBuffer);
    // The radius follows from the width alone, less a margin of 2 pixels. For a dial at 10..50 by
    // 20..60, r is 18 and the centre is (20, 20) in buffer coordinates.
    const int32_t r = (right - left) / 2 - 2;
    const float cx = static_cast<float>((left + right) / 2 - left);
    const float cy = static_cast<float>((top + bottom) / 2 - top);
    const float radius = static_cast<float>(r);

    // The 270-degree arc from the lower left over the top to the lower right.
    for (int k = 45; k <= 314; ++k) {
        // Angles start straight down and run over the left side: 45 is lower left, 180 the top,
        // 314 lower right. At radius 18, one-degree steps are about 0.3 pixels apart, so the arc
        // has no gaps. With opacity 0 the old channel is kept and the weighted 128 added, so
        // overlapping points build up brightness, limited to 255.
        const float a = static_cast<float>(k) * kTwoPi / 360.0f;
        CDIB::blendPixel(workBuffer, cx - radius * std::sin(a), cy + radius * std::cos(a), 128, 128,
                         128, 0, 0, 0);
    }
    // The pointer, moving pixels toward white, and a shade line on each side.
    const float b = (getValue() * 270.0f + 45.0f) * kTwoPi / 360.0f;
    // Value 0 gives 45 degrees, 0.5 gives 180 (straight up) and 1 gives 315, matching the arc's
    // ends. Values outside 0..1 would point into the open part at the bottom.
    const float sb = std::sin(b), cb = std::cos(b);
    for (int n = 0; n < r; ++n)
        CDIB::blendPixel(workBuffer, cx - n * sb, cy + n * cb, 255, 255, 255, 255, 255, 255);
    for (int n = 0; n < r; ++n)
        CDIB::blendPixel(workBuffer, cx + cb - n * sb, cy - sb + n * cb, 64, 64, 64, 0, 0, 0);
    for (int n = 0; n < r; ++n)
        CDIB::blendPixel(workBuffer, cx - cb - n * sb, cy + sb + n * cb, 64, 64, 64, 0, 0, 0);

    workBuffer->draw(context, size, CPoint(0, 0));
    drawHighlight(context, size);
}

bool CLineDial::isTypeOf(const char* type) const
{
    return std::strcmp(type, "CLineDial") == 0 || CKnob::isTypeOf(type);
}

CView* CLineDial::newCopy() const
{
    CLineDial* copy = new CLineDial(getListener(), size, getTag());
    copy->CKnob::setValue(value);
    return copy;
}

// ---------------------------------------------------------------------------
// The grid

void VGEditor::openParameterGrid(void* parentWindow, int32_t fontBitmapId)
{
    systemWindow = parentWindow;
    setKnobMode(kLinearMode);
    CRect frameSize(0, 0, rect.right, rect.bottom);
    frame = new CGFrame(frameSize, parentWindow, this);

    const int32_t count = effect->getAeffect()->numParams;
    // Id 0 means no font bitmap and must not reach the cache. The cache keeps ownership; the views
    // only hold the pointer.
    CDIB* fontBitmap = fontBitmapId != 0 ? getCachedBitmap(fontBitmapId) : nullptr;
    CControlListener* listenerPart = static_cast<CControlListener*>(this);

    // The first cell: name, dial and value text stacked in a column 40 wide. Columns are 50 apart
    // and rows 100.
    CRect nameRect(10, 10, 50, 20);
    CRect dialRect(10, 20, 50, 60);
    CRect textRect(10, 70, 50, 80);
    auto place = [](CRect& r, CCoord leftEdge, CCoord down) {
        r.top += down;
        r.bottom += down;
        // The right edge must be set before the left one, since the width is taken from the old
        // left edge: 610..650 moved to 10 gives right = 10 + 40 = 50.
        r.right = leftEdge + (r.right - r.left);
        r.left = leftEdge;
    };
    auto moveRight = [](CRect& r) {
        r.left += 50;
        r.right += 50;
    };
    for (int32_t i = 0; i < count; ++i) {
        // Starts a new row after 12 columns; i > 0 keeps the first cell in place, as 0 % 12 is
        // also 0. Parameter 14 lands in the second row, third column, with its left edge at 110
        // and its dial top at 120.
        if (i > 0 && i % 12 == 0) {
            place(nameRect, 10, 100);
            place(dialRect, 10, 100);
            place(textRect, 10, 100);
        }
        // All three views carry the parameter index as their tag, which is how they ask the editor
        // for texts. Once added, they belong to the frame.
        CParamName* paramName = new CParamName(listenerPart, nameRect, i, fontBitmap, this);
        CLineDial* dial = new CLineDial(listenerPart, dialRect, i);
        CText* valueText = new CText(textRect, listenerPart, i, fontBitmap, this);
        frame->addView(paramName);
        frame->addView(dial);
        frame->addView(valueText);
        const float current = effect->getParameter(i);
        // The value at opening becomes the default, not the current value; that is sent by the
        // last loop.
        dial->setDefaultValue(current);
        valueText->setDefaultValue(current);
        moveRight(nameRect);
        moveRight(dialRect);
        moveRight(textRect);
    }

    onViewsBuilt();
    // Runs after the views have been added and onViewsBuilt has returned, so views added by that
    // hook are in the tree as well.
    scanControls();
    for (int32_t i = 0; i < count; ++i)
        setParameter(i, effect->getParameter(i));
}
