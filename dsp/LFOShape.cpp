#include "dsp/LFOShape.h"

#include <cmath>
#include <cstring>

#include "numbertext/NumberText.h"

namespace {

// Longest field that takes part in the conversion; the rest of a longer
// field is skipped up to its comma.
constexpr size_t kMaxFieldLength = 59;

// Converts a field as "%f" does in the C locale: leading blanks skipped, a
// sign, a decimal or hexadecimal number, trailing characters ignored.
// Results that are not finite (inf, nan, overflow) count as not converted.
bool convertField(const char* field, size_t length, float& value)
{
    char text[kMaxFieldLength + 1];
    std::memcpy(text, field, length);
    text[length] = '\0';
    char* end = nullptr;
    const float result = readFloatNumberText(text, &end);
    if (end == text || !std::isfinite(result))
        return false;
    value = result;
    return true;
}

// Appends v as "%f" writes it in the C locale (six decimals).
void appendFixed(std::string& text, double v)
{
    appendFixedNumberText(text, v, 6);
}

}  // namespace

LFOShape::LFOShape()
{
    segmentCount = 1;
    segments[0] = {0.0f, 138.0f, 436.0f, 138.0f, 109.0f, 0.0f, 327.0f, 277.0f};
    tableDirty = 1;
    displayDirty = 1;
}

void LFOShape::parse(const char* text)
{
    segmentCount = 0;
    // A field that does not convert keeps the number of the previous
    // segment at its position (0 in the first).
    float numbers[8] = {};
    const char* p = text ? text : "";
    bool ended = false;
    while (!ended) {
        for (int field = 0; field < 8; ++field) {
            if (*p == '\0') {
                ended = true;  // an incomplete last segment is dropped
                break;
            }
            // The first character is always taken, so an empty field takes
            // the comma and swallows the field after it.
            const char* start = p++;
            while (*p != '\0' && *p != ',')
                ++p;
            const size_t length = static_cast<size_t>(p - start);
            convertField(start, length < kMaxFieldLength ? length : kMaxFieldLength, numbers[field]);
            if (*p == ',')
                ++p;
        }
        if (ended || segmentCount >= kMaxSegments)
            continue;  // segments beyond the last slot are read and ignored
        BezierSegment& s = segments[segmentCount++];
        const float w = static_cast<float>(width);
        const float h = static_cast<float>(height);
        s = {numbers[0] * w, numbers[1] * h, numbers[2] * w, numbers[3] * h,
             numbers[4] * w, numbers[5] * h, numbers[6] * w, numbers[7] * h};
        // Each point is clamped with the segment as it stands after the
        // previous one: the handles carry the shifts of start and end.
        clampPoint(s, kStart, s.startX, s.startY, width, height);
        clampPoint(s, kEnd, s.endX, s.endY, width, height);
        clampPoint(s, kHandle1, s.handle1X, s.handle1Y, width, height);
        clampPoint(s, kHandle2, s.handle2X, s.handle2Y, width, height);
    }
    tableDirty = 1;
    displayDirty = 1;
}

std::string LFOShape::toText() const
{
    std::string text;
    text.reserve(static_cast<size_t>(segmentCount) * 8 * 10);
    const float w = static_cast<float>(width);
    const float h = static_cast<float>(height);
    for (int32_t k = 0; k < segmentCount; ++k) {
        const BezierSegment& s = segments[k];
        const float points[4][2] = {
            {s.startX, s.startY}, {s.endX, s.endY}, {s.handle1X, s.handle1Y}, {s.handle2X, s.handle2Y}};
        for (int i = 0; i < 4; ++i) {
            if (k > 0 || i > 0)
                text += ',';
            appendFixed(text, points[i][0] / w);
            text += ',';
            appendFixed(text, points[i][1] / h);
        }
    }
    return text;
}

void LFOShape::render(int32_t entries, float* table, float step) const
{
    for (int32_t k = 0; k < segmentCount; ++k)
        renderSegment(segments[k], table, entries, step, width, height);
}

void LFOShape::renderSegment(const BezierSegment& segment, float* table, int32_t entries, float step,
                             int32_t width, int32_t height)
{
    forEachSegmentPiece(segment, step, [&](float x0, float y0, float x1, float y1) {
        renderLine(x0, y0, x1, y1, table, entries, width, height);
    });
}

void LFOShape::renderLine(float x0, float y0, float x1, float y1, float* table, int32_t entries,
                          int32_t width, int32_t height)
{
    if (entries <= 0)
        return;
    const float n = static_cast<float>(entries);
    const float spanX = static_cast<float>(width - 2);
    const float spanY = static_cast<float>(height - 2);
    const float last = n - 1.0f;
    auto limit = [last](float v) { return v > 0.0f ? (v < last ? v : last) : 0.0f; };
    const float a = limit(n * (x0 - 1.0f) / spanX);
    const float b = limit(n * (x1 - 1.0f) / spanX);
    if (b < a)
        return;
    // y = 1 (top) is +1 and y = height - 1 (bottom) is -1.
    const float p0 = (y0 - 1.0f) / spanY;
    const float p1 = (y1 - 1.0f) / spanY;
    const float dp = b == a ? 0.0f : (p1 - p0) / (b - a);
    const int32_t first = static_cast<int32_t>(std::floor(a));
    const int32_t lastEntry = static_cast<int32_t>(std::floor(b));
    // The piece covers floor(b) - floor(a) steps of dp, which can be more
    // than b - a (a piece crossing an entry boundary over a fraction of an
    // entry): p is kept between the piece's ends so it never overshoots.
    const float pLow = p0 < p1 ? p0 : p1;
    const float pHigh = p0 < p1 ? p1 : p0;
    float p = p0;
    table[first] = 1.0f - 2.0f * p;
    for (int32_t i = first + 1; i <= lastEntry; ++i) {
        p += dp;
        if (p > pHigh)
            p = pHigh;
        else if (p < pLow)
            p = pLow;
        table[i] = 1.0f - 2.0f * p;
    }
}

void LFOShape::clampPoint(BezierSegment& segment, int32_t point, float x, float y, int32_t width,
                          int32_t height)
{
    const float w = static_cast<float>(width);
    const float h = static_cast<float>(height);
    if (x <= 0.0f)
        x = 1.0f;
    else if (x >= w)
        x = w - 1.0f;
    if (y <= 0.0f)
        y = 1.0f;
    else if (y >= h)
        y = h - 1.0f;
    if (point != kStart && x < segment.startX)
        x = segment.startX;
    if (point != kEnd && x > segment.endX)
        x = segment.endX;
    // The neighbour limits come from points that may not be clamped yet (an
    // end left of the box, an end scaled to -inf): keep x inside the box once
    // more. A NaN (from shifting an infinite handle) goes to the left edge.
    if (!(x > 0.0f))
        x = 1.0f;
    else if (x >= w)
        x = w - 1.0f;

    switch (point) {
    case kStart: {
        const float dx = x - segment.startX;
        for (float* hx : {&segment.handle1X, &segment.handle2X}) {
            *hx += dx;
            if (*hx > segment.endX)
                *hx = segment.endX;
            if (*hx < x)
                *hx = x;
        }
        segment.startX = x;
        segment.startY = y;
        break;
    }
    case kEnd: {
        const float dx = x - segment.endX;
        for (float* hx : {&segment.handle1X, &segment.handle2X}) {
            *hx += dx;
            if (*hx < segment.startX)
                *hx = segment.startX;
            if (*hx > x)
                *hx = x;
        }
        segment.endX = x;
        segment.endY = y;
        break;
    }
    case kHandle1:
        segment.handle1X = x;
        segment.handle1Y = y;
        break;
    case kHandle2:
        segment.handle2X = x;
        segment.handle2Y = y;
        break;
    default:
        break;
    }
}
