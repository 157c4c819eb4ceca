// The product editor's life with its window, over a live effect: the two
// layouts and the switch between them, the preset box sliding on the 30 Hz
// idle, a program change reaching every control, the values the controls are
// given (limited, stepped), the global settings, the editor state in the
// effect's saved state, and opening twice.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "LayoutRig.h"
#include "editor/BezierGraph.h"
#include "editor_toolkit/Frame.h"
#include "editor_toolkit/KnobSlider.h"
#include "editor_toolkit/OptionMenus.h"
#include "editor_toolkit/Pages.h"
#include "editor_toolkit/ValueText.h"
#include "framework/GlobalSettings.h"
#include "framework/JSON.h"
#include "framework/ParameterNames.h"
#include "vstcontrols.h"
#include "winhost.h"

using namespace VSTGUI;
using namespace layout_test;

namespace {

// Counts the size events the editor reports to the window that hosts it.
struct SizeEvents : iVSTFrameCallbackInterface {
    int count = 0;
    int32_t frameCallback(int32_t event, int32_t) override
    {
        count += event == 1;
        return 0;
    }
};

std::vector<CControl*> tagged(LayoutRig& rig, int32_t tag)
{
    std::vector<CControl*> out;
    for (int32_t i = rig.editor->findControl(tag, -1); i >= 0; i = rig.editor->findControl(tag, i))
        out.push_back(rig.editor->getControl(i));
    return out;
}

CControl* firstTagged(LayoutRig& rig, int32_t tag)
{
    const std::vector<CControl*> all = tagged(rig, tag);
    return all.empty() ? nullptr : all.front();
}

// The page behind a registry entry (pages are listed through wrappers).
nPage* pageOf(CControl* control)
{
    auto* wrapper = dynamic_cast<iControlWrapper*>(control);
    return wrapper ? dynamic_cast<nPage*>(wrapper->target) : nullptr;
}

// Where a page is now, in its parent's coordinates.
CRect placeOf(nPage* p)
{
    return p->CView::getViewSize();
}

// The page of `tag` with page number `number`.
nPage* page(LayoutRig& rig, int32_t tag, int32_t number)
{
    for (CControl* c : tagged(rig, tag))
        if (nPage* p = pageOf(c); p && p->pageNumber == number)
            return p;
    return nullptr;
}

// A fresh editor window on the virtual clock, which starts at 0.
struct OpenRig : LayoutRig {
    OpenRig()
    {
        w32::useVirtualClock(0);
        editor->open(nullptr);
    }
    // One idle call after the clock moved on `ms`.
    void idleAfter(uint64_t ms)
    {
        w32::advanceClock(ms);
        editor->idle();
    }
};

// The state tree the effect writes, with the editor state's members replaced.
std::string stateWithSettings(Plug& plug, const char* settings)
{
    JSONItem* tree = plug.buildStateJSON(false);
    char* text = jsonPrintCompact(tree);
    jsonDelete(tree);
    std::string s(text);
    std::free(text);
    const size_t at = s.find("\"settings\":");
    EXPECT_NE(at, std::string::npos);
    const size_t end = s.find('}', at);
    return s.substr(0, at) + "\"settings\":" + settings + s.substr(end + 1);
}

TEST(PlugEdLifecycle, TheLayoutSwitchFollowsThePanelOnTheNextIdle)
{
    OpenRig rig;
    SizeEvents events;
    rig.editor->frameCallbackTarget = &events;
    struct Layout {
        int panel;
        int height, background, mainTop, modTop;
    };
    for (const Layout& l : {Layout{1, 675, 300, 132, 355}, Layout{0, 575, 310, 32, 255}}) {
        SCOPED_TRACE(l.panel);
        // The panel button reports to the editor, which sends the value
        // through the effect; it comes back as the panel state.
        CControl* button = nullptr;
        for (CControl* c : tagged(rig, kGUIPanel))
            if (!pageOf(c))
                button = c;
        ASSERT_NE(button, nullptr);
        button->setValue(static_cast<float>(l.panel));
        rig.editor->valueChanged(button);
        EXPECT_EQ(rig.editor->panelState, l.panel);
        const int before = events.count;
        rig.editor->idle();  // the layout check runs on every idle, whatever the tick

        ERect* r = nullptr;
        ASSERT_TRUE(rig.editor->getRect(&r));
        EXPECT_EQ(r->bottom, l.height);
        EXPECT_EQ(r->right, 776);
        EXPECT_EQ(rig.frame()->getHeight(), l.height);
        EXPECT_EQ(events.count, before + 1);
        EXPECT_EQ(imageIdOf(rig.rootPage()->getBackground()), l.background);
        EXPECT_EQ(placeOf(pageOf(firstTagged(rig, kGUIMainSection))).top, l.mainTop);
        EXPECT_EQ(placeOf(pageOf(firstTagged(rig, kGUIModSection))).top, l.modTop);
        EXPECT_EQ(page(rig, kGUIPanel, 1)->isVisible(), l.panel == 1) << "the panel row";
        EXPECT_EQ(button->getValue(), static_cast<float>(l.panel));

        rig.editor->idle();
        EXPECT_EQ(events.count, before + 1) << "a layout already applied is not laid out again";
    }
    rig.editor->frameCallbackTarget = nullptr;
}

TEST(PlugEdLifecycle, ThePresetBoxSlidesInThreeStepsOnTheThirtyHertzTick)
{
    OpenRig rig;
    CControl* toggle = firstTagged(rig, kGUIPresetPage);
    nPage* box = pageOf(firstTagged(rig, kGUIPresetBox));
    ASSERT_NE(toggle, nullptr);
    ASSERT_NE(box, nullptr);
    auto top = [&] { return static_cast<int>(placeOf(box).top); };
    EXPECT_EQ(top(), -5);

    struct Slide {
        float press;
        std::vector<int> steps;
    };
    // Shown, then hidden again: 10 pixels a tick.
    for (const Slide& s : {Slide{1.0f, {5, 15, 25, 25}}, Slide{0.0f, {15, 5, -5, -5}}}) {
        toggle->setValue(s.press);
        rig.editor->valueChanged(toggle);
        for (int expected : s.steps) {
            rig.idleAfter(34);  // a new 1/30-second tick
            EXPECT_EQ(top(), expected);
            EXPECT_EQ(placeOf(box).left, 225) << "centred: (776 - 325) / 2";
            // More idle calls within the same tick move nothing.
            rig.idleAfter(1);
            rig.editor->idle();
            EXPECT_EQ(top(), expected);
        }
    }
    EXPECT_FALSE(rig.editor->presetBoxShown);
}

TEST(PlugEdLifecycle, AProgramChangeReachesEveryControl)
{
    OpenRig rig;
    Plug& plug = *rig.plug;
    // Program 7 holds a value of its own in every parameter and GUI value.
    const int program = 7;
    for (int i = 0; i < kNumParams; ++i)
        plug.programs[program].values[i] = static_cast<float>((i * 37) % 101) / 100.0f;
    const float gui[8] = {2, 3, 4, 1, 0, 2, 8, 1};
    for (int n = 0; n < 8; ++n)
        plug.programGUIData[program].guiValues[n] = gui[n];
    plug.setProgram(program);

    int checked = 0;
    for (int32_t i = 0; i < rig.editor->getControlCount(); ++i) {
        CControl* c = rig.editor->getControl(i);
        const int32_t tag = rig.editor->getControlTag(i);
        float expected;
        if (tag >= 0 && tag < kNumParams) {
            const float v = plug.getParameter(tag);
            expected = PlugEd::selectorFactor(tag) != 0.0f ? plug.getParameterPlain(tag)
                       : plug.getParameterSteps(tag) > 0   ? plug.toNormalized(tag, plug.getParameterPlain(tag))
                                                           : v;
        } else if (tag >= kGUISavedParams && tag < kGUIEndOfSavedParams) {
            expected = gui[tag - kGUISavedParams];
        } else {
            continue;
        }
        if (tag == kGUIControls && plug.getParameterPlain(kStereoMode) == 0.0f)
            expected = 0.0f;  // Stereo shows the first engine's page
        EXPECT_FLOAT_EQ(c->getValue(), expected) << parameterNameOf(tag) << " (control " << i << ")";
        ++checked;
    }
    EXPECT_GT(checked, 200);
}

// Values outside what a control can show, as a chunk may store them: the
// controls and graphs get the value the effect plays.
TEST(PlugEdLifecycle, StoredValuesReachTheControlsLimitedAndStepped)
{
    OpenRig rig;
    struct Case {
        int32_t tag;
        float stored;
        float shown;  // by every control of the tag
    };
    const Case cases[] = {
        {kWetDry, 1.5f, 1.0f},        // normalised values stay in 0..1
        {kFreq, -0.25f, 0.0f},
        {kMode, 1.5f, 9.0f},          // a selector shows its entry: the last
        {kFiltType, 0.3f, 2.0f},      // 0.3 of nine entries is the third
        {kDelaySynch, 0.7f, 0.0f},    // an on/off switch is off below 1
        {kGUIControls, 0.7f, 1.0f},   // engine pages show for a whole number
        {kGUIModShow, 9.0f, 3.0f},    // the last modulation page
        {kGUISubdivideX, -1.0f, 0.0f},
        {kGUISubdivideY, 40.0f, 15.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(parameterNameOf(c.tag));
        rig.editor->setParameter(c.tag, c.stored);
        const std::vector<CControl*> controls = tagged(rig, c.tag);
        ASSERT_FALSE(controls.empty());
        for (CControl* control : controls)
            EXPECT_EQ(control->getValue(), c.shown);
    }
    // The two delay pages of the first engine: exactly one of them shows.
    EXPECT_TRUE(page(rig, kDelaySynch, 0)->isVisible());
    EXPECT_FALSE(page(rig, kDelaySynch, 1)->isVisible());

    auto* graph = dynamic_cast<BezierGraph*>(firstTagged(rig, kGUILFOGraph1));
    ASSERT_NE(graph, nullptr);
    EXPECT_EQ(graph->subdivisionsX, 0);
    EXPECT_EQ(graph->subdivisionsY, 15);
    rig.editor->setParameter(kPhase1, -3.0f);
    EXPECT_EQ(graph->phaseOffset, -180.0f);
    rig.editor->setParameter(kPhase1, 0.75f);
    EXPECT_EQ(graph->phaseOffset, 90.0f);
}

TEST(PlugEdLifecycle, GlobalSettingsReachTheControls)
{
    OpenRig rig;
    GlobalSettings* settings = getGlobalSettings();
    struct Case {
        int wheel;
        float step;
        int pitchUnit;  // 0 cents, 1 percent
    };
    for (const Case& c : {Case{2, 0.1f, 1}, Case{0, 4.0f, 0}, Case{1, 1.0f, 1}}) {
        SCOPED_TRACE(c.wheel);
        settings->setValue("MouseWheel Sensitivity", c.wheel);
        settings->setValue("Pitch values in", c.pitchUnit);
        rig.plug->applyGlobalSettings();
        int sliders = 0;
        for (CControl* control : rig.editor->controls) {
            if (dynamic_cast<CSlider*>(control)) {
                ++sliders;
                EXPECT_FLOAT_EQ(control->getWheelInc(), c.step * 0.01f);
            } else {
                EXPECT_FLOAT_EQ(control->getWheelInc(), c.step);
            }
        }
        EXPECT_EQ(sliders, 3);
        for (int32_t tag : {kPitchShift, kPitchShift_b}) {
            for (CControl* control : tagged(rig, tag)) {
                if (auto* text = dynamic_cast<CEQText*>(control)) {
                    EXPECT_EQ(text->alternateDisplay, c.pitchUnit == 0);
                }
            }
        }
    }
}

TEST(PlugEdLifecycle, TheEditorStateTravelsInABankAndNotInAPreset)
{
    LayoutRig rig;
    Plug& plug = *rig.plug;
    plug.setProgram(5);
    rig.editor->setParameter(kGUIPanel, 1.0f);  // closed: only the state changes

    auto settingsText = [&](bool isPreset) {
        JSONItem* tree = plug.buildStateJSON(isPreset);
        char* text = jsonPrintCompact(jsonGetObjectItem(tree, "settings"));
        std::string s(text ? text : "");
        std::free(text);
        jsonDelete(tree);
        return s;
    };
    EXPECT_EQ(settingsText(false), "{\"currentPreset\":5,\"currentPage\":1}");
    EXPECT_EQ(settingsText(true), "{}");

    // Read back into an editor in another state, as a project loads; a
    // value that names no program or layout is ignored.
    struct Case {
        const char* settings;
        int program;
        int panel;
    };
    const Case cases[] = {
        {"{\"currentPreset\":12,\"currentPage\":1}", 12, 1},
        {"{\"CURRENTPRESET\":3,\"currentpage\":0}", 3, 0},     // names in any case
        {"{\"currentPreset\":64,\"currentPage\":2}", 0, 1},    // no program 64; any other page is full
        {"{\"currentPreset\":-1,\"currentPage\":-3}", 0, 0},
        {"{\"currentPreset\":2.5,\"currentPage\":\"1\"}", 0, 0},
        {"{}", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.settings);
        plug.setProgram(0);
        rig.editor->panelState = 0;
        const std::string text = stateWithSettings(plug, c.settings);
        jsonDelete(plug.applyStateJSON(text.c_str(), false));
        EXPECT_EQ(plug.getProgram(), c.program);
        EXPECT_EQ(rig.editor->panelState, c.panel);
    }

    // A preset's state changes neither.
    plug.setProgram(4);
    rig.editor->panelState = 1;
    JSONItem* preset = plug.buildStateJSON(true);
    jsonAddItemToObject(jsonGetObjectItem(preset, "settings"), "currentPreset", jsonCreateNumber(9));
    jsonAddItemToObject(jsonGetObjectItem(preset, "settings"), "currentPage", jsonCreateNumber(0));
    char* presetText = jsonPrintCompact(preset);
    jsonDelete(preset);
    jsonDelete(plug.applyStateJSON(presetText, true));
    std::free(presetText);
    EXPECT_EQ(plug.getProgram(), 4);
    EXPECT_EQ(rig.editor->panelState, 1);
}

TEST(PlugEdLifecycle, ALayoutChosenWhileClosedIsTheOneThatOpens)
{
    LayoutRig rig;
    const std::string text = stateWithSettings(*rig.plug, "{\"currentPreset\":0,\"currentPage\":1}");
    jsonDelete(rig.plug->applyStateJSON(text.c_str(), false));
    rig.editor->open(nullptr);
    EXPECT_EQ(rig.frame()->getHeight(), 675);
    EXPECT_TRUE(page(rig, kGUIPanel, 1)->isVisible());
}

TEST(PlugEdLifecycle, OpeningAgainRebuildsAndKeepsTheSetupPageAndThePresetBox)
{
    OpenRig rig;
    const int32_t controls = rig.editor->getControlCount();
    ASSERT_NE(rig.editor->presetMenu, nullptr);

    for (int32_t tag : {kGUISetup, kGUIPresetPage}) {
        CControl* button = firstTagged(rig, tag);
        button->setValue(1.0f);
        rig.editor->valueChanged(button);
        if (dynamic_cast<CKickButton*>(button)) {
            button->setValue(0.0f);  // a kick button's release does nothing
            rig.editor->valueChanged(button);
        }
    }
    for (int tick = 0; tick < 4; ++tick)
        rig.idleAfter(34);
    ASSERT_TRUE(rig.editor->setupShown);
    ASSERT_EQ(rig.editor->presetBoxY, 25);

    rig.editor->open(nullptr);
    EXPECT_EQ(rig.editor->getControlCount(), controls) << "one view tree, not two";
    EXPECT_NE(rig.editor->presetMenu, nullptr) << "the new tree's preset menu";
    EXPECT_TRUE(page(rig, kGUISetup, 1)->isVisible());
    EXPECT_EQ(placeOf(pageOf(firstTagged(rig, kGUIPresetBox))).top, 25);
    EXPECT_EQ(firstTagged(rig, kGUIPresetPage)->getValue(), 1.0f);

    // One press on each hides them again.
    CControl* setup = firstTagged(rig, kGUISetup);
    setup->setValue(1.0f);
    rig.editor->valueChanged(setup);
    EXPECT_FALSE(page(rig, kGUISetup, 1)->isVisible());
}

// The effect deletes its editor when it goes; a window still open then is
// closed and freed with it (LeakSanitizer sees what would be left).
TEST(PlugEdLifecycle, AnEffectDeletedWithItsWindowOpenFreesTheWindow)
{
    auto plug = std::make_unique<Plug>(nullptr);
    auto* editor = new PlugEd(plug.get());
    editor->open(nullptr);
    ASSERT_NE(editor->getFrame(), nullptr);
    EXPECT_EQ(plug->getEditor(), editor);
    plug.reset();
}

TEST(PlugEdLifecycle, TypedValues)
{
    LayoutRig rig;
    Plug& plug = *rig.plug;
    struct Case {
        int32_t tag;
        const char* text;
        bool alternate;
        float plain;  // NAN: nothing changes
    };
    const Case cases[] = {
        {kFreq, "2k5", false, 2500.0f},   {kFreq, "1.5k", false, 1500.0f}, {kFreq, "440", false, 440.0f},
        {kFreq, "2 kHz", false, 2000.0f}, {kPitchShift, "+2400", true, 200.0f},
        {kPitchShift, "-600", true, -50.0f}, {kPitchShift_b, "700", true, 700.0f / 12.0f},
        {kFreq, "inf", false, NAN},       {kFreq, "nan", false, NAN},
        {kFreq, "1e999", false, NAN},     {kPitchShift, "99999999999999999999999", true, 200.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        plug.setParameter(c.tag, 0.25f);
        const float before = plug.getParameterPlain(c.tag);
        rig.editor->setParameterFromText(c.tag, c.text, c.alternate);
        if (std::isnan(c.plain))
            EXPECT_EQ(plug.getParameterPlain(c.tag), before);
        else
            EXPECT_NEAR(plug.getParameterPlain(c.tag), c.plain, std::fabs(c.plain) * 1e-4f);
    }
}

}  // namespace
