// Shape texts as they arrive from chunks and the clipboard: every point ends
// inside the box and the rendered table stays finite and within -1..+1.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "dsp/LFOShape.h"

namespace {

struct Range {
    float low = 0.0f, high = 0.0f;
    bool finite = true;
};

Range tableRange(const LFOShape& shape)
{
    static float table[2048];
    for (float& v : table)
        v = 0.0f;
    shape.render(2048, table, 0.04f);
    Range r;
    for (float v : table) {
        r.finite = r.finite && std::isfinite(v);
        r.low = std::fmin(r.low, v);
        r.high = std::fmax(r.high, v);
    }
    return r;
}

bool insideBox(const LFOShape& shape, bool checkX = true)
{
    for (int k = 0; k < shape.segmentCount; ++k) {
        const BezierSegment& s = shape.segments[k];
        for (float x : {s.startX, s.endX, s.handle1X, s.handle2X})
            if (checkX && !(x > 0.0f && x < shape.width))
                return false;
        for (float y : {s.startY, s.endY, s.handle1Y, s.handle2Y})
            if (!(y > 0.0f && y < shape.height))
                return false;
    }
    return true;
}

// Pasted texts a user or another program could hand over; each must stay a
// usable shape: y inside the box, a finite table within -1..+1. (x inside
// the box: ReversedOrOverflowingSegmentStaysInsideTheBox below.)
TEST(ShapeText, PastedTextsGiveShapesInsideTheBox)
{
    const std::string fields60(60, '7');
    const char* const texts[] = {
        "",
        "0.1,0.2,0.3",
        "nan,inf,-inf,nan,inf,-inf,nan,inf",
        "1e308,1e308,1e308,1e308,1e308,1e308,1e308,1e308",
        "-1,-1,-1,-1,-1,-1,-1,-1",
        "0.5 0.5 0.5 0.5 0.5 0.5 0.5 0.5",
    };
    for (const char* text : texts) {
        LFOShape shape;
        shape.parse(text);
        EXPECT_TRUE(insideBox(shape, false)) << text;
        const Range r = tableRange(shape);
        EXPECT_TRUE(r.finite) << text;
        EXPECT_GE(r.low, -1.0f) << text;
        EXPECT_LE(r.high, 1.0f) << text;
    }
    // 4,096 characters and more, 35 segments, fields beyond 59 characters.
    std::string segments;
    for (int k = 0; k < 40; ++k)
        segments += std::string(k ? "," : "") + "0.1,0.5,0.9,0.5,0.2,0.1,0.8,0.9";
    std::string longFields;
    for (int k = 0; k < 8; ++k)
        longFields += std::string(k ? "," : "") + "0." + fields60;
    for (const std::string& text : {segments, longFields, std::string(5000, ',')}) {
        LFOShape shape;
        shape.parse(text.c_str());
        EXPECT_LE(shape.segmentCount, LFOShape::kMaxSegments);
        EXPECT_TRUE(insideBox(shape, false)) << text.substr(0, 40);
        EXPECT_TRUE(tableRange(shape).finite) << text.substr(0, 40);
    }
}

// A segment whose end x is unclamped below its start (a start right of its
// end, an end at or below 0, a field that does not convert, an end x that
// overflows when scaled) once had its start lowered to the end's unclamped x,
// so the start left the box and could become -inf, its handles NaN, and the
// LFO table NaN. clampPoint keeps x inside the box after the neighbour limits.
TEST(ShapeText, ReversedOrOverflowingSegmentStaysInsideTheBox)
{
    const char* const texts[] = {
        "1,-0.5,0,1.5,2,-3,-2,3",         // start right of the end
        "0,0.5,-1e38,0.5,1,0.5,1,0.5",    // end x overflows to -inf when scaled
        "-1,-1,-1,-1,-1,-1,-1,-1",        // everything below the box
        "nan,inf,-inf,nan,inf,-inf,nan,inf",  // nothing converts: all 0
    };
    for (const char* text : texts) {
        LFOShape shape;
        shape.parse(text);
        EXPECT_TRUE(insideBox(shape)) << text << " -> " << shape.toText();
        EXPECT_TRUE(tableRange(shape).finite) << text;
    }
}

// A piece whose table positions a..b cross an entry boundary over a fraction
// of an entry writes floor(b) - floor(a) entries while its value grows by
// (p1 - p0) / (b - a) per entry, so it could overshoot its end point (+1.58
// here for a shape inside the box); renderLine keeps p between p0 and p1.
TEST(ShapeText, SteepPieceStaysWithinUnitRange)
{
    LFOShape shape;
    shape.parse("0,0.5,0.5.5,0.5,1,0.5,0.7,1,0.8,1");
    ASSERT_TRUE(insideBox(shape));
    const Range r = tableRange(shape);
    EXPECT_GE(r.low, -1.0f);
    EXPECT_LE(r.high, 1.0f);
}

}  // namespace
