// A picture for a person to look at, written into the build folder
// (layout/preset-menu.png): the editor in the full layout with the preset box
// out and the preset menu open over the factory bank's programs and a presets
// folder, one bank's sub-menu open beside it. The popup list is the system's
// business, so the picture draws it as a plain system menu would: a row per
// entry, separators as lines, a check on the current program, an arrow on
// every sub-menu.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "PresetRig.h"
#include "editor_toolkit/Frame.h"
#include "editor_toolkit/Pages.h"

using namespace VSTGUI;
using namespace preset_test;

namespace {

constexpr int kRow = 13;
const CColor kMenuFace = {240, 240, 240, 255};
const CColor kMenuEdge = {110, 110, 110, 255};
const CColor kChosenRow = {0, 100, 200, 255};
const CColor kInk = {20, 20, 20, 255};

// Draws `menu` as a popup list with its top-left corner at (left, top);
// answers its rectangle. Row `open` (a sub-menu's) is highlighted.
CRect drawPopup(CDrawContext& context, const COptionMenu& menu, int left, int top, long open)
{
    int width = 60;
    for (long i = 0; i < menu.getNbEntries(); ++i)
        width = std::max(width, static_cast<int>(context.getStringWidth(menu.getEntry(i)->getTitle())) + 34);
    const CRect box(left, top, left + width, top + 4 + kRow * static_cast<int>(menu.getNbEntries()));
    context.setFillColor(kMenuFace);
    context.setFrameColor(kMenuEdge);
    context.drawRect(box, kDrawFilledAndStroked);
    for (long i = 0; i < menu.getNbEntries(); ++i) {
        const CMenuItem* item = menu.getEntry(i);
        const int y = top + 2 + kRow * static_cast<int>(i);
        if (item->isSeparator()) {
            context.setFrameColor(kMenuEdge);
            context.drawLine(CPoint(left + 4, y + kRow / 2), CPoint(box.right - 4, y + kRow / 2));
            continue;
        }
        const bool highlighted = i == open;
        if (highlighted) {
            context.setFillColor(kChosenRow);
            context.fillRect(CRect(left + 2, y, box.right - 2, y + kRow));
        }
        const CColor ink = highlighted ? kWhiteCColor : kInk;
        context.setFontColor(ink);
        context.setFrameColor(ink);
        context.drawString(item->getTitle(), CPoint(left + 16, y + 10));
        if (item->isChecked()) {
            context.drawLine(CPoint(left + 5, y + 6), CPoint(left + 8, y + 9));
            context.drawLine(CPoint(left + 8, y + 9), CPoint(left + 13, y + 3));
        }
        if (item->getSubmenu())
            for (int k = 0; k < 4; ++k)
                context.drawLine(CPoint(box.right - 10 + k, y + 3 + k), CPoint(box.right - 10 + k, y + 10 - k));
    }
    return box;
}

}  // namespace

TEST(PresetMenuPicture, TheOpenMenuListsTheFactoryProgramsAndTheFolder)
{
    // The factory bank the build made, installed where the effect loads it.
    const std::string install = w32::mapPath("C:\\Program Files\\Tarnwick\\Vibrolune\\");
    std::filesystem::create_directories(install);
    std::filesystem::copy_file(VL_FACTORY_BANK_FILE, install + "Factory Bank.vlb");

    // A presets folder as a user fills it: a bank saved from the effect,
    // single presets, a folder of presets.
    {
        Plug saver(nullptr);
        const char* names[] = {"Lead Up", "Drone Low", "Slap 90", "-", "Ambient Wash", "Tight Double"};
        for (int j = 0; j < kNumPrograms; ++j)
            saver.setProgramNameIndexed(j < 6 ? names[j] : "-", j);
        void* data = nullptr;
        const VstInt32 n = saver.getChunk(&data, false);
        writeFile(presetsFolder() + "/Live Set.vlb", std::string(static_cast<char*>(data), n));
    }
    writeFile(presetsFolder() + "/Vocal Doubler.vli", presetFile(nullptr, 0.52f));
    writeFile(presetsFolder() + "/12 String.vli", presetFile(nullptr, 0.75f));
    writeFile(presetsFolder() + "/Guitar/Crunch Shift.vli", presetFile(nullptr, 0.6f));
    writeFile(presetsFolder() + "/Guitar/2 Fifths.vli", presetFile(nullptr, 0.65f));

    BrowserRig rig;
    ASSERT_EQ(rig.programName(0), "Init") << "the factory bank loaded";
    rig.plug->setProgram(16);
    rig.editor->panelState = 1;
    CControl* toggle = rig.editor->getControl(rig.editor->findControl(kGUIPresetPage, -1));
    toggle->setValue(1.0f);
    rig.editor->valueChanged(toggle);
    for (int tick = 0; tick < 4; ++tick) {
        w32::advanceClock(40);
        rig.editor->idle();
    }
    ASSERT_NE(rig.menu(), nullptr);

    // Where the menu lies in the frame: inside the preset box, whose page
    // the registry lists through a wrapper.
    const int32_t box = rig.editor->findControl(kGUIPresetBox, -1);
    ASSERT_GE(box, 0);
    auto* wrapper = dynamic_cast<iControlWrapper*>(rig.editor->getControl(box));
    auto* page = wrapper ? dynamic_cast<nPage*>(wrapper->target) : nullptr;
    ASSERT_NE(page, nullptr);
    const CRect boxRect = page->CView::getViewSize();
    ASSERT_EQ(boxRect.top, PlugEd::kPresetBoxShownY);
    const CRect menuRect = rig.menu()->getViewSize();
    const int left = static_cast<int>(boxRect.left + menuRect.left);
    const int top = static_cast<int>(boxRect.top + menuRect.bottom);

    const std::vector<std::string> listed = titles(rig.menu());
    const long bankEntry = std::find(listed.begin(), listed.end(), "Live Set") - listed.begin();
    ASSERT_LT(bankEntry, static_cast<long>(listed.size()));
    std::string path;
    setPopupHandler([&](COptionMenu& shown) {
        rig.frame()->draw(nullptr);
        CDrawContext context(rig.frame(), rig.frame()->getBackBuffer());
        const CRect list = drawPopup(context, shown, left, top, bankEntry);
        drawPopup(context, *shown.getSubMenu(bankEntry), static_cast<int>(list.right) - 3,
                  top + 2 + kRow * static_cast<int>(bankEntry) - 2, -1);
        std::filesystem::create_directories(VL_LAYOUT_PICTURE_DIR);
        path = std::string(VL_LAYOUT_PICTURE_DIR) + "/preset-menu.png";
        EXPECT_TRUE(writePNG(rig.frame()->getBackBuffer(), path.c_str())) << path;
        return PopupChoice{};  // dismissed
    });
    CPoint where(left + 2, top - 2);
    rig.menu()->onMouseDown(where, kLButton);
    setPopupHandler(nullptr);
    EXPECT_FALSE(path.empty()) << "the menu popped up";
    EXPECT_EQ(titles(rig.subMenu(bankEntry)),
              (std::vector<std::string>{"Ambient Wash", "Drone Low", "Lead Up", "Slap 90", "Tight Double"}));
}
