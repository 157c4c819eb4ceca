// The layout resource: read without error, built into the view tree the
// editor expects (every element where the editor's commands, pages and
// pictures look for it), each tag a parameter name, the two engine pages
// alike but for their tags.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "LayoutRig.h"
#include "editor_toolkit/EditorResources.h"
#include "editor_toolkit/OptionMenus.h"
#include "editor_toolkit/XmlReader.h"
#include "framework/ParameterNames.h"

using namespace VSTGUI;
using namespace layout_test;

namespace {

// One element as it must stand in the built tree, in frame coordinates with
// the panel row shown (the full layout).
struct Expected
{
    // Name of the layout element, compared as text with the element name that the tree walk
    // reports for a view.
    std::string element;
    int x, y, width, height;
    // An empty tag becomes -1 in key(), the same number the walk gives for a view without a tag.
    std::string tag;  ///< parameter name, "" for none
    int page = -1;    ///< pages and groups: page number
    int select = -1;  ///< hover areas and page selectors: value sent
    int image = 0;    ///< background resource id

    // Turns the row into the tuple that BuildsEveryElementInItsPlace also makes from a BuiltView,
    // so the field order here and there must stay the same. The tag is looked up as a number
    // because the built views hold numbers, not names.
    auto key() const
    {
        return std::make_tuple(element, x, y, width, height,
                               tag.empty() ? -1 : parameterNumberOf(tag.c_str()), page, select, image);
    }
};

// Readable form of a key for failure messages. The name lookup may give null, as for an untagged
// element, and then "-" is printed beside the number.
std::string describe(const std::tuple<std::string, int, int, int, int, int, int, int, int>& k)
{
    std::ostringstream s;
    const char* name = parameterNameOf(std::get<5>(k));
    s << std::get<0>(k) << " at " << std::get<1>(k) << "," << std::get<2>(k) << " " << std::get<3>(k) << "x"
      << std::get<4>(k) << " tag " << std::get<5>(k) << " (" << (name ? name : "-") << ") page " << std::get<6>(k)
      << " select " << std::get<7>(k) << " image " << std::get<8>(k);
    return s.str();
}

// The layout, element by element. Positions are where the views land in the
// frame, not the parent-relative numbers the document is written in.
std::vector<Expected> expectedLayout()
{
    std::vector<Expected> e;
    // Appends one row. The defaults describe an element with no tag, page, sent value or picture,
    // so a call names only what it has. The order of the calls is free, since the rows are
    // compared as a multiset.
    auto add = [&](std::string element, int x, int y, int w, int h, std::string tag = "", int page = -1,
                   int select = -1, int image = 0) {
        e.push_back({element, x, y, w, h, tag, page, select, image});
    };

    add("nPage", 0, 0, 776, 675, "", 0, -1, 300);

    // Panel row.
    add("nGroup", 0, 25, 776, 110, "kGUIPanel", 1);
    add("CEQHSlider", 113, 43, 148, 23, "kAliasing");
    add("CEQHSlider", 113, 68, 148, 23, "kDistortion");
    add("CEQHSlider", 113, 93, 148, 23, "kDelaySmooth");
    add("SOptionMenu", 370, 37, 92, 24, "kTopology", -1, -1, 603);
    add("nMenu", 370, 62, 92, 23, "kGainPoint");
    add("nMenu", 370, 87, 92, 23, "kFXMixPoint");
    add("nMenu", 620, 37, 92, 23, "kPresetSequence");
    add("nMenu", 620, 62, 60, 23, "kSequenceRate");
    add("nMenu", 680, 62, 60, 23, "kSequenceRateDot");
    add("nMenu", 620, 87, 92, 23, "kSequenceRandom");

    // Main section: two engine pages, then the left column.
    add("nGroup", 0, 132, 776, 223, "kGUIMainSection", 0);
    // Effect parameters of the nine knob columns from left to right; the second engine's names are
    // these with "_b" added.
    const char* knobTags[9] = {"kPitchShift", "kFadeTime", "kDelay", "kFreq", "kQ",
                               "kFeedback", "kOutMix", "kGain", "kWetDry"};
    // Last digit of the kMod parameter below each knob column. The digits do not follow the
    // columns: column 0 (kPitchShift) has 2, column 8 (kWetDry) has 1. For source 2 under column 3
    // (kFreq) the name is kMod25, at x 78 + 76 * 3 = 306 and y 250 + 25 = 275.
    const int destination[9] = {2, 8, 3, 5, 6, 4, 9, 7, 1};
    // Both engine pages take the same rectangle and hold the same elements at the same places; the
    // page number under kGUIControls and the "_b" of the tags tell them apart.
    for (int engine = 0; engine < 2; ++engine) {
        const std::string b = engine ? "_b" : "";
        add("nGroup", 0, 132, 776, 223, "kGUIControls", engine);
        add("SOptionMenuH", 77, 132, 143, 11, "kMode" + b, -1, -1, 600);
        add("SOptionMenuH", 230, 132, 67, 11, "kDelayMode" + b, -1, -1, 601);
        add("SOptionMenuH", 306, 132, 143, 11, "kFiltType" + b, -1, -1, 602);
        add("nGroup", 0, 160, 776, 195, "", 0);
        for (int k = 0; k < 9; ++k) {
            const std::string tag = knobTags[k] + b;
            // Columns are 76 apart, with the text 70 wide and the knob starting 11 further right.
            const int textX = 78 + 76 * k;
            // The delay column has two versions on one spot, chosen by kDelaySynch: page 0 holds
            // the knob and its text, page 1 the other knob and a menu for kDelaySynchTime. The
            // literal positions 230 and 241 are the column formulas at k = 2: 78 + 152 and 89 +
            // 152.
            if (k == 2) {
                add("nGroup", 230, 168, 70, 67, "kDelaySynch" + b, 0);
                add("CEQKnob", 241, 168, 45, 45, tag);
                add("CEQText", 230, 220, 70, 14, tag);
                add("nGroup", 230, 168, 70, 67, "kDelaySynch" + b, 1);
                add("CEQKnobD", 241, 168, 45, 45, tag);
                add("dMenuC", 230, 220, 70, 14, "kDelaySynchTime" + b);
                continue;
            }
            add("CEQKnob", 89 + 76 * k, 168, 45, 45, tag);
            // In the first column only the text has two versions, chosen by kPitchLock; the knob
            // above it stays outside both groups.
            if (k == 0) {
                add("nGroup", textX, 220, 70, 14, "kPitchLock" + b, 0);
                add("CEQText", textX, 220, 70, 14, tag);
                add("nGroup", textX, 220, 70, 14, "kPitchLock" + b, 1);
                add("CEQTextNote", textX, 220, 70, 14, tag);
            } else {
                add("CEQText", textX, 220, 70, 14, tag);
            }
        }
        // Four rows of nine texts, 36 for each engine, the rows 25 apart.
        for (int source = 1; source <= 4; ++source)
            for (int k = 0; k < 9; ++k)
                add("CEQText", 78 + 76 * k, 250 + 25 * (source - 1), 70, 14,
                    "kMod" + std::to_string(source) + std::to_string(destination[k]) + b);
        add("CMovieButton3", 286, 204, 11, 11, "kDelaySynch" + b, -1, -1, 503);
        add("CMovieButton3", 134, 203, 11, 12, "kPitchLock" + b, -1, -1, 504);
    }
    add("nGroup", 0, 160, 68, 195, "", 0);
    // Page 0 of the stereo mode is a group with nothing listed inside it: the engine switches and
    // copy buttons appear only in modes 1 and 2.
    add("nGroup", 16, 170, 52, 46, "kGUIStereoMode", 0);
    // Modes 1 and 2 repeat the same contents apart from the picture (311 or 312), so several rows
    // below occur twice with equal keys.
    for (int mode = 1; mode <= 2; ++mode) {
        add("nGroup", 16, 170, 52, 46, "kGUIStereoMode", mode);
        add("nPage", 18, 176, 35, 34, "", 0, -1, mode == 1 ? 311 : 312);
        for (int engine = 0; engine < 2; ++engine) {
            // Each switch is a pair on one rectangle with one picture: a hover area that sends the
            // engine number, and a page that is shown while kGUIControls has that number.
            add("nHover", 16, 170 + 25 * engine, 41, 21, "kGUIControls", -1, engine, 306);
            add("nPage", 16, 170 + 25 * engine, 41, 21, "kGUIControls", engine, -1, 306);
        }
        // The copy button depends on the engine shown: page 0 offers the copy to the second
        // engine, page 1, 25 lower, the copy to the first.
        add("nGroup", 61, 177, 7, 7, "kGUIControls", 0);
        add("CKickButton2", 61, 177, 7, 7, "kGUICopyToSecond", -1, -1, 703);
        add("nGroup", 61, 202, 7, 7, "kGUIControls", 1);
        add("CKickButton2", 61, 202, 7, 7, "kGUICopyToFirst", -1, -1, 704);
    }
    // The same pairing of hover area and page as for the engine switches, here for the four pages
    // of kGUIModShow. The rows are 25 apart like the modulation texts beside them.
    for (int j = 0; j < 4; ++j) {
        add("nHover", 16, 247 + 25 * j, 41, 21, "kGUIModShow", -1, j, 306);
        add("nPage", 16, 247 + 25 * j, 41, 21, "kGUIModShow", j, -1, 306);
    }

    // Preset box, hidden under the top bar.
    add("nPage", 225, -5, 325, 30, "kGUIPresetBox", 0, -1, 211);
    add("CKickButton2", 243, 1, 13, 14, "kGUIPresetPrev", -1, -1, 505);
    // The negative y is a frame coordinate: the box itself starts at -5, so the menu lies 3 below
    // the box's top edge.
    add("CPresetMenu", 260, -2, 172, 18, "kGUIPresetMenu", -1, -1, 506);
    add("CKickButton2", 438, 1, 13, 14, "kGUIPresetNext", -1, -1, 507);
    // Save and load have two versions in the same place, chosen by kGUIBankOrPreset. Positions and
    // pictures are equal and only the commands differ. The hover button after them carries the tag
    // that selects between the two.
    add("nGroup", 454, 0, 47, 18, "kGUIBankOrPreset", 0);
    add("CKickButton2", 454, 0, 24, 16, "kGUISavePreset", -1, -1, 501);
    add("CKickButton2", 477, 1, 24, 16, "kGUILoadPreset", -1, -1, 502);
    add("nGroup", 454, 0, 47, 18, "kGUIBankOrPreset", 1);
    add("CKickButton2", 454, 0, 24, 16, "kGUISave", -1, -1, 501);
    add("CKickButton2", 477, 1, 24, 16, "kGUILoad", -1, -1, 502);
    add("nHoverButton", 505, 3, 33, 7, "kGUIBankOrPreset", -1, -1, 212);

    // Top bar.
    add("nPage", 0, 0, 169, 25, "", 0, -1, 901);
    add("nPageSelect", 0, 0, 169, 25, "kGUIAbout", -1, 1);
    // The three parts of the bar meet without a gap across the 776 wide frame: 0 to 169, 169 to
    // 466, 466 to 776.
    add("nTiled", 169, 0, 297, 25, "", -1, -1, 900);
    add("nPage", 466, 0, 310, 25, "", 0);
    // These buttons fill the right part edge to edge, each x being the previous x plus its width:
    // 466 + 41 = 507, 507 + 26 = 533, and so on to 749 + 27 = 776. Changing one width moves all
    // that follow.
    add("CKickButton2", 466, 0, 41, 25, "kGUIFlat", -1, -1, 807);
    add("CKickButton2", 507, 0, 26, 25, "kGUIUndo", -1, -1, 806);
    add("CKickButton2", 533, 0, 26, 25, "kGUIRedo", -1, -1, 805);
    add("SOptionMenu", 559, 0, 39, 25, "kGUIStereoMode", -1, -1, 802);
    add("CMovieButton3", 598, 0, 49, 25, "kGUIPanel", -1, -1, 801);
    add("CMovieButton3", 647, 0, 53, 25, "kGUIPresetPage", -1, -1, 810);
    add("CKickButton2", 700, 0, 49, 25, "kGUISetup", -1, -1, 808);
    add("CMovieButton3", 749, 0, 27, 25, "kBypass", -1, -1, 804);

    // Modulation section: LFO 1..3 and the envelope follower.
    add("nGroup", 0, 355, 776, 303, "kGUIModSection", 0);
    // Title pictures by kGUIModShow page; the last page's number comes before the other three, so
    // it can't be computed from j.
    const int titles[4] = {303, 304, 305, 302};
    for (int j = 0; j < 4; ++j) {
        add("nGroup", 0, 355, 776, 303, "kGUIModShow", j);
        add("nPage", 304, 355, 167, 13, "", 0, -1, titles[j]);
        add("nPage", 457, 376, 305, 285, "", 0, -1, j < 3 ? 301 : 307);
        if (j < 3) {
            const std::string n = std::to_string(j + 1);
            add("nMenu", 607, 420, 70, 14, "kGUILFOShape" + n);
            add("dMenu", 607, 441, 70, 14, "kSync" + n);
            add("nMenu", 607, 462, 70, 14, "kTrip" + n);
            add("CEQTextL", 607, 483, 70, 14, "kSwing" + n);
            add("CEQTextL", 607, 504, 70, 14, "kSmooth" + n);
            add("CEQTextL", 607, 525, 70, 14, "kPhase" + n);
            // The grid and snap menus have no number in their tags: all three LFO pages show the
            // same parameter, which gives three rows with equal keys for each of these menus.
            add("nMenu", 607, 558, 70, 14, "kGUISubdivideX");
            add("nMenu", 607, 579, 70, 14, "kGUISubdivideY");
            add("nMenu", 607, 600, 70, 14, "kGUISnap");
            add("BGraph", 18, 380, 436, 277, "kGUILFOGraph" + n);
        } else {
            add("nMenu", 607, 454, 70, 14, "kEnvSource");
            add("CEQTextL", 607, 476, 70, 14, "kEnvLPF");
            add("CEQTextL", 607, 498, 70, 14, "kEnvAttack");
            add("CEQTextL", 607, 520, 70, 14, "kEnvRelease");
            add("CEQTextL", 607, 542, 70, 14, "kEnvThresh");
            add("CEQTextL", 607, 564, 70, 14, "kEnvScale");
            add("EnvGraph", 18, 380, 436, 277, "kGUIEnvFollowerGraph");
        }
    }

    // Setup page.
    add("nPage", 0, 25, 776, 650, "kGUISetup", 1, -1, 401);
    // Has the same tag and page number as the full-size page before it, so value 1 shows both and
    // value 0 hides both.
    add("nDraggablePage", 59, 82, 497, 321, "kGUISetup", 1, -1, 400);
    // Sends 0 from the upper right corner of the draggable page: 524 + 32 and 59 + 497 both end at
    // 556.
    add("nPageSelect", 524, 82, 32, 30, "kGUISetup", -1, 0);
    add("SetupWindow", 70, 111, 475, 268, "kGUIPrefsChange");
    return e;
}

// Opens the layout anew for each test, because the test framework makes a separate fixture object,
// and so a separate rig, for every one.
class LayoutDocumentTest : public ::testing::Test
{
protected:
    void SetUp() override { rig.openLayout(); }
    LayoutRig rig;
};

TEST_F(LayoutDocumentTest, ReadsWithoutAnError)
{
    char* text = nullptr;
    int32_t length = 0;
    // The loader returns false on success. It hands over a buffer that the test must release with
    // free.
    ASSERT_FALSE(loadResourceText("xml", "ui", &text, &length));
    XmlRoot* root = parseXmlText(text, static_cast<size_t>(length));
    EXPECT_STREQ(root->errorText, "");
    ASSERT_NE(root->child, nullptr);
    EXPECT_STREQ(root->name, "ui");
    EXPECT_STREQ(root->child->name, "nPage");
    // The ordered link leads to the next sibling, so null here means that nothing follows the root
    // page.
    EXPECT_EQ(root->child->ordered, nullptr) << "one root page";
    freeXmlTree(root);
    std::free(text);
}

TEST_F(LayoutDocumentTest, BuildsEveryElementInItsPlace)
{
    std::vector<BuiltView> built = walkViews(rig.frame());
    // A multiset, because equal keys are legitimate: the copy button's group at 61, 177 stands
    // once in stereo mode 1 and once in mode 2. A plain set would hide a lost or doubled one.
    std::multiset<decltype(Expected().key())> wanted, have;
    for (const Expected& x : expectedLayout())
        wanted.insert(x.key());
    for (const BuiltView& b : built)
        if (!b.element.empty())
            have.insert(std::make_tuple(b.element, b.x, b.y, b.width, b.height, b.tag, b.page, b.select, b.image));

    // Compares how often a key occurs, not just whether it does. The loop meets every copy, so a
    // key wanted three times but built twice is reported three times.
    for (const auto& k : wanted)
        if (have.count(k) < wanted.count(k))
            ADD_FAILURE() << "missing: " << describe(k);
    // The same comparison the other way round, for elements built more often than the table has
    // them.
    for (const auto& k : have)
        if (wanted.count(k) < have.count(k))
            ADD_FAILURE() << "not expected: " << describe(k);
}

TEST_F(LayoutDocumentTest, CountsOfEachElement)
{
    // Totals that must agree with expectedLayout. CEQText, for example, is 9 knob texts plus 36
    // modulation texts for each of two engines, 90 in all; CEQKnob is 9 for each engine, 18 in
    // all. Adding an element to the layout means changing both tables.
    const std::map<std::string, int> counts = {
        {"CEQKnob", 18},     {"CEQKnobD", 2},      {"CEQText", 90},     {"CEQTextNote", 2},
        {"CEQTextL", 14},    {"CEQHSlider", 3},    {"SOptionMenu", 2},  {"SOptionMenuH", 6},
        {"nMenu", 22},       {"dMenu", 3},         {"dMenuC", 2},       {"CPresetMenu", 1},
        {"CKickButton2", 14}, {"CMovieButton3", 7}, {"nHover", 8},      {"nHoverButton", 1},
        {"nPageSelect", 2},  {"nTiled", 1},        {"BGraph", 3},       {"EnvGraph", 1},
        {"SetupWindow", 1},  {"nDraggablePage", 1}, {"nPage", 23},      {"nGroup", 29},
    };
    std::map<std::string, int> have;
    for (const BuiltView& b : walkViews(rig.frame()))
        if (!b.element.empty())
            ++have[b.element];
    // Comparing whole maps also fails on an element name that is absent from the table.
    EXPECT_EQ(have, counts);
}

// Later siblings draw over earlier ones: the top bar covers the hidden preset
// box, the setup page covers everything.
TEST_F(LayoutDocumentTest, RootPageChildrenInDrawingOrder)
{
    CViewContainer* root = rig.rootPage();
    ASSERT_NE(root, nullptr);
    const std::vector<std::pair<std::string, std::string>> order = {
        {"nGroup", "kGUIPanel"},      {"nGroup", "kGUIMainSection"}, {"nPage", "kGUIPresetBox"},
        {"nPage", ""},                {"nTiled", ""},                {"nPage", ""},
        {"nGroup", "kGUIModSection"}, {"nPage", "kGUISetup"},        {"nDraggablePage", "kGUISetup"},
    };
    // The walk starts at the root page here, not at the frame, so depth 0 means its direct
    // children. They come in the order of the walk, which is what this test is about.
    std::vector<BuiltView> built = walkViews(root);
    std::vector<std::pair<std::string, std::string>> children;
    // A negative tag is turned into an empty string without asking for its name, since the lookup
    // may give null and a string cannot be made from that.
    for (const BuiltView& b : built)
        if (b.depth == 0)
            children.push_back({b.element, b.tag < 0 ? "" : parameterNameOf(b.tag)});
    EXPECT_EQ(children, order);
}

// Pages start shown exactly when their page number is 0 (their value starts
// at 0); the setup page and the second engine are hidden.
TEST_F(LayoutDocumentTest, PagesStartAsTheirPageNumberSays)
{
    for (const BuiltView& b : walkViews(rig.frame())) {
        // A negative page number marks a view that is not a page.
        if (b.page < 0)
            continue;
        // This is the view's own flag, not whether it can be seen on screen: page 0 of
        // kDelaySynch_b must be visible although the engine page around it is hidden.
        EXPECT_EQ(b.view->isVisible(), b.page == 0) << b.element << " tag " << b.tag << " page " << b.page;
    }
}

TEST_F(LayoutDocumentTest, EveryTagNamesAParameter)
{
    char* text = nullptr;
    int32_t length = 0;
    ASSERT_FALSE(loadResourceText("xml", "ui", &text, &length));
    XmlRoot* root = parseXmlText(text, static_cast<size_t>(length));
    int named = 0;
    // Walks the document without recursion. Each stack entry is the first node of a row of
    // siblings; the inner loop follows the row and pushes the first child of each node, so every
    // node is met once.
    std::vector<XmlNode*> stack = {root->child};
    while (!stack.empty()) {
        XmlNode* node = stack.back();
        stack.pop_back();
        for (; node; node = node->ordered) {
            // An element may name parameters in up to three attributes, each counted and checked
            // by itself.
            for (const char* attribute : {"tag", "nametag", "alttag"}) {
                const char* value = rig.editor->getAttribute(node, attribute);
                if (!value)
                    continue;
                ++named;
                const int32_t number = parameterNumberOf(value);
                // Three ranges are allowed: the effect's own parameters, the editor's commands and
                // the editor's saved values. The middle one includes its last name, kGUIPanel; the
                // other two exclude their end marks.
                EXPECT_TRUE((number >= 0 && number < kNumParams) || (number >= kGUIParams && number <= kGUIPanel) ||
                            (number >= kGUISavedParams && number < kGUIEndOfSavedParams))
                    << node->name << " " << attribute << "=" << value;
            }
            if (node->child)
                stack.push_back(node->child);
        }
    }
    // Without this the test would pass on a walk that found no tags at all.
    EXPECT_GT(named, 200) << "the walk reached the whole document";
    freeXmlTree(root);
    std::free(text);
}

// The second engine's page is the first one's with every effect tag replaced
// by its second-engine twin (name + "_b") and the note menu typing under the
// second delay's command.
TEST_F(LayoutDocumentTest, EnginePagesDifferOnlyInTheirTags)
{
    std::vector<BuiltView> built = walkViews(rig.frame());
    std::vector<std::vector<const BuiltView*>> pages(2);
    for (size_t i = 0; i < built.size(); ++i) {
        // The width is part of the test because the small groups around the copy buttons are also
        // nGroup elements tagged kGUIControls, but only 7 wide.
        if (built[i].element != "nGroup" || built[i].tag != kGUIControls || built[i].width != 776)
            continue;
        const int depth = built[i].depth;
        // The walk lists a view before its descendants, which have a greater depth, so the page's
        // content ends at the first view that is no deeper than the page. The check for j == i
        // lets the page itself in as entry 0.
        for (size_t j = i; j < built.size() && (j == i || built[j].depth > depth); ++j)
            pages[built[i].page].push_back(&built[j]);
    }
    // Must hold before the loop, which uses one index for both pages.
    ASSERT_EQ(pages[0].size(), pages[1].size());
    // Guards against comparing two nearly empty pages. The expected layout has 68 elements for
    // each engine, the page itself included.
    ASSERT_GT(pages[0].size(), 60u);
    for (size_t i = 0; i < pages[0].size(); ++i) {
        const BuiltView& a = *pages[0][i];
        const BuiltView& b = *pages[1][i];
        EXPECT_EQ(a.element, b.element);
        EXPECT_EQ(std::make_tuple(a.x, a.y, a.width, a.height, a.select, a.image),
                  std::make_tuple(b.x, b.y, b.width, b.height, b.select, b.image));
        // Entry 0 is the engine page itself. It is the exception to the "_b" rule: both carry
        // kGUIControls and differ in the page number.
        if (i == 0) {
            EXPECT_EQ(a.tag, kGUIControls);
            EXPECT_EQ(b.tag, kGUIControls);
            EXPECT_EQ(a.page, 0);
            EXPECT_EQ(b.page, 1);
            continue;
        }
        EXPECT_EQ(a.page, b.page);
        // Groups without a tag have no name to compare; the partner must be untagged too.
        if (a.tag < 0) {
            EXPECT_EQ(b.tag, -1);
            continue;
        }
        const std::string first = parameterNameOf(a.tag);
        // Inside an engine page only effect parameters may be tagged; an editor command there
        // would have no twin for the second engine.
        ASSERT_LT(a.tag, kNumParams) << first;
        EXPECT_EQ(parameterNameOf(b.tag), first + "_b");
        // The text field inside this kind of menu has a tag of its own, which the walk's tag does
        // not show, so it is compared separately.
        if (auto* menu = dynamic_cast<dMenu*>(a.view)) {
            EXPECT_EQ(menu->entryText.getTag(), kGUIEditDelay1);
            EXPECT_EQ(dynamic_cast<dMenu*>(b.view)->entryText.getTag(), kGUIEditDelay2);
        }
    }
}

// Menus get the entries their texts name, and the strips behind the image
// menus have a row for each entry.
TEST_F(LayoutDocumentTest, MenusHoldTheirEntries)
{
    struct Menu {
        const char* tag;
        std::vector<std::string> entries;
    };
    // Some rows name a first-engine parameter and others a "_b" one, so menus of both engine pages
    // are covered without listing each twice.
    const std::vector<Menu> menus = {
        {"kTopology", {"Delay (FB), Filter", "Delay, Filter (FB)", "Filter, Delay (FB)", "Delay (FB) | Filter"}},
        {"kGainPoint", {"Input", "Shifter", "Delay", "Filter", "Mix"}},
        {"kFXMixPoint", {"Delay", "Filter"}},
        {"kPresetSequence", {"Off", "On"}},
        {"kSequenceRate", {"16 bars", "8 bars", "4 bars", "2 bars", "1 bar", "1/2", "1/4"}},
        {"kSequenceRateDot", {"None", "Dotted", "Triplet"}},
        {"kSequenceRandom", {"Off", "On"}},
        {"kMode_b", {"Sync Fwd New", "Sync Rev New", "Sync Fwd Old", "Sync Rev Old", "Async Fwd", "Async Rev",
                     "Async Fwd Geo", "Async Rev Geo", "SemiSynch Fwd", "SemiSynch Rev"}},
        {"kDelayMode", {"Bit", "Crunchy", "Modern"}},
        {"kFiltType_b", {"12dB LPF", "24dB LPF", "48dB LPF", "12dB HPF", "24dB HPF", "48dB HPF", "12dB BPF",
                         "24dB BPF", "12dB Notch"}},
        {"kDelaySynchTime", {"1/2", "1/2t", "1/4.", "1/4", "1/4t", "1/8.", "1/8", "1/8t", "1/16.", "1/16", "1/16t",
                             "1/32.", "1/32", "1/32t"}},
        {"kGUIStereoMode", {"Stereo", "L+R", "M+S"}},
        {"kGUILFOShape3", {"Square", "Triangle", "Saw", "RevSaw", "Sine", "Random", "C Random", "C Rnd S", "Custom"}},
        {"kSync2", {"16 bars", "8 bars", "4 bars", "2 bars", "1 bar", "1/2", "1/4", "1/8", "1/16", "1/32", "1/64"}},
        {"kTrip1", {"None", "Dotted", "Triplet"}},
        {"kGUISubdivideY", {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12", "13", "14", "15"}},
        {"kGUISnap", {"Off", "On"}},
        {"kEnvSource", {"Int+Ext", "Ext", "Int"}},
    };
    for (const Menu& m : menus) {
        const int32_t tag = parameterNumberOf(m.tag);
        int found = 0;
        // Goes through all controls instead of stopping at the first match, since one tag can
        // belong to several menus: kGUISnap has one on each of the three LFO pages, and each must
        // hold the full list.
        for (CControl* control : rig.editor->controls) {
            auto* menu = dynamic_cast<COptionMenu*>(control);
            if (!menu || control->getTag() != tag)
                continue;
            ++found;
            std::vector<std::string> titles;
            for (long i = 0; i < menu->getNbEntries(); ++i)
                titles.push_back(menu->getEntry(i)->getTitle());
            // The order and number of the entries count as well as their texts.
            EXPECT_EQ(titles, m.entries) << m.tag;
        }
        // A tag that matches no menu would otherwise pass without any comparison.
        EXPECT_GT(found, 0) << m.tag;
    }
}

}  // namespace
