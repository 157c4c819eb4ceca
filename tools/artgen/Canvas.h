#pragma once
// Drawing surface of the artwork generator.
//
// A canvas is two toolkit bitmaps of the same size: the colour layer holds
// premultiplied colour, the cover layer holds the alpha in its blue, green and
// red bytes. Every shape is drawn into both with the toolkit's rasteriser
// (anti-aliased lines, exact-area polygons), so that blending "c + w (t - c)"
// is the premultiplied "over" in the colour layer and the alpha union in the
// cover layer. Opaque images start fully covered and keep that alpha.
//
// Context: the generator's one thread. Everything is deterministic: the same
// calls give the same bytes on every run.

#include <memory>
#include <string>
#include <vector>

class CDIB;

namespace art {

struct Colour
{
    int r = 0, g = 0, b = 0;
};

/// The colour t of the way from a to b (t 0..1), rounded.
Colour mix(Colour a, Colour b, float t);

struct Point
{
    float x = 0, y = 0;
};

/// How much of each pixel of a rectangle a shape covers (0..1), measured by
/// the toolkit's exact-area polygon fill.
class Coverage
{
public:
    /// A closed polygon, either orientation.
    static Coverage polygon(const std::vector<Point>& points);
    /// A rectangle with corners rounded by radius (0 for square corners).
    static Coverage roundRect(float x0, float y0, float x1, float y1, float radius);
    static Coverage disc(float cx, float cy, float radius);
    /// A round-cornered frame: the rectangle minus the rectangle inset by width.
    static Coverage frame(float x0, float y0, float x1, float y1, float radius, float width);

    /// A segment of the given width with round ends.
    static Coverage segment(float x0, float y0, float x1, float y1, float width);
    /// An arc of the given width with round ends, about (cx, cy), from angle
    /// `from` to `to` in degrees (0 to the right, counting toward the top).
    static Coverage arc(float cx, float cy, float radius, float from, float to, float width);

    /// Removes another shape from this one (this - other, at least 0).
    Coverage& subtract(const Coverage& other);
    /// Adds another shape (the larger cover of the two per pixel).
    Coverage& unite(const Coverage& other);

    float at(int x, int y) const;

    int left = 0, top = 0, width = 0, height = 0;
    std::vector<float> value;
};

/// Points of a rectangle with rounded corners, clockwise from the top left.
std::vector<Point> roundRectPoints(float x0, float y0, float x1, float y1, float radius);
/// Points of a circle (the regular polygon of `count` corners, corner 0 straight up).
std::vector<Point> circlePoints(float cx, float cy, float radius, int count = 180);

class Canvas
{
public:
    Canvas(int width, int height, bool opaque);
    ~Canvas();
    Canvas(Canvas&& other) noexcept;
    Canvas& operator=(Canvas&& other) noexcept;
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    int width() const { return w; }
    int height() const { return h; }
    bool opaque() const { return isOpaque; }

    /// Paints the colour over the covered pixels with the opacity.
    void paint(const Coverage& coverage, Colour colour, float opacity = 1.0f);
    /// Paints the covered pixels in a vertical gradient: top colour on row
    /// y0, bottom colour on row y1, clamped outside.
    void paintGradient(const Coverage& coverage, Colour top, Colour bottom, float y0, float y1,
                       float opacity = 1.0f);
    /// Paints one pixel with the given weight (0..1).
    void blend(int x, int y, Colour colour, float weight);

    void fillRect(float x0, float y0, float x1, float y1, Colour colour, float opacity = 1.0f);
    /// Rows y0..y1 (whole pixels), each in its colour of the way from top to bottom.
    void verticalGradient(int x0, int y0, int x1, int y1, Colour top, Colour bottom);
    void roundRect(float x0, float y0, float x1, float y1, float radius, Colour colour,
                   float opacity = 1.0f);
    /// A line of the given width, cut square at its ends.
    void line(float x0, float y0, float x1, float y1, float width, Colour colour,
              float opacity = 1.0f);
    /// A line with round ends.
    void stroke(float x0, float y0, float x1, float y1, float width, Colour colour,
                float opacity = 1.0f);

    /// Copies pixels of another canvas (colour and alpha) to (dx, dy).
    void copy(const Canvas& source, int sx, int sy, int w, int h, int dx, int dy);
    /// Composes another canvas over this one at (dx, dy).
    void over(const Canvas& source, int dx, int dy);
    /// A new canvas holding a rectangle of this one.
    Canvas crop(int x, int y, int w, int h, bool opaque) const;

    /// Straight (not premultiplied) colour and alpha of a pixel.
    void pixel(int x, int y, int& r, int& g, int& b, int& a) const;

    /// Writes the canvas as a PNG (RGB for opaque canvases, RGBA otherwise)
    /// with fixed settings, so equal canvases give equal files.
    bool writePNG(const std::string& path) const;

    CDIB* colourLayer() const { return colour.get(); }

private:
    int w = 0, h = 0;
    bool isOpaque = false;
    std::unique_ptr<CDIB> colour;
    std::unique_ptr<CDIB> cover;
};

}  // namespace art
