// Pixel work and the exact-area rasteriser of the 32-bit bitmaps: exact pixel
// values for small shapes, coverage checked against an independent area
// computation, clipping at every edge (run under AddressSanitizer), and alpha
// bytes that no routine touches.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "DrawTestSupport.h"
#include "editor_toolkit/CDIB.h"

using namespace drawtest;

namespace {

// ---------------------------------------------------------------------------
// An independent reference: the area of a polygon inside one pixel square,
// by clipping the polygon against the square's four sides (Sutherland-Hodgman)
// in double precision. Exact for convex polygons.

struct P
{
    double x, y;
};

std::vector<P> clipHalf(const std::vector<P>& in, int axis, double bound, bool keepBelow)
{
    std::vector<P> out;
    auto inside = [&](const P& p) {
        const double v = axis ? p.y : p.x;
        return keepBelow ? v <= bound : v >= bound;
    };
    for (size_t k = 0; k < in.size(); ++k) {
        const P a = in[(k + in.size() - 1) % in.size()], b = in[k];
        const bool ia = inside(a), ib = inside(b);
        if (ia != ib) {
            const double av = axis ? a.y : a.x, bv = axis ? b.y : b.x;
            const double t = (bound - av) / (bv - av);
            out.push_back(P{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t});
        }
        if (ib) out.push_back(b);
    }
    return out;
}

double areaInPixel(const std::vector<P>& poly, int i, int j)
{
    std::vector<P> c = clipHalf(poly, 0, i, false);
    c = clipHalf(c, 0, i + 1, true);
    c = clipHalf(c, 1, j, false);
    c = clipHalf(c, 1, j + 1, true);
    double s = 0;
    for (size_t k = 0; k < c.size(); ++k) {
        const P& a = c[k];
        const P& b = c[(k + 1) % c.size()];
        s += a.x * b.y - b.x * a.y;
    }
    return std::fabs(s) * 0.5;
}

/// The rectangle that a thick line without caps covers.
std::vector<P> lineRectangle(double x0, double y0, double x1, double y1, double width)
{
    const double len = std::hypot(x1 - x0, y1 - y0);
    const double nx = -(y1 - y0) / len * width / 2, ny = (x1 - x0) / len * width / 2;
    return {{x0 + nx, y0 + ny}, {x1 + nx, y1 + ny}, {x1 - nx, y1 - ny}, {x0 - nx, y0 - ny}};
}

/// Channel value that blending toward `target` from 0 by this area gives.
int expectedFromZero(double area, double opacity, int target)
{
    const int weight = int(area * opacity * 65536.0);
    return (weight * target) >> 16;
}

/// Every pixel of a bitmap drawn from black matches the reference area of the
/// shape within one step of the channel (single against double precision).
void expectCoverage(CDIB& dib, const std::vector<P>& shape, double opacity, int target, int channel)
{
    for (int j = 0; j < dib.getHeight(); ++j)
        for (int i = 0; i < dib.getWidth(); ++i) {
            const int want = expectedFromZero(areaInPixel(shape, i, j), opacity, target);
            const int got = px(dib, i, j)[channel];
            ASSERT_NEAR(got, want, 1) << "pixel (" << i << ", " << j << ")";
        }
}

}  // namespace

// ---------------------------------------------------------------------------
// Layout and simple pixel work

TEST(CDIB, BlankBitmapLayout)
{
    CDIB dib(3, 2);
    EXPECT_EQ(dib.getWidth(), 3);
    EXPECT_EQ(dib.getHeight(), 2);
    EXPECT_EQ(dib.stride, 12);
    EXPECT_EQ(dib.ownSection, 1);
    ASSERT_NE(dib.pixels, nullptr);
    std::memset(dib.pixels, 0, 24);
    setDIBPixel(&dib, 2, 1, 30, 20, 10);  // red, green, blue
    EXPECT_EQ(dib.pixels[20], 10);        // blue first
    EXPECT_EQ(dib.pixels[21], 20);
    EXPECT_EQ(dib.pixels[22], 30);
    EXPECT_EQ(dib.pixels[23], 0);  // alpha untouched
}

TEST(CDIB, BitmapWithoutPixelsIsLeftAlone)
{
    CDIB empty(0, 0);
    EXPECT_EQ(empty.pixels, nullptr);
    auto other = makeDIB(4, 4, 9, 9, 9);
    const auto before = bytes(*other);
    const float square[] = {0, 0, 4, 0, 4, 4, 0, 4};
    // None of these may touch a bitmap without pixels, nor the other bitmap.
    setDIBPixel(&empty, 0, 0, 1, 1, 1);
    drawDIBLine(&empty, 0, 0, 3, 3);
    CDIB::blendPixel(&empty, 0.5f, 0.5f, 1, 1, 1, 255, 255, 255);
    drawLineAA(&empty, 0, 0, 3, 2, 1, 255, 255, 255, 1);
    drawDisc(&empty, 255, 255, 255, 1, 2, 2, 3);
    drawSquare(&empty, 255, 255, 255, 1, 2, 2, 1);
    fillPolygon(&empty, square, 4, 1);
    blendDIB(other.get(), &empty, 0, 0, 4, 4, 0, 0);
    blendDIB(&empty, other.get(), 0, 0, 4, 4, 0, 0);
    CDIB::copyRect(other.get(), VSTGUI::CRect(0, 0, 4, 4), &empty, VSTGUI::CPoint(0, 0));
    CDIB::copyRect(&empty, VSTGUI::CRect(0, 0, 4, 4), other.get(), VSTGUI::CPoint(0, 0));
    EXPECT_EQ(bytes(*other), before);
}

TEST(CDIB, SetPixelClipsAndTruncates)
{
    auto dib = makeDIB(3, 2, 7, 7, 7);
    const auto before = bytes(*dib);
    for (auto xy : {std::pair<int, int>{3, 0}, {0, 2}, {-1, 0}, {0, -1}, {1 << 30, 1}})
        setDIBPixel(dib.get(), xy.first, xy.second, 1, 2, 3);
    EXPECT_EQ(bytes(*dib), before);

    struct Case
    {
        float value;
        uint8_t byte;
    };
    // Truncated toward zero, then the low 8 bits.
    for (const Case& c : {Case{200.9f, 200}, Case{255.99f, 255}, Case{256.0f, 0}, Case{300.0f, 44},
                          Case{-0.9f, 0}, Case{-1.0f, 255}, Case{NAN, 0}}) {
        setDIBPixel(dib.get(), 1, 1, c.value, c.value, c.value);
        EXPECT_EQ(bgr(*dib, 1, 1), (Bgr{c.byte, c.byte, c.byte})) << c.value;
    }
    EXPECT_TRUE(alphaUntouched(*dib));
}

TEST(CDIB, BresenhamLines)
{
    struct Case
    {
        int x0, y0, x1, y1;
        std::vector<std::pair<int, int>> lit;
    };
    const Case cases[] = {
        {0, 0, 3, 1, {{0, 0}, {1, 0}, {2, 1}, {3, 1}}},
        {3, 1, 0, 0, {{0, 0}, {1, 0}, {2, 1}, {3, 1}}},  // end points exchanged: same pixels
        {0, 0, 1, 3, {{0, 0}, {0, 1}, {1, 2}, {1, 3}}},
        {0, 3, 3, 0, {{0, 3}, {1, 2}, {2, 1}, {3, 0}}},
        {2, 2, 2, 2, {{2, 2}}},
        // Partly outside: only the pixels inside are set.
        {-2, 1, 5, 1, {{0, 1}, {1, 1}, {2, 1}, {3, 1}}},
    };
    for (const Case& c : cases) {
        auto dib = makeDIB(4, 4);
        drawDIBLine(dib.get(), c.x0, c.y0, c.x1, c.y1);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x) {
                bool on = false;
                for (auto& p : c.lit) on = on || (p.first == x && p.second == y);
                EXPECT_EQ(bgr(*dib, x, y), (on ? Bgr{161, 136, 92} : Bgr{0, 0, 0}))
                    << "line (" << c.x0 << "," << c.y0 << ")-(" << c.x1 << "," << c.y1 << ") pixel " << x
                    << "," << y;
            }
        EXPECT_TRUE(alphaUntouched(*dib));
    }
}

TEST(CDIB, BilinearPoint)
{
    // Integer point: weight 1 on that pixel alone.
    auto dib = makeDIB(4, 4);
    CDIB::blendPixel(dib.get(), 1.0f, 2.0f, 255, 128, 64, 255, 255, 255);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(bgr(*dib, x, y), ((x == 1 && y == 2) ? Bgr{64, 128, 255} : Bgr{0, 0, 0}));

    // Halfway between two pixels: 127 each, the row below untouched.
    dib = makeDIB(4, 4);
    CDIB::blendPixel(dib.get(), 1.5f, 1.0f, 255, 255, 255, 255, 255, 255);
    EXPECT_EQ(bgr(*dib, 1, 1), (Bgr{127, 127, 127}));
    EXPECT_EQ(bgr(*dib, 2, 1), (Bgr{127, 127, 127}));
    EXPECT_EQ(bgr(*dib, 1, 2), (Bgr{0, 0, 0}));

    // Opacity 0 adds the colour, limited to 255; each channel has its own opacity.
    dib = makeDIB(4, 4, 200, 200, 200);
    CDIB::blendPixel(dib.get(), 0.0f, 0.0f, 128, 10, 20, 0, 255, 0);  // blue 20 at 0, green 10 at 255, red 128 at 0
    EXPECT_EQ(bgr(*dib, 0, 0), (Bgr{220, 10, 255}));

    // y at the last row is drawn on row height - 2; x is not clamped.
    dib = makeDIB(4, 4);
    CDIB::blendPixel(dib.get(), 1.0f, 3.0f, 255, 255, 255, 255, 255, 255);
    EXPECT_EQ(bgr(*dib, 1, 2), (Bgr{255, 255, 255}));
    EXPECT_EQ(bgr(*dib, 1, 3), (Bgr{0, 0, 0}));
    const auto before = bytes(*dib);
    for (float x : {3.0f, -0.5f, 1e30f, NAN}) CDIB::blendPixel(dib.get(), x, 1, 255, 255, 255, 255, 255, 255);
    CDIB::blendPixel(dib.get(), 1, -0.5f, 255, 255, 255, 255, 255, 255);
    EXPECT_EQ(bytes(*dib), before);
    EXPECT_TRUE(alphaUntouched(*dib));
}

TEST(CDIB, AlphaBlendOfBitmaps)
{
    auto src = makeDIB(2, 2, 255, 255, 255, 255);
    px(*src, 1, 0)[3] = 0;     // transparent
    px(*src, 0, 1)[3] = 128;   // half
    std::memset(px(*src, 1, 1), 0, 3);  // black at full alpha over a light destination
    px(*src, 1, 1)[3] = 255;
    auto dst = makeDIB(3, 3, 0, 0, 0);
    px(*dst, 2, 2)[0] = 200;
    blendDIB(dst.get(), src.get(), 1, 1, 3, 3, 0, 0);
    EXPECT_EQ(bgr(*dst, 1, 1), (Bgr{254, 254, 254}));  // 0 + floor(255 * 255 / 256)
    EXPECT_EQ(bgr(*dst, 2, 1), (Bgr{0, 0, 0}));        // alpha 0 leaves the destination
    EXPECT_EQ(bgr(*dst, 1, 2), (Bgr{127, 127, 127}));  // floor(255 * 128 / 256)
    EXPECT_EQ(px(*dst, 2, 2)[0], 0);                   // 200 + floor(-200 * 255 / 256) = 200 - 200
    EXPECT_EQ(bgr(*dst, 0, 0), (Bgr{0, 0, 0}));
    EXPECT_TRUE(alphaUntouched(*dst));  // the destination's alpha stays

    // The block is the smaller of the source and the rectangle.
    dst = makeDIB(4, 4);
    blendDIB(dst.get(), src.get(), 0, 0, 1, 4, 0, 0);
    EXPECT_EQ(bgr(*dst, 0, 1), (Bgr{127, 127, 127}));
    EXPECT_EQ(bgr(*dst, 1, 0), (Bgr{0, 0, 0}));
    EXPECT_EQ(bgr(*dst, 0, 2), (Bgr{0, 0, 0}));
}

TEST(CDIB, AlphaBlendClipsToBothBitmaps)
{
    // A 45-pixel frame read from a strip past its end, and destinations at
    // negative and far positions: only the overlapping pixels are blended.
    auto strip = makeDIB(4, 8, 255, 255, 255, 255);
    auto dst = makeDIB(5, 5);
    blendDIB(dst.get(), strip.get(), 0, 0, 5, 5, 0, 6);  // rows 6 and 7 exist
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(bgr(*dst, x, y).b, (x < 4 && y < 2) ? 254 : 0) << x << "," << y;

    dst = makeDIB(5, 5);
    blendDIB(dst.get(), strip.get(), -2, -3, 5, 5, 0, 0);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 5; ++x) EXPECT_EQ(bgr(*dst, x, y).b, (x < 2 && y < 5) ? 254 : 0) << x << "," << y;

    dst = makeDIB(5, 5);
    const auto before = bytes(*dst);
    blendDIB(dst.get(), strip.get(), 4, 4, 9, 9, -10, 100);  // nothing of the source there
    blendDIB(dst.get(), strip.get(), 7, 0, 12, 5, 0, 0);     // wholly right of the destination
    EXPECT_EQ(bytes(*dst), before);
    EXPECT_TRUE(alphaUntouched(*dst));
}

TEST(CDIB, CopyRectCopiesRowsAndClips)
{
    auto src = makeDIB(4, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            px(*src, x, y)[0] = uint8_t(10 * y + x);
            px(*src, x, y)[3] = uint8_t(100 + 10 * y + x);
        }
    // A plain copy takes all four bytes of each pixel.
    auto dst = makeDIB(3, 3, 1, 1, 1);
    CDIB::copyRect(dst.get(), VSTGUI::CRect(1, 0, 3, 2), src.get(), VSTGUI::CPoint(2, 1));
    EXPECT_EQ(px(*dst, 1, 0)[0], 12);
    EXPECT_EQ(px(*dst, 2, 1)[0], 23);
    EXPECT_EQ(px(*dst, 2, 1)[3], 123);
    EXPECT_EQ(px(*dst, 0, 0)[0], 1);
    EXPECT_EQ(px(*dst, 1, 2)[0], 1);

    // top == bottom copies nothing.
    dst = makeDIB(3, 3, 1, 1, 1);
    const auto before = bytes(*dst);
    CDIB::copyRect(dst.get(), VSTGUI::CRect(0, 1, 3, 1), src.get(), VSTGUI::CPoint(0, 0));
    EXPECT_EQ(bytes(*dst), before);

    // Areas beyond either bitmap on any side: only the overlap is copied,
    // the other destination pixels keep their values.
    struct Case
    {
        int l, t, r, b, sx, sy;
    };
    for (const Case& c : {Case{-1, -1, 3, 3, 0, 0}, Case{0, 0, 3, 3, -2, -1}, Case{1, 1, 5, 5, 2, 2},
                          Case{0, 0, 3, 3, 3, 3}, Case{0, 0, 3, 3, 10, 0}, Case{-5, 0, -1, 3, 0, 0}}) {
        dst = makeDIB(3, 3, 1, 1, 1);
        CDIB::copyRect(dst.get(), VSTGUI::CRect(c.l, c.t, c.r, c.b), src.get(), VSTGUI::CPoint(c.sx, c.sy));
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 3; ++x) {
                const int sx = x - c.l + c.sx, sy = y - c.t + c.sy;
                const bool copied = x >= c.l && x < c.r && y >= c.t && y < c.b && sx >= 0 && sx < 4 &&
                                    sy >= 0 && sy < 4;
                EXPECT_EQ(px(*dst, x, y)[0], copied ? 10 * sy + sx : 1)
                    << "case " << c.l << "," << c.t << "," << c.r << "," << c.b << " from " << c.sx
                    << "," << c.sy << " pixel " << x << "," << y;
            }
    }
}

// ---------------------------------------------------------------------------
// Exact-area blending

TEST(Rasteriser, AxisAlignedLinesExactPixels)
{
    // Width 1 at y = 0.5 from x 0 to 4: row 0, pixels 0..3 full, nothing else.
    auto dib = makeDIB(6, 3);
    drawLineAA(dib.get(), 0, 0.5f, 4, 0.5f, 1, 255, 255, 255, 1);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 6; ++x)
            EXPECT_EQ(bgr(*dib, x, y).g, (y == 0 && x < 4) ? 255 : 0) << x << "," << y;

    // The same at y = 1.0 covers half of rows 0 and 1: weight 32768 gives 127.
    dib = makeDIB(6, 3);
    drawLineAA(dib.get(), 4, 1.0f, 0, 1.0f, 1, 255, 255, 255, 1);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 6; ++x)
            EXPECT_EQ(bgr(*dib, x, y), ((y < 2 && x < 4) ? Bgr{127, 127, 127} : Bgr{0, 0, 0})) << x << "," << y;

    // Partial first and last columns and rows: area = product of overlaps.
    dib = makeDIB(6, 6);
    drawVerticalLineAA(dib.get(), 2.0f, 0.25f, 4.5f, 1.0f, 0, 0, 255, 1);  // x 1.5..2.5
    const double rowOverlap[6] = {0.75, 1, 1, 1, 0.5, 0};
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x) {
            const double across = (x == 1 || x == 2) ? 0.5 : 0;
            EXPECT_EQ(px(*dib, x, y)[0], expectedFromZero(rowOverlap[y] * across, 1, 255)) << x << "," << y;
            EXPECT_EQ(px(*dib, x, y)[2], 0);
        }

    // The last column of the bitmap is reached like any other.
    dib = makeDIB(5, 4);
    drawLineAA(dib.get(), 4.5f, 0, 4.5f, 4, 1, 255, 255, 255, 1);
    for (int y = 0; y < 4; ++y) {
        EXPECT_EQ(bgr(*dib, 4, y).b, 255) << y;
        EXPECT_EQ(bgr(*dib, 3, y).b, 0) << y;
    }
    dib = makeDIB(4, 5);
    drawHorizontalLineAA(dib.get(), 4, 0, 4.5f, 1, 255, 255, 255, 1);
    for (int x = 0; x < 4; ++x) EXPECT_EQ(bgr(*dib, x, 4).b, 255) << x;
}

TEST(Rasteriser, BlendRoundsTowardMinusInfinity)
{
    // Weight 32768 (half a pixel at full opacity): 1 toward 0 gives 0, 254
    // toward 255 stays 254.
    auto dib = makeDIB(2, 2, 1, 254, 100);
    drawHorizontalLineAA(dib.get(), 0, 2, 1.0f, 1, 100, 255, 0, 1);  // red 100, green 255, blue 0
    EXPECT_EQ(bgr(*dib, 0, 0), (Bgr{0, 254, 100}));
    EXPECT_EQ(bgr(*dib, 1, 1), (Bgr{0, 254, 100}));
}

TEST(Rasteriser, NothingDrawnWithoutArea)
{
    auto dib = makeDIB(6, 6, 50, 60, 70);
    const auto before = bytes(*dib);
    drawLineAA(dib.get(), 2.5f, 2.5f, 2.5f, 2.5f, 3, 255, 255, 255, 1);  // equal end points
    drawLineAA(dib.get(), 1, 1, 4, 3, 2, 255, 255, 255, 0);              // opacity 0
    drawLineAA(dib.get(), 1, 1, 4, 3, 0, 255, 255, 255, 1);              // width 0
    const float twoPoints[] = {0, 0, 5, 5};
    fillPolygon(dib.get(), twoPoints, 2, 1);
    fillPolygon(dib.get(), nullptr, 3, 1);
    EXPECT_EQ(bytes(*dib), before);
}

TEST(Rasteriser, PolygonExactPixelsAndEitherWinding)
{
    struct Case
    {
        std::vector<float> points;
        Bgr inside;
        int x0, y0, x1, y1;  // the pixels that change, inclusive
    };
    const Case cases[] = {
        {{1, 1, 3, 1, 3, 3, 1, 3}, {191, 167, 135}, 1, 1, 2, 2},
        // A unit square centred on a pixel corner: a quarter of each of four
        // pixels, weight 16384.
        {{0.5f, 0.5f, 1.5f, 0.5f, 1.5f, 1.5f, 0.5f, 1.5f}, {47, 41, 33}, 0, 0, 1, 1},
    };
    for (const Case& c : cases)
        for (int reverse = 0; reverse < 2; ++reverse) {
            std::vector<float> pts = c.points;
            if (reverse)
                for (size_t k = 0; k < pts.size() / 2; k += 1) {
                    pts[2 * k] = c.points[c.points.size() - 2 - 2 * k];
                    pts[2 * k + 1] = c.points[c.points.size() - 1 - 2 * k];
                }
            auto dib = makeDIB(4, 4);
            fillPolygon(dib.get(), pts.data(), int(pts.size() / 2), 1);
            for (int y = 0; y < 4; ++y)
                for (int x = 0; x < 4; ++x) {
                    const bool in = x >= c.x0 && x <= c.x1 && y >= c.y0 && y <= c.y1;
                    EXPECT_EQ(bgr(*dib, x, y), (in ? c.inside : Bgr{0, 0, 0}))
                        << "reverse " << reverse << " pixel " << x << "," << y;
                }
            EXPECT_TRUE(alphaUntouched(*dib));
        }
}

TEST(Rasteriser, SlantedLinesMatchTheirRectangleArea)
{
    struct Case
    {
        float x0, y0, x1, y1, width, opacity;
    };
    // Shallow, steep, 45 degrees, both directions, thin and thick, sub-pixel
    // end points; the end points may be given in either order.
    const Case cases[] = {
        {1.2f, 2.3f, 13.7f, 5.1f, 1.0f, 1.0f}, {13.7f, 5.1f, 1.2f, 2.3f, 1.0f, 1.0f},
        {3.5f, 1.0f, 5.0f, 14.5f, 2.5f, 1.0f}, {2.0f, 2.0f, 12.0f, 12.0f, 3.0f, 0.75f},
        {12.3f, 1.1f, 2.2f, 9.9f, 0.4f, 1.0f}, {4.0f, 8.0f, 11.0f, 7.5f, 6.0f, 0.5f},
    };
    for (const Case& c : cases) {
        auto dib = makeDIB(16, 16);
        drawLineAA(dib.get(), c.x0, c.y0, c.x1, c.y1, c.width, 255, 0, 0, c.opacity);
        SCOPED_TRACE(testing::Message() << "line " << c.x0 << "," << c.y0 << " - " << c.x1 << "," << c.y1
                                        << " width " << c.width);
        expectCoverage(*dib, lineRectangle(c.x0, c.y0, c.x1, c.y1, c.width), c.opacity, 255, 2);
        // The coverage sums to the rectangle's area: each pixel's value is
        // its area truncated to a step of 1/255 (and the weight to 1/65536).
        const auto shape = lineRectangle(c.x0, c.y0, c.x1, c.y1, c.width);
        double sum = 0;
        int touched = 0;
        for (int j = 0; j < 16; ++j)
            for (int i = 0; i < 16; ++i) {
                sum += px(*dib, i, j)[2] / 255.0;
                touched += areaInPixel(shape, i, j) > 0;
            }
        const double area = std::hypot(c.x1 - c.x0, c.y1 - c.y0) * c.width * c.opacity;
        EXPECT_LE(sum, area + 1e-4);
        EXPECT_GE(sum, area - touched * (1.0 / 255 + 1.0 / 65536) - 1e-4);
        EXPECT_TRUE(alphaUntouched(*dib));
    }
}

TEST(Rasteriser, PolygonsMatchTheirArea)
{
    // A triangle, a rotated square and a convex hexagon off the pixel grid.
    const std::vector<std::vector<P>> shapes = {
        {{1.3, 1.7}, {12.6, 3.2}, {5.1, 13.8}},
        {{8, 1.5}, {14.5, 8}, {8, 14.5}, {1.5, 8}},
        {{4.2, 2.1}, {10.7, 1.9}, {14.1, 7.3}, {11.0, 13.2}, {4.4, 13.6}, {1.6, 7.8}},
    };
    for (const auto& shape : shapes) {
        std::vector<float> pts;
        for (const P& p : shape) {
            pts.push_back(float(p.x));
            pts.push_back(float(p.y));
        }
        auto dib = makeDIB(16, 16);
        fillPolygon(dib.get(), pts.data(), int(shape.size()), 1.0f);
        SCOPED_TRACE(testing::Message() << shape.size() << " points");
        expectCoverage(*dib, shape, 1.0, 191, 0);
        expectCoverage(*dib, shape, 1.0, 135, 2);
    }
}

TEST(Rasteriser, ShapesAcrossEveryEdgeStayInside)
{
    // Shapes that reach past each side of a small bitmap: the pixels inside
    // get their exact coverage, and nothing is written outside (the bitmap's
    // buffer is exactly its pixels, so AddressSanitizer sees any stray write).
    struct Case
    {
        float x0, y0, x1, y1, width;
    };
    const Case lines[] = {
        {-3.0f, 2.5f, 9.0f, 2.5f, 1.0f},   {2.5f, -3.0f, 2.5f, 9.0f, 1.0f},   {-2.0f, -1.0f, 8.0f, 7.0f, 2.0f},
        {7.0f, -2.0f, -1.0f, 8.0f, 1.5f},  {-5.0f, 4.9f, 11.0f, 5.3f, 1.0f},  {-100.0f, 0.2f, 100.0f, 0.1f, 30.0f},
        {-4.0f, -4.0f, -1.0f, -1.0f, 1.0f}, {7.0f, 7.0f, 9.0f, 10.0f, 1.0f},
    };
    for (const Case& c : lines) {
        auto dib = makeDIB(6, 6);
        drawLineAA(dib.get(), c.x0, c.y0, c.x1, c.y1, c.width, 255, 255, 255, 1);
        SCOPED_TRACE(testing::Message() << "line " << c.x0 << "," << c.y0 << " - " << c.x1 << "," << c.y1);
        expectCoverage(*dib, lineRectangle(c.x0, c.y0, c.x1, c.y1, c.width), 1.0, 255, 1);
        EXPECT_TRUE(alphaUntouched(*dib));
    }
    const std::vector<P> triangle = {{-4, -3}, {10, 1}, {2, 11}};
    const float pts[] = {-4, -3, 10, 1, 2, 11};
    auto dib = makeDIB(6, 6);
    fillPolygon(dib.get(), pts, 3, 1);
    expectCoverage(*dib, triangle, 1.0, 191, 0);

    // Values far outside any bitmap, infinities and NaN draw nothing and do
    // not fault.
    dib = makeDIB(6, 6);
    const auto before = bytes(*dib);
    drawLineAA(dib.get(), 1e30f, 1e30f, 2e30f, 3e30f, 1, 255, 255, 255, 1);
    drawLineAA(dib.get(), NAN, 1, 3, NAN, 1, 255, 255, 255, 1);
    drawLineAA(dib.get(), 1, 1, 4, 3, 1, 255, 255, 255, NAN);
    drawDisc(dib.get(), 255, 255, 255, 1, -1e9f, 3, 2);
    drawSquare(dib.get(), 255, 255, 255, 1, 3, 1e20f, 2);
    EXPECT_EQ(bytes(*dib), before);
    drawLineAA(dib.get(), -INFINITY, 2.5f, INFINITY, 2.5f, 1, 255, 255, 255, 1);
    for (int x = 0; x < 6; ++x) EXPECT_EQ(bgr(*dib, x, 2).b, 255) << x;
    EXPECT_TRUE(alphaUntouched(*dib));
}

TEST(Rasteriser, DiscFillRowsAndRing)
{
    // Radius 3 around (10.5, 10.5) at opacity 0.5 in pure blue: the fill lines
    // at cy, cy +- 1 and cy +- 2 give 127 at the centre column, the middle
    // line is drawn twice (127, then 127 + 64), and the white ring, 0.5 wide,
    // lies on rows 7 and 13 only at that column.
    auto dib = makeDIB(21, 21);
    drawDisc(dib.get(), 0, 0, 255, 0.5f, 10.5f, 10.5f, 3);
    const int blueAtCentre[] = {127, 127, 191, 127, 127};
    for (int k = 0; k < 5; ++k) {
        EXPECT_EQ(bgr(*dib, 10, 8 + k), (Bgr{uint8_t(blueAtCentre[k]), 0, 0})) << "row " << 8 + k;
    }
    EXPECT_GT(bgr(*dib, 10, 7).r, 0);
    EXPECT_GT(bgr(*dib, 10, 13).r, 0);
    EXPECT_EQ(bgr(*dib, 10, 6), (Bgr{0, 0, 0}));
    EXPECT_EQ(bgr(*dib, 10, 14), (Bgr{0, 0, 0}));
    // Symmetric about the centre in both directions.
    for (int y = 0; y < 21; ++y)
        for (int x = 0; x < 21; ++x) {
            ASSERT_NEAR(bgr(*dib, x, y).b, bgr(*dib, 20 - x, y).b, 1) << x << "," << y;
            ASSERT_NEAR(bgr(*dib, x, y).r, bgr(*dib, x, 20 - y).r, 1) << x << "," << y;
        }
    EXPECT_TRUE(alphaUntouched(*dib));

    // Radius 2 makes a ring of width 0: only the fill is drawn, in the colour.
    dib = makeDIB(9, 9);
    drawDisc(dib.get(), 255, 0, 0, 1, 4.5f, 4.5f, 2);
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 9; ++x) EXPECT_EQ(bgr(*dib, x, y).b, 0) << x << "," << y;
    EXPECT_EQ(bgr(*dib, 4, 4).r, 255);

    // A disc across the corner of the bitmap stays inside it.
    dib = makeDIB(5, 5);
    drawDisc(dib.get(), 200.7f, 100.2f, 50.9f, 1, 0.5f, 0.5f, 6);
    EXPECT_EQ(bgr(*dib, 0, 0), (Bgr{50, 100, 200}));  // the channels truncated; the ring lies far out
    EXPECT_TRUE(alphaUntouched(*dib));
}

TEST(Rasteriser, SquareFillAndOutline)
{
    // Half size 2 around (5, 5) in white at opacity 0.5: the fill covers
    // pixels 3..6 at 127; the outline (width 1, full opacity, no caps) covers
    // half of rows/columns 2, 3, 6 and 7 along the sides.
    auto dib = makeDIB(10, 10);
    drawSquare(dib.get(), 255, 255, 255, 0.5f, 5, 5, 2);
    struct Case
    {
        int x, y, value;
    };
    for (const Case& c : {Case{5, 5, 127}, Case{4, 3, 191}, Case{4, 2, 127}, Case{3, 3, 223}, Case{2, 2, 0},
                          Case{6, 6, 223}, Case{7, 4, 127}, Case{8, 5, 0}, Case{5, 7, 127}}) {
        EXPECT_EQ(bgr(*dib, c.x, c.y), (Bgr{uint8_t(c.value), uint8_t(c.value), uint8_t(c.value)}))
            << c.x << "," << c.y;
    }
    EXPECT_TRUE(alphaUntouched(*dib));
}

TEST(Rasteriser, SeededShapesMatchTheReferenceAnywhere)
{
    // Lines and convex polygons at seeded random places in and around a small
    // bitmap, from a fixed seed: every pixel matches the reference area and
    // nothing outside the bitmap is written.
    uint32_t state = 20261227u;
    auto uniform = [&](float lo, float hi) {
        state = state * 1664525u + 1013904223u;
        return lo + (hi - lo) * float(state >> 8) / float(1u << 24);
    };
    for (int n = 0; n < 150; ++n) {
        const float x0 = uniform(-8, 20), y0 = uniform(-8, 20), x1 = uniform(-8, 20), y1 = uniform(-8, 20);
        const float width = uniform(0.1f, 5), opacity = uniform(0, 1);
        auto dib = makeDIB(12, 12);
        drawLineAA(dib.get(), x0, y0, x1, y1, width, 255, 255, 255, opacity);
        if (x0 == x1 && y0 == y1) continue;
        SCOPED_TRACE(testing::Message() << "line " << n);
        expectCoverage(*dib, lineRectangle(x0, y0, x1, y1, width), opacity, 255, 0);
        ASSERT_TRUE(alphaUntouched(*dib));
    }
    for (int n = 0; n < 100; ++n) {
        // A convex polygon: points on a circle at increasing angles.
        const float cx = uniform(-4, 16), cy = uniform(-4, 16), r = uniform(0.5f, 9);
        const int count = 3 + int(uniform(0, 8));
        std::vector<P> shape;
        std::vector<float> pts;
        float angle = uniform(0, 6.2831853f);
        const float step = 6.2831853f / float(count);
        for (int k = 0; k < count; ++k, angle += step * uniform(0.5f, 1.0f)) {
            const float x = cx + r * std::cos(angle), y = cy + r * std::sin(angle);
            shape.push_back(P{x, y});
            pts.push_back(x);
            pts.push_back(y);
        }
        auto dib = makeDIB(12, 12);
        fillPolygon(dib.get(), pts.data(), count, 1.0f);
        SCOPED_TRACE(testing::Message() << "polygon " << n);
        expectCoverage(*dib, shape, 1.0, 191, 0);
        ASSERT_TRUE(alphaUntouched(*dib));
    }
}
