// The plain parameter widgets: fitted names, the dial's pointer, typing a
// value into the display text.
#include <cstring>

#include "WidgetFixture.h"
#include "editor_toolkit/BitmapFont.h"
#include "editor_toolkit/CDIB.h"
#include "editor_toolkit/EditorResources.h"
#include "editor_toolkit/GenericWidgets.h"

using namespace VSTGUI;

namespace {

TEST(FittedText, LosesItsEndAndATrailingPoint)
{
    BitmapFont font(getCachedBitmap(101));
    // Exactly as wide as "Feedb." with its point, so a text cut to this width still ends in the
    // point, which must then go as well.
    const int32_t width = font.measureString("Feedb.");
    struct Case {
        const char* text;
        const char* fitted;
    };
    // "Feedb.xyz" is too long: cut to the width it is "Feedb.", and without the point "Feedb".
    // "Fee." fits as it is and loses its point all the same. The empty text must pass through
    // unharmed.
    const Case cases[] = {
        {"Feedb.xyz", "Feedb"},
        {"Feedb", "Feedb"},
        {"Fee.", "Fee"},
        {"", ""},
        {"MMMMMMMMMMMMMMMM", nullptr},  // some prefix of it
    };
    for (const Case& c : cases) {
        // The fitting shortens the text in place, so it needs a writable copy rather than the
        // literal.
        char text[256];
        std::strcpy(text, c.text);
        fitTextToWidth(text, font, width);
        if (c.fitted) {
            EXPECT_STREQ(text, c.fitted) << c.text;
        }
        EXPECT_LE(font.measureString(text), width) << c.text;
        // Compares just the length that is left, which proves the result is a prefix of the input,
        // also for the case without an expected text.
        EXPECT_EQ(std::strncmp(text, c.text, std::strlen(text)), 0);
    }
    // No editor owns the cache here: free the strip it loaded.
    releaseBitmapCache();
}

class GenericWidgetTest : public WidgetFixture
{
protected:
    const uint8_t* pixelOf(CLineDial* dial, int x, int y)
    {
        // The dial draws into its own buffer of four bytes per pixel, and the tests read it there
        // instead of from the frame.
        return dial->workBuffer->pixels + y * dial->workBuffer->stride + 4 * x;
    }
    // Adds up the first channel over a rectangle whose right and bottom edges are exclusive. One
    // channel will do, as the pointer is white with grey shades.
    int brightness(CLineDial* dial, int x0, int y0, int x1, int y1)
    {
        int sum = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                sum += pixelOf(dial, x, y)[0];
        return sum;
    }
};

TEST_F(GenericWidgetTest, DialPointerFollowsTheValue)
{
    auto* dial = new CLineDial(editor, CRect(0, 0, 40, 40), 1);
    frame()->addView(dial);
    CDrawContext* context = frame()->createDrawContext();

    dial->setValue(0.5f);
    dial->draw(context);
    // R = 18, centre (20, 20): the pointer runs straight up in white with a
    // shade line on each side (single precision puts the points a hair off
    // the pixel centres); the arc passes the top at (20, 2).
    for (int y : {4, 10, 19}) {
        EXPECT_NEAR(pixelOf(dial, 20, y)[0], 255, 2) << y;
        EXPECT_NEAR(pixelOf(dial, 19, y)[0], 64, 2) << y;
        EXPECT_NEAR(pixelOf(dial, 21, y)[0], 64, 2) << y;
    }
    EXPECT_GE(pixelOf(dial, 20, 2)[0], 128);
    // Straight below the centre, opposite the pointer, nothing may be drawn.
    EXPECT_EQ(pixelOf(dial, 20, 30)[0], 0);

    // 0 points to the lower left, 1 to the lower right.
    dial->setValue(0.0f);
    dial->draw(context);
    // The two 14 x 14 areas mirror each other about x = 20, below the centre. The factor of 3
    // demands a clear difference, not one that rounding or the arc could make.
    EXPECT_GT(brightness(dial, 5, 22, 19, 36), 3 * brightness(dial, 22, 22, 36, 36));
    dial->setValue(1.0f);
    dial->draw(context);
    EXPECT_GT(brightness(dial, 22, 22, 36, 36), 3 * brightness(dial, 5, 22, 19, 36));
    context->forget();
    EXPECT_TRUE(dial->isTypeOf("CLineDial"));
    EXPECT_TRUE(dial->isTypeOf("CKnob"));
}

TEST_F(GenericWidgetTest, TypingAValueSendsItAfterTheFieldsGesture)
{
    auto* text = new CText(CRect(10, 70, 50, 80), editor, 5, getCachedBitmap(101), editor);
    frame()->addView(text);
    editor->scanControls();
    settle(5, 0.5f, text);
    EXPECT_STREQ(text->getText(), "0.50");
    EXPECT_TRUE(text->isTypeOf("CText"));
    EXPECT_TRUE(text->isTypeOf("CTextEdit"));

    CPoint where(20, 75);
    // Other buttons must neither open the field nor start a gesture, so the trace stays empty.
    EXPECT_EQ(text->onMouseDown(where, kRButton), kMouseEventNotHandled);
    EXPECT_EQ(text->onMouseDown(where, kMButton), kMouseEventNotHandled);
    EXPECT_TRUE(trace().empty());

    std::string opened;
    // Takes the place of the user: it notes the text the field opened with, types over it through
    // the reference and says how the editing ended.
    setTextEditHandler([&](CTextEdit&, std::string& t) {
        opened = t;
        t = "0.3";
        return TextEditAction::commit;
    });
    EXPECT_EQ(frame()->onMouseDown(where, kLButton), kMouseDownEventHandledButDontNeedMovedOrUpEvents);
    EXPECT_EQ(opened, "0.50");
    EXPECT_FLOAT_EQ(effect->values[5], 0.3f);
    const Trace t = trace();
    // The gesture is already closed when the value goes out. The value may be sent more than once,
    // but each time it must be the same.
    ASSERT_GE(t.size(), 3u);
    EXPECT_EQ(t[0], "begin 5");
    EXPECT_EQ(t[1], "end 5");
    for (size_t i = 2; i < t.size(); ++i)
        EXPECT_EQ(t[i], "set 5 0.300");
    // The display is made anew from the value: "0.3" was typed, two decimals are shown.
    EXPECT_STREQ(text->getText(), "0.30");

    // Ended any other way: the display text comes back, nothing is sent.
    clearTrace();
    setTextEditHandler([](CTextEdit&, std::string& typed) {
        // The typed text is changed and then cancelled, to show that the action decides and not
        // the text.
        typed = "0.9";
        return TextEditAction::cancel;
    });
    frame()->onMouseDown(where, kLButton);
    EXPECT_FLOAT_EQ(effect->values[5], 0.3f);
    EXPECT_STREQ(text->getText(), "0.30");
    EXPECT_EQ(trace(), (Trace{"begin 5", "end 5"}));
}

TEST_F(GenericWidgetTest, NameIsAskedOnceAndKeepsItsCut)
{
    auto* name = new CParamName(editor, CRect(0, 0, 12, 10), 3, getCachedBitmap(101), editor);
    frame()->addView(name);
    // Still the full name here; the cut happens at the first draw.
    EXPECT_STREQ(name->name, "Param 3");
    frame()->draw(nullptr);
    BitmapFont font(getCachedBitmap(101));
    EXPECT_LE(font.measureString(name->name), 12);
    // Strictly shorter, since a name that already fitted would pass the width check without any
    // cutting.
    EXPECT_LT(std::strlen(name->name), std::strlen("Param 3"));
    EXPECT_EQ(std::strncmp(name->name, "Param 3", std::strlen(name->name)), 0);
    EXPECT_TRUE(name->isTypeOf("CParamName"));
    EXPECT_TRUE(name->isTypeOf("CControl"));
}

}  // namespace
