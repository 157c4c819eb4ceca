// Stand-in for the editor toolkit's rectangles, draw and offscreen
// contexts, with a built-in text face and the PNG writer for screenshots.
// Leaves out line widths above one pixel, line styles, arcs, ellipses,
// polygons and platform fonts.
#include <png.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "pngquiet.h"
#include "vstgui.h"

namespace VSTGUI {

CRect& CRect::bound(const CRect& o) {
  left = std::max(left, o.left);
  top = std::max(top, o.top);
  right = std::min(right, o.right);
  bottom = std::min(bottom, o.bottom);
  if (right < left) right = left;
  if (bottom < top) bottom = top;
  return *this;
}

CRect& CRect::unite(const CRect& o) {
  if (o.isEmpty()) return *this;
  if (isEmpty()) return *this = o;
  left = std::min(left, o.left);
  top = std::min(top, o.top);
  right = std::max(right, o.right);
  bottom = std::max(bottom, o.bottom);
  return *this;
}

namespace {

// A 5 x 7 face for ASCII 32..126: five columns per character, bit 0 the top
// row. Characters advance by 6 pixels; the baseline is below row 6.
const unsigned char kGlyphs[95][5] = {
    {0x00, 0x00, 0x00, 0x00, 0x00}, {0x00, 0x00, 0x5F, 0x00, 0x00}, {0x00, 0x07, 0x00, 0x07, 0x00},
    {0x14, 0x7F, 0x14, 0x7F, 0x14}, {0x24, 0x2A, 0x7F, 0x2A, 0x12}, {0x23, 0x13, 0x08, 0x64, 0x62},
    {0x36, 0x49, 0x55, 0x22, 0x50}, {0x00, 0x05, 0x03, 0x00, 0x00}, {0x00, 0x1C, 0x22, 0x41, 0x00},
    {0x00, 0x41, 0x22, 0x1C, 0x00}, {0x14, 0x08, 0x3E, 0x08, 0x14}, {0x08, 0x08, 0x3E, 0x08, 0x08},
    {0x00, 0x50, 0x30, 0x00, 0x00}, {0x08, 0x08, 0x08, 0x08, 0x08}, {0x00, 0x60, 0x60, 0x00, 0x00},
    {0x20, 0x10, 0x08, 0x04, 0x02}, {0x3E, 0x51, 0x49, 0x45, 0x3E}, {0x00, 0x42, 0x7F, 0x40, 0x00},
    {0x42, 0x61, 0x51, 0x49, 0x46}, {0x21, 0x41, 0x45, 0x4B, 0x31}, {0x18, 0x14, 0x12, 0x7F, 0x10},
    {0x27, 0x45, 0x45, 0x45, 0x39}, {0x3C, 0x4A, 0x49, 0x49, 0x30}, {0x01, 0x71, 0x09, 0x05, 0x03},
    {0x36, 0x49, 0x49, 0x49, 0x36}, {0x06, 0x49, 0x49, 0x29, 0x1E}, {0x00, 0x36, 0x36, 0x00, 0x00},
    {0x00, 0x56, 0x36, 0x00, 0x00}, {0x08, 0x14, 0x22, 0x41, 0x00}, {0x14, 0x14, 0x14, 0x14, 0x14},
    {0x00, 0x41, 0x22, 0x14, 0x08}, {0x02, 0x01, 0x51, 0x09, 0x06}, {0x32, 0x49, 0x79, 0x41, 0x3E},
    {0x7E, 0x11, 0x11, 0x11, 0x7E}, {0x7F, 0x49, 0x49, 0x49, 0x36}, {0x3E, 0x41, 0x41, 0x41, 0x22},
    {0x7F, 0x41, 0x41, 0x22, 0x1C}, {0x7F, 0x49, 0x49, 0x49, 0x41}, {0x7F, 0x09, 0x09, 0x09, 0x01},
    {0x3E, 0x41, 0x49, 0x49, 0x7A}, {0x7F, 0x08, 0x08, 0x08, 0x7F}, {0x00, 0x41, 0x7F, 0x41, 0x00},
    {0x20, 0x40, 0x41, 0x3F, 0x01}, {0x7F, 0x08, 0x14, 0x22, 0x41}, {0x7F, 0x40, 0x40, 0x40, 0x40},
    {0x7F, 0x02, 0x0C, 0x02, 0x7F}, {0x7F, 0x04, 0x08, 0x10, 0x7F}, {0x3E, 0x41, 0x41, 0x41, 0x3E},
    {0x7F, 0x09, 0x09, 0x09, 0x06}, {0x3E, 0x41, 0x51, 0x21, 0x5E}, {0x7F, 0x09, 0x19, 0x29, 0x46},
    {0x46, 0x49, 0x49, 0x49, 0x31}, {0x01, 0x01, 0x7F, 0x01, 0x01}, {0x3F, 0x40, 0x40, 0x40, 0x3F},
    {0x1F, 0x20, 0x40, 0x20, 0x1F}, {0x3F, 0x40, 0x38, 0x40, 0x3F}, {0x63, 0x14, 0x08, 0x14, 0x63},
    {0x07, 0x08, 0x70, 0x08, 0x07}, {0x61, 0x51, 0x49, 0x45, 0x43}, {0x00, 0x7F, 0x41, 0x41, 0x00},
    {0x02, 0x04, 0x08, 0x10, 0x20}, {0x00, 0x41, 0x41, 0x7F, 0x00}, {0x04, 0x02, 0x01, 0x02, 0x04},
    {0x40, 0x40, 0x40, 0x40, 0x40}, {0x00, 0x01, 0x02, 0x04, 0x00}, {0x20, 0x54, 0x54, 0x54, 0x78},
    {0x7F, 0x48, 0x44, 0x44, 0x38}, {0x38, 0x44, 0x44, 0x44, 0x20}, {0x38, 0x44, 0x44, 0x48, 0x7F},
    {0x38, 0x54, 0x54, 0x54, 0x18}, {0x08, 0x7E, 0x09, 0x01, 0x02}, {0x0C, 0x52, 0x52, 0x52, 0x3E},
    {0x7F, 0x08, 0x04, 0x04, 0x78}, {0x00, 0x44, 0x7D, 0x40, 0x00}, {0x20, 0x40, 0x44, 0x3D, 0x00},
    {0x7F, 0x10, 0x28, 0x44, 0x00}, {0x00, 0x41, 0x7F, 0x40, 0x00}, {0x7C, 0x04, 0x18, 0x04, 0x78},
    {0x7C, 0x08, 0x04, 0x04, 0x78}, {0x38, 0x44, 0x44, 0x44, 0x38}, {0x7C, 0x14, 0x14, 0x14, 0x08},
    {0x08, 0x14, 0x14, 0x18, 0x7C}, {0x7C, 0x08, 0x04, 0x04, 0x08}, {0x48, 0x54, 0x54, 0x54, 0x20},
    {0x04, 0x3F, 0x44, 0x40, 0x20}, {0x3C, 0x40, 0x40, 0x20, 0x7C}, {0x1C, 0x20, 0x40, 0x20, 0x1C},
    {0x3C, 0x40, 0x30, 0x40, 0x3C}, {0x44, 0x28, 0x10, 0x28, 0x44}, {0x0C, 0x50, 0x50, 0x50, 0x3C},
    {0x44, 0x64, 0x54, 0x4C, 0x44}, {0x00, 0x08, 0x36, 0x41, 0x00}, {0x00, 0x00, 0x7F, 0x00, 0x00},
    {0x00, 0x41, 0x36, 0x08, 0x00}, {0x08, 0x04, 0x08, 0x10, 0x08},
};

constexpr int kAdvance = 6;
constexpr int kAscent = 7;

const unsigned char* glyph(char c) {
  const unsigned char u = static_cast<unsigned char>(c);
  return (u >= 32 && u <= 126) ? kGlyphs[u - 32] : kGlyphs['?' - 32];
}

}  // namespace

// --- CDrawContext --------------------------------------------------------------------

CDrawContext::CDrawContext(CFrame* frame, const CPixelBuffer& target)
    : pFrame(frame), buffer(target), clipRect(0, 0, target.width, target.height) {}

bool CDrawContext::clipContains(int x, int y) const {
  return x >= clipRect.left && x < clipRect.right && y >= clipRect.top && y < clipRect.bottom &&
         x >= 0 && y >= 0 && x < buffer.width && y < buffer.height;
}

void CDrawContext::putPixel(int x, int y, const CColor& c) {
  if (!buffer.bits || !clipContains(x, y)) return;
  unsigned char* p = buffer.pixel(x, y);
  if (c.alpha == 255) {
    p[0] = c.blue;
    p[1] = c.green;
    p[2] = c.red;
    p[3] = 255;
    return;
  }
  // Straight colour over the destination.
  const unsigned a = c.alpha, na = 255 - a;
  p[0] = static_cast<unsigned char>((c.blue * a + p[0] * na + 127) / 255);
  p[1] = static_cast<unsigned char>((c.green * a + p[1] * na + 127) / 255);
  p[2] = static_cast<unsigned char>((c.red * a + p[2] * na + 127) / 255);
  p[3] = static_cast<unsigned char>(a + (p[3] * na + 127) / 255);
}

void CDrawContext::setClipRect(const CRect& clip) {
  clipRect = clip;
  clipRect.bound(CRect(0, 0, buffer.width, buffer.height));
}

void CDrawContext::resetClipRect() { clipRect = CRect(0, 0, buffer.width, buffer.height); }

void CDrawContext::moveTo(const CPoint& point) { penLoc = point; }

void CDrawContext::lineTo(const CPoint& point) {
  // Bresenham from the pen to the point, the end point left out.
  int x0 = penLoc.h + offset.h, y0 = penLoc.v + offset.v;
  const int x1 = point.h + offset.h, y1 = point.v + offset.v;
  const int dx = std::abs(x1 - x0), sx = x0 < x1 ? 1 : -1;
  const int dy = -std::abs(y1 - y0), sy = y0 < y1 ? 1 : -1;
  int err = dx + dy;
  while (x0 != x1 || y0 != y1) {
    putPixel(x0, y0, frameColor);
    const int e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x0 += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y0 += sy;
    }
  }
  penLoc = point;
}

void CDrawContext::drawPoint(const CPoint& point, const CColor& colour) {
  putPixel(point.h + offset.h, point.v + offset.v, colour);
}

void CDrawContext::fillRect(const CRect& rect) {
  CRect r(rect);
  r.offset(offset.h, offset.v);
  r.bound(clipRect);
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x) putPixel(x, y, fillColor);
}

void CDrawContext::drawRect(const CRect& rect, CDrawStyle style) {
  if (style != kDrawStroked) fillRect(rect);
  if (style == kDrawFilled || rect.isEmpty()) return;
  CRect r(rect);
  r.offset(offset.h, offset.v);
  for (int x = r.left; x < r.right; ++x) {
    putPixel(x, r.top, frameColor);
    if (r.bottom - 1 != r.top) putPixel(x, r.bottom - 1, frameColor);
  }
  for (int y = r.top + 1; y < r.bottom - 1; ++y) {
    putPixel(r.left, y, frameColor);
    if (r.right - 1 != r.left) putPixel(r.right - 1, y, frameColor);
  }
}

CCoord CDrawContext::getStringWidth(const char* text) const {
  if (!text || !*text) return 0;
  return static_cast<CCoord>(std::strlen(text)) * kAdvance - 1;
}

void CDrawContext::drawString(const char* text, const CPoint& point, bool) {
  if (!text) return;
  int x = point.h + offset.h;
  const int top = point.v + offset.v - kAscent;
  for (const char* c = text; *c; ++c, x += kAdvance) {
    const unsigned char* g = glyph(*c);
    for (int col = 0; col < 5; ++col)
      for (int row = 0; row < 7; ++row)
        if (g[col] & (1u << row)) putPixel(x + col, top + row, fontColor);
  }
}

void CDrawContext::drawString(const char* text, const CRect& rect, short opaque,
                              CHoriTxtAlign align) {
  if (opaque) fillRect(rect);
  if (!text || !*text) return;
  const CCoord w = getStringWidth(text);
  CCoord x = rect.left;
  if (align == kCenterText) x = rect.left + (rect.width() - w) / 2;
  else if (align == kRightText) x = rect.right - w;
  const CCoord baseline = rect.top + (rect.height() + kAscent) / 2;
  // Cut to the rectangle as well as the clip.
  const CRect keep = clipRect;
  CRect r(rect);
  r.offset(offset.h, offset.v);
  clipRect.bound(r);
  drawString(text, CPoint(x, baseline));
  clipRect = keep;
}

// --- COffscreenContext -------------------------------------------------------------------

namespace {
CPixelBuffer makeBuffer(std::vector<unsigned char>& storage, long width, long height) {
  CPixelBuffer b;
  b.width = static_cast<int>(std::max(0L, width));
  b.height = static_cast<int>(std::max(0L, height));
  b.stride = b.width * 4;
  storage.assign(static_cast<std::size_t>(b.stride) * b.height, 0);
  b.bits = storage.empty() ? nullptr : storage.data();
  return b;
}
}  // namespace

COffscreenContext::COffscreenContext(CFrame* frame, long width, long height,
                                     const CColor& backgroundColor)
    : CDrawContext(frame, CPixelBuffer{}) {
  buffer = makeBuffer(storage, width, height);
  resetClipRect();
  const CColor keep = fillColor;
  fillColor = backgroundColor;
  fillColor.alpha = 255;
  fillRect(CRect(0, 0, buffer.width, buffer.height));
  fillColor = keep;
}

COffscreenContext::~COffscreenContext() = default;

void COffscreenContext::copyFrom(CDrawContext* dest, CRect destRect, CPoint srcOffset) {
  if (!dest || !buffer.bits) return;
  const CPixelBuffer& d = dest->getBuffer();
  if (!d.bits) return;
  destRect.offset(dest->offset.h, dest->offset.v);
  for (int y = destRect.top; y < destRect.bottom; ++y) {
    const int sy = srcOffset.v + (y - destRect.top);
    if (sy < 0 || sy >= buffer.height) continue;
    for (int x = destRect.left; x < destRect.right; ++x) {
      const int sx = srcOffset.h + (x - destRect.left);
      if (sx < 0 || sx >= buffer.width || !dest->clipContains(x, y)) continue;
      std::memcpy(d.pixel(x, y), buffer.pixel(sx, sy), 4);
    }
  }
}

// --- PNG writing --------------------------------------------------------------------------

namespace {

// The libpng work, apart so that nothing of the caller lives across setjmp.
bool writeRows(png_structp png, png_infop info, std::FILE* f, const CPixelBuffer& b,
               unsigned char* row) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_init_io(png, f);
  png_set_IHDR(png, info, static_cast<png_uint_32>(b.width), static_cast<png_uint_32>(b.height), 8,
               PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < b.height; ++y) {
    const unsigned char* s = b.bits + static_cast<std::size_t>(y) * b.stride;
    for (int x = 0; x < b.width; ++x) {
      row[x * 4 + 0] = s[x * 4 + 2];
      row[x * 4 + 1] = s[x * 4 + 1];
      row[x * 4 + 2] = s[x * 4 + 0];
      row[x * 4 + 3] = s[x * 4 + 3];
    }
    png_write_row(png, row);
  }
  png_write_end(png, nullptr);
  return true;
}

}  // namespace

bool writePNG(const CPixelBuffer& b, const char* path) {
  if (!path || !b.bits || b.width <= 0 || b.height <= 0) return false;
  std::FILE* f = std::fopen(path, "wb");
  if (!f) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, detail::quietError,
                                                detail::quietWarning);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  std::vector<unsigned char> row(static_cast<std::size_t>(b.width) * 4);
  bool ok = png && info && writeRows(png, info, f, b, row.data());
  if (png) png_destroy_write_struct(&png, info ? &info : nullptr);
  if (std::fclose(f) != 0) ok = false;
  if (!ok) std::remove(path);
  return ok;
}

}  // namespace VSTGUI
