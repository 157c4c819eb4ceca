// Shape editing operations on plain shapes: hit tests, moves with their
// constraints, insertion and deletion, straightening.

#include <gtest/gtest.h>

#include <cmath>

#include "dsp/LFOShape.h"
#include "editor/ShapeEditing.h"

namespace {

// A chain of n straight-ish segments across the box, anchors evenly spaced
// at y = 138, handles a third of the way along each segment.
LFOShape chain(int n)
{
    LFOShape shape;
    shape.segmentCount = n;
    const float w = 434.0f / n;
    for (int s = 0; s < n; ++s)
    {
        BezierSegment& g = shape.segments[s];
        g.startX = 1.0f + s * w;
        g.endX = 1.0f + (s + 1) * w;
        g.startY = g.endY = 138.0f;
        g.handle1X = g.startX + w / 3;
        g.handle1Y = 60.0f;
        g.handle2X = g.endX - w / 3;
        g.handle2Y = 200.0f;
    }
    shape.tableDirty = shape.displayDirty = 0;
    return shape;
}

// The largest distance from points of `after` sampled along x to the curve of
// `before`, both evaluated as y at the same x (curves monotonic in x).
float yAtX(const LFOShape& shape, float x)
{
    for (int s = 0; s < shape.segmentCount; ++s)
    {
        const BezierSegment& g = shape.segments[s];
        if (x < g.startX || x > g.endX)
            continue;
        float lo = 0.0f, hi = 1.0f;
        for (int i = 0; i < 60; ++i)
        {
            const float mid = 0.5f * (lo + hi);
            (shapeEvalSegment(g, mid).x < x ? lo : hi) = mid;
        }
        return shapeEvalSegment(g, 0.5f * (lo + hi)).y;
    }
    return NAN;
}

}  // namespace

TEST(ShapeHitTest, DefaultShapePointsAndDistances)
{
    const LFOShape shape;
    struct Case
    {
        float x, y;
        int handle;
        float distance;
    } cases[] = {
        {0, 138, 1, 0},     {436, 138, 2, 0},   {109, 0, 3, 0},
        {327, 277, 4, 0},   {103, 8, 3, 100},   {430, 130, 2, 100},
    };
    for (const Case& c : cases)
    {
        float d = -1.0f;
        EXPECT_EQ(shapeHitTest(shape, &d, c.x, c.y), c.handle) << c.x << "," << c.y;
        EXPECT_FLOAT_EQ(d, c.distance) << c.x << "," << c.y;
    }
    EXPECT_EQ(shapeHitTest(shape, nullptr, 0, 138), 1);
}

TEST(ShapeHitTest, SharedAnchorBelongsToTheEarlierSegment)
{
    const LFOShape shape = chain(3);
    const BezierSegment& second = shape.segments[1];
    EXPECT_EQ(shapeHitTest(shape, nullptr, second.startX, second.startY), 2);  // end of segment 0
    EXPECT_EQ(shapeHitTest(shape, nullptr, second.endX, second.endY), 6);      // end of segment 1
}

TEST(ShapeHitTest, EmptyShapeAnswersNoPointBeyondAnyRadius)
{
    LFOShape shape;
    shape.segmentCount = 0;
    float d = 0.0f;
    EXPECT_EQ(shapeHitTest(shape, &d, 10, 10), 0);
    EXPECT_TRUE(std::isinf(d));
}

TEST(ShapeMovePoint, EndPointsKeepTheirXAndAnchorsStayBetweenNeighbours)
{
    {
        LFOShape shape;
        shapeMovePoint(shape, 1, 200, 50);
        EXPECT_FLOAT_EQ(shape.segments[0].startX, 1.0f);
        EXPECT_FLOAT_EQ(shape.segments[0].startY, 50.0f);
        EXPECT_TRUE(shape.tableDirty && shape.displayDirty);
    }
    {
        LFOShape shape = chain(3);
        shapeMovePoint(shape, 10, 100, 20);  // last end: 4 * 3 - 2
        EXPECT_FLOAT_EQ(shape.segments[2].endX, 435.0f);
        EXPECT_FLOAT_EQ(shape.segments[2].endY, 20.0f);
    }
    // The shared anchor between segments 0 and 1, dragged past the next and
    // the previous anchor, stops at them, and both copies follow.
    for (const float target : {400.0f, -50.0f})
    {
        LFOShape shape = chain(3);
        const float limit = target > 200 ? shape.segments[1].endX : shape.segments[0].startX;
        shapeMovePoint(shape, 2, target, 90);
        EXPECT_FLOAT_EQ(shape.segments[0].endX, std::max(limit, 1.0f)) << target;
        EXPECT_FLOAT_EQ(shape.segments[1].startX, shape.segments[0].endX) << target;
        EXPECT_FLOAT_EQ(shape.segments[1].startY, 90.0f) << target;
    }
    // The start of segment 1 names the same anchor from the other side.
    {
        LFOShape shape = chain(3);
        shapeMovePoint(shape, 5, 150, 30);
        EXPECT_FLOAT_EQ(shape.segments[1].startX, 150.0f);
        EXPECT_FLOAT_EQ(shape.segments[0].endX, 150.0f);
        EXPECT_FLOAT_EQ(shape.segments[0].endY, 30.0f);
    }
}

TEST(ShapeMovePoint, HandlesStayInsideTheirSegmentAndBadIndexesAreIgnored)
{
    LFOShape shape = chain(2);
    shapeMovePoint(shape, 4 + 3, 10, 300);  // first handle of segment 1
    EXPECT_FLOAT_EQ(shape.segments[1].handle1X, shape.segments[1].startX);
    EXPECT_FLOAT_EQ(shape.segments[1].handle1Y, 276.0f);

    for (const int h : {-1, 0, 9, 100})
    {
        LFOShape before = chain(2);
        LFOShape after = before;
        shapeMovePoint(after, h, 100, 100);
        EXPECT_EQ(after.toText(), before.toText()) << h;
        EXPECT_FALSE(after.displayDirty) << h;
    }
}

TEST(ShapeInsertPoint, SplitKeepsTheCurve)
{
    const LFOShape before;
    LFOShape shape;
    shapeInsertPoint(shape, 218, 138);
    ASSERT_EQ(shape.segmentCount, 2);
    const BezierSegment& first = shape.segments[0];
    const BezierSegment& second = shape.segments[1];
    EXPECT_FLOAT_EQ(first.endX, second.startX);
    EXPECT_FLOAT_EQ(first.endY, second.startY);
    // The new anchor lies on the old curve, near the click.
    EXPECT_NEAR(first.endX, 218.0f, 2.0f);
    EXPECT_NEAR(yAtX(before, first.endX), first.endY, 0.01f);
    for (float x = 5; x < 430; x += 7)
        EXPECT_NEAR(yAtX(shape, x), yAtX(before, x), 0.05f) << x;
}

TEST(ShapeInsertPoint, ThirtyOneSegmentsRefuseAndBeyondTheLastAnchorRefuses)
{
    LFOShape shape = chain(30);
    shapeInsertPoint(shape, 300, 138);
    EXPECT_EQ(shape.segmentCount, 31);
    const std::string full = shape.toText();
    shape.displayDirty = 0;
    shapeInsertPoint(shape, 100, 138);
    EXPECT_EQ(shape.segmentCount, 31);
    EXPECT_EQ(shape.toText(), full);
    EXPECT_FALSE(shape.displayDirty);

    LFOShape narrow = chain(2);
    narrow.segments[1].endX = 300;
    shapeInsertPoint(narrow, 350, 138);
    EXPECT_EQ(narrow.segmentCount, 2);
}

TEST(ShapeDeletePoint, SharedAnchorMergesTheTwoSegments)
{
    LFOShape shape = chain(2);
    const BezierSegment a = shape.segments[0];
    const BezierSegment b = shape.segments[1];
    shapeDeletePoint(shape, 2);
    ASSERT_EQ(shape.segmentCount, 1);
    const BezierSegment& g = shape.segments[0];
    EXPECT_FLOAT_EQ(g.startX, a.startX);
    EXPECT_FLOAT_EQ(g.startY, a.startY);
    EXPECT_FLOAT_EQ(g.endX, b.endX);
    EXPECT_FLOAT_EQ(g.handle1X, a.handle1X);
    EXPECT_FLOAT_EQ(g.handle1Y, a.handle1Y);
    // The second handle moved with the start by (old first start - shared anchor).
    EXPECT_FLOAT_EQ(g.handle2X, b.handle2X + (a.startX - b.startX));
    EXPECT_FLOAT_EQ(g.handle2Y, b.handle2Y);
    EXPECT_TRUE(shape.tableDirty && shape.displayDirty);
}

TEST(ShapeDeletePoint, OuterAnchorsInteriorStartsHandlesAndSingleSegments)
{
    {
        // The first start: segment 1 begins where segment 0 began.
        LFOShape shape = chain(3);
        const BezierSegment a = shape.segments[0];
        shapeDeletePoint(shape, 1);
        ASSERT_EQ(shape.segmentCount, 2);
        EXPECT_FLOAT_EQ(shape.segments[0].startX, a.startX);
        EXPECT_FLOAT_EQ(shape.segments[1].endX, 435.0f);
    }
    {
        // The last end: segment n - 2 ends where the last one ended.
        LFOShape shape = chain(3);
        shapeDeletePoint(shape, 10);
        ASSERT_EQ(shape.segmentCount, 2);
        EXPECT_FLOAT_EQ(shape.segments[1].endX, 435.0f);
    }
    {
        // The start of segment 2: segment 1 takes its end and second handle.
        LFOShape shape = chain(3);
        const BezierSegment c = shape.segments[2];
        shapeDeletePoint(shape, 9);
        ASSERT_EQ(shape.segmentCount, 2);
        EXPECT_FLOAT_EQ(shape.segments[1].endX, c.endX);
        EXPECT_FLOAT_EQ(shape.segments[1].handle2X, c.handle2X);
        EXPECT_FLOAT_EQ(shape.segments[1].handle2Y, c.handle2Y);
    }
    // Handles, bad indexes and the one-segment shape: nothing.
    for (const int h : {3, 4, 7, 8, 0, -3, 11})
    {
        LFOShape shape = chain(2);
        const std::string before = shape.toText();
        shapeDeletePoint(shape, h);
        EXPECT_EQ(shape.toText(), before) << h;
        EXPECT_FALSE(shape.displayDirty) << h;
    }
    LFOShape single;
    single.displayDirty = 0;
    shapeDeletePoint(single, 1);
    shapeDeletePoint(single, 2);
    EXPECT_EQ(single.segmentCount, 1);
    EXPECT_FALSE(single.displayDirty);
}

TEST(ShapeLinearize, AllOrTheSegmentOwningTheNearestPoint)
{
    LFOShape shape = chain(3);
    shapeLinearize(shape, true, 0, 0);
    for (int s = 0; s < 3; ++s)
    {
        const BezierSegment& g = shape.segments[s];
        EXPECT_FLOAT_EQ(g.handle1X, g.startX) << s;
        EXPECT_FLOAT_EQ(g.handle1Y, g.startY) << s;
        EXPECT_FLOAT_EQ(g.handle2X, g.endX) << s;
        EXPECT_FLOAT_EQ(g.handle2Y, g.endY) << s;
        for (float t = 0; t <= 1; t += 0.125f)
            EXPECT_NEAR(shapeEvalSegment(g, t).y, 138.0f, 1e-3f) << s;
    }

    // Next to segment 1's first handle: only segment 1 changes.
    LFOShape one = chain(3);
    const LFOShape before = one;
    shapeLinearize(one, false, static_cast<int>(one.segments[1].handle1X) + 2,
                   static_cast<int>(one.segments[1].handle1Y) + 1);
    EXPECT_FLOAT_EQ(one.segments[1].handle1Y, 138.0f);
    EXPECT_FLOAT_EQ(one.segments[1].handle2Y, 138.0f);
    for (const int s : {0, 2})
    {
        EXPECT_FLOAT_EQ(one.segments[s].handle1Y, before.segments[s].handle1Y) << s;
        EXPECT_FLOAT_EQ(one.segments[s].handle2Y, before.segments[s].handle2Y) << s;
    }

    LFOShape empty;
    empty.segmentCount = 0;
    empty.displayDirty = 0;
    shapeLinearize(empty, false, 10, 10);
    EXPECT_EQ(empty.segmentCount, 0);
    EXPECT_FALSE(empty.displayDirty);
}
