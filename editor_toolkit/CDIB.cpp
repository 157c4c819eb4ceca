#include "editor_toolkit/CDIB.h"

#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <new>
#include <vector>

// ---------------------------------------------------------------------------
// Construction

namespace {

/// The header of a 32-bit, top-down, uncompressed pixel layout of this size.
BITMAPINFO topDownInfo(int32_t width, int32_t height)
{
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;  // negative: rows top-down
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    return info;
}

}  // namespace

CDIB::CDIB(int32_t resourceId)
{
    loadFromResource(VSTGUI::CResourceDescription(static_cast<long>(resourceId)));
    BITMAP bm{};
    if (pHandle && GetObjectA(static_cast<HGDIOBJ>(pHandle), sizeof bm, &bm) != 0 && bm.bmWidth > 0 &&
        bm.bmHeight > 0) {
        width = bm.bmWidth;
        height = bm.bmHeight;
        stride = width * 4;
        // A private copy for reading; zeroed so that a failed copy reads black.
        pixels = new (std::nothrow) uint8_t[static_cast<size_t>(width) * static_cast<size_t>(height) * 4]();
        if (pixels) {
            BITMAPINFO info = topDownInfo(width, height);
            HDC screen = GetDC(nullptr);
            GetDIBits(screen, static_cast<HBITMAP>(pHandle), 0, static_cast<UINT>(height), pixels, &info,
                      DIB_RGB_COLORS);
            ReleaseDC(nullptr, screen);
        }
    } else {
        width = height = 0;
    }
}

CDIB::CDIB(int32_t w, int32_t h)
{
    width = w;
    height = h;
    stride = w * 4;
    ownSection = 1;
    const BITMAPINFO info = topDownInfo(w, h);
    void* bits = nullptr;
    HBITMAP section = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    pHandle = section;
    pixels = section ? static_cast<uint8_t*>(bits) : nullptr;
}

CDIB::~CDIB()
{
    // The DIB section owns the pixels of a blank bitmap; a loaded one has its
    // own copy besides the loaded bitmap.
    if (!ownSection) delete[] pixels;
    if (pHandle) DeleteObject(static_cast<HGDIOBJ>(pHandle));
    if (pMask) DeleteObject(static_cast<HGDIOBJ>(pMask));
    pHandle = pMask = nullptr;
    pixels = nullptr;
    width = height = 0;
}

namespace {

bool hasPixels(const CDIB* b)
{
    return b && b->pixels && b->getWidth() > 0 && b->getHeight() > 0;
}

uint8_t* pixelAt(CDIB* b, int32_t x, int32_t y)
{
    return b->pixels + static_cast<ptrdiff_t>(y) * b->stride + static_cast<ptrdiff_t>(x) * 4;
}

const uint8_t* pixelAt(const CDIB* b, int32_t x, int32_t y)
{
    return b->pixels + static_cast<ptrdiff_t>(y) * b->stride + static_cast<ptrdiff_t>(x) * 4;
}

/// floor(v) as an integer limited to lo..hi; NaN gives lo. Row and column
/// ranges are clamped to the bitmap anyway, so limiting first changes no
/// result and keeps the float-to-integer conversion defined for any input.
int32_t floorClamped(float v, int32_t lo, int32_t hi)
{
    if (!(v > static_cast<float>(lo))) return lo;
    if (v >= static_cast<float>(hi)) return hi;
    return static_cast<int32_t>(std::floor(v));
}

int32_t ceilClamped(float v, int32_t lo, int32_t hi)
{
    if (!(v > static_cast<float>(lo))) return lo;
    if (v >= static_cast<float>(hi)) return hi;
    return static_cast<int32_t>(std::ceil(v));
}

/// A colour value truncated toward zero and cut to its low 8 bits (two's
/// complement, so -1 gives 255); NaN and infinities give 0.
uint8_t lowByte(float v)
{
    if (!std::isfinite(v)) return 0;
    double t = std::fmod(std::trunc(static_cast<double>(v)), 256.0);
    if (t < 0) t += 256.0;
    return static_cast<uint8_t>(static_cast<int>(t));
}

/// trunc(area * opacity * 65536). A weight beyond full strength (an opacity
/// above 1) would push channels past 0..255 and wrap them, and a NaN has no
/// integer value, so the weight is limited to 0..65536.
int32_t coverageWeight(float area, float opacity)
{
    const float w = area * opacity * 65536.0f;
    if (!(w > 0.0f)) return 0;
    if (w >= 65536.0f) return 65536;
    return static_cast<int32_t>(w);
}

/// c + ((weight * (target - c)) >> 16); the shift rounds toward minus
/// infinity (arithmetic on the signed product), the result stored as a byte.
inline uint8_t blendChannel(uint8_t c, int32_t weight, int32_t target)
{
    // 64 bits: a target far outside 0..255 must not overflow the product.
    const int64_t product = int64_t(weight) * (int64_t(target) - c);
    return static_cast<uint8_t>(c + (product >> 16));
}

/// A float colour channel truncated toward zero; NaN gives 0 and values
/// beyond the int range are limited to it.
int truncToInt(float v)
{
    if (!(v == v)) return 0;
    if (v >= 2147483520.0f) return 2147483520;
    if (v <= -2147483648.0f) return -2147483647 - 1;
    return static_cast<int>(v);
}

struct Colour
{
    int32_t red, green, blue;
};

inline void blendArea(CDIB* b, int32_t x, int32_t y, int32_t weight, const Colour& c)
{
    if (weight == 0) return;
    uint8_t* p = pixelAt(b, x, y);
    p[0] = blendChannel(p[0], weight, c.blue);
    p[1] = blendChannel(p[1], weight, c.green);
    p[2] = blendChannel(p[2], weight, c.red);
}

/// Length of the overlap of [a0, a1] with [b0, b1], never negative.
inline float overlap(float a0, float a1, float b0, float b1)
{
    const float lo = std::max(a0, b0);
    const float hi = std::min(a1, b1);
    return hi > lo ? hi - lo : 0.0f;
}

struct Point
{
    float x, y;
};

/// The polygon clipped to the band top <= y <= top + 1, its edges taken in
/// turn from the last point's edge onwards: an edge wholly above or wholly
/// below the band gives nothing; otherwise, when its start lies outside, the
/// point where it enters the band, then its end, moved along the edge onto
/// the border when it lies outside. The band is closed: an edge that only
/// reaches its border still gives its end point, since that point can be a
/// corner of the clipped polygon (a square whose top edge lies on the band's
/// top keeps both upper corners). The output points are relative to the band
/// top, so that areas keep their precision far from the origin.
size_t clipToBand(const Point* poly, int count, float top, Point* out)
{
    size_t n = 0;
    const float bottom = top + 1.0f;
    for (int e = 0; e < count; ++e) {
        const Point a = poly[(e + count - 1) % count];
        const Point b = poly[e];
        if (a.y < top && b.y < top) continue;
        if (a.y > bottom && b.y > bottom) continue;
        // The point on the edge at height y; the edge is not horizontal here,
        // since an edge that crosses a border has ends on either side of it.
        auto at = [&](float y) {
            const float t = (y - a.y) / (b.y - a.y);
            return Point{a.x + (b.x - a.x) * t, y - top};
        };
        if (a.y < top) out[n++] = at(top);
        else if (a.y > bottom) out[n++] = at(bottom);
        if (b.y < top) out[n++] = at(top);
        else if (b.y > bottom) out[n++] = at(bottom);
        else out[n++] = Point{b.x, b.y - top};
    }
    return n;
}

/// Twice the signed area of the clipped polygon inside the column
/// [i, i + 1] (x relative to the column, y relative to the band): the sum of
/// (ya + yb) * (xb' - xa') over the edges, x clamped to the column and y moved
/// along the edge to the clamped x.
float columnArea2(const Point* poly, size_t n, float column)
{
    float sum = 0.0f;
    for (size_t e = 0; e < n; ++e) {
        const Point& a = poly[e];
        const Point& b = poly[(e + 1) % n];
        if (a.x == b.x) continue;
        const float ax = a.x - column, bx = b.x - column;
        if (ax <= 0.0f && bx <= 0.0f) continue;  // wholly left of the column
        const float cax = std::min(std::max(ax, 0.0f), 1.0f);
        const float cbx = std::min(std::max(bx, 0.0f), 1.0f);
        if (cax == cbx) continue;
        const float slope = (b.y - a.y) / (bx - ax);
        const float ya = a.y + (cax - ax) * slope;
        const float yb = a.y + (cbx - ax) * slope;
        sum += (ya + yb) * (cbx - cax);
    }
    return sum;
}

/// Fills a polygon (points in order, closing back to the first) by exact
/// area: per row band the polygon is clipped once, then each column within
/// the clipped polygon's extent is measured.
void fillExact(CDIB* b, const Point* poly, int count, const Colour& colour, float opacity)
{
    if (!hasPixels(b) || count < 3) return;
    const int32_t width = b->getWidth(), height = b->getHeight();
    float minY = poly[0].y, maxY = poly[0].y;
    for (int k = 1; k < count; ++k) {
        minY = std::min(minY, poly[k].y);
        maxY = std::max(maxY, poly[k].y);
    }
    const int32_t rowBegin = floorClamped(minY, 0, height);
    const int32_t rowEnd = ceilClamped(maxY, 0, height);
    // A band's clipped polygon has at most two points per edge; the line's
    // quadrilateral fits the local buffer, larger polygons get a work list.
    Point local[8];
    std::vector<Point> work;
    Point* clipped = local;
    if (count > 4) {
        work.resize(static_cast<size_t>(count) * 2);
        clipped = work.data();
    }
    for (int32_t j = rowBegin; j < rowEnd; ++j) {
        const size_t n = clipToBand(poly, count, static_cast<float>(j), clipped);
        if (n < 3) continue;
        float minX = clipped[0].x, maxX = clipped[0].x;
        for (size_t k = 1; k < n; ++k) {
            minX = std::min(minX, clipped[k].x);
            maxX = std::max(maxX, clipped[k].x);
        }
        const int32_t colBegin = floorClamped(minX, 0, width);
        const int32_t colEnd = ceilClamped(maxX, 0, width);
        for (int32_t i = colBegin; i < colEnd; ++i) {
            const float area = std::fabs(columnArea2(clipped, n, static_cast<float>(i))) * 0.5f;
            blendArea(b, i, j, coverageWeight(area, opacity), colour);
        }
    }
}

}  // namespace

// ---------------------------------------------------------------------------
// Simple pixel work

void CDIB::copyRect(CDIB* destination, const VSTGUI::CRect& rectangle, const CDIB* source,
                    const VSTGUI::CPoint& point)
{
    if (!hasPixels(destination) || !hasPixels(source)) return;
    // Clip the block to the destination and, shifted, to the source. 64-bit
    // arithmetic keeps extreme coordinates from overflowing.
    const int64_t shiftX = int64_t(point.x) - rectangle.left, shiftY = int64_t(point.y) - rectangle.top;
    const int64_t l = std::max<int64_t>({rectangle.left, 0, -shiftX});
    const int64_t t = std::max<int64_t>({rectangle.top, 0, -shiftY});
    const int64_t r = std::min<int64_t>({rectangle.right, destination->getWidth(), source->getWidth() - shiftX});
    const int64_t b = std::min<int64_t>({rectangle.bottom, destination->getHeight(), source->getHeight() - shiftY});
    if (r <= l || b <= t) return;
    const size_t bytes = static_cast<size_t>(r - l) * 4;
    for (int64_t y = t; y < b; ++y)
        std::memmove(pixelAt(destination, int32_t(l), int32_t(y)),
                     pixelAt(source, int32_t(l + shiftX), int32_t(y + shiftY)), bytes);
}

CDIB* copyBackgroundBehind(VSTGUI::CView* view, CDIB* destination)
{
    if (!view) return nullptr;
    const VSTGUI::CRect& size = view->getViewSize();
    int64_t x = size.left, y = size.top;
    const int64_t w = int64_t(size.right) - size.left, h = int64_t(size.bottom) - size.top;
    for (VSTGUI::CView* parent = view->getParentView(); parent; parent = parent->getParentView()) {
        if (CDIB* found = dynamic_cast<CDIB*>(parent->getBackground())) {
            if (destination && w > 0 && h > 0 && x > INT32_MIN && x < INT32_MAX && y > INT32_MIN && y < INT32_MAX)
                CDIB::copyRect(destination, VSTGUI::CRect(0, 0, int32_t(std::min<int64_t>(w, INT32_MAX)),
                                                          int32_t(std::min<int64_t>(h, INT32_MAX))),
                               found, VSTGUI::CPoint(int32_t(x), int32_t(y)));
            return found;
        }
        const VSTGUI::CRect& p = parent->getViewSize();
        x += p.left;
        y += p.top;
    }
    return nullptr;
}

void blendDIB(CDIB* destination, const CDIB* source, int32_t left, int32_t top, int32_t right,
              int32_t bottom, int32_t sourceX, int32_t sourceY)
{
    if (!hasPixels(destination) || !hasPixels(source)) return;
    int64_t n = std::min<int64_t>(source->getWidth(), int64_t(right) - left);
    int64_t m = std::min<int64_t>(source->getHeight(), int64_t(bottom) - top);
    // Columns and rows that would read or write outside either bitmap are
    // left out; the rest keep their places.
    const int64_t c0 = std::max<int64_t>({0, -int64_t(left), -int64_t(sourceX)});
    const int64_t r0 = std::max<int64_t>({0, -int64_t(top), -int64_t(sourceY)});
    n = std::min<int64_t>({n, destination->getWidth() - int64_t(left),
                           source->getWidth() - int64_t(sourceX)});
    m = std::min<int64_t>({m, destination->getHeight() - int64_t(top),
                           source->getHeight() - int64_t(sourceY)});
    for (int64_t row = r0; row < m; ++row) {
        uint8_t* d = pixelAt(destination, int32_t(left + c0), int32_t(top + row));
        const uint8_t* s = pixelAt(source, int32_t(sourceX + c0), int32_t(sourceY + row));
        for (int64_t col = c0; col < n; ++col, d += 4, s += 4) {
            const int32_t a = s[3];
            for (int ch = 0; ch < 3; ++ch) {
                // floor((s - d) * a / 256): the arithmetic shift rounds down.
                const int32_t diff = int32_t(s[ch]) - int32_t(d[ch]);
                d[ch] = static_cast<uint8_t>(d[ch] + ((diff * a) >> 8));
            }
        }
    }
}

void setDIBPixel(CDIB* bitmap, int32_t x, int32_t y, float red, float green, float blue)
{
    if (!hasPixels(bitmap)) return;
    if (x < 0 || y < 0 || x >= bitmap->getWidth() || y >= bitmap->getHeight()) return;
    uint8_t* p = pixelAt(bitmap, x, y);
    p[0] = lowByte(blue);
    p[1] = lowByte(green);
    p[2] = lowByte(red);
}

void drawDIBLine(CDIB* bitmap, int32_t x0, int32_t y0, int32_t x1, int32_t y1)
{
    if (!hasPixels(bitmap)) return;
    int64_t ax = x0, ay = y0, bx = x1, by = y1;
    const bool steep = std::llabs(by - ay) > std::llabs(bx - ax);
    if (steep) {
        std::swap(ax, ay);
        std::swap(bx, by);
    }
    if (ax > bx) {
        std::swap(ax, bx);
        std::swap(ay, by);
    }
    const int64_t dx = bx - ax, dy = std::llabs(by - ay);
    int64_t error = dx / 2;
    int64_t y = ay;
    const int64_t step = ay < by ? 1 : -1;
    for (int64_t x = ax; x <= bx; ++x) {
        const int64_t px = steep ? y : x, py = steep ? x : y;
        if (px >= 0 && py >= 0 && px < bitmap->getWidth() && py < bitmap->getHeight())
            setDIBPixel(bitmap, int32_t(px), int32_t(py), 92, 136, 161);
        error -= dy;
        if (error < 0) {
            y += step;
            error += dx;
        }
    }
}

void CDIB::blendPixel(CDIB* bitmap, float x, float y, float red, float green, float blue,
                      float blueOpacity, float greenOpacity, float redOpacity)
{
    if (!hasPixels(bitmap)) return;
    const int32_t width = bitmap->getWidth(), height = bitmap->getHeight();
    if (y > static_cast<float>(height - 2)) y = static_cast<float>(height - 2);
    // 0 <= floor(x) <= width - 2 is 0 <= x < width - 1 (likewise for y); tested
    // on the floats so that no out-of-range value is converted.
    if (!(x >= 0.0f && x < static_cast<float>(width - 1))) return;
    if (!(y >= 0.0f && y < static_cast<float>(height - 1))) return;
    const int32_t ix = static_cast<int32_t>(std::floor(x));
    const int32_t iy = static_cast<int32_t>(std::floor(y));
    const float fx = x - static_cast<float>(ix), fy = y - static_cast<float>(iy);
    const float weights[4] = {(1 - fx) * (1 - fy), fx * (1 - fy), (1 - fx) * fy, fx * fy};
    const int32_t dxs[4] = {0, 1, 0, 1}, dys[4] = {0, 0, 1, 1};
    const float values[3] = {blue, green, red};
    const float opacities[3] = {blueOpacity, greenOpacity, redOpacity};
    for (int k = 0; k < 4; ++k) {
        const float w = weights[k];
        uint8_t* p = pixelAt(bitmap, ix + dxs[k], iy + dys[k]);
        for (int ch = 0; ch < 3; ++ch) {
            float c = (1.0f - w * opacities[ch] / 255.0f) * static_cast<float>(p[ch]) + w * values[ch];
            if (c > 255.0f) c = 255.0f;
            p[ch] = lowByte(c);
        }
    }
}

// ---------------------------------------------------------------------------
// The exact-area rasteriser

void drawVerticalLineAA(CDIB* bitmap, float x, float y0, float y1, float width, int red, int green,
                        int blue, float opacity)
{
    if (!hasPixels(bitmap)) return;
    const int32_t w = bitmap->getWidth(), h = bitmap->getHeight();
    const Colour colour{red, green, blue};
    const float xl = x - width * 0.5f, xr = x + width * 0.5f;
    const int32_t colBegin = floorClamped(xl, 0, w), colEnd = ceilClamped(xr, 0, w);
    // Rows t .. v - 1, of which only the first and the last can be partly
    // covered; the inner rows share the coverage of row t + 1.
    const int32_t t = floorClamped(y0, -1, h + 1), v = ceilClamped(y1, -1, h + 1);
    for (int32_t i = colBegin; i < colEnd; ++i) {
        const float across = overlap(xl, xr, float(i), float(i) + 1.0f);
        if (t < v && t >= 0 && t < h)
            blendArea(bitmap, i, t, coverageWeight(overlap(y0, y1, float(t), float(t) + 1) * across, opacity),
                      colour);
        if (v - 1 > t && v - 1 >= 0 && v - 1 < h)
            blendArea(bitmap, i, v - 1,
                      coverageWeight(overlap(y0, y1, float(v - 1), float(v)) * across, opacity), colour);
        if (v - t >= 3) {
            const int32_t weight =
                coverageWeight(overlap(y0, y1, float(t + 1), float(t) + 2) * across, opacity);
            const int32_t innerBegin = std::max(t + 1, 0), innerEnd = std::min(v - 1, h);
            for (int32_t j = innerBegin; j < innerEnd; ++j) blendArea(bitmap, i, j, weight, colour);
        }
    }
}

void drawHorizontalLineAA(CDIB* bitmap, float x0, float x1, float y, float width, int red,
                          int green, int blue, float opacity)
{
    if (!hasPixels(bitmap)) return;
    if (x0 > x1) std::swap(x0, x1);
    const int32_t w = bitmap->getWidth(), h = bitmap->getHeight();
    const Colour colour{red, green, blue};
    const float yt = y - width * 0.5f, yb = y + width * 0.5f;
    const int32_t rowBegin = floorClamped(yt, 0, h), rowEnd = ceilClamped(yb, 0, h);
    const int32_t t = floorClamped(x0, -1, w + 1), v = ceilClamped(x1, -1, w + 1);
    for (int32_t j = rowBegin; j < rowEnd; ++j) {
        const float down = overlap(yt, yb, float(j), float(j) + 1.0f);
        if (t < v && t >= 0 && t < w)
            blendArea(bitmap, t, j, coverageWeight(overlap(x0, x1, float(t), float(t) + 1) * down, opacity),
                      colour);
        if (v - 1 > t && v - 1 >= 0 && v - 1 < w)
            blendArea(bitmap, v - 1, j,
                      coverageWeight(overlap(x0, x1, float(v - 1), float(v)) * down, opacity), colour);
        if (v - t >= 3) {
            const int32_t weight =
                coverageWeight(overlap(x0, x1, float(t + 1), float(t) + 2) * down, opacity);
            const int32_t innerBegin = std::max(t + 1, 0), innerEnd = std::min(v - 1, w);
            for (int32_t i = innerBegin; i < innerEnd; ++i) blendArea(bitmap, i, j, weight, colour);
        }
    }
}

void drawLineAA(CDIB* bitmap, float x0, float y0, float x1, float y1, float width, int red,
                int green, int blue, float opacity)
{
    if (!hasPixels(bitmap)) return;
    if (y0 > y1) {
        std::swap(x0, x1);
        std::swap(y0, y1);
    }
    const float dx = x1 - x0, dy = y1 - y0;
    if (dx == 0.0f) {
        drawVerticalLineAA(bitmap, x0, y0, y1, width, red, green, blue, opacity);
        return;
    }
    if (dy == 0.0f) {
        drawHorizontalLineAA(bitmap, x0, x1, y0, width, red, green, blue, opacity);
        return;
    }
    float length = std::sqrt(dx * dx + dy * dy);
    if (length == 0.0f) length = 0.001f;
    const float k = (width * 0.5f) / length;
    const float ux = dx * k, uy = dy * k;
    const Point quad[4] = {{x0 + uy, y0 - ux}, {x0 - uy, y0 + ux}, {x1 - uy, y1 + ux}, {x1 + uy, y1 - ux}};
    fillExact(bitmap, quad, 4, Colour{red, green, blue}, opacity);
}

void drawDisc(CDIB* bitmap, float red, float green, float blue, float opacity, float centreX,
              float centreY, float radius)
{
    if (!hasPixels(bitmap)) return;
    const int r = truncToInt(red), g = truncToInt(green), b = truncToInt(blue);
    const float height = static_cast<float>(bitmap->getHeight());
    for (int i = 0; static_cast<float>(i) < radius; ++i) {
        const float fi = static_cast<float>(i);
        // Both rows of this and every later i lie beyond the bitmap: the rest
        // of the fill would touch nothing.
        if (centreY - fi + 0.5f <= 0.0f && centreY + fi - 0.5f >= height) break;
        const float half = std::sqrt(radius * radius - fi * fi);
        drawLineAA(bitmap, centreX - half, centreY + fi, centreX + half, centreY + fi, 1.0f, r, g, b, opacity);
        drawLineAA(bitmap, centreX - half, centreY - fi, centreX + half, centreY - fi, 1.0f, r, g, b, opacity);
    }
    // The ring: a quarter circle of 16 segments, mirrored into all four quarters.
    const float ringWidth = (radius - 2.0f) / 2.0f;
    float qx = 0.0f, qy = radius;
    for (int j = 1; j <= 16; ++j) {
        const float a = static_cast<float>(j) * 3.14159265358979f / 32.0f;
        const float px = radius * std::sin(a), py = radius * std::cos(a);
        drawLineAA(bitmap, centreX + qx, centreY + qy, centreX + px, centreY + py, ringWidth, 255, 255, 255, opacity);
        drawLineAA(bitmap, centreX - qx, centreY - qy, centreX - px, centreY - py, ringWidth, 255, 255, 255, opacity);
        drawLineAA(bitmap, centreX + qx, centreY - qy, centreX + px, centreY - py, ringWidth, 255, 255, 255, opacity);
        drawLineAA(bitmap, centreX - qx, centreY + qy, centreX - px, centreY + py, ringWidth, 255, 255, 255, opacity);
        qx = px;
        qy = py;
    }
}

void drawSquare(CDIB* bitmap, float red, float green, float blue, float opacity, float centreX,
                float centreY, float h)
{
    if (!hasPixels(bitmap)) return;
    const int r = truncToInt(red), g = truncToInt(green), b = truncToInt(blue);
    drawLineAA(bitmap, centreX - h, centreY, centreX + h, centreY, 2.0f * h, r, g, b, opacity);
    const float left = centreX - h, right = centreX + h, top = centreY - h, bottom = centreY + h;
    drawLineAA(bitmap, left, top, right, top, 1.0f, r, g, b, 1.0f);
    drawLineAA(bitmap, left, bottom, right, bottom, 1.0f, r, g, b, 1.0f);
    drawLineAA(bitmap, left, top, left, bottom, 1.0f, r, g, b, 1.0f);
    drawLineAA(bitmap, right, top, right, bottom, 1.0f, r, g, b, 1.0f);
}

void fillPolygon(CDIB* bitmap, const float* points, int count, float opacity)
{
    if (!hasPixels(bitmap) || !points || count < 3) return;
    std::vector<Point> poly(static_cast<size_t>(count));
    for (int k = 0; k < count; ++k) poly[size_t(k)] = Point{points[2 * k], points[2 * k + 1]};
    fillExact(bitmap, poly.data(), count, Colour{135, 167, 191}, opacity);
}
