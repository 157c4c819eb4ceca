#pragma once
// Editing operations on an LFOShape for the shape editor: finding the point
// under the mouse, moving anchors and handles with the shape's constraints,
// inserting and deleting anchors, straightening segments, and drawing the
// curve with its handles into a CDIB. They know nothing of the mouse.
//
// Points of a shape are named by a handle index h = 4s + p: s the segment's
// index from 0, p its point (1 start, 2 end, 3 first handle, 4 second
// handle); 1 is the first start and 4n - 2 the last end of n segments; 0 is
// none. Every edit that changes the shape sets both of its dirty flags.
//
// Context: the editor thread; the shape is the effect's and is written
// elsewhere without a lock.

#include <cstdint>

#include "dsp/LFOShape.h"

class CDIB;

struct ShapePoint {
    float x = 0.0f;
    float y = 0.0f;
};

/// The point of the segment's curve at t, in single precision.
ShapePoint shapeEvalSegment(const BezierSegment& segment, float t);

/// Point number 1..4 of the segment nearest to (x, y), tried in the order
/// start, end, first handle, second handle (ties keep the earlier point); its
/// squared distance into `distance` when given.
int shapeNearestSegmentPoint(const BezierSegment& segment, float x, float y, float* distance);

/// Handle index of the shape's point nearest to (x, y) (ties keep the earlier
/// segment); its squared distance into `distance` when given. A shape without
/// segments answers 0 with an infinite distance.
int shapeHitTest(const LFOShape& shape, float* distance, float x, float y);

/// De Casteljau split at t: `segment` becomes the first half and `second`
/// the second; the handles of both halves are clamped as handles.
void shapeSplitSegment(BezierSegment& segment, BezierSegment& second, float t, int32_t width,
                       int32_t height);

/// Moves point h to (x, y): the first start and the last end keep their x, an
/// anchor never passes the anchors beside it, and a shared anchor moves in
/// both of its segments. Indexes outside the shape are ignored.
void shapeMovePoint(LFOShape& shape, int h, float x, float y);

/// Straightens every segment (`all`), or the one that owns the point nearest
/// to (x, y): its handles go onto its anchors. Nothing for an empty shape.
void shapeLinearize(LFOShape& shape, bool all, int x, int y);

/// Splits the first segment that ends at or after x at its curve point
/// nearest to (x, y); the curve keeps its form. Nothing beyond the last
/// anchor or at 31 segments or more.
void shapeInsertPoint(LFOShape& shape, float x, float y);

/// Removes anchor h, merging its two segments; handles, indexes outside the
/// shape and one-segment shapes are left alone.
void shapeDeletePoint(LFOShape& shape, int h);

/// Removes segment `index` from the chain (the later ones move down); sets no
/// flag.
void shapeRemoveSegment(int index, LFOShape& shape);

/// Every segment's curve and then its handles, in order.
void drawShape(CDIB* bitmap, const LFOShape& shape, float lineWidth, float opacity, float step);

/// One segment's curve as the pieces LFOShape::renderSegment follows.
void drawShapeSegment(const BezierSegment& segment, CDIB* bitmap, float step, float lineWidth,
                      float opacity);

/// One segment's anchors (its start only when `first`), handles and handle
/// lines.
void drawShapeHandles(CDIB* bitmap, const BezierSegment& segment, bool first);
