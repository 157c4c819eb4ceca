#pragma once
// The toolkit's value display and editor for one parameter: the effect's own
// text of the value, drawn with the bitmap font into its own 32-bit buffers
// (number and unit in different colours). Dragging up or down changes the
// value, the wheel steps it, a double click opens a text field for typing a
// value, and modifier clicks reset it or switch to the alternate display.
// Every drag, wheel step, reset and committed typed value is one edit gesture.
//
// The same class serves as the slider's value box (display mode 2), the
// preset name and the typed-entry texts of the menus (mode 0, no editor).
//
// Context: the user-interface thread; `setValue` may be reached from the
// thread that changed a parameter (it only rewrites the text).

#include <cstdint>

#include "editor_toolkit/BitmapFont.h"
#include "editor_toolkit/WidgetBase.h"
#include "vstgui.h"

class CDIB;
class VGEditor;

class CEQText : public VSTGUI::CTextEdit, public CHighlightControl, public nControlMouse
{
public:
    CEQText(const VSTGUI::CRect& size, VSTGUI::CControlListener* listener, long tag,
            CDIB* fontBitmap, VGEditor* editor, int32_t displayMode, bool reportOnCommit);
    ~CEQText() override;

    void draw(VSTGUI::CDrawContext* context) override;
    VSTGUI::CMouseEventResult onMouseDown(VSTGUI::CPoint& where, const long& buttons) override;
    VSTGUI::CMouseEventResult onMouseUp(VSTGUI::CPoint& where, const long& buttons) override;
    VSTGUI::CMouseEventResult onMouseMoved(VSTGUI::CPoint& where, const long& buttons) override;
    VSTGUI::CMouseEventResult onMouseEntered(VSTGUI::CPoint& where, const long& buttons) override;
    VSTGUI::CMouseEventResult onMouseExited(VSTGUI::CPoint& where, const long& buttons) override;
    using VSTGUI::CTextEdit::onWheel;
    bool onWheel(const VSTGUI::CPoint& where, const float& distance, const long& buttons) override;
    void looseFocus() override;
    bool attached(VSTGUI::CView* parent) override;
    void setValue(float value) override;
    void setTag(long tag) override;
    VSTGUI::CControlListener* getListener() const override;

    /// One edit gesture that puts the default value back.
    virtual bool resetToDefault();
    virtual void setInteractionFlags(int32_t flags);
    /// True while the typing field is open.
    virtual bool isEditing();
    /// Plain text in this colour (0xBBGGRR); switches to display mode 0.
    virtual void setTextColour(uint32_t colour);
    /// Takes the image (of the text's size) as the background and shrinks the
    /// view by dx at the left and right and dy at the top and bottom; the
    /// buffers keep their size and are drawn from (dx, dy).
    virtual void setBackgroundImage(CDIB* image, int32_t dx, int32_t dy);

    VGEditor* editor;
    BitmapFont font;
    VSTGUI::CControlListener* listener;
    int32_t width;
    int32_t height;
    int32_t stride;
    CDIB* workBuffer;
    CDIB* backgroundCopy;
    int32_t displayMode;       ///< 0 plain text, 1 number and unit, 2 boxed number
    uint32_t textColour = 0xFFFFFF;
    int32_t baseTag;
    bool alternateDisplay = false;  ///< ask the effect for its alternate text (pitch in cents)
    bool reportOnCommit;
    bool stripPrefix = false;
    bool trimToFit = false;
    bool leftAligned = false;
    bool noteDisplay = false;       ///< show whole semitones of the effect's cents text
    int32_t backgroundOffsetX = 0;
    int32_t backgroundOffsetY = 0;
    int32_t dragLastY = 0;
    /// Bits 0 and 1: inactive (no mouse input, nothing drawn); bit 2: hover
    /// mode (bit 0 is cleared while the mouse is over the text).
    int32_t interactionFlags = 0;

private:
    void refreshText(bool alternate);
    bool inactive() const { return (interactionFlags & 3) != 0; }
    bool attachedOnce = false;
};
