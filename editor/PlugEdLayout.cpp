// The product's layout elements: every element name of the layout that the
// toolkit's generic builder does not know reaches `PlugEd::createCustomView`,
// which makes the widget with the arguments and attributes that element
// stands for. The generic builder adds the view to its container and builds
// the element's children into it.

#include "editor/PlugEd.h"

#include <cstring>
#include <new>
#include <string>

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
#include "effect/Plug.h"
#include "framework/ParameterNames.h"
#include "vstcontrols.h"

using namespace VSTGUI;

namespace {

// Bitmaps the builder gives its widgets itself (resource ids).
constexpr int32_t kSmallFontBitmap = 101;
constexpr int32_t kLargeFontBitmap = 102;
constexpr int32_t kKnobStripBitmap = 700;
// Drawn by "CEQKnobD" in place of the ordinary strip, so the inactive look comes from the bitmap
// chosen as well as from the knob's inactive flag.
constexpr int32_t kInactiveKnobBitmap = 701;

// Display mode of the value texts: number and unit in their two colours.
constexpr int32_t kNumberAndUnit = 1;

// The longest menu entry a layout text makes.
constexpr size_t kMaxMenuPiece = 255;

// Element names match whatever the case of their ASCII letters; the process
// locale plays no part.
bool isElement(const char* name, const char* element)
{
    // Bytes outside A..Z pass through unchanged, so accented or multi-byte characters must match
    // exactly.
    auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
    // The loop ends at the first terminator of either name, so neither is read past its end.
    for (; *name && *element; ++name, ++element)
        if (lower(*name) != lower(*element))
            return false;
    // Equal only when both names ended together: "CEQText" against "CEQTextL" stops at the
    // terminator and at 'L', and does not match. Names that are prefixes of others can therefore
    // be tested in any order.
    return *name == *element;
}

}  // namespace

void addMenuEntriesFromText(const char* text, COptionMenu* menu)
{
    if (!text || !menu)
        return;
    const char* piece = text;
    for (;;) {
        // The search starts at the current piece and covers its full length, so a piece that gets
        // shortened still ends at its own separator and its tail never leaks into the next entry.
        const char* separator = std::strstr(piece, "\\n");
        // For the characters A\nBC the first pass finds the separator at 1 and takes "A"; the
        // second starts at 3, finds none and takes the remaining 2 characters, "BC".
        const size_t length = separator ? static_cast<size_t>(separator - piece) : std::strlen(piece);
        const std::string entry(piece, length < kMaxMenuPiece ? length : kMaxMenuPiece);
        menu->addEntry(entry.c_str());
        // Tested after the entry is added, which is why the last piece, even an empty one, still
        // becomes an entry.
        if (!separator)
            return;
        // Steps over both separator characters; at the end of the text this lands on the
        // terminator, giving the final empty piece.
        piece = separator + 2;
    }
}

int32_t PlugEd::getTagForName(const char* name)
{
    return parameterNumberOf(name);
}

// A chain of whole-name tests, each returning at once. Widgets are allocated with nothrow, so
// exhausted memory yields null, and every branch that touches its widget after construction checks
// for that first. The parameter `frame` hides the editor's member of the same name: widgets get
// the frame passed in by the builder.
CView* PlugEd::createCustomView(const char* name, CRect& rect, CControlListener* listener,
                                int32_t tag, CFrame* frame, CPoint& offset, CPoint& secondPoint,
                                char** attributes)
{
    if (!name)
        return nullptr;
    auto integer = [&](const char* attribute) { return getIntAttribute(attributes, attribute); };
    auto bitmap = [&](const char* attribute) { return getBitmapAttribute(attributes, attribute); };
    // "alttag" and "nametag" name a parameter as "tag" does; -1 without one.
    auto namedTag = [&](const char* attribute) { return getTagForName(getAttribute(attributes, attribute)); };
    // Passes a null menu straight through, so a failed allocation reaches the caller as null; a
    // menu without the attribute is returned with no entries added.
    auto withEntries = [&](COptionMenu* menu, const char* attribute) {
        if (menu)
            addMenuEntriesFromText(getAttribute(attributes, attribute), menu);
        return menu;
    };

    if (isElement(name, "nCGViewContainer"))
        return new (std::nothrow) nCGViewContainer(rect, getBoolAttribute(attributes, "hide"), frame);

    if (isElement(name, "TextLabel")) {
        CTextLabel* label = new (std::nothrow) CTextLabel(rect, getAttribute(attributes, "txt"), nullptr, 0);
        if (label) {
            label->setFontColor(kWhiteCColor);
            label->setFont(kNormalFontSmall);
            label->setTransparency(true);
        }
        return label;
    }

    if (isElement(name, "CEQKnob"))
        return new (std::nothrow) CEQKnob(listener, rect, tag, getCachedBitmap(kKnobStripBitmap));

    if (isElement(name, "CEQKnobD")) {
        CEQKnob* knob = new (std::nothrow) CEQKnob(listener, rect, tag, getCachedBitmap(kInactiveKnobBitmap));
        if (knob)
            knob->setInactive(true);
        return knob;
    }

    // The three value texts share one construction and differ only in two flags, so the variant is
    // worked out beforehand; plain "CEQText" sets both flags to false.
    const bool noteText = isElement(name, "CEQTextNote");
    const bool leftText = isElement(name, "CEQTextL");
    if (isElement(name, "CEQText") || noteText || leftText) {
        CEQText* text = new (std::nothrow)
            CEQText(rect, listener, tag, getCachedBitmap(kLargeFontBitmap), this, kNumberAndUnit, false);
        if (text) {
            text->noteDisplay = noteText;
            text->leftAligned = leftText;
        }
        return text;
    }

    if (isElement(name, "nPage"))
        return new (std::nothrow) nPage(frame, rect, bitmap("background"), tag, integer("pagenumber"));
    if (isElement(name, "nGroup"))
        return new (std::nothrow) nGroup(frame, rect, bitmap("background"), tag, integer("pagenumber"));
    if (isElement(name, "nDraggablePage"))
        return new (std::nothrow) nDraggablePage(frame, rect, bitmap("background"), tag, integer("pagenumber"));

    if (isElement(name, "nPageSelect"))
        return new (std::nothrow) nPageSelect(rect, listener, tag, integer("val"));

    // The horizontal bit is added to whatever style the layout gives, so the layout cannot leave
    // it out.
    if (isElement(name, "CEQHSlider"))
        return new (std::nothrow) CEQHSlider(bitmap("handle"), integer("rangehandle"), bitmap("background"), rect,
                                             listener, tag, secondPoint, getCachedBitmap(kSmallFontBitmap), this,
                                             offset, integer("style") | kHorizontal);

    // These two menus read their entries from "txt", while "nMenu", "dMenu" and "dMenuC" read
    // theirs from "text"; an attribute under the other name is not looked at.
    if (isElement(name, "SOptionMenu"))
        return withEntries(new (std::nothrow)
                               SOptionMenu(tag, listener, bitmap("background"), rect, namedTag("alttag")),
                           "txt");

    if (isElement(name, "SOptionMenuH"))
        return withEntries(new (std::nothrow)
                               SOptionMenuHover(tag, listener, bitmap("background"), rect, namedTag("alttag")),
                           "txt");

    if (isElement(name, "nHoverButton"))
        return new (std::nothrow) nHoverButton(tag, rect, listener, bitmap("background"));

    // The name's tag is fixed here rather than read from the layout, and `valueChanged` passes
    // text edits under that tag to `presetCommand`.
    if (isElement(name, "CPresetMenu"))
        return new (std::nothrow)
            CPresetMenu(tag, rect, listener, bitmap("font"), bitmap("background"), kGUIPresetName);

    if (isElement(name, "nMenu"))
        return withEntries(new (std::nothrow) nMenu(listener, rect, tag, bitmap("font"), bitmap("background")),
                           "text");

    const bool centredMenu = isElement(name, "dMenuC");
    if (isElement(name, "dMenu") || centredMenu) {
        dMenu* menu = new (std::nothrow)
            dMenu(tag, listener, bitmap("font"), rect, bitmap("background"), namedTag("nametag"));
        // Needs its own null check, since `withEntries` only guards the filling that follows.
        if (menu && centredMenu)
            menu->setCentred(true);
        return withEntries(menu, "text");
    }

    // The layout's tag is not passed on. `showCredits` later finds this widget by looking up
    // kGUIPrefsChange and casting the control to SetupWindow.
    if (isElement(name, "SetupWindow"))
        return new (std::nothrow) SetupWindow(listener, rect, getPlug());

    if (isElement(name, "CMovieButton3"))
        return new (std::nothrow) CMovieButton3(tag, rect, listener, bitmap("background"));
    if (isElement(name, "CMovieButton4"))
        return new (std::nothrow) CMovieButton4(tag, rect, listener, bitmap("background"));

    if (isElement(name, "nTiled"))
        return new (std::nothrow) nTiled(rect, tag, bitmap("background"));

    // "val" is read as a whole number and then converted, so a fractional value cannot be given in
    // the layout.
    if (isElement(name, "nHover"))
        return new (std::nothrow)
            nHover(rect, listener, tag, bitmap("background"), static_cast<float>(integer("val")));

    // The three LFO graphs edit the effect's shapes 0..2; any other tag finds
    // no shape and gives a graph with nothing to edit.
    if (isElement(name, "BGraph"))
        return new (std::nothrow) BezierGraph(listener, rect, tag, getPlug()->getLFOShape(tag - kGUILFOGraph1));

    if (isElement(name, "EnvGraph"))
        return new (std::nothrow) EnvPlot(listener, rect, tag, getPlug());

    // Reached only when no name matched; the caller gets the same null as for a widget that could
    // not be allocated.
    return nullptr;
}
