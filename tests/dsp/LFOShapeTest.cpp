// LFO shape: shape text printing and parsing (with its clamping and its
// rules for odd fields), point clamping, and the rendered table.
#include "dsp/LFOShape.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <string>
#include <vector>

namespace {

const char* const kDefaultText = "0.000000,0.498195,1.000000,0.498195,0.250000,0.000000,0.750000,1.000000";
const char* const kClampedDefaultText =
    "0.002294,0.498195,0.997706,0.498195,0.250000,0.003610,0.750000,0.996390";
// A segment well inside the box, in x order start < handle 1 < handle 2 < end.
const char* const kSegment = "0.100000,0.200000,0.900000,0.800000,0.300000,0.400000,0.600000,0.700000";

std::string repeat(const std::string& text, int times)
{
    std::string out;
    for (int k = 0; k < times; ++k)
        out += (k ? "," : "") + text;
    return out;
}

std::string parsedText(const char* text)
{
    LFOShape shape;
    shape.parse(text);
    return shape.toText();
}

// Value of the default curve at table entry i, from the Bezier polynomial
// itself: the entry's x is 1 + i (W - 2) / N, t is found by bisection (x(t)
// rises monotonically) and the value is 1 - 2 (y - 1) / (H - 2).
double defaultCurveValue(int i, int entries)
{
    const double x = 1.0 + i * 434.0 / entries;
    auto bezier = [](double p0, double p1, double p2, double p3, double t) {
        const double s = 1.0 - t;
        return s * s * s * p0 + 3 * s * s * t * p1 + 3 * s * t * t * p2 + t * t * t * p3;
    };
    double lo = 0.0, hi = 1.0;
    for (int k = 0; k < 60; ++k) {
        const double mid = 0.5 * (lo + hi);
        (bezier(0, 109, 327, 436, mid) < x ? lo : hi) = mid;
    }
    const double y = bezier(138, 0, 277, 138, 0.5 * (lo + hi));
    return 1.0 - 2.0 * (y - 1.0) / 275.0;
}

}  // namespace

TEST(LFOShape, DefaultShapeAndItsText)
{
    LFOShape shape;
    EXPECT_EQ(shape.segmentCount, 1);
    EXPECT_EQ(shape.width, 436);
    EXPECT_EQ(shape.height, 277);
    EXPECT_TRUE(shape.tableDirty);
    EXPECT_TRUE(shape.displayDirty);
    EXPECT_EQ(shape.toText(), kDefaultText);
}

// Parsing clamps the points into 1..435 x 1..276: the start moves to x = 1
// and the end to 435, and the handles, shifted with them by +1 and -1, end
// where they were in x. The clamped text then reads back unchanged.
TEST(LFOShape, ParseClampsAndRoundTrips)
{
    LFOShape shape;
    shape.tableDirty = shape.displayDirty = 0;
    shape.parse(kDefaultText);
    EXPECT_TRUE(shape.tableDirty);
    EXPECT_TRUE(shape.displayDirty);
    ASSERT_EQ(shape.segmentCount, 1);
    const BezierSegment& s = shape.segments[0];
    EXPECT_EQ(s.startX, 1.0f);
    EXPECT_EQ(s.endX, 435.0f);
    EXPECT_EQ(s.handle1X, 109.0f);
    EXPECT_EQ(s.handle1Y, 1.0f);
    EXPECT_EQ(s.handle2X, 327.0f);
    EXPECT_EQ(s.handle2Y, 276.0f);
    EXPECT_EQ(shape.toText(), kClampedDefaultText);
    EXPECT_EQ(parsedText(kClampedDefaultText), kClampedDefaultText);
    EXPECT_EQ(parsedText(repeat(kSegment, 3).c_str()), repeat(kSegment, 3));
}

TEST(LFOShape, ParseFieldRules)
{
    const std::string seg = kSegment;
    // Eight numbers of a segment with handle 1's x given as `field`.
    auto withHandleX = [&](const std::string& field) {
        return seg + ",0.150000,0.200000,0.900000,0.800000," + field + ",0.400000,0.600000,0.700000";
    };
    // The expected second segment: its handle 1 x is `x`.
    auto secondWithHandleX = [&](const std::string& x) {
        return seg + ",0.150000,0.200000,0.900000,0.800000," + x + ",0.400000,0.600000,0.700000";
    };
    const std::string longField = "0.35" + std::string(70, '0');   // 74 characters
    const std::string longBlanks = std::string(60, ' ') + "0.35";  // digits after character 59
    struct Case {
        const char* name;
        std::string text;
        std::string expected;
    };
    const Case cases[] = {
        {"empty text", "", ""},
        {"incomplete last segment is dropped", seg + ",0.1,0.2,0.3,0.4", seg},
        {"20 numbers give 2 segments", repeat(seg, 2) + ",0.1,0.2,0.3,0.4", repeat(seg, 2)},
        {"35 segments store 34", repeat(seg, 35), repeat(seg, 34)},
        {"trailing comma", seg + ",", seg},
        {"blanks before, characters after", withHandleX("  0.35xyz"), secondWithHandleX("0.350000")},
        {"sign and exponent", withHandleX("+3.5e-1"), secondWithHandleX("0.350000")},
        {"a field that does not convert keeps the previous segment's number", withHandleX("abc"),
         secondWithHandleX("0.300000")},
        {"inf counts as not converted", withHandleX("inf"), secondWithHandleX("0.300000")},
        {"nan counts as not converted", withHandleX("nan"), secondWithHandleX("0.300000")},
        {"overflow counts as not converted", withHandleX("1e39"), secondWithHandleX("0.300000")},
        {"a finite field that overflows when scaled is clamped", withHandleX("3e38"), secondWithHandleX("0.900000")},
        {"a field longer than 59 characters converts its first 59", withHandleX(longField),
         secondWithHandleX("0.350000")},
        {"only the first 59 characters take part", withHandleX(longBlanks), secondWithHandleX("0.300000")},
        // The first character is always taken: an empty field takes the
        // comma and swallows the next field, so every later number moves
        // one place forward and the last segment lacks one number.
        {"an empty field swallows the next", seg + ",," + seg.substr(9) + ",0.5",
         seg + ",0.100000,0.900000,0.800000,0.300000,0.400000,0.600000,0.700000,0.500000"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(parsedText(c.text.c_str()), c.expected) << c.name;

    LFOShape shape;
    shape.parse(nullptr);
    EXPECT_EQ(shape.segmentCount, 0);
    EXPECT_TRUE(shape.tableDirty);
}

// Printing and parsing keep '.' as the decimal point whatever the locale.
TEST(LFOShape, TextDoesNotDependOnTheLocale)
{
    const std::string saved = std::setlocale(LC_ALL, nullptr);
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8") && !std::setlocale(LC_ALL, "de_DE.utf8"))
        GTEST_SKIP() << "no decimal-comma locale installed";
    char probe[16];
    std::snprintf(probe, sizeof probe, "%.1f", 0.5);
    const std::string kComma = probe;
    LFOShape shape;
    const std::string printed = shape.toText();
    const std::string reparsed = parsedText(kDefaultText);
    std::setlocale(LC_ALL, saved.c_str());
    EXPECT_EQ(kComma, "0,5");  // the locale really uses a comma
    EXPECT_EQ(printed, kDefaultText);
    EXPECT_EQ(reparsed, kClampedDefaultText);
}

TEST(LFOShape, ClampPoint)
{
    // start (100, 138), end (300, 138), handles (150, 10) and (250, 260)
    const BezierSegment base{100, 138, 300, 138, 150, 10, 250, 260};
    struct Case {
        const char* name;
        int32_t point;
        float x, y;
        BezierSegment expected;
    };
    const Case cases[] = {
        {"handle inside", LFOShape::kHandle1, 120, 50, {100, 138, 300, 138, 120, 50, 250, 260}},
        {"handle left of the start stops at its x", LFOShape::kHandle1, 40, 50, {100, 138, 300, 138, 100, 50, 250, 260}},
        {"handle right of the end stops at its x", LFOShape::kHandle2, 420, 50, {100, 138, 300, 138, 150, 10, 300, 50}},
        {"y is kept in the box", LFOShape::kHandle2, 200, -3, {100, 138, 300, 138, 150, 10, 200, 1}},
        {"y at the bottom", LFOShape::kHandle2, 200, 277, {100, 138, 300, 138, 150, 10, 200, 276}},
        {"start moved right carries both handles", LFOShape::kStart, 130, 20, {130, 20, 300, 138, 180, 10, 280, 260}},
        {"carried handles stop at the end", LFOShape::kStart, 200, 20, {200, 20, 300, 138, 250, 10, 300, 260}},
        {"start beyond the end stops there", LFOShape::kStart, 380, 20, {300, 20, 300, 138, 300, 10, 300, 260}},
        {"start left of the box", LFOShape::kStart, -7, 20, {1, 20, 300, 138, 51, 10, 151, 260}},
        {"end moved left carries both handles", LFOShape::kEnd, 260, 5, {100, 138, 260, 5, 110, 10, 210, 260}},
        {"carried handles stop at the start", LFOShape::kEnd, 150, 5, {100, 138, 150, 5, 100, 10, 100, 260}},
        {"end right of the box", LFOShape::kEnd, 999, 5, {100, 138, 435, 5, 285, 10, 385, 260}},
    };
    for (const Case& c : cases) {
        BezierSegment s = base;
        LFOShape::clampPoint(s, c.point, c.x, c.y, 436, 277);
        const float got[8] = {s.startX, s.startY, s.endX, s.endY, s.handle1X, s.handle1Y, s.handle2X, s.handle2Y};
        const BezierSegment& e = c.expected;
        const float want[8] = {e.startX, e.startY, e.endX, e.endY, e.handle1X, e.handle1Y, e.handle2X, e.handle2Y};
        for (int k = 0; k < 8; ++k)
            EXPECT_EQ(got[k], want[k]) << c.name << ", field " << k;
    }
}

// The default shape rendered into 2048 entries follows its Bezier curve:
// one period from near 0 up to about +0.29, down to about -0.29 and back.
TEST(LFOShape, RenderedDefaultTableFollowsTheCurve)
{
    constexpr int kEntries = 2048;
    std::vector<float> table(kEntries, 99.0f);
    LFOShape shape;
    shape.render(kEntries, table.data(), 0.04f);
    int maxAt = 0, minAt = 0;
    double worst = 0.0;
    for (int i = 0; i < kEntries; ++i) {
        ASSERT_NE(table[i], 99.0f) << "entry " << i << " not covered";
        // 25 straight pieces per segment, entered in whole-entry steps: the
        // table stays within 0.015 of the curve (0.0124 at worst, near the end).
        worst = std::max(worst, std::fabs(table[i] - defaultCurveValue(i, kEntries)));
        EXPECT_NEAR(table[i], defaultCurveValue(i, kEntries), 0.015) << "entry " << i;
        if (table[i] > table[maxAt])
            maxAt = i;
        if (table[i] < table[minAt])
            minAt = i;
    }
    EXPECT_NEAR(table[maxAt], 0.29, 0.01);
    EXPECT_NEAR(maxAt, 377, 25);
    EXPECT_NEAR(table[minAt], -0.29, 0.01);
    EXPECT_NEAR(minAt, 1670, 25);
    EXPECT_NEAR(table.front(), 0.0, 0.01);
    EXPECT_NEAR(table.back(), 0.0, 0.01);
}

TEST(LFOShape, RenderWritesOnlyWhatTheSegmentsCover)
{
    constexpr int kEntries = 436;
    std::vector<float> table(kEntries, 5.0f);
    LFOShape shape;
    shape.parse("");
    shape.render(kEntries, table.data(), 0.04f);  // no segments: nothing changes
    EXPECT_EQ(table, std::vector<float>(kEntries, 5.0f));

    // A straight segment from x = 101 to 201 at the top (y = 1, value +1),
    // with its handles on the line, covers entries 100..200 only.
    shape.segmentCount = 1;
    shape.segments[0] = {101, 1, 201, 1, 134, 1, 168, 1};
    shape.render(kEntries, table.data(), 0.04f);
    for (int i = 0; i < kEntries; ++i)
        EXPECT_EQ(table[i], i >= 100 && i <= 200 ? 1.0f : 5.0f) << i;

    shape.render(kEntries, table.data(), 0.0f);  // no step, nothing drawn
    std::vector<float> before = table;
    LFOShape::renderLine(300, 1, 250, 276, table.data(), kEntries, 436, 277);  // backwards: nothing
    EXPECT_EQ(table, before);
    // A vertical piece at x = 300.5 writes entry floor(436 x 299.5 / 434) = 300
    // alone, with its start value (y = 138.5 is the middle, value 0).
    LFOShape::renderLine(300.5f, 138.5f, 300.5f, 276, table.data(), kEntries, 436, 277);
    EXPECT_EQ(table[300], 0.0f);
    table[300] = before[300];
    EXPECT_EQ(table, before);
}
