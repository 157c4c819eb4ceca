// Mouse sequences through the shape editor in a frame: inserting, deleting,
// grabbing and dragging with snapping, and the context menu's copy, paste and
// straightening.

#include "GraphRig.h"

#include "framework/SystemServices.h"

using namespace VSTGUI;
using namespace graph_test;

namespace {

// The shape text of two segments meeting at (218, 138), handles a third of
// the way along each, bowed up then down.
LFOShape twoSegments()
{
    // Each brace list reads start, end, first handle, second handle, as pairs of x and y. Segment
    // 0's end and segment 1's start are two stored copies of the one anchor at (218, 138), and
    // they must stay equal for the curve to be joined.
    LFOShape shape;
    shape.segmentCount = 2;
    shape.segments[0] = {1, 138, 218, 138, 73, 60, 146, 200};
    shape.segments[1] = {218, 138, 435, 138, 290, 60, 363, 200};
    return shape;
}

}  // namespace

TEST(BezierGraphMouse, DoubleClickInsertsAnAnchorOnTheCurve)
{
    GraphRig rig;
    const LFOShape before = *rig.shape;
    // y grows downwards, so the press is 4 pixels below the curve. The anchor has to land on the
    // curve and not under the mouse, which the check of endY against the old curve shows.
    const float y = curveYAt(before, 150) + 4;
    // This return value tells the frame to send no moves and no release for the press, so a double
    // click cannot turn into a drag.
    EXPECT_EQ(rig.down(150, y, kLButton | kDoubleClick), kMouseDownEventHandledButDontNeedMovedOrUpEvents);
    ASSERT_EQ(rig.shape->segmentCount, 2);
    const BezierSegment& first = rig.shape->segments[0];
    // The x may miss the click by up to 3 pixels, so the height is then compared at the x the
    // anchor really got.
    EXPECT_NEAR(first.endX, 150.0f, 3.0f);
    EXPECT_NEAR(first.endY, curveYAt(before, first.endX), 0.05f);
    EXPECT_EQ(rig.listener.reports, 1);
    EXPECT_EQ(rig.listener.last, rig.graph);
    EXPECT_TRUE(rig.editor.gestures.empty());
}

TEST(BezierGraphMouse, DoubleClickWithSnapInsertsOnTheGridLine)
{
    // Three vertical subdivisions: grid lines at 109, 218 and 327. The click
    // is at the curve's height over the grid line, so the anchor lands there.
    const struct
    {
        // Lines are 436 / 4 = 109 apart and the nearest one wins, so the switch from 109 to 218
        // comes at 163.5: 160 goes back to 109, while 170 goes on to 218.
        float clickX, gridX;
    } cases[] = {{100, 109}, {160, 109}, {170, 218}, {250, 218}, {300, 327}, {360, 327}};
    for (const auto& c : cases)
    {
        GraphRig rig;
        rig.graph->setSnap(true);
        rig.graph->setSubdivisionsX(3);
        const float y = curveYAt(*rig.shape, c.gridX);
        rig.down(c.clickX, y, kLButton | kDoubleClick);
        ASSERT_EQ(rig.shape->segmentCount, 2) << c.clickX;
        EXPECT_NEAR(rig.shape->segments[0].endX, c.gridX, 0.5f) << c.clickX;
    }
}

TEST(BezierGraphMouse, DoubleClickOnAFullShapeChangesNothingButReports)
{
    GraphRig rig;
    // Each press splits one segment in two, so 30 of them take the rig's single segment to 31. The
    // x values run from 5 to 5 + 14 * 29 = 411 and stay inside the graph. The next press, at 200,
    // must be refused.
    for (int i = 0; i < 30; ++i)
        rig.down(5 + 14 * i, 138, kDoubleClick);
    ASSERT_EQ(rig.shape->segmentCount, 31);
    const std::string full = rig.shape->toText();
    const int reports = rig.listener.reports;
    rig.down(200, 138, kDoubleClick);
    EXPECT_EQ(rig.shape->toText(), full);
    EXPECT_EQ(rig.listener.reports, reports + 1);
}

TEST(BezierGraphMouse, ShiftClickDeletesOnlyInteriorAnchors)
{
    // Removing the shared anchor joins its two segments into one, hence 1; the other rows keep
    // both. A report is expected in each case, also when nothing was deleted.
    const struct
    {
        const char* what;
        float x, y;
        int segmentsAfter;
    } cases[] = {
        {"shared anchor", 218, 138, 1},
        {"first handle", 73, 60, 2},
        {"second handle of segment 1", 363, 200, 2},
        {"nothing near", 200, 20, 2},
    };
    for (const auto& c : cases)
    {
        // Deleting changes the shape, so each case starts from a new one. It is declared ahead of
        // the rig that points to it and so outlives it.
        LFOShape shape = twoSegments();
        GraphRig rig(&shape);
        EXPECT_EQ(rig.down(c.x, c.y, kLButton | kShift), kMouseDownEventHandledButDontNeedMovedOrUpEvents)
            << c.what;
        EXPECT_EQ(shape.segmentCount, c.segmentsAfter) << c.what;
        EXPECT_EQ(rig.listener.reports, 1) << c.what;
    }
    GraphRig single;
    // The end anchor of the lone segment is within reach of this press, but there is no second
    // segment to join with, so it must survive.
    single.down(436, 138, kLButton | kShift);
    EXPECT_EQ(single.shape->segmentCount, 1);
}

TEST(BezierGraphMouse, GrabRadiusIsTenPixels)
{
    // The first handle sits at (109, 0): 10 pixels below it still grabs it,
    // and the handle jumps to the click; 11 pixels grabs nothing.
    {
        GraphRig rig;
        EXPECT_EQ(rig.down(109, 10, kLButton), kMouseEventHandled);
        // Point number 3 is the first handle of the first segment; -1, as in the block below,
        // means that no point is held.
        EXPECT_EQ(rig.graph->grabbedPoint, 3);
        EXPECT_FLOAT_EQ(rig.shape->segments[0].handle1Y, 10.0f);
        EXPECT_EQ(rig.listener.reports, 1);
    }
    {
        GraphRig rig;
        const std::string before = rig.shape->toText();
        EXPECT_EQ(rig.down(109, 11, kLButton), kMouseEventHandled);
        EXPECT_EQ(rig.graph->grabbedPoint, -1);
        EXPECT_EQ(rig.listener.reports, 0);
        // Even with nothing grabbed the moves are handled and reported. The press and the release
        // add no report of their own, so the three steps give exactly 3.
        for (int i = 1; i <= 3; ++i)
            EXPECT_EQ(rig.move(109 + 20 * i, 40), kMouseEventHandled);
        rig.up(169, 40);
        EXPECT_EQ(rig.shape->toText(), before);
        EXPECT_EQ(rig.listener.reports, 3);  // every drag step reports
    }
}

TEST(BezierGraphMouse, DraggingASharedAnchorSnapsAndMovesBothCopies)
{
    LFOShape shape = twoSegments();
    GraphRig rig(&shape);
    rig.graph->setSnap(true);
    rig.graph->setSubdivisionsX(3);
    rig.graph->setSubdivisionsY(3);  // rows every 69.25
    // The press is about 2.8 pixels from the anchor at (218, 138), inside the grab radius, so it
    // holds the anchor for the moves that follow.
    EXPECT_EQ(rig.down(220, 136, kLButton), kMouseEventHandled);
    const struct
    {
        // In the second step 300 is nearer to 327 than to 218, and 200 is nearer to 207.75 than to
        // 138.5. The last step leaves the graph: there the limits of 435 and 276 win over the
        // grid.
        float x, y, wantX, wantY;
    } steps[] = {{240, 60, 218, 69.25f}, {300, 200, 327, 207.75f}, {600, 290, 435, 276}};
    for (const auto& s : steps)
    {
        rig.move(s.x, s.y);
        EXPECT_FLOAT_EQ(shape.segments[0].endX, s.wantX) << s.x;
        EXPECT_FLOAT_EQ(shape.segments[0].endY, s.wantY) << s.x;
        EXPECT_FLOAT_EQ(shape.segments[1].startX, s.wantX) << s.x;
        EXPECT_FLOAT_EQ(shape.segments[1].startY, s.wantY) << s.x;
    }
    rig.up(600, 290);
    // After the release a move without buttons changes nothing.
    const std::string released = shape.toText();
    rig.move(100, 100, 0);
    EXPECT_EQ(shape.toText(), released);
    EXPECT_TRUE(rig.editor.gestures.empty());
}

TEST(BezierGraphMouse, MovesWithoutAButtonAreNotTaken)
{
    GraphRig rig;
    // The point is in frame coordinates and lies right on the first handle, so the refusal comes
    // from the missing button and not from the place. Shift is a modifier and does not count as a
    // button.
    CPoint where(GraphRig::kLeft + 109, GraphRig::kTop);
    EXPECT_EQ(rig.graph->onMouseMoved(where, kShift), kMouseEventNotImplemented);
    EXPECT_EQ(rig.listener.reports, 0);
}

TEST(BezierGraphMouse, DismissedMenuThenMovesTheNearPointToTheSnappedPress)
{
    GraphRig rig;
    rig.graph->setSnap(true);
    rig.graph->setSubdivisionsX(3);
    // -1 stands for a menu closed without a choice. The press is 5 pixels from the handle at (109,
    // 0), so the handle is taken to it: x snaps from 112 to 109 and y becomes 4. menuPoint keeps
    // the unsnapped press.
    const CMouseEventResult result = rig.menu(112, 4, -1);
    EXPECT_EQ(result, kMouseEventHandled);
    EXPECT_EQ(rig.graph->menuPoint[0], 112);
    EXPECT_EQ(rig.graph->menuPoint[1], 4);
    EXPECT_FLOAT_EQ(rig.shape->segments[0].handle1X, 109.0f);
    EXPECT_FLOAT_EQ(rig.shape->segments[0].handle1Y, 4.0f);
    // The menu sat at the click, in the frame's coordinates.
    const CRect& menuRect = rig.graph->contextMenu.getViewSize();
    EXPECT_EQ(menuRect.left, GraphRig::kLeft + 112);
    EXPECT_EQ(menuRect.top, GraphRig::kTop + 4);
    EXPECT_EQ(menuRect.right, GraphRig::kLeft + 122);
    // Neither the menu nor the drag is an edit gesture.
    EXPECT_TRUE(rig.editor.gestures.empty());
}

TEST(BezierGraphMenu, CopyThenPasteGivesTheSameShapeInAnotherGraph)
{
    LFOShape source = twoSegments();
    // With fractional coordinates the comparison also covers the rounding in the shape text, since
    // expected goes through the same text and parser.
    shapeMovePoint(source, 7, 300.123f, 40.456f);
    GraphRig from(&source);
    GraphRig to;  // both before the copy: a rig starts with an empty clipboard
    from.menu(200, 20, BezierGraph::kMenuCopy);
    char text[kClipboardTextSize];
    ASSERT_TRUE(getClipboardText(text));
    EXPECT_EQ(std::string(text), source.toText());
    EXPECT_EQ(from.listener.reports, 0);  // a copy changes nothing

    // Pasted with the menu opened next to a point of the old shape: that
    // point is not moved afterwards.
    to.menu(110, 2, BezierGraph::kMenuPaste);
    LFOShape expected;
    expected.parse(source.toText().c_str());
    EXPECT_EQ(to.shape->toText(), expected.toText());
    EXPECT_EQ(to.shape->toText(), source.toText());
    // Drawing clears displayDirty, so it can be checked only while no draw has followed the paste.
    EXPECT_TRUE(to.shape->tableDirty && to.shape->displayDirty);
    EXPECT_EQ(to.listener.reports, 1);
    EXPECT_EQ(to.graph->grabbedPoint, -1);
    EXPECT_TRUE(to.editor.gestures.empty());
}

TEST(BezierGraphMenu, PasteWithoutAShapeTextChangesNothing)
{
    struct Case
    {
        const char* what;
        const char* clipboard;  // null: the clipboard cannot be opened
    } cases[] = {
        {"words", "hello, world"},
        {"empty", ""},
        {"too few numbers", "0.1,0.5,0.9,0.5,0.2"},
        {"no clipboard", nullptr},
    };
    for (const Case& c : cases)
    {
        // The rig has to come before the clipboard is filled, because making one would wipe the
        // text set below.
        GraphRig rig;
        const std::string before = rig.shape->toText();
        if (c.clipboard)
            ASSERT_TRUE(setClipboardText(c.clipboard)) << c.what;
        else
            w32::setClipboardFault(w32::ClipboardFault::open);
        // Cleared by hand, so that a flag found set afterwards can only come from the paste.
        rig.shape->displayDirty = 0;
        rig.menu(300, 20, BezierGraph::kMenuPaste);
        EXPECT_EQ(rig.shape->toText(), before) << c.what;
        EXPECT_FALSE(rig.shape->displayDirty) << c.what;
        EXPECT_EQ(rig.listener.reports, 0) << c.what;
    }
}

TEST(BezierGraphMenu, PasteOfPartlyReadableTextKeepsWhatCouldBeRead)
{
    GraphRig rig;
    // One full segment and four numbers of an unfinished second.
    ASSERT_TRUE(setClipboardText("0.1,0.5,0.9,0.5,0.2,0.1,0.8,0.9,0.3,0.3,0.4,0.4"));
    rig.menu(300, 20, BezierGraph::kMenuPaste);
    ASSERT_EQ(rig.shape->segmentCount, 1);
    // Numbers in the text are fractions of the graph's size: 0.1 * 436 = 43.6 and 0.9 * 436 =
    // 392.4.
    EXPECT_NEAR(rig.shape->segments[0].startX, 43.6f, 1e-3f);
    EXPECT_NEAR(rig.shape->segments[0].endX, 392.4f, 1e-3f);
    EXPECT_EQ(rig.listener.reports, 1);
}

TEST(BezierGraphMenu, LinearizeSegmentStraightensOnlyTheSegmentNextToTheMenu)
{
    LFOShape shape = twoSegments();
    GraphRig rig(&shape);
    // Opened 3 pixels from the second segment's first handle (290, 60).
    rig.menu(292, 62, BezierGraph::kMenuLinearizeSegment);
    // A straightened segment has its handles lying on its own anchors, the first on the start and
    // the second on the end.
    EXPECT_FLOAT_EQ(shape.segments[1].handle1X, 218.0f);
    EXPECT_FLOAT_EQ(shape.segments[1].handle1Y, 138.0f);
    EXPECT_FLOAT_EQ(shape.segments[1].handle2X, 435.0f);
    EXPECT_FLOAT_EQ(shape.segments[1].handle2Y, 138.0f);
    EXPECT_FLOAT_EQ(shape.segments[0].handle1Y, 60.0f);
    EXPECT_FLOAT_EQ(shape.segments[0].handle2Y, 200.0f);
    EXPECT_EQ(rig.listener.reports, 1);

    // No point is near (10, 10), which does not matter here since this entry works on both
    // segments. Segment 1 is already straight and must stay so.
    rig.menu(10, 10, BezierGraph::kMenuLinearizeAll);
    for (int s = 0; s < 2; ++s)
    {
        EXPECT_FLOAT_EQ(shape.segments[s].handle1Y, 138.0f) << s;
        EXPECT_FLOAT_EQ(shape.segments[s].handle2Y, 138.0f) << s;
    }
    EXPECT_EQ(rig.listener.reports, 2);
}

TEST(BezierGraphMenu, HasItsEntriesAndIgnoresTheSeparator)
{
    GraphRig rig;
    const char* titles[] = {"Copy", "Paste", "-", "Linearize All", "Linearize Segment"};
    ASSERT_EQ(rig.graph->contextMenu.getNbEntries(), 5);
    for (int i = 0; i < 5; ++i)
    {
        // The separator's title is left out of the comparison; its kind is checked after the loop
        // instead.
        if (i != 2)
        {
            EXPECT_STREQ(rig.graph->contextMenu.getEntry(i)->getTitle(), titles[i]) << i;
        }
    }
    EXPECT_TRUE(rig.graph->contextMenu.getEntry(2)->isSeparator());
    EXPECT_TRUE(rig.graph->isTypeOf("BezierGraph"));
    EXPECT_TRUE(rig.graph->isTypeOf("CControl"));
    EXPECT_FALSE(rig.graph->isTypeOf("EnvPlot"));
}
