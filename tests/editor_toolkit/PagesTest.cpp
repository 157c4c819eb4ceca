// Pages shown by the value of their tag, groups without background, draggable
// pages and the page selector, driven through the frame.

#include <gtest/gtest.h>

#include "WidgetTestSupport.h"
#include "editor_toolkit/Pages.h"

using namespace VSTGUI;
using namespace widget_test;

TEST(nPage, ShownExactlyWhileTheValueEqualsItsPageNumber)
{
    FrameFixture f;
    // The last two arguments are the tag, shared by both pages, and the page number that the value
    // is compared with.
    auto* first = new nPage(f.frame, CRect(0, 0, 100, 100), nullptr, 3, 0);
    auto* second = new nPage(f.frame, CRect(0, 0, 100, 100), nullptr, 3, 1);
    f.frame->addView(first);
    f.frame->addView(second);
    // Before any value: by page number.
    EXPECT_FALSE(first->hidden);
    EXPECT_TRUE(second->hidden);

    struct Case
    {
        float value;
        bool firstShown;
        bool secondShown;
    };
    // The match is exact, with no rounding or clamping: 0.999999 does not show page 1, and 2 or -1
    // shows neither page.
    const Case cases[] = {
        {1.0f, false, true}, {0.0f, true, false}, {2.0f, false, false},
        {0.5f, false, false}, {0.999999f, false, false}, {-1.0f, false, false},
    };
    for (const Case& c : cases)
    {
        // Each page gets the value itself and decides on its own whether to hide; neither knows
        // about the other.
        first->setValue(c.value);
        second->setValue(c.value);
        EXPECT_EQ(!first->hidden, c.firstShown) << c.value;
        EXPECT_EQ(!second->hidden, c.secondShown) << c.value;
        EXPECT_EQ(first->isVisible(), c.firstShown) << c.value;
        // The value is kept as sent even when it hides the page or matches no page number.
        EXPECT_EQ(first->iControl::getValue(), c.value);
    }
}

TEST(nPage, AHiddenPageOverAControlDoesNotTakeItsClicks)
{
    FrameFixture f;
    auto* knob = new ProbeControl(CRect(50, 50, 95, 95), 9);
    f.frame->addView(knob);
    // Page number 1 starts hidden because no value has been sent yet, although the page is added
    // after the knob and covers it.
    auto* page = new nPage(f.frame, CRect(0, 0, 300, 300), nullptr, 4, 1);
    f.frame->addView(page);
    // Child coordinates count from the page's corner. With the page at (0, 0) this control lies
    // exactly over the knob, so one click position tests both.
    auto* onPage = new ProbeControl(CRect(50, 50, 95, 95), 10);
    page->addView(onPage);

    EXPECT_EQ(f.down(60, 60, kLButton), kMouseEventHandled);
    f.up(60, 60, 0);
    EXPECT_EQ(knob->downs, 1);
    EXPECT_EQ(onPage->downs, 0);

    page->setValue(1.0f);
    EXPECT_EQ(f.down(60, 60, kLButton), kMouseEventHandled);
    f.up(60, 60, 0);
    // Still 1 from the first click: once the page is shown, its own control takes the press and
    // the knob beneath gets nothing.
    EXPECT_EQ(knob->downs, 1);
    EXPECT_EQ(onPage->downs, 1);
}

TEST(nPage, SetBackgroundKeepsOneReferenceAndSurvivesTheSameBitmapAgain)
{
    FrameFixture f;
    auto* page = new nPage(f.frame, CRect(0, 0, 10, 10), nullptr, -1, 0);
    f.frame->addView(page);
    auto* a = new TestBitmap(10, 10);
    auto* b = new TestBitmap(10, 10);
    page->setBackground(a);
    // One reference belongs to the test and one to the page.
    EXPECT_EQ(a->getNbReference(), 2);
    a->forget();  // the page holds the only reference now
    // The page now holds the last reference, so letting go of the old bitmap before taking the new
    // one would delete the very bitmap being set.
    page->setBackground(a);
    EXPECT_EQ(page->getBackground(), a);
    EXPECT_EQ(a->getNbReference(), 1);
    // This extra reference brings b to 2, and the page's makes 3. The two forget calls at the end
    // give back the test's share and leave the page's.
    b->remember();
    page->setBackground(b);  // releases a (deleted), takes b
    EXPECT_EQ(b->getNbReference(), 3);
    EXPECT_TRUE(page->isDirty());
    b->forget();
    b->forget();
}

TEST(nGroup, DrawsNoBackgroundButItsChildren)
{
    FrameFixture f(60, 60);
    f.frame->setBackgroundColor(MakeCColor(0, 0, 90));
    auto* bitmap = new TestBitmap(40, 40);
    bitmap->fill(0, 0, 40, 40, 250, 0, 0);
    auto* groupBitmap = new TestBitmap(40, 40);
    // Blue on the group's own bitmap must never reach the screen; if it did, pixel (30, 30) would
    // read 0x0000FA.
    groupBitmap->fill(0, 0, 40, 40, 0, 0, 250);
    auto* child = new TestBitmap(10, 10);
    child->fill(0, 0, 10, 10, 0, 250, 0);

    auto* page = new nPage(f.frame, CRect(0, 0, 40, 40), bitmap, -1, 0);
    auto* group = new nGroup(f.frame, CRect(0, 0, 40, 40), groupBitmap, -1, 0);
    auto* withoutBitmap = new nGroup(f.frame, CRect(40, 40, 60, 60), nullptr, -1, 0);
    bitmap->forget();
    groupBitmap->forget();
    f.frame->addView(page);
    f.frame->addView(group);
    f.frame->addView(withoutBitmap);
    // The tile covers 5 to 15 in both directions, so (6, 6) tests the child and (30, 30) the area
    // of the group beside it.
    auto* tile = new CView(CRect(5, 5, 15, 15));
    tile->setBackground(child);
    child->forget();
    group->addView(tile);

    // The group lies over the page: the page's picture shows through it,
    // under the group's child.
    f.drawAll();
    EXPECT_EQ(f.pixel(30, 30), 0xFA0000u);
    EXPECT_EQ(f.pixel(6, 6), 0x00FA00u);
    // No colour fill either: the frame's colour stays where the group lies.
    EXPECT_EQ(f.pixel(50, 50), 0x00005Au);
}

TEST(nDraggablePage, DragsFromAnEmptySpotWithAnyButtonAndStaysInTheFrame)
{
    // A 497 x 321 page at (59, 82) in the 776 x 675 frame.
    struct Case
    {
        const char* what;
        long buttons;
        int dx, dy;
        CRect expected;
    };
    // The page keeps its size and stops at the frame's edge. Dragged 300 to the right, its left
    // side would be 359, but 776 - 497 = 279 is the limit; 400 down would give 482, limited to 675
    // - 321 = 354.
    const Case cases[] = {
        {"inside", kLButton, 10, -5, CRect(69, 77, 566, 398)},
        {"past the left edge", kLButton, -100, 0, CRect(0, 82, 497, 403)},
        {"past the right edge", kLButton, 300, 0, CRect(279, 82, 776, 403)},
        {"past the top edge", kRButton, 0, -200, CRect(59, 0, 556, 321)},
        {"past the bottom edge", kRButton, 0, 400, CRect(59, 354, 556, 675)},
        {"right button", kRButton, 1, 1, CRect(60, 83, 557, 404)},
    };
    for (const Case& c : cases)
    {
        FrameFixture f;
        auto* page = new nDraggablePage(f.frame, CRect(59, 82, 556, 403), nullptr, 5, 0);
        f.frame->addView(page);
        EXPECT_EQ(f.down(100, 100, c.buttons), kMouseEventHandled) << c.what;
        EXPECT_TRUE(page->dragging);
        EXPECT_EQ(f.move(100 + c.dx, 100 + c.dy, c.buttons), kMouseEventHandled);
        // Both base classes have a getViewSize, so the call must be qualified: CView's follows the
        // drag, while iControl's keeps the rectangle from construction.
        EXPECT_EQ(page->CView::getViewSize(), c.expected) << c.what;
        CRect area;
        // The area that accepts the mouse has to move along, or the page could not be grabbed at
        // its new place.
        EXPECT_EQ(page->getMouseableArea(area), c.expected) << c.what;
        EXPECT_EQ(f.up(100 + c.dx, 100 + c.dy, 0), kMouseEventHandled);
        EXPECT_FALSE(page->dragging);
        // The construction rectangle is kept for the control registry.
        EXPECT_EQ(*page->iControl::getViewSize(), CRect(59, 82, 556, 403));
    }
}

TEST(nDraggablePage, StepsAddUpAndChildrenMoveWithThePage)
{
    FrameFixture f;
    auto* page = new nDraggablePage(f.frame, CRect(100, 100, 300, 200), nullptr, 5, 0);
    f.frame->addView(page);
    auto* child = new ProbeControl(CRect(10, 10, 30, 30), 77);
    page->addView(child);

    f.down(150, 150, kLButton);
    // Each move counts from the previous mouse position: +10, then +10 and +5, together (20, 5).
    // Measuring both from the press while adding them up would give 30 across.
    f.move(160, 150, kLButton);
    f.move(170, 155, kLButton);
    f.up(170, 155, 0);
    EXPECT_EQ(page->CView::getViewSize(), CRect(120, 105, 320, 205));

    // The child keeps its place on the page: a press at its new position
    // reaches it and does not drag.
    EXPECT_EQ(f.down(135, 120, kLButton), kMouseEventHandled);
    // The child now lies at 130 to 150 across and 115 to 135 down, so (135, 120) hits it, while
    // its old place ended at 130.
    EXPECT_EQ(child->downs, 1);
    EXPECT_FALSE(page->dragging);
    f.move(200, 200, kLButton);
    // The point (200, 200) is outside the child, but the move still goes to it because it took the
    // press.
    EXPECT_EQ(child->moves, 1);
    f.up(200, 200, 0);
    EXPECT_EQ(page->CView::getViewSize(), CRect(120, 105, 320, 205));
}

TEST(nDraggablePage, APageWiderThanTheFrameEndsFlushWithItsRightEdge)
{
    FrameFixture f(200, 100);
    auto* page = new nDraggablePage(f.frame, CRect(0, 0, 300, 50), nullptr, 5, 0);
    f.frame->addView(page);
    f.down(10, 10, kLButton);
    // The drag asks for a left side of -5. A page of 300 in a frame of 200 cannot meet both
    // limits, and the right one wins: 200 - 300 = -100.
    f.move(5, 10, kLButton);
    EXPECT_EQ(page->CView::getViewSize(), CRect(-100, 0, 200, 50));
    f.up(5, 10, 0);
}

TEST(nDraggablePage, HiddenItTakesNothing)
{
    FrameFixture f;
    auto* page = new nDraggablePage(f.frame, CRect(0, 0, 100, 100), nullptr, 5, 1);
    f.frame->addView(page);
    // The handlers are called directly, without the frame's routing, so the page itself has to
    // turn the events down while hidden.
    CPoint p(10, 10);
    EXPECT_EQ(page->onMouseDown(p, kLButton), kMouseEventNotHandled);
    EXPECT_FALSE(page->dragging);
    EXPECT_EQ(page->onMouseMoved(p, kLButton), kMouseEventNotHandled);
    EXPECT_EQ(page->onMouseUp(p, kLButton), kMouseEventNotHandled);
}

TEST(nPageSelect, ReleaseReportsTheValueWhereTheMouseWasLast)
{
    struct Case
    {
        const char* what;
        std::vector<CPoint> moves;
        float reported;
    };
    // The value 3 counts only if the mouse ends inside; otherwise the value from before the press,
    // 0.25, is reported. The left edge at 10 belongs to the control, the right edge at 30 does
    // not.
    const Case cases[] = {
        {"press and release inside", {}, 3.0f},
        {"moved out before the release", {CPoint(200, 200)}, 0.25f},
        {"out and back in", {CPoint(200, 200), CPoint(15, 15)}, 3.0f},
        {"onto the right edge (outside)", {CPoint(30, 15)}, 0.25f},
        {"onto the left edge (inside)", {CPoint(10, 15)}, 3.0f},
    };
    for (const Case& c : cases)
    {
        FrameFixture f;
        auto* select = new nPageSelect(CRect(10, 10, 30, 30), &f.listener, 12, 3);
        f.frame->addView(select);
        select->setValue(0.25f);
        EXPECT_EQ(f.down(15, 15, kLButton), kMouseEventHandled) << c.what;
        for (const CPoint& p : c.moves)
            f.move(p.x, p.y, kLButton);
        EXPECT_TRUE(f.listener.changes.empty());  // nothing before the release
        // The release happens where the last move ended, or at the press point without moves, so
        // it adds no movement of its own.
        f.up(c.moves.empty() ? 15 : c.moves.back().x, c.moves.empty() ? 15 : c.moves.back().y, 0);
        // There is one report even when the value ends up unchanged. The assertion stops the test
        // here because the next lines read element 0.
        ASSERT_EQ(f.listener.changes.size(), 1u) << c.what;
        EXPECT_EQ(f.listener.changes[0].tag, 12);
        EXPECT_EQ(f.listener.changes[0].value, c.reported) << c.what;
        EXPECT_TRUE(f.editor.gestures.empty());  // no edit gesture
    }
}

TEST(nPageSelect, OnlyTheLeftButtonSelectsAndNothingIsDrawn)
{
    FrameFixture f(40, 40);
    auto* select = new nPageSelect(CRect(0, 0, 40, 40), &f.listener, 12, 1);
    f.frame->addView(select);
    EXPECT_EQ(f.down(5, 5, kRButton), kMouseEventNotHandled);
    EXPECT_TRUE(f.listener.changes.empty());
    EXPECT_TRUE(select->isTypeOf("nPageSelect"));
    EXPECT_TRUE(select->isTypeOf("CControl"));

    // The control fills the whole frame, so anything it painted would change the sampled pixel
    // from this colour.
    f.frame->setBackgroundColor(MakeCColor(1, 2, 3));
    select->setValue(1.0f);
    EXPECT_TRUE(select->isDirty());
    f.drawAll();
    EXPECT_EQ(f.pixel(20, 20), 0x010203u);
    // Drawing clears the dirty mark even though the control paints nothing.
    EXPECT_FALSE(select->isDirty());

    CView* copy = select->newCopy();
    auto* copied = dynamic_cast<nPageSelect*>(copy);
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(copied->selectValue, 1);
    EXPECT_EQ(copied->getTag(), 12);
    // The copy was never added to the frame, so the test has to release it itself.
    copy->forget();
}

TEST(nPage, AValueThroughItsWrapperShowsAndHidesItAtTheNextIdle)
{
    FrameFixture f(100, 100);
    f.frame->setBackgroundColor(MakeCColor(0, 0, 50));
    auto* first = new nGroup(f.frame, CRect(0, 0, 100, 100), nullptr, 2, 0);
    auto* second = new nGroup(f.frame, CRect(0, 0, 100, 100), nullptr, 2, 1);
    f.frame->addView(first);
    f.frame->addView(second);
    auto* red = new TestBitmap(20, 20);
    red->fill(0, 0, 20, 20, 200, 0, 0);
    auto* green = new TestBitmap(20, 20);
    green->fill(0, 0, 20, 20, 0, 200, 0);
    // Both tiles lie at the same spot in their groups, so the colour at (20, 20) tells which group
    // is shown: red for page 0, green for page 1.
    auto* onFirst = new CView(CRect(10, 10, 30, 30));
    onFirst->setBackground(red);
    auto* onSecond = new CView(CRect(10, 10, 30, 30));
    onSecond->setBackground(green);
    red->forget();
    green->forget();
    first->addView(onFirst);
    second->addView(onSecond);
    iControlWrapper firstWrapper(first), secondWrapper(second);

    f.drawAll();
    EXPECT_EQ(f.pixel(20, 20), 0xC80000u);

    struct Step
    {
        float value;
        uint32_t shown;
    };
    // The values 2 and 0.5 match neither page, so the frame's blue of 50, 0x32, shows through.
    // Going back to 0 proves that a hidden page can return.
    for (const Step& s : {Step{1.0f, 0x00C800u}, Step{2.0f, 0x000032u}, Step{0.0f, 0xC80000u},
                          Step{0.5f, 0x000032u}})
    {
        // The editor sends the value to every control of the tag.
        firstWrapper.setValue(s.value);
        secondWrapper.setValue(s.value);
        // No full draw is requested here, so the pages must have marked their own area for
        // redrawing when the value changed.
        f.frame->idle();
        EXPECT_EQ(f.pixel(20, 20), s.shown) << s.value;
    }
}
