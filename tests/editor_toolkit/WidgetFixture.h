// An open editor on a test effect with a frame without window, for widget
// tests: widgets are added to the frame, so their edit gestures travel
// through the frame and the editor to the effect and the fake host.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "EditorTestSupport.h"
#include "framework/ParameterNames.h"

class WidgetFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        loadParameterNames();
        effect = std::make_unique<TestEffect>(8);
        editor = new TestEditor(effect.get());
        ASSERT_TRUE(editor->openFromResource(nullptr, "no such layout"));
    }
    void TearDown() override
    {
        VSTGUI::setTextEditHandler(nullptr);
        VSTGUI::setPopupHandler(nullptr);
        editor->close();
        effect.reset();
    }
    VSTGUI::CFrame* frame() { return editor->getFrame(); }

    /// The host's view of edits: "begin 2", "set 2 0.40", "end 2".
    std::vector<std::string> trace() const
    {
        std::vector<std::string> out;
        for (const FakeHost::Request& r : host.gestureTrace()) {
            char line[64];
            if (r.opcode == audioMasterAutomate)
                std::snprintf(line, sizeof(line), "set %d %.3f", static_cast<int>(r.index), r.opt);
            else
                std::snprintf(line, sizeof(line), "%s %d",
                              r.opcode == audioMasterBeginEdit ? "begin" : "end",
                              static_cast<int>(r.index));
            out.push_back(line);
        }
        return out;
    }
    void clearTrace() { host.requests.clear(); }

    /// Puts the effect's parameter at a value and marks its controls drawn.
    void settle(int32_t tag, float value, VSTGUI::CControl* control)
    {
        effect->setParameter(tag, value);
        control->setDirty(false);
        clearTrace();
    }

    FakeHost host;
    std::unique_ptr<TestEffect> effect;
    TestEditor* editor = nullptr;
};

using Trace = std::vector<std::string>;
