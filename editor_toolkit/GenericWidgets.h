#pragma once
// Three plain widgets that show one effect parameter each without artwork of
// their own, for `VGEditor::openParameterGrid`, the editor of an effect
// without a layout: the parameter's name, a dial drawn as an arc and a pointer
// line, and its display text, which a left click lets the user retype. All
// draw into 32-bit buffers of their own with the bitmap font and carry the
// host highlight.
//
// Context: the user-interface thread; `CText::setValue` may be reached from
// the thread that sets a parameter (it only rewrites the text).

#include <cstdint>

#include "editor_toolkit/BitmapFont.h"
#include "editor_toolkit/WidgetBase.h"
#include "vstgui.h"

class CDIB;
class VGEditor;

/// Drops characters from the end of `text` while it is wider than `width`,
/// then a trailing '.'.
void fitTextToWidth(char* text, const BitmapFont& font, int32_t width);

class CText : public VSTGUI::CTextEdit, public CHighlightControl
{
public:
    CText(const VSTGUI::CRect& size, VSTGUI::CControlListener* listener, long tag, CDIB* fontBitmap,
          VGEditor* editor);
    ~CText() override;

    void draw(VSTGUI::CDrawContext* context) override;
    VSTGUI::CMouseEventResult onMouseDown(VSTGUI::CPoint& where, const long& buttons) override;
    void looseFocus() override;
    bool isTypeOf(const char* type) const override;
    VSTGUI::CView* newCopy() const override;
    /// Stores the value and shows the effect's display text of it.
    void setValue(float value) override;

    VGEditor* editor;
    BitmapFont font;
    VSTGUI::CControlListener* listener;
    int32_t left, top, right, bottom;
    int32_t width, height;
    int32_t stride;
    CDIB* workBuffer;
    CDIB* backgroundBuffer;  ///< transparent black, never filled

private:
    CDIB* fontBitmap;
};

class CParamName : public nControl, public CHighlightControl
{
public:
    CParamName(VSTGUI::CControlListener* listener, const VSTGUI::CRect& size, long tag,
               CDIB* fontBitmap, VGEditor* editor);
    ~CParamName() override;

    void draw(VSTGUI::CDrawContext* context) override;
    bool isTypeOf(const char* type) const override;
    VSTGUI::CView* newCopy() const override;

    VGEditor* editor;
    char name[256];  ///< asked once; keeps the cut made to fit it
    BitmapFont font;

private:
    CDIB* fontBitmap;
};

class CLineDial : public VSTGUI::CKnob, public CHighlightControl
{
public:
    CLineDial(VSTGUI::CControlListener* listener, const VSTGUI::CRect& size, long tag);
    ~CLineDial() override;

    void draw(VSTGUI::CDrawContext* context) override;
    bool isTypeOf(const char* type) const override;
    VSTGUI::CView* newCopy() const override;

    int32_t left, top, right, bottom;
    int32_t width, height;
    int32_t stride;
    CDIB* workBuffer;
    CDIB* backgroundBuffer;  ///< transparent black, never filled
};
