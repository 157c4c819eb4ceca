// A shape drawn in the editor reaches a live effect: the LFO's table, the
// program's stored shape text and the "Custom" shape kind the editor sets
// when the graph reports an edit.

#include "GraphRig.h"

#include <memory>

#include "effect/Plug.h"
#include "support/FakeHost.h"

using namespace VSTGUI;
using namespace graph_test;

namespace {

constexpr float kCustomKind = 8.0f;

struct EffectRig
{
    EffectRig()
    {
        static const bool isolated = (w32::useMemoryRegistry(), true);
        (void)isolated;
        plug.reset(static_cast<Plug*>(createEffectInstance(&FakeHost::callback)));
        plug->setSampleRate(44100.0f);
        plug->resume();
    }
    FakeHost host;
    std::unique_ptr<Plug> plug;
};

}  // namespace

TEST(BezierGraphEffect, DraggedShapeReachesTheEffectAndItsProgram)
{
    EffectRig fx;
    Plug& plug = *fx.plug;
    LFOShape* shape = plug.getLFOShape(1);
    ASSERT_NE(shape, nullptr);
    ASSERT_EQ(shape->segmentCount, 2);
    const std::string untouched0 = plug.getLFOShape(0)->toText();
    const std::string programShape = shape->toText();

    GraphRig rig(shape);
    // As the editor does on every report: the LFO's kind becomes "Custom".
    rig.listener.onReport = [&] { plug.setParameter(kGUILFOShape1 + 1, kCustomKind); };

    // The shared anchor at (218, 138) raised to y = 40.
    EXPECT_EQ(rig.down(218, 138, kLButton), kMouseEventHandled);
    rig.move(218, 40);
    rig.up(218, 40);
    EXPECT_FLOAT_EQ(shape->segments[0].endY, 40.0f);

    EXPECT_FLOAT_EQ(plug.getParameter(kGUILFOShape1 + 1), kCustomKind);
    EXPECT_EQ(plug.programGUIData[plug.getProgram()].shapeTexts[1], rig.graph->getShapeText());
    EXPECT_EQ(plug.getLFOShape(0)->toText(), untouched0);

    // The effect renders the new shape into LFO 2's table: at the anchor's
    // entry (2048 (218 - 1) / 434 = 1024) the value of y = 40.
    plug.updateDSP(false);
    EXPECT_NEAR(plug.lfoTables[1][1024], 1.0f - 2.0f * 39.0f / 275.0f, 0.01f);

    // Away to another program and back: the drawn shape returns.
    const int program = plug.getProgram();
    plug.setProgram(program + 1);
    EXPECT_EQ(shape->toText(), programShape);
    plug.setProgram(program);
    EXPECT_EQ(shape->toText(), rig.graph->getShapeText());
    EXPECT_NEAR(shape->segments[0].endY, 40.0f, 1e-3f);  // through six decimals
    EXPECT_TRUE(rig.editor.gestures.empty());
}

TEST(BezierGraphEffect, ShapePastedIntoAnotherLFOMatchesTheCopiedOne)
{
    EffectRig fx;
    Plug& plug = *fx.plug;
    GraphRig first(plug.getLFOShape(0));
    GraphRig third(plug.getLFOShape(2));
    first.down(218, 138, kLButton);
    first.move(250, 60);
    first.up(250, 60);
    first.menu(10, 200, BezierGraph::kMenuCopy);
    third.menu(10, 200, BezierGraph::kMenuPaste);
    EXPECT_EQ(plug.getLFOShape(2)->toText(), plug.getLFOShape(0)->toText());
    plug.updateDSP(false);
    // Equal up to the six decimals of the shape text.
    for (int i = 0; i < Plug::kLFOTableSize; i += 97)
        EXPECT_NEAR(plug.lfoTables[2][i], plug.lfoTables[0][i], 1e-5f) << i;
}
