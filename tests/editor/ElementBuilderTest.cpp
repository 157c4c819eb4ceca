// The product's element builder: each element of the layout vocabulary makes
// its widget with the arguments and settings of that element, names match in
// any case, other names make nothing, and menu texts become entries.

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "LayoutRig.h"
#include "dsp/LFOShape.h"
#include "editor/BezierGraph.h"
#include "editor/EnvPlot.h"
#include "editor/SetupWindow.h"
#include "editor_toolkit/Buttons.h"
#include "editor_toolkit/CDIB.h"
#include "editor_toolkit/EditorResources.h"
#include "editor_toolkit/Frame.h"
#include "editor_toolkit/KnobSlider.h"
#include "editor_toolkit/OptionMenus.h"
#include "editor_toolkit/Pages.h"
#include "editor_toolkit/ValueText.h"
#include "vstcontrols.h"

using namespace VSTGUI;
using namespace layout_test;

namespace {

// Bitmaps are compared by address in the rows below. That works because the cache gives the same
// object for the same id, so equal pointers mean that the widget took the image with that id.
CDIB* image(int id) { return getCachedBitmap(id); }

// Separators come out as a fixed word, so that one made from a dash can be told from an ordinary
// entry with an empty title.
std::vector<std::string> titlesOf(const COptionMenu* menu)
{
    std::vector<std::string> titles;
    for (long i = 0; i < menu->getNbEntries(); ++i)
        titles.push_back(menu->getEntry(i)->isSeparator() ? "<separator>" : menu->getEntry(i)->getTitle());
    return titles;
}

// All four numbers go into one comparison, so a failure prints the whole rectangle. The casts cut
// off fractions, which suits the whole-number layouts used here.
void expectRect(CView* view, int x, int y, int w, int h)
{
    const CRect& r = view->getViewSize();
    EXPECT_EQ(std::vector<int>({int(r.left), int(r.top), int(r.width()), int(r.height())}),
              std::vector<int>({x, y, w, h}));
}

// One line of the table: how the element is written and what must hold for the widget it makes.
// The check gets a plain CView and casts it to the class it expects, so a wrong class shows up
// there as a null pointer.
struct Row
{
    std::string element;  ///< as written in the layout
    std::string attributes;
    // An ASSERT inside the check returns from the check only; the loop over the rows goes on.
    std::function<void(CView*, LayoutRig&)> check;
};

// Every element of the vocabulary, at 10,20 30x40 unless its row needs other
// numbers, with the attributes its row reads.
const std::vector<Row>& rows()
{
    // Built on the first call and kept, so the reference handed out stays valid for later callers.
    static const std::vector<Row> table = {
        {"nCGViewContainer", "hide=1",
         [](CView* v, LayoutRig&) {
             auto* c = dynamic_cast<nCGViewContainer*>(v);
             ASSERT_NE(c, nullptr);
             EXPECT_TRUE(c->hidden);
         }},
        {"TextLabel", "tag=kGain txt=\"Hello\" background=300",
         [](CView* v, LayoutRig&) {
             auto* label = dynamic_cast<CTextLabel*>(v);
             ASSERT_NE(label, nullptr);
             EXPECT_STREQ(label->getText(), "Hello");
             // The row asks for background 300, but the label is expected to come without a
             // bitmap.
             EXPECT_EQ(label->getBackground(), nullptr);
             EXPECT_EQ(label->getStyle(), 0);
             EXPECT_EQ(label->getFontColor(), kWhiteCColor);
             EXPECT_EQ(label->getFont(), kNormalFontSmall);
             EXPECT_TRUE(label->getTransparency());
         }},
        {"CEQKnob", "tag=kGain",
         [](CView* v, LayoutRig& rig) {
             auto* knob = dynamic_cast<CEQKnob*>(v);
             ASSERT_NE(knob, nullptr);
             EXPECT_EQ(knob->getTag(), kGain);
             EXPECT_EQ(knob->getListener(), rig.editor);
             EXPECT_EQ(knob->knobStrip, image(700));
             EXPECT_FALSE(knob->inactive);
         }},
        {"CEQKnobD", "tag=kDelay",
         [](CView* v, LayoutRig&) {
             auto* knob = dynamic_cast<CEQKnob*>(v);
             // The class is the same as for CEQKnob. This element differs in its strip, 701
             // instead of 700, and in being inactive; InactiveKnobTakesNoPress shows what that
             // means for the mouse.
             ASSERT_NE(knob, nullptr);
             EXPECT_EQ(knob->getTag(), kDelay);
             EXPECT_EQ(knob->knobStrip, image(701));
             EXPECT_TRUE(knob->inactive);
         }},
        {"CEQText", "tag=kFreq",
         [](CView* v, LayoutRig& rig) {
             auto* text = dynamic_cast<CEQText*>(v);
             ASSERT_NE(text, nullptr);
             EXPECT_EQ(text->getTag(), kFreq);
             EXPECT_EQ(text->listener, rig.editor);
             EXPECT_EQ(text->editor, rig.editor);
             // No font is given in the row, so 102 comes from the builder. The three CEQText
             // elements make one class and are told apart here by noteDisplay and leftAligned.
             EXPECT_EQ(text->font.strip, image(102));
             EXPECT_EQ(text->displayMode, 1);
             EXPECT_FALSE(text->reportOnCommit);
             EXPECT_FALSE(text->noteDisplay);
             EXPECT_FALSE(text->leftAligned);
         }},
        {"CEQTextNote", "tag=kPitchShift",
         [](CView* v, LayoutRig&) {
             auto* text = dynamic_cast<CEQText*>(v);
             ASSERT_NE(text, nullptr);
             EXPECT_EQ(text->font.strip, image(102));
             EXPECT_EQ(text->displayMode, 1);
             EXPECT_TRUE(text->noteDisplay);
             EXPECT_FALSE(text->leftAligned);
         }},
        {"CEQTextL", "tag=kSwing1",
         [](CView* v, LayoutRig&) {
             auto* text = dynamic_cast<CEQText*>(v);
             ASSERT_NE(text, nullptr);
             EXPECT_EQ(text->font.strip, image(102));
             EXPECT_EQ(text->displayMode, 1);
             EXPECT_FALSE(text->noteDisplay);
             EXPECT_TRUE(text->leftAligned);
         }},
        {"nPage", "tag=kGUISetup pagenumber=1 background=401",
         [](CView* v, LayoutRig&) {
             auto* page = dynamic_cast<nPage*>(v);
             ASSERT_NE(page, nullptr);
             // The cast would also accept a class derived from nPage, so the exact type is
             // compared too.
             EXPECT_EQ(typeid(*page), typeid(nPage));
             EXPECT_EQ(page->getTag(), kGUISetup);
             EXPECT_EQ(page->pageNumber, 1);
             EXPECT_EQ(page->getBackground(), image(401));
             // Page 1 starts hidden. Compare nDraggablePage below, which has no pagenumber in its
             // row, gets page 0 and starts visible.
             EXPECT_FALSE(page->isVisible());
         }},
        {"nGroup", "tag=kGUIModShow pagenumber=2",
         [](CView* v, LayoutRig&) {
             auto* group = dynamic_cast<nGroup*>(v);
             ASSERT_NE(group, nullptr);
             EXPECT_EQ(group->getTag(), kGUIModShow);
             EXPECT_EQ(group->pageNumber, 2);
         }},
        {"nDraggablePage", "tag=kGUISetup background=400",
         [](CView* v, LayoutRig&) {
             auto* page = dynamic_cast<nDraggablePage*>(v);
             ASSERT_NE(page, nullptr);
             EXPECT_EQ(page->getTag(), kGUISetup);
             EXPECT_EQ(page->pageNumber, 0);
             EXPECT_EQ(page->getBackground(), image(400));
             EXPECT_TRUE(page->isVisible());
         }},
        {"nPageSelect", "tag=kGUIAbout val=3 background=300",
         [](CView* v, LayoutRig& rig) {
             auto* select = dynamic_cast<nPageSelect*>(v);
             ASSERT_NE(select, nullptr);
             EXPECT_EQ(select->getTag(), kGUIAbout);
             EXPECT_EQ(select->getListener(), rig.editor);
             EXPECT_EQ(select->selectValue, 3);
             // As with TextLabel, the background written in the row does not reach the widget.
             EXPECT_EQ(select->getBackground(), nullptr);
         }},
        {"CEQHSlider",
         "tag=kDistortion handle=402 rangehandle=148 style=8 background=300 offsetx=2 offsety=3 xoff=4 yoff=5",
         [](CView* v, LayoutRig& rig) {
             auto* slider = dynamic_cast<CEQHSlider*>(v);
             ASSERT_NE(slider, nullptr);
             EXPECT_EQ(slider->getTag(), kDistortion);
             EXPECT_EQ(slider->getListener(), rig.editor);
             EXPECT_EQ(slider->getHandle(), image(402));
             // The range handle is read back as an id, unlike the handle itself, which is a
             // bitmap.
             EXPECT_EQ(slider->getRangeHandle(), 148);
             // kHorizontal is added to the style from the layout, so the element does not have to
             // state it.
             EXPECT_EQ(slider->getStyle(), 8 | kHorizontal);
             EXPECT_EQ(slider->getBackground(), image(300));
             // Only offsetx and offsety make up the handle offset; xoff and yoff, given as 4 and
             // 5, must not end up in it.
             EXPECT_EQ(slider->getOffsetHandle(), CPoint(2, 3));
             EXPECT_EQ(slider->valueText->font.strip, image(101));
             EXPECT_EQ(slider->valueText->editor, rig.editor);
         }},
        {"SOptionMenu", "tag=kTopology alttag=kGain background=603 txt=\"a\\nb\"",
         [](CView* v, LayoutRig& rig) {
             auto* menu = dynamic_cast<SOptionMenu*>(v);
             ASSERT_NE(menu, nullptr);
             EXPECT_EQ(typeid(*menu), typeid(SOptionMenu));
             EXPECT_EQ(menu->getTag(), kTopology);
             EXPECT_EQ(menu->getListener(), rig.editor);
             EXPECT_EQ(menu->altTag, kGain);
             EXPECT_EQ(menu->getBackground(), image(603));
             // In the row's C++ literal the separator is a backslash followed by an n, two
             // characters in the layout, and that pair is what splits the menu text.
             EXPECT_EQ(titlesOf(menu), std::vector<std::string>({"a", "b"}));
         }},
        {"SOptionMenuH", "tag=kMode background=600 txt=\"x\"",
         [](CView* v, LayoutRig&) {
             auto* menu = dynamic_cast<SOptionMenuHover*>(v);
             ASSERT_NE(menu, nullptr);
             EXPECT_EQ(menu->getTag(), kMode);
             // Without an alttag in the row the value is -1, where SOptionMenu above got kGain
             // from its own.
             EXPECT_EQ(menu->altTag, -1);
             EXPECT_FALSE(menu->hovered);
             EXPECT_EQ(menu->getStyle(), kCheckStyle);
             EXPECT_EQ(menu->getBackground(), image(600));
             EXPECT_EQ(titlesOf(menu), std::vector<std::string>({"x"}));
         }},
        {"nHoverButton", "tag=kGUIBankOrPreset background=212",
         [](CView* v, LayoutRig& rig) {
             auto* button = dynamic_cast<nHoverButton*>(v);
             ASSERT_NE(button, nullptr);
             EXPECT_EQ(button->getTag(), kGUIBankOrPreset);
             EXPECT_EQ(button->getListener(), rig.editor);
             EXPECT_EQ(button->getBackground(), image(212));
         }},
        {"CPresetMenu", "tag=kGUIPresetMenu font=101 background=506",
         [](CView* v, LayoutRig& rig) {
             auto* menu = dynamic_cast<CPresetMenu*>(v);
             ASSERT_NE(menu, nullptr);
             EXPECT_EQ(menu->getTag(), kGUIPresetMenu);
             EXPECT_EQ(menu->getListener(), rig.editor);
             EXPECT_EQ(menu->getBackground(), image(506));
             EXPECT_EQ(menu->nameText.font.strip, image(101));
         }},
        {"nMenu", "tag=kTrip1 font=102 background=301 text=\"None\\nDotted\\nTriplet\"",
         [](CView* v, LayoutRig& rig) {
             auto* menu = dynamic_cast<nMenu*>(v);
             ASSERT_NE(menu, nullptr);
             EXPECT_EQ(typeid(*menu), typeid(nMenu));
             EXPECT_EQ(menu->getTag(), kTrip1);
             EXPECT_EQ(menu->getListener(), rig.editor);
             EXPECT_EQ(menu->font.strip, image(102));
             EXPECT_EQ(menu->getBackground(), image(301));
             EXPECT_FALSE(menu->centred);
             // This element takes its entries from the attribute text, where SOptionMenu uses txt.
             EXPECT_EQ(titlesOf(menu), std::vector<std::string>({"None", "Dotted", "Triplet"}));
         }},
        {"dMenu", "tag=kSync2 nametag=kGUIEditSync2 font=102 text=\"1 bar\"",
         [](CView* v, LayoutRig&) {
             auto* menu = dynamic_cast<dMenu*>(v);
             ASSERT_NE(menu, nullptr);
             EXPECT_EQ(menu->getTag(), kSync2);
             // nametag goes to the text field inside the menu, so the menu and that field carry
             // two different tags.
             EXPECT_EQ(menu->entryText.getTag(), kGUIEditSync2);
             EXPECT_EQ(menu->font.strip, image(102));
             EXPECT_FALSE(menu->centred);
             EXPECT_EQ(titlesOf(menu), std::vector<std::string>({"1 bar"}));
         }},
        {"dMenuC", "tag=kDelaySynchTime_b nametag=kGUIEditDelay2 font=102 text=\"1/2\\n1/2t\"",
         [](CView* v, LayoutRig&) {
             auto* menu = dynamic_cast<dMenu*>(v);
             ASSERT_NE(menu, nullptr);
             EXPECT_EQ(menu->getTag(), kDelaySynchTime_b);
             EXPECT_EQ(menu->entryText.getTag(), kGUIEditDelay2);
             // dMenuC makes a dMenu too; centred is what sets it apart, and
             // CentredAndLeftAlignedTexts shows the effect on the picture.
             EXPECT_TRUE(menu->centred);
             EXPECT_EQ(titlesOf(menu), std::vector<std::string>({"1/2", "1/2t"}));
         }},
        {"SetupWindow", "tag=kGain",
         [](CView* v, LayoutRig& rig) {
             auto* setup = dynamic_cast<SetupWindow*>(v);
             ASSERT_NE(setup, nullptr);
             // The tag in the row is ignored: the widget carries kGUIPrefsChange although the
             // layout says kGain.
             EXPECT_EQ(setup->getTag(), kGUIPrefsChange);
             EXPECT_EQ(setup->getListener(), rig.editor);
         }},
        {"CMovieButton3", "tag=kBypass background=804",
         [](CView* v, LayoutRig& rig) {
             auto* button = dynamic_cast<CMovieButton3*>(v);
             ASSERT_NE(button, nullptr);
             EXPECT_EQ(typeid(*button), typeid(CMovieButton3));
             EXPECT_EQ(button->getTag(), kBypass);
             EXPECT_EQ(button->getListener(), rig.editor);
             EXPECT_EQ(button->getBackground(), image(804));
         }},
        {"CMovieButton4", "tag=kGUIPanel background=801",
         [](CView* v, LayoutRig&) {
             auto* button = dynamic_cast<CMovieButton4*>(v);
             ASSERT_NE(button, nullptr);
             EXPECT_EQ(button->getTag(), kGUIPanel);
             EXPECT_EQ(button->getBackground(), image(801));
         }},
        {"nTiled", "tag=kGain background=900",
         [](CView* v, LayoutRig&) {
             auto* tile = dynamic_cast<nTiled*>(v);
             ASSERT_NE(tile, nullptr);
             EXPECT_EQ(tile->getTag(), kGain);
             // The tile gets its tag but no listener, so it has no one to report to.
             EXPECT_EQ(tile->getListener(), nullptr);
             EXPECT_EQ(tile->getBackground(), image(900));
         }},
        {"nHover", "tag=kGUIModShow val=2 background=306",
         [](CView* v, LayoutRig& rig) {
             auto* hover = dynamic_cast<nHover*>(v);
             ASSERT_NE(hover, nullptr);
             EXPECT_EQ(hover->getTag(), kGUIModShow);
             EXPECT_EQ(hover->getListener(), rig.editor);
             EXPECT_EQ(hover->selectValue, 2.0f);
             EXPECT_FALSE(hover->hovered);
             EXPECT_FALSE(hover->sticky);
             EXPECT_EQ(hover->getBackground(), image(306));
         }},
        {"BGraph", "tag=kGUILFOGraph2",
         [](CView* v, LayoutRig& rig) {
             auto* graph = dynamic_cast<BezierGraph*>(v);
             ASSERT_NE(graph, nullptr);
             EXPECT_EQ(graph->getTag(), kGUILFOGraph2);
             EXPECT_EQ(graph->getListener(), rig.editor);
             // The graph's shape follows from its tag: kGUILFOGraph2 leads to the second LFO,
             // which is index 1 counted from zero.
             EXPECT_EQ(graph->shape, rig.plug->getLFOShape(1));
         }},
        {"EnvGraph", "tag=kGUIEnvFollowerGraph",
         [](CView* v, LayoutRig& rig) {
             auto* plot = dynamic_cast<EnvPlot*>(v);
             ASSERT_NE(plot, nullptr);
             EXPECT_EQ(plot->getTag(), kGUIEnvFollowerGraph);
             EXPECT_EQ(plot->getListener(), rig.editor);
             EXPECT_EQ(plot->effect, rig.plug.get());
         }},
    };
    return table;
}

TEST(ElementBuilder, EachElementMakesItsWidget)
{
    // A guard on the table itself: a row added or dropped by accident fails here, so the number
    // has to be changed along with the rows.
    ASSERT_EQ(rows().size(), 26u);
    for (const Row& row : rows()) {
        // The checks do not mention the element, so the trace adds its name to their failures.
        SCOPED_TRACE(row.element);
        LayoutRig rig;
        CView* view = rig.build("<" + row.element + " x=10 y=20 width=30 height=40 " + row.attributes + "/>");
        // Unlike the ones in the checks, this ASSERT ends the test, so the rows after a missing
        // widget are not run.
        ASSERT_NE(view, nullptr);
        expectRect(view, 10, 20, 30, 40);
        row.check(view, rig);
    }
}

TEST(ElementBuilder, NamesMatchInAnyCase)
{
    const std::vector<std::pair<std::string, std::string>> spellings = {
        {"cEqKnOb", "CEQKnob"},        {"ceqknobd", "CEQKnobD"}, {"CEQTEXTL", "CEQTextL"},
        {"NPAGE", "nPage"},            {"Ngroup", "nGroup"},     {"DMENUC", "dMenuC"},
        {"soptionmenuh", "SOptionMenuH"}, {"bgraph", "BGraph"},  {"setupWINDOW", "SetupWindow"},
        {"textlabel", "TextLabel"},
    };
    for (const auto& [spelling, element] : spellings) {
        LayoutRig rig;
        // One tag serves all ten spellings. It is that of an LFO graph, so that bgraph has a shape
        // to edit.
        CView* view = rig.build("<" + spelling + " x=0 y=0 width=20 height=20 tag=kGUILFOGraph1/>");
        ASSERT_NE(view, nullptr) << spelling;
        // CEQKnob and CEQKnobD make the same class, so comparing classes would not reveal a mix-up
        // of the two; the element's name is compared instead.
        EXPECT_EQ(elementOf(view), element) << spelling;
    }
}

// A name outside the vocabulary makes nothing; the builder skips the element
// with everything inside it.
TEST(ElementBuilder, OtherNamesMakeNothing)
{
    LayoutRig rig;
    // The last three names are near misses: one with a letter too many, one that mixes nMenu with
    // dMenuC, and one that is just the end of a known name. The container holds a proper CEQKnob,
    // which must be skipped with it, so the page stays empty.
    CView* view = rig.build(
        "<CViewContainer x=0 y=0 width=50 height=50><CEQKnob x=0 y=0 width=45 height=45/></CViewContainer>"
        "<CEQKnobX x=0 y=0 width=45 height=45/><nMenuC x=0 y=0 width=45 height=45/>"
        "<Knob x=0 y=0 width=45 height=45/>");
    EXPECT_EQ(view, nullptr);
    EXPECT_EQ(rig.rootPage()->getNbViews(), 0);

    CRect rect(0, 0, 10, 10);
    CPoint offset, second;
    // Called directly to pass a null and then an empty name; both must give null rather than match
    // an element.
    EXPECT_EQ(rig.editor->createCustomView(nullptr, rect, rig.editor, 0, rig.frame(), offset, second, nullptr),
              nullptr);
    EXPECT_EQ(rig.editor->createCustomView("", rect, rig.editor, 0, rig.frame(), offset, second, nullptr), nullptr);
}

TEST(MenuText, PiecesBecomeEntries)
{
    // A piece holds at most 255 characters. Of the 300 here the last 45 are dropped, but only up
    // to the next separator: a B behind it is still an entry of its own. The row with exactly 255
    // shows that a piece at the limit is kept whole.
    const std::string longPiece(300, 'x');
    const std::string kept(255, 'x');
    // There is one entry more than there are separators, so an empty text gives one empty entry
    // and two separators alone give three. Of two backslashes before an n, the first stays in the
    // text and the second forms the separator. A piece that is only a dash becomes a separator
    // line in the menu.
    const std::vector<std::pair<std::string, std::vector<std::string>>> cases = {
        {"Off\\nOn", {"Off", "On"}},
        {"", {""}},
        {"A\\n", {"A", ""}},
        {"\\n\\n", {"", "", ""}},
        {"A\nB", {"A\nB"}},  // a line feed is text, not a separator
        {"A\\\\nB", {"A\\", "B"}},
        {"Up\\n-\\nDown", {"Up", "<separator>", "Down"}},
        {longPiece, {kept}},
        {longPiece + "\\nB", {kept, "B"}},
        {std::string(255, 'y'), {std::string(255, 'y')}},
    };
    for (const auto& [text, entries] : cases) {
        // Each text gets a new menu, so entries of an earlier case cannot count in a later one.
        COptionMenu menu(CRect(0, 0, 10, 10), nullptr, 0);
        addMenuEntriesFromText(text.c_str(), &menu);
        EXPECT_EQ(titlesOf(&menu), entries) << text;
    }

    COptionMenu menu(CRect(0, 0, 10, 10), nullptr, 0);
    // A null text adds nothing, unlike the empty text above with its one empty entry. The call
    // with a null menu has no result to check; it passes by returning.
    addMenuEntriesFromText(nullptr, &menu);
    EXPECT_EQ(menu.getNbEntries(), 0);
    addMenuEntriesFromText("A", nullptr);
}

// Through the layout reader: a menu without its text gets no entries, and a
// line feed written inside the quoted text does not start a new entry.
TEST(MenuText, FromTheLayout)
{
    LayoutRig rig;
    // The second menu's literal has a single backslash, so the layout holds a real line feed and
    // the title stays in one piece. The third has an empty txt, which is not the same as none: it
    // gives one empty entry where the first menu gets 0.
    rig.build("<nMenu x=0 y=0 width=70 height=14 tag=kTrip1 font=102/>"
              "<nMenu x=0 y=20 width=70 height=14 tag=kTrip2 font=102 text=\"One\nTwo\"/>"
              "<SOptionMenu x=0 y=40 width=70 height=14 tag=kTopology txt=\"\"/>");
    CViewContainer* root = rig.rootPage();
    // The views are taken by index below, so all three must be there, in the order of the layout.
    ASSERT_EQ(root->getNbViews(), 3);
    EXPECT_EQ(dynamic_cast<COptionMenu*>(root->getView(0))->getNbEntries(), 0);
    EXPECT_EQ(dynamic_cast<COptionMenu*>(root->getView(1))->getNbEntries(), 1);
    EXPECT_EQ(titlesOf(dynamic_cast<COptionMenu*>(root->getView(2))), std::vector<std::string>({""}));
}

// A graph tagged for no LFO has no shape to edit: it draws and takes clicks
// without touching any of the effect's shapes.
TEST(ElementBuilder, GraphOfNoLFOEditsNothing)
{
    LayoutRig rig;
    const std::string before[3] = {rig.plug->getLFOShape(0)->toText(), rig.plug->getLFOShape(1)->toText(),
                                   rig.plug->getLFOShape(2)->toText()};
    // The tag is a valid one, but it belongs to the envelope follower's graph, so no LFO's shape
    // goes with it.
    CView* view = rig.build("<BGraph x=0 y=0 width=436 height=277 tag=kGUIEnvFollowerGraph/>");
    auto* graph = dynamic_cast<BezierGraph*>(view);
    ASSERT_NE(graph, nullptr);
    EXPECT_EQ(graph->shape, nullptr);
    rig.frame()->draw(nullptr);
    CPoint p(200, 100);
    // With a shape, the double click would insert an anchor, and the second press and the move
    // could grab and drag a point. Each of these paths must cope with a null shape, as must the
    // draw before them and the one after.
    rig.frame()->onMouseDown(p, kLButton | kDoubleClick);
    rig.frame()->onMouseDown(p, kLButton);
    CPoint q(250, 150);
    rig.frame()->onMouseMoved(q, kLButton);
    rig.frame()->onMouseUp(q, kLButton);
    rig.frame()->draw(nullptr);
    // All three LFOs are compared, so an edit that went to the wrong one would show too.
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(rig.plug->getLFOShape(k)->toText(), before[k]);
}

// The inactive knob swallows the press: a drag that turns the active knob
// leaves its parameter alone.
TEST(ElementBuilder, InactiveKnobTakesNoPress)
{
    LayoutRig rig;
    rig.build("<CEQKnob x=10 y=10 width=45 height=45 tag=kGain/>"
              "<CEQKnobD x=100 y=10 width=45 height=45 tag=kDelay/>");
    // A drag from the middle of a knob: it is 45 pixels wide and high with its top at y = 10, so
    // the press is at x + 22, 32. Ten steps of 4 pixels go up to y = -8, above the frame's top,
    // where the button is released.
    auto drag = [&](int x) {
        CPoint p(x + 22, 32);
        rig.frame()->onMouseDown(p, kLButton);
        for (int step = 1; step <= 10; ++step) {
            CPoint q(x + 22, 32 - 4 * step);
            rig.frame()->onMouseMoved(q, kLButton);
        }
        CPoint q(x + 22, -8);
        rig.frame()->onMouseUp(q, kLButton);
    };
    const float gain = rig.plug->getParameter(kGain);
    const float delay = rig.plug->getParameter(kDelay);
    // The active knob is dragged first as a counter-check. Without its change in gain, an
    // unchanged delay could just mean that this drag turns no knob at all.
    drag(10);
    drag(100);
    EXPECT_NE(rig.plug->getParameter(kGain), gain);
    EXPECT_EQ(rig.plug->getParameter(kDelay), delay);
}

// Columns of the frame with anything drawn inside the box (x, y, w, h), as
// the first and last such column relative to the box; (-1, -1) when empty.
std::pair<int, int> inkColumns(CFrame* frame, int x, int y, int w, int h)
{
    int first = -1, last = -1;
    for (int c = 0; c < w; ++c)
        for (int r = 0; r < h; ++r) {
            const unsigned char* p = frame->getBackBuffer().pixel(x + c, y + r);
            // A value above 40 in one of the three colour bytes counts as drawn, so the faintest
            // edges of a glyph are left out. The order of the colours does not matter to this
            // test.
            if (p[0] > 40 || p[1] > 40 || p[2] > 40) {
                // first is set once, while last moves along with c. Ink in columns 12 to 40 gives
                // {12, 40}, even with gaps between the glyphs.
                if (first < 0)
                    first = c;
                last = c;
                // One pixel is enough for a column: the break leaves the loop over the rows, and
                // the search goes on with the next column.
                break;
            }
        }
    return {first, last};
}

// The centred note menu and the left-aligned value text, each beside its
// plain form, drawn over a black page.
TEST(ElementBuilder, CentredAndLeftAlignedTexts)
{
    LayoutRig rig;
    // The page under test is not this resource but the text put together below.
    rig.editor->openFromResource(nullptr, "no such layout");
    // The two elements of each pair share their size, x position and font or value, so a
    // difference in their columns comes from the alignment.
    std::string text =
        "<ui><nPage x=0 y=0 width=400 height=300>"
        "<dMenu x=10 y=10 width=70 height=14 tag=kDelaySynchTime font=102 text=\"1/16t\"/>"
        "<dMenuC x=10 y=40 width=70 height=14 tag=kDelaySynchTime_b font=102 text=\"1/16t\"/>"
        "<CEQText x=10 y=70 width=70 height=14 tag=kSwing1/>"
        "<CEQTextL x=10 y=100 width=70 height=14 tag=kSwing2/>"
        "</nPage></ui>";
    rig.editor->buildFromXMLText(text.data(), static_cast<int32_t>(text.size()));
    // Both elements of a pair get the same value and so show the same text; the width comparisons
    // below rest on that. The draw has to come after these calls for the picture to show the
    // values.
    rig.editor->setParameter(kDelaySynchTime, 0);
    rig.editor->setParameter(kDelaySynchTime_b, 0);
    rig.editor->setParameter(kSwing1, 0.5f);
    rig.editor->setParameter(kSwing2, 0.5f);
    rig.frame()->draw(nullptr);

    // The boxes repeat the rectangles of the layout text above. If one is moved, the other has to
    // follow.
    const auto plain = inkColumns(rig.frame(), 10, 10, 70, 14);
    const auto centred = inkColumns(rig.frame(), 10, 40, 70, 14);
    const auto text1 = inkColumns(rig.frame(), 10, 70, 70, 14);
    const auto left = inkColumns(rig.frame(), 10, 100, 70, 14);
    // An empty box gives (-1, -1), and two of those would pass the equal-width checks as 0 against
    // 0, so ink is required first.
    ASSERT_GE(plain.first, 0);
    ASSERT_GE(centred.first, 0);
    ASSERT_GE(text1.first, 0);
    ASSERT_GE(left.first, 0);

    // The same text is as wide in both menus; centred, its margins differ by
    // no more than the spacing the font counts after the last glyph.
    EXPECT_EQ(centred.second - centred.first, plain.second - plain.first);
    // The box is 70 wide with columns 0 to 69, so first is the left margin and 69 - second the
    // right one. Ink from 20 to 47 would give 20 and 22, a difference of 2, which passes.
    EXPECT_LE(std::abs(centred.first - (69 - centred.second)), 3) << centred.first << ".." << centred.second;
    // A centred menu drawn like the plain one would fail here: its text has to begin more than 10
    // columns further right.
    EXPECT_GT(centred.first, plain.first + 10);

    EXPECT_EQ(left.second - left.first, text1.second - text1.first);
    // The plain CEQText is itself centred, unlike the plain dMenu, so in this pair it is the plain
    // form whose margins are compared.
    EXPECT_LE(std::abs(text1.first - (69 - text1.second)), 3) << text1.first << ".." << text1.second;
    // Left-aligned text may begin in column 0, 1 or 2, which leaves room for a blank edge in the
    // first glyph.
    EXPECT_LE(left.first, 2);
}

}  // namespace
