#pragma once
// PlugEd: the product's editor. The effect makes one at its own construction
// and keeps it for its whole life; the window (a frame with the view tree
// built from the layout resource "ui") exists only while the editor is open.
// The toolkit's editor base builds the generic elements of the layout and
// hands every other element to `createCustomView`, which makes the product's
// widgets.
//
// The class is written in several source files, one per concern:
//   PlugEd.cpp        construction, and the editor's life with its window
//   PlugEdLayout.cpp  the element builder (`createCustomView`) and the menu
//                     texts of the layout (`addMenuEntriesFromText`)
//
// Context: the host's user-interface thread.

#include <cstdint>

#include "editor_toolkit/VGEditor.h"

class Plug;
namespace VSTGUI {
class COptionMenu;
}

class PlugEd : public VGEditor
{
public:
    /// An editor for `effect`, which it becomes the editor of (the effect
    /// deletes it); built closed. Hands the effect base's wheel-hook switch on
    /// to the toolkit's.
    explicit PlugEd(Plug* effect);

    /// The product's layout elements by name (ASCII letters in any case); null
    /// for a name that is not one of them, or when the widget cannot be made.
    VSTGUI::CView* createCustomView(const char* name, VSTGUI::CRect& rect,
                                    VSTGUI::CControlListener* listener, int32_t tag,
                                    VSTGUI::CFrame* frame, VSTGUI::CPoint& offset,
                                    VSTGUI::CPoint& secondPoint, char** attributes) override;
    /// The parameter number of a parameter enumeration name ("kGUIPanel"), as
    /// the layout's "tag", "alttag" and "nametag" write them; -1 for null, a
    /// name that is not one, or a number.
    int32_t getTagForName(const char* name) override;

protected:
    /// The effect this editor belongs to.
    Plug* getPlug() const;
};

/// Appends the entries of a layout menu text to `menu`: the text is cut at
/// every backslash followed by 'n' (the two characters, not a line feed), and
/// each piece, the one after the last separator included, becomes one entry
/// (a piece "-" is a separator). So "" gives one empty entry and "A\n" gives
/// "A" and an empty entry. A piece longer than 255 characters keeps its first
/// 255. Nothing for a null text or menu.
void addMenuEntriesFromText(const char* text, VSTGUI::COptionMenu* menu);
