// A small effect and editor for the toolkit tests: the effect keeps its
// parameter values, formats them as "%.2f" (or as cents when the alternate
// text is asked for through the editor), echoes every change to its editor as
// the product's effect does, and reaches a FakeHost, which records the edit
// gestures and automation.
#pragma once

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "audioeffectx.h"
#include "editor_toolkit/VGEditor.h"
#include "framework/ParameterNames.h"
#include "support/FakeHost.h"

class TestEffect : public AudioEffectX
{
public:
    explicit TestEffect(VstInt32 parameters = 8)
        : AudioEffectX(FakeHost::callback, 1, parameters), values(parameters, 0.0f)
    {
    }

    void processReplacing(float**, float**, VstInt32) override {}
    void setParameter(VstInt32 index, float value) override
    {
        if (index < 0 || index >= static_cast<VstInt32>(values.size()))
            return;
        values[index] = value;
        if (AEffGUIEditor* gui = dynamic_cast<AEffGUIEditor*>(getEditor()))
            gui->setParameter(index, value);
    }
    float getParameter(VstInt32 index) override
    {
        return index >= 0 && index < static_cast<VstInt32>(values.size()) ? values[index] : 0.0f;
    }
    void getParameterDisplay(VstInt32 index, char* text) override
    {
        std::snprintf(text, 24, "%.2f%s", getParameter(index), unit.c_str());
    }
    void getParameterName(VstInt32 index, char* text) override
    {
        std::snprintf(text, 24, "Param %d", static_cast<int>(index));
    }

    std::vector<float> values;
    std::string unit;
};

/// The editor with the protected registry lists visible, a custom element
/// hook that tests can set, and layout tags named as the product names them
/// (the module-wide parameter name table).
class TestEditor : public VGEditor
{
public:
    using VGEditor::VGEditor;
    using VGEditor::controls;
    using VGEditor::highlights;
    using VGEditor::wrappers;

    int32_t getTagForName(const char* name) override { return parameterNumberOf(name); }

    VSTGUI::CView* createCustomView(const char* name, VSTGUI::CRect& rect,
                                    VSTGUI::CControlListener* listener, int32_t tag,
                                    VSTGUI::CFrame* frame, VSTGUI::CPoint& offset,
                                    VSTGUI::CPoint& secondPoint, char** attributes) override
    {
        customNames.push_back(name);
        if (customView)
            return customView(name, rect, listener, tag, frame, attributes);
        return nullptr;
    }

    void getParameterDisplay(int32_t index, char* text, bool alternate) override
    {
        if (display)
            display(index, text, alternate);
        else
            VGEditor::getParameterDisplay(index, text, alternate);
    }
    void setParameterFromText(int32_t index, const char* text, bool flag) override
    {
        typed.push_back({index, text, flag});
        VGEditor::setParameterFromText(index, text, flag);
    }

    struct Typed {
        int32_t index;
        std::string text;
        bool alternate;
    };
    std::vector<Typed> typed;
    /// Replaces the effect's display text when set.
    std::function<void(int32_t, char*, bool)> display;

    /// Builds a layout text into the open editor.
    void build(const std::string& xml)
    {
        std::vector<char> text(xml.begin(), xml.end());
        buildFromXMLText(text.data(), static_cast<int32_t>(text.size()));
    }

    std::vector<std::string> customNames;
    std::function<VSTGUI::CView*(const char*, VSTGUI::CRect&, VSTGUI::CControlListener*, int32_t,
                                 VSTGUI::CFrame*, char**)>
        customView;
};
