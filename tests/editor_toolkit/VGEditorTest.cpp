// The editor base: building a layout into views with their tags bound, the
// builder's diagnostics, the control registry, values both ways, host
// highlights, keys, frame events, and the bitmap cache's lifetime.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "EditorTestSupport.h"
#include "editor_toolkit/CDIB.h"
#include "editor_toolkit/EditorResources.h"
#include "editor_toolkit/Frame.h"
#include "editor_toolkit/GenericWidgets.h"
#include "editor_toolkit/WidgetBase.h"
#include "editor_toolkit/XmlReader.h"
#include "framework/ParameterNames.h"

using namespace VSTGUI;

namespace {

// Each test on this fixture gets an eight-parameter effect with a fake host behind it and an
// editor attached to that effect. Tests call open() to get a frame, feed the editor a layout as
// text or add views by hand, and then look at the frame's views, the editor's control registry and
// what reached the effect or host. Teardown closes the editor while its effect still exists, and
// only then destroys the effect, which takes the editor with it. A test that destroys the effect
// itself must therefore also null the editor pointer.
class EditorFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Layout texts give their tags as words such as kPitchShift, so the names are loaded
        // before any test builds one.
        loadParameterNames();
        effect = std::make_unique<TestEffect>(8);
        editor = new TestEditor(effect.get());  // owned by the effect
    }
    void TearDown() override
    {
        // Null when a test has already destroyed the effect and with it the editor. Some tests
        // have also closed the editor themselves, so a second close must do no harm.
        if (editor)
            editor->close();
        effect.reset();
    }
    // The layout name matches nothing, so the frame opens empty and each test supplies its own
    // content. A failed ASSERT here returns only from open(), not from the calling test.
    void open() { ASSERT_TRUE(editor->openFromResource(nullptr, "no such layout")); }
    CFrame* frame() { return editor->getFrame(); }

    // Declared before effect so that it is destroyed after it: the host outlives the effect and
    // its editor.
    FakeHost host;
    std::unique_ptr<TestEffect> effect;
    // Not owned here. The effect deletes it, so the pointer dangles as soon as effect is reset.
    TestEditor* editor = nullptr;
};

// A tagged view that is no control, standing in for a page.
class TaggedContainer : public CGViewContainer, public iControl
{
public:
    TaggedContainer(const CRect& size, CFrame* frame, int32_t tag)
        : CGViewContainer(size, frame, nullptr, false), iControl(tag, size)
    {
    }
};

// A control that can show the host highlight.
class HighlightKnob : public CKnob, public CHighlightControl
{
public:
    // The two null bitmaps let the knob be built without image resources.
    HighlightKnob(const CRect& size, CControlListener* listener, long tag)
        : CKnob(size, listener, tag, nullptr, nullptr)
    {
    }
};

TEST_F(EditorFixture, OpensWithTheDefaultRectangleAndAnEmptyFrameWithoutLayout)
{
    ERect* r = nullptr;
    ASSERT_TRUE(editor->getRect(&r));
    EXPECT_EQ(r->right, 776);
    EXPECT_EQ(r->bottom, 675);
    // The size is known before opening, but the frame exists only from open() on and takes that
    // same size.
    EXPECT_EQ(frame(), nullptr);
    open();
    ASSERT_NE(frame(), nullptr);
    EXPECT_EQ(frame()->getNbViews(), 0);
    EXPECT_EQ(editor->getControlCount(), 0);
    CRect size;
    frame()->getViewSize(size);
    EXPECT_EQ(size.width(), 776);
    EXPECT_EQ(size.height(), 675);
}

TEST_F(EditorFixture, LayoutBuildsTheViewTreeWithTagsBound)
{
    open();
    // The hook is asked for element names the builder does not know itself. A null answer means
    // the element is skipped.
    editor->customView = [](const char* name, CRect& rect, CControlListener* listener, int32_t tag,
                            CFrame* frame, char** attributes) -> CView* {
        if (std::string(name) == "TestKnob")
            return new HighlightKnob(rect, listener, tag);
        return nullptr;
    };
    editor->build(
        "<vstgui>\n"
        "  <CGViewContainer x=10 y=20 width=300 height=200>\n"
        "    <CKickButton2 tag=kGUIUndo x=\"5\" Y=6 width=20 height=25 heightofoneimage=25/>\n"
        "    <TestKnob tag=kPitchShift x=40 y=0 width=45 height=45/>\n"
        "  </CGViewContainer>\n"
        "  <COnOffButton tag=kBypass x=0 y=0 width=10 height=10/>\n"
        "  <NoSuchElement tag=kWetDry x=0 y=0 width=10 height=10><COnOffButton tag=kWetDry/></NoSuchElement>\n"
        "  <TestKnob tag=kPitchShift x=100 y=100 width=45 height=45/>\n"
        "</vstgui>\n");

    // Top level: the container, the button, the second knob; the unknown
    // element is skipped with everything inside it.
    ASSERT_EQ(frame()->getNbViews(), 3);
    auto* container = dynamic_cast<CGViewContainer*>(frame()->getView(0));
    ASSERT_NE(container, nullptr);
    // Layouts give position and size, while the rectangle holds edges: x=10 with width=300 gives
    // right 310, and y=20 with height=200 gives bottom 220.
    EXPECT_EQ(container->getViewSize(), CRect(10, 20, 310, 220));
    ASSERT_EQ(container->getNbViews(), 2);
    auto* kick = dynamic_cast<CKickButton*>(container->getView(0));
    ASSERT_NE(kick, nullptr);
    // A child's rectangle stays relative to its container: 5 + 20 = 25 and 6 + 25 = 31, without
    // the container's 10 and 20 added. The upper-case Y and the quoted x are read like the plain
    // forms.
    EXPECT_EQ(kick->getViewSize(), CRect(5, 6, 25, 31));
    EXPECT_EQ(kick->getTag(), kGUIUndo);
    EXPECT_NE(dynamic_cast<COnOffButton*>(frame()->getView(1)), nullptr);

    // The hook saw both custom names and the unknown one.
    EXPECT_EQ(editor->customNames,
              (std::vector<std::string>{"TestKnob", "NoSuchElement", "TestKnob"}));

    // Registry in collection order, depth first.
    ASSERT_EQ(editor->getControlCount(), 4);
    // The container itself has no entry. Its two children come first, then the top-level button,
    // then the second knob, so kPitchShift stands at 1 and 3.
    const int32_t expectedTags[] = {kGUIUndo, kPitchShift, kBypass, kPitchShift};
    for (int32_t i = 0; i < 4; ++i)
        EXPECT_EQ(editor->getControlTag(i), expectedTags[i]) << i;
    EXPECT_EQ(editor->getControlTag(4), -1);
    EXPECT_EQ(editor->getControlTag(-1), -1);
    // The second argument is the index after which the search starts: -1 searches from the
    // beginning, and passing the last hit finds the next control of the same tag.
    EXPECT_EQ(editor->findControl(kPitchShift, -1), 1);
    EXPECT_EQ(editor->findControl(kPitchShift, 1), 3);
    EXPECT_EQ(editor->findControl(kPitchShift, 3), -1);
    // Neither the unknown element nor the button nested in it left an entry, though both carry
    // this tag.
    EXPECT_EQ(editor->findControl(kWetDry, -1), -1);
    EXPECT_EQ(editor->getControl(0), kick);
}

TEST_F(EditorFixture, ValuesReachEveryControlOfTheirTagAndChangesReachTheEffect)
{
    open();
    editor->customView = [](const char*, CRect& rect, CControlListener* listener, int32_t tag,
                            CFrame*, char**) -> CView* { return new HighlightKnob(rect, listener, tag); };
    editor->build(
        "<a><K tag=kPitchShift width=45 height=45/><K tag=kPitchShift x=50 width=45 height=45/>"
        "<K tag=kWetDry x=100 width=45 height=45/></a>");
    ASSERT_EQ(editor->getControlCount(), 3);

    // Clears the flags left from building, so that a dirty control below can only come from
    // setParameter.
    for (int i = 0; i < 3; ++i)
        editor->getControl(i)->setDirty(false);
    editor->setParameter(kPitchShift, 0.75f);
    EXPECT_FLOAT_EQ(editor->getControl(0)->getValue(), 0.75f);
    EXPECT_FLOAT_EQ(editor->getControl(1)->getValue(), 0.75f);
    EXPECT_FLOAT_EQ(editor->getControl(2)->getValue(), 0.0f);
    EXPECT_TRUE(editor->getControl(0)->isDirty());
    EXPECT_TRUE(editor->getControl(1)->isDirty());
    EXPECT_FLOAT_EQ(editor->getControlValue(kPitchShift), 0.75f);
    // Setting a control directly bypasses the editor, so the other knob of this tag keeps 0.75 and
    // the two now differ.
    editor->getControl(1)->setValue(0.25f);
    EXPECT_FLOAT_EQ(editor->getControlValue(kPitchShift), 0.75f);  // the first one's
    // -1 lies outside the 0 to 1 range of parameter values and so marks a tag that has no control.
    EXPECT_FLOAT_EQ(editor->getControlValue(kFeedback), -1.0f);

    // A control change goes to the effect as automation.
    editor->getControl(2)->setValue(0.4f);
    editor->valueChanged(editor->getControl(2));
    EXPECT_FLOAT_EQ(effect->values[kWetDry], 0.4f);
    const auto automation = host.requestsOf(audioMasterAutomate);
    // Exactly one request, although setParameter ran earlier: a value arriving from outside is not
    // sent back to the host as automation.
    ASSERT_EQ(automation.size(), 1u);
    EXPECT_EQ(automation[0].index, kWetDry);
    EXPECT_FLOAT_EQ(automation[0].opt, 0.4f);

    // Typed values are read in the C locale; no number gives 0.
    editor->setParameterFromText(3, "0.625", false);
    EXPECT_FLOAT_EQ(effect->values[3], 0.625f);
    editor->setParameterFromText(3, "abc", false);
    EXPECT_FLOAT_EQ(effect->values[3], 0.0f);

    // Closed: nothing is stored anywhere and lookups answer null.
    editor->close();
    editor->setParameter(kPitchShift, 0.1f);
    EXPECT_EQ(editor->getControlCount(), 0);
    EXPECT_EQ(editor->getControl(0), nullptr);
}

TEST_F(EditorFixture, DiagnosticsOnBadLayouts)
{
    open();
    // A childful non-container: its children are dropped with the message.
    testing::internal::CaptureStderr();
    // The button itself is still built and registered; only the child inside it is lost, hence one
    // view and one control below.
    editor->build("<a><CKickButton2 tag=kGUIUndo width=20 height=25><COnOffButton/></CKickButton2></a>");
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "XML is wrong! Trying to add child controls to a non ViewContainer class. Did you "
              "forget a /?\n");
    ASSERT_EQ(frame()->getNbViews(), 1);
    EXPECT_EQ(editor->getControlCount(), 1);

    // An element without closing '/' swallows its following siblings.
    testing::internal::CaptureStderr();
    // The first button lacks its slash, so the second is parsed as its child and not as its
    // sibling. Only the start of the message is checked here.
    editor->build("<a><COnOffButton tag=kBypass width=10 height=10><COnOffButton tag=kWetDry/></a>");
    EXPECT_NE(testing::internal::GetCapturedStderr().find("XML is wrong!"), std::string::npos);

    // Unknown names build nothing and say nothing.
    testing::internal::CaptureStderr();
    editor->build("<a><Mystery x=1/><CViewContainer width=5 height=5/></a>");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");

    // A view with no parent to go to.
    std::vector<char> text;
    const std::string xml = "<a><COnOffButton tag=kBypass width=10 height=10/></a>";
    // The parser is handed a mutable buffer with an explicit length, so the text is copied out of
    // the constant string. The buffer stays alive until the tree is freed.
    text.assign(xml.begin(), xml.end());
    XmlRoot* root = parseXmlText(text.data(), text.size());
    testing::internal::CaptureStderr();
    // The null third argument is the missing parent. The call must report the view it cannot place
    // and carry on.
    editor->buildViews(root->child, frame(), nullptr, editor);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Something very odd happened. name=COnOffButton, tag=0\n");
    // buildViews does not take over the tree; whoever parsed it frees it.
    freeXmlTree(root);
}

TEST_F(EditorFixture, GenericElementsTakeTheirAttributes)
{
    open();
    editor->build(
        "<a>"
        "<CVerticalSlider tag=kGain x=0 y=0 width=20 height=100 minpos=0 maxpos=80 style=8/>"
        "<CHorizontalSlider2 tag=kFreq x=0 y=0 width=100 height=20 offsetx=3 offsety=4 rangehandle=80/>"
        "<CTextLabel x=0 y=0 width=50 height=10 txt=\"Hello\"/>"
        "<CGViewContainer width=50 height=50 hide=true/>"
        "<CAnimKnob tag=kQ width=45 height=0/>"
        "<CAnimKnob tag=kQ width=45 height=45/>"
        "<CSplashScreen tag=kMode width=10 height=10 dleft=50 dright=10 dtop=40 dbottom=5/>"
        "</a>");
    // The two image-deriving knobs without bitmap or height are not built.
    ASSERT_EQ(frame()->getNbViews(), 5);
    auto* vertical = dynamic_cast<CVerticalSlider*>(frame()->getView(0));
    ASSERT_NE(vertical, nullptr);
    EXPECT_EQ(vertical->getTag(), kGain);
    // The style attribute is added to the orientation bit and does not replace it. The mask leaves
    // other style bits out of the comparison.
    EXPECT_EQ(vertical->getStyle() & (kVertical | 8), kVertical | 8);
    auto* horizontal = dynamic_cast<CHorizontalSlider*>(frame()->getView(1));
    ASSERT_NE(horizontal, nullptr);
    EXPECT_TRUE(horizontal->getStyle() & kHorizontal);
    auto* label = dynamic_cast<CTextLabel*>(frame()->getView(2));
    ASSERT_NE(label, nullptr);
    EXPECT_STREQ(label->getText(), "Hello");
    auto* hidden = dynamic_cast<CGViewContainer*>(frame()->getView(3));
    ASSERT_NE(hidden, nullptr);
    // A hidden container is still built and keeps its place among the views; only its flag
    // changes.
    EXPECT_TRUE(hidden->hidden);
    EXPECT_NE(dynamic_cast<CSplashScreen*>(frame()->getView(4)), nullptr);
}

TEST_F(EditorFixture, TaggedNonControlViewsAreListedThroughWrappersBeforeTheirChildren)
{
    open();
    auto* page = new TaggedContainer(CRect(0, 0, 100, 100), frame(), kGUIPanel);
    page->addView(new CKnob(CRect(0, 0, 10, 10), editor, kDelay, nullptr, nullptr));
    auto* plain = new CViewContainer(CRect(0, 0, 50, 50), frame());
    plain->addView(new CKnob(CRect(0, 0, 10, 10), editor, kFeedback, nullptr, nullptr));
    frame()->addView(page);
    frame()->addView(plain);
    // The views were added by hand and not through build, so the registry has to be collected
    // explicitly.
    editor->scanControls();

    ASSERT_EQ(editor->getControlCount(), 2);
    EXPECT_EQ(editor->getControlTag(0), kGUIPanel);
    EXPECT_EQ(editor->getControlTag(1), kDelay);
    // Only the page needs a wrapper, since it has a tag but is no control. The knob inside it is
    // registered directly.
    EXPECT_EQ(editor->wrappers.size(), 1u);
    // The scan goes down into CGViewContainer, from which the page derives, but not into a bare
    // CViewContainer.
    EXPECT_EQ(editor->findControl(kFeedback, -1), -1);  // inside a plain container

    // Values reach the page through its wrapper.
    editor->setParameter(kGUIPanel, 1.0f);
    EXPECT_FLOAT_EQ(page->iControl::getValue(), 1.0f);
    EXPECT_FLOAT_EQ(editor->getControlValue(kGUIPanel), 1.0f);
}

TEST(HostHighlight, ColourIndexCycle)
{
    struct Case {
        int16_t index;
        CColor colour;
    };
    // The colours repeat every five indices, and negative ones wrap upwards: -2 becomes 3, yellow,
    // and -6 becomes 4, black. The lowest 16-bit value, -32768, leaves a remainder of -3, which
    // wraps to 2, green. A bare % would give a negative index for these.
    const Case cases[] = {
        {-1, kBlackCColor}, {0, kRedCColor},    {1, kBlueCColor}, {2, kGreenCColor},
        {3, kYellowCColor}, {4, kBlackCColor},  {5, kRedCColor},  {-2, kYellowCColor},
        {-6, kBlackCColor}, {-32768, kGreenCColor},
    };
    for (const Case& c : cases)
        EXPECT_EQ(hostHighlightColour(c.index), c.colour) << c.index;
}

TEST_F(EditorFixture, HighlightsSurviveRebuildsAndSwitchingOffRemovesThem)
{
    // Set while closed: stored, shown once the controls are collected.
    editor->setControlHighlight(kPitchShift, 1, 0);
    editor->setControlHighlight(kWetDry, 1, 2);
    // Switching off erases the stored entry instead of keeping it as off, so only kPitchShift
    // remains in the map checked below.
    editor->setControlHighlight(kWetDry, 0, 2);
    open();
    editor->customView = [](const char*, CRect& rect, CControlListener* listener, int32_t tag,
                            CFrame*, char**) -> CView* { return new HighlightKnob(rect, listener, tag); };
    editor->build("<a><K tag=kPitchShift width=9 height=9/><K tag=kWetDry width=9 height=9/>"
                  "<COnOffButton tag=kPitchShift width=9 height=9/></a>");
    auto* pitch = dynamic_cast<HighlightKnob*>(editor->getControl(0));
    auto* wet = dynamic_cast<HighlightKnob*>(editor->getControl(1));
    ASSERT_NE(pitch, nullptr);
    ASSERT_NE(wet, nullptr);
    EXPECT_EQ(pitch->highlightOn, 1);
    EXPECT_EQ(pitch->highlightColour, kRedCColor);
    EXPECT_EQ(wet->highlightOn, 0);
    EXPECT_EQ(editor->highlights.size(), 1u);

    // The plain button of the same tag is neither highlighted nor dirtied.
    editor->getControl(2)->setDirty(false);
    editor->setControlHighlight(kPitchShift, 1, 1);
    EXPECT_EQ(pitch->highlightColour, kBlueCColor);
    EXPECT_FALSE(editor->getControl(2)->isDirty());

    // The second highlight: cyan for even, magenta for odd; not stored.
    editor->setSecondaryHighlight(kWetDry, 1, 3);
    EXPECT_EQ(wet->secondaryOn, 1);
    EXPECT_EQ(wet->secondaryColour, kMagentaCColor);
    editor->setSecondaryHighlight(kWetDry, 1, 4);
    EXPECT_EQ(wet->secondaryColour, kCyanCColor);
    // Since it is not in the map, a secondary highlight is not brought back when the controls are
    // collected again.
    EXPECT_EQ(editor->highlights.count(kWetDry), 0u);

    // Close and open again: the stored highlight comes back.
    editor->close();
    open();
    editor->build("<a><K tag=kPitchShift width=9 height=9/></a>");
    // Closing drops the old controls, so the earlier pointers must not be used and the knob is
    // fetched anew. The customView hook belongs to the editor and is still set.
    pitch = dynamic_cast<HighlightKnob*>(editor->getControl(0));
    ASSERT_NE(pitch, nullptr);
    EXPECT_EQ(pitch->highlightOn, 1);
    EXPECT_EQ(pitch->highlightColour, kBlueCColor);

    editor->setControlHighlight(kPitchShift, 0, 1);
    EXPECT_EQ(pitch->highlightOn, 0);
    // Collecting again reapplies whatever is stored, so this shows that the switched-off highlight
    // does not return.
    editor->scanControls();
    EXPECT_EQ(pitch->highlightOn, 0);
    EXPECT_TRUE(editor->highlights.empty());
}

TEST_F(EditorFixture, TagAtPointNamesOnlyControls)
{
    open();
    editor->build("<a><CGViewContainer x=100 y=100 width=100 height=100>"
                  "<COnOffButton tag=kDelay x=10 y=10 width=20 height=20/></CGViewContainer></a>");
    // -7 is a marker no lookup produces: on a miss the function leaves the caller's variable
    // untouched, so callers must set it beforehand.
    int32_t tag = -7;
    // The point is in frame coordinates. The button starts at 100 + 10 = 110 and ends at 130, so
    // 115 falls inside it.
    editor->getTagAtPoint(115, 115, tag);
    EXPECT_EQ(tag, kDelay);
    tag = -7;
    editor->getTagAtPoint(150, 150, tag);  // the container, no control
    EXPECT_EQ(tag, -7);
    editor->getTagAtPoint(5, 5, tag);
    EXPECT_EQ(tag, -7);
}

TEST_F(EditorFixture, TabIsNeverHandled)
{
    VstKeyCode tab{};
    tab.virt = VKEY_TAB;
    // Checked before opening as well, so key handling has to cope with there being no frame.
    EXPECT_FALSE(editor->onKeyDown(tab));
    open();
    EXPECT_FALSE(editor->onKeyDown(tab));
    EXPECT_FALSE(editor->onKeyUp(tab));
    VstKeyCode letter{};
    letter.character = 'a';
    EXPECT_FALSE(editor->onKeyDown(letter));  // nobody takes it
}

class RecordingTarget : public iVSTFrameCallbackInterface
{
public:
    // Notes each event in order and returns a preset answer, so a test can check both what arrived
    // and what was passed back.
    int32_t frameCallback(int32_t event, int32_t data) override
    {
        events.push_back({event, data});
        return answer;
    }
    std::vector<std::pair<int32_t, int32_t>> events;
    int32_t answer = 0;
};

TEST_F(EditorFixture, FrameEventsGoToTheTarget)
{
    // Without a target the event is answered with 0.
    EXPECT_EQ(editor->frameCallback(1, 0), 0);
    RecordingTarget target;
    target.answer = 9;
    editor->frameCallbackTarget = &target;
    EXPECT_EQ(editor->frameCallback(0, 42), 9);
    ASSERT_EQ(target.events.size(), 1u);
    EXPECT_EQ(target.events[0], std::make_pair(0, 42));

    // A click on a control is offered to the target first.
    open();
    editor->build("<a><COnOffButton tag=kDelay x=10 y=10 width=20 height=20/></a>");
    CPoint where(15, 15);
    frame()->onMouseDown(where, kLButton);
    ASSERT_EQ(target.events.size(), 2u);
    // The click arrives as event 0 with the tag of the control under the mouse as its data.
    EXPECT_EQ(target.events[1], std::make_pair(0, static_cast<int32_t>(kDelay)));
    // The target is a local that dies before TearDown closes the editor, so the editor must not
    // keep pointing to it.
    editor->frameCallbackTarget = nullptr;
}

TEST(BitmapCacheLifetime, FreedWithTheLastEditorObject)
{
    FakeHost host;
    // Empties the cache of anything earlier tests left, because the entry counts below are
    // absolute.
    releaseBitmapCache();
    TestEffect first, second;
    auto* a = new TestEditor(&first);
    auto* b = new TestEditor(&second);
    CDIB* font = getCachedBitmap(101);
    ASSERT_NE(font, nullptr);
    // A view that remembers and forgets the bitmap leaves it alive.
    font->remember();
    font->forget();
    a->openFromResource(nullptr, "none");
    a->close();
    // The effect owns its editor, so it must let go before the delete, or the editor would be
    // deleted a second time with the effect.
    first.setEditor(nullptr);
    delete a;
    // Closing and deleting one editor leaves the cache alone. The other was never opened, so it is
    // the existence of an editor object that counts, not an open window.
    EXPECT_EQ(bitmapCache.ids.size(), 1u);
    EXPECT_EQ(getCachedBitmap(101), font);
    second.setEditor(nullptr);
    delete b;
    // From here on font dangles, as its bitmap went with the last editor.
    EXPECT_TRUE(bitmapCache.ids.empty());
    EXPECT_EQ(editorInstanceCount, 0);
}

TEST_F(EditorFixture, ParameterGridLaysOutOneColumnPerParameter)
{
    effect = nullptr;  // replaced by a larger effect below
    // Resetting the effect also deleted this editor; with the pointer null, TearDown skips its
    // close.
    editor = nullptr;
    auto big = std::make_unique<TestEffect>(135);
    for (int i = 0; i < 135; ++i)
        big->values[i] = i / 200.0f;
    auto* grid = new TestEditor(big.get());
    grid->openParameterGrid(nullptr, 101);
    CFrame* f = grid->getFrame();
    ASSERT_EQ(f->getNbViews(), 3 * 135);
    // Each parameter adds three views in a fixed order: name, dial, value text. Parameter 20's
    // dial is therefore view 3 * 20 + 1 = 61.
    auto rectOf = [&](int param, int widget) { return f->getView(3 * param + widget)->getViewSize(); };
    EXPECT_EQ(rectOf(0, 0), CRect(10, 10, 50, 20));
    EXPECT_EQ(rectOf(0, 1), CRect(10, 20, 50, 60));
    EXPECT_EQ(rectOf(0, 2), CRect(10, 70, 50, 80));
    // Twelve parameters fit in a row, 50 apart across and 100 apart down. Parameter 13 is in row
    // 1, column 1, so its left is 10 + 50 = 60 and its top 10 + 100 = 110.
    EXPECT_EQ(rectOf(13, 0), CRect(60, 110, 100, 120));
    // 134 = 11 * 12 + 2, so it sits in row 11, and its text ends at 11 * 100 + 80 = 1180.
    EXPECT_EQ(rectOf(134, 2).bottom, 1180);
    EXPECT_NE(dynamic_cast<CParamName*>(f->getView(0)), nullptr);
    EXPECT_NE(dynamic_cast<CLineDial*>(f->getView(1)), nullptr);
    EXPECT_NE(dynamic_cast<CText*>(f->getView(2)), nullptr);
    // Every widget shows its parameter; the defaults are the values at opening.
    auto* dial = dynamic_cast<CControl*>(f->getView(3 * 20 + 1));
    // The effect's value for parameter 20 is 20 / 200 = 0.1, which the text widget shows with two
    // decimals.
    EXPECT_FLOAT_EQ(dial->getValue(), 0.1f);
    EXPECT_FLOAT_EQ(dial->getDefaultValue(), 0.1f);
    EXPECT_STREQ(dynamic_cast<CText*>(f->getView(3 * 20 + 2))->getText(), "0.10");
    EXPECT_STREQ(dynamic_cast<CParamName*>(f->getView(3 * 20))->name, "Param 20");
    // Closed by hand, since TearDown does not know this editor; big then deletes it on leaving the
    // test.
    grid->close();
}

}  // namespace
