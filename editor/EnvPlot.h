#pragma once
// The envelope follower's graph: one vertical bar per pixel column, as high as
// the largest envelope value in the stretch of history the column covers,
// oldest history at the left.
//
// Context: editor thread. The history is read from the effect at every draw
// without a lock while the audio thread writes it, so a bar may mix values of
// two successive blocks.

#include "editor_toolkit/WidgetBase.h"

class Plug;

class EnvPlot : public nControl
{
public:
    /// `effect` is the effect whose envelope history is shown (not owned).
    EnvPlot(VSTGUI::CControlListener* listener, const VSTGUI::CRect& size, long tag, Plug* effect);

    /// Takes over parent and frame on the first attach; every attach copies
    /// the pixels of the nearest ancestor's background behind the view.
    bool attached(VSTGUI::CView* parent) override;
    /// The background, the bars in red 12, green 40, blue 61, then the
    /// finished picture into the context at the view's rectangle.
    void draw(VSTGUI::CDrawContext* context) override;
    bool isTypeOf(const char* className) const override;
    VSTGUI::CView* newCopy() const override;

    Plug* effect;  ///< not owned
};
