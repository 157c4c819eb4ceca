// What the editor does when one of its controls changes. Every control of the
// layout reports to the editor; a selector's entry becomes its parameter's
// normalised value, the setup page and the preset box are flags of the
// editor's own, and every other control's value goes to the effect as an
// automated change, from where it comes back to every control of its tag.

#include "editor/PlugEd.h"

#include "framework/ParameterNames.h"
#include "vstcontrols.h"

using namespace VSTGUI;

namespace {

// The stereo-mode menu's entries, Stereo, L+R and M+S, as kStereoMode values.
constexpr float kStereoModeFactor = 0.5f;

}  // namespace

void PlugEd::valueChanged(CControl* control)
{
    const auto tag = static_cast<int32_t>(control->getTag());
    const float value = control->getValue();
    // A kick button reports its press (1) and its release (0): it acts once,
    // on the press.
    const bool release = dynamic_cast<CKickButton*>(control) && value != 1.0f;

    if (const float factor = selectorFactor(tag); factor != 0.0f) {
        effect->setParameterAutomated(tag, value * factor);
        return;
    }
    switch (tag) {
    case kGUISetup:
        if (release)
            return;
        setupShown = !setupShown;
        setParameter(kGUISetup, setupShown ? 1.0f : 0.0f);
        if (frame)
            frame->invalid();
        return;
    case kGUIPresetPage:
        if (release)
            return;
        presetBoxShown = !presetBoxShown;
        setParameter(kGUIPresetPage, presetBoxShown ? 1.0f : 0.0f);
        presetBoxTargetY = presetBoxShown ? kPresetBoxShownY : kPresetBoxHiddenY;
        if (frame)
            frame->invalid();
        return;
    case kGUIStereoMode:
        effect->setParameterAutomated(kStereoMode, value * kStereoModeFactor);
        return;
    }
    VGEditor::valueChanged(control);
}
