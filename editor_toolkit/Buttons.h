#pragma once
// Small bitmap widgets of the layout: on/off buttons, a button that toggles at
// the press, a button with a mouse-over image, hover areas that select a value
// and a tiled strip. A click with kApple on a button is left to the host
// (kMouseEventNotImplemented).
//
// Context: editor thread only.

#include "vstgui.h"

/// The two-image on/off button (off image above the on image), one image as
/// high as the button.
class CMovieButton3 : public VSTGUI::CMovieButton
{
public:
    CMovieButton3(long tag, const VSTGUI::CRect& size, VSTGUI::CControlListener* listener,
                  VSTGUI::CBitmap* background);
    VSTGUI::CMouseEventResult onMouseDown(VSTGUI::CPoint& where, const long& buttons) override;
};

/// Toggles between 0 and 1 at the press itself, as one complete edit.
class CMovieButton4 : public CMovieButton3
{
public:
    using CMovieButton3::CMovieButton3;
    VSTGUI::CMouseEventResult onMouseDown(VSTGUI::CPoint& where, const long& buttons) override;
    VSTGUI::CMouseEventResult onMouseUp(VSTGUI::CPoint& where, const long& buttons) override;
    VSTGUI::CMouseEventResult onMouseMoved(VSTGUI::CPoint& where, const long& buttons) override;
};

/// An on/off button whose image also changes while the mouse is over it: the
/// background holds 2 x 2 images (columns normal and mouse-over, rows off and
/// on).
class nHoverButton : public VSTGUI::CMovieButton
{
public:
    nHoverButton(long tag, const VSTGUI::CRect& size, VSTGUI::CControlListener* listener,
                 VSTGUI::CBitmap* background);

    void draw(VSTGUI::CDrawContext* context) override;
    VSTGUI::CMouseEventResult onMouseDown(VSTGUI::CPoint& where, const long& buttons) override;
    VSTGUI::CMouseEventResult onMouseEntered(VSTGUI::CPoint& where, const long& buttons) override;
    VSTGUI::CMouseEventResult onMouseExited(VSTGUI::CPoint& where, const long& buttons) override;

    bool hovered = false;
};

/// An area that shows its image only while the mouse is over it and sets its
/// tag to a fixed value when clicked (or, sticky, merely entered).
class nHover : public VSTGUI::CControl
{
public:
    nHover(const VSTGUI::CRect& size, VSTGUI::CControlListener* listener, long tag,
           VSTGUI::CBitmap* background, float selectValue);

    void draw(VSTGUI::CDrawContext* context) override;
    VSTGUI::CMouseEventResult onMouseDown(VSTGUI::CPoint& where, const long& buttons) override;
    VSTGUI::CMouseEventResult onMouseEntered(VSTGUI::CPoint& where, const long& buttons) override;
    VSTGUI::CMouseEventResult onMouseExited(VSTGUI::CPoint& where, const long& buttons) override;
    bool isTypeOf(const char* className) const override;
    VSTGUI::CView* newCopy() const override;

    /// Entering selects when set (the "Sticky Hover" setting).
    virtual void setStickyHover(bool flag);

    bool hovered = false;
    bool sticky = false;
    float selectValue;

private:
    void select();
};

/// A strip that repeats its image from left to right and swallows clicks.
class nTiled : public VSTGUI::CControl
{
public:
    nTiled(const VSTGUI::CRect& size, long tag, VSTGUI::CBitmap* background);

    void draw(VSTGUI::CDrawContext* context) override;
    VSTGUI::CMouseEventResult onMouseDown(VSTGUI::CPoint& where, const long& buttons) override;
    bool isTypeOf(const char* className) const override;
    VSTGUI::CView* newCopy() const override;
};
