// Option menus: strip rows per entry, the alternative tag, JSON-bound menus
// and their checks, the preset name, the typed-entry menu.
#include <cstring>

#include "WidgetFixture.h"
#include "editor_toolkit/CDIB.h"
#include "editor_toolkit/EditorResources.h"
#include "editor_toolkit/OptionMenus.h"
#include "framework/JSON.h"

using namespace VSTGUI;

namespace {

// Records each report in arrival order. Tags and values grow together, while a text is added only
// when the reporting control is a text edit, so an index into texts need not match the same index
// in tags.
struct RecordingListener : CControlListener {
    void valueChanged(CControl* c) override
    {
        tags.push_back(c->getTag());
        values.push_back(c->getValue());
        if (auto* t = dynamic_cast<CTextEdit*>(c))
            texts.push_back(t->getText());
    }
    std::vector<long> tags;
    std::vector<float> values;
    std::vector<std::string> texts;
};

// A strip of `columns` x 20 pixels wide, 11 rows per entry, where row y of
// column c has red y and green c.
CDIB* makeStrip(int columns, int entries)
{
    // The caller owns the returned strip and must call forget on it once the last draw that needs
    // it is done.
    CDIB* strip = new CDIB(20 * columns, 11 * entries);
    for (int y = 0; y < strip->getHeight(); ++y)
        for (int x = 0; x < strip->getWidth(); ++x) {
            // Pixels are four bytes in blue, green, red, alpha order, so index 1 gives the column
            // and index 2 the row. With two columns, x = 25 gives green 25 / 20 = 1.
            uint8_t* p = strip->pixels + y * strip->stride + 4 * x;
            p[0] = 0;
            p[1] = static_cast<uint8_t>(x / 20);
            // The row fits in a byte as long as the strip has at most 256 rows; five entries make
            // 55, so every row keeps its own red value.
            p[2] = static_cast<uint8_t>(y);
            p[3] = 255;
        }
    return strip;
}

class MenuTest : public WidgetFixture
{
protected:
    // Reads what the last draw left in the back buffer, so a test must draw after a change before
    // it looks here.
    const unsigned char* screen(int x, int y) { return frame()->getBackBuffer().pixel(x, y); }
    RecordingListener listener;
};

TEST_F(MenuTest, ImageMenuShowsTheRowOfItsEntryAndTheOpenColumn)
{
    for (int columns : {1, 2}) {
        CDIB* strip = makeStrip(columns, 5);
        auto* menu = new SOptionMenu(5, &listener, strip, CRect(0, 0, 20, 11), -1);
        // Takes the previous pass's menu out first, because both passes place their menu at the
        // same spot.
        frame()->removeAll();
        frame()->addView(menu);
        for (int i = 0; i < 5; ++i)
            menu->addEntry("x");
        // Entry 3 begins at strip row 3 * 11 = 33, so screen row 0 must show red 33 and screen row
        // 10 red 43.
        menu->setValue(3);
        frame()->draw(nullptr);
        EXPECT_EQ(screen(0, 0)[2], 33);   // rows 33 to 43
        EXPECT_EQ(screen(5, 10)[2], 43);
        EXPECT_EQ(screen(5, 10)[1], 0);
        frame()->setFocusView(menu);      // as while its popup is open
        frame()->draw(nullptr);
        EXPECT_EQ(screen(5, 5)[2], 38);
        // The second column holds the open look and has green 1. A strip of one column has no such
        // picture, so the closed one stays in use.
        EXPECT_EQ(screen(5, 5)[1], columns == 2 ? 1 : 0) << columns;
        frame()->setFocusView(nullptr);
        strip->forget();
    }
}

TEST_F(MenuTest, HoverMenuUsesTheOpenColumnWhileHovered)
{
    CDIB* strip = makeStrip(2, 2);
    auto* menu = new SOptionMenuHover(5, &listener, strip, CRect(0, 0, 20, 11), 0);
    frame()->addView(menu);
    CPoint where(3, 3);
    // The enter and exit handlers are called directly, so the hover state is tested without the
    // frame's own mouse tracking.
    menu->onMouseEntered(where, 0);
    EXPECT_TRUE(menu->hovered);
    frame()->draw(nullptr);
    EXPECT_EQ(screen(3, 3)[1], 1);
    menu->onMouseExited(where, 0);
    frame()->draw(nullptr);
    EXPECT_EQ(screen(3, 3)[1], 0);
    strip->forget();
}

TEST_F(MenuTest, RightClickReportsTheAlternativeTagOrOpensThePopup)
{
    int popups = 0;
    // Stands in for the real popup: it counts the openings and always picks entry 1 of the menu
    // that asked, which is why both menus get two entries below.
    setPopupHandler([&](COptionMenu& m) {
        ++popups;
        return PopupChoice{&m, 1};
    });
    auto* withAlt = new SOptionMenu(5, &listener, nullptr, CRect(0, 0, 20, 11), 77);
    auto* plain = new SOptionMenu(6, &listener, nullptr, CRect(30, 0, 50, 11), -1);
    frame()->addView(withAlt);
    frame()->addView(plain);
    for (auto* m : {withAlt, plain}) {
        m->addEntry("a");
        m->addEntry("b");
    }
    CPoint where(3, 3);
    EXPECT_EQ(withAlt->onMouseDown(where, kRButton), kMouseDownEventHandledButDontNeedMovedOrUpEvents);
    EXPECT_EQ(popups, 0);
    EXPECT_EQ(listener.tags, (std::vector<long>{77}));
    // The listener read 77 from getTag() during the callback, yet the menu answers 5 afterwards,
    // so the alternative tag must not outlast the report.
    EXPECT_EQ(withAlt->getTag(), 5);

    // Without one, a right click opens the popup as a left click does.
    CPoint onPlain(33, 3);
    plain->onMouseDown(onPlain, kRButton);
    EXPECT_EQ(popups, 1);
    EXPECT_EQ(listener.tags.back(), 6);
    EXPECT_FLOAT_EQ(listener.values.back(), 1.0f);
    // The alternative tag belongs to the right button alone: a left click on the same menu raises
    // the popup count to 2.
    withAlt->onMouseDown(where, kLButton);
    EXPECT_EQ(popups, 2);
}

TEST_F(MenuTest, SelectingANodeChecksItInExactlyTheMenuThatHoldsIt)
{
    // Three separate nodes: one for each menu, and one that belongs to neither.
    JSONItem folderA{}, folderB{}, elsewhere{};
    auto* top = new CJSONMenu(nullptr, 9, &listener, CRect(0, 0, 50, 11), &folderA);
    auto* sub = new CJSONMenu(nullptr, 9, &listener, CRect(0, 0, 50, 11), &folderB);
    for (int i = 0; i < 3; ++i)
        sub->addEntry("preset");
    top->addEntry("preset");
    // The submenu takes index 1 of the top menu, so both menus have indexes 0 to 2 and a check set
    // by index alone would show up in the wrong one.
    top->addEntry(sub, "folder");
    sub->forget();  // the menu holds it now
    top->addEntry("preset");
    frame()->addView(top);

    // Called on the top menu, yet the check has to land in the nested menu, because that one is
    // bound to folderB.
    top->selectNode(&folderB, 2);
    EXPECT_TRUE(sub->isCheckEntry(2));
    EXPECT_FALSE(sub->isCheckEntry(0));
    EXPECT_EQ(sub->getCurrentIndex(true), 2);
    for (long i = 0; i < 3; ++i)
        EXPECT_FALSE(top->isCheckEntry(i));
    EXPECT_EQ(top->getCurrentIndex(true), -1);

    // Selecting in another menu must also clear the old check in the submenu, so that one entry at
    // most is checked in the whole tree.
    top->selectNode(&folderA, 0);
    EXPECT_TRUE(top->isCheckEntry(0));
    EXPECT_FALSE(sub->isCheckEntry(2));

    // A node that no menu holds leaves nothing checked anywhere.
    top->selectNode(&elsewhere, 0);
    for (long i = 0; i < 3; ++i) {
        EXPECT_FALSE(top->isCheckEntry(i));
        EXPECT_FALSE(sub->isCheckEntry(i));
    }
    // Selecting moves the checks but not the binding: the top menu still answers with the node it
    // was built with until setNode replaces it.
    EXPECT_EQ(top->getNode(), &folderA);
    top->setNode(&folderB);
    EXPECT_EQ(top->getNode(), &folderB);
}

TEST_F(MenuTest, PresetMenuKeepsItsNameAtMinusOneAndRenamesUnderTheNameTag)
{
    auto* menu = new CPresetMenu(kGUIPresetMenu, CRect(0, 0, 120, 13), &listener,
                                 getCachedBitmap(102), nullptr, kGUIPresetName);
    frame()->addView(menu);
    menu->addEntry("Bank - Lead");
    menu->addEntry("Bank - Pad");
    menu->setPresetName("My Program");
    // At -1 no entry is current, so the name set above is shown; at 1 the title of entry 1 takes
    // its place.
    menu->setValue(-1.0f);
    frame()->draw(nullptr);
    EXPECT_STREQ(menu->nameText.getText(), "My Program");
    EXPECT_EQ(menu->getCurrentIndex(true), -1);
    menu->setValue(1.0f);
    frame()->draw(nullptr);
    EXPECT_STREQ(menu->nameText.getText(), "Bank - Pad");

    std::string opened;
    setTextEditHandler([&](CTextEdit&, std::string& t) {
        opened = t;
        t = "Renamed";
        return TextEditAction::commit;
    });
    CPoint where(5, 5);
    menu->onMouseDown(where, kRButton);
    // The edit opens with the part after the bank prefix: the menu shows "Bank - Pad", but only
    // "Pad" is offered for renaming.
    EXPECT_EQ(opened, "Pad");
    ASSERT_FALSE(listener.tags.empty());
    EXPECT_EQ(listener.tags.back(), kGUIPresetName);
    EXPECT_EQ(listener.texts.back(), "Renamed");
}

TEST_F(MenuTest, PresetNameSitsOnTheMenusOwnBackgroundWithAOnePixelInset)
{
    // Six columns of 20 pixels and one entry of 11 rows match the menu's 120 x 11 rectangle
    // exactly.
    CDIB* background = makeStrip(6, 1);  // 120 x 11
    auto* menu = new CPresetMenu(kGUIPresetMenu, CRect(10, 20, 130, 31), &listener,
                                 getCachedBitmap(102), background, kGUIPresetName);
    frame()->addView(menu);
    // Each side moves in by one pixel: 10 and 20 become 11 and 21, 130 and 31 become 129 and 30.
    // The background offsets of 1 below make up for this inset.
    EXPECT_EQ(menu->nameText.getViewSize(), CRect(11, 21, 129, 30));
    EXPECT_EQ(menu->nameText.backgroundOffsetX, 1);
    EXPECT_EQ(menu->nameText.backgroundOffsetY, 1);
    // The text's background is the menu's own picture.
    EXPECT_EQ(menu->nameText.backgroundCopy->pixels[2 + 4 * 25 + 5 * menu->nameText.backgroundCopy->stride], 5);
    // Nothing is asserted about the overlong name; drawing it just has to complete.
    menu->setPresetName("A name far too long to fit into the preset box at all");
    frame()->draw(nullptr);
    background->forget();
}

TEST_F(MenuTest, TypedEntryMenuOpensTheCurrentTitleAndReportsUnderTheNameTag)
{
    auto* menu = new dMenu(kSync1, &listener, getCachedBitmap(101), CRect(0, 0, 40, 11), nullptr,
                           kGUIEditSync1);
    menu->setCentred(true);
    frame()->addView(menu);
    menu->addEntry("1/4");
    menu->addEntry("1/16t");
    menu->setValue(1.0f);

    std::string opened;
    setTextEditHandler([&](CTextEdit&, std::string& t) {
        opened = t;
        t = "3/16";
        return TextEditAction::commit;
    });
    CPoint where(5, 5);
    EXPECT_EQ(menu->onMouseDown(where, kRButton), kMouseDownEventHandledButDontNeedMovedOrUpEvents);
    EXPECT_EQ(opened, "1/16t");
    // Comparing the whole list also rules out a second report under the menu's own tag, kSync1.
    EXPECT_EQ(listener.tags, (std::vector<long>{kGUIEditSync1}));
    EXPECT_EQ(listener.texts, (std::vector<std::string>{"3/16"}));

    // The title is drawn centred in white.
    frame()->draw(nullptr);
    // The start values lie outside the 40 columns, so if no white pixel is found rightmost stays
    // -1 and the assertion after the loops stops the test.
    int leftmost = 99, rightmost = -1;
    for (int x = 0; x < 40; ++x)
        for (int y = 0; y < 11; ++y) {
            const unsigned char* p = frame()->getBackBuffer().pixel(x, y);
            if (p[0] == 255 && p[1] == 255 && p[2] == 255) {
                leftmost = std::min(leftmost, x);
                rightmost = std::max(rightmost, x);
            }
        }
    ASSERT_GE(rightmost, 0);
    // Columns run from 0 to 39, so 39 - rightmost is the right margin. A title from column 8 to 30
    // has margins 8 and 9, which is within the tolerance of 2.
    EXPECT_NEAR(leftmost, 39 - rightmost, 2);
}

TEST(FileDialog, RequestFieldsAndTheReturnedPath)
{
    VstFileSelect seen{};
    VstFileType seenType;
    std::string answer = "C:\\Presets\\Lead.vli";
    bool choose = true;
    setFileSelectorHandler([&](const VstFileSelect& request, std::string& path) {
        seen = request;
        // Copying the request copies just the pointer to its file types, so the type itself is
        // copied here while the call is still running.
        seenType = *request.fileTypes;
        path = answer;
        return choose;
    });
    char buffer[64] = "unchanged";
    EXPECT_NE(selectFile("C:\\Presets\\", buffer, nullptr, true, "Load Preset", "vli", sizeof(buffer)), 0);
    EXPECT_STREQ(buffer, "C:\\Presets\\Lead.vli");
    EXPECT_EQ(seen.command, kVstFileLoad);
    EXPECT_EQ(seen.type, kVstFileType);
    EXPECT_EQ(seen.nbFileTypes, 1);
    EXPECT_STREQ(seen.title, "Load Preset");
    EXPECT_STREQ(seen.initialPath, "C:\\Presets\\");
    EXPECT_EQ(seen.returnPath, buffer);
    EXPECT_STREQ(seenType.name, "");
    EXPECT_STREQ(seenType.macType, "vli");
    EXPECT_STREQ(seenType.dosType, "vli");
    EXPECT_STREQ(seenType.unixType, "vli");
    EXPECT_STREQ(seenType.mimeType1, "vli");
    EXPECT_STREQ(seenType.mimeType2, "");

    // An empty extension is passed on as empty type fields, and false for the fourth argument asks
    // for a save instead of a load.
    EXPECT_NE(selectFile("", buffer, nullptr, false, "Save Bank", "", sizeof(buffer)), 0);
    EXPECT_EQ(seen.command, kVstFileSave);
    EXPECT_STREQ(seenType.dosType, "");

    // Cancelled, or a path the buffer cannot hold: no choice, buffer untouched.
    std::strcpy(buffer, "unchanged");
    choose = false;
    EXPECT_EQ(selectFile("", buffer, nullptr, true, "t", "vlb", sizeof(buffer)), 0);
    choose = true;
    // 100 characters cannot fit in the 64-byte buffer, and the path must be refused whole, not cut
    // short.
    answer = std::string(100, 'x');
    EXPECT_EQ(selectFile("", buffer, nullptr, true, "t", "vlb", sizeof(buffer)), 0);
    EXPECT_STREQ(buffer, "unchanged");
    // The handler captures this test's locals by reference, so it has to be removed before they go
    // out of scope.
    setFileSelectorHandler(nullptr);
}

}  // namespace
