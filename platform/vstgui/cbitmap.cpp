// Stand-in for the editor toolkit's bitmaps: PNG loading through libpng
// into GDI bitmaps of the Windows stand-in, and drawing them into contexts
// (copy, colour key, premultiplied blend). Leaves out other image formats,
// scaling and mask bitmaps of their own.
#include <png.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "pngdecode.h"
#include "pngquiet.h"
#include "vstgui.h"
#include "winpath.h"

// Module whose resources loadFromResource searches. While it is null, Windows looks in the
// process's executable, so a DLL has to set it first.
void* hInstance = nullptr;

namespace VSTGUI {
namespace detail {

namespace {

struct Reader {
  const unsigned char* data;
  std::size_t size;
  std::size_t pos;
};

void readBytes(png_structp png, png_bytep out, png_size_t n) {
  auto* r = static_cast<Reader*>(png_get_io_ptr(png));
  // pos never passes size, so the subtraction cannot wrap. png_error does not return: it jumps to
  // the setjmp in decodeRows.
  if (n > r->size - r->pos) png_error(png, "truncated");
  std::memcpy(out, r->data + r->pos, n);
  r->pos += n;
}

// The libpng work, apart so that nothing of the caller lives across setjmp.
bool decodeRows(png_structp png, png_infop info, Reader* reader, DecodedImage& out,
                bool& hadAlpha) {
  // A libpng error in the calls below lands here a second time and gives false; decodePNG then
  // frees both structures.
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_read_fn(png, reader, readBytes);
  png_read_info(png, info);
  const png_uint_32 w = png_get_image_width(png, info);
  const png_uint_32 h = png_get_image_height(png, info);
  if (w == 0 || h == 0 || w > 16384 || h > 16384) return false;
  const int colourType = png_get_color_type(png, info);
  // Taken from the file itself, since after the conversions below every pixel has a fourth byte,
  // transparent or not.
  hadAlpha = (colourType & PNG_COLOR_MASK_ALPHA) || png_get_valid(png, info, PNG_INFO_tRNS);
  // These steps turn palette, grey, 16-bit and tRNS images alike into 8-bit B, G, R, A; the 0xFF
  // filler supplies alpha where the file has none.
  png_set_expand(png);
  png_set_strip_16(png);
  if (colourType == PNG_COLOR_TYPE_GRAY || colourType == PNG_COLOR_TYPE_GRAY_ALPHA)
    png_set_gray_to_rgb(png);
  png_set_bgr(png);
  png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
  // Gives 1 for a plain file and 7 for an interlaced one. Each pass adds its pixels to the same
  // rows, so the buffer must persist between passes.
  const int passes = png_set_interlace_handling(png);
  png_read_update_info(png, info);
  // The buffer holds exactly w * 4 bytes a row, 400 for a width of 100; a longer row would be
  // written past its end.
  if (png_get_rowbytes(png, info) != w * 4) return false;
  out.width = static_cast<int>(w);
  out.height = static_cast<int>(h);
  out.bgra.assign(static_cast<std::size_t>(w) * h * 4, 0);
  // Row by row, so that no local object lives across a longjmp.
  for (int pass = 0; pass < passes; ++pass)
    for (png_uint_32 y = 0; y < h; ++y)
      png_read_row(png, out.bgra.data() + static_cast<std::size_t>(y) * w * 4, nullptr);
  png_read_end(png, nullptr);
  return true;
}

}  // namespace

bool decodePNG(const unsigned char* data, std::size_t size, DecodedImage& out) {
  out = DecodedImage{};
  if (!data || size < 8 || png_sig_cmp(data, 0, 8) != 0) return false;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, quietError, quietWarning);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    return false;
  }
  Reader reader{data, size, 0};
  bool hadAlpha = false;
  const bool ok = decodeRows(png, info, &reader, out, hadAlpha);
  png_destroy_read_struct(&png, &info, nullptr);
  // A failure halfway leaves a sized, partly filled image, so it is emptied before returning.
  if (!ok) {
    out = DecodedImage{};
    return false;
  }
  // Premultiplies the colours, as blit's blend expects: 200 at alpha 128 becomes 200 * 128 / 256 =
  // 100. No colour can end above its alpha.
  if (hadAlpha) {
    for (std::size_t i = 0; i < out.bgra.size(); i += 4) {
      const unsigned a = out.bgra[i + 3];
      for (int c = 0; c < 3; ++c)
        out.bgra[i + c] = static_cast<unsigned char>(out.bgra[i + c] * a / 256);
    }
  }
  return true;
}

}  // namespace detail

// --- CBitmap ----------------------------------------------------------------------------

CBitmap::CBitmap() = default;

CBitmap::CBitmap(const CResourceDescription& desc) { loadFromResource(desc); }

CBitmap::~CBitmap() { dispose(); }

void CBitmap::dispose() {
  if (pHandle) DeleteObject(static_cast<HGDIOBJ>(pHandle));
  if (pMask) DeleteObject(static_cast<HGDIOBJ>(pMask));
  pHandle = pMask = nullptr;
  width = height = 0;
}

bool CBitmap::takePNG(const unsigned char* data, std::size_t size) {
  // The old picture goes first, so a failed load leaves an empty bitmap, which blit skips.
  dispose();
  detail::DecodedImage img;
  if (!detail::decodePNG(data, size, img)) return false;
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  bi.bmiHeader.biWidth = img.width;
  // A negative height makes the rows run top down, the order of the decoder and of blit's row
  // index; a positive one would flip the picture.
  bi.bmiHeader.biHeight = -img.height;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  bi.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP bm = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!bm || !bits) return false;
  // One copy is enough because 32-bit rows already meet the DIB's 4-byte row alignment and have no
  // padding.
  std::memcpy(bits, img.bgra.data(), img.bgra.size());
  pHandle = bm;
  width = img.width;
  height = img.height;
  // Decoded pixels carry a valid alpha byte, so draw and drawTransparent blend until noAlpha is
  // set; opaque pixels have 255 and simply replace the destination.
  noAlpha = false;
  return true;
}

bool CBitmap::loadFromResource(const CResourceDescription& desc) {
  resourceDesc = desc;
  LPCSTR name = nullptr;
  if (desc.type == CResourceDescription::kIntegerType) name = MAKEINTRESOURCEA(desc.u.id);
  else if (desc.type == CResourceDescription::kStringType) name = desc.u.name;
  // An unknown descriptor type and integer id 0 both end here with a null name.
  if (!name) {
    dispose();
    return false;
  }
  HMODULE module = static_cast<HMODULE>(hInstance);
  HRSRC res = FindResourceA(module, name, "PNG");
  HGLOBAL loaded = res ? LoadResource(module, res) : nullptr;
  const void* data = loaded ? LockResource(loaded) : nullptr;
  if (!data) {
    dispose();
    return false;
  }
  return takePNG(static_cast<const unsigned char*>(data), SizeofResource(module, res));
}

bool CBitmap::loadFromPath(const void* platformPath) {
  dispose();
  if (!platformPath) return false;
  std::FILE* f = w32::fopen(static_cast<const char*>(platformPath), "rb");
  if (!f) return false;
  std::vector<unsigned char> bytes;
  unsigned char chunk[65536];
  std::size_t n;
  while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) {
    bytes.insert(bytes.end(), chunk, chunk + n);
    // Tested after each append, so the buffer can exceed 64 MiB by part of a chunk. The bytes read
    // so far still go to the decoder, which fails if the picture needs more.
    if (bytes.size() > (64u << 20)) break;  // no artwork is this large
  }
  std::fclose(f);
  return takePNG(bytes.data(), bytes.size());
}

// offset is the source pixel that lands on rect's top left corner; context->offset moves rect into
// buffer coordinates. Nothing is scaled, and parts of rect beyond the source stay untouched.
void CBitmap::blit(CDrawContext* context, const CRect& rect, const CPoint& offset, Mode mode,
                   unsigned alpha) {
  if (!context || !pHandle) return;
  BITMAP bm{};
  if (!GetObjectA(static_cast<HGDIOBJ>(pHandle), sizeof bm, &bm) || !bm.bmBits) return;
  const CPixelBuffer& dst = context->getBuffer();
  if (!dst.bits) return;
  const auto* src = static_cast<const unsigned char*>(bm.bmBits);
  const int srcW = std::min<int>(bm.bmWidth, width), srcH = std::min<int>(bm.bmHeight, height);
  const int left = rect.left + context->offset.h, top = rect.top + context->offset.v;
  const unsigned char keyB = transparentCColor.blue, keyG = transparentCColor.green,
                      keyR = transparentCColor.red;
  // The columns and rows inside the source, the clip and the destination,
  // found once: the pixels the per-pixel test would let through.
  CRect clip;
  context->getClipRect(clip);
  // With left 10, rect width 100, offset.h 4, srcW 64, clip 15 to 50 and a buffer 200 wide, x0 is
  // 5 and x1 is min(100, 60, 40, 190) = 40: source columns 9 to 43 go to buffer columns 15 to 49.
  // An empty overlap gives x1 <= x0 and no loop.
  const int x0 = std::max({0, -offset.h, clip.left - left, -left});
  const int x1 = std::min({rect.width(), srcW - offset.h, clip.right - left, dst.width - left});
  const int y0 = std::max({0, -offset.v, clip.top - top, -top});
  const int y1 = std::min({rect.height(), srcH - offset.v, clip.bottom - top, dst.height - top});
  for (int y = y0; y < y1; ++y) {
    const int sy = offset.v + y;
    for (int x = x0; x < x1; ++x) {
      const int sx = offset.h + x;
      const int dx = left + x, dy = top + y;
      const unsigned char* s = src + static_cast<std::size_t>(sy) * bm.bmWidthBytes + sx * 4;
      unsigned char* d = dst.pixel(dx, dy);
      // The key must match all three colours exactly. A source with alpha ignores the key and is
      // blended below.
      if (mode == Mode::keyed && noAlpha) {
        if (s[0] == keyB && s[1] == keyG && s[2] == keyR) continue;
        std::memcpy(d, s, 3);
        d[3] = 255;
        continue;
      }
      if (mode == Mode::copy && noAlpha && alpha == 255) {
        std::memcpy(d, s, 3);
        d[3] = 255;
        continue;
      }
      // Premultiplied source over the destination; a no-alpha source is
      // opaque. The global alpha scales the source first.
      const unsigned sa = noAlpha ? 255u : s[3];
      // Adding 127 rounds to the nearest value.
      const unsigned a = (sa * alpha + 127) / 255;
      const unsigned na = 255 - a;
      for (int c = 0; c < 3; ++c) {
        // The colour already contains its own alpha, so just the global alpha scales it. Colour
        // 100 with alpha 128 over 200, at global alpha 255: na is 127 and the result is 100 + 100
        // = 200. The cap stops a colour larger than its alpha from wrapping.
        const unsigned sc = (s[c] * alpha + 127) / 255;
        d[c] = static_cast<unsigned char>(std::min(255u, sc + (d[c] * na + 127) / 255));
      }
      d[3] = static_cast<unsigned char>(std::min(255u, a + (d[3] * na + 127) / 255));
    }
  }
}

void CBitmap::draw(CDrawContext* context, const CRect& rect, const CPoint& offset) {
  blit(context, rect, offset, noAlpha ? Mode::copy : Mode::blend, 255);
}

void CBitmap::drawTransparent(CDrawContext* context, const CRect& rect, const CPoint& offset) {
  blit(context, rect, offset, noAlpha ? Mode::keyed : Mode::blend, 255);
}

void CBitmap::drawAlphaBlend(CDrawContext* context, const CRect& rect, const CPoint& offset,
                             unsigned char alpha) {
  // Blends even a no-alpha source, since the global alpha still applies to it; alpha 0 leaves the
  // destination unchanged.
  blit(context, rect, offset, Mode::blend, alpha);
}

}  // namespace VSTGUI
