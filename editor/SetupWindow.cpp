/*
 * Draws a tabbed settings panel and turns left mouse presses on it into stored settings, tab
 * changes or a saved default bank. Drawing and hit testing share one layout: the tab strip takes
 * an eighth of the height, and rows and buttons are placed below it with the same constants.
 * draw() records in rowSettings which setting a row shows, and onMouseDown() looks the pressed row
 * up there, so a draw has to come before a press can reach an option. Presses only change state
 * and mark the window dirty; the next draw shows the result.
 */
#include "editor/SetupWindow.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "editor/PresetFolder.h"
#include "effect/Plug.h"
#include "framework/GlobalSettings.h"
#include "framework/ParameterNames.h"

using namespace VSTGUI;

namespace {

const char* const kTabNames[] = {"Preferences", "Credits"};

const CColor kWhite = {255, 255, 255, 255};
const CColor kGrey = {128, 128, 128, 255};
const CColor kBlack = {0, 0, 0, 255};
const CColor kChosenLabel = {93, 26, 33, 255};

// Geometry of the rows and buttons, relative to the window's top left corner.
constexpr int kRowsTop = 10;       // first row, below the tab strip
constexpr int kRowHeight = 24;
constexpr int kButtonsLeft = 150;  // first option button of a row
// Buttons are 60 pixels wide, so this pitch leaves gaps of 10; the third option of a row starts at
// 150 + 2 * 70 = 290.
constexpr int kButtonPitch = 70;
constexpr int kSaveLeft = 180;     // the credits tab's Save button
// Counted from the bottom of the tab strip: draw() and onMouseDown() both add the strip height to
// it.
constexpr int kSaveTop = 192;

}  // namespace

SetupWindow::SetupWindow(CControlListener* listener, const CRect& size, Plug* effect)
    : nControl(listener, size, kGUIPrefsChange), effect(effect)
{
    setTransparency(true);
    GlobalSettings* settings = getGlobalSettings();
    int lastPage = 0;
    for (int n = 0; n < settings->getSettingCount(); ++n)
        if (settings->getSettingPage(n) > lastPage)
            lastPage = settings->getSettingPage(n);
    // Pages count from 0, so a largest page of 1 gives three tabs: pages 0 and 1, then the
    // credits. Without settings lastPage stays 0 and two tabs remain, which keeps draw() from
    // dividing by zero.
    tabCount = lastPage + 2;
}

std::string SetupWindow::tabName(int index) const
{
    if (index == tabCount - 1)
        return kTabNames[1];
    if (index == 0)
        return kTabNames[0];
    return std::string(kTabNames[0]) + " " + std::to_string(index + 1);
}

void SetupWindow::setPage(int index)
{
    // Indexes past the end also land on the credits tab, and negative ones other than -1 on the
    // first: with three tabs, 7 gives 2 and -4 gives 0.
    if (index == -1 || index >= tabCount)
        index = tabCount - 1;
    if (index < 0)
        index = 0;
    currentTab = index;
    setDirty(true);
}

void SetupWindow::drawOptionButton(CDrawContext* context, int x, int y, const char* label,
                                   bool chosen)
{
    context->setFillColor(chosen ? kWhite : kGrey);
    // The box is 60 by 18 pixels and starts two below y. The outline runs along its last pixels, x
    // + 59 and y + 19, which are also the inclusive limits of the Save test in onMouseDown().
    context->fillRect(CRect(x, y + 2, x + 60, y + 20));
    context->setFrameColor(kBlack);
    context->moveTo(CPoint(x, y + 2));
    context->lineTo(CPoint(x + 59, y + 2));
    context->lineTo(CPoint(x + 59, y + 19));
    context->lineTo(CPoint(x, y + 19));
    context->lineTo(CPoint(x, y + 2));
    context->setFontColor(chosen ? kChosenLabel : kWhite);
    // Centred on the middle of the box: a label 24 pixels wide starts at x + 18.
    const int textWidth = context->getStringWidth(label);
    context->drawString(label, CPoint(x + 30 - textWidth / 2, y + 16));
}

void SetupWindow::draw(CDrawContext* context)
{
    const int left = size.left;
    const int top = size.top;
    // Integer division: 400 pixels over three tabs gives 133 for a tab and leaves one pixel over
    // at the right.
    const int w = width / tabCount;
    const int s = height / 8;
    context->setFont(kNormalFontSmall);

    // The tab strip: separators, a line under every tab but the open one,
    // the names centred.
    context->setFrameColor(kWhite);
    for (int k = 1; k < tabCount; ++k)
        context->drawLine(CPoint(left + w * k, top), CPoint(left + w * k, top + s));
    for (int i = 0; i < tabCount; ++i)
        if (i != currentTab)
            context->drawLine(CPoint(left + w * i, top + s), CPoint(left + w * (i + 1), top + s));
    context->setFontColor(kWhite);
    for (int i = 0; i < tabCount; ++i) {
        const std::string name = tabName(i);
        const int textWidth = context->getStringWidth(name.c_str());
        context->drawString(name.c_str(), CPoint(left + w * i + w / 2 - textWidth / 2, top + s / 2 + 3));
    }

    // On the credits tab the list stays empty, so rowCount becomes 0 as well.
    rowSettings.clear();
    if (currentTab == tabCount - 1) {
        char version[64];
        std::snprintf(version, sizeof version, "Vibrolune version %d",
                      effect ? static_cast<int>(effect->getVendorVersion()) : 0);
        context->setFontColor(kWhite);
        context->drawString(version, CPoint(left + 20, top + s + 48));
        context->drawString("Pitch shifting, delay and filter engines by Tarnwick.",
                            CPoint(left + 20, top + s + 68));
        context->drawString("Editor, artwork and factory presets by Tarnwick.",
                            CPoint(left + 20, top + s + 88));
        context->drawString("Thanks to everyone who tested the early builds.",
                            CPoint(left + 20, top + s + 108));
        context->drawString("Save current state as default:", CPoint(left + 20, top + s + 208));
        // The button borrows the look of a chosen option to show that the last save succeeded.
        drawOptionButton(context, left + kSaveLeft, top + s + kSaveTop, "Save", defaultSaved);
        if (saveFailed) {
            context->setFontColor(kWhite);
            context->drawString("The default bank file could not be written.",
                                CPoint(left + 20, top + s + 232));
        }
    } else {
        GlobalSettings* settings = getGlobalSettings();
        int y = s + kRowsTop;
        for (int n = 0; n < settings->getSettingCount(); ++n) {
            if (settings->getSettingPage(n) != currentTab)
                continue;
            const char* name = settings->getSettingName(n);
            context->setFontColor(kWhite);
            context->drawString(name ? name : "", CPoint(left + 10, top + y + 16));
            // The stored value is the index of the chosen option; a value outside the row's
            // options highlights none of them.
            const int chosen = settings->getValue(name ? name : "");
            for (int k = 0; k < settings->getValueCount(n); ++k) {
                const char* label = settings->getValueLabel(n, k);
                drawOptionButton(context, left + kButtonsLeft + kButtonPitch * k, top + y,
                                 label ? label : "", chosen == k);
            }
            // Settings of other pages are skipped, so row numbers and setting indexes differ: if
            // only settings 3 and 5 are on this page, row 1 stands for setting 5.
            rowSettings.push_back(n);
            y += kRowHeight;
        }
    }
    rowCount = static_cast<int>(rowSettings.size());
    setDirty(false);
}

CMouseEventResult SetupWindow::onMouseDown(CPoint& where, const long& buttons)
{
    if (!(buttons & kLButton))
        return kMouseEventNotHandled;
    const int y = where.v - size.top;
    const int x = where.h - size.left;
    const int s = height / 8;

    if (y > 0 && y < s) {
        if (width > 0) {
            // Multiplying before dividing keeps the fraction of a tab: with 400 pixels and three
            // tabs, x = 134 gives 402 / 400 = 1. The limits below hold an x at or beyond the
            // window's edges to a real tab.
            int tab = x * tabCount / width;
            if (tab > tabCount - 1)
                tab = tabCount - 1;
            if (tab < 0)
                tab = 0;
            currentTab = tab;
            setDirty(true);
        }
    } else if (currentTab == tabCount - 1) {
        if (x >= kSaveLeft && x <= kSaveLeft + 59 && y >= s + kSaveTop + 2 && y <= s + kSaveTop + 19) {
            const bool saved = saveDefaultBank();
            defaultSaved = saved;
            saveFailed = !saved;
            setDirty(true);
        }
    } else {
        // Division truncates toward zero, so the few pixels above the first
        // row and left of a row's first button still belong to them.
        const int row = (y - s - kRowsTop) / kRowHeight;
        // The gap to the right of a button counts as part of it: x = 215 gives 65 / 70 = 0, and
        // column 1 begins at x = 220.
        const int column = (x - kButtonsLeft) / kButtonPitch;
        if (row >= 0 && row < rowCount && column >= 0) {
            GlobalSettings* settings = getGlobalSettings();
            const int n = rowSettings[row];
            const char* name = settings->getSettingName(n);
            // A press to the right of the last option changes nothing. Pressing the option already
            // chosen still stores it and notifies the listener.
            if (name && column < settings->getValueCount(n)) {
                // valueChanged() carries only this control, not the setting or its value, so the
                // new value has to be stored before the call.
                settings->setValue(name, column);
                if (listener)
                    listener->valueChanged(this);
                setDirty(true);
            }
        }
    }
    return kMouseEventHandled;
}

bool SetupWindow::saveDefaultBank()
{
    if (!effect)
        return false;
    const char* path = effect->getDefaultsPath();
    if (!path || !*path)
        return false;
    void* data = nullptr;
    // Passing false asks for the whole bank instead of a single program. The size is signed, so
    // zero and negative results are turned away before the cast to size_t, where -1 would become a
    // huge length. The buffer is not freed here.
    const VstInt32 byteCount = effect->getChunk(&data, false);
    if (!data || byteCount <= 0)
        return false;

    // Through a file beside the old one and a rename, so a write that fails
    // part-way leaves the previous default bank as it was.
    return writeStateFile(path, data, static_cast<std::size_t>(byteCount));
}

bool SetupWindow::isTypeOf(const char* className) const
{
    if (std::strcmp(className, "SetupWindow") == 0)
        return true;
    return nControl::isTypeOf(className);
}

CView* SetupWindow::newCopy() const
{
    // The constructor sets up a fresh window on the first tab, so the visible state is carried
    // over field by field. Both windows point to the same listener and effect.
    auto* copy = new SetupWindow(listener, size, effect);
    copy->tabCount = tabCount;
    copy->currentTab = currentTab;
    copy->rowCount = rowCount;
    copy->defaultSaved = defaultSaved;
    copy->saveFailed = saveFailed;
    copy->rowSettings = rowSettings;
    copy->value = value;
    return copy;
}
