// The images the layout names, against the views that show them: each exists
// and has the size its view's frames need (one view-sized picture for pages,
// off and on images for buttons, one row per entry for the image menus, 360
// knob frames, the font strips' 70 cells).

#include <gtest/gtest.h>

#include <string>

#include "LayoutRig.h"
#include "editor_toolkit/CDIB.h"
#include "editor_toolkit/EditorResources.h"
#include "editor_toolkit/KnobSlider.h"
#include "editor_toolkit/OptionMenus.h"
#include "editor_toolkit/ValueText.h"
#include "vstcontrols.h"

using namespace VSTGUI;
using namespace layout_test;

namespace {

// Sizes are compared as text such as "490x9", so a failed expectation prints both whole sizes and
// not a bare true or false.
std::string sizeOf(const CBitmap* b) { return std::to_string(b->getWidth()) + "x" + std::to_string(b->getHeight()); }
std::string size(long w, long h) { return std::to_string(w) + "x" + std::to_string(h); }

// A glyph strip of 70 cells: 7 x 9 or 9 x 11.
void expectFontStrip(const CDIB* strip, const std::string& who)
{
    // A null strip ends only this helper; the caller's walk goes on to its next check.
    ASSERT_NE(strip, nullptr) << who;
    // Height 9 means cells 7 wide, so a strip of 490; any other height takes 9, so 630, and the
    // next check rejects heights other than 9 and 11.
    const long cell = strip->getHeight() == 9 ? 7 : 9;
    EXPECT_TRUE(strip->getHeight() == 9 || strip->getHeight() == 11) << who << " " << sizeOf(strip);
    EXPECT_EQ(strip->getWidth(), 70 * cell) << who << " " << sizeOf(strip);
}

TEST(LayoutImages, EveryImageFitsTheViewThatShowsIt)
{
    LayoutRig rig;
    rig.openLayout();
    int checked = 0;
    for (const BuiltView& b : walkViews(rig.frame())) {
        const std::string who = b.element + " at " + std::to_string(b.x) + "," + std::to_string(b.y);
        CBitmap* image = b.view->getBackground();
        // Knobs keep their picture in knobStrip, so they are handled before the background is
        // looked at. The static_cast holds because elementOf gives these two names only to a
        // CEQKnob.
        if (b.element == "CEQKnob" || b.element == "CEQKnobD") {
            const CDIB* strip = static_cast<CEQKnob*>(b.view)->knobStrip;
            ASSERT_NE(strip, nullptr) << who;
            EXPECT_EQ(strip->getWidth(), b.width) << who;
            // An active knob 40 high needs a strip 14400 high, exactly; an inactive one needs only
            // a single frame's height.
            if (b.element == "CEQKnob")
                EXPECT_EQ(sizeOf(strip), size(b.width, 360L * b.height)) << who;
            else
                EXPECT_GE(strip->getHeight(), b.height) << who;
            ++checked;
            continue;
        }
        // Cast by type and not by element name, so that texts for which elementOf answers "" are
        // checked too.
        if (auto* text = dynamic_cast<CEQText*>(b.view)) {
            expectFontStrip(text->font.strip, who);
            continue;
        }
        // The menu and slider checks do not continue: these views still go through the background
        // check below.
        if (auto* menu = dynamic_cast<nMenu*>(b.view))
            expectFontStrip(menu->font.strip, who);
        if (auto* menu = dynamic_cast<CPresetMenu*>(b.view))
            expectFontStrip(menu->nameText.font.strip, who);
        if (auto* slider = dynamic_cast<CEQHSlider*>(b.view)) {
            expectFontStrip(slider->valueText->font.strip, who);
            ASSERT_NE(slider->getHandle(), nullptr) << who;
            EXPECT_EQ(slider->getHandle()->getHeight(), b.height) << who;
            EXPECT_LT(slider->getHandle()->getWidth(), b.width) << who;
        }
        // A bitmap missing from the cache has id -1, not 0, so its size is still checked.
        if (!image || b.image == 0)
            continue;
        ++checked;
        const long w = b.width, h = b.height;
        if (b.element == "CKickButton2") {
            // The button states its own image height, so the picture is measured against that and
            // not against the view's height.
            const long one = static_cast<long>(static_cast<CKickButton*>(b.view)->getHeightOfOneImage());
            EXPECT_EQ(sizeOf(image), size(w, 2 * one)) << who;
        } else if (b.element == "CMovieButton3") {
            EXPECT_EQ(sizeOf(image), size(w, 2 * h)) << who;
        } else if (b.element == "nHoverButton") {
            // Four view-sized pictures, two across and two down.
            EXPECT_EQ(sizeOf(image), size(2 * w, 2 * h)) << who;
        } else if (b.element == "SOptionMenu" || b.element == "SOptionMenuH") {
            const long entries = static_cast<COptionMenu*>(b.view)->getNbEntries();
            EXPECT_TRUE(image->getWidth() == w || image->getWidth() == 2 * w) << who << " " << sizeOf(image);
            // Only whole rows are accepted, and spare rows may follow: 3 entries in a view 20 high
            // need 60 or more, and 70 fails.
            EXPECT_EQ(image->getHeight() % h, 0) << who << " " << sizeOf(image);
            EXPECT_GE(image->getHeight() / h, entries) << who << " " << sizeOf(image);
        } else if (b.element == "nTiled") {
            EXPECT_EQ(image->getHeight(), h) << who;
            EXPECT_GE(image->getWidth(), 1) << who;
        } else {
            // Pages, hover areas, the preset menu: one picture of the view's size.
            EXPECT_EQ(sizeOf(image), size(w, h)) << who << " image " << b.image;
        }
    }
    // Without this an empty walk would pass, as the loop would check nothing. Knobs and background
    // images count; font strips do not.
    EXPECT_GT(checked, 50) << "the walk reached the images";
}

}  // namespace
