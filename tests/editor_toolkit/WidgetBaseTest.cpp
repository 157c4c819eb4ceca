// Host highlight outlines, the hidden cursor during drags, and the widget
// base's two buffers drawn through the frame.

#include <gtest/gtest.h>

#include <windows.h>
#include <winhost_ui.h>

#include <cstring>

#include "WidgetTestSupport.h"
#include "editor_toolkit/CDIB.h"
#include "editor_toolkit/WidgetBase.h"

using namespace VSTGUI;
using namespace widget_test;

namespace {

// A control that draws nothing but its highlight outlines.
class Highlighted : public CControl, public CHighlightControl
{
public:
    explicit Highlighted(const CRect& size) : CControl(size) {}
    void draw(CDrawContext* context) override
    {
        drawHighlight(context, size);
        setDirty(false);
    }
};

constexpr uint32_t kBlack = 0x000000u;
constexpr uint32_t kRed = 0xFF0000u;
constexpr uint32_t kCyan = 0x00FFFFu;

}  // namespace

TEST(CHighlightControl, StartsOffInBlack)
{
    Highlighted h(CRect(0, 0, 10, 10));
    EXPECT_EQ(h.highlightOn, 0);
    EXPECT_EQ(h.secondaryOn, 0);
    EXPECT_EQ(h.highlightColour, kBlackCColor);
    EXPECT_EQ(h.secondaryColour, kBlackCColor);
    h.setHighlight(1, kRedCColor);
    h.setSecondaryHighlight(1, kCyanCColor);
    EXPECT_EQ(h.highlightOn, 1);
    EXPECT_EQ(h.highlightColour, kRedCColor);
    EXPECT_EQ(h.secondaryColour, kCyanCColor);
}

TEST(CHighlightControl, OutlinesLieOnTheViewInsideItsRightAndBottomEdges)
{
    // The same control at the top level and inside a container at (100, 100):
    // the outline lands on the view where it is on screen.
    for (const CPoint origin : {CPoint(0, 0), CPoint(100, 100)})
    {
        FrameFixture f(300, 300);
        auto* control = new Highlighted(CRect(10, 20, 100, 60));
        if (origin.x == 0)
        {
            f.frame->addView(control);
        }
        else
        {
            auto* box = new CViewContainer(CRect(100, 100, 300, 300), f.frame);
            f.frame->addView(box);
            box->addView(control);
        }
        control->setHighlight(1, kRedCColor);
        f.drawAll();
        const int l = origin.x + 10, t = origin.y + 20, r = origin.x + 100, b = origin.y + 60;
        const char* where = origin.x == 0 ? "top level" : "in a container";
        // The four sides, corners included.
        for (int x = l; x <= r - 2; ++x)
        {
            ASSERT_EQ(f.pixel(x, t), kRed) << where << " x " << x;
            ASSERT_EQ(f.pixel(x, b - 2), kRed) << where << " x " << x;
        }
        for (int y = t; y <= b - 2; ++y)
        {
            ASSERT_EQ(f.pixel(l, y), kRed) << where << " y " << y;
            ASSERT_EQ(f.pixel(r - 2, y), kRed) << where << " y " << y;
        }
        // Nothing beyond: the last column and row, the inside, the outside.
        EXPECT_EQ(f.pixel(r - 1, t + 10), kBlack) << where;
        EXPECT_EQ(f.pixel(l + 10, b - 1), kBlack) << where;
        EXPECT_EQ(f.pixel(l + 1, t + 1), kBlack) << where;
        EXPECT_EQ(f.pixel(l - 1, t), kBlack) << where;
        EXPECT_EQ(f.pixel(l, t - 1), kBlack) << where;
    }
}

TEST(CHighlightControl, SecondHighlightDrawsOverTheFirstWithAnInnerOutline)
{
    struct Case
    {
        bool host;
        bool second;
        uint32_t outer;
        uint32_t inner;
    };
    const Case cases[] = {
        {false, false, kBlack, kBlack},
        {true, false, kRed, kBlack},
        {false, true, kCyan, kCyan},
        {true, true, kCyan, kCyan},
    };
    for (const Case& c : cases)
    {
        FrameFixture f(120, 120);
        auto* control = new Highlighted(CRect(0, 0, 100, 100));
        f.frame->addView(control);
        control->setHighlight(c.host ? 1 : 0, kRedCColor);
        control->setSecondaryHighlight(c.second ? 1 : 0, kCyanCColor);
        f.drawAll();
        // Right side: outer at column 98, inner at 97; bottom: rows 98 and 97.
        EXPECT_EQ(f.pixel(98, 50), c.outer) << c.host << c.second;
        EXPECT_EQ(f.pixel(50, 98), c.outer);
        EXPECT_EQ(f.pixel(0, 50), c.outer);
        EXPECT_EQ(f.pixel(50, 0), c.outer);
        EXPECT_EQ(f.pixel(97, 50), c.inner);
        EXPECT_EQ(f.pixel(50, 97), c.inner);
        EXPECT_EQ(f.pixel(1, 50), c.inner);
        EXPECT_EQ(f.pixel(50, 1), c.inner);
        EXPECT_EQ(f.pixel(2, 50), kBlack);
        EXPECT_EQ(f.pixel(99, 50), kBlack);
    }
}

// The cursor is the window layer's, shared by the whole program: each test
// sets the position it starts from and compares display counts with its own
// starting count.
class CursorTest : public ::testing::Test
{
protected:
    static POINT cursor()
    {
        POINT p = {0, 0};
        GetCursorPos(&p);
        return p;
    }
};

TEST_F(CursorTest, HideAndShowStayPairedAndTheCursorReturnsToTheDragStart)
{
    nControlMouse mouse;
    SetCursorPos(300, 200);
    const int startCount = w32::cursorDisplayCount();

    mouse.showMouse(false, true);
    EXPECT_TRUE(mouse.cursorHidden);
    EXPECT_EQ(w32::cursorDisplayCount(), startCount - 1);
    EXPECT_EQ(mouse.savedPosition[0], 300);
    EXPECT_EQ(mouse.savedPosition[1], 200);

    // The drag moves the mouse; a second hide changes nothing.
    SetCursorPos(520, 610);
    mouse.showMouse(false, true);
    EXPECT_EQ(w32::cursorDisplayCount(), startCount - 1);
    EXPECT_EQ(mouse.savedPosition[0], 300);
    EXPECT_EQ(mouse.savedPosition[1], 200);

    mouse.showMouse(true, true);
    EXPECT_FALSE(mouse.cursorHidden);
    EXPECT_EQ(w32::cursorDisplayCount(), startCount);
    EXPECT_EQ(cursor().x, 300);
    EXPECT_EQ(cursor().y, 200);

    // Shown already: nothing.
    SetCursorPos(5, 6);
    mouse.showMouse(true, true);
    EXPECT_EQ(w32::cursorDisplayCount(), startCount);
    EXPECT_EQ(cursor().x, 5);
}

TEST_F(CursorTest, WithHidingOffTheCursorStaysVisibleWhereTheUserMovedIt)
{
    nControlMouse mouse;
    mouse.setHideMouse(false);
    SetCursorPos(40, 50);
    const int startCount = w32::cursorDisplayCount();
    mouse.showMouse(false, true);
    EXPECT_FALSE(mouse.cursorHidden);
    EXPECT_EQ(w32::cursorDisplayCount(), startCount);
    SetCursorPos(140, 150);
    mouse.showMouse(true, true);
    EXPECT_EQ(w32::cursorDisplayCount(), startCount);
    EXPECT_EQ(cursor().x, 140);
    EXPECT_EQ(cursor().y, 150);
}

TEST_F(CursorTest, WithoutKeepPositionTheCursorIsNeitherSavedNorMoved)
{
    nControlMouse mouse;
    SetCursorPos(70, 80);
    mouse.showMouse(false, false);
    EXPECT_EQ(mouse.savedPosition[0], 0);
    SetCursorPos(90, 95);
    mouse.showMouse(true, false);
    EXPECT_EQ(cursor().x, 90);
    EXPECT_EQ(cursor().y, 95);
}

TEST(nControlMouse, OffsetTruncatesTowardZero)
{
    struct Case
    {
        int x, y;
        float dx, dy;
        int expectedX, expectedY;
    };
    const Case cases[] = {
        {10, 10, 2.9f, -2.9f, 12, 7},
        {0, 0, -0.5f, 0.5f, 0, 0},
        {-3, 3, -0.7f, -3.7f, -3, 0},
        {100, -100, -150.25f, 99.5f, -50, 0},
    };
    for (const Case& c : cases)
    {
        nControlMouse mouse;
        mouse.savedPosition[0] = c.x;
        mouse.savedPosition[1] = c.y;
        mouse.offsetMousePosition(c.dx, c.dy);
        EXPECT_EQ(mouse.savedPosition[0], c.expectedX) << c.dx;
        EXPECT_EQ(mouse.savedPosition[1], c.expectedY) << c.dy;
    }
}

namespace {

// A software-drawn widget: the background behind it, a white diagonal
// composed over it in the work buffer, the work buffer to the screen.
class Composed : public nControl
{
public:
    Composed(const CRect& size) : nControl(nullptr, size, 3) {}
    bool attached(CView* parent) override
    {
        const bool first = CControl::attached(parent);
        copyBackgroundBehind(this, backgroundBuffer);
        return first;
    }
    void draw(CDrawContext* context) override
    {
        std::memcpy(workBuffer->pixels, backgroundBuffer->pixels,
                    static_cast<size_t>(stride) * height);
        for (int i = 0; i < width && i < height; ++i)
            setDIBPixel(workBuffer, i, i, 255, 255, 255);
        workBuffer->draw(context, size, CPoint(0, 0));
        setDirty(false);
    }
};

}  // namespace

TEST(nControl, BuffersOfTheViewSizeWithAClearedBackground)
{
    nControl control(nullptr, CRect(5, 6, 25, 16), 9);
    EXPECT_EQ(control.width, 20);
    EXPECT_EQ(control.height, 10);
    EXPECT_EQ(control.stride, 80);
    EXPECT_EQ(control.viewRect[0], 5);
    EXPECT_EQ(control.viewRect[3], 16);
    ASSERT_NE(control.workBuffer, nullptr);
    ASSERT_NE(control.backgroundBuffer, nullptr);
    EXPECT_NE(control.workBuffer, control.backgroundBuffer);
    EXPECT_EQ(control.workBuffer->getWidth(), 20);
    EXPECT_EQ(control.backgroundBuffer->getHeight(), 10);
    ASSERT_NE(control.backgroundBuffer->pixels, nullptr);
    for (int i = 0; i < 80 * 10; ++i)
        ASSERT_EQ(control.backgroundBuffer->pixels[i], 0) << i;
    EXPECT_EQ(control.getTag(), 9);
}

TEST(nControl, ComposesOverTheBackgroundBehindItAndDrawsThroughTheWorkBuffer)
{
    FrameFixture f(100, 100);
    // A page with a 32-bit background: left half grey, right half blue.
    auto* background = new CDIB(80, 80);
    for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 80; ++x)
            setDIBPixel(background, x, y, x < 40 ? 100 : 0, x < 40 ? 100 : 0, x < 40 ? 100 : 200);
    auto* box = new CViewContainer(CRect(10, 10, 90, 90), f.frame, background);
    background->forget();
    f.frame->addView(box);
    auto* widget = new Composed(CRect(30, 30, 50, 40));  // straddles the halves
    box->addView(widget);

    f.drawAll();
    // Screen (40 + i, 40 + i) is the diagonal; the rest is the copied background.
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(f.pixel(40 + i, 40 + i), 0xFFFFFFu) << i;
    EXPECT_EQ(f.pixel(41, 40), 0x646464u);
    EXPECT_EQ(f.pixel(59, 40), 0x0000C8u);
    EXPECT_EQ(f.pixel(49, 49), 0xFFFFFFu);
    EXPECT_EQ(f.pixel(50, 49), 0x0000C8u);
    EXPECT_EQ(f.pixel(60, 45), 0x0000C8u);  // the box's own background again
    EXPECT_EQ(f.pixel(40, 50), 0x646464u);
}
