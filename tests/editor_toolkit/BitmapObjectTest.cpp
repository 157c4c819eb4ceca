// The 32-bit bitmaps as toolkit bitmaps: blank ones over a DIB section that
// the toolkit shows as it is, loaded ones with a private pixel copy, and the
// background copy behind a view.
#include <gtest/gtest.h>

#include <windows.h>

#include <memory>

#include "DrawTestSupport.h"
#include "editor_toolkit/CDIB.h"
#include "vstgui.h"

using namespace drawtest;
using VSTGUI::CBitmap;
using VSTGUI::CPoint;
using VSTGUI::CRect;
using VSTGUI::CView;
using VSTGUI::CViewContainer;

TEST(CDIBObject, BlankBitmapIsItsDIBSection)
{
    CDIB dib(5, 3);
    EXPECT_EQ(dib.getWidth(), 5);
    EXPECT_EQ(dib.getHeight(), 3);
    EXPECT_EQ(dib.stride, 20);
    EXPECT_EQ(dib.ownSection, 1);
    EXPECT_TRUE(dib.getNoAlpha());  // shown opaque, as the pixels are
    ASSERT_NE(dib.getHandle(), nullptr);
    BITMAP bm{};
    ASSERT_NE(GetObjectA(static_cast<HGDIOBJ>(dib.getHandle()), sizeof bm, &bm), 0);
    EXPECT_EQ(bm.bmBits, dib.pixels);  // drawing into the pixels is drawing into the handle
    EXPECT_EQ(bm.bmWidth, 5);
    EXPECT_EQ(bm.bmHeight, 3);
    EXPECT_EQ(dib.getNbReference(), 1);

    // A section that cannot be made leaves the size without pixels.
    CDIB none(0, 4);
    EXPECT_EQ(none.pixels, nullptr);
    EXPECT_EQ(none.getHeight(), 4);
    CDIB negative(-3, 2);
    EXPECT_EQ(negative.pixels, nullptr);
}

TEST(CDIBObject, LoadedBitmapHasAPrivateCopy)
{
    CDIB strip(101);
    EXPECT_EQ(strip.getWidth(), 490);
    EXPECT_EQ(strip.getHeight(), 9);
    EXPECT_EQ(strip.stride, 490 * 4);
    EXPECT_EQ(strip.ownSection, 0);
    ASSERT_NE(strip.pixels, nullptr);
    ASSERT_NE(strip.getHandle(), nullptr);
    BITMAP bm{};
    ASSERT_NE(GetObjectA(static_cast<HGDIOBJ>(strip.getHandle()), sizeof bm, &bm), 0);
    EXPECT_NE(bm.bmBits, static_cast<void*>(strip.pixels));
    // The same pixels, top row first: the copy is top-down.
    const auto* loaded = static_cast<const uint8_t*>(bm.bmBits);
    EXPECT_EQ(std::memcmp(loaded, strip.pixels, size_t(strip.stride) * 9), 0);
    EXPECT_TRUE(alphaUntouched(strip, 255));  // an opaque PNG

    // A resource that does not load leaves a 0 x 0 bitmap without pixels.
    CDIB missing(31999);
    EXPECT_EQ(missing.getWidth(), 0);
    EXPECT_EQ(missing.getHeight(), 0);
    EXPECT_EQ(missing.pixels, nullptr);
    EXPECT_EQ(missing.ownSection, 0);
}

namespace {

/// grand (background `grandBg`) > parent (background `parentBg`) > view, the
/// view at (2, 1) in a parent at (3, 4) that sits at (1, 1) in grand.
struct Tree
{
    explicit Tree(CBitmap* grandBg, CBitmap* parentBg, const CRect& viewSize = CRect(2, 1, 7, 5))
    {
        grand = new CViewContainer(CRect(1, 1, 31, 31), nullptr, grandBg);
        parent = new CViewContainer(CRect(3, 4, 20, 20), nullptr, parentBg);
        view = new CView(viewSize);
        grand->addView(parent);
        parent->addView(view);
        grand->attached(nullptr);
    }
    ~Tree() { grand->forget(); }
    CViewContainer* grand;
    CViewContainer* parent;
    CView* view;
};

std::unique_ptr<CDIB> numbered(int w, int h)
{
    auto dib = makeDIB(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            px(*dib, x, y)[0] = uint8_t(x);
            px(*dib, x, y)[1] = uint8_t(y);
        }
    return dib;
}

}  // namespace

TEST(CDIBObject, BackgroundBehindAViewComesFromTheNearestCDIBAncestor)
{
    // The parent's background is a plain bitmap, the grandparent's a CDIB:
    // the copy comes from the grandparent at (view + parent) = (5, 5).
    auto background = numbered(30, 30);
    auto* plain = new CBitmap();
    {
        Tree tree(background.get(), plain);
        auto destination = makeDIB(8, 8, 99, 99, 99);
        EXPECT_EQ(copyBackgroundBehind(tree.view, destination.get()), background.get());
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x) {
                const bool inView = x < 5 && y < 4;
                EXPECT_EQ(bgr(*destination, x, y), (inView ? Bgr{uint8_t(5 + x), uint8_t(5 + y), 0} : Bgr{99, 99, 99}))
                    << x << "," << y;
            }
        EXPECT_TRUE(alphaUntouched(*destination));
        // Without a destination only the search happens.
        EXPECT_EQ(copyBackgroundBehind(tree.view, nullptr), background.get());
    }
    plain->forget();
    EXPECT_EQ(background->getNbReference(), 1);

    // The parent's own CDIB wins over the grandparent's.
    auto near = numbered(20, 20);
    {
        Tree tree(background.get(), near.get());
        EXPECT_EQ(copyBackgroundBehind(tree.view, nullptr), near.get());
    }

    // No CDIB anywhere up the chain: null, nothing copied.
    {
        Tree tree(nullptr, nullptr);
        auto destination = makeDIB(8, 8, 99, 99, 99);
        const auto before = bytes(*destination);
        EXPECT_EQ(copyBackgroundBehind(tree.view, destination.get()), nullptr);
        EXPECT_EQ(bytes(*destination), before);
        EXPECT_EQ(copyBackgroundBehind(nullptr, destination.get()), nullptr);
    }
}

TEST(CDIBObject, BackgroundCopyIsClippedToTheBackground)
{
    // Views that reach past the background's top-left and bottom-right: the
    // pixels that the background has are copied to their places, the rest of
    // the destination keeps its values.
    auto background = numbered(12, 12);
    for (const CRect& size : {CRect(-6, -7, 2, 1), CRect(5, 4, 13, 12), CRect(20, 20, 28, 28)}) {
        Tree tree(background.get(), nullptr, size);
        auto destination = makeDIB(8, 8, 99, 99, 99);
        EXPECT_EQ(copyBackgroundBehind(tree.view, destination.get()), background.get());
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x) {
                const int sx = size.left + 3 + x, sy = size.top + 4 + y;
                const bool covered = sx >= 0 && sx < 12 && sy >= 0 && sy < 12;
                EXPECT_EQ(bgr(*destination, x, y),
                          (covered ? Bgr{uint8_t(sx), uint8_t(sy), 0} : Bgr{99, 99, 99}))
                    << "view at " << size.left << "," << size.top << " pixel " << x << "," << y;
            }
    }
}
