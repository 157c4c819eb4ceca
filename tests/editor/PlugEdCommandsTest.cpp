// The editor's commands as a user drives them: clicks, drags, wheel turns and
// typed text delivered to the editor's frame, menu choices through the
// toolkit's scriptable popup, over the real layout and a live effect whose
// host records what it is told. Each case checks what the effect then holds,
// what the host saw and what the controls show back.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "LayoutRig.h"
#include "dsp/LFOShape.h"
#include "editor/BezierGraph.h"
#include "editor/SetupWindow.h"
#include "editor_toolkit/Buttons.h"
#include "editor_toolkit/KnobSlider.h"
#include "editor_toolkit/OptionMenus.h"
#include "editor_toolkit/Pages.h"
#include "editor_toolkit/ValueText.h"
#include "framework/GlobalSettings.h"
#include "framework/ParameterNames.h"
#include "support/FakeHost.h"
#include "vstcontrols.h"
#include "winhost.h"

using namespace VSTGUI;
using namespace layout_test;

namespace {

// The editor opened in its window-less frame, with the user's input sent to
// the frame as the system would deliver it.
struct UserRig : LayoutRig {
    FakeHost host;  // before the effect: it answers the effect's calls

    UserRig() : LayoutRig(&FakeHost::callback)
    {
        w32::useVirtualClock(0);
        editor->open(nullptr);
    }
    ~UserRig()
    {
        setPopupHandler(nullptr);
        setTextEditHandler(nullptr);
    }

    // --- finding what the user sees -------------------------------------------
    /// True when the view and every container above it are shown.
    static bool shown(CView* v)
    {
        for (; v; v = v->getParentView())
            if (!v->isVisible())
                return false;
        return true;
    }
    /// The view's rectangle in frame coordinates.
    static CRect onScreen(CView* v)
    {
        CPoint origin(0, 0);
        if (CView* parent = v->getParentView())
            parent->localToFrame(origin);
        CRect r(v->getViewSize());
        r.offset(origin.h, origin.v);
        return r;
    }
    /// The shown view of type T with `tag` for which `also` holds; null when
    /// there is none.
    template <typename T>
    T* shownView(int32_t tag, const std::function<bool(T*)>& also = nullptr)
    {
        for (const BuiltView& b : walkViews(frame())) {
            auto* v = dynamic_cast<T*>(b.view);
            if (v && b.tag == tag && shown(b.view) && (!also || also(v)))
                return v;
        }
        return nullptr;
    }
    /// The same, which the case needs on screen.
    template <typename T>
    T* find(int32_t tag, const std::function<bool(T*)>& also = nullptr)
    {
        T* v = shownView<T>(tag, also);
        if (!v)
            ADD_FAILURE() << "no shown view of that kind with tag " << tag;
        return v;
    }
    nHover* selector(int32_t tag, int value)
    {
        return find<nHover>(tag, [&](nHover* h) { return h->selectValue == static_cast<float>(value); });
    }

    // --- the user's input ------------------------------------------------------
    /// Press and release at a frame point; a double click is a press with
    /// kDoubleClick.
    void clickAt(CPoint p, long buttons = kLButton)
    {
        CFrame* f = frame();
        f->onMouseMoved(p, 0);
        f->onMouseDown(p, buttons);
        f->onMouseUp(p, buttons & ~kDoubleClick);
        idle();
    }
    void click(CView* v, long buttons = kLButton)
    {
        ASSERT_NE(v, nullptr);
        const CRect r = onScreen(v);
        clickAt(CPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2), buttons);
    }
    /// Press at `from`, move by (dx, dy) in steps of one pixel, release.
    void drag(CPoint from, int dx, int dy, long buttons = kLButton)
    {
        CFrame* f = frame();
        CPoint p = from;
        f->onMouseMoved(p, 0);
        f->onMouseDown(p, buttons);
        const int steps = std::max(std::abs(dx), std::abs(dy));
        for (int i = 1; i <= steps; ++i) {
            p = CPoint(from.h + dx * i / steps, from.v + dy * i / steps);
            f->onMouseMoved(p, buttons);
        }
        f->onMouseUp(p, buttons);
        idle();
    }
    /// Clicks a menu, whose popup picks `entry` (separators counted).
    void choose(COptionMenu* menu, long entry)
    {
        ASSERT_NE(menu, nullptr);
        bool asked = false;
        setPopupHandler([&](COptionMenu& m) {
            asked = true;
            return PopupChoice{&m, entry};
        });
        click(menu);
        setPopupHandler(nullptr);
        EXPECT_TRUE(asked) << "the click opened no popup";
    }
    /// Opens a text field by clicking `v` with `buttons`, types `text` over
    /// what it holds and presses Return.
    void typeInto(CView* v, long buttons, const std::string& text)
    {
        bool opened = false;
        setTextEditHandler([&](CTextEdit&, std::string& typed) {
            opened = true;
            typed = text;
            return TextEditAction::commit;
        });
        click(v, buttons);
        setTextEditHandler(nullptr);
        EXPECT_TRUE(opened) << "the click opened no text field";
    }
    void idle()
    {
        w32::advanceClock(34);
        editor->idle();
    }

    /// Shows the full layout with the panel row.
    void showPanel()
    {
        click(find<CMovieButton3>(kGUIPanel));
        ASSERT_EQ(frame()->getHeight(), 675);
    }
    /// Stereo mode L+R (which shows the engine selector), then engine page
    /// `engine` (0 or 1).
    void showEngine(int engine)
    {
        choose(find<SOptionMenu>(kGUIStereoMode), 1);
        click(selector(kGUIControls, engine));
    }

    /// The values the host was told, parameter by parameter, since `clear`.
    std::vector<FakeHost::Request> automation() const { return host.requestsOf(audioMasterAutomate); }
};

const float kThird = 1.0f / 3.0f;

TEST(PlugEdCommands, EverySelectorStoresItsEntryScaledAndShowsItBack)
{
    UserRig rig;
    rig.showPanel();
    struct Selector {
        int32_t tag;
        int entries;
        float factor;
        std::function<void(UserRig&)> show;  // what the user does to see the menu
    };
    auto engine2 = [](UserRig& r) { r.showEngine(1); };
    auto modPage = [](int j) { return [j](UserRig& r) { r.click(r.selector(kGUIModShow, j)); }; };
    auto noteMenu = [](int32_t synch) {
        return [synch](UserRig& r) {
            if (r.plug->getParameterPlain(synch) == 0.0f)
                r.click(r.find<CMovieButton3>(synch));
        };
    };
    const Selector selectors[] = {
        {kMode, 10, 1.0f / 9.0f, nullptr},
        {kDelayMode, 3, 0.5f, nullptr},
        {kFiltType, 9, 0.125f, nullptr},
        {kDelaySynchTime, 14, 1.0f / 14.0f, noteMenu(kDelaySynch)},
        {kTopology, 4, kThird, nullptr},
        {kGainPoint, 5, 0.25f, nullptr},
        {kSequenceRate, 7, 1.0f / 6.0f, nullptr},
        {kSequenceRateDot, 3, 0.5f, nullptr},
        {kSync1, 11, 0.1f, modPage(0)},
        {kTrip1, 3, 0.5f, modPage(0)},
        {kSync2, 11, 0.1f, modPage(1)},
        {kTrip2, 3, 0.5f, modPage(1)},
        {kSync3, 11, 0.1f, modPage(2)},
        {kTrip3, 3, 0.5f, modPage(2)},
        {kEnvSource, 3, 0.5f, modPage(3)},
        {kMode_b, 10, 1.0f / 9.0f, engine2},
        {kDelayMode_b, 3, 0.5f, engine2},
        {kFiltType_b, 9, 0.125f, engine2},
        {kDelaySynchTime_b, 14, 1.0f / 14.0f, [](UserRig& r) { r.showEngine(1); r.click(r.find<CMovieButton3>(kDelaySynch_b)); }},
    };
    for (const Selector& s : selectors) {
        SCOPED_TRACE(s.tag);
        if (s.show)
            s.show(rig);
        auto* menu = rig.find<COptionMenu>(s.tag);
        ASSERT_NE(menu, nullptr);
        ASSERT_EQ(menu->getNbEntries(), s.entries);
        // Every entry, the last first, so that each choice is a change.
        for (int i = s.entries - 1; i >= 0; --i) {
            SCOPED_TRACE(i);
            rig.host.clear();
            rig.choose(menu, i);
            const std::vector<FakeHost::Request> sent = rig.automation();
            ASSERT_EQ(sent.size(), 1u);
            EXPECT_EQ(sent[0].index, s.tag);
            EXPECT_EQ(sent[0].opt, static_cast<float>(i) * s.factor);
            EXPECT_EQ(rig.plug->getParameter(s.tag), static_cast<float>(i) * s.factor);
            EXPECT_EQ(rig.plug->getParameterPlain(s.tag), static_cast<float>(i)) << "the entry is the plain value";
            EXPECT_EQ(menu->getCurrentIndex(true), i) << "the menu shows the stored entry";
        }
    }
}

TEST(PlugEdCommands, TheStereoMenuSwitchesTheEngineSelectorAndStereoShowsTheFirstEngine)
{
    UserRig rig;
    auto* menu = rig.find<SOptionMenu>(kGUIStereoMode);
    struct Step {
        int entry;
        float stored;
    };
    for (const Step& s : {Step{2, 1.0f}, Step{1, 0.5f}, Step{0, 0.0f}}) {
        SCOPED_TRACE(s.entry);
        rig.choose(menu, s.entry);
        EXPECT_EQ(rig.plug->getParameter(kStereoMode), s.stored);
        EXPECT_EQ(menu->getCurrentIndex(true), s.entry);
        for (int page = 0; page < 3; ++page) {
            bool visible = false;
            for (const BuiltView& b : walkViews(rig.frame()))
                if (b.tag == kGUIStereoMode && b.page == page)
                    visible = b.view->isVisible();
            EXPECT_EQ(visible, page == s.entry) << "engine selector page " << page;
        }
        if (s.entry == 1)
            rig.click(rig.selector(kGUIControls, 1));  // the second engine's page
    }
    // Back in Stereo the first engine's page is on screen, though the
    // program keeps the second one chosen.
    EXPECT_EQ(rig.plug->getParameter(kGUIControls), 1.0f);
    EXPECT_NE(rig.find<SOptionMenuHover>(kMode), nullptr);
}

TEST(PlugEdCommands, FlatResetsOnlyTheEngineShown)
{
    for (int engine : {0, 1}) {
        SCOPED_TRACE(engine);
        UserRig rig;
        Plug& plug = *rig.plug;
        const int32_t synch[2] = {kDelaySynch, kDelaySynch_b};
        auto setAll = [&] {
            for (int32_t i = kPitchShift; i <= kPitchLock_b; ++i)
                plug.setParameter(i, 0.3f);
            for (int32_t i : synch)
                plug.setParameter(i, 1.0f);
        };
        setAll();
        rig.showEngine(engine);
        rig.host.clear();
        rig.click(rig.find<CKickButton>(kGUIFlat));

        const int32_t shift = engine * 49;
        const float flat[12] = {0.5f, 1, 0, 0.5f, 0.5f, 1, 0.5f, 0, 0, 0, 1, 1};
        for (int32_t i = kPitchShift; i <= kPitchLock_b; ++i) {
            const bool reset = i - shift >= kPitchShift && i - shift <= kPitchLock;
            const int32_t own = i - (reset ? shift : 0);
            const float expected = !reset ? 0.3f : own <= kOutMix ? flat[own - kPitchShift] : own < kPitchLock ? 0.5f : 0.0f;
            EXPECT_EQ(plug.getParameter(i), expected) << "parameter " << i;
        }
        EXPECT_EQ(plug.getParameter(synch[engine]), 0.0f);
        EXPECT_EQ(plug.getParameter(synch[1 - engine]), 1.0f);
        // One automated value per parameter reset (the press acts, the
        // release does not), in the order of the flat table.
        const std::vector<FakeHost::Request> sent = rig.automation();
        ASSERT_EQ(sent.size(), 50u);
        EXPECT_EQ(sent.front().index, kPitchShift + shift);
        EXPECT_EQ(sent[48].index, kPitchLock + shift);
        EXPECT_EQ(sent.back().index, synch[engine]);
    }
}

TEST(PlugEdCommands, CopyToTheSecondEngineAndBack)
{
    UserRig rig;
    Plug& plug = *rig.plug;
    auto settings = [&](int32_t first, float base) {
        for (int32_t i = 0; i < 49; ++i)
            plug.setParameter(first + i, base + 0.01f * i);
    };
    settings(kPitchShift, 0.1f);
    settings(kPitchShift_b, 0.4f);
    plug.setParameter(kDelaySynch, 1.0f);
    plug.setParameter(kDelaySynchTime, 5.0f / 14.0f);
    plug.setParameter(kDelaySynch_b, 0.0f);
    plug.setParameter(kDelaySynchTime_b, 0.0f);

    rig.showEngine(0);
    rig.host.clear();
    rig.click(rig.find<CKickButton>(kGUICopyToSecond));
    for (int32_t i = kPitchShift; i <= kPitchLock; ++i)
        EXPECT_EQ(plug.getParameter(i + 49), plug.getParameter(i)) << "parameter " << i;
    EXPECT_EQ(plug.getParameter(kDelaySynch_b), 1.0f);
    EXPECT_EQ(plug.getParameter(kDelaySynchTime_b), 5.0f / 14.0f);
    EXPECT_EQ(rig.automation().size(), 51u) << "every copied value automated, once per click";

    // Changed on the first engine, then copied back from the second.
    settings(kPitchShift, 0.7f);
    plug.setParameter(kDelaySynch, 0.0f);
    rig.click(rig.selector(kGUIControls, 1));
    rig.click(rig.find<CKickButton>(kGUICopyToFirst));
    for (int32_t i = kPitchShift; i <= kPitchLock; ++i)
        EXPECT_EQ(plug.getParameter(i), plug.getParameter(i + 49)) << "parameter " << i;
    EXPECT_NEAR(plug.getParameter(kPitchShift), 0.1f, 1e-6f);
    EXPECT_EQ(plug.getParameter(kDelaySynch), 1.0f);
    EXPECT_EQ(plug.getParameter(kDelaySynchTime), 5.0f / 14.0f);
}

TEST(PlugEdCommands, TypedNoteValuesForTheDelay)
{
    UserRig rig;
    Plug& plug = *rig.plug;
    rig.click(rig.find<CMovieButton3>(kDelaySynch));
    ASSERT_EQ(plug.getParameterPlain(kDelaySynch), 1.0f) << "the note menu shows instead of the delay text";
    auto* menu = rig.find<dMenu>(kDelaySynchTime);
    struct Case {
        const char* text;
        int entry;  // -1: nothing changes
    };
    const Case cases[] = {
        {"1/2", 0},    {"1/2t", 1},  {"1/4.", 2},  {"1/4", 3},   {"1/8t", 7},   {"1/16.", 8}, {"1/32t", 13},
        {"1/64", 13},  {"1/3", 0},   {"1/2.", 0},  {"1/", 0},    {"1/0t", 0},   {"2/4", -1},  {"abc", -1},
        {"", -1},      {"1/99999999999999999999999999999999999999999999", 13},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        plug.setParameterAutomated(kDelaySynchTime, 6.0f / 14.0f);
        rig.host.clear();
        rig.typeInto(menu, kRButton, c.text);
        const int expected = c.entry < 0 ? 6 : c.entry;
        EXPECT_EQ(plug.getParameterPlain(kDelaySynchTime), static_cast<float>(expected));
        EXPECT_EQ(rig.automation().size(), c.entry < 0 ? 0u : 1u);
        EXPECT_EQ(menu->getCurrentIndex(true), expected) << "the menu shows the typed note";
    }
}

TEST(PlugEdCommands, TypedRatesForTheLFOs)
{
    UserRig rig;
    Plug& plug = *rig.plug;
    struct Case {
        const char* text;
        int entry;   // -1: nothing changes
        float trip;  // kTrip: 0 none, 0.5 dotted, 1 triplet
    };
    const Case cases[] = {
        {"1", 4, 0},    {"4", 2, 0},        {"3", 3, 0},      {"16", 0, 0},    {"32", 0, 0},
        {"1/8", 7, 0},  {"1/16t", 8, 1},    {"1/64.", 10, 0.5f}, {"1.", 4, 0.5f}, {"x", 10, 0},
        {"1/0", 0, 0},  {"1/", 0, 0},       {"0/0", -1, 0},   {"0/0t", -1, 0},
        {"123456789012345678901234567890/1", 0, 0}, {"1/123456789012345678901234567890", 10, 0},
    };
    for (int lfo = 0; lfo < 3; ++lfo) {
        rig.click(rig.selector(kGUIModShow, lfo));
        const int32_t sync = kSync1 + 5 * lfo, trip = kTrip1 + 5 * lfo;
        auto* menu = rig.find<dMenu>(sync);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::to_string(lfo) + " " + c.text);
            plug.setParameterAutomated(sync, 0.5f);
            plug.setParameterAutomated(trip, 0.5f);
            rig.typeInto(menu, kRButton, c.text);
            EXPECT_EQ(plug.getParameterPlain(sync), c.entry < 0 ? 5.0f : static_cast<float>(c.entry));
            EXPECT_EQ(plug.getParameter(trip), c.entry < 0 ? 0.5f : c.trip);
            if (c.entry >= 0) {
                EXPECT_EQ(menu->getCurrentIndex(true), c.entry);
            }
        }
    }
}

TEST(PlugEdCommands, TypedValuesOnTheTexts)
{
    UserRig rig;
    Plug& plug = *rig.plug;
    // The pitch texts show cents by default; with pitch lock on, semitones.
    auto centsText = [](UserRig& r) { return r.find<CEQText>(kPitchShift, [](CEQText* t) { return !t->noteDisplay; }); };
    auto noteText = [](UserRig& r) {
        if (r.plug->getParameterPlain(kPitchLock) == 0.0f)
            r.click(r.find<CMovieButton3>(kPitchLock));
        return r.find<CEQText>(kPitchShift, [](CEQText* t) { return t->noteDisplay; });
    };
    auto plainText = [](int32_t tag) { return [tag](UserRig& r) { return r.find<CEQText>(tag); }; };
    struct Case {
        std::function<CEQText*(UserRig&)> text;
        int32_t tag;
        const char* typed;
        float plain;  // NAN: nothing changes
        const char* shown;
    };
    const Case cases[] = {
        {centsText, kPitchShift, "700", 700.0f / 12.0f, "+700"},
        {centsText, kPitchShift, "-1250", -1250.0f / 12.0f, "-1250"},
        {plainText(kFreq), kFreq, "1.5k", 1500.0f, nullptr},
        {plainText(kFreq), kFreq, "nan", NAN, nullptr},
        {plainText(kFreq), kFreq, "0x1p9999", NAN, nullptr},
        {noteText, kPitchShift, "+7", 700.0f / 12.0f, "+7"},
        {noteText, kPitchShift, "-12", -100.0f, "-12"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        CEQText* text = c.text(rig);
        ASSERT_NE(text, nullptr);
        plug.setParameterAutomated(c.tag, 0.25f);
        const float before = plug.getParameterPlain(c.tag);
        rig.typeInto(text, kLButton | kDoubleClick, c.typed);
        if (std::isnan(c.plain)) {
            EXPECT_EQ(plug.getParameterPlain(c.tag), before);
            continue;
        }
        EXPECT_NEAR(plug.getParameterPlain(c.tag), c.plain, std::fabs(c.plain) * 1e-5f);
        if (c.shown) {
            EXPECT_STREQ(text->getText(), c.shown);
        }
    }
    // 7 semitones are 7/24 of the engine's two octaves.
    rig.typeInto(noteText(rig), kLButton | kDoubleClick, "7");
    EXPECT_NEAR(plug.getParameterPlain(kPitchShift) / 200.0f, 7.0f / 24.0f, 1e-6f);
}

TEST(PlugEdCommands, ShapeMenuPresetsAndTheDrawnShape)
{
    UserRig rig;
    Plug& plug = *rig.plug;
    struct Preset {
        int kind;
        const char* text;
    };
    const Preset presets[] = {
        {0, "0,0,0.5,0,0.2,0,0.3,0,0.5,0,0.5,1,0.5,0.2,0.5,0.8,0.5,1,1,1,0.7,1,0.8,1"},
        {1, "0,1,0.5,0,0.1,0.8,0.4,0.2,0.5,0,1,1,0.6,0.2,0.9,0.8"},
        {2, "0,0,1,1,0.3,0.3,0.7,0.7"},
        {3, "0,1,1,0,0.3,0.7,0.7,0.3"},
        {4, "0,0.5,0.5,0.5,0.2,0.0,0.3,0,0.5,0.5,1,0.5,0.7,1,0.8,1"},
    };
    for (int lfo = 0; lfo < 3; ++lfo) {
        rig.click(rig.selector(kGUIModShow, lfo));
        auto* menu = rig.find<nMenu>(kGUILFOShape1 + lfo);
        auto* graph = rig.find<BezierGraph>(kGUILFOGraph1 + lfo);
        ASSERT_NE(menu, nullptr);
        ASSERT_NE(graph, nullptr);
        LFOShape& shape = *plug.getLFOShape(lfo);
        for (const Preset& p : presets) {
            SCOPED_TRACE(std::to_string(lfo) + " kind " + std::to_string(p.kind));
            rig.host.clear();
            rig.choose(menu, p.kind);
            LFOShape expected;
            expected.parse(p.text);
            EXPECT_EQ(shape.toText(), expected.toText());
            EXPECT_EQ(graph->getShapeText(), expected.toText());
            EXPECT_EQ(plug.getParameter(kGUILFOShape1 + lfo), static_cast<float>(p.kind));
            EXPECT_TRUE(rig.automation().empty()) << "the kind is no host parameter";
        }
        // "Random" twice: two new shapes. "Custom": nothing but the kind.
        const std::string before = shape.toText();
        rig.choose(menu, 5);
        const std::string first = shape.toText();
        rig.choose(menu, 5);
        EXPECT_NE(first, before);
        EXPECT_NE(shape.toText(), first);
        const std::string random = shape.toText();
        rig.choose(menu, 8);
        EXPECT_EQ(shape.toText(), random);
        EXPECT_EQ(plug.getParameter(kGUILFOShape1 + lfo), 8.0f);

        // A shape edited in the graph becomes the drawn kind, with no automation.
        rig.choose(menu, 2);
        rig.host.clear();
        const CRect g = UserRig::onScreen(graph);
        rig.clickAt(CPoint(g.left + 218, g.top + 138), kLButton | kDoubleClick);
        EXPECT_EQ(shape.segmentCount, 2) << "an anchor inserted on the straight line";
        EXPECT_EQ(plug.getParameter(kGUILFOShape1 + lfo), 8.0f);
        EXPECT_EQ(menu->getCurrentIndex(true), 8) << "the menu shows Custom";
        EXPECT_TRUE(rig.automation().empty());
    }
}

TEST(PlugEdCommands, GridSettingsReachEveryGraphAndThePageSelectorStoresItsPage)
{
    UserRig rig;
    Plug& plug = *rig.plug;
    rig.choose(rig.find<nMenu>(kGUISubdivideX), 3);
    rig.choose(rig.find<nMenu>(kGUISubdivideY), 15);
    rig.choose(rig.find<nMenu>(kGUISnap), 1);
    EXPECT_EQ(plug.getParameter(kGUISubdivideX), 3.0f);
    EXPECT_EQ(plug.getParameter(kGUISubdivideY), 15.0f);
    EXPECT_EQ(plug.getParameter(kGUISnap), 1.0f);
    for (int lfo = 0; lfo < 3; ++lfo) {
        rig.click(rig.selector(kGUIModShow, lfo));
        auto* graph = rig.find<BezierGraph>(kGUILFOGraph1 + lfo);
        ASSERT_NE(graph, nullptr);
        EXPECT_EQ(graph->subdivisionsX, 3);
        EXPECT_EQ(graph->subdivisionsY, 15);
        EXPECT_TRUE(graph->snap);
        EXPECT_EQ(plug.getParameter(kGUIModShow), static_cast<float>(lfo));
    }
    // The envelope page; the selector's value is also sent as automation.
    rig.host.clear();
    rig.click(rig.selector(kGUIModShow, 3));
    EXPECT_EQ(plug.getParameter(kGUIModShow), 3.0f);
    EXPECT_NE(rig.find<CEQText>(kEnvLPF), nullptr);
    const std::vector<FakeHost::Request> sent = rig.automation();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].index, kGUIModShow);
    EXPECT_EQ(sent[0].opt, 3.0f);
}

TEST(PlugEdCommands, SetupPageAndCredits)
{
    UserRig rig;
    auto setupShown = [&] { return rig.shownView<SetupWindow>(kGUIPrefsChange) != nullptr; };
    ASSERT_FALSE(setupShown());

    // The setup button (a kick: press and release) flips the page once per click.
    CKickButton* button = rig.find<CKickButton>(kGUISetup);
    rig.click(button);
    EXPECT_TRUE(setupShown());
    EXPECT_TRUE(rig.editor->setupShown);

    // A preference chosen there reaches every control: "Fine" wheel steps.
    rig.clickAt(CPoint(370, 166));
    EXPECT_EQ(getGlobalSettings()->getValue("MouseWheel Sensitivity"), 2);
    EXPECT_EQ(rig.editor->getControl(rig.editor->findControl(kPitchShift, -1))->getWheelInc(), 0.1f);
    EXPECT_FLOAT_EQ(rig.editor->getControl(rig.editor->findControl(kDistortion, -1))->getWheelInc(), 0.001f);

    rig.click(button);
    EXPECT_FALSE(setupShown());

    // The logo opens it on the credits tab, also when it is open already; the
    // close area hides it.
    for (int clicks = 1; clicks <= 2; ++clicks) {
        rig.click(rig.find<nPageSelect>(kGUIAbout));
        ASSERT_TRUE(setupShown()) << clicks;
        SetupWindow* setup = rig.find<SetupWindow>(kGUIPrefsChange);
        EXPECT_EQ(setup->currentTab, setup->tabCount - 1);
        setup->setPage(0);
    }
    rig.click(rig.find<nPageSelect>(kGUISetup));
    EXPECT_FALSE(setupShown());
    EXPECT_FALSE(rig.editor->setupShown);
}

}  // namespace
