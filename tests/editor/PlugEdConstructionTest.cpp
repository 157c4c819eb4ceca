// Making the product's editor: the effect base decides from the host whether
// the editor may hook the mouse wheel, and the editor hands that on to the
// toolkit when it is made.

#include <gtest/gtest.h>

#include "LayoutRig.h"
#include "editor_toolkit/WindowLayer.h"
#include "framework/PlugBase.h"
#include "support/FakeHost.h"

using namespace layout_test;

namespace {

TEST(PlugEdConstruction, WheelHookFollowsTheHost)
{
    struct Case {
        const char* vendor;
        bool hook;
    };
    for (const Case& c : {Case{"Ableton", true}, Case{"Steinberg", false}}) {
        useWheelHook = true;
        wheelHookEnabled = !c.hook;
        FakeHost host;
        host.vendor = c.vendor;
        LayoutRig rig(FakeHost::callback);
        EXPECT_EQ(wheelHookEnabled, c.hook) << c.vendor;
    }
    useWheelHook = true;
    wheelHookEnabled = true;
}

}  // namespace
