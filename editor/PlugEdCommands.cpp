// What the editor does when one of its controls changes. Every control of the
// layout reports to the editor (`valueChanged`), which acts by the control's
// tag: a selector's entry becomes its parameter's normalised value, the setup
// page and the preset box are flags of the editor's own, the top bar's
// buttons flatten, copy, undo and redo, typed note values and LFO rates are
// read into their menus' parameters, the per-program editor values are
// stored without automation, and every other control's value goes to the
// effect as an automated change, from where it comes back to every control of
// its tag. Everything reaches the effect through its interface, so the host's
// controls, automation and undo see every edit.
//
// Context: the host's user-interface thread, inside a control's mouse or key
// handling.

#include "editor/PlugEd.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "editor/BezierGraph.h"
#include "editor/SetupWindow.h"
#include "editor_toolkit/OptionMenus.h"
#include "effect/Plug.h"
#include "framework/ParameterNames.h"
#include "vstcontrols.h"

using namespace VSTGUI;

namespace {

// The stereo-mode menu's entries, Stereo, L+R and M+S, as kStereoMode values.
constexpr float kStereoModeFactor = 0.5f;

// A second-engine parameter's number is its first-engine twin's plus this.
constexpr int32_t kSecondEngine = kPitchShift_b - kPitchShift;
// The engine parameters that flat and copy walk: kPitchShift .. kPitchLock.
constexpr int32_t kFirstEngineParameter = kPitchShift;
constexpr int32_t kLastEngineParameter = kPitchLock;
static_assert(kLastEngineParameter - kFirstEngineParameter + 1 == kSecondEngine,
              "the second engine's parameters follow the first's in the same order");

// Flat values (normalised) of kPitchShift .. kOutMix, in parameter order:
// no shift, all wet, no delay, no feedback, unity gain, the filter open,
// mode, delay mode and filter type at their first entries, the longest fade,
// all output.
constexpr float kFlatValues[] = {0.5f, 1.0f, 0.0f, 0.5f, 0.5f, 1.0f, 0.5f, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f};
static_assert(sizeof kFlatValues / sizeof kFlatValues[0] == kOutMix - kPitchShift + 1, "one value per parameter");
// A modulation amount of 0.5 is none.
constexpr float kNoModulation = 0.5f;

// The built-in LFO shapes by kind (the shape menu's first five entries), as
// shape texts of eight numbers per segment.
const char* const kShapeTexts[] = {
    "0,0,0.5,0,0.2,0,0.3,0,0.5,0,0.5,1,0.5,0.2,0.5,0.8,0.5,1,1,1,0.7,1,0.8,1",  // Square
    "0,1,0.5,0,0.1,0.8,0.4,0.2,0.5,0,1,1,0.6,0.2,0.9,0.8",                      // Triangle
    "0,0,1,1,0.3,0.3,0.7,0.7",                                                  // Saw
    "0,1,1,0,0.3,0.7,0.7,0.3",                                                  // RevSaw
    "0,0.5,0.5,0.5,0.2,0.0,0.3,0,0.5,0.5,1,0.5,0.7,1,0.8,1",                    // Sine
};
constexpr int32_t kBuiltInShapes = sizeof kShapeTexts / sizeof kShapeTexts[0];
// Kinds Random, C Random and C Rnd S draw a new random shape; Custom (8) is
// the drawn one.
constexpr int32_t kFirstRandomShape = 5;
constexpr int32_t kLastRandomShape = 7;
constexpr int32_t kCustomShape = 8;

// The note menu of the synchronised delay: entries 0..13, sent as entry / 14.
constexpr double kLastDelayNote = 13.0;
constexpr float kDelayNoteSteps = 14.0f;
// The LFO rate menus: entries 0 (16 bars) .. 10 (1/64), sent as entry / 10;
// entry 4 is one bar.
constexpr double kOneBarRate = 4.0;
constexpr double kLastRate = 10.0;
constexpr float kRateSteps = 10.0f;
// kTrip values: none, dotted, triplet.
constexpr float kTripNone = 0.0f;
constexpr float kTripDotted = 0.5f;
constexpr float kTripTriplet = 1.0f;
// One LFO's parameters are this far from the previous LFO's.
constexpr int32_t kLFOParameterStride = kSync2 - kSync1;

// The decimal digits at `text` as a number, `text` moved past them; 0 when
// there are none. Read as a double, so a long row of digits is a large
// number (a text field holds at most 255 characters, far below overflow)
// rather than a wrapped integer.
double readDigits(const char*& text)
{
    double n = 0.0;
    for (; *text >= '0' && *text <= '9'; ++text)
        n = n * 10.0 + (*text - '0');
    return n;
}

// The text a typed-entry field holds; false for a control that is no text field.
bool typedText(CControl* control, char (&text)[256])
{
    auto* edit = dynamic_cast<CTextEdit*>(control);
    if (!edit)
        return false;
    edit->getText(text);
    text[255] = '\0';
    return true;
}

}  // namespace

void PlugEd::valueChanged(CControl* control)
{
    if (!control)
        return;
    const auto tag = static_cast<int32_t>(control->getTag());
    const float value = control->getValue();
    // A kick button reports its press (1) and its release (0); the commands
    // that wait for a press act once per click.
    const bool pressed = value == 1.0f;
    const bool kickRelease = dynamic_cast<CKickButton*>(control) && !pressed;

    if (const float factor = selectorFactor(tag); factor != 0.0f) {
        effect->setParameterAutomated(tag, value * factor);
        return;
    }
    switch (tag) {
    case kDelaySynch:
    case kDelaySynch_b:
        // The delay column swaps its knob and text for the note menu.
        effect->setParameterAutomated(tag, value);
        if (frame)
            frame->invalid();
        return;
    case kGUISetup:
        if (kickRelease)
            return;
        setupShown = !setupShown;
        setParameter(kGUISetup, setupShown ? 1.0f : 0.0f);
        if (frame)
            frame->invalid();
        return;
    case kGUIPresetMenu:
        if (dynamic_cast<CJSONMenu*>(control))
            presetCommand(tag, control);
        return;
    case kGUIPresetPage:
        if (kickRelease)
            return;
        presetBoxShown = !presetBoxShown;
        setParameter(kGUIPresetPage, presetBoxShown ? 1.0f : 0.0f);
        presetBoxTargetY = presetBoxShown ? kPresetBoxShownY : kPresetBoxHiddenY;
        if (frame)
            frame->invalid();
        return;
    case kGUISave:
    case kGUILoad:
    case kGUISavePreset:
    case kGUILoadPreset:
        if (pressed)
            presetCommand(tag, control);
        return;
    case kGUIPresetPrev:
    case kGUIPresetNext:
        if (value != 0.0f)
            presetCommand(tag, control);
        return;
    case kGUIPresetName:
        if (dynamic_cast<CTextEdit*>(control))
            presetCommand(tag, control);
        return;
    case kGUIPrefsChange:
        getPlug()->applyGlobalSettings();
        return;
    case kGUIAbout:
        showCredits();
        return;
    case kGUIStereoMode:
        effect->setParameterAutomated(kStereoMode, value * kStereoModeFactor);
        return;
    case kGUIUndo:
        if (value != 0.0f)
            getPlug()->undo();
        return;
    case kGUIRedo:
        if (value != 0.0f)
            getPlug()->redo();
        return;
    case kGUIFlat:
        if (value != 0.0f)
            flattenShownEngine();
        return;
    case kGUILFOGraph1:
    case kGUILFOGraph2:
    case kGUILFOGraph3:
        // A drawn shape is the Custom kind; the kind is no host parameter.
        effect->setParameter(kGUILFOShape1 + (tag - kGUILFOGraph1), static_cast<float>(kCustomShape));
        return;
    case kGUICopyToFirst:
        if (pressed)
            copyEngine(false);
        return;
    case kGUICopyToSecond:
        if (pressed)
            copyEngine(true);
        return;
    case kGUIEditDelay1:
        typedDelayNote(control, kDelaySynchTime);
        return;
    case kGUIEditDelay2:
        typedDelayNote(control, kDelaySynchTime_b);
        return;
    case kGUIEditSync1:
    case kGUIEditSync2:
    case kGUIEditSync3:
        typedLFORate(control, tag - kGUIEditSync1);
        return;
    case kGUIModShow:
    case kGUIControls:
        effect->setParameter(tag, value);
        effect->setParameterAutomated(tag, value);
        return;
    case kGUISubdivideX:
    case kGUISubdivideY:
    case kGUISnap:
        effect->setParameter(tag, value);
        return;
    case kGUILFOShape1:
    case kGUILFOShape2:
    case kGUILFOShape3: {
        // The entry, truncated; a value beyond every kind names none.
        const bool inRange = value > -1.0f && value < static_cast<float>(kCustomShape + 1);
        const int32_t kind = inRange ? static_cast<int32_t>(value) : -1;
        applyShapePreset(kGUILFOGraph1 + (tag - kGUILFOShape1), kind);
        effect->setParameter(tag, value);
        return;
    }
    }
    // Effect parameters and every other tag: the effect stores what it knows
    // and echoes every value back to the controls.
    VGEditor::valueChanged(control);
}

void PlugEd::applyShapePreset(int32_t graphTag, int32_t kind)
{
    const int32_t at = findControl(graphTag, -1);
    auto* graph = at >= 0 ? dynamic_cast<BezierGraph*>(getControl(at)) : nullptr;
    if (!graph)
        return;
    if (kind >= 0 && kind < kBuiltInShapes) {
        graph->setShapeText(kShapeTexts[kind]);
    } else if (kind >= kFirstRandomShape && kind <= kLastRandomShape) {
        getPlug()->randomizeLFOShape(graphTag - kGUILFOGraph1, false);
        graph->redrawNeeded = true;
        graph->setDirty(true);
    }
}

void PlugEd::showCredits()
{
    const int32_t at = findControl(kGUIPrefsChange, -1);
    auto* setup = at >= 0 ? dynamic_cast<SetupWindow*>(getControl(at)) : nullptr;
    if (!setup)
        return;
    setup->setPage(-1);
    setupShown = true;
    setParameter(kGUISetup, 1.0f);
    if (frame)
        frame->invalid();
}

void PlugEd::flattenShownEngine()
{
    // The engine whose page is shown: the first when the first control
    // tagged kGUIControls holds 0 (truncated), else the second - also with no
    // such control (-1).
    const float page = getControlValue(kGUIControls);
    const bool first = page > -1.0f && page < 1.0f;
    const int32_t shift = first ? 0 : kSecondEngine;
    for (int32_t i = kPitchShift; i <= kOutMix; ++i)
        effect->setParameterAutomated(i + shift, kFlatValues[i - kPitchShift]);
    for (int32_t i = kMod11; i <= kMod49; ++i)
        effect->setParameterAutomated(i + shift, kNoModulation);
    effect->setParameterAutomated(kPitchLock + shift, 0.0f);
    effect->setParameterAutomated(first ? kDelaySynch : kDelaySynch_b, 0.0f);
}

void PlugEd::copyEngine(bool toSecond)
{
    const int32_t from = toSecond ? 0 : kSecondEngine;
    const int32_t to = toSecond ? kSecondEngine : 0;
    for (int32_t i = kFirstEngineParameter; i <= kLastEngineParameter; ++i)
        effect->setParameterAutomated(i + to, effect->getParameter(i + from));
    const int32_t synch[2] = {kDelaySynch, kDelaySynch_b};
    const int32_t time[2] = {kDelaySynchTime, kDelaySynchTime_b};
    effect->setParameterAutomated(synch[toSecond], effect->getParameter(synch[!toSecond]));
    effect->setParameterAutomated(time[toSecond], effect->getParameter(time[!toSecond]));
}

void PlugEd::typedDelayNote(CControl* control, int32_t target)
{
    // "1/N", then 't' for a triplet or '.' for a dotted note: the entry of the
    // same text in the note menu (1/2 is entry 0, each halving three on).
    char text[256];
    if (!typedText(control, text) || text[0] != '1' || text[1] != '/')
        return;
    const char* rest = text + 2;
    const double n = readDigits(rest);
    double entry = (std::floor(std::log2(n)) - 1.0) * 3.0;  // N = 0: minus infinity
    if (*rest == 't')
        entry += 1.0;
    else if (*rest == '.')
        entry -= 1.0;
    entry = std::clamp(entry, 0.0, kLastDelayNote);
    effect->setParameterAutomated(target, static_cast<float>(entry) / kDelayNoteSteps);
}

void PlugEd::typedLFORate(CControl* control, int32_t lfo)
{
    // "N", "N/M", each followed by 't' (triplet) or '.' (dotted): N/M bars,
    // one bar being entry 4, each halving one entry on.
    char text[256];
    if (!typedText(control, text))
        return;
    const char* rest = text;
    const double n = readDigits(rest);
    double m = 1.0;
    if (*rest == '/') {
        ++rest;
        m = readDigits(rest);
    }
    const double bars = n / m;
    // 0/0 names no length: nothing changes.
    if (std::isnan(bars))
        return;
    // No length (N = 0) is the shortest entry, 1/64; an endless one (N/0)
    // the longest, 16 bars.
    const double entry = std::clamp(kOneBarRate - std::floor(std::log2(bars)), 0.0, kLastRate);
    const float trip = *rest == 't' ? kTripTriplet : *rest == '.' ? kTripDotted : kTripNone;
    effect->setParameterAutomated(kSync1 + lfo * kLFOParameterStride, static_cast<float>(entry) / kRateSteps);
    effect->setParameterAutomated(kTrip1 + lfo * kLFOParameterStride, trip);
}
