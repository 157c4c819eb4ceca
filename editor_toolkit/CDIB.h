#pragma once
// 32-bit pixel buffers for the toolkit's own widgets, and the software
// rasteriser that draws into them.
//
// Pixel format: 4 bytes per pixel in the memory order blue, green, red, alpha;
// rows top-down without gaps, so pixel (x, y) starts at
// pixels + y * stride + 4 * x and stride is always width * 4.
// No routine here writes an alpha byte.
//
// Anti-aliased shapes are blended by the exact area they cover in each pixel's
// unit square [i, i + 1] x [j, j + 1], computed in single precision: the weight
// is trunc(area * opacity * 65536) (65536 = full strength) and each channel
// becomes c + ((weight * (target - c)) >> 16) with an arithmetic shift.
//
// Context: editor thread only (construction, attaching and drawing of views).
// Loaded bitmaps are shared read-only pixel sources; a widget's blank buffers
// belong to that widget. Nothing here keeps state between calls.

#include <cstdint>

#include "vstgui.h"

/// A 32-bit pixel buffer that is at the same time a toolkit bitmap. A blank
/// one is shown as it is (opaque) by `CBitmap::draw`; a loaded one shows the
/// loaded bitmap, and its pixel copy serves only as a source for reading.
class CDIB : public VSTGUI::CBitmap
{
public:
    /// A bitmap loaded from the "PNG" resource with this numeric id, with a
    /// private 32-bit copy of its pixels (for reading). A resource that does
    /// not load leaves a 0 x 0 bitmap without pixels.
    explicit CDIB(int32_t resourceId);
    /// A blank bitmap of this size whose pixels are a DIB section (for drawing
    /// and showing). The pixels are not cleared. A section that cannot be made
    /// leaves a bitmap of that size without pixels.
    CDIB(int32_t width, int32_t height);
    ~CDIB() override;

    CDIB(const CDIB&) = delete;
    CDIB& operator=(const CDIB&) = delete;

    /// Copies the rectangle of the destination (right and bottom exclusive)
    /// from the source, starting at `point` there. The copy is clipped to both
    /// bitmaps; destination pixels that no source pixel covers keep their
    /// values. Nothing happens unless both have pixels.
    static void copyRect(CDIB* destination, const VSTGUI::CRect& rectangle, const CDIB* source,
                         const VSTGUI::CPoint& point);

    /// Bilinear point: blends the colour into the four pixels around (x, y) by
    /// their bilinear weights w: c = min(255, (1 - w * o / 255) * c + w * v),
    /// truncated, per channel with its own opacity o (0..255). y above
    /// height - 2 is drawn on row height - 2; x is not clamped. Only points
    /// whose four pixels lie inside the bitmap are drawn.
    static void blendPixel(CDIB* bitmap, float x, float y, float red, float green, float blue,
                           float blueOpacity, float greenOpacity, float redOpacity);

    uint8_t* pixels = nullptr;  ///< first byte of the top row; null when the bitmap has no pixels
    int32_t stride = 0;         ///< bytes per row, always width * 4
    int32_t ownSection = 0;     ///< 1: the pixels are the bits of the own DIB section; 0: a private copy
};

/// Finds the nearest ancestor of the view whose background is a CDIB and,
/// with a destination, copies the view's width x height pixels of it at the
/// view's position relative to that ancestor into the destination's top-left
/// corner (clipped to both bitmaps). Answers the bitmap found, or null.
CDIB* copyBackgroundBehind(VSTGUI::CView* view, CDIB* destination);

/// Alpha-blends the source onto the destination rectangle: per colour channel
/// d + floor((s - d) * a / 256), a being the source pixel's alpha byte. The
/// block is min(source width, right - left) x min(source height, bottom - top),
/// read from (sourceX, sourceY), and clipped to both bitmaps.
void blendDIB(CDIB* destination, const CDIB* source, int32_t left, int32_t top, int32_t right,
              int32_t bottom, int32_t sourceX, int32_t sourceY);

/// Sets the blue, green and red bytes of one pixel to the values truncated
/// toward zero and cut to their low 8 bits; nothing outside the bitmap.
void setDIBPixel(CDIB* bitmap, int32_t x, int32_t y, float red, float green, float blue);

/// One-pixel Bresenham line, both end points included, in red 92, green 136,
/// blue 161; clipped to the bitmap.
void drawDIBLine(CDIB* bitmap, int32_t x0, int32_t y0, int32_t x1, int32_t y1);

/// Anti-aliased thick line: the rectangle around the segment, width / 2 to
/// each side, cut square at the end points. Axis-aligned segments go to the
/// two forms below.
void drawLineAA(CDIB* bitmap, float x0, float y0, float x1, float y1, float width, int red,
                int green, int blue, float opacity);

/// The rectangle [x - width/2, x + width/2] x [y0, y1], with y0 <= y1.
void drawVerticalLineAA(CDIB* bitmap, float x, float y0, float y1, float width, int red, int green,
                        int blue, float opacity);

/// The rectangle [x0, x1] x [y - width/2, y + width/2]; the ends in any order.
void drawHorizontalLineAA(CDIB* bitmap, float x0, float x1, float y, float width, int red,
                          int green, int blue, float opacity);

/// Filled disc of rows of width-1 lines, with a white ring of 64 segments
/// (radius - 2) / 2 wide. The colour channels are truncated to integers.
void drawDisc(CDIB* bitmap, float red, float green, float blue, float opacity, float centreX,
              float centreY, float radius);

/// Filled square of half size h, with a width-1 outline in the same colour at
/// full opacity. The colour channels are truncated to integers.
void drawSquare(CDIB* bitmap, float red, float green, float blue, float opacity, float centreX,
                float centreY, float halfSize);

/// Filled polygon in red 135, green 167, blue 191. points holds count (x, y)
/// pairs; the last point closes back to the first; either orientation fills.
/// Nothing for fewer than 3 points.
void fillPolygon(CDIB* bitmap, const float* points, int count, float opacity);
