// The envelope graph against histories whose bars are known: which column a
// value lands in, how high a bar is, where the background shows, and the
// redraw at the frame's idle.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

#include "editor/EnvPlot.h"
#include "editor_toolkit/CDIB.h"
#include "effect/Plug.h"

using namespace VSTGUI;

namespace {

constexpr int kFrameWidth = 500, kFrameHeight = 320;
constexpr int kLeft = 20, kTop = 30, kWidth = 436, kHeight = 277;  // the layout's graph size
constexpr uint32_t kBar = 0x0C283D;                                // red 12, green 40, blue 61

// A background colour that differs from pixel to pixel, so a copy taken from
// the wrong place shows.
uint32_t backgroundAt(int x, int y) { return (uint32_t(x & 255) << 16) | (uint32_t(y & 255) << 8) | 0xC8; }

void paintBackground(CDIB* dib, int shift)
{
    for (int y = 0; y < dib->getHeight(); ++y)
        for (int x = 0; x < dib->getWidth(); ++x) {
            const uint32_t c = backgroundAt(x + shift, y);
            uint8_t* p = dib->pixels + y * dib->stride + 4 * x;
            p[0] = uint8_t(c);
            p[1] = uint8_t(c >> 8);
            p[2] = uint8_t(c >> 16);
            p[3] = 255;
        }
}

class EnvPlotTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        effect = std::make_unique<Plug>(nullptr);
        frame = new CFrame(CRect(0, 0, kFrameWidth, kFrameHeight), nullptr, nullptr);
        background = new CDIB(kFrameWidth, kFrameHeight);
        paintBackground(background, 0);
        frame->setBackground(background);
        plot = new EnvPlot(nullptr, CRect(kLeft, kTop, kLeft + kWidth, kTop + kHeight), 7, effect.get());
        frame->addView(plot);
    }
    void TearDown() override
    {
        frame->forget();
        background->forget();
    }

    // Sets the ring so that the value oldest-first j is `values(j)`, with the
    // write index (the oldest entry) at `writeIndex`.
    template <class F>
    void setHistory(int writeIndex, F values)
    {
        effect->historyWriteIndex = writeIndex;
        for (int j = 0; j < Plug::kHistorySize; ++j)
            effect->envelopeHistory[(writeIndex + j) % Plug::kHistorySize] = values(j);
    }

    void drawAll() { frame->draw(nullptr); }

    uint32_t pixel(int x, int y) const
    {
        const unsigned char* p = frame->getBackBuffer().pixel(x, y);
        return (uint32_t(p[2]) << 16) | (uint32_t(p[1]) << 8) | uint32_t(p[0]);
    }

    // Pixels of graph column a (graph coordinates) in the bar colour.
    int barPixels(int a) const
    {
        int n = 0;
        for (int y = 0; y < kHeight; ++y) n += pixel(kLeft + a, kTop + y) == kBar;
        return n;
    }

    // Whether column a shows only the background behind the graph.
    bool showsBackground(int a) const
    {
        for (int y = 0; y < kHeight; ++y)
            if (pixel(kLeft + a, kTop + y) != backgroundAt(kLeft + a, kTop + y)) return false;
        return true;
    }

    std::unique_ptr<Plug> effect;
    CFrame* frame = nullptr;
    CDIB* background = nullptr;
    EnvPlot* plot = nullptr;
};

TEST_F(EnvPlotTest, SilenceShowsTheBackgroundBehindTheGraphAndFullScaleFillsIt)
{
    setHistory(1234, [](int) { return 0.0f; });
    drawAll();
    for (int a = 0; a < kWidth; ++a) ASSERT_TRUE(showsBackground(a)) << "column " << a;

    setHistory(1234, [](int) { return 1.0f; });
    drawAll();
    for (int a = 0; a < kWidth; ++a) ASSERT_EQ(barPixels(a), kHeight) << "column " << a;
    // Nothing is drawn outside the view.
    EXPECT_EQ(pixel(kLeft - 1, kTop + 100), backgroundAt(kLeft - 1, kTop + 100));
    EXPECT_EQ(pixel(kLeft + kWidth, kTop + 100), backgroundAt(kLeft + kWidth, kTop + 100));
    EXPECT_EQ(pixel(kLeft + 100, kTop - 1), backgroundAt(kLeft + 100, kTop - 1));
    EXPECT_EQ(pixel(kLeft + 100, kTop + kHeight), backgroundAt(kLeft + 100, kTop + kHeight));
}

TEST_F(EnvPlotTest, ASingleValueLandsInTheColumnWhoseStretchHoldsItsPosition)
{
    // Column a covers oldest-first entries [a 8192 / 436, (a + 1) 8192 / 436):
    // column 0 ends at 17, column 217 ends at 4095, column 218 starts at 4096. The write index
    // moves the oldest entry around the ring, across its end too.
    struct Case
    {
        int writeIndex;
        int position;  // oldest first
        int column;
    } cases[] = {
        {0, 0, 0},         {0, 17, 0},          {0, 18, 1},       {5000, 4095, 217},
        {5000, 4096, 218}, {8191, 4096, 218},   {100, 8191, 435}, {8191, 8172, 434},
        {8191, 8173, 435}, {4096, 0, 0},
    };
    for (const Case& c : cases) {
        setHistory(c.writeIndex, [&](int j) { return j == c.position ? 1.0f : 0.0f; });
        drawAll();
        for (int a = 0; a < kWidth; ++a) {
            if (a == c.column)
                ASSERT_EQ(barPixels(a), kHeight) << "write index " << c.writeIndex << " position " << c.position;
            else
                ASSERT_TRUE(showsBackground(a))
                    << "column " << a << " write index " << c.writeIndex << " position " << c.position;
        }
    }
}

TEST_F(EnvPlotTest, BarHeightIsTheLargestValueOfTheStretch)
{
    // Column 100 covers entries 1878 .. 1896. Each row of the table puts three
    // values into it; the bar rises to the largest, wherever it stands.
    struct Case
    {
        float first, middle, last;
        float height;  // the largest of the three
    } cases[] = {
        {0.5f, 0.25f, 0.125f, 0.5f},
        {0.25f, 0.5f, 0.125f, 0.5f},
        {0.125f, 0.25f, 0.5f, 0.5f},
        {0.75f, 0.75f, 0.75f, 0.75f},
    };
    for (const Case& c : cases) {
        setHistory(300, [&](int j) {
            if (j == 1878) return c.first;
            if (j == 1887) return c.middle;
            if (j == 1896) return c.last;
            return 0.0f;
        });
        drawAll();
        // The bar runs from kHeight (1 - m) down; the partly covered top row
        // is blended and not counted.
        const int top = int(kHeight * (1.0f - c.height));
        EXPECT_EQ(barPixels(100), kHeight - top - 1) << c.first << " " << c.middle << " " << c.last;
        EXPECT_EQ(pixel(kLeft + 100, kTop + top - 1), backgroundAt(kLeft + 100, kTop + top - 1));
        EXPECT_TRUE(showsBackground(99));
        EXPECT_TRUE(showsBackground(101));
    }
    // Half scale: row 138.5 is the bar's top, so row 138 is half bar colour.
    setHistory(0, [](int j) { return j >= 939 && j < 958 ? 0.5f : 0.0f; });
    drawAll();
    const uint32_t half = pixel(kLeft + 50, kTop + 138);
    const uint32_t under = backgroundAt(kLeft + 50, kTop + 138);
    const auto blend = [](uint32_t c, uint32_t t, int shift) {
        const int cc = int((c >> shift) & 255), tt = int((t >> shift) & 255);
        return uint32_t(cc + ((32768 * (tt - cc)) >> 16));
    };
    EXPECT_EQ(half, (blend(under, kBar, 16) << 16) | (blend(under, kBar, 8) << 8) | blend(under, kBar, 0));
    EXPECT_EQ(pixel(kLeft + 50, kTop + 139), kBar);
    EXPECT_EQ(pixel(kLeft + 50, kTop + 137), backgroundAt(kLeft + 50, kTop + 137));
}

TEST_F(EnvPlotTest, OldestValuesAreAtTheLeft)
{
    // A rising ramp, its newest value just before the write index: the bars
    // grow from left to right and the last one is (almost) full.
    setHistory(6000, [](int j) { return float(j) / (Plug::kHistorySize - 1); });
    drawAll();
    int previous = -1;
    for (int a = 0; a < kWidth; ++a) {
        const int n = barPixels(a);
        ASSERT_GE(n, previous) << "column " << a;
        previous = n;
    }
    EXPECT_LE(barPixels(0), 1);
    EXPECT_GE(barPixels(kWidth - 1), kHeight - 1);
}

TEST_F(EnvPlotTest, ValuesAboveFullScaleStopAtTheTopOfTheView)
{
    setHistory(0, [](int j) { return j < 18 ? 4.0f : 0.0f; });
    drawAll();
    EXPECT_EQ(barPixels(0), kHeight);
    EXPECT_EQ(pixel(kLeft, kTop - 1), backgroundAt(kLeft, kTop - 1));
    EXPECT_TRUE(showsBackground(1));
}

TEST_F(EnvPlotTest, IdleRedrawsTheGraphWhenAsked)
{
    setHistory(0, [](int) { return 0.0f; });
    frame->idle();  // first picture
    EXPECT_FALSE(plot->isDirty());
    EXPECT_TRUE(showsBackground(10));

    // New history alone changes nothing on screen; the editor's idle asks the
    // graph to redraw and the frame's idle draws it.
    setHistory(77, [](int) { return 1.0f; });
    frame->idle();
    EXPECT_TRUE(showsBackground(10));

    plot->setDirty(true);
    frame->idle();
    EXPECT_FALSE(plot->isDirty());
    EXPECT_EQ(barPixels(10), kHeight);
    EXPECT_EQ(barPixels(kWidth - 1), kHeight);
}

TEST_F(EnvPlotTest, EveryAttachTakesTheBackgroundAgain)
{
    // The graph keeps what lay behind it at its attach; after a change of the
    // background it shows the old picture until it is attached again.
    setHistory(0, [](int) { return 0.0f; });
    paintBackground(background, 40);
    plot->remember();
    frame->removeView(plot, false);
    frame->addView(plot);
    plot->forget();
    drawAll();
    for (int y = 0; y < kHeight; y += 23)
        for (int a = 0; a < kWidth; a += 17)
            ASSERT_EQ(pixel(kLeft + a, kTop + y), backgroundAt(kLeft + a + 40, kTop + y)) << a << " " << y;
}

TEST_F(EnvPlotTest, TypeAndCopy)
{
    EXPECT_TRUE(plot->isTypeOf("EnvPlot"));
    EXPECT_TRUE(plot->isTypeOf("CControl"));
    EXPECT_FALSE(plot->isTypeOf("nHover"));

    auto* copy = static_cast<EnvPlot*>(plot->newCopy());
    ASSERT_TRUE(copy->isTypeOf("EnvPlot"));
    EXPECT_EQ(copy->effect, effect.get());
    EXPECT_EQ(copy->getTag(), 7);
    EXPECT_EQ(copy->getViewSize(), plot->getViewSize());
    copy->forget();

    // No context: nothing is drawn and the redraw request stays.
    plot->setDirty(true);
    plot->draw(nullptr);
    EXPECT_TRUE(plot->isDirty());
}

}  // namespace
