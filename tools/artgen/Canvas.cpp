/*
 * Turns outlines into per-pixel coverage, blends coverage into a pair of bitmaps (premultiplied
 * colour and alpha), and reads the pair back as straight colour for a PNG. Shapes start as point
 * lists that Coverage::polygon rasterises into a scratch bitmap; unite and subtract combine the
 * results into frames, segments and arcs. paint and paintGradient hand coverage to blend pixel by
 * pixel, while fillRect and line call the toolkit's rasteriser directly, once per layer with the
 * same geometry. Both layers have to change together, because over and pixel use the alpha of one
 * to interpret the colour of the other.
 */
#include "tools/artgen/Canvas.h"

#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "editor_toolkit/CDIB.h"

namespace art {

namespace {

constexpr float kPi = 3.14159265358979f;

// fillPolygon paints in a fixed colour whose blue byte is 191: a fully
// covered pixel of a black buffer ends at 191.
constexpr float kPolygonBlue = 191.0f;

void clearDIB(CDIB* dib, uint8_t value)
{
    if (dib->pixels)
        std::memset(dib->pixels, value, static_cast<size_t>(dib->stride) * dib->getHeight());
}

// The rasteriser's blend of one channel: c + ((weight (t - c)) >> 16).
inline uint8_t blendChannel(uint8_t c, int target, int weight)
{
    return static_cast<uint8_t>(c + ((weight * (target - c)) >> 16));
}

}  // namespace

// Rounds halves away from zero: 10 to 20 at t 0.25 is 12.5 and gives 13. t is not clamped here, so
// callers keep it within 0..1.
Colour mix(Colour a, Colour b, float t)
{
    auto m = [t](int x, int y) { return static_cast<int>(std::lround(x + (y - x) * t)); };
    return {m(a.r, b.r), m(a.g, b.g), m(a.b, b.b)};
}

// --- coverage ---------------------------------------------------------------------------

Coverage Coverage::polygon(const std::vector<Point>& points)
{
    Coverage c;
    if (points.size() < 3)
        return c;
    float minX = points[0].x, maxX = points[0].x, minY = points[0].y, maxY = points[0].y;
    for (const Point& p : points) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    // The box grows outward to whole pixels so that partly covered edges are kept: x from 2.3 to
    // 5.6 gives left 2 and width 4.
    c.left = static_cast<int>(std::floor(minX));
    c.top = static_cast<int>(std::floor(minY));
    c.width = static_cast<int>(std::ceil(maxX)) - c.left;
    c.height = static_cast<int>(std::ceil(maxY)) - c.top;
    // A fresh object rather than c, whose bounds are already partly set; unite recognises an empty
    // shape by its zero width.
    if (c.width <= 0 || c.height <= 0)
        return Coverage();
    CDIB scratch(c.width, c.height);
    clearDIB(&scratch, 0);
    std::vector<float> xy;
    xy.reserve(points.size() * 2);
    // The scratch bitmap starts at (0, 0), so the points move by the whole-pixel origin, which
    // leaves their subpixel positions unchanged.
    for (const Point& p : points) {
        xy.push_back(p.x - static_cast<float>(c.left));
        xy.push_back(p.y - static_cast<float>(c.top));
    }
    fillPolygon(&scratch, xy.data(), static_cast<int>(points.size()), 1.0f);
    c.value.resize(static_cast<size_t>(c.width) * c.height);
    // Dividing the blue byte by the full-cover value recovers the covered fraction; the clamp
    // keeps it at 1 or below.
    for (int y = 0; y < c.height; ++y)
        for (int x = 0; x < c.width; ++x)
            c.value[static_cast<size_t>(y) * c.width + x] =
                std::min(1.0f, scratch.pixels[y * scratch.stride + 4 * x] / kPolygonBlue);
    return c;
}

std::vector<Point> roundRectPoints(float x0, float y0, float x1, float y1, float radius)
{
    std::vector<Point> p;
    // Limited to half the shorter side so that neighbouring arcs cannot overlap. An inverted
    // rectangle makes this negative and takes the square-corner path.
    radius = std::min({radius, (x1 - x0) / 2, (y1 - y0) / 2});
    if (radius <= 0) {
        p = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
        return p;
    }
    // Arc detail grows with the radius: 4 gives 12 steps, thus 13 points for each corner and 52 in
    // total.
    const int steps = std::max(2, static_cast<int>(radius * 3));
    struct Corner
    {
        float cx, cy, start;
    };
    // With y pointing down, growing angles run clockwise on screen. The list starts at the top end
    // of the top-right arc, and the straight edges come from joining one arc's last point to the
    // next arc's first.
    const Corner corners[4] = {{x1 - radius, y0 + radius, -kPi / 2},
                               {x1 - radius, y1 - radius, 0},
                               {x0 + radius, y1 - radius, kPi / 2},
                               {x0 + radius, y0 + radius, kPi}};
    for (const Corner& k : corners)
        for (int i = 0; i <= steps; ++i) {
            const float a = k.start + (kPi / 2) * static_cast<float>(i) / steps;
            p.push_back({k.cx + radius * std::cos(a), k.cy + radius * std::sin(a)});
        }
    return p;
}

std::vector<Point> circlePoints(float cx, float cy, float radius, int count)
{
    std::vector<Point> p;
    p.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        // Sine for x and minus cosine for y put corner 0 at the top and proceed clockwise. The
        // first point is not repeated at the end, since the polygon closes itself.
        const float a = 2 * kPi * static_cast<float>(i) / count;
        p.push_back({cx + radius * std::sin(a), cy - radius * std::cos(a)});
    }
    return p;
}

Coverage Coverage::roundRect(float x0, float y0, float x1, float y1, float radius)
{
    return polygon(roundRectPoints(x0, y0, x1, y1, radius));
}

Coverage Coverage::disc(float cx, float cy, float radius)
{
    // At least 24 corners, which holds up to radius 3; beyond that the count follows the size, for
    // example 48 at radius 6.
    return polygon(circlePoints(cx, cy, radius, std::max(24, static_cast<int>(radius * 8))));
}

Coverage Coverage::frame(float x0, float y0, float x1, float y1, float radius, float width)
{
    Coverage c = roundRect(x0, y0, x1, y1, radius);
    // Reducing the inner radius by the width keeps both corner arcs about the same centre, so the
    // frame is equally thick around the bend. With radius 4 and width 1 the inner radius is 3.
    return c.subtract(
        roundRect(x0 + width, y0 + width, x1 - width, y1 - width, std::max(0.0f, radius - width)));
}

Coverage Coverage::segment(float x0, float y0, float x1, float y1, float width)
{
    const float dx = x1 - x0, dy = y1 - y0;
    const float length = std::sqrt(dx * dx + dy * dy);
    Coverage shape = disc(x0, y0, width / 2);
    shape.unite(disc(x1, y1, width / 2));
    // A segment of zero length has no direction to divide by and remains a dot made of its end
    // discs.
    if (length > 0) {
        // The normal scaled to half the width: from (0, 0) to (10, 0) at width 2 it is (0, 1),
        // giving a rectangle from y -1 to 1.
        const float nx = -dy / length * width / 2, ny = dx / length * width / 2;
        shape.unite(polygon(
            {{x0 + nx, y0 + ny}, {x1 + nx, y1 + ny}, {x1 - nx, y1 - ny}, {x0 - nx, y0 - ny}}));
    }
    return shape;
}

Coverage Coverage::arc(float cx, float cy, float radius, float from, float to, float width)
{
    // The band between two radii, closed by round ends.
    const int steps = std::max(4, static_cast<int>(std::fabs(to - from) / 6));
    std::vector<Point> p;
    for (int i = 0; i <= steps; ++i) {
        const float a = (from + (to - from) * i / steps) * kPi / 180;
        p.push_back({cx + (radius + width / 2) * std::cos(a), cy - (radius + width / 2) * std::sin(a)});
    }
    // The inner edge is walked in the opposite direction so that the outline runs around the band
    // instead of crossing itself.
    for (int i = steps; i >= 0; --i) {
        const float a = (from + (to - from) * i / steps) * kPi / 180;
        p.push_back({cx + (radius - width / 2) * std::cos(a), cy - (radius - width / 2) * std::sin(a)});
    }
    Coverage shape = polygon(p);
    const float a0 = from * kPi / 180, a1 = to * kPi / 180;
    shape.unite(disc(cx + radius * std::cos(a0), cy - radius * std::sin(a0), width / 2));
    shape.unite(disc(cx + radius * std::cos(a1), cy - radius * std::sin(a1), width / 2));
    return shape;
}

// Takes canvas coordinates and answers 0 outside the box, which lets subtract and unite sample
// shapes with different bounds without clipping first.
float Coverage::at(int x, int y) const
{
    x -= left;
    y -= top;
    if (x < 0 || y < 0 || x >= width || y >= height)
        return 0.0f;
    return value[static_cast<size_t>(y) * width + x];
}

// The bounds stay as they are, even if nothing is left inside them; parts of the other shape
// beyond them have no effect.
Coverage& Coverage::subtract(const Coverage& other)
{
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            float& v = value[static_cast<size_t>(y) * width + x];
            v = std::max(0.0f, v - other.at(x + left, y + top));
        }
    return *this;
}

Coverage& Coverage::unite(const Coverage& other)
{
    if (other.width == 0)
        return *this;
    if (width == 0) {
        *this = other;
        return *this;
    }
    // Built separately because at() still needs the old bounds and values of this shape. The new
    // box encloses both, and pixels belonging to neither become 0.
    Coverage u;
    u.left = std::min(left, other.left);
    u.top = std::min(top, other.top);
    u.width = std::max(left + width, other.left + other.width) - u.left;
    u.height = std::max(top + height, other.top + other.height) - u.top;
    u.value.resize(static_cast<size_t>(u.width) * u.height);
    for (int y = 0; y < u.height; ++y)
        for (int x = 0; x < u.width; ++x)
            u.value[static_cast<size_t>(y) * u.width + x] =
                std::max(at(x + u.left, y + u.top), other.at(x + u.left, y + u.top));
    *this = std::move(u);
    return *this;
}

// --- canvas -----------------------------------------------------------------------------

Canvas::Canvas(int width, int height, bool opaque)
    : w(width), h(height), isOpaque(opaque), colour(new CDIB(width, height)),
      cover(new CDIB(width, height))
{
    clearDIB(colour.get(), 0);
    clearDIB(cover.get(), opaque ? 255 : 0);
}

// Defaulted here, where CDIB is a complete type, because the unique_ptr members need that to
// delete it. A moved-from canvas keeps its size but has no layers, so it should only be destroyed
// or assigned to.
Canvas::~Canvas() = default;
Canvas::Canvas(Canvas&& other) noexcept = default;
Canvas& Canvas::operator=(Canvas&& other) noexcept = default;

// Clips to the canvas, so shapes may hang over its edges. Bytes are in blue, green, red order.
// Colour 200 at weight 0.5 on a transparent pixel stores 100 with alpha 127.
void Canvas::blend(int x, int y, Colour c, float weight)
{
    if (x < 0 || y < 0 || x >= w || y >= h || weight <= 0)
        return;
    const int wt = static_cast<int>(std::min(weight, 1.0f) * 65536.0f);
    uint8_t* p = colour->pixels + y * colour->stride + 4 * x;
    p[0] = blendChannel(p[0], c.b, wt);
    p[1] = blendChannel(p[1], c.g, wt);
    p[2] = blendChannel(p[2], c.r, wt);
    uint8_t* a = cover->pixels + y * cover->stride + 4 * x;
    a[0] = a[1] = a[2] = blendChannel(a[0], 255, wt);
}

void Canvas::paint(const Coverage& coverage, Colour c, float opacity)
{
    for (int y = 0; y < coverage.height; ++y)
        for (int x = 0; x < coverage.width; ++x)
            blend(x + coverage.left, y + coverage.top, c,
                  coverage.value[static_cast<size_t>(y) * coverage.width + x] * opacity);
}

void Canvas::paintGradient(const Coverage& coverage, Colour top, Colour bottom, float y0,
                           float y1, float opacity)
{
    for (int y = 0; y < coverage.height; ++y) {
        // Sampled at the row's centre: with y0 0 and y1 10, row 4 gets t 0.45. If y1 is not below
        // y0 on screen, the top colour is used throughout.
        const float row = static_cast<float>(y + coverage.top) + 0.5f;
        const float t = y1 > y0 ? std::clamp((row - y0) / (y1 - y0), 0.0f, 1.0f) : 0.0f;
        const Colour c = mix(top, bottom, t);
        for (int x = 0; x < coverage.width; ++x)
            blend(x + coverage.left, y + coverage.top, c,
                  coverage.value[static_cast<size_t>(y) * coverage.width + x] * opacity);
    }
}

void Canvas::fillRect(float x0, float y0, float x1, float y1, Colour c, float opacity)
{
    if (x1 <= x0 || y1 <= y0)
        return;
    // Drawn as a horizontal line as thick as the rectangle is high, along its middle: rows 20 to
    // 21 become a line at y 20.5 of width 1.
    const float y = (y0 + y1) / 2, width = y1 - y0;
    drawHorizontalLineAA(colour.get(), x0, x1, y, width, c.r, c.g, c.b, opacity);
    drawHorizontalLineAA(cover.get(), x0, x1, y, width, 255, 255, 255, opacity);
}

void Canvas::verticalGradient(int x0, int y0, int x1, int y1, Colour top, Colour bottom)
{
    for (int y = y0; y < y1; ++y) {
        // Divides by the row count less one so that the last row gets the exact bottom colour:
        // five rows use 0, 0.25, 0.5, 0.75 and 1. A single row takes the top colour.
        const float t = y1 - y0 > 1 ? static_cast<float>(y - y0) / (y1 - y0 - 1) : 0.0f;
        fillRect(static_cast<float>(x0), static_cast<float>(y), static_cast<float>(x1),
                 static_cast<float>(y + 1), mix(top, bottom, t));
    }
}

void Canvas::roundRect(float x0, float y0, float x1, float y1, float radius, Colour c,
                       float opacity)
{
    paint(Coverage::roundRect(x0, y0, x1, y1, radius), c, opacity);
}

void Canvas::line(float x0, float y0, float x1, float y1, float width, Colour c, float opacity)
{
    drawLineAA(colour.get(), x0, y0, x1, y1, width, c.r, c.g, c.b, opacity);
    // The same line in white raises the alpha by the weight the colour received.
    drawLineAA(cover.get(), x0, y0, x1, y1, width, 255, 255, 255, opacity);
}

void Canvas::stroke(float x0, float y0, float x1, float y1, float width, Colour c, float opacity)
{
    // One shape (the segment's rectangle and both end discs), painted once so
    // that the parts do not add up where they overlap.
    paint(Coverage::segment(x0, y0, x1, y1, width), c, opacity);
}

// Replaces pixels without blending and skips those outside either canvas. Alpha is carried over
// too, even into an opaque canvas.
void Canvas::copy(const Canvas& source, int sx, int sy, int cw, int ch, int dx, int dy)
{
    for (int y = 0; y < ch; ++y) {
        if (sy + y < 0 || sy + y >= source.h || dy + y < 0 || dy + y >= h)
            continue;
        for (int x = 0; x < cw; ++x) {
            if (sx + x < 0 || sx + x >= source.w || dx + x < 0 || dx + x >= w)
                continue;
            std::memcpy(colour->pixels + (dy + y) * colour->stride + 4 * (dx + x),
                        source.colour->pixels + (sy + y) * source.colour->stride + 4 * (sx + x), 4);
            std::memcpy(cover->pixels + (dy + y) * cover->stride + 4 * (dx + x),
                        source.cover->pixels + (sy + y) * source.cover->stride + 4 * (sx + x), 4);
        }
    }
}

void Canvas::over(const Canvas& source, int dx, int dy)
{
    for (int y = 0; y < source.h; ++y) {
        if (dy + y < 0 || dy + y >= h)
            continue;
        for (int x = 0; x < source.w; ++x) {
            if (dx + x < 0 || dx + x >= w)
                continue;
            const uint8_t* s = source.colour->pixels + y * source.colour->stride + 4 * x;
            const int sa = source.cover->pixels[y * source.cover->stride + 4 * x];
            uint8_t* d = colour->pixels + (dy + y) * colour->stride + 4 * (dx + x);
            uint8_t* a = cover->pixels + (dy + y) * cover->stride + 4 * (dx + x);
            // The source is already premultiplied, so it is added whole and only the destination
            // is scaled, with 127 added to round. Source 100 with alpha 127 over 50 gives 100 + 25
            // = 125. The sum fits a byte as long as source colour does not exceed source alpha.
            for (int k = 0; k < 3; ++k)
                d[k] = static_cast<uint8_t>(s[k] + (d[k] * (255 - sa) + 127) / 255);
            const int na = sa + (a[0] * (255 - sa) + 127) / 255;
            a[0] = a[1] = a[2] = static_cast<uint8_t>(na);
        }
    }
}

Canvas Canvas::crop(int x, int y, int cw, int ch, bool opaque) const
{
    Canvas c(cw, ch, opaque);
    c.copy(*this, x, y, cw, ch, 0, 0);
    // copy brought the source's alpha along, so full cover is restored. Colour stays
    // premultiplied, which makes translucent pixels look as if laid over black; areas outside the
    // source are black as well.
    if (opaque)
        clearDIB(c.cover.get(), 255);
    return c;
}

// Does no bounds check, so x and y must lie on the canvas.
void Canvas::pixel(int x, int y, int& r, int& g, int& b, int& a) const
{
    const uint8_t* p = colour->pixels + y * colour->stride + 4 * x;
    a = isOpaque ? 255 : cover->pixels[y * cover->stride + 4 * x];
    // Undoes the premultiplication with rounding: 100 at alpha 127 returns 201 for an original
    // 200, the loss coming from 8-bit storage. Zero alpha gives black instead of a division by
    // zero.
    auto straight = [a](int c) { return a == 0 ? 0 : std::min(255, (c * 255 + a / 2) / a); };
    r = straight(p[2]);
    g = straight(p[1]);
    b = straight(p[0]);
}

bool Canvas::writePNG(const std::string& path) const
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // Covers failure of either create call, since info is also null when png is.
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        std::fclose(file);
        return false;
    }
    const int channels = isOpaque ? 3 : 4;
    std::vector<png_byte> row(static_cast<size_t>(w) * channels);
    // libpng reports errors by jumping back here. The row buffer is created before this point so
    // that its destructor still runs on the early return.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(w), static_cast<png_uint_32>(h), 8,
                 isOpaque ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(png, 9);
    png_write_info(png, info);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            int r, g, b, a;
            pixel(x, y, r, g, b, a);
            png_byte* p = row.data() + static_cast<size_t>(x) * channels;
            p[0] = static_cast<png_byte>(r);
            p[1] = static_cast<png_byte>(g);
            p[2] = static_cast<png_byte>(b);
            if (!isOpaque)
                p[3] = static_cast<png_byte>(a);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    // Buffered data may only reach the disk on closing, so a failed close counts as a failed
    // write. After a false result a partial file can remain at the path.
    return std::fclose(file) == 0;
}

}  // namespace art
