/*
 * Draws and runs a rotary knob and a slider with a travelling value text on top of the toolkit's
 * own controls. The knob copies the pixels behind it when attached, and each draw composes that
 * copy, a strip frame and the modulation ring in a work buffer before putting the result on
 * screen. Its press and move handlers rewrite the buttons and leave the dragging to CKnob. The
 * slider steers a separate text view: setValue places it, the hover handlers switch its
 * interaction flags, and attached hands it to the parent container.
 */
#include "editor_toolkit/KnobSlider.h"

#include <cmath>
#include <cstring>

#include "editor_toolkit/CDIB.h"
#include "editor_toolkit/ValueText.h"

using namespace VSTGUI;

namespace {

// Rows of one film strip frame.
constexpr int32_t kKnobFrameHeight = 45;
// Distance kept between the pointer and the start of the modulation ring, as
// a fraction of a turn, and the shortest ring drawn.
constexpr float kRingGap = 0.035f;
constexpr float kShortestRing = 0.01f;
constexpr float kPi = 3.14159265358979f;

void clearPixels(CDIB* bitmap)
{
    if (bitmap && bitmap->pixels)
        std::memset(bitmap->pixels, 0,
                    static_cast<size_t>(bitmap->stride) * static_cast<size_t>(bitmap->getHeight()));
}

}  // namespace

// ---------------------------------------------------------------------------
// Knob

CEQKnob::CEQKnob(CControlListener* listener, const CRect& size, long tag, CDIB* knobStrip)
    : CKnob(size, listener, tag, nullptr, nullptr, CPoint(0, 0)),
      baseTag(static_cast<int32_t>(tag)),
      width(static_cast<int32_t>(size.width())),
      height(static_cast<int32_t>(size.height())),
      stride(0),
      workBuffer(nullptr),
      backgroundCopy(nullptr),
      knobStrip(knobStrip)
{
    // Sets how much finer a drag with shift held is; right-button drags get the same through the
    // kShift added to their buttons.
    setZoomFactor(20.0f);
    backgroundCopy = new CDIB(width, height);
    workBuffer = new CDIB(width, height);
    stride = workBuffer->stride;
    // Gives a draw that comes before attached zeroed pixels to start from. The work buffer needs
    // no clearing, as draw overwrites it completely.
    clearPixels(backgroundCopy);
}

CEQKnob::~CEQKnob()
{
    delete workBuffer;
    delete backgroundCopy;
}

int32_t CEQKnob::frameForValue(float value)
{
    // Values outside 0..1 show the ends of the range: the strip holds 360
    // frames and no more.
    const float limited = value < 0.0f ? 0.0f : value > 1.0f ? 1.0f : value;
    // The cast cuts towards zero: 0.25 gives -67.5, becomes -67 and wraps to frame 293.
    int32_t angle = static_cast<int32_t>((limited - 0.5f) * 270.0f);
    if (angle < 0)
        angle += 360;
    return angle;
}

void CEQKnob::setInactive(bool flag)
{
    inactive = flag;
    setDirty(true);
}

void CEQKnob::setModulationValue(float v)
{
    // Limiting before the comparison means that 1.2 followed by 1.5 counts as no change and causes
    // no redraw.
    const float limited = v < 0.0f ? 0.0f : v > 1.0f ? 1.0f : v;
    if (limited != modulationValue) {
        modulationValue = limited;
        setDirty(true);
    }
}

CMouseEventResult CEQKnob::onMouseDown(CPoint& where, const long& buttons)
{
    if (inactive)
        return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    if (buttons & kApple)
        return kMouseEventNotImplemented;
    if ((buttons & kDoubleClick) || ((buttons & kLButton) && (buttons & kAlt))) {
        // checkDefaultValue judges by the buttons it is given, so it gets the toolkit's reset
        // combination instead of the ones really held.
        checkDefaultValue(kLButton | kControl);
        return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    }
    long used = buttons;
    // CKnob drags only with the left button, so a right press is passed on as a left press with
    // shift. onMouseMoved must add the same bits, or the drag would stall after the press.
    if (used & kRButton)
        used |= kLButton | kShift;
    const CMouseEventResult result = CKnob::onMouseDown(where, used);
    // Hides the cursor only when a drag has really begun; onMouseUp or looseFocus brings it back.
    if (result == kMouseEventHandled)
        showMouse(false, true);
    return result;
}

CMouseEventResult CEQKnob::onMouseMoved(CPoint& where, const long& buttons)
{
    long used = buttons;
    if (used & kRButton)
        used |= kLButton | kShift;
    return CKnob::onMouseMoved(where, used);
}

CMouseEventResult CEQKnob::onMouseUp(CPoint& where, const long& buttons)
{
    showMouse(true, true);
    // The base handler is not called here, so this closes the edit that CKnob::onMouseDown opened.
    endEdit();
    return kMouseEventHandled;
}

CMouseEventResult CEQKnob::onMouseEntered(CPoint& where, const long& buttons)
{
    return kMouseEventHandled;
}

CMouseEventResult CEQKnob::onMouseExited(CPoint& where, const long& buttons)
{
    return kMouseEventHandled;
}

void CEQKnob::looseFocus()
{
    // Focus can go in the middle of a drag, which must not leave the cursor hidden.
    showMouse(true, true);
}

bool CEQKnob::onWheel(const CPoint& where, const float& distance, const long& buttons)
{
    if (!getMouseEnabled() || !where.isInside(size))
        return false;
    const float fine = (buttons & kShift) ? 0.1f : 1.0f;
    // With a wheel increment of 0.1, a distance of 1 moves the value by 0.001, or by 0.0001 with
    // shift. bounceValue then brings it back into the control's range.
    value += getWheelInc() * (distance * fine) * 0.01f;
    bounceValue();
    if (isDirty() && listener) {
        beginEdit();
        listener->valueChanged(this);
        endEdit();
    }
    return true;
}

bool CEQKnob::attached(CView* parent)
{
    // The base class is attached on the first call only, while the background is copied again on
    // each call, since draw starts from that copy.
    if (!attachedOnce) {
        attachedOnce = true;
        CKnob::attached(parent);
    }
    copyBackgroundBehind(this, backgroundCopy);
    return true;
}

void CEQKnob::draw(CDrawContext* context)
{
    if (!workBuffer || !workBuffer->pixels || !backgroundCopy || !backgroundCopy->pixels)
        return;
    // Both buffers were created with the same width and height, so one size serves for the whole
    // copy.
    std::memcpy(workBuffer->pixels, backgroundCopy->pixels,
                static_cast<size_t>(workBuffer->stride) * static_cast<size_t>(workBuffer->getHeight()));

    const int32_t angle = inactive ? 0 : frameForValue(value);
    // The last argument is the first strip row of the frame: frame 225 starts at row 10125.
    if (knobStrip)
        blendDIB(workBuffer, knobStrip, 0, 0, width, height, 0, angle * kKnobFrameHeight);

    // Positions are fractions of a turn clockwise from straight down; the
    // knob's 270 degrees run from 0.125 to 0.875.
    const float p = 0.125f + 0.75f * value;
    const float m = 0.125f + 0.75f * modulationValue;
    if (std::fabs(p - m) >= kRingGap) {
        // The ring starts a gap away from the pointer, on the side facing the modulation. For
        // value 0.5 and modulation 1, p is 0.5 and m is 0.875, so it spans 0.535 to 0.875.
        // Together the two limits demand a distance above 0.045 of a turn, which is 0.06 in value.
        const float e = p > m ? p - kRingGap : p + kRingGap;
        const float lower = e < m ? e : m;
        const float upper = e < m ? m : e;
        if (upper - lower > kShortestRing) {
            const float r = 0.35f * static_cast<float>(width < height ? width : height);
            const float cx = static_cast<float>(static_cast<int32_t>(0.5f * width));
            const float cy = static_cast<float>(static_cast<int32_t>(0.5f * height) - 1);
            // Nine points on each of two arcs make 18 points, or 36 floats; changing the step
            // count means changing this size and the count given to fillPolygon.
            float points[36];
            int n = 0;
            for (int k = 0; k <= 8; ++k) {
                const float a = 2.0f * kPi * (upper + (k / 8.0f) * (lower - upper));
                points[n++] = cx - std::sin(a) * (r + 2.0f);
                points[n++] = cy + std::cos(a) * (r + 2.0f);
            }
            // The inner arc runs backwards so that the outline closes without crossing itself.
            for (int k = 8; k >= 0; --k) {
                const float a = 2.0f * kPi * (upper + (k / 8.0f) * (lower - upper));
                points[n++] = cx - std::sin(a) * (r - 4.0f);
                points[n++] = cy + std::cos(a) * (r - 4.0f);
            }
            fillPolygon(workBuffer, points, 18, 1.0f);
        }
    }

    workBuffer->draw(context, size, CPoint(0, 0));
    drawHighlight(context, size);
    setDirty(false);
}

// ---------------------------------------------------------------------------
// Slider

CEQSlider::CEQSlider(CDIB* handle, long handleRange, CDIB* background, const CRect& size,
                     CControlListener* listener, long tag, const CPoint& handleOffset,
                     CDIB* fontBitmap, VGEditor* editor, const CPoint& backgroundOffset, long style)
    : CSlider(size, listener, tag, handleOffset, handleRange, handle, background, backgroundOffset,
              style),
      valueText(nullptr),
      handleRange(handleRange),
      handleOffset(handleOffset),
      handleBitmap(handle)
{
    setFreeClick(false);
    CRect textRect(size.left + 20, size.top, size.left + 50, size.top + 11);
    valueText = new CEQText(textRect, listener, tag, fontBitmap, editor, 2, false);
    // Matches the initial textMode of 1 with the mouse elsewhere.
    valueText->setInteractionFlags(5);
}

CEQSlider::~CEQSlider()
{
    // Once added, the text belongs to the parent, which frees it.
    if (!textAdded)
        valueText->forget();
}

void CEQSlider::setValue(float v)
{
    value = v;
    const int32_t pos = static_cast<int32_t>(static_cast<float>(handleRange) * v + handleOffset.x);
    const float handleHeight = handleBitmap ? static_cast<float>(handleBitmap->getHeight()) : 0.0f;
    const int32_t dy = static_cast<int32_t>(handleHeight * 0.5f - 9.0f);
    // Up to the middle the text sits to the right of the handle, beyond it to the left, which
    // keeps it off the slider's ends. At pos 50 it starts at 66; at pos 60 it covers 29 to 59,
    // measured from size.left.
    const CCoord left = v <= 0.5f ? size.left + pos + 16 : size.left + pos - 31;
    CRect textRect(left, size.top + dy, left + 30, size.top + dy + 11);
    valueText->setViewSize(textRect, true);
    // The mouse area has to move along with the view, or the text would react at its old place.
    valueText->setMouseableArea(textRect);
}

bool CEQSlider::isDirty() const
{
    return valueText->isDirty() || CSlider::isDirty();
}

CMouseEventResult CEQSlider::onMouseDown(CPoint& where, const long& buttons)
{
    // Shows the text even if no enter event came before the press.
    onMouseEntered(where, buttons);
    if (buttons & kDoubleClick) {
        checkDefaultValue(kLButton | kControl);
        return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    }
    // Keeps the masked bit itself, so test it for nonzero, not for 1.
    altClick = static_cast<int32_t>(buttons & kAlt);
    return CSlider::onMouseDown(where, buttons);
}

CMouseEventResult CEQSlider::onMouseUp(CPoint& where, const long& buttons)
{
    // A drag may end outside the slider, so the exit test runs here too and leaves the text alone
    // if the mouse is still over either area.
    onMouseExited(where, buttons);
    endEdit();
    return kMouseEventHandled;
}

CMouseEventResult CEQSlider::onMouseEntered(CPoint& where, const long& buttons)
{
    if (textMode == 1)
        valueText->setInteractionFlags(4);
    return kMouseEventHandled;
}

CMouseEventResult CEQSlider::onMouseExited(CPoint& where, const long& buttons)
{
    if (textMode == 1) {
        auto inside = [&](const CRect& r) {
            return where.x >= r.left && where.y >= r.top && where.x < r.right && where.y < r.bottom;
        };
        // Both areas count, because the text can be reached from the slider without the hover
        // ending. The right and bottom edges lie outside.
        if (!inside(size) && !inside(valueText->getViewSize()))
            valueText->setInteractionFlags(5);
    }
    return kMouseEventHandled;
}

bool CEQSlider::attached(CView* parent)
{
    if (!attachedOnce) {
        attachedOnce = true;
        CSlider::attached(parent);
    }
    // If the parent is no container, the text stays owned by the slider and the next call tries
    // again.
    if (!textAdded) {
        if (CViewContainer* container = dynamic_cast<CViewContainer*>(parent)) {
            textAdded = true;
            container->addView(valueText);
        }
    }
    return true;
}

void CEQSlider::setTextMode(int32_t mode)
{
    // Flags 5 and 4 are the resting and hovered states of mode 1; the hover handlers leave the
    // other modes alone. An unlisted mode is stored without touching the flags.
    textMode = mode;
    if (mode == 0)
        valueText->setInteractionFlags(2);
    else if (mode == 1)
        valueText->setInteractionFlags(5);
    else if (mode == 2)
        valueText->setInteractionFlags(0);
}

int32_t CEQSlider::wasAltClick()
{
    return altClick;
}
