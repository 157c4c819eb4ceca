#pragma once
// LFOShape: a drawn LFO curve as a chain of cubic Bezier segments in a fixed
// box of 436 x 277 units (y grows downwards), its text form, and its
// rendering into a value table of -1..+1 that an LFO reads.
//
// Shape text: decimal numbers separated by single commas, eight per segment
// (start x, start y, end x, end y, first handle x and y, second handle x and
// y), x divided by the box width and y by its height, each written as "%f"
// would write it in the C locale. Parsing and printing never depend on the
// process locale.
//
// Calling context: parsed and rendered on the thread that applies programs
// and parameters, on the audio thread for random shapes, and edited by the
// shape editor on its thread; no lock. parse and render do not allocate.

#include <cstdint>
#include <string>

/// A cubic Bezier segment: P0 = start, P1 = first handle, P2 = second
/// handle, P3 = end, in box units. Zeroed when constructed.
struct BezierSegment {
    float startX = 0.0f;
    float startY = 0.0f;
    float endX = 0.0f;
    float endY = 0.0f;
    float handle1X = 0.0f;
    float handle1Y = 0.0f;
    float handle2X = 0.0f;
    float handle2Y = 0.0f;
};

/// Walks a segment's cubic Bezier by forward differences, in single precision,
/// in steps of `step` in the curve parameter (25 pieces at 0.04), handing each
/// straight piece to piece(x0, y0, x1, y1). The table renderer and the shape
/// editor's drawing both walk the curve this way, so the drawn curve is the
/// rendered one.
template <typename Piece>
void forEachSegmentPiece(const BezierSegment& segment, float step, Piece&& piece) {
    if (!(step > 0.0f))
        return;
    // B(t) = P0 + c1 t + c2 t^2 + c3 t^3.
    const float h = step;
    const float h2 = h * h;
    const float h3 = h2 * h;
    const float p0[2] = {segment.startX, segment.startY};
    const float p1[2] = {segment.handle1X, segment.handle1Y};
    const float p2[2] = {segment.handle2X, segment.handle2Y};
    const float p3[2] = {segment.endX, segment.endY};
    float point[2], d1[2], d2[2], d3[2];
    for (int i = 0; i < 2; ++i) {
        const float c1 = 3.0f * (p1[i] - p0[i]);
        const float c2 = 3.0f * (p0[i] - 2.0f * p1[i] + p2[i]);
        const float c3 = p3[i] - 3.0f * p2[i] + 3.0f * p1[i] - p0[i];
        point[i] = p0[i];
        d1[i] = c1 * h + c2 * h2 + c3 * h3;
        d2[i] = 2.0f * c2 * h2 + 6.0f * c3 * h3;
        d3[i] = 6.0f * c3 * h3;
    }
    for (float t = 0.0f; t < 1.0f; t += h) {
        piece(point[0], point[1], point[0] + d1[0], point[1] + d1[1]);
        for (int i = 0; i < 2; ++i) {
            point[i] += d1[i];
            d1[i] += d2[i];
            d2[i] += d3[i];
        }
    }
}

class LFOShape {
public:
    static constexpr int32_t kMaxSegments = 34;
    static constexpr int32_t kWidth = 436;
    static constexpr int32_t kHeight = 277;
    /// Point selectors of clampPoint.
    enum Point : int32_t { kStart = 1, kEnd = 2, kHandle1 = 3, kHandle2 = 4 };

    /// The default shape: one segment (0, 138)-(436, 138) with handles
    /// (109, 0) and (327, 277), not clamped; both flags set.
    LFOShape();

    /// Replaces the segments by those of `text` (clamped into the box) and
    /// sets both flags. Malformed fields keep the number of the previous
    /// segment at that position; an incomplete last segment is dropped;
    /// segments beyond 34 are ignored. A null text gives no segments.
    void parse(const char* text);

    /// The shape text of the current segments.
    std::string toText() const;

    /// Draws every segment into `table` of `entries` values, each as pieces
    /// of `step` in the curve parameter; uncovered entries keep their values.
    void render(int32_t entries, float* table, float step) const;

    /// One segment by forward differencing (in single precision, 25 pieces
    /// at step 0.04).
    static void renderSegment(const BezierSegment& segment, float* table, int32_t entries, float step,
                              int32_t width, int32_t height);

    /// One straight piece from (x0, y0) to (x1, y1) in box units.
    static void renderLine(float x0, float y0, float x1, float y1, float* table, int32_t entries,
                           int32_t width, int32_t height);

    /// Stores point `point` (kStart, kEnd, kHandle1, kHandle2) of `segment`
    /// as (x, y) after clamping it into the box (1..width-1, 1..height-1)
    /// and, in x, between the segment's start and end; moving the start or
    /// the end carries both handles with it.
    static void clampPoint(BezierSegment& segment, int32_t point, float x, float y, int32_t width,
                           int32_t height);

    BezierSegment segments[kMaxSegments];
    int32_t segmentCount = 0;
    int32_t width = kWidth;
    int32_t height = kHeight;
    uint8_t tableDirty = 0;    ///< the value table must be rendered again
    uint8_t displayDirty = 0;  ///< the shape editor must redraw
};
