// The value text: drags, wheel steps, resets and typed values, each one edit
// gesture that reaches the effect; note and alternate texts; prefix
// stripping; the number and unit colours; hover visibility.
#include <cstring>

#include "WidgetFixture.h"
#include "editor_toolkit/BitmapFont.h"
#include "editor_toolkit/CDIB.h"
#include "editor_toolkit/EditorResources.h"
#include "editor_toolkit/ValueText.h"

using namespace VSTGUI;

namespace {

// Puts one value text into the fixture's frame and drives it by its mouse and wheel handlers or by
// the typing field. The results are read at the far end: effect->values for the parameter, trace()
// for the host's begin, set and end calls, editor->typed for committed texts.
class ValueTextTest : public WidgetFixture
{
protected:
    CEQText* addText(int32_t mode, long tag = 2, CRect rect = CRect(0, 0, 60, 12))
    {
        auto* text = new CEQText(rect, editor, tag, getCachedBitmap(102), editor, mode, false);
        frame()->addView(text);
        editor->scanControls();
        return text;
    }
    // Opens the typing field through a double click; the handler answers.
    void typeInto(CEQText* text, TextEditAction action, const std::string& typed,
                  std::string* shown = nullptr)
    {
        // The handler copies the pointer, not the string, and stays installed until the next
        // typeInto or TearDown. The string behind shown must therefore live as long as a field can
        // still open.
        setTextEditHandler([=](CTextEdit&, std::string& t) {
            if (shown)
                *shown = t;
            // What the field opened with has to be copied out first, because t carries both the
            // opening text and the answer.
            t = typed;
            return action;
        });
        // Through the frame, which ends any other focus first.
        CRect r = text->getViewSize();
        CPoint where(r.left + 2, r.top + 2);
        EXPECT_EQ(frame()->onMouseDown(where, kLButton | kDoubleClick),
                  kMouseDownEventHandledButDontNeedMovedOrUpEvents);
    }
};

// Every case starts at 0.5, and downward movement lowers the value. A plain left drag moves 1/400
// per pixel: 40 pixels give 0.5 - 0.1 = 0.4. The right button or shift makes it ten times finer:
// 0.5 - 0.01 = 0.49. Dragging up by 400 would reach 1.5 and stops at 1; down by 1000 would reach
// -2 and stops at 0.
TEST_F(ValueTextTest, ADragIsOneGestureAndMovesByItsDistance)
{
    struct Case {
        long buttons;
        int dy;
        float expected;
    };
    const Case cases[] = {
        {kLButton, 40, 0.4f},
        {kRButton, 40, 0.49f},
        {kLButton | kShift, 40, 0.49f},
        {kLButton, -400, 1.0f},  // clamped
        {kLButton, 1000, 0.0f},
    };
    CEQText* text = addText(1);
    for (const Case& c : cases) {
        // Resets value and trace, so that no case sees the gesture of the one before. The last
        // case ends at 0, which the text check after the loop relies on.
        settle(2, 0.5f, text);
        CPoint down(10, 100), moved(10, 100 + c.dy);
        text->onMouseDown(down, c.buttons);
        text->onMouseMoved(moved, c.buttons);
        text->onMouseUp(moved, 0);
        EXPECT_NEAR(effect->values[2], c.expected, 1e-6) << c.buttons << " " << c.dy;
        const Trace t = trace();
        // Begin, at least one set, and end. The assertion also keeps front() and back() off an
        // empty trace.
        ASSERT_GE(t.size(), 3u);
        EXPECT_EQ(t.front(), "begin 2");
        EXPECT_EQ(t.back(), "end 2");
        // rfind with position 0 is a prefix test. The number of sets is left open; only their
        // place between begin and end is fixed.
        for (size_t i = 1; i + 1 < t.size(); ++i)
            EXPECT_EQ(t[i].rfind("set 2 ", 0), 0u) << t[i];
    }
    // The text follows the effect's display of the new value.
    EXPECT_STREQ(text->getText(), "0.00");
}

// With a wheel increment of 1 a step is worth 0.01, and with shift 0.001: 0.5 goes to 0.51, then
// back down to 0.509.
TEST_F(ValueTextTest, WheelStepsAreGesturesOfTheirOwn)
{
    CEQText* text = addText(1);
    text->setWheelInc(1.0f);
    settle(2, 0.5f, text);
    CPoint inside(30, 6);
    EXPECT_TRUE(text->onWheel(inside, 1.0f, 0));
    EXPECT_NEAR(effect->values[2], 0.51f, 1e-6);
    EXPECT_EQ(trace(), (Trace{"begin 2", "set 2 0.510", "end 2"}));
    text->setDirty(false);
    EXPECT_TRUE(text->onWheel(inside, -1.0f, kShift));
    EXPECT_NEAR(effect->values[2], 0.509f, 1e-6);

    CPoint edge(60, 12), outside(61, 6);
    EXPECT_TRUE(text->onWheel(edge, 1.0f, 0));  // edges count as inside
    EXPECT_FALSE(text->onWheel(outside, 1.0f, 0));
    // Flag 1 makes the text refuse the wheel even at a point that worked before.
    text->setInteractionFlags(1);
    EXPECT_FALSE(text->onWheel(inside, 1.0f, 0));
}

// Control with a left click resets to the default as a complete gesture. The other clicks here
// must leave the host's trace empty, although their return codes differ.
TEST_F(ValueTextTest, ModifierClicks)
{
    CEQText* text = addText(1);
    text->setDefaultValue(0.25f);
    settle(2, 0.75f, text);
    CPoint where(5, 5);
    EXPECT_EQ(text->onMouseDown(where, kLButton | kControl),
              kMouseDownEventHandledButDontNeedMovedOrUpEvents);
    EXPECT_FLOAT_EQ(effect->values[2], 0.25f);
    EXPECT_EQ(trace(), (Trace{"begin 2", "set 2 0.250", "end 2"}));

    // Drops the reset's gesture, so the empty traces below speak for the later clicks alone.
    clearTrace();
    EXPECT_EQ(text->onMouseDown(where, kLButton | kApple), kMouseEventNotImplemented);
    EXPECT_EQ(text->onMouseDown(where, kMButton), kMouseEventNotHandled);
    EXPECT_TRUE(trace().empty());

    // Shift and control switch to the alternate text.
    editor->display = [](int32_t, char* t, bool alternate) { std::strcpy(t, alternate ? "+120 ct" : "5 %"); };
    // The switch also fetches the text again, now with alternate set, so the new text shows
    // without a setValue. It changes the display only, hence no gesture.
    text->onMouseDown(where, kLButton | kShift | kControl);
    EXPECT_TRUE(text->alternateDisplay);
    EXPECT_STREQ(text->getText(), "+120 ct");
    EXPECT_TRUE(trace().empty());
}

TEST_F(ValueTextTest, TypedValueIsCommittedOnlyWithReturn)
{
    CEQText* text = addText(1);
    settle(2, 0.5f, text);
    typeInto(text, TextEditAction::commit, "0.75");
    EXPECT_FLOAT_EQ(effect->values[2], 0.75f);
    // The field's own gesture closes around no change; the commit is one more.
    EXPECT_EQ(trace(), (Trace{"begin 2", "end 2", "begin 2", "set 2 0.750", "end 2"}));
    EXPECT_STREQ(text->getText(), "0.75");
    ASSERT_EQ(editor->typed.size(), 1u);
    EXPECT_FALSE(editor->typed[0].alternate);

    // Leaving without Return restores the text and sends nothing.
    clearTrace();
    // keepOpen leaves the field open holding an empty text. The mouse down far outside the 60 x 12
    // view then takes the focus away, and the empty text must not be sent as a value.
    typeInto(text, TextEditAction::keepOpen, "");
    ASSERT_TRUE(text->isEditing());
    CPoint elsewhere(300, 300);
    frame()->onMouseDown(elsewhere, kLButton);
    EXPECT_FALSE(text->isEditing());
    EXPECT_FLOAT_EQ(effect->values[2], 0.75f);
    EXPECT_STREQ(text->getText(), "0.75");
    EXPECT_EQ(trace(), (Trace{"begin 2", "end 2"}));
    // Still the single entry from the commit above.
    EXPECT_EQ(editor->typed.size(), 1u);
}

TEST_F(ValueTextTest, NoteTextShowsSemitonesAndSendsCents)
{
    CEQText* text = addText(1);
    text->noteDisplay = true;
    struct Case {
        const char* cents;
        const char* shown;
    };
    // Cents are rounded to the nearest semitone with halves going up, also below zero: 12.5
    // becomes 13, but -12.5 becomes -12. Zero carries a plus sign.
    const Case cases[] = {{"+1250 cents", "+13"}, {"-1250 cents", "-12"}, {"0.0", "+0"}, {"49", "+0"},
                          {"50", "+1"}};
    for (const Case& c : cases) {
        editor->display = [&](int32_t, char* t, bool alternate) {
            EXPECT_TRUE(alternate);
            std::strcpy(t, c.cents);
        };
        text->setValue(0.5f);
        EXPECT_STREQ(text->getText(), c.shown) << c.cents;
    }
    // The lambda refers to the loop's case, so it is removed before typing starts.
    editor->display = nullptr;
    // Typing goes the other way: 7 semitones are sent as 700 cents, marked as alternate text.
    typeInto(text, TextEditAction::commit, "7");
    ASSERT_EQ(editor->typed.size(), 1u);
    EXPECT_EQ(editor->typed[0].text, "700");
    EXPECT_TRUE(editor->typed[0].alternate);
}

TEST_F(ValueTextTest, StripPrefixOpensTheFieldWithoutTheBankName)
{
    struct Case {
        const char* name;
        const char* opened;
    };
    // The cut takes everything up to the dash and one character more, whatever that is. In
    // "Bank-Lead" the dash is at index 4, so the text starts at index 6 with "ead". "Bank -" has
    // nothing after the dash and opens empty; without a dash the name stays whole.
    const Case cases[] = {{"Bank - Lead", "Lead"}, {"Lead", "Lead"}, {"Bank -", ""},
                          {"Bank-Lead", "ead"}, {"Lo-Fi Pad", "i Pad"}};
    auto* text = new CEQText(CRect(0, 0, 80, 12), editor, kGUIPresetName, getCachedBitmap(102),
                             nullptr, 0, true);
    frame()->addView(text);
    text->stripPrefix = true;
    for (const Case& c : cases) {
        text->setText(c.name);
        std::string shown;
        // Cancelling keeps the empty answer from being committed.
        typeInto(text, TextEditAction::cancel, "", &shown);
        EXPECT_EQ(shown, c.opened) << c.name;
    }
}

TEST_F(ValueTextTest, WithoutEditorOnlyTheListenerHearsOfACommit)
{
    struct Listener : CControlListener {
        // Reads the text during the call, so the control must already hold the new text when it
        // notifies.
        void valueChanged(CControl* c) override { texts.push_back(static_cast<CTextEdit*>(c)->getText()); }
        std::vector<std::string> texts;
    } listener;
    auto* text = new CEQText(CRect(0, 0, 80, 12), &listener, kGUIPresetName, getCachedBitmap(102),
                             nullptr, 0, true);
    frame()->addView(text);
    typeInto(text, TextEditAction::commit, "New name");
    EXPECT_EQ(listener.texts, (std::vector<std::string>{"New name"}));
    EXPECT_EQ(text->getListener(), &listener);
    EXPECT_TRUE(editor->typed.empty());
}

// Pixels of the frame's back buffer inside a rectangle with exactly this
// colour, as x positions.
std::vector<int> columnsOf(CFrame* frame, const CRect& r, uint8_t red, uint8_t green, uint8_t blue)
{
    std::vector<int> xs;
    const CPixelBuffer& b = frame->getBackBuffer();
    for (int y = static_cast<int>(r.top); y < r.bottom; ++y)
        for (int x = static_cast<int>(r.left); x < r.right; ++x) {
            // Pixel bytes lie in the order blue, green, red. Rows are scanned in turn, so an x can
            // appear several times and the result is not sorted.
            const unsigned char* p = b.pixel(x, y);
            if (p[2] == red && p[1] == green && p[0] == blue)
                xs.push_back(x);
        }
    return xs;
}

TEST_F(ValueTextTest, NumberAndUnitInTheirColours)
{
    CEQText* text = addText(1, 2, CRect(0, 0, 60, 12));
    editor->display = [](int32_t, char* t, bool) { std::strcpy(t, "12.5 Hz"); };
    text->setValue(0.5f);
    frame()->draw(nullptr);
    BitmapFont font(getCachedBitmap(102));
    // Spaces are measured without width, so the boundary x0 + w1 is the same on either side of the
    // space in "12.5 Hz".
    font.spaceWidth = 0;
    const int w1 = font.measureString("12.5");
    const int x0 = (60 - font.measureString("12.5 Hz")) / 2;
    const std::vector<int> white = columnsOf(frame(), CRect(0, 0, 60, 12), 255, 255, 255);
    const std::vector<int> unit = columnsOf(frame(), CRect(0, 0, 60, 12), 87, 133, 166);
    // Without these two, the loops below would pass on a blank picture.
    ASSERT_FALSE(white.empty());
    ASSERT_FALSE(unit.empty());
    for (int x : white)
        EXPECT_LT(x, x0 + w1);
    for (int x : unit)
        EXPECT_GE(x, x0 + w1);

    // A leading plus sign is no number character: all of it is unit coloured.
    editor->display = [](int32_t, char* t, bool) { std::strcpy(t, "+3 st"); };
    // The value is unchanged, but setting it again makes the text read the new display.
    text->setValue(0.5f);
    frame()->draw(nullptr);
    EXPECT_TRUE(columnsOf(frame(), CRect(0, 0, 60, 12), 255, 255, 255).empty());
    EXPECT_FALSE(columnsOf(frame(), CRect(0, 0, 60, 12), 87, 133, 166).empty());
}

TEST_F(ValueTextTest, BoxedNumberAndHoverVisibility)
{
    CEQText* text = addText(2, 2, CRect(10, 10, 40, 21));
    // 5 is flag 1, which hides the text, plus flag 4. Entering with the mouse clears flag 1 and
    // leaves 4; leaving without a button sets it again.
    text->setInteractionFlags(5);
    editor->display = [](int32_t, char* t, bool) { std::strcpy(t, "0.50 dB"); };
    text->setValue(0.5f);
    frame()->draw(nullptr);
    // Hidden: nothing of it reaches the screen.
    EXPECT_TRUE(columnsOf(frame(), CRect(10, 10, 40, 21), 92, 136, 161).empty());
    CPoint where(15, 15);
    EXPECT_EQ(text->onMouseDown(where, kLButton), kMouseEventNotHandled);

    text->onMouseEntered(where, 0);
    EXPECT_EQ(text->interactionFlags, 4);
    frame()->draw(nullptr);
    // The 1-pixel box along the border, the number inside it, no unit.
    const CPixelBuffer& b = frame()->getBackBuffer();
    const unsigned char* corner = b.pixel(10, 10);
    EXPECT_EQ(corner[2], 92);
    EXPECT_EQ(corner[1], 136);
    EXPECT_EQ(corner[0], 161);
    // One pixel in from each side, so the box itself is not counted.
    EXPECT_FALSE(columnsOf(frame(), CRect(11, 11, 39, 20), 255, 255, 255).empty());
    EXPECT_TRUE(columnsOf(frame(), CRect(11, 11, 39, 20), 87, 133, 166).empty());

    text->onMouseExited(where, kLButton);  // a button held keeps it shown
    EXPECT_EQ(text->interactionFlags, 4);
    text->onMouseExited(where, 0);
    EXPECT_EQ(text->interactionFlags, 5);
}

}  // namespace
