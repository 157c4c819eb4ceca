/*
 * Edits a chain of cubic Bezier segments in place and draws it with its anchors and handles.
 * Neighbouring segments hold separate copies of the anchor they share, so the edits that move,
 * split or merge have to leave both copies equal. A hit test turns a position into a handle index,
 * which the move and delete functions split back into segment and point. Points that an edit
 * places go through LFOShape::clampPoint, apart from the new anchor of a split, and the dirty
 * flags are set once the geometry is complete.
 */
#include "editor/ShapeEditing.h"

#include <cmath>
#include <limits>

#include "editor_toolkit/CDIB.h"

namespace {

// The edits call this as their last step. An edit that returns early has changed nothing and
// leaves the flags alone.
void setFlags(LFOShape& shape)
{
    shape.tableDirty = 1;
    shape.displayDirty = 1;
}

// Left without the square root, which would not change which point is nearest; an offset of 3 and
// 4 gives 25, not 5. Callers that compare the result with a radius must square the radius.
float squaredDistance(float ax, float ay, float bx, float by)
{
    const float dx = ax - bx;
    const float dy = ay - by;
    return dx * dx + dy * dy;
}

// Splits a handle index into segment index and point number 1..4; false when
// the index names no point of the shape.
bool splitIndex(const LFOShape& shape, int h, int& s, int& p)
{
    if (h < 1)
        return false;
    // Subtracting 1 first keeps point 4 in its own segment: h = 4 gives s = 0, p = 4, and h = 5
    // gives s = 1, p = 1. Both outputs are also written when the segment turns out to lie past the
    // end, so they mean something only when the result is true.
    s = (h - 1) / 4;
    p = h - 4 * s;
    return s < shape.segmentCount;
}

// With both handles on their anchors the cubic runs along the straight line between them, though
// not at even speed: t = 0.25 lies about 0.16 of the way along.
void straighten(LFOShape& shape, BezierSegment& segment)
{
    LFOShape::clampPoint(segment, LFOShape::kHandle1, segment.startX, segment.startY, shape.width,
                         shape.height);
    LFOShape::clampPoint(segment, LFOShape::kHandle2, segment.endX, segment.endY, shape.width,
                         shape.height);
}

}  // namespace

ShapePoint shapeEvalSegment(const BezierSegment& segment, float t)
{
    // The four weights add up to 1, so t = 0 gives the start and t = 1 the end. At t = 0.5 they
    // are 1/8, 3/8, 3/8 and 1/8. The curve runs start, first handle, second handle, end, which is
    // not the order of the point numbers.
    const float u = 1.0f - t;
    const float b0 = u * u * u;
    const float b1 = 3.0f * u * u * t;
    const float b2 = 3.0f * u * t * t;
    const float b3 = t * t * t;
    ShapePoint point;
    point.x = b0 * segment.startX + b1 * segment.handle1X + b2 * segment.handle2X + b3 * segment.endX;
    point.y = b0 * segment.startY + b1 * segment.handle1Y + b2 * segment.handle2Y + b3 * segment.endY;
    return point;
}

int shapeNearestSegmentPoint(const BezierSegment& segment, float x, float y, float* distance)
{
    // The order must match the point numbers, because the result is the array position plus one.
    // Since a tie keeps the earlier entry, a handle lying exactly on its anchor loses to the
    // anchor.
    const float candidates[4] = {
        squaredDistance(x, y, segment.startX, segment.startY),
        squaredDistance(x, y, segment.endX, segment.endY),
        squaredDistance(x, y, segment.handle1X, segment.handle1Y),
        squaredDistance(x, y, segment.handle2X, segment.handle2Y),
    };
    int best = 0;
    for (int i = 1; i < 4; ++i)
        if (candidates[i] < candidates[best])
            best = i;
    if (distance)
        *distance = candidates[best];
    return best + 1;
}

int shapeHitTest(const LFOShape& shape, float* distance, float x, float y)
{
    int best = 0;
    float bestDistance = std::numeric_limits<float>::infinity();
    for (int s = 0; s < shape.segmentCount; ++s)
    {
        float d = 0.0f;
        const int p = shapeNearestSegmentPoint(shape.segments[s], x, y, &d);
        // Testing best == 0 accepts the first segment whatever its distance, so a shape with
        // segments never answers 0; shapeLinearize() relies on that. A shared anchor is reported
        // as the end of the earlier segment, not as the start of the later one.
        if (best == 0 || d < bestDistance)
        {
            best = 4 * s + p;
            bestDistance = d;
        }
    }
    if (distance)
        *distance = bestDistance;
    return best;
}

void shapeSplitSegment(BezierSegment& segment, BezierSegment& second, float t, int32_t width,
                       int32_t height)
{
    // Copying first gives the second half the original end, which is not written again below. The
    // two references must name different segments.
    second = segment;
    const float u = 1.0f - t;
    // Three rounds of interpolation, all finished before a point is overwritten. For x values 0,
    // 2, 6, 8 and t = 0.5 the first round gives 1, 4, 7, the second 2.5 and 5.5, the third 4. The
    // halves become 0, 1, 2.5, 4 and 4, 5.5, 7, 8.
    const float ax = u * segment.startX + t * segment.handle1X;
    const float ay = u * segment.startY + t * segment.handle1Y;
    const float qx = u * segment.handle1X + t * segment.handle2X;
    const float qy = u * segment.handle1Y + t * segment.handle2Y;
    const float cx = u * segment.handle2X + t * segment.endX;
    const float cy = u * segment.handle2Y + t * segment.endY;
    const float bx = u * ax + t * qx;
    const float by = u * ay + t * qy;
    const float dx = u * qx + t * cx;
    const float dy = u * qy + t * cy;
    const float mx = u * bx + t * dx;
    const float my = u * by + t * dy;

    segment.handle1X = ax;
    segment.handle1Y = ay;
    segment.handle2X = bx;
    segment.handle2Y = by;
    segment.endX = mx;
    segment.endY = my;
    second.startX = mx;
    second.startY = my;
    second.handle1X = dx;
    second.handle1Y = dy;
    second.handle2X = cx;
    second.handle2Y = cy;

    LFOShape::clampPoint(segment, LFOShape::kHandle1, segment.handle1X, segment.handle1Y, width, height);
    LFOShape::clampPoint(segment, LFOShape::kHandle2, segment.handle2X, segment.handle2Y, width, height);
    LFOShape::clampPoint(second, LFOShape::kHandle1, second.handle1X, second.handle1Y, width, height);
    LFOShape::clampPoint(second, LFOShape::kHandle2, second.handle2X, second.handle2Y, width, height);
}

void shapeMovePoint(LFOShape& shape, int h, float x, float y)
{
    const int n = shape.segmentCount;
    int s = 0, p = 0;
    if (!splitIndex(shape, h, s, p))
        return;
    // The first start and the last end stay at their x.
    if (h == 1)
        x = shape.segments[0].startX;
    // The last end has index 4(n - 1) + 2 = 4n - 2, for example 10 with three segments. Only x is
    // pinned; y still follows the request.
    if (h == 4 * n - 2)
        x = shape.segments[n - 1].endX;

    BezierSegment& segment = shape.segments[s];
    if (p == LFOShape::kStart)
    {
        // An anchor may reach a neighbouring anchor but not cross it, which keeps the anchors in
        // order of x. shapeInsertPoint() needs that order for its search.
        if (x > segment.endX)
            x = segment.endX;
        if (s > 0 && x < shape.segments[s - 1].startX)
            x = shape.segments[s - 1].startX;
    }
    else if (p == LFOShape::kEnd)
    {
        if (x < segment.startX)
            x = segment.startX;
        if (s < n - 1 && x > shape.segments[s + 1].endX)
            x = shape.segments[s + 1].endX;
    }
    LFOShape::clampPoint(segment, p, x, y, shape.width, shape.height);

    // The neighbour's copy of a shared anchor follows.
    if (p == LFOShape::kStart && s > 0)
        LFOShape::clampPoint(shape.segments[s - 1], LFOShape::kEnd, segment.startX, segment.startY,
                             shape.width, shape.height);
    if (p == LFOShape::kEnd && s < n - 1)
        LFOShape::clampPoint(shape.segments[s + 1], LFOShape::kStart, segment.endX, segment.endY,
                             shape.width, shape.height);
    setFlags(shape);
}

void shapeLinearize(LFOShape& shape, bool all, int x, int y)
{
    if (shape.segmentCount <= 0)
        return;
    if (all)
    {
        for (int s = 0; s < shape.segmentCount; ++s)
            straighten(shape, shape.segments[s]);
    }
    else
    {
        const int h = shapeHitTest(shape, nullptr, static_cast<float>(x), static_cast<float>(y));
        // The nearest point may be an anchor or a handle; dividing h - 1 by 4 gives its segment.
        // At a shared anchor the earlier segment is the one straightened.
        straighten(shape, shape.segments[(h - 1) / 4]);
    }
    setFlags(shape);
}

void shapeInsertPoint(LFOShape& shape, float x, float y)
{
    const int n = shape.segmentCount;
    if (n >= 31)
        return;
    int s = 0;
    // With ends at 100 and 200, x = 100 picks segment 0 and x = 150 picks segment 1. An x left of
    // the first start also picks segment 0, and an empty shape leaves at the test below.
    while (s < n && shape.segments[s].endX < x)
        ++s;
    if (s >= n)
        return;

    // The curve parameter of the curve point nearest to (x, y), by halving.
    float t = 0.5f;
    float step = 0.25f;
    for (int i = 0; i < 50; ++i)
    {
        // The first round compares t = 0.75 with t = 0.25 and moves to the nearer, the next looks
        // 0.125 to either side of that. The steps add up to less than 0.5, so the search does not
        // leave the range 0 to 1.
        const ShapePoint a = shapeEvalSegment(shape.segments[s], t + step);
        const ShapePoint b = shapeEvalSegment(shape.segments[s], t - step);
        if (squaredDistance(b.x, b.y, x, y) <= squaredDistance(a.x, a.y, x, y))
            t -= step;
        else
            t += step;
        step *= 0.5f;
    }

    // Runs from the top down so that a segment is copied before its slot is overwritten. With four
    // segments and s = 1, 3 moves to 4 and 2 to 3, which frees slot 2 for the second half. The
    // limit on n keeps the highest slot written at 30.
    for (int k = n - 1; k > s; --k)
        shape.segments[k + 1] = shape.segments[k];
    shape.segmentCount = n + 1;
    shapeSplitSegment(shape.segments[s], shape.segments[s + 1], t, shape.width, shape.height);
    setFlags(shape);
}

void shapeDeletePoint(LFOShape& shape, int h)
{
    const int n = shape.segmentCount;
    int s = 0, p = 0;
    if (!splitIndex(shape, h, s, p) || n < 2 || p == LFOShape::kHandle1 || p == LFOShape::kHandle2)
        return;
    const int W = shape.width;
    const int H = shape.height;
    BezierSegment& segment = shape.segments[s];
    // Deleting an outer anchor keeps the shape's outer point: the neighbouring segment is
    // stretched out to it, and the inner anchor between the two disappears.
    if (p == LFOShape::kStart && s == 0)
    {
        LFOShape::clampPoint(shape.segments[1], LFOShape::kStart, segment.startX, segment.startY, W, H);
    }
    else if (p == LFOShape::kEnd && s == n - 1)
    {
        LFOShape::clampPoint(shape.segments[n - 2], LFOShape::kEnd, segment.endX, segment.endY, W, H);
    }
    else if (p == LFOShape::kStart)
    {
        // The merged segment keeps the outer anchors and outer handles of the pair. The anchor
        // between segments 0 and 1 can arrive as h = 5, handled here, or as h = 2, handled in the
        // last branch; both lead to the same curve.
        BezierSegment& previous = shape.segments[s - 1];
        const float handleX = segment.handle2X;
        const float handleY = segment.handle2Y;
        LFOShape::clampPoint(previous, LFOShape::kEnd, segment.endX, segment.endY, W, H);
        LFOShape::clampPoint(previous, LFOShape::kHandle2, handleX, handleY, W, H);
    }
    else
    {
        BezierSegment& next = shape.segments[s + 1];
        const float handleX = segment.handle1X;
        const float handleY = segment.handle1Y;
        LFOShape::clampPoint(next, LFOShape::kStart, segment.startX, segment.startY, W, H);
        LFOShape::clampPoint(next, LFOShape::kHandle1, handleX, handleY, W, H);
    }
    // Must come after the neighbour has been joined up, because it shifts other data into the slot
    // that the reference `segment` names.
    shapeRemoveSegment(s, shape);
    setFlags(shape);
}

void shapeRemoveSegment(int index, LFOShape& shape)
{
    if (index < 0 || index >= shape.segmentCount)
        return;
    // Copies upwards from the gap, so no segment is overwritten before it has moved. Removing the
    // last one copies nothing and only lowers the count. Neighbours are not reconnected here; the
    // caller has to do that first.
    for (int k = index; k + 1 < shape.segmentCount; ++k)
        shape.segments[k] = shape.segments[k + 1];
    --shape.segmentCount;
}

void drawShapeSegment(const BezierSegment& segment, CDIB* bitmap, float step, float lineWidth,
                      float opacity)
{
    forEachSegmentPiece(segment, step, [&](float x0, float y0, float x1, float y1) {
        drawLineAA(bitmap, x0, y0, x1, y1, lineWidth, 235, 227, 212, opacity);
    });
}

void drawShapeHandles(CDIB* bitmap, const BezierSegment& segment, bool first)
{
    // A later segment's start is the end of the one before, so drawing it again would put two
    // squares on the same spot.
    if (first)
        drawSquare(bitmap, 125, 170, 194, 0.5f, segment.startX, segment.startY, 5.0f);
    drawDisc(bitmap, 130, 116, 61, 1.0f, segment.handle1X, segment.handle1Y, 3.0f);
    drawDisc(bitmap, 130, 116, 61, 1.0f, segment.handle2X, segment.handle2Y, 3.0f);
    drawSquare(bitmap, 125, 170, 194, 0.5f, segment.endX, segment.endY, 5.0f);
    drawLineAA(bitmap, segment.startX, segment.startY, segment.handle1X, segment.handle1Y, 1.0f, 194,
               180, 125, 1.0f);
    drawLineAA(bitmap, segment.endX, segment.endY, segment.handle2X, segment.handle2Y, 1.0f, 194, 180,
               125, 1.0f);
}

void drawShape(CDIB* bitmap, const LFOShape& shape, float lineWidth, float opacity, float step)
{
    // For n segments this gives n + 1 anchor squares. A segment's curve is drawn over the handles
    // of the segments before it.
    for (int s = 0; s < shape.segmentCount; ++s)
    {
        drawShapeSegment(shape.segments[s], bitmap, step, lineWidth, opacity);
        drawShapeHandles(bitmap, shape.segments[s], s == 0);
    }
}
