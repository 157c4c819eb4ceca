// The shape editor's picture as it reaches the frame: the filled area with
// its phase shift, the grid, the curve's anchors, and the play line.

#include "GraphRig.h"

#include <cstring>

using namespace VSTGUI;
using namespace graph_test;

namespace {

constexpr uint32_t kBlack = 0x000000u;
constexpr uint32_t kFill = 0x0C283Du;  // red 12, green 40, blue 61

// The 436-entry table the graph draws its filled area from.
void renderTable(const LFOShape& shape, float* table)
{
    std::memset(table, 0, sizeof(float) * 436);
    shape.render(436, table, 0.04f);
}

float fillTop(float value)
{
    return 277.0f * (0.5f - 0.5f * value);
}

}  // namespace

TEST(BezierGraphDraw, PhaseOffsetShiftsTheFilledAreaButNotTheCurve)
{
    for (const float degrees : {0.0f, 90.0f, -90.0f})
    {
        GraphRig rig;
        rig.graph->setPhaseOffset(degrees);
        rig.drawAll();
        float table[436];
        renderTable(*rig.shape, table);
        const int shift = static_cast<int>(degrees * 436 / 360);
        int checked = 0;
        // Columns clear of the handle lines and discs; rows clear of the curve.
        for (int i = 150; i <= 290; i += 5)
        {
            const float top = fillTop(table[(i + shift + 436) % 436]);
            const float curve = curveYAt(*rig.shape, i + 0.5f);
            const int above = static_cast<int>(top) - 3;
            const int below = static_cast<int>(top) + 4;
            if (std::fabs(above - curve) > 4 && above >= 0)
            {
                EXPECT_EQ(rig.pixel(i, above), kBlack) << degrees << " column " << i;
                ++checked;
            }
            if (std::fabs(below - curve) > 4 && below < 277)
            {
                EXPECT_EQ(rig.pixel(i, below), kFill) << degrees << " column " << i;
                ++checked;
            }
        }
        // At phase 0 the fill ends at the curve itself, so few rows are clear.
        EXPECT_GT(checked, degrees == 0.0f ? 0 : 20) << degrees;
        // The curve stays where it is whatever the phase: its end anchor's
        // square is drawn around (436, 138).
        EXPECT_NE(rig.pixel(433, 138), kBlack) << degrees;
        EXPECT_NE(rig.pixel(433, 138), kFill) << degrees;
    }
}

TEST(BezierGraphDraw, PlayLineAtItsWrappedPosition)
{
    const struct
    {
        float position;
        int x;
    } cases[] = {{0.5f, 218}, {1.25f, 109}, {0.75f, 327}};
    for (const auto& c : cases)
    {
        GraphRig rig;
        rig.graph->setPlayPosition(c.position);
        rig.drawAll();
        // A 1-pixel line centred on the pixel edge x: half on each side, in
        // grey 60 over the black above the filled area.
        const int y = 20;
        EXPECT_EQ(rig.pixel(c.x - 1, y), 0x1E1E1Eu) << c.position;
        EXPECT_EQ(rig.pixel(c.x, y), 0x1E1E1Eu) << c.position;
        EXPECT_EQ(rig.pixel(c.x - 2, y), kBlack) << c.position;
        EXPECT_EQ(rig.pixel(c.x + 1, y), kBlack) << c.position;
    }
}

TEST(BezierGraphDraw, GridLinesAndOutOfRangeSubdivisions)
{
    GraphRig rig;
    rig.graph->setSubdivisionsX(3);
    rig.graph->setSubdivisionsY(1);
    rig.graph->setPlayPosition(0.9f);
    rig.drawAll();
    // Vertical lines at 109, 218, 327 and a horizontal one at 138.5, in grey
    // 40, half on each pixel beside the line, above the filled area.
    for (const int x : {218, 327})
        EXPECT_EQ(rig.pixel(x, 10), 0x141414u) << x;
    EXPECT_EQ(rig.pixel(200, 10), kBlack);
    EXPECT_NE(rig.pixel(200, 138), kBlack);

    // Counts outside 0..15 (a stored program) are limited, not divided by.
    rig.graph->setSubdivisionsX(-1);
    rig.graph->setSubdivisionsY(1000000);
    EXPECT_EQ(rig.graph->subdivisionsX, 0);
    EXPECT_EQ(rig.graph->subdivisionsY, 15);
    rig.drawAll();
}

TEST(BezierGraphDraw, ShapeChangedElsewhereIsRedrawnAndItsFlagConsumed)
{
    GraphRig rig;
    rig.drawAll();
    EXPECT_EQ(rig.shape->displayDirty, 0);
    const uint32_t before = rig.pixel(300, 60);
    // Another program's shape arrives without the graph: a straight line
    // along the top. The fill now reaches the top everywhere.
    rig.shape->parse("0,0,1,0,0.3,0,0.7,0");
    rig.drawAll();
    EXPECT_EQ(rig.shape->displayDirty, 0);
    EXPECT_NE(rig.pixel(300, 60), before);
    EXPECT_EQ(rig.pixel(300, 60), kFill);
}

TEST(BezierGraphDraw, EmptyShapeDrawsBackgroundAndZeroLevel)
{
    // A shape without segments (only reachable by parsing): no curve, no
    // anchors, and the filled area at the zero level rather than stale values.
    GraphRig rig;
    rig.shape->parse("");
    ASSERT_EQ(rig.shape->segmentCount, 0);
    rig.drawAll();
    EXPECT_EQ(rig.pixel(433, 100), kBlack);
    EXPECT_EQ(rig.pixel(433, 200), kFill);
    EXPECT_EQ(rig.pixel(110, 2), kBlack);  // no handle disc
    // Clicks find nothing to grab and nothing breaks.
    EXPECT_EQ(rig.down(0, 138, kLButton), kMouseEventHandled);
    EXPECT_EQ(rig.graph->grabbedPoint, -1);
    rig.down(0, 138, kLButton | kShift);
    rig.menu(10, 10, BezierGraph::kMenuLinearizeSegment);
    EXPECT_EQ(rig.shape->segmentCount, 0);
}

TEST(BezierGraphDraw, PhaseOffsetsBeyondHalfATurnWrapIntoTheTable)
{
    // -540 degrees is -180 one turn further; values far outside, or not
    // finite, still draw from inside the table.
    GraphRig reference;
    reference.graph->setPhaseOffset(-180.0f);
    reference.drawAll();
    const struct
    {
        float degrees;
        bool sameAsReference;
    } cases[] = {{-540.0f, true}, {180.0f, true}, {-1e10f, false}, {1e10f, false}, {NAN, false}};
    for (const auto& c : cases)
    {
        GraphRig rig;
        rig.graph->setPhaseOffset(c.degrees);
        rig.graph->setPlayPosition(c.sameAsReference ? 0.0f : INFINITY);
        rig.drawAll();
        if (!c.sameAsReference)
            continue;
        for (int x = 0; x < 436; x += 3)
            for (int y = 0; y < 277; y += 5)
                ASSERT_EQ(rig.pixel(x, y), reference.pixel(x, y)) << c.degrees << " at " << x << "," << y;
    }
}
