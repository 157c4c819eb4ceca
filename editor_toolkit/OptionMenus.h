#pragma once
// The toolkit's option menus: popup lists whose value is the index of the
// chosen entry, differing in how they show the current choice and in what a
// right-button click does.
//
// - SOptionMenu shows the choice as one row of an image strip (one row per
//   entry, an optional second column for the open state); SOptionMenuHover
//   also uses the open column while the mouse is over it.
// - nMenu writes the chosen entry's title with the bitmap font.
// - dMenu is an nMenu whose right-button click opens a text field to type a
//   value instead of choosing one.
// - CJSONMenu is bound to a node of a JSON tree (the preset browser's menus).
// - CPresetMenu shows the current program's name, which a right-button click
//   lets the user rename.
//
// Context: the user-interface thread; `setValue` may come from the thread
// that changed a parameter.

#include <cstdint>

#include "editor_toolkit/BitmapFont.h"
#include "editor_toolkit/ValueText.h"
#include "editor_toolkit/WidgetBase.h"
#include "vstgui.h"

class CDIB;
struct JSONItem;

class SOptionMenu : public VSTGUI::COptionMenu
{
public:
    SOptionMenu(long tag, VSTGUI::CControlListener* listener, CDIB* background,
                const VSTGUI::CRect& size, int32_t altTag);

    void draw(VSTGUI::CDrawContext* context) override;
    VSTGUI::CMouseEventResult onMouseDown(VSTGUI::CPoint& where, const long& buttons) override;

    /// A second tag reported by right-button clicks; -1 or 0 means none.
    int32_t altTag;

protected:
    void drawStrip(VSTGUI::CDrawContext* context, bool openColumn);
};

class SOptionMenuHover : public SOptionMenu
{
public:
    SOptionMenuHover(long tag, VSTGUI::CControlListener* listener, CDIB* background,
                     const VSTGUI::CRect& size, int32_t altTag);

    void draw(VSTGUI::CDrawContext* context) override;
    VSTGUI::CMouseEventResult onMouseEntered(VSTGUI::CPoint& where, const long& buttons) override;
    VSTGUI::CMouseEventResult onMouseExited(VSTGUI::CPoint& where, const long& buttons) override;

    bool hovered = false;
};

class nMenu : public VSTGUI::COptionMenu, public CHighlightControl
{
public:
    nMenu(VSTGUI::CControlListener* listener, const VSTGUI::CRect& size, long tag, CDIB* fontBitmap,
          CDIB* background);
    ~nMenu() override;

    void draw(VSTGUI::CDrawContext* context) override;
    bool attached(VSTGUI::CView* parent) override;

    virtual void setCentred(bool flag);

    BitmapFont font;
    int32_t width;
    int32_t height;
    int32_t stride;
    CDIB* workBuffer;
    CDIB* backgroundCopy;
    bool centred = false;

protected:
    /// The title of the current entry, or null without one.
    const char* currentTitle() const;

private:
    bool attachedOnce = false;
};

class dMenu : public nMenu
{
public:
    dMenu(long tag, VSTGUI::CControlListener* listener, CDIB* fontBitmap, const VSTGUI::CRect& size,
          CDIB* background, long nameTag);
    ~dMenu() override;

    void draw(VSTGUI::CDrawContext* context) override;
    VSTGUI::CMouseEventResult onMouseDown(VSTGUI::CPoint& where, const long& buttons) override;
    bool attached(VSTGUI::CView* parent) override;

    /// The typed-entry text, reporting under the name tag.
    CEQText entryText;
};

class CJSONMenu : public VSTGUI::COptionMenu
{
public:
    CJSONMenu(CDIB* background, long tag, VSTGUI::CControlListener* listener,
              const VSTGUI::CRect& size, JSONItem* node);

    virtual JSONItem* getNode();
    /// Checks entry `index` when `node` is this menu's node, else clears every
    /// check; then the same on every sub-menu that is a CJSONMenu.
    virtual void selectNode(JSONItem* node, long index);
    virtual void setNode(JSONItem* node);

    JSONItem* node;  ///< not owned (the editor's preset tree)
};

class CPresetMenu : public CJSONMenu, public CHighlightControl
{
public:
    /// The name text reports under `nameTag` (the product's program-name tag).
    CPresetMenu(long tag, const VSTGUI::CRect& size, VSTGUI::CControlListener* listener,
                CDIB* fontBitmap, CDIB* background, long nameTag);
    ~CPresetMenu() override;

    void draw(VSTGUI::CDrawContext* context) override;
    VSTGUI::CMouseEventResult onMouseDown(VSTGUI::CPoint& where, const long& buttons) override;
    bool attached(VSTGUI::CView* parent) override;
    /// -1 shows no entry and keeps the name; any other value is an entry.
    void setValue(float value) override;

    virtual void setPresetName(const char* text);

    /// The program name, reporting under the name tag.
    CEQText nameText;

private:
    bool attachedOnce = false;
};
