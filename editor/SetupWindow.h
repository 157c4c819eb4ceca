#pragma once
// The panel inside the editor's setup page: one tab per page of global
// preferences, each setting a row of option buttons, and a last tab with the
// credits and a button that saves the effect's current state as the default
// bank. Choosing an option stores it in the global settings at once (which
// rewrite the registry value "globals" whole) and tells the listener, the
// editor, which applies the settings.
//
// The window draws itself with lines, filled rectangles and the drawing
// context's text; it has no bitmaps. Context: editor thread only.

#include <string>
#include <vector>

#include "editor_toolkit/WidgetBase.h"

class Plug;

class SetupWindow : public nControl
{
public:
    /// A window over `size` (in its parent's coordinates) with the tag
    /// kGUIPrefsChange; the tab count comes from the settings defaults (the
    /// largest setting page + 2). `effect` gives the bank chunk and the
    /// default bank path.
    SetupWindow(VSTGUI::CControlListener* listener, const VSTGUI::CRect& size, Plug* effect);

    void draw(VSTGUI::CDrawContext* context) override;
    /// Left button only (every left press counts as handled): a tab of the
    /// strip, the Save button of the credits tab, or an option button of the
    /// rows of the last draw.
    VSTGUI::CMouseEventResult onMouseDown(VSTGUI::CPoint& where, const long& buttons) override;
    bool isTypeOf(const char* className) const override;
    VSTGUI::CView* newCopy() const override;

    /// Shows tab `index`; -1 is the last (credits) tab.
    virtual void setPage(int index);

    /// Name of tab `index`: "Preferences" for the first, "Credits" for the
    /// last, "Preferences <n>" for any further preferences page.
    std::string tabName(int index) const;

    int tabCount = 2;
    int currentTab = 0;
    int rowCount = 0;           ///< rows of the last draw of a preferences tab
    bool defaultSaved = false;  ///< the default bank was written
    bool saveFailed = false;    ///< the last Save could not write the file
    Plug* effect = nullptr;
    std::vector<int> rowSettings;  ///< setting index of each row of the last draw

private:
    /// Writes the effect's bank chunk to its default bank path, replacing an
    /// existing file only once the new one is complete. True on success.
    bool saveDefaultBank();
    void drawOptionButton(VSTGUI::CDrawContext* context, int x, int y, const char* label,
                          bool chosen);
};
