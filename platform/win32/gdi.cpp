// GDI objects of the Windows stand-in: 32-bit device-independent bitmaps as
// heap pixel buffers and solid brushes (device contexts are the windows').
// Leaves out drawing through device contexts, palettes, fonts and every
// bitmap format other than 32 bits per pixel BI_RGB.
#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

#include "windows.h"
#include "winhost_ui.h"

namespace {

// One type serves both kinds: a bitmap uses the size, row order and pixels, a brush only the
// colour.
struct GdiObject {
  enum Kind { bitmap, brush } kind = bitmap;
  // Bitmap: 4 bytes per pixel, `topDown` rows as created.
  int width = 0;
  int height = 0;
  bool topDown = true;
  std::vector<unsigned char> pixels;
  COLORREF colour = 0;
};

struct GdiState {
  std::map<HGDIOBJ, std::unique_ptr<GdiObject>> objects;
  // Handles are counter values, not addresses; the first one given out is 0x50010. resetGdiObjects
  // leaves the counter alone, so a stale handle does not match an object made later.
  uintptr_t next = 0x50000;
};

GdiState& gs() {
  static GdiState s;
  return s;
}

// A handle of the other kind is treated like an unknown one, so a brush passed as a bitmap gives
// null.
GdiObject* find(HGDIOBJ h, GdiObject::Kind kind) {
  auto it = gs().objects.find(h);
  return it != gs().objects.end() && it->second->kind == kind ? it->second.get() : nullptr;
}

HGDIOBJ add(std::unique_ptr<GdiObject> o) {
  HGDIOBJ h = reinterpret_cast<HGDIOBJ>(gs().next += 0x10);
  gs().objects[h] = std::move(o);
  return h;
}

}  // namespace

HBITMAP CreateDIBSection(HDC, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section,
                         DWORD) {
  // Cleared before the checks, so every failing return leaves the caller with a null pointer.
  if (bits) *bits = nullptr;
  if (!info || usage != DIB_RGB_COLORS || section || info->bmiHeader.biBitCount != 32 ||
      info->bmiHeader.biCompression != BI_RGB || info->bmiHeader.biWidth <= 0 ||
      info->bmiHeader.biHeight == 0 || info->bmiHeader.biPlanes != 1) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  const long long w = info->bmiHeader.biWidth;
  // Widened before the sign is flipped, because the lowest 32-bit value, -2147483648, has no
  // positive counterpart in 32 bits.
  const long long h = info->bmiHeader.biHeight < 0 ? -static_cast<long long>(info->bmiHeader.biHeight)
                                                   : info->bmiHeader.biHeight;
  // At most 2^28 pixels, or 1 GiB at 4 bytes each: 16384 x 16384 just passes. The limit also keeps
  // the later int products of width, height and 4 in range.
  if (w * h > (1LL << 28)) {
    SetLastError(ERROR_OUTOFMEMORY);
    return nullptr;
  }
  auto o = std::make_unique<GdiObject>();
  o->kind = GdiObject::bitmap;
  o->width = static_cast<int>(w);
  o->height = static_cast<int>(h);
  o->topDown = info->bmiHeader.biHeight < 0;
  o->pixels.assign(static_cast<std::size_t>(w * h * 4), 0);
  // Taken before the object is moved into the table. Only the owning pointer moves, so the pixel
  // buffer keeps its address, and nothing resizes it afterwards.
  void* first = o->pixels.data();
  HBITMAP handle = add(std::move(o));
  if (bits) *bits = first;
  return handle;
}

// A null object asks for the size needed; a buffer that is too small gets 0 and is not written.
int GetObjectA(HGDIOBJ h, int size, LPVOID object) {
  if (GdiObject* b = find(h, GdiObject::bitmap)) {
    if (!object) return sizeof(BITMAP);
    if (size < static_cast<int>(sizeof(BITMAP))) return 0;
    // Rows need no padding, since 4 bytes per pixel already ends each on a 4-byte boundary. The
    // last field points at the live pixels, not at a copy.
    BITMAP bm{0, b->width, b->height, b->width * 4, 1, 32, b->pixels.data()};
    std::memcpy(object, &bm, sizeof bm);
    return sizeof(BITMAP);
  }
  if (GdiObject* br = find(h, GdiObject::brush)) {
    if (!object) return sizeof(COLORREF);
    if (size < static_cast<int>(sizeof(COLORREF))) return 0;
    std::memcpy(object, &br->colour, sizeof(COLORREF));
    return sizeof(COLORREF);
  }
  return 0;
}

int GetDIBits(HDC, HBITMAP h, UINT start, UINT lines, LPVOID bits, BITMAPINFO* info, UINT usage) {
  GdiObject* b = find(h, GdiObject::bitmap);
  if (!b || !info || usage != DIB_RGB_COLORS) return 0;
  BITMAPINFOHEADER& hd = info->bmiHeader;
  if (!bits) {
    // The format query: report the bitmap's own description.
    if (hd.biBitCount != 0) return 0;
    hd.biWidth = b->width;
    // The sign carries the row order: negative for top-down, positive for bottom-up.
    hd.biHeight = b->topDown ? -b->height : b->height;
    hd.biPlanes = 1;
    hd.biBitCount = 32;
    hd.biCompression = BI_RGB;
    hd.biSizeImage = static_cast<DWORD>(b->width * b->height * 4);
    return b->height;
  }
  if (hd.biBitCount != 32 || hd.biCompression != BI_RGB || hd.biWidth != b->width) return 0;
  const bool wantTopDown = hd.biHeight < 0;
  if (start >= static_cast<UINT>(b->height)) return 0;
  // Clamps to the rows left: height 10, start 8 and 5 lines copies 2.
  const UINT n = std::min<UINT>(lines, static_cast<UINT>(b->height) - start);
  const std::size_t stride = static_cast<std::size_t>(b->width) * 4;
  auto* out = static_cast<unsigned char*>(bits);
  // Row r counted from the bottom, as GDI counts scan lines.
  for (UINT i = 0; i < n; ++i) {
    const int fromBottom = static_cast<int>(start + i);
    const int srcRow = b->topDown ? b->height - 1 - fromBottom : fromBottom;
    // Destination: the scan lines in the requested orientation within the
    // caller's buffer of `n` rows.
    const UINT dstRow = wantTopDown ? n - 1 - i : i;
    std::memcpy(out + dstRow * stride, b->pixels.data() + srcRow * stride, stride);
  }
  return static_cast<int>(n);
}

// Frees the pixels too, so pointers obtained from CreateDIBSection or GetObjectA die with the
// handle. An unknown handle returns FALSE.
BOOL DeleteObject(HGDIOBJ h) { return gs().objects.erase(h) ? TRUE : FALSE; }

HBRUSH CreateSolidBrush(COLORREF colour) {
  auto o = std::make_unique<GdiObject>();
  o->kind = GdiObject::brush;
  o->colour = colour;
  return add(std::move(o));
}

namespace w32 {

// Counts bitmaps and brushes together, which lets a caller compare the number before and after
// some work.
std::size_t gdiObjectCount() { return gs().objects.size(); }

void resetGdiObjects() { gs().objects.clear(); }

}  // namespace w32
