// The setup window drawn into an offscreen context and clicked at window
// points, over a real effect whose settings store holds the product's
// settings defaults and keeps the registry in memory.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "editor/SetupWindow.h"
#include "effect/Plug.h"
#include "framework/GlobalSettings.h"
#include "framework/JSON.h"
#include "framework/SystemServices.h"
#include "vstgui.h"
#include "winhost.h"
#include "winpath.h"

using namespace VSTGUI;

namespace {

// Both offsets are non-zero, so a window that mixed up its own and its parent's coordinates would
// miss the sampled pixels and clicks.
constexpr int kLeft = 11;  // the window's place in its parent
constexpr int kTop = 29;
// Integer division gives 33, so window rows 0 to 32 lie above the line that the tests sample at y
// = 33.
constexpr int kTabStrip = 268 / 8;

// The order matters: index i is also the row in which the window must list the setting.
const char* const kSettingNames[] = {"MouseWheel Sensitivity", "Hide Mouse", "Sticky Hover",
                                     "Sync New Extra Range", "Pitch values in"};

// Records the tag of each notification in order, so a test can tell no call from one call and from
// several. It is never cleared by itself; a test that clicks repeatedly clears it between clicks.
class Listener : public CControlListener
{
public:
    void valueChanged(CControl* control) override { tags.push_back(control->getTag()); }
    std::vector<long> tags;
};

// Pixels are stored blue first, then green, then red. The result is 0xRRGGBB, so bytes 21 1A 5D
// read as 0x5D1A21.
uint32_t rgb(const CPixelBuffer& buffer, int x, int y)
{
    const unsigned char* p = buffer.pixel(x, y);
    return (uint32_t(p[2]) << 16) | (uint32_t(p[1]) << 8) | p[0];
}

// Reads the settings back from the registry text, not from the settings object, so it shows what
// was really stored. A missing value or a text that does not parse gives an empty map.
std::map<std::string, int> storedGlobals()
{
    char text[8192] = {};
    std::map<std::string, int> values;
    if (!readRegistryValue(sizeof text, "SOFTWARE\\Tarnwick\\Vibrolune", "globals", text))
        return values;
    JSONItem* tree = jsonParse(text);
    for (JSONItem* item = tree ? tree->child : nullptr; item; item = item->next)
        values[item->name] = item->intValue;
    jsonDelete(tree);
    return values;
}

// The whole file as bytes; a file that cannot be opened gives an empty vector rather than an
// error.
std::vector<unsigned char> fileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), {});
}

class SetupWindowTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // The order is fixed: the registry must be in memory before the settings are reset, or the
        // new store would be read from the real one.
        w32::useMemoryRegistry();
        resetGlobalSettingsForTests();  // a store read from the registry in memory
        // One effect serves the whole suite, so programs, parameters and paths set by one test are
        // still there in the next. The derived save suite runs this function again and gets its
        // own effect.
        effect = new Plug(nullptr);
    }
    static void TearDownTestSuite()
    {
        delete effect;
        effect = nullptr;
    }

    void SetUp() override
    {
        // The settings store outlives each test, so values left by an earlier one are put back to
        // 0 here.
        for (const char* name : kSettingNames)
            getGlobalSettings()->setValue(name, 0);
        window = std::make_unique<SetupWindow>(&listener, CRect(kLeft, kTop, kLeft + 475, kTop + 268),
                                               effect);
    }

    /// Draws the window into a black context of its parent's size.
    std::unique_ptr<COffscreenContext> draw()
    {
        // The width is 11 + 475 + 11 and the height 29 + 268 + 24, so the window has a black
        // margin on each side. Drawing also changes the window: it lays out the option rows that
        // clicks are matched against and clears the dirty flag.
        auto context = std::make_unique<COffscreenContext>(nullptr, 497, 321, kBlackCColor);
        window->draw(context.get());
        return context;
    }
    CMouseEventResult click(int x, int y, long buttons = kLButton)
    {
        CPoint point(kLeft + x, kTop + y);
        return window->onMouseDown(point, buttons);
    }
    /// Red, green, blue at a window point.
    static uint32_t at(const COffscreenContext& context, int x, int y)
    {
        return rgb(context.getBuffer(), kLeft + x, kTop + y);
    }
    // Searches the half-open box from (x0, y0) up to but not including (x1, y1). The match is
    // exact, so a blended edge pixel of a letter does not count.
    static bool hasColour(const COffscreenContext& context, int x0, int y0, int x1, int y1,
                          uint32_t colour)
    {
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                if (at(context, x, y) == colour)
                    return true;
        return false;
    }

    static Plug* effect;
    Listener listener;
    std::unique_ptr<SetupWindow> window;
};

Plug* SetupWindowTest::effect = nullptr;

TEST_F(SetupWindowTest, ListsEverySettingWithTheOptionsOfTheDefaults)
{
    GlobalSettings* settings = getGlobalSettings();
    // Rows 0 and 1 now have buttons 2 and 1 chosen and the others button 0, so a window that
    // always marked the first button would fail.
    settings->setValue("Hide Mouse", 1);
    settings->setValue("MouseWheel Sensitivity", 2);
    EXPECT_EQ(window->tabCount, 2);
    EXPECT_EQ(window->tabName(0), "Preferences");
    EXPECT_EQ(window->tabName(1), "Credits");

    auto context = draw();
    // Rows are counted by the draw, so this can only be checked after it.
    ASSERT_EQ(window->rowCount, 5);
    EXPECT_EQ(window->rowSettings, (std::vector<int>{0, 1, 2, 3, 4}));
    const int labelCounts[] = {3, 2, 2, 2, 2};
    for (int row = 0; row < 5; ++row) {
        EXPECT_STREQ(settings->getSettingName(row), kSettingNames[row]);
        // Rows are 24 pixels apart: row 0 starts at y = 43 and row 4 at y = 139. Buttons start at
        // x = 150, 220, 290 and 360, each 60 wide with a gap of 10.
        const int y = kTabStrip + 10 + 24 * row;
        const int chosen = settings->getValue(kSettingNames[row]);
        for (int k = 0; k < 4; ++k) {
            const int x = 150 + 70 * k;
            SCOPED_TRACE("row " + std::to_string(row) + " button " + std::to_string(k));
            if (k >= labelCounts[row]) {
                EXPECT_EQ(at(*context, x + 3, y + 5), 0x000000u);  // no button past the labels
                continue;
            }
            // Three pixels in and five down is inside the fill, clear of the black outline checked
            // next.
            EXPECT_EQ(at(*context, x + 3, y + 5), k == chosen ? 0xFFFFFFu : 0x808080u);
            EXPECT_EQ(at(*context, x, y + 2), 0x000000u);       // outline
            EXPECT_EQ(at(*context, x + 59, y + 19), 0x000000u);
            // The label: dark red on the chosen button, white on the others.
            EXPECT_TRUE(hasColour(*context, x + 1, y + 3, x + 59, y + 19,
                                  k == chosen ? 0x5D1A21u : 0xFFFFFFu));
        }
        // The setting's name in white left of the buttons.
        EXPECT_TRUE(hasColour(*context, 10, y + 4, 140, y + 18, 0xFFFFFFu));
    }
    // The open tab has no line under it; the other one has.
    EXPECT_EQ(at(*context, 100, kTabStrip), 0x000000u);
    EXPECT_EQ(at(*context, 300, kTabStrip), 0xFFFFFFu);
    EXPECT_EQ(at(*context, 237, 10), 0xFFFFFFu);  // separator at w = 475 / 2
}

TEST_F(SetupWindowTest, ChoosingAnOptionRewritesTheWholeGlobalsTextAndNotifies)
{
    struct Case {
        int x, y;  // window point
        const char* setting;
        int value;  // -1: the click chooses nothing
    };
    const int row0 = kTabStrip + 10;
    // The expected hits agree with division that truncates towards zero. For x = 295, 145 / 70
    // gives button 2; for x = 81, -69 / 70 gives button 0; for x = 80, -70 / 70 gives -1, which is
    // no button. Likewise y = row0 - 10 gives -10 / 24 = 0, still the first row.
    const Case cases[] = {
        {150 + 140 + 5, row0 + 10, "MouseWheel Sensitivity", 2},  // "Fine"
        {150 + 70 + 59, row0 + 24 + 5, "Hide Mouse", 1},
        {150 + 70, row0 + 4 * 24 + 17, "Pitch values in", 1},
        {81, row0 + 24 * 2 + 3, "Sticky Hover", 0},                // 69 px left of the first button
        {150 + 70, row0 - 9, "MouseWheel Sensitivity", 1},         // just above the first row
        {150 + 70, row0 - 1, "MouseWheel Sensitivity", 1},
        {80, row0 + 5, nullptr, -1},                                // 70 px left of the first button
        {150 + 70 * 3, row0 + 5, nullptr, -1},                      // past the three labels
        {150 + 70 * 2, row0 + 24 + 5, nullptr, -1},                 // past the two labels
        {160, row0 + 24 * 5, nullptr, -1},                          // below the last row
        {160, row0 - 10, "MouseWheel Sensitivity", 0},             // the strip's bottom line
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("click at " + std::to_string(c.x) + ", " + std::to_string(c.y));
        for (const char* name : kSettingNames)
            getGlobalSettings()->setValue(name, 0);
        // A click that should store 0 would prove nothing on a setting already at 0, so it starts
        // from 1.
        if (c.value == 0)
            getGlobalSettings()->setValue(c.setting, 1);
        listener.tags.clear();
        // The picture is not needed, but without a draw the window has no rows to click.
        draw();
        const auto before = storedGlobals();

        EXPECT_EQ(click(c.x, c.y), kMouseEventHandled);
        const auto after = storedGlobals();
        if (c.value < 0) {
            EXPECT_TRUE(listener.tags.empty());
            EXPECT_EQ(after, before);
            continue;
        }
        ASSERT_EQ(listener.tags, std::vector<long>{window->getTag()});
        // Checked first because at() below throws on a missing name. Five entries mean that one
        // click stores the unchanged settings too.
        ASSERT_EQ(after.size(), 5u);
        for (const char* name : kSettingNames)
            EXPECT_EQ(after.at(name), std::string(name) == c.setting ? c.value : 0) << name;
        EXPECT_EQ(getGlobalSettings()->getValue(c.setting), c.value);
        // Some of the points lie on or just below the tab strip's line; none of them may switch
        // the tab.
        EXPECT_EQ(window->currentTab, 0);
    }
}

TEST_F(SetupWindowTest, ClicksBeforeTheFirstDrawChooseNothing)
{
    const auto before = storedGlobals();
    // This point is on the first button of row 0 once the window is drawn. Before that the press
    // is still handled, but there is no row for it to choose.
    EXPECT_EQ(click(160, kTabStrip + 15), kMouseEventHandled);
    EXPECT_TRUE(listener.tags.empty());
    EXPECT_EQ(storedGlobals(), before);
}

TEST_F(SetupWindowTest, OnlyTheLeftButtonIsHandled)
{
    // With the rows laid out, a refused click is due to the mouse button and not to missing rows.
    draw();
    EXPECT_EQ(click(160, kTabStrip + 15, kRButton), kMouseEventNotHandled);
    EXPECT_EQ(click(10, 10, 0), kMouseEventNotHandled);
    EXPECT_TRUE(listener.tags.empty());
    // Parent y = 300 is below the window's bottom edge at 297, so a left press is reported as
    // handled even outside the window.
    EXPECT_EQ(click(5, 300 - kTop), kMouseEventHandled);  // a left press on nothing
}

TEST_F(SetupWindowTest, TabStripAndPageSelection)
{
    struct Case {
        int x, y;
        int tab;  // tab after the click from tab 0
    };
    const Case cases[] = {
        {5, 1, 0}, {237, 16, 0}, {238, 16, 1}, {474, kTabStrip - 1, 1},
        {300, 0, 0},          // not inside the strip
        {300, kTabStrip, 0},  // the strip's bottom line
    };
    // This loop has to run before any draw: (300, 33) would otherwise hit the third option of row
    // 0, as truncation maps the line to that row, and the listener would not be empty below.
    for (const Case& c : cases) {
        window->setPage(0);
        click(c.x, c.y);
        EXPECT_EQ(window->currentTab, c.tab) << c.x << ", " << c.y;
    }
    // Page -1 selects the last tab, here tab 1. The change marks the window dirty until the next
    // draw.
    window->setPage(-1);
    EXPECT_EQ(window->currentTab, 1);
    EXPECT_TRUE(window->isDirty());
    auto context = draw();
    EXPECT_FALSE(window->isDirty());
    EXPECT_EQ(window->rowCount, 0);
    EXPECT_EQ(at(*context, 100, kTabStrip), 0xFFFFFFu);  // now the first tab is closed
    EXPECT_EQ(at(*context, 300, kTabStrip), 0x000000u);

    // Option rows do not exist on the credits tab.
    const auto before = storedGlobals();
    // On the first tab this point is the second button of row 0; drawing the credits tab has set
    // the row count to 0.
    click(150 + 70 + 5, kTabStrip + 15);
    EXPECT_TRUE(listener.tags.empty());
    EXPECT_EQ(storedGlobals(), before);
}

class SetupSaveTest : public SetupWindowTest
{
protected:
    void SetUp() override
    {
        // The base must run first, since it creates the window whose page is selected below.
        SetupWindowTest::SetUp();
        // The effect is shared by the suite and one test changes this path, so it is set again for
        // each test.
        std::snprintf(effect->defaultsPath, sizeof effect->defaultsPath, "%s",
                      "C:\\Program Files\\Tarnwick\\Vibrolune\\Default Bank.vlb");
        folder = w32::mapPath("C:\\Program Files\\Tarnwick\\Vibrolune");
        std::filesystem::create_directories(folder);
        bankFile = folder + "/Default Bank.vlb";
        // A leftover file would make a later existence check pass without a save.
        std::filesystem::remove(bankFile);
        window->setPage(-1);
    }
    void TearDown() override { std::filesystem::remove(bankFile); }

    // Asks the effect for its whole bank (false: not a single preset) and copies the bytes. The
    // result reflects the effect's state at the time of the call, so a test must not change
    // program or parameters between the save and this call.
    std::vector<unsigned char> bankChunk()
    {
        void* data = nullptr;
        const VstInt32 size = effect->getChunk(&data, false);
        const auto* bytes = static_cast<const unsigned char*>(data);
        return std::vector<unsigned char>(bytes, bytes + size);
    }

    std::string folder;
    std::string bankFile;
};

TEST_F(SetupSaveTest, SaveWritesTheBankChunkAsTheDefaultBank)
{
    {
        // The save has to replace existing content, not append to it. The inner scope closes the
        // stream before the click writes the same file.
        std::ofstream old(bankFile, std::ios::binary);
        old << "an older default bank, longer than nothing";
    }
    effect->setProgram(3);
    effect->setParameter(kWetDry, 0.125f);
    auto context = draw();
    EXPECT_EQ(at(*context, 185, kTabStrip + 197), 0x808080u);

    EXPECT_EQ(click(200, kTabStrip + 200), kMouseEventHandled);
    EXPECT_TRUE(window->defaultSaved);
    EXPECT_FALSE(window->saveFailed);
    EXPECT_EQ(fileBytes(bankFile), bankChunk());
    // No temporary file may be left beside the bank after a successful save.
    EXPECT_FALSE(std::filesystem::exists(bankFile + ".tmp"));
    context = draw();
    EXPECT_EQ(at(*context, 185, kTabStrip + 197), 0xFFFFFFu);  // the chosen look
}

TEST_F(SetupSaveTest, SaveButtonHitBox)
{
    struct Case {
        int x, y;
        bool hit;
    };
    const int s = kTabStrip;
    // The hit box is x 180 to 239 and y s + 194 to s + 211, both ends included, or 60 by 18
    // pixels. The cases take two opposite corners and one point just outside each side.
    const Case cases[] = {
        {180, s + 194, true}, {239, s + 211, true}, {179, s + 200, false},
        {240, s + 200, false}, {200, s + 193, false}, {200, s + 212, false},
    };
    for (const Case& c : cases) {
        // File and flag are both reset, so each result comes from its own click.
        std::filesystem::remove(bankFile);
        window->defaultSaved = false;
        click(c.x, c.y);
        EXPECT_EQ(window->defaultSaved, c.hit) << c.x << ", " << c.y;
        EXPECT_EQ(std::filesystem::exists(bankFile), c.hit) << c.x << ", " << c.y;
    }
}

TEST_F(SetupSaveTest, AFailedSaveIsShownAndKeepsTheButtonUnchosen)
{
    const char* const paths[] = {
        "C:\\Program Files\\No Such Folder\\Default Bank.vlb",  // cannot be created
        "",                                                     // the loader found no path
    };
    for (const char* path : paths) {
        SCOPED_TRACE(path);
        std::snprintf(effect->defaultsPath, sizeof effect->defaultsPath, "%s", path);
        auto context = draw();
        // The strip under the button where the failure message appears must hold no white before
        // the click, or finding white afterwards would mean nothing.
        const bool textBefore = hasColour(*context, 20, kTabStrip + 222, 300, kTabStrip + 236, 0xFFFFFFu);
        EXPECT_FALSE(textBefore);

        EXPECT_EQ(click(200, kTabStrip + 200), kMouseEventHandled);
        EXPECT_FALSE(window->defaultSaved);
        EXPECT_TRUE(window->saveFailed);
        context = draw();
        EXPECT_EQ(at(*context, 185, kTabStrip + 197), 0x808080u);
        EXPECT_TRUE(hasColour(*context, 20, kTabStrip + 222, 300, kTabStrip + 236, 0xFFFFFFu));
        // Clears the message so that the next path also starts from a window without it.
        window->saveFailed = false;
    }
    // A failed save must not create the missing folder either.
    EXPECT_FALSE(std::filesystem::exists(w32::mapPath("C:\\Program Files\\No Such Folder")));

    // A later save that succeeds clears the message.
    std::snprintf(effect->defaultsPath, sizeof effect->defaultsPath, "%s",
                  "C:\\Program Files\\Tarnwick\\Vibrolune\\Default Bank.vlb");
    // Set by hand, so that finding it false below shows the successful save cleared it.
    window->saveFailed = true;
    click(200, kTabStrip + 200);
    EXPECT_TRUE(window->defaultSaved);
    EXPECT_FALSE(window->saveFailed);
}

TEST_F(SetupWindowTest, CopyKeepsTheStateAndTheType)
{
    // Tab 1 and the saved flag differ from a new window's state, so a copy that was merely
    // constructed afresh would be noticed.
    window->setPage(-1);
    window->defaultSaved = true;
    std::unique_ptr<CView> copy(window->newCopy());
    auto* setup = dynamic_cast<SetupWindow*>(copy.get());
    ASSERT_NE(setup, nullptr);
    EXPECT_TRUE(copy->isTypeOf("SetupWindow"));
    EXPECT_TRUE(copy->isTypeOf("CControl"));
    EXPECT_EQ(setup->currentTab, 1);
    EXPECT_TRUE(setup->defaultSaved);
    // The copy points to the same effect and listener; neither is duplicated. The effect still
    // belongs to the suite.
    EXPECT_EQ(setup->effect, effect);
    EXPECT_EQ(setup->getListener(), &listener);
    EXPECT_EQ(setup->getTag(), window->getTag());
    EXPECT_EQ(copy->getViewSize(), window->getViewSize());
}

}  // namespace
