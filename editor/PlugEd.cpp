// PlugEd: construction, the window's life, the compact and the full layout,
// the idle animation, the values the controls show, the global settings and
// the editor state kept in the effect's saved state.

#include "editor/PlugEd.h"
#include "editor/PlugEdFactory.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <windows.h>

#include "editor/BezierGraph.h"
#include "editor/EnvPlot.h"
#include "editor_toolkit/Buttons.h"
#include "editor_toolkit/CDIB.h"
#include "editor_toolkit/EditorResources.h"
#include "editor_toolkit/Frame.h"
#include "editor_toolkit/KnobSlider.h"
#include "editor_toolkit/OptionMenus.h"
#include "editor_toolkit/ValueText.h"
#include "editor_toolkit/WidgetBase.h"
#include "editor_toolkit/WindowLayer.h"
#include "effect/EditorFactory.h"
#include "effect/Plug.h"
#include "framework/GlobalSettings.h"
#include "framework/JSON.h"
#include "framework/ParameterNames.h"
#include "numbertext/NumberText.h"
#include "vstcontrols.h"

using namespace VSTGUI;

namespace {

constexpr int32_t kEditorWidth = 776;

// Background bitmaps of the root page, and where the two sections sit, in
// the full and in the compact layout.
constexpr int32_t kFullBackground = 300;
constexpr int32_t kCompactBackground = 310;
constexpr int32_t kMainSectionTop[2] = {32, 132};
constexpr int32_t kModSectionTop[2] = {255, 355};

// Idle's animation runs on a 1/30-second tick; the preset box moves this far
// per tick.
constexpr double kTicksPerMs = 0.001 * 30;
constexpr int32_t kPresetBoxStep = 10;

// The knobs whose modulation rings follow the effect's modulated values, in
// the order of those values: the nine destinations of each engine.
constexpr int32_t kRingTags[18] = {
    kWetDry,   kPitchShift,   kDelay,   kFeedback,   kFreq,   kQ,   kGain,   kFadeTime,   kOutMix,
    kWetDry_b, kPitchShift_b, kDelay_b, kFeedback_b, kFreq_b, kQ_b, kGain_b, kFadeTime_b, kOutMix_b};

// Per-program editor values (1000..1007) and their largest whole values:
// modulation page, grid columns and rows, snap, three shape kinds, engine page.
constexpr int32_t kGUIValueMaximum[8] = {3, 15, 15, 1, 8, 8, 8, 1};

// Wheel steps of the "MouseWheel Sensitivity" options: coarse, normal, fine.
constexpr float kWheelStep[3] = {4.0f, 1.0f, 0.1f};
constexpr float kSliderWheelScale = 0.01f;

// The longest typed text read as a number.
constexpr size_t kTypedTextLength = 31;

float limitUnit(float v)
{
    return v > 0.0f ? (v < 1.0f ? v : 1.0f) : 0.0f;  // NaN gives 0
}

// The integer at the start of `text` (blanks, a sign, digits), saturated to
// what a double holds exactly enough; 0 without digits.
double leadingInteger(const char* text)
{
    while (*text == ' ' || *text == '\t')
        ++text;
    bool negative = false;
    if (*text == '+' || *text == '-')
        negative = *text++ == '-';
    double n = 0.0;
    for (; *text >= '0' && *text <= '9'; ++text)
        n = n < 1e18 ? n * 10.0 + (*text - '0') : n;
    return negative ? -n : n;
}

AEffEditor* makePlugEd(Plug* effect)
{
    return new (std::nothrow) PlugEd(effect);
}

}  // namespace

void installPlugEditorFactory()
{
    setPlugEditorFactory(&makePlugEd);
}

float PlugEd::selectorFactor(int32_t index)
{
    switch (index) {
    case kMode:
    case kMode_b: return 1.0f / 9.0f;
    case kDelayMode:
    case kDelayMode_b: return 0.5f;
    case kFiltType:
    case kFiltType_b: return 0.125f;
    case kSync1:
    case kSync2:
    case kSync3: return 0.1f;
    case kTrip1:
    case kTrip2:
    case kTrip3: return 0.5f;
    case kEnvSource: return 0.5f;
    case kDelaySynchTime:
    case kDelaySynchTime_b: return 1.0f / 14.0f;
    case kTopology: return 1.0f / 3.0f;
    case kGainPoint: return 0.25f;
    case kSequenceRate: return 1.0f / 6.0f;
    case kSequenceRateDot: return 0.5f;
    }
    return 0.0f;
}

// ---------------------------------------------------------------------------
// Construction

PlugEd::PlugEd(Plug* effect) : VGEditor(effect)
{
    wheelHookEnabled = useWheelHook;
}

PlugEd::~PlugEd()
{
    // The effect deletes its editor after its own parts are gone; a window
    // still open then would keep views nobody frees.
    if (frame)
        close();
}

Plug* PlugEd::getPlug() const
{
    // The only constructor takes a Plug, so the base's effect is one.
    return static_cast<Plug*>(effect);
}

// ---------------------------------------------------------------------------
// Window

bool PlugEd::open(void* parentWindow)
{
    close();
    openFromResource(parentWindow, "ui");
    appliedPanelState = panelState;
    refreshAll();

    // The setup page and the preset box outlive the window: the new view tree
    // shows them where the last one left them, so a command that flips them
    // flips what the user sees.
    setParameter(kGUISetup, setupShown ? 1.0f : 0.0f);
    setParameter(kGUIPresetPage, presetBoxShown ? 1.0f : 0.0f);
    placePresetBox();
    return true;
}

void PlugEd::close()
{
    VGEditor::close();
    presetMenu = nullptr;
    jsonDelete(presetTree);
    presetTree = nullptr;
    loadedPresetList = nullptr;
}

void PlugEd::refreshAll()
{
    if (CControl* root = getControlCount() > 0 ? getControl(0) : nullptr) {
        const bool full = panelState != 0;
        const int16_t height = full ? kFullHeight : kCompactHeight;
        rect.bottom = height;

        CRect size = root->getViewSize();
        size.setHeight(height);
        frame->setSize(size.width(), height);
        frameCallback(1, 0);
        root->setViewSize(size, true);
        root->setMouseableArea(size);
        root->setBackground(getCachedBitmap(full ? kFullBackground : kCompactBackground));

        auto moveTop = [&](int32_t tag, int32_t top) {
            const int32_t at = findControl(tag, -1);
            if (at < 0)
                return;
            CControl* section = getControl(at);
            CRect r = section->getViewSize();
            r.moveTo(r.left, top);
            section->setViewSize(r, true);
            section->setMouseableArea(r);
        };
        moveTop(kGUIMainSection, kMainSectionTop[full]);
        moveTop(kGUIModSection, kModSectionTop[full]);
        setParameter(kGUIPanel, static_cast<float>(panelState));
    }

    if (!presetMenu) {
        const int32_t at = findControl(kGUIPresetMenu, -1);
        presetMenu = at >= 0 ? dynamic_cast<CPresetMenu*>(getControl(at)) : nullptr;
        if (presetMenu) {
            presetMenu->setTransparency(true);
            rebuildPresetMenu();
        }
    }

    programChanged(effect->getProgram());

    Plug* plug = getPlug();
    for (int32_t i = 0; i < getControlCount(); ++i)
        getControl(i)->setDefaultValue(plug->getParameterDefault(getControlTag(i)));
    for (int32_t i = 0; i < kNumParams; ++i)
        setParameter(i, effect->getParameter(i));
    plug->applyGlobalSettings();
}

CRect PlugEd::placePresetBox()
{
    const int32_t at = frame ? findControl(kGUIPresetBox, -1) : -1;
    if (at < 0)
        return CRect();
    CControl* box = getControl(at);
    // The registry's stand-in for the box keeps the box's first rectangle, so
    // only the size is taken from it: the box itself has moved since.
    const CRect& first = box->getViewSize();
    const CCoord left = (kEditorWidth - first.width()) / 2;
    CRect to(left, presetBoxY, left + first.width(), presetBoxY + first.height());
    box->setViewSize(to, true);
    box->setMouseableArea(to);
    return to;
}

void PlugEd::idle()
{
    if (!frame)
        return;

    if (panelState != appliedPanelState) {
        appliedPanelState = panelState;
        refreshAll();
        frame->invalid();
    }

    // The rest, redrawing included, runs on a new 1/30-second tick only.
    const auto tick = static_cast<int32_t>(static_cast<double>(GetTickCount()) * kTicksPerMs);
    if (tick == lastFrameTick)
        return;
    lastFrameTick = tick;
    Plug* plug = getPlug();

    const int32_t oldY = presetBoxY;
    if (presetBoxY != presetBoxTargetY)
        presetBoxY += presetBoxY < presetBoxTargetY ? kPresetBoxStep : -kPresetBoxStep;
    const CRect to = placePresetBox();
    if (!to.isEmpty()) {
        CRect both(to.left, oldY, to.right, oldY + to.height());
        both.unite(to);
        frame->invalidate(both);
    }

    if (const int32_t at = findControl(kGUIEnvFollowerGraph, -1); at >= 0)
        if (auto* plot = dynamic_cast<EnvPlot*>(getControl(at)))
            plot->setDirty(true);

    if (plug->takeShapesChanged()) {
        for (int32_t graphTag : {kGUILFOGraph1, kGUILFOGraph2, kGUILFOGraph3}) {
            const int32_t at = findControl(graphTag, -1);
            if (at < 0)
                continue;
            if (auto* graph = dynamic_cast<BezierGraph*>(getControl(at)))
                graph->redrawNeeded = true;
            getControl(at)->setDirty(true);
        }
    }

    for (int32_t i = 0; i < 18; ++i) {
        const float modulated = limitUnit(plug->getModulatedValue(i));
        for (int32_t at = findControl(kRingTags[i], -1); at >= 0; at = findControl(kRingTags[i], at))
            if (auto* knob = dynamic_cast<CEQKnob*>(getControl(at)))
                knob->setModulationValue(modulated);
    }

    for (int32_t j = 0; j < 3; ++j) {
        const int32_t at = findControl(kGUILFOGraph1 + j, -1);
        if (at < 0)
            continue;
        if (auto* graph = dynamic_cast<BezierGraph*>(getControl(at)))
            graph->setPlayPosition(plug->getLFOPhase(j));
    }

    if (!inIdleStuff)
        frame->idle();
}

// ---------------------------------------------------------------------------
// Values

float PlugEd::shownValue(int32_t index, float value)
{
    Plug* plug = getPlug();
    if (index >= 0 && index < kNumParams) {
        // A stored value may lie outside 0..1 (a chunk keeps what it holds);
        // the controls and the graphs see what the effect plays.
        const float v = limitUnit(value);
        if (selectorFactor(index) != 0.0f)
            return plug->toPlain(index, v);  // the entry index
        // Stepped parameters show their step, so that pages, which show for
        // one exact value, agree with what the effect does.
        if (plug->getParameterSteps(index) > 0)
            return plug->toNormalized(index, plug->toPlain(index, v));
        return v;
    }
    if (index >= kGUISavedParams && index < kGUIEndOfSavedParams) {
        // The per-program editor values are whole numbers in their ranges:
        // a page shows for one of them, a menu lists them, a grid has that
        // many lines.
        const float maximum = static_cast<float>(kGUIValueMaximum[index - kGUISavedParams]);
        const float whole = std::floor(value + 0.5f);
        return whole > 0.0f ? (whole < maximum ? whole : maximum) : 0.0f;
    }
    return value;
}

void PlugEd::setParameter(VstInt32 index, float value)
{
    if (!std::isfinite(value))
        return;
    const float shown = shownValue(index, value);

    if (index == kPhase1 || index == kPhase2 || index == kPhase3) {
        const int32_t graphTag = kGUILFOGraph1 + (index - kPhase1) / (kPhase2 - kPhase1);
        if (const int32_t at = findControl(graphTag, -1); at >= 0)
            if (auto* graph = dynamic_cast<BezierGraph*>(getControl(at)))
                graph->setPhaseOffset(shown * 360.0f - 180.0f);
    } else if (index == kStereoMode) {
        setParameter(kGUIStereoMode, getPlug()->toPlain(kStereoMode, shown));
        if (shown == 0.0f)
            setParameter(kGUIControls, 0.0f);
    } else if (index == kGUIPresetMenu) {
        // A program number; the menu lists only the programs that are not empty.
        const int32_t entry = value >= 0.0f && value < kNumPrograms ? presetMenuEntryOf(static_cast<int32_t>(value)) : -1;
        VGEditor::setParameter(index, static_cast<float>(entry));
        return;
    } else if (index == kGUIPanel) {
        // Anything but the compact layout is the full one.
        panelState = value != 0.0f ? 1 : 0;
    } else if (index == kGUISubdivideX || index == kGUISubdivideY || index == kGUISnap) {
        for (int32_t i = 0; i < getControlCount(); ++i) {
            auto* graph = dynamic_cast<BezierGraph*>(getControl(i));
            if (!graph)
                continue;
            if (index == kGUISubdivideX)
                graph->setSubdivisionsX(static_cast<int32_t>(shown));
            else if (index == kGUISubdivideY)
                graph->setSubdivisionsY(static_cast<int32_t>(shown));
            else
                graph->setSnap(shown != 0.0f);
        }
    }
    VGEditor::setParameter(index, index == kGUIPanel ? static_cast<float>(panelState) : shown);
}

void PlugEd::getParameterDisplay(int32_t index, char* text, bool alternate)
{
    getPlug()->displayCurrentValue(index, text, alternate);
}

void PlugEd::setParameterFromText(int32_t index, const char* text, bool alternate)
{
    if (!text)
        return;
    Plug* plug = getPlug();
    double plain;
    if (alternate && (index == kPitchShift || index == kPitchShift_b)) {
        // Whole cents; the parameter is in percent, 1200 cents being 100 %.
        plain = leadingInteger(text) / 12.0;
    } else {
        char typed[kTypedTextLength + 1];
        std::strncpy(typed, text, kTypedTextLength);
        typed[kTypedTextLength] = '\0';
        double factor = 1.0;
        if (char* k = std::strchr(typed, 'k')) {
            *k = '.';
            factor = 1000.0;
        }
        plain = readNumberText(typed) * factor;
    }
    // "inf" and "nan" read as numbers, and a long digit string overflows.
    if (!std::isfinite(plain) || std::fabs(plain) > 3.0e38)
        return;
    effect->setParameterAutomated(index, plug->toNormalized(index, static_cast<float>(plain)));
}

void PlugEd::programChanged(VstInt32 program)
{
    for (int32_t i = kGUISavedParams; i < kGUIEndOfSavedParams; ++i)
        setParameter(i, effect->getParameter(i));
    if (presetMenu) {
        char name[sizeof(ProgramSlot::name)] = {};
        effect->getProgramName(name);
        presetMenu->setPresetName(name);
        if (presetTree)
            presetMenu->selectNode(presetTree, presetMenuEntryOf(program));
    }
    if (getPlug()->getParameterPlain(kStereoMode) == 0.0f)
        setParameter(kGUIControls, 0.0f);
    if (frame)
        frame->invalid();
}

void PlugEd::applyGlobalSettings()
{
    const GlobalSettings* settings = getGlobalSettings();
    const int sensitivity = settings->getValue("MouseWheel Sensitivity");
    const float step = sensitivity == 0 ? kWheelStep[0] : sensitivity == 1 ? kWheelStep[1] : kWheelStep[2];
    const bool hideMouse = settings->getValue("Hide Mouse") != 0;
    const bool stickyHover = settings->getValue("Sticky Hover") != 0;
    const bool cents = settings->getValue("Pitch values in") == 0;

    for (int32_t i = 0; i < getControlCount(); ++i) {
        CControl* control = getControl(i);
        control->setWheelInc(dynamic_cast<CSlider*>(control) ? step * kSliderWheelScale : step);
        if (auto* mouse = dynamic_cast<nControlMouse*>(control))
            mouse->setHideMouse(hideMouse);
        if (auto* hover = dynamic_cast<nHover*>(control))
            hover->setStickyHover(stickyHover);
        const int32_t tag = getControlTag(i);
        if (tag == kPitchShift || tag == kPitchShift_b) {
            if (auto* text = dynamic_cast<CEQText*>(control)) {
                text->alternateDisplay = cents;
                text->setDirty(true);
            }
        }
    }
    for (int32_t i = 0; i < kNumParams; ++i)
        setParameter(i, effect->getParameter(i));
    if (frame)
        frame->invalid();
}

// ---------------------------------------------------------------------------
// Editor state

void PlugEd::writeEditorState(JSONItem* tree, bool isPreset)
{
    JSONItem* settings = jsonCreateObject();
    if (!settings)
        return;
    if (!isPreset) {
        jsonAddItemToObject(settings, "currentPreset", jsonCreateNumber(effect->getProgram()));
        jsonAddItemToObject(settings, "currentPage", jsonCreateNumber(panelState));
    }
    jsonAddItemToObject(tree, "settings", settings);
}

void PlugEd::readEditorState(JSONItem* tree, bool isPreset)
{
    if (!tree)
        return;
    programChanged(effect->getProgram());
    const JSONItem* settings = jsonGetObjectItem(tree, "settings");
    if (!settings || isPreset)
        return;

    // Only a whole number names a program or a layout; a program number
    // outside the programs would make every later edit write past them.
    auto wholeNumber = [](const JSONItem* item, double& n) {
        if (!item || item->type != kJSONNumber || item->numberValue != std::floor(item->numberValue))
            return false;
        n = item->numberValue;
        return true;
    };
    double n = 0.0;
    if (wholeNumber(jsonGetObjectItem(settings, "currentPreset"), n) && n >= 0.0 && n < kNumPrograms) {
        getPlug()->setCurrentProgramIndex(static_cast<VstInt32>(n));
        setParameter(kGUIPresetMenu, static_cast<float>(n));
    }
    if (wholeNumber(jsonGetObjectItem(settings, "currentPage"), n))
        panelState = n > 0.0 ? 1 : 0;
}
