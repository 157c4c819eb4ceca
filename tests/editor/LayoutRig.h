// The product editor over a live effect, opened without a window, with the
// layout resource or with a small layout text of a test's own; and a walk
// over the built view tree that names each view by the layout element that
// makes it and gives its rectangle in frame coordinates.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "editor/PlugEd.h"
#include "effect/Plug.h"
#include "vstgui.h"

namespace layout_test {

/// The editor with the registry and the builder's helpers in reach.
class TestPlugEd : public PlugEd
{
public:
    using PlugEd::PlugEd;
    using PlugEd::controls;
};

struct LayoutRig
{
    explicit LayoutRig(audioMasterCallback host = nullptr)
        : plug(std::make_unique<Plug>(host)), editor(new TestPlugEd(plug.get()))
    {
    }
    ~LayoutRig()
    {
        editor->close();
        plug.reset();  // deletes the editor
    }

    /// Opens the editor with the module's layout resource.
    void openLayout() { editor->openFromResource(nullptr, "ui"); }

    /// Opens the editor with `elements` inside a 400 x 300 root page whose
    /// background is resource 300; answers the root page's first view.
    VSTGUI::CView* build(const std::string& elements)
    {
        editor->openFromResource(nullptr, "no such layout");
        std::string text = "<?xml version=\"1.0\"?>\n<ui><nPage x=0 y=0 width=400 height=300 background=300>" +
                           elements + "</nPage></ui>";
        editor->buildFromXMLText(text.data(), static_cast<int32_t>(text.size()));
        VSTGUI::CViewContainer* root = rootPage();
        return root && root->getNbViews() > 0 ? root->getView(0) : nullptr;
    }

    VSTGUI::CFrame* frame() const { return editor->getFrame(); }
    VSTGUI::CViewContainer* rootPage() const
    {
        VSTGUI::CFrame* f = frame();
        return f && f->getNbViews() > 0 ? dynamic_cast<VSTGUI::CViewContainer*>(f->getView(0)) : nullptr;
    }

    std::unique_ptr<Plug> plug;
    TestPlugEd* editor;  ///< owned by the effect
};

/// One view of the built tree.
struct BuiltView
{
    std::string element;  ///< the layout element that makes this kind of view
    int x, y, width, height;  ///< in frame coordinates
    int tag;
    int page;             ///< page number of pages and groups, else -1
    int select;           ///< the value a hover area or page selector sends, else -1
    int image;            ///< resource id of the background bitmap, 0 for none
    VSTGUI::CView* view;
    int depth;            ///< 0 for the frame's own children
};

/// The layout element name for a view, "" for views the widgets add beside
/// themselves (a slider's value box, a graph's context menu).
std::string elementOf(VSTGUI::CView* view);

/// Every view under the container, depth first in document order.
std::vector<BuiltView> walkViews(VSTGUI::CViewContainer* container);

/// The resource id of a cached bitmap, 0 for null, -1 for one not in the cache.
int imageIdOf(const VSTGUI::CBitmap* bitmap);

}  // namespace layout_test
