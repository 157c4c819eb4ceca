// The frame's click query and wheel routing, hideable containers, the child
// walk and the control wrapper, driven through the frame.

#include <gtest/gtest.h>

#include <vector>

#include "WidgetTestSupport.h"
#include "editor_toolkit/CDIB.h"
#include "editor_toolkit/Frame.h"
#include "editor_toolkit/Pages.h"

using namespace VSTGUI;
using namespace widget_test;

namespace {

// Keeps each (event, data) pair in the order received and gives the same answer to all of them, so
// a test can check both what the frame asked and how it acted on the reply.
class RecordingCallback : public iVSTFrameCallbackInterface
{
public:
    explicit RecordingCallback(int32_t answer) : answer(answer) {}
    int32_t frameCallback(int32_t event, int32_t data) override
    {
        calls.push_back({event, data});
        return answer;
    }
    int32_t answer;
    std::vector<std::pair<int32_t, int32_t>> calls;
};

}  // namespace

// The probe's own result comes back when the answer is 0. Any of the non-zero answers tried here
// keeps the click from the probe and ends the mouse sequence, so no move or up is expected
// afterwards.
TEST(CGFrame, AsksTheCallbackBeforeAClickOnAControlAndAClaimSwallowsIt)
{
    struct Case
    {
        int32_t answer;
        int expectedDowns;
        CMouseEventResult expectedResult;
    };
    // Both 1 and -1 count as a claim: what matters is that the answer differs from 0, not its
    // sign.
    const Case cases[] = {
        {0, 1, kMouseEventHandled},
        {1, 0, kMouseDownEventHandledButDontNeedMovedOrUpEvents},
        {-1, 0, kMouseDownEventHandledButDontNeedMovedOrUpEvents},
    };
    for (const Case& c : cases)
    {
        // A new frame, callback and probe for each case, so the counts below start at zero.
        FrameFixture f;
        RecordingCallback callback(c.answer);
        f.frame->frameCallback = &callback;
        // The control sits inside a container: the search is deep.
        auto* box = new CGViewContainer(CRect(100, 100, 300, 300), f.frame, nullptr, false);
        f.frame->addView(box);
        auto* probe = new ProbeControl(CRect(10, 10, 50, 50), 42);
        box->addView(probe);

        // The point (120, 120) becomes (20, 20) inside the box, whose corner is at (100, 100), and
        // that lies within the probe's 10 to 50 square.
        EXPECT_EQ(f.down(120, 120, kLButton), c.expectedResult) << "answer " << c.answer;
        ASSERT_EQ(callback.calls.size(), 1u);
        // The query is event 0 and its data is the tag of the control that was hit, 42, not
        // anything of the box around it.
        EXPECT_EQ(callback.calls[0], std::make_pair(0, 42));
        EXPECT_EQ(probe->downs, c.expectedDowns);
    }
}

TEST(CGFrame, NoQueryForClicksOffControlsOrWithoutACallback)
{
    FrameFixture f;
    RecordingCallback callback(1);
    f.frame->frameCallback = &callback;
    // The click at (50, 50) does hit this container, but there is no control in it. The callback
    // would answer 1, so a query made here would swallow the click and change the result as well
    // as the record.
    f.frame->addView(new CGViewContainer(CRect(0, 0, 200, 200), f.frame, nullptr, false));
    EXPECT_EQ(f.down(50, 50, kLButton), kMouseEventNotHandled);
    EXPECT_TRUE(callback.calls.empty());

    // Without a callback a click on a control goes straight to it.
    f.frame->frameCallback = nullptr;
    // Placed outside the 200 x 200 container, so the frame finds it directly.
    auto* probe = new ProbeControl(CRect(300, 300, 320, 320), 7);
    f.frame->addView(probe);
    EXPECT_EQ(f.down(310, 310, kLButton), kMouseEventHandled);
    EXPECT_EQ(probe->downs, 1);
}

TEST(CGFrame, WheelReachesTheViewUnderTheMouseDuringADrag)
{
    FrameFixture f;
    auto* dragged = new ProbeControl(CRect(0, 0, 50, 50), 1);
    auto* knob = new ProbeControl(CRect(100, 100, 145, 145), 2);
    f.frame->addView(dragged);
    f.frame->addView(knob);

    ASSERT_EQ(f.down(10, 10, kLButton), kMouseEventHandled);  // the drag holds the mouse
    // The point is over the knob while the button is still held on the other control. Moves of a
    // drag belong to the dragged view, but the wheel goes by position.
    EXPECT_TRUE(f.wheel(120, 120, 1.0f));
    EXPECT_EQ(knob->wheels, 1);
    EXPECT_EQ(dragged->wheels, 0);
    // The form without an axis takes the same road.
    EXPECT_TRUE(f.frame->onWheel(CPoint(120, 120), 1.0f, 0));
    EXPECT_EQ(knob->wheels, 2);
    f.up(10, 10, 0);

    // Over an empty spot nothing takes it.
    EXPECT_FALSE(f.wheel(400, 400, 1.0f));
}

TEST(CGFrame, WheelInsideAContainerReachesTheChildInItsCoordinates)
{
    FrameFixture f;
    auto* box = new CGViewContainer(CRect(100, 100, 300, 300), f.frame, nullptr, false);
    f.frame->addView(box);
    auto* knob = new ProbeControl(CRect(10, 20, 60, 70));
    box->addView(knob);
    // The box's corner (100, 100) is taken off (115, 125), which leaves (15, 25). That is inside
    // the knob's 10 to 60 by 20 to 70 rectangle; the unconverted point would miss it.
    EXPECT_TRUE(f.wheel(115, 125, -1.0f));
    EXPECT_EQ(knob->wheels, 1);
    EXPECT_EQ(knob->lastWheelPoint, CPoint(15, 25));
}

TEST(CGFrame, WheelGoesToTheModalViewWhereverTheMouseIs)
{
    FrameFixture f;
    auto* modal = new ProbeControl(CRect(0, 0, 10, 10));
    auto* other = new ProbeControl(CRect(100, 100, 200, 200));
    f.frame->addView(modal);
    f.frame->addView(other);
    f.frame->setModalView(modal);
    // The point lies inside the other control and well outside the modal one, so a search by
    // position would pick the wrong view.
    EXPECT_TRUE(f.wheel(150, 150, 1.0f));
    EXPECT_EQ(modal->wheels, 1);
    EXPECT_EQ(other->wheels, 0);
    // Ends the modal state before the fixture goes, so the frame does not keep pointing at the
    // probe.
    f.frame->setModalView(nullptr);
}

TEST(CGViewContainer, AHiddenContainerOverAControlLetsEverythingFallThrough)
{
    FrameFixture f;
    auto* below = new ProbeControl(CRect(0, 0, 400, 400), 5);
    f.frame->addView(below);
    // Added after the control below and with the same rectangle, so it lies on top and would take
    // the mouse first if it were shown.
    auto* cover = new CGViewContainer(CRect(0, 0, 400, 400), f.frame, nullptr, true);
    f.frame->addView(cover);
    auto* inside = new ProbeControl(CRect(0, 0, 400, 400), 6);
    cover->addView(inside);

    // These calls go straight to the container, without the frame's search. Each handler has to
    // refuse by itself, not just rely on the hit test being false.
    EXPECT_FALSE(cover->hitTest(CPoint(10, 10)));
    CPoint p(10, 10);
    EXPECT_EQ(cover->onMouseDown(p, kLButton), kMouseEventNotHandled);
    EXPECT_EQ(cover->onMouseMoved(p, kLButton), kMouseEventNotHandled);
    EXPECT_EQ(cover->onMouseUp(p, kLButton), kMouseEventNotHandled);
    EXPECT_FALSE(cover->onWheel(p, 1.0f, 0));
    EXPECT_FALSE(cover->onWheel(p, kMouseWheelAxisY, 1.0f, 0));

    EXPECT_EQ(f.down(10, 10, kLButton), kMouseEventHandled);
    f.up(10, 10, 0);
    EXPECT_TRUE(f.wheel(10, 10, 1.0f));
    EXPECT_EQ(below->downs, 1);
    EXPECT_EQ(below->wheels, 1);
    // Neither count can go below zero, so a sum of zero means the hidden child got no click and no
    // wheel.
    EXPECT_EQ(inside->downs + inside->wheels, 0);

    // Shown, it takes them.
    cover->setHidden(false);
    EXPECT_EQ(f.down(10, 10, kLButton), kMouseEventHandled);
    f.up(10, 10, 0);
    EXPECT_TRUE(f.wheel(10, 10, 1.0f));
    EXPECT_EQ(inside->downs, 1);
    EXPECT_EQ(inside->wheels, 1);
    // Still the one click from the hidden phase: the shown container's child took the second one
    // and it did not go on to the control below.
    EXPECT_EQ(below->downs, 1);
}

TEST(CGViewContainer, VisibleFlagAndHiddenFlagStayOpposite)
{
    FrameFixture f;
    auto* shown = new CGViewContainer(CRect(0, 0, 10, 10), f.frame, nullptr, false);
    auto* hidden = new CGViewContainer(CRect(0, 0, 10, 10), f.frame, nullptr, true);
    f.frame->addView(shown);
    f.frame->addView(hidden);
    EXPECT_TRUE(shown->isVisible());
    EXPECT_FALSE(shown->hidden);
    EXPECT_FALSE(hidden->isVisible());
    EXPECT_TRUE(hidden->hidden);

    // Cleared first, so that the dirty flag seen below can be put down to setHidden.
    hidden->setDirty(false);
    hidden->setHidden(false);
    EXPECT_TRUE(hidden->isVisible());
    EXPECT_TRUE(hidden->isDirty());  // redrawn with its children at the next idle
    shown->setHidden(true);
    EXPECT_FALSE(shown->isVisible());
}

TEST(CGViewContainer, HiddenDrawsNeitherBackgroundNorChildren)
{
    FrameFixture f(40, 40);
    auto* bitmap = new TestBitmap(20, 20);
    bitmap->fill(0, 0, 20, 20, 200, 10, 10);
    auto* box = new CGViewContainer(CRect(10, 10, 30, 30), f.frame, bitmap, false);
    // Gives up the test's own reference. The container must hold one of its own, as the bitmap is
    // still drawn below.
    bitmap->forget();
    f.frame->addView(box);

    f.drawAll();
    // The fill of 200, 10, 10 reads back as 0xC80A0A. The right and bottom edges of the box are
    // exclusive: (29, 29) is its last pixel, and (9, 9) is already outside.
    EXPECT_EQ(f.pixel(10, 10), 0xC80A0Au);
    EXPECT_EQ(f.pixel(29, 29), 0xC80A0Au);
    EXPECT_EQ(f.pixel(9, 9), 0x000000u);

    box->setHidden(true);
    f.drawAll();
    EXPECT_EQ(f.pixel(10, 10), 0x000000u);
    EXPECT_EQ(f.pixel(29, 29), 0x000000u);

    // Drawn directly, it stays blank too.
    CDrawContext* context = f.frame->createDrawContext();
    // The frame is black from the last drawAll, so a painted pixel could come only from these two
    // calls. They go past whatever the frame checks, so draw and drawRect each need their own test
    // for the hidden state.
    box->draw(context);
    box->drawRect(context, CRect(10, 10, 30, 30));
    context->forget();
    EXPECT_EQ(f.pixel(20, 20), 0x000000u);
}

TEST(iCGinterface, FirstViewWalksTheChildrenInTheOrderTheyWereAdded)
{
    FrameFixture f;
    // An empty container has no first node, and a caller must be ready for null before it follows
    // pNext.
    EXPECT_EQ(f.frame->getFirstView(), nullptr);
    auto* box = new CGViewContainer(CRect(0, 0, 100, 100), f.frame, nullptr, false);
    f.frame->addView(box);
    std::vector<CView*> added;
    for (int i = 0; i < 3; ++i)
    {
        added.push_back(new ProbeControl(CRect(i, i, i + 10, i + 10)));
        box->addView(added.back());
    }
    std::vector<CView*> walked;
    // The children form a linked list: pNext leads to the sibling added next and is null at the
    // end, while pView is the child itself.
    for (CCView* node = box->getFirstView(); node; node = node->pNext)
        walked.push_back(node->pView);
    EXPECT_EQ(walked, added);

    // The same walk has to work for code that knows the frame just by its interface.
    iCGinterface* asInterface = f.frame;
    ASSERT_NE(asInterface->getFirstView(), nullptr);
    EXPECT_EQ(asInterface->getFirstView()->pView, box);
}

TEST(iControlWrapper, ValuesTagAndViewCallsReachTheWrappedPage)
{
    FrameFixture f;
    auto* page = new nPage(f.frame, CRect(20, 30, 120, 90), nullptr, 17, 1);
    f.frame->addView(page);
    // The wrapper takes its tag and rectangle from the page but does not own it; the page belongs
    // to the frame.
    iControlWrapper wrapper(page);

    EXPECT_EQ(wrapper.getTag(), 17);
    EXPECT_EQ(wrapper.getViewSize(), CRect(20, 30, 120, 90));
    // The type names are those of the wrapper's own classes. The wrapped page's type does not show
    // through.
    EXPECT_TRUE(wrapper.isTypeOf("iControlWrapper"));
    EXPECT_TRUE(wrapper.isTypeOf("CControl"));
    EXPECT_FALSE(wrapper.isTypeOf("nPage"));

    // A page starts hidden, and its value doubles as its visibility: 1 shows it and 0 hides it
    // again.
    EXPECT_TRUE(page->hidden);
    wrapper.setValue(1.0f);
    EXPECT_FALSE(page->hidden);
    EXPECT_EQ(wrapper.getValue(), 1.0f);
    wrapper.setValue(0.0f);
    EXPECT_TRUE(page->hidden);
    EXPECT_EQ(page->iControl::getValue(), 0.0f);

    // The qualified name runs CView's own version. With the flag cleared, the check below can pass
    // only if the wrapper's call reaches the page.
    page->CView::setDirty(false);
    wrapper.setDirty(true);
    EXPECT_TRUE(page->isDirty());

    CRect moved(0, 0, 50, 50);
    wrapper.setViewSize(moved, false);
    EXPECT_EQ(page->CView::getViewSize(), moved);
    wrapper.setMouseableArea(CRect(1, 2, 3, 4));
    CRect area;
    EXPECT_EQ(page->getMouseableArea(area), CRect(1, 2, 3, 4));

    auto* bitmap = new TestBitmap(4, 4);
    wrapper.setBackground(bitmap);
    EXPECT_EQ(page->getBackground(), bitmap);
    // One reference is the test's and the other is the page's; the forget below leaves the page as
    // the holder.
    EXPECT_EQ(bitmap->getNbReference(), 2);
    bitmap->forget();

    // The wrapper's own view state is untouched by the forwarding.
    EXPECT_EQ(wrapper.getViewSize(), CRect(20, 30, 120, 90));

    CView* copy = wrapper.newCopy();
    ASSERT_NE(copy, nullptr);
    auto* copiedWrapper = dynamic_cast<iControlWrapper*>(copy);
    ASSERT_NE(copiedWrapper, nullptr);
    // The copy is shallow: it refers to the same page, so both wrappers would drive one target.
    EXPECT_EQ(copiedWrapper->target, page);
    EXPECT_EQ(copiedWrapper->getTag(), 17);
    copy->forget();
}

TEST(iControl, BaseHooksDoNothingAndTheRectangleIsTheConstructionOne)
{
    iControl plain(-1, CRect(1, 2, 3, 4));
    EXPECT_EQ(plain.getTag(), -1);
    EXPECT_EQ(plain.getValue(), 0.0f);
    plain.setValue(0.25f);
    EXPECT_EQ(plain.getValue(), 0.25f);
    // Differs from the construction rectangle, so the last check would notice if a hook stored it.
    // The value, in contrast, is really kept.
    CRect r(9, 9, 9, 9);
    plain.setViewSize(r, true);
    plain.setMouseableArea(r);
    plain.setDirty(true);
    plain.setBackground(nullptr);
    EXPECT_EQ(*plain.getViewSize(), CRect(1, 2, 3, 4));
}

namespace {

// A 100 x 100 background whose pixel (x, y) has red x, green y.
CDIB* gradient()
{
    // The caller gets the first reference and has to forget it. Blue is 7 throughout, so even
    // pixel (0, 0) differs from a zeroed buffer.
    auto* b = new CDIB(100, 100);
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x)
            setDIBPixel(b, x, y, x, y, 7);
    return b;
}

uint32_t dibAt(const CDIB* b, int x, int y)
{
    // Bytes lie in memory as blue, green, red, alpha. They are packed as 0xRRGGBB and alpha is
    // dropped, so results compare directly with FrameFixture's pixel values.
    const uint8_t* p = b->pixels + y * b->stride + x * 4;
    return (uint32_t(p[2]) << 16) | (uint32_t(p[1]) << 8) | uint32_t(p[0]);
}

}  // namespace

TEST(nCGViewContainer, CopiesWhatLiesBehindItAndShowsItAsItsBackground)
{
    FrameFixture f(200, 200);
    CDIB* background = gradient();
    auto* page = new CViewContainer(CRect(50, 50, 150, 150), f.frame, background);
    background->forget();
    f.frame->addView(page);
    // Directly on the page, and one level further down inside a plain
    // container at (5, 6): the offsets add up.
    auto* direct = new nCGViewContainer(CRect(10, 20, 30, 40), false, f.frame);
    page->addView(direct);
    // This container joins the page before the nested one joins it, so the way up to the gradient
    // is complete by then.
    auto* between = new CViewContainer(CRect(5, 6, 95, 96), f.frame);
    between->setTransparency(true);
    page->addView(between);
    auto* nested = new nCGViewContainer(CRect(40, 50, 60, 60), false, f.frame);
    between->addView(nested);

    // Checked before anything is drawn: adding the view must be enough to fill the copy.
    ASSERT_EQ(direct->backgroundCopy->getWidth(), 20);
    ASSERT_EQ(direct->backgroundCopy->getHeight(), 20);
    EXPECT_EQ(direct->getBackground(), direct->backgroundCopy);
    // The direct one starts at gradient pixel (10, 20), hence red 0x0A and green 0x14. The nested
    // one starts at (5 + 40, 6 + 50) = (45, 56), hence 0x2D and 0x38.
    EXPECT_EQ(dibAt(direct->backgroundCopy, 0, 0), 0x0A1407u);
    EXPECT_EQ(dibAt(direct->backgroundCopy, 19, 19), 0x1D2707u);
    EXPECT_EQ(dibAt(nested->backgroundCopy, 0, 0), 0x2D3807u);
    EXPECT_EQ(dibAt(nested->backgroundCopy, 19, 9), 0x404107u);

    // On screen the container shows exactly what its parent shows there.
    f.drawAll();
    // Screen positions add the page's own corner (50, 50): the direct container's (10, 20) appears
    // at (60, 70), the nested one's (45, 56) at (95, 106).
    EXPECT_EQ(f.pixel(60, 70), 0x0A1407u);
    EXPECT_EQ(f.pixel(79, 89), 0x1D2707u);
    EXPECT_EQ(f.pixel(95, 106), 0x2D3807u);
}

TEST(nCGViewContainer, WithoutA32BitBackgroundAboveItKeepsItsBufferAsCreated)
{
    FrameFixture f(100, 100);
    auto* bitmap = new TestBitmap(100, 100);  // a plain bitmap, not a CDIB
    // Not black, so a copy taken from this bitmap would show up as 0x090909 in the loop below.
    bitmap->fill(0, 0, 100, 100, 9, 9, 9);
    auto* page = new CViewContainer(CRect(0, 0, 100, 100), f.frame, bitmap);
    bitmap->forget();
    f.frame->addView(page);
    auto* box = new nCGViewContainer(CRect(10, 10, 20, 20), true, f.frame);
    page->addView(box);
    EXPECT_TRUE(box->hidden);
    EXPECT_FALSE(box->isVisible());
    ASSERT_NE(box->backgroundCopy->pixels, nullptr);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x)
            ASSERT_EQ(dibAt(box->backgroundCopy, x, y), 0u);
}
