/*
 * Flattens a built view tree into a list of records that tests can compare with the layout. The
 * walk starts at the container's children and records each view before going into that view's own
 * children, handing down its position as their origin. The element name comes from the view's
 * dynamic type, the image id from a search of the toolkit's bitmap cache. The records hold plain
 * view pointers, so they are usable only while the tree exists.
 */
#include "LayoutRig.h"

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

namespace layout_test {

// The first cast that succeeds decides the name, and a cast also accepts derived classes, so a
// class must be tested ahead of its bases. The view must not be null: every cast would fail and
// the typeid at the end would throw.
std::string elementOf(CView* v)
{
    if (dynamic_cast<SetupWindow*>(v)) return "SetupWindow";
    if (dynamic_cast<BezierGraph*>(v)) return "BGraph";
    if (dynamic_cast<BezierGraphMenu*>(v)) return "";
    if (dynamic_cast<EnvPlot*>(v)) return "EnvGraph";
    if (auto* knob = dynamic_cast<CEQKnob*>(v)) return knob->inactive ? "CEQKnobD" : "CEQKnob";
    if (dynamic_cast<CEQHSlider*>(v)) return "CEQHSlider";
    if (auto* text = dynamic_cast<CEQText*>(v)) {
        // Only display mode 1 has an element name, and noteDisplay wins over leftAligned.
        if (text->displayMode != 1) return "";
        if (text->noteDisplay) return "CEQTextNote";
        return text->leftAligned ? "CEQTextL" : "CEQText";
    }
    if (auto* menu = dynamic_cast<dMenu*>(v)) return menu->centred ? "dMenuC" : "dMenu";
    if (dynamic_cast<nMenu*>(v)) return "nMenu";
    if (dynamic_cast<CPresetMenu*>(v)) return "CPresetMenu";
    if (dynamic_cast<SOptionMenuHover*>(v)) return "SOptionMenuH";
    if (dynamic_cast<SOptionMenu*>(v)) return "SOptionMenu";
    if (dynamic_cast<nHoverButton*>(v)) return "nHoverButton";
    if (dynamic_cast<CMovieButton4*>(v)) return "CMovieButton4";
    if (dynamic_cast<CMovieButton3*>(v)) return "CMovieButton3";
    if (dynamic_cast<CKickButton*>(v)) return "CKickButton2";
    if (dynamic_cast<nHover*>(v)) return "nHover";
    if (dynamic_cast<nTiled*>(v)) return "nTiled";
    if (dynamic_cast<nPageSelect*>(v)) return "nPageSelect";
    if (dynamic_cast<nDraggablePage*>(v)) return "nDraggablePage";
    if (dynamic_cast<nGroup*>(v)) return "nGroup";
    if (dynamic_cast<nPage*>(v)) return "nPage";
    if (dynamic_cast<nCGViewContainer*>(v)) return "nCGViewContainer";
    if (dynamic_cast<CTextLabel*>(v)) return "TextLabel";
    // Matches no layout element, so a comparison fails with the type's name in its message.
    return std::string("unexpected ") + typeid(*v).name();
}

// Compares pointers, not pixels; bitmaps and ids run in parallel, so the index found in one is
// used in the other.
int imageIdOf(const CBitmap* bitmap)
{
    if (!bitmap) return 0;
    for (size_t i = 0; i < bitmapCache.bitmaps.size(); ++i)
        if (bitmapCache.bitmaps[i] == bitmap) return bitmapCache.ids[i];
    return -1;
}

namespace {

// `left` and `top` are the container's own position: a view at 10,20 in a page at 100,50 is
// recorded at 110,70, which becomes the origin for its children.
void walk(CViewContainer* container, int left, int top, int depth, std::vector<BuiltView>& out)
{
    for (long i = 0; i < container->getNbViews(); ++i) {
        CView* v = container->getView(i);
        const CRect& r = v->getViewSize();
        BuiltView b;
        b.element = elementOf(v);
        b.x = left + static_cast<int>(r.left);
        b.y = top + static_cast<int>(r.top);
        b.width = static_cast<int>(r.width());
        b.height = static_cast<int>(r.height());
        b.tag = -1;
        if (auto* control = dynamic_cast<CControl*>(v)) b.tag = static_cast<int>(control->getTag());
        // Comes second, so the iControl tag wins where a view is both kinds.
        if (auto* tagged = dynamic_cast<iControl*>(v)) b.tag = tagged->getTag();
        b.page = -1;
        if (auto* page = dynamic_cast<nPage*>(v)) b.page = page->pageNumber;
        b.select = -1;
        if (auto* hover = dynamic_cast<nHover*>(v)) b.select = static_cast<int>(hover->selectValue);
        if (auto* selector = dynamic_cast<nPageSelect*>(v)) b.select = selector->selectValue;
        b.image = imageIdOf(v->getBackground());
        b.view = v;
        b.depth = depth;
        // Stored before the descent, which puts parents ahead of their children; `b` stays a local
        // copy, so growth of `out` cannot disturb the origin passed on.
        out.push_back(b);
        if (auto* inner = dynamic_cast<CViewContainer*>(v))
            walk(inner, b.x, b.y, depth + 1, out);
    }
}

}  // namespace

// A null container gives an empty list. The container itself is not recorded and its position is
// not added, so only a walk from the frame gives frame coordinates.
std::vector<BuiltView> walkViews(CViewContainer* container)
{
    std::vector<BuiltView> out;
    if (container) walk(container, 0, 0, 0, out);
    return out;
}

}  // namespace layout_test
