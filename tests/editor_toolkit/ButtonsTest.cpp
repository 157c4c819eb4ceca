// On/off buttons, the press toggle, the hover button's four images, hover
// areas with and without sticky selection, and tiles, driven through the
// frame.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "WidgetTestSupport.h"
#include "editor_toolkit/Buttons.h"

using namespace VSTGUI;
using namespace widget_test;

namespace {

using Gestures = std::vector<std::string>;

// A 20 x 40 strip: off image red above the on image green.
TestBitmap* twoImages()
{
    // The caller owns the returned bitmap's reference. Tests hand the strip to their buttons and
    // then call forget(), so a button that draws later must hold a reference of its own.
    auto* b = new TestBitmap(20, 40);
    b->fill(0, 0, 20, 20, 255, 0, 0);
    b->fill(0, 20, 20, 40, 0, 255, 0);
    return b;
}

}  // namespace

TEST(CMovieButton3, PressAndReleaseInsideTogglesOnceAndSlidingOffCancels)
{
    FrameFixture f(100, 100);
    TestBitmap* strip = twoImages();
    auto* button = new CMovieButton3(21, CRect(10, 10, 30, 30), &f.listener, strip);
    strip->forget();
    f.frame->addView(button);
    // Half of the 40-pixel strip: the height of one image, not of the whole bitmap.
    EXPECT_EQ(button->getHeightOfOneImage(), 20);

    EXPECT_EQ(f.down(15, 15, kLButton), kMouseEventHandled);
    f.up(15, 15, 0);
    EXPECT_EQ(button->getValue(), 1.0f);
    // The whole list is compared, so press and release together must form exactly one begin/end
    // pair.
    EXPECT_EQ(f.editor.gestures, (Gestures{"begin 21", "end 21"}));
    ASSERT_FALSE(f.listener.changes.empty());
    EXPECT_EQ(f.listener.changes.back().value, 1.0f);

    // The on image is the lower one.
    f.drawAll();
    // Frame pixel (20, 20) is (10, 10) inside the button. With the value at 1 the image starts at
    // strip row 20, so row 30 is shown, which is green; the off image would give red.
    EXPECT_EQ(f.pixel(20, 20), 0x00FF00u);

    // This click starts with the button on and ends outside its 10..30 rectangle. A toggle at the
    // press, or one at the release regardless of position, would leave 0 and the red image.
    f.down(15, 15, kLButton);
    f.move(60, 60, kLButton);
    f.up(60, 60, 0);
    EXPECT_EQ(button->getValue(), 1.0f);
    f.drawAll();
    EXPECT_EQ(f.pixel(20, 20), 0x00FF00u);
}

TEST(Buttons, ACommandClickIsLeftToTheHostAndOtherButtonsAreIgnored)
{
    FrameFixture f(100, 100);
    TestBitmap* strip = twoImages();
    std::vector<CControl*> buttons = {
        new CMovieButton3(1, CRect(0, 0, 20, 20), &f.listener, strip),
        new CMovieButton4(2, CRect(20, 0, 40, 20), &f.listener, strip),
        new nHoverButton(3, CRect(40, 0, 60, 20), &f.listener, strip),
    };
    strip->forget();
    for (CControl* b : buttons)
    {
        f.frame->addView(b);
        // Each button gets a point inside its own rectangle, 5 pixels from its left edge, because
        // the handlers are called directly here and the frame does no hit testing.
        CPoint p(b->getViewSize().left + 5, 5);
        EXPECT_EQ(b->onMouseDown(p, kLButton | kApple), kMouseEventNotImplemented) << b->getTag();
        // The modifier alone decides this answer: it is the same without the left button.
        EXPECT_EQ(b->onMouseDown(p, kApple), kMouseEventNotImplemented) << b->getTag();
        EXPECT_EQ(b->onMouseDown(p, kRButton), kMouseEventNotHandled) << b->getTag();
        EXPECT_EQ(b->getValue(), 0.0f);
    }
    // Through the frame the answer stays, and the view below is not reached.
    auto* below = new ProbeControl(CRect(0, 50, 100, 100));
    f.frame->addView(below);
    // Added after the probe, so it lies above it at (5, 55). It needs no image because this test
    // never draws.
    auto* onTop = new CMovieButton3(5, CRect(0, 50, 20, 70), &f.listener, nullptr);
    f.frame->addView(onTop);
    EXPECT_EQ(f.down(5, 55, kLButton | kApple), kMouseEventNotImplemented);
    EXPECT_EQ(below->downs, 0);
    EXPECT_EQ(onTop->getValue(), 0.0f);
    // The listener and the editor are shared by all the buttons above, so empty lists cover every
    // refused press in this test, direct or through the frame.
    EXPECT_TRUE(f.listener.changes.empty());
    EXPECT_TRUE(f.editor.gestures.empty());
}

TEST(CMovieButton4, TogglesAtThePressAsOneCompleteEdit)
{
    struct Case
    {
        float before;
        float after;
    };
    // 0.7 counts as on and goes to 0, which a plain 1 - value would turn into 0.3. Negative zero
    // compares equal to zero, so it counts as off and goes to 1.
    const Case cases[] = {{0.0f, 1.0f}, {0.7f, 0.0f}, {1.0f, 0.0f}, {-0.0f, 1.0f}};
    for (const Case& c : cases)
    {
        // A new fixture for each case keeps the recorded changes and gestures from adding up, so
        // the exact counts below hold for one press.
        FrameFixture f(100, 100);
        TestBitmap* strip = twoImages();
        auto* button = new CMovieButton4(8, CRect(0, 0, 20, 20), &f.listener, strip);
        strip->forget();
        f.frame->addView(button);
        button->setValue(c.before);
        // The edit is complete at the press, and this answer tells the frame that the view wants
        // no move or release events.
        EXPECT_EQ(f.down(5, 5, kLButton), kMouseDownEventHandledButDontNeedMovedOrUpEvents);
        EXPECT_EQ(button->getValue(), c.after) << c.before;
        ASSERT_EQ(f.listener.changes.size(), 1u);
        EXPECT_EQ(f.listener.changes[0].value, c.after);
        EXPECT_EQ(f.editor.gestures, (Gestures{"begin 8", "end 8"}));
        // The rest of the click changes nothing.
        f.move(50, 50, kLButton);
        f.up(50, 50, 0);
        // The frame need not forward the rest of the click after that answer, so the handlers are
        // also called directly; they must accept the events without a second toggle.
        CPoint p(5, 5);
        EXPECT_EQ(button->onMouseMoved(p, kLButton), kMouseEventHandled);
        EXPECT_EQ(button->onMouseUp(p, 0), kMouseEventHandled);
        EXPECT_EQ(button->getValue(), c.after);
        EXPECT_EQ(f.listener.changes.size(), 1u);
    }
}

TEST(nHoverButton, DrawsTheImageOfItsValueAndHoverState)
{
    // 2 x 2 images of 20 x 20: normal | mouse-over, off above on.
    struct Case
    {
        bool hovered;
        float value;
        uint32_t colour;
    };
    // The hover state picks the column and the value picks the row: hovered with 1.0 is the right
    // column, lower row, red 0x40, read back as 0x400000. The last case shows that 0.3 already
    // draws the on row, so there is no halfway threshold.
    const Case cases[] = {
        {false, 0.0f, 0x100000u},
        {true, 0.0f, 0x200000u},
        {false, 1.0f, 0x300000u},
        {true, 1.0f, 0x400000u},
        {true, 0.3f, 0x400000u},
    };
    for (const Case& c : cases)
    {
        FrameFixture f(100, 100);
        auto* images = new TestBitmap(40, 40);
        images->fill(0, 0, 20, 20, 0x10, 0, 0);
        images->fill(20, 0, 40, 20, 0x20, 0, 0);
        images->fill(0, 20, 20, 40, 0x30, 0, 0);
        images->fill(20, 20, 40, 40, 0x40, 0, 0);
        // Placed away from the frame's origin, so the source offset has to be taken relative to
        // the button and not to the frame.
        auto* button = new nHoverButton(4, CRect(50, 50, 70, 70), &f.listener, images);
        images->forget();
        f.frame->addView(button);
        button->setValue(c.value);
        if (c.hovered)
        {
            f.move(60, 60, 0);
            EXPECT_TRUE(button->hovered);
        }
        f.drawAll();
        EXPECT_EQ(f.pixel(50, 50), c.colour) << c.hovered << " " << c.value;
        // The view covers 50 to 69 in both directions, so these two pixels are its opposite
        // corners, and both must come from the same image.
        EXPECT_EQ(f.pixel(69, 69), c.colour);
        EXPECT_FALSE(button->isDirty());
    }
}

TEST(nHoverButton, EnteringAndLeavingSetItDirty)
{
    FrameFixture f(100, 100);
    TestBitmap* strip = twoImages();
    auto* button = new nHoverButton(4, CRect(0, 0, 20, 20), &f.listener, strip);
    strip->forget();
    f.frame->addView(button);
    // Cleared before each handler call, so that a set flag can only come from that call.
    button->setDirty(false);
    CPoint p(5, 5);
    EXPECT_EQ(button->onMouseEntered(p, 0), kMouseEventHandled);
    EXPECT_TRUE(button->hovered);
    EXPECT_TRUE(button->isDirty());
    button->setDirty(false);
    EXPECT_EQ(button->onMouseExited(p, 0), kMouseEventHandled);
    EXPECT_FALSE(button->hovered);
    EXPECT_TRUE(button->isDirty());

    // It still toggles as an on/off button.
    f.down(5, 5, kLButton);
    f.up(5, 5, 0);
    EXPECT_EQ(button->getValue(), 1.0f);
}

TEST(nHover, WithoutStickyHoveringOnlyLightsAndALeftClickSelects)
{
    FrameFixture f(100, 100);
    f.frame->setBackgroundColor(MakeCColor(0, 0, 50));
    auto* image = new TestBitmap(30, 30);
    image->fill(0, 0, 30, 30, 250, 250, 0);
    auto* below = new ProbeControl(CRect(0, 0, 100, 100), 99);
    f.frame->addView(below);
    // Lies over the probe, which would count any press that the item lets through.
    auto* item = new nHover(CRect(10, 10, 40, 40), &f.listener, 14, image, 3.0f);
    image->forget();
    f.frame->addView(item);

    f.drawAll();
    EXPECT_EQ(f.pixel(20, 20), 0x000032u);  // not hovered: nothing drawn

    f.move(20, 20, 0);
    EXPECT_TRUE(item->hovered);
    EXPECT_TRUE(f.listener.changes.empty());
    EXPECT_TRUE(f.editor.gestures.empty());
    f.drawAll();
    EXPECT_EQ(f.pixel(20, 20), 0xFAFA00u);

    // A right click does nothing, and does not reach the view below either.
    EXPECT_EQ(f.down(20, 20, kRButton), kMouseDownEventHandledButDontNeedMovedOrUpEvents);
    EXPECT_TRUE(f.listener.changes.empty());
    EXPECT_EQ(below->downs, 0);

    EXPECT_EQ(f.down(20, 20, kLButton), kMouseDownEventHandledButDontNeedMovedOrUpEvents);
    // Still one change after two presses, so the right click added none. The value reported is the
    // 3.0 given to the constructor, not an on/off 1.
    ASSERT_EQ(f.listener.changes.size(), 1u);
    EXPECT_EQ(f.listener.changes[0].tag, 14);
    EXPECT_EQ(f.listener.changes[0].value, 3.0f);
    EXPECT_EQ(f.editor.gestures, (Gestures{"begin 14", "end 14"}));

    f.move(80, 80, 0);
    EXPECT_FALSE(item->hovered);
    f.drawAll();
    EXPECT_EQ(f.pixel(20, 20), 0x000032u);
}

TEST(nHover, WithStickyEveryEntrySelectsAsOneGesture)
{
    FrameFixture f(100, 100);
    auto* image = new TestBitmap(30, 30);
    auto* item = new nHover(CRect(10, 10, 40, 40), &f.listener, 14, image, 2.0f);
    image->forget();
    f.frame->addView(item);
    // From here on an entry itself selects, without a click.
    item->setStickyHover(true);

    f.move(20, 20, 0);
    f.move(25, 25, 0);  // still inside: no new entry
    f.move(80, 80, 0);
    f.move(30, 30, 0);
    // The entries at (20, 20) and (30, 30) make two changes; the move inside and the exit make
    // none. The second entry reports 2.0 again although that value was already selected.
    ASSERT_EQ(f.listener.changes.size(), 2u);
    EXPECT_EQ(f.listener.changes[1].value, 2.0f);
    EXPECT_EQ(f.editor.gestures, (Gestures{"begin 14", "end 14", "begin 14", "end 14"}));

    // Copied while the mouse is inside, so the hover state has to carry over along with the sticky
    // flag and the select value.
    CView* copy = item->newCopy();
    auto* copied = dynamic_cast<nHover*>(copy);
    ASSERT_NE(copied, nullptr);
    EXPECT_TRUE(copied->sticky);
    EXPECT_TRUE(copied->hovered);
    EXPECT_EQ(copied->selectValue, 2.0f);
    EXPECT_TRUE(copied->isTypeOf("nHover"));
    EXPECT_TRUE(copied->isTypeOf("CControl"));
    // The copy was never added to the frame, so the test must release it itself.
    copy->forget();
}

TEST(nTiled, RepeatsItsImageFromTheLeftAndCutsTheLastTileAtItsEdge)
{
    FrameFixture f(320, 40);
    f.frame->setBackgroundColor(MakeCColor(0, 0, 50));
    // A 100 x 20 image: its first column marked, the rest grey.
    auto* image = new TestBitmap(100, 20);
    image->fill(0, 0, 100, 20, 90, 90, 90);
    image->fill(0, 0, 1, 20, 255, 0, 0);
    auto* strip = new nTiled(CRect(10, 10, 307, 30), 0, image);  // 297 wide
    image->forget();
    f.frame->addView(strip);

    f.drawAll();
    // The tiles start at 10, 110 and 210, each shown by its red first column. The third would
    // reach 310 but ends at the strip's right edge, 307, so only 97 of its columns are drawn.
    for (int start : {10, 110, 210})
    {
        EXPECT_EQ(f.pixel(start, 15), 0xFF0000u) << start;
        EXPECT_EQ(f.pixel(start + 1, 15), 0x5A5A5Au) << start;
    }
    EXPECT_EQ(f.pixel(306, 29), 0x5A5A5Au);
    EXPECT_EQ(f.pixel(307, 15), 0x000032u);  // the third tile is cut at the edge
    EXPECT_EQ(f.pixel(310, 15), 0x000032u);
    // Row 30 is the first below the strip, as the bottom edge is exclusive.
    EXPECT_EQ(f.pixel(50, 30), 0x000032u);
    EXPECT_FALSE(strip->isDirty());
    EXPECT_TRUE(strip->isTypeOf("nTiled"));
}

TEST(nTiled, AnImageWithoutWidthOrNoImageDrawsNothingAndEnds)
{
    FrameFixture f(100, 40);
    f.frame->setBackgroundColor(MakeCColor(0, 0, 50));
    auto* empty = new CBitmap();  // what a resource that fails to load leaves
    auto* withEmpty = new nTiled(CRect(0, 0, 50, 20), 0, empty);
    empty->forget();
    auto* withNone = new nTiled(CRect(50, 0, 100, 20), 0, nullptr);
    f.frame->addView(withEmpty);
    f.frame->addView(withNone);
    // Tiling that advances by the image width would never get on with a width of 0, so returning
    // from this call is part of the check.
    f.drawAll();
    EXPECT_EQ(f.pixel(10, 10), 0x000032u);
    EXPECT_EQ(f.pixel(60, 10), 0x000032u);
    EXPECT_FALSE(withEmpty->isDirty());
}

TEST(nTiled, SwallowsClicks)
{
    FrameFixture f(100, 100);
    auto* below = new ProbeControl(CRect(0, 0, 100, 100));
    f.frame->addView(below);
    auto* strip = new nTiled(CRect(0, 0, 100, 20), 0, nullptr);
    f.frame->addView(strip);
    // The casts give the list one element type, which the loop needs to deduce it. The modified
    // left click is swallowed here too, unlike on the buttons.
    for (long buttons : {long(kLButton), long(kRButton), long(kLButton | kApple)})
        EXPECT_EQ(f.down(50, 10, buttons), kMouseDownEventHandledButDontNeedMovedOrUpEvents);
    EXPECT_EQ(below->downs, 0);
    // Control case: below the strip's 20 rows the probe does get the press, so the zero above is
    // meaningful.
    EXPECT_EQ(f.down(50, 50, kLButton), kMouseEventHandled);
    EXPECT_EQ(below->downs, 1);
}
