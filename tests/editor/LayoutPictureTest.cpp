// Pictures of the built layout for a person to look at, written into the
// build folder (layout/*.png): the editor as it opens (full layout, every
// control at the effect's current value), and the states that show the rest
// of the art: the second engine's selector with the preset box out on an
// LFO page, the envelope page, and the setup page.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "LayoutRig.h"
#include "editor_toolkit/KnobSlider.h"
#include "editor_toolkit/OptionMenus.h"
#include "framework/ParameterNames.h"
#include "vstcontrols.h"

using namespace VSTGUI;
using namespace layout_test;

namespace {

// What the editor's controls show for a tag: menus the entry index (the
// effect's plain value), everything else the effect's value; the editor's own
// tags as the state given (all 0 but the panel, which is on).
float shownValue(Plug& plug, CControl* control, int32_t tag, const std::map<int32_t, float>& state)
{
    // A kick button is up between clicks, whatever its command did.
    if (dynamic_cast<CKickButton*>(control))
        return 0.0f;
    if (auto it = state.find(tag); it != state.end())
        return it->second;
    if (tag >= 0 && tag < kNumParams)
        return dynamic_cast<COptionMenu*>(control) ? plug.getParameterPlain(tag) : plug.getParameter(tag);
    if (tag >= kGUISavedParams && tag < kGUIEndOfSavedParams)
        return plug.getParameter(tag);
    if (tag == kGUIStereoMode)
        return plug.getParameterPlain(kStereoMode);
    if (tag == kGUIPanel)
        return 1.0f;
    return 0.0f;
}

std::string picture(LayoutRig& rig, const char* name, const std::map<int32_t, float>& state)
{
    for (CControl* control : rig.editor->controls) {
        const int32_t tag = static_cast<int32_t>(control->getTag());
        if (auto* presetMenu = dynamic_cast<CPresetMenu*>(control)) {
            char programName[32] = {};
            rig.plug->getProgramName(programName);
            presetMenu->setPresetName(programName);
            presetMenu->setValue(-1.0f);
            continue;
        }
        const float value = shownValue(*rig.plug, control, tag, state);
        control->setValue(value);
        // Without modulation the ring sits on the value and is not drawn.
        if (auto* knob = dynamic_cast<CEQKnob*>(control))
            knob->setModulationValue(value);
        control->setDirty(true);
    }
    rig.frame()->draw(nullptr);
    std::filesystem::create_directories(VL_LAYOUT_PICTURE_DIR);
    const std::string path = std::string(VL_LAYOUT_PICTURE_DIR) + "/" + name;
    EXPECT_TRUE(writePNG(rig.frame()->getBackBuffer(), path.c_str())) << path;
    return path;
}

// The preset box where the editor's idle leaves it when shown.
void slidePresetBoxOut(LayoutRig& rig)
{
    for (CControl* control : rig.editor->controls) {
        if (control->getTag() != kGUIPresetBox)
            continue;
        CRect r = control->getViewSize();
        r.offset(0, 25 - r.top);
        control->setViewSize(r);
        control->setMouseableArea(r);
        break;
    }
}

TEST(LayoutPicture, WritesTheOpenedEditorAndItsPages)
{
    {
        LayoutRig rig;
        rig.openLayout();
        const std::string path = picture(rig, "ui-full.png", {});
        EXPECT_GT(std::filesystem::file_size(path), 0u);
    }
    {
        LayoutRig rig;
        rig.openLayout();
        slidePresetBoxOut(rig);
        picture(rig, "ui-lr-lfo2-presets.png",
                {{kGUIStereoMode, 1.0f}, {kGUIControls, 1.0f}, {kGUIModShow, 1.0f}, {kGUIPresetPage, 1.0f},
                 {kGUIBankOrPreset, 1.0f}, {kDelaySynch_b, 1.0f}, {kPitchLock_b, 1.0f}, {kGUISubdivideX, 3.0f},
                 {kGUISubdivideY, 1.0f}});
    }
    {
        LayoutRig rig;
        rig.openLayout();
        picture(rig, "ui-ms-envelope.png", {{kGUIStereoMode, 2.0f}, {kGUIModShow, 3.0f}, {kBypass, 1.0f}});
    }
    {
        LayoutRig rig;
        rig.openLayout();
        picture(rig, "ui-setup.png", {{kGUISetup, 1.0f}});
    }
}

}  // namespace
