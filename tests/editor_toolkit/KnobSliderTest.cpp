// The knob's film strip frames, modulation ring, drags, wheel and inactive
// state; the slider's travelling value text.
#include <cmath>
#include <cstring>

#include "WidgetFixture.h"
#include "editor_toolkit/CDIB.h"
#include "editor_toolkit/EditorResources.h"
#include "editor_toolkit/KnobSlider.h"
#include "editor_toolkit/ValueText.h"

using namespace VSTGUI;

namespace {

// A film strip of 360 frames of 45 x 45 whose every pixel of frame k holds
// red 16 (k & 15) + 8 and green 8 (k >> 4) + 8, fully opaque.
class Strip
{
public:
    // The frames are stacked downwards, frame k covering rows 45 k to 45 k + 44.
    Strip() : bitmap(new CDIB(45, 360 * 45))
    {
        for (int y = 0; y < 360 * 45; ++y)
            for (int x = 0; x < 45; ++x) {
                uint8_t* p = bitmap->pixels + y * bitmap->stride + 4 * x;
                const int k = y / 45;
                p[0] = 0;
                // Two channels are needed because 360 frames do not fit in one byte. The low four
                // bits of k go into red and the rest into green; the largest values, 248 and 184,
                // still fit. Frame 293 = 18 * 16 + 5 gets red 88 and green 152.
                p[1] = static_cast<uint8_t>(8 * (k >> 4) + 8);
                p[2] = static_cast<uint8_t>(16 * (k & 15) + 8);
                p[3] = 255;
            }
    }
    ~Strip() { bitmap->forget(); }
    CDIB* bitmap;
};

// The frame number a knob's work buffer shows at (x, y), from the strip's
// colours blended opaque over black: floor(s * 255 / 256) = s - 1.
int frameShown(const CEQKnob* knob, int x, int y)
{
    const uint8_t* p = knob->workBuffer->pixels + y * knob->workBuffer->stride + 4 * x;
    // Undoes the colouring after the blend has taken 1 off each channel. For frame 293 the buffer
    // holds red 87 and green 151, which gives 5 + 16 * 18 = 293.
    return (p[2] + 1 - 8) / 16 + 16 * ((p[1] + 1 - 8) / 8);
}

class KnobTest : public WidgetFixture
{
protected:
    // Each knob shares the fixture's strip. The frame takes over the new knob, so tests must not
    // delete it.
    CEQKnob* addKnob(CRect rect = CRect(0, 0, 45, 45), long tag = 3)
    {
        auto* knob = new CEQKnob(editor, rect, tag, strip.bitmap);
        frame()->addView(knob);
        editor->scanControls();
        return knob;
    }
    // Draws the knob alone, without the frame's own drawing; the tests then read the result from
    // its work buffer.
    void drawKnob(CEQKnob* knob)
    {
        CDrawContext* context = frame()->createDrawContext();
        knob->draw(context);
        context->forget();
    }
    Strip strip;
};

TEST(KnobFrames, ValueToFilmStripFrame)
{
    // The expected frames follow 270 (v - 0.5) cut toward zero, plus 360 when negative. 0.25 gives
    // -67.5, cut to -67, so frame 293, while 0.75 gives 67. Values outside 0 to 1 stay at the end
    // frames 225 and 135.
    const std::pair<float, int> cases[] = {{0.5f, 0},    {0.0f, 225},  {1.0f, 135},
                                           {0.25f, 293}, {0.75f, 67},  {0.001f, 226},
                                           {1.5f, 135},  {-1.0f, 225}, {0.496f, 359}};
    for (const auto& c : cases)
        EXPECT_EQ(CEQKnob::frameForValue(c.first), c.second) << c.first;
}

TEST_F(KnobTest, DrawsTheFrameOfItsValueAndFrameZeroWhenInactive)
{
    CEQKnob* knob = addKnob();
    for (float v : {0.5f, 0.0f, 1.0f, 0.25f}) {
        knob->setValue(v);
        drawKnob(knob);
        EXPECT_EQ(frameShown(knob, 0, 0), CEQKnob::frameForValue(v)) << v;
        // Drawing clears the flag, so the redraw asked for by setInactive below is seen on its
        // own.
        EXPECT_FALSE(knob->isDirty());
    }
    // The value is still 0.25, which showed frame 293, so frame 0 can come only from the inactive
    // state.
    knob->setInactive(true);
    EXPECT_TRUE(knob->isDirty());
    drawKnob(knob);
    EXPECT_EQ(frameShown(knob, 0, 0), 0);
}

TEST_F(KnobTest, ATallKnobAtTheLastFramesStaysInsideTheStrip)
{
    // The knob is 15 rows taller than a frame. Frame 359 starts at row 16155 of 16200, so copying
    // all 60 rows would run past the end of the strip.
    CEQKnob* knob = addKnob(CRect(0, 0, 45, 60));
    knob->setValue(0.496f);  // frame 359, the strip's last 45 rows
    drawKnob(knob);
    // Row 44 is the last one the strip can supply here, and it must still be drawn.
    EXPECT_EQ(frameShown(knob, 0, 44), 359);
    knob->setValue(7.0f);
    // Nothing is read back: a value far above 1 just has to be drawn without reading beyond the
    // strip.
    drawKnob(knob);
}

TEST_F(KnobTest, ModulationRing)
{
    CEQKnob* knob = addKnob();
    const float r = 0.35f * 45.0f, cx = 22.0f, cy = 21.0f;
    // Whether the ring covers the middle of its band at this fraction of a
    // turn (clockwise from straight down).
    auto ringAt = [&](float position) {
        // Sine is subtracted from x and cosine added to y, so 0 is straight down and 0.25 is to
        // the left. The radius less 1 is the middle of the ring's band.
        const float a = 2.0f * 3.14159265f * position;
        const int x = static_cast<int>(cx - std::sin(a) * (r - 1.0f));
        const int y = static_cast<int>(cy + std::cos(a) * (r - 1.0f));
        const uint8_t* p = knob->workBuffer->pixels + y * knob->workBuffer->stride + 4 * x;
        // The strip's blue is 0 everywhere, so a frame's own pixels cannot be taken for the ring.
        return p[2] == 135 && p[1] == 167 && p[0] == 191;
    };
    struct Case {
        float value, modulation;
        std::vector<float> inside, outside;
    };
    // A value v lies at 0.125 + 0.75 v of a turn. Modulation 0 thus runs from 0.125 up to 0.465,
    // which is 0.035 short of the pointer. Modulation 0.52 ends at 0.515, inside that gap, so no
    // ring is drawn.
    const Case cases[] = {
        // From 0.035 beyond the pointer (0.5) to the modulation's end (0.875).
        {0.5f, 1.0f, {0.55f, 0.7f, 0.86f}, {0.3f, 0.45f, 0.51f, 0.9f}},
        {0.5f, 0.0f, {0.14f, 0.3f, 0.45f}, {0.55f, 0.7f, 0.1f}},
        {0.5f, 0.5f, {}, {0.3f, 0.5f, 0.7f}},
        {0.5f, 0.52f, {}, {0.51f, 0.52f}},   // closer than the gap
        {0.5f, 0.45f, {}, {0.463f, 0.464f}}, // a span of 0.0025
    };
    for (const Case& c : cases) {
        knob->setValue(c.value);
        knob->setModulationValue(c.modulation);
        drawKnob(knob);
        for (float p : c.inside)
            EXPECT_TRUE(ringAt(p)) << c.value << " " << c.modulation << " at " << p;
        for (float p : c.outside)
            EXPECT_FALSE(ringAt(p)) << c.value << " " << c.modulation << " at " << p;
    }
    knob->setDirty(false);
    knob->setModulationValue(3.0f);  // clamped to 1
    EXPECT_FLOAT_EQ(knob->modulationValue, 1.0f);
    knob->setDirty(false);
    knob->setModulationValue(1.0f);  // no change, no redraw
    EXPECT_FALSE(knob->isDirty());
}

TEST_F(KnobTest, RightDragsTwentyTimesFinerThanLeft)
{
    CEQKnob* knob = addKnob(CRect(100, 100, 145, 145));
    struct Case {
        long buttons;
        float expected;
    };
    for (const Case& c : {Case{kLButton, 0.7f}, Case{kRButton, 0.51f}}) {
        settle(3, 0.5f, knob);
        // 40 pixels upwards: the left button adds 0.2, or 0.005 a pixel, and the right button
        // 0.01, or 0.00025 a pixel.
        CPoint down(120, 120), up(120, 80);
        EXPECT_EQ(frame()->onMouseDown(down, c.buttons), kMouseEventHandled);
        frame()->onMouseMoved(up, c.buttons);
        frame()->onMouseUp(up, 0);
        EXPECT_NEAR(effect->values[3], c.expected, 1e-5) << c.buttons;
        const Trace t = trace();
        ASSERT_GE(t.size(), 3u);
        // How many values are sent in between is left open, but they must all lie within one
        // gesture.
        EXPECT_EQ(t.front(), "begin 3");
        EXPECT_EQ(t.back(), "end 3");
    }
}

TEST_F(KnobTest, ResetWheelAndInactiveClicks)
{
    CEQKnob* knob = addKnob();
    knob->setDefaultValue(0.3f);
    // With this setting one wheel step is 0.01 of the range, and a tenth of that with Shift.
    knob->setWheelInc(1.0f);
    settle(3, 0.8f, knob);
    CPoint where(20, 20);
    EXPECT_EQ(knob->onMouseDown(where, kLButton | kDoubleClick),
              kMouseDownEventHandledButDontNeedMovedOrUpEvents);
    EXPECT_FLOAT_EQ(effect->values[3], 0.3f);
    EXPECT_EQ(trace(), (Trace{"begin 3", "set 3 0.300", "end 3"}));

    settle(3, 0.8f, knob);
    // An Alt click resets to the default just as the double click did.
    knob->onMouseDown(where, kLButton | kAlt);
    EXPECT_FLOAT_EQ(effect->values[3], 0.3f);
    EXPECT_EQ(knob->onMouseDown(where, kLButton | kApple), kMouseEventNotImplemented);

    settle(3, 0.5f, knob);
    EXPECT_TRUE(knob->onWheel(where, 1.0f, 0));
    EXPECT_NEAR(effect->values[3], 0.51f, 1e-6);
    // A wheel step has no button press or release around it, so it brings its own begin and end.
    EXPECT_EQ(trace(), (Trace{"begin 3", "set 3 0.510", "end 3"}));
    knob->setDirty(false);
    EXPECT_TRUE(knob->onWheel(where, 1.0f, kShift));
    EXPECT_NEAR(effect->values[3], 0.511f, 1e-6);
    // One pixel past the right edge at 45: the knob checks the position itself.
    CPoint outside(46, 20);
    EXPECT_FALSE(knob->onWheel(outside, 1.0f, 0));

    knob->setInactive(true);
    settle(3, 0.5f, knob);
    // Inactive, it reports the click as handled, so no drag follows, yet sends neither a gesture
    // nor the default value.
    EXPECT_EQ(knob->onMouseDown(where, kLButton | kDoubleClick),
              kMouseDownEventHandledButDontNeedMovedOrUpEvents);
    EXPECT_EQ(knob->onMouseDown(where, kLButton), kMouseDownEventHandledButDontNeedMovedOrUpEvents);
    EXPECT_FLOAT_EQ(effect->values[3], 0.5f);
    EXPECT_TRUE(trace().empty());
    EXPECT_TRUE(knob->onWheel(where, 1.0f, 0));  // the wheel still steps it
    EXPECT_NEAR(effect->values[3], 0.51f, 1e-6);
}

class SliderTest : public WidgetFixture
{
protected:
    void SetUp() override
    {
        // The base comes first, because the slider needs its editor and frame.
        WidgetFixture::SetUp();
        handle = new CDIB(15, 23);
        slider = new CEQHSlider(handle, 100, nullptr, CRect(10, 50, 140, 73), editor, 4,
                                CPoint(0, 0), getCachedBitmap(101), editor, CPoint(0, 0),
                                kHorizontal | kLeft);
        frame()->addView(slider);
        editor->scanControls();
    }
    void TearDown() override
    {
        // The test keeps its reference to the handle until the base has finished, so the bitmap
        // outlasts whatever that does with the slider.
        WidgetFixture::TearDown();
        handle->forget();
    }
    CDIB* handle = nullptr;
    CEQSlider* slider = nullptr;
};

TEST_F(SliderTest, TheTextTravelsBesideTheHandle)
{
    // The text joined the slider's parent once, drawn after it.
    ASSERT_EQ(frame()->getNbViews(), 2);
    EXPECT_EQ(frame()->getView(1), slider->valueText);
    struct Case {
        float value;
        CRect rect;
    };
    // pos = 100 v; dy = trunc(23 / 2 - 9) = 2.
    const Case cases[] = {
        {0.3f, CRect(56, 52, 86, 63)},
        {0.5f, CRect(76, 52, 106, 63)},
        {0.7f, CRect(49, 52, 79, 63)},
    };
    // At 0.3 the handle spans 40 to 55 and the text starts one pixel after it, at 56. At 0.7 the
    // handle starts at 80 and the text changes sides, ending at 79. The top is 50 + 2 = 52.
    for (const Case& c : cases) {
        slider->setValue(c.value);
        EXPECT_EQ(slider->valueText->getViewSize(), c.rect) << c.value;
        // The area that reacts to the mouse must travel along, or the text would answer at its old
        // place.
        CRect mouseable;
        slider->valueText->getMouseableArea(mouseable);
        EXPECT_EQ(mouseable, c.rect);
    }
}

TEST_F(SliderTest, TheTextShowsWhileTheMouseIsOverEither)
{
    CEQText* text = slider->valueText;
    // In this mode the flags are 5 while the mouse is away and 4 while it is over the slider or
    // the text.
    EXPECT_EQ(text->interactionFlags, 5);
    CPoint over(20, 60);
    slider->onMouseEntered(over, 0);
    EXPECT_EQ(text->interactionFlags, 4);
    slider->setValue(0.3f);
    // At 0.3 the text covers (56, 52) to (86, 63), so the first point is inside it. Leaving the
    // slider towards the text must not hide it.
    CPoint intoText(60, 55), away(300, 300);
    slider->onMouseExited(intoText, 0);
    EXPECT_EQ(text->interactionFlags, 4);
    slider->onMouseExited(away, 0);
    EXPECT_EQ(text->interactionFlags, 5);

    const std::pair<int, int> modes[] = {{0, 2}, {2, 0}, {1, 5}};
    for (const auto& m : modes) {
        slider->setTextMode(m.first);
        EXPECT_EQ(text->interactionFlags, m.second) << m.first;
    }
    // Only mode 1 follows the mouse.
    slider->setTextMode(2);
    // In mode 1 this exit would set the flags to 5; here they stay 0.
    slider->onMouseExited(away, 0);
    EXPECT_EQ(text->interactionFlags, 0);
}

TEST_F(SliderTest, DoubleClickResetsAndAltIsRemembered)
{
    slider->setDefaultValue(0.25f);
    settle(4, 0.9f, slider);
    CPoint where(20, 60);
    EXPECT_EQ(slider->onMouseDown(where, kLButton | kDoubleClick),
              kMouseDownEventHandledButDontNeedMovedOrUpEvents);
    EXPECT_FLOAT_EQ(effect->values[4], 0.25f);
    EXPECT_EQ(trace(), (Trace{"begin 4", "set 4 0.250", "end 4"}));
    // The Alt state outlives the mouse-up, so it can be asked for after the click. The next plain
    // click clears it.
    slider->onMouseDown(where, kLButton | kAlt);
    slider->onMouseUp(where, 0);
    EXPECT_NE(slider->wasAltClick(), 0);
    slider->onMouseDown(where, kLButton);
    slider->onMouseUp(where, 0);
    EXPECT_EQ(slider->wasAltClick(), 0);
}

}  // namespace
