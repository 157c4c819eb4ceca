// Drawing: primitives with offset and clip, bitmaps copied or blended,
// PNG loading with premultiplied alpha, the frame's dirty-region redraw and
// its PNG screenshot read back.
#include <png.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "Support.h"
#include "pngdecode.h"

namespace vt {
namespace {

// An RGBA (or RGB) PNG in memory or on disk, written with libpng.
std::vector<unsigned char> encodePNG(int w, int h, const std::vector<unsigned char>& pixels,
                                     bool alpha) {
  std::vector<unsigned char> out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_set_write_fn(
      png, &out,
      [](png_structp p, png_bytep data, png_size_t n) {
        auto* v = static_cast<std::vector<unsigned char>*>(png_get_io_ptr(p));
        v->insert(v->end(), data, data + n);
      },
      nullptr);
  png_set_IHDR(png, info, w, h, 8, alpha ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  const int channels = alpha ? 4 : 3;
  for (int y = 0; y < h; ++y)
    png_write_row(png, const_cast<unsigned char*>(pixels.data() + y * w * channels));
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

struct TempFile {
  TempFile(const char* suffix) {
    char pattern[] = "/tmp/vl_vstgui_XXXXXX";
    const int fd = mkstemp(pattern);
    close(fd);
    std::remove(pattern);
    path = std::string(pattern) + suffix;
  }
  ~TempFile() { std::remove(path.c_str()); }
  std::string path;
};

void writeFile(const std::string& path, const std::vector<unsigned char>& bytes) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
}

TEST(PngDecode, ChannelsArePremultipliedByAlpha) {
  // RGBA pixels: r, g, b, a.
  const std::vector<unsigned char> rgba = {
      200, 100, 50, 128,   // halves (truncated): 100, 50, 25
      255, 255, 255, 255,  // 255 x 255 / 256 = 254
      90, 80, 70, 0,       // alpha 0: all zero
      1, 2, 255, 1,        // 255 x 1 / 256 = 0
  };
  const auto bytes = encodePNG(2, 2, rgba, true);
  detail::DecodedImage img;
  ASSERT_TRUE(detail::decodePNG(bytes.data(), bytes.size(), img));
  ASSERT_EQ(img.width, 2);
  ASSERT_EQ(img.height, 2);
  const std::vector<unsigned char> expected = {
      25, 50, 100, 128,  // blue, green, red, alpha
      254, 254, 254, 255,  //
      0, 0, 0, 0,          //
      0, 0, 0, 1,
  };
  EXPECT_EQ(img.bgra, expected);

  // Without an alpha channel: channels as they are, alpha 255.
  const std::vector<unsigned char> rgb = {255, 10, 20, 1, 2, 3};
  const auto opaque = encodePNG(2, 1, rgb, false);
  ASSERT_TRUE(detail::decodePNG(opaque.data(), opaque.size(), img));
  EXPECT_EQ(img.bgra, (std::vector<unsigned char>{20, 10, 255, 255, 3, 2, 1, 255}));

  // Not a PNG, or cut short.
  EXPECT_FALSE(detail::decodePNG(rgb.data(), rgb.size(), img));
  EXPECT_FALSE(detail::decodePNG(bytes.data(), bytes.size() / 2, img));
  EXPECT_TRUE(img.bgra.empty());
}

class Drawing : public ToolkitTest {};

TEST_F(Drawing, PrimitivesUseTheOffsetOnceAndTheClip) {
  COffscreenContext ctx(nullptr, 20, 10, kBlackCColor);
  const CPixelBuffer& b = ctx.getBuffer();
  EXPECT_EQ(pixelAt(b, 19, 9), bgr(kBlackCColor));
  ctx.offset = CPoint(2, 1);
  ctx.setFrameColor(kGreenCColor);
  ctx.moveTo(CPoint(0, 0));
  ctx.lineTo(CPoint(4, 0));  // pixels 2..5 of row 1; the end (6) is left out
  EXPECT_EQ(pixelAt(b, 1, 1), bgr(kBlackCColor));
  EXPECT_EQ(pixelAt(b, 2, 1), bgr(kGreenCColor));
  EXPECT_EQ(pixelAt(b, 5, 1), bgr(kGreenCColor));
  EXPECT_EQ(pixelAt(b, 6, 1), bgr(kBlackCColor));
  ctx.setClipRect(CRect(10, 0, 12, 10));
  ctx.setFillColor(kBlueCColor);
  ctx.fillRect(CRect(0, 0, 20, 3));  // buffer (2..22, 1..4) cut to x 10..11
  EXPECT_EQ(pixelAt(b, 9, 2), bgr(kBlackCColor));
  EXPECT_EQ(pixelAt(b, 10, 2), bgr(kBlueCColor));
  EXPECT_EQ(pixelAt(b, 11, 3), bgr(kBlueCColor));
  EXPECT_EQ(pixelAt(b, 12, 2), bgr(kBlackCColor));
  EXPECT_EQ(pixelAt(b, 10, 4), bgr(kBlackCColor));
  ctx.resetClipRect();
  ctx.offset = CPoint();
  EXPECT_EQ(ctx.getStringWidth("abc"), 17);
  EXPECT_EQ(ctx.getStringWidth(""), 0);
  ctx.setFontColor(kWhiteCColor);
  ctx.drawString("|", CPoint(0, 9));  // the bar fills rows 2..8 above the baseline
  EXPECT_EQ(pixelAt(b, 2, 2), bgr(kWhiteCColor));
  EXPECT_EQ(pixelAt(b, 2, 8), bgr(kWhiteCColor));
  EXPECT_EQ(pixelAt(b, 2, 9), bgr(kBlackCColor));
}

// A bitmap with pixels set directly (BGRA premultiplied), as a loaded one.
struct PixelBitmap : CBitmap {
  PixelBitmap(int w, int h, bool opaque) {
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bi.bmiHeader.biWidth = w;
    bi.bmiHeader.biHeight = -h;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    pHandle = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, reinterpret_cast<void**>(&bits),
                               nullptr, 0);
    width = w;
    height = h;
    noAlpha = opaque;
  }
  void set(int x, int y, Pixel p) {
    unsigned char* q = bits + (y * width + x) * 4;
    q[0] = p.b;
    q[1] = p.g;
    q[2] = p.r;
    q[3] = p.a;
  }
  unsigned char* bits = nullptr;
};

TEST_F(Drawing, BitmapsAreCopiedOrBlended) {
  COffscreenContext ctx(nullptr, 4, 1, CColor{0, 0, 200, 255});  // blue 200
  auto* bm = new PixelBitmap(3, 1, false);
  bm->set(0, 0, {0, 0, 100, 128});  // half-transparent red, premultiplied
  bm->set(1, 0, {0, 0, 0, 0});      // transparent
  bm->set(2, 0, {10, 20, 30, 255}); // opaque
  bm->draw(&ctx, CRect(0, 0, 4, 1));
  const CPixelBuffer& b = ctx.getBuffer();
  // Over: s + d x (255 - a) / 255: blue 200 x 127 / 255 = 100 (rounded).
  EXPECT_EQ(pixelAt(b, 0, 0), (Pixel{100, 0, 100, 255}));
  EXPECT_EQ(pixelAt(b, 1, 0), (Pixel{200, 0, 0, 255}));
  EXPECT_EQ(pixelAt(b, 2, 0), (Pixel{10, 20, 30, 255}));
  EXPECT_EQ(pixelAt(b, 3, 0), (Pixel{200, 0, 0, 255}));  // beyond the bitmap

  // A no-alpha bitmap is copied as it is; drawn transparently, its key colour
  // is left out. The source offset picks where copying starts.
  auto* blank = new PixelBitmap(3, 1, true);
  blank->set(0, 0, {1, 2, 3, 0});
  blank->set(1, 0, {255, 0, 255, 0});  // magenta: the key colour
  blank->set(2, 0, {7, 8, 9, 0});
  blank->draw(&ctx, CRect(0, 0, 2, 1), CPoint(1, 0));
  EXPECT_EQ(pixelAt(b, 0, 0), (Pixel{255, 0, 255, 255}));
  EXPECT_EQ(pixelAt(b, 1, 0), (Pixel{7, 8, 9, 255}));
  blank->set(0, 0, {50, 50, 50, 0});
  blank->drawTransparent(&ctx, CRect(0, 0, 3, 1));
  EXPECT_EQ(pixelAt(b, 0, 0), (Pixel{50, 50, 50, 255}));
  EXPECT_EQ(pixelAt(b, 1, 0), (Pixel{7, 8, 9, 255}));  // key pixel skipped
  bm->forget();
  blank->forget();
}

TEST_F(Drawing, LoadFromPathKeepsPremultipliedPixelsInAGdiBitmap) {
  TempFile file(".png");
  writeFile(file.path, encodePNG(2, 1, {200, 100, 50, 128, 0, 0, 0, 255}, true));
  CBitmap bm;
  EXPECT_EQ(bm.getWidth(), 0);
  EXPECT_TRUE(bm.getNoAlpha());
  ASSERT_TRUE(bm.loadFromPath(file.path.c_str()));
  EXPECT_EQ(bm.getWidth(), 2);
  EXPECT_EQ(bm.getHeight(), 1);
  EXPECT_FALSE(bm.getNoAlpha());
  BITMAP info{};
  ASSERT_TRUE(GetObjectA(static_cast<HGDIOBJ>(bm.getHandle()), sizeof info, &info));
  EXPECT_EQ(info.bmWidth, 2);
  const auto* px = static_cast<const unsigned char*>(info.bmBits);
  EXPECT_EQ((Pixel{px[0], px[1], px[2], px[3]}), (Pixel{25, 50, 100, 128}));

  EXPECT_FALSE(bm.loadFromPath("/nonexistent/file.png"));
  EXPECT_EQ(bm.getWidth(), 0);
  EXPECT_FALSE(bm.isLoaded());
  // A resource that does not exist leaves an empty bitmap that draws nothing.
  CBitmap missing(CResourceDescription(9999));
  EXPECT_FALSE(missing.isLoaded());
  COffscreenContext ctx(nullptr, 2, 2);
  missing.draw(&ctx, CRect(0, 0, 2, 2));
  EXPECT_EQ(pixelAt(ctx.getBuffer(), 0, 0), bgr(kBlackCColor));
}

TEST_F(Drawing, MultiImageControlsTakeTheirImagesFromTheStrip) {
  // A strip of two 2 x 25 images: rows 0..24 blue, 25..49 green.
  auto* strip = new PixelBitmap(2, 50, true);
  for (int y = 0; y < 50; ++y)
    for (int x = 0; x < 2; ++x) strip->set(x, y, y < 25 ? Pixel{255, 0, 0, 0} : Pixel{0, 255, 0, 0});
  CFrame frame(CRect(0, 0, 10, 25), nullptr, nullptr);
  auto* kick = new CKickButton(CRect(0, 0, 2, 25), nullptr, 1, 25, strip);
  frame.addView(kick);
  EXPECT_EQ(kick->getNumSubPixmaps(), 2);
  frame.draw();
  EXPECT_EQ(pixelAt(frame.getBackBuffer(), 1, 24), (Pixel{255, 0, 0, 255}));
  kick->setValue(1.f);
  frame.idle();
  EXPECT_EQ(pixelAt(frame.getBackBuffer(), 1, 0), (Pixel{0, 255, 0, 255}));
  EXPECT_EQ(pixelAt(frame.getBackBuffer(), 1, 24), (Pixel{0, 255, 0, 255}));

  // First forms count the images of the strip from the view's size.
  const CRect view(0, 0, 2, 10);
  Listener l;
  CAnimKnob knob(view, &l, 0, strip);
  CMovieBitmap movie(view, &l, 0, strip);
  CVerticalSwitch vs(view, &l, 0, strip);
  CHorizontalSwitch hs(CRect(0, 0, 1, 10), &l, 0, strip);
  EXPECT_EQ(knob.getNumSubPixmaps(), 5);
  EXPECT_EQ(knob.getHeightOfOneImage(), 10);
  EXPECT_EQ(movie.getNumSubPixmaps(), 5);
  EXPECT_EQ(vs.getMaxPositions(), 5);
  EXPECT_EQ(hs.getMaxPositions(), 2);  // strip width / view width
  strip->forget();
}

TEST_F(Drawing, FrameRedrawsOnlyDirtyAreasInZOrder) {
  std::vector<Event> log;
  CFrame frame(CRect(0, 0, 40, 30), nullptr, nullptr);
  auto* page = new CViewContainer(CRect(10, 5, 40, 30), &frame);
  page->setBackgroundColor(kBlueCColor);
  frame.addView(page);
  auto* a = new RecordingView(CRect(0, 0, 10, 10), &log, "a");  // frame (10..20, 5..15)
  auto* b = new RecordingView(CRect(5, 5, 15, 15), &log, "b");  // frame (15..25, 10..20)
  b->colour = kGreenCColor;
  page->addView(a);
  page->addView(b);
  frame.draw();
  const CPixelBuffer& buf = frame.getBackBuffer();
  EXPECT_EQ(pixelAt(buf, 5, 5), bgr(kBlackCColor));   // the frame's own colour
  EXPECT_EQ(pixelAt(buf, 11, 6), bgr(kRedCColor));    // a
  EXPECT_EQ(pixelAt(buf, 17, 12), bgr(kGreenCColor)); // b over a
  EXPECT_EQ(pixelAt(buf, 30, 25), bgr(kBlueCColor));  // page background
  EXPECT_EQ(a->draws, 1);

  // Nothing dirty: idle draws nothing.
  frame.idle();
  EXPECT_EQ(a->draws, 1);
  // Mark pixels, make only a dirty: its area is redrawn with b on top, the
  // rest of the buffer is left alone.
  unsigned char* outside = buf.pixel(30, 25);
  outside[0] = 7;
  a->setDirty(true);
  a->colour = kYellowCColor;
  frame.idle();
  EXPECT_EQ(a->draws, 2);
  EXPECT_EQ(b->draws, 2);  // overlaps the area
  EXPECT_EQ(pixelAt(buf, 11, 6), bgr(kYellowCColor));
  EXPECT_EQ(pixelAt(buf, 17, 12), bgr(kGreenCColor));
  EXPECT_EQ(outside[0], 7);
  EXPECT_FALSE(a->isDirty());

  // Hiding a view repaints what lies under it.
  b->setVisible(false);
  frame.idle();
  EXPECT_EQ(pixelAt(buf, 22, 17), bgr(kBlueCColor));
  EXPECT_EQ(pixelAt(buf, 17, 12), bgr(kYellowCColor));
  // An invalidated rectangle is redrawn at the next idle.
  outside[0] = 7;
  frame.invalidate(CRect(30, 25, 31, 26));
  frame.idle();
  EXPECT_EQ(pixelAt(buf, 30, 25), bgr(kBlueCColor));
}

TEST_F(Drawing, ScreenshotWrittenAsPngReadsBack) {
  CFrame frame(CRect(0, 0, 6, 4), nullptr, nullptr);
  auto* page = new CViewContainer(CRect(2, 1, 6, 4), &frame);
  page->setBackgroundColor(CColor{10, 20, 30, 255});
  frame.addView(page);
  frame.draw();
  TempFile file(".png");
  ASSERT_TRUE(writePNG(frame.getBackBuffer(), file.path.c_str()));

  // Read back exactly as stored, without premultiplying.
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  ASSERT_TRUE(png_image_begin_read_from_file(&image, file.path.c_str()));
  ASSERT_EQ(image.width, 6u);
  ASSERT_EQ(image.height, 4u);
  image.format = PNG_FORMAT_BGRA;
  std::vector<unsigned char> px(PNG_IMAGE_SIZE(image));
  ASSERT_TRUE(png_image_finish_read(&image, nullptr, px.data(), 0, nullptr));
  auto at = [&](int x, int y) {
    const unsigned char* p = &px[(y * 6 + x) * 4];
    return Pixel{p[0], p[1], p[2], p[3]};
  };
  EXPECT_EQ(at(0, 0), (Pixel{0, 0, 0, 255}));
  EXPECT_EQ(at(1, 1), (Pixel{0, 0, 0, 255}));
  EXPECT_EQ(at(2, 1), (Pixel{30, 20, 10, 255}));
  EXPECT_EQ(at(5, 3), (Pixel{30, 20, 10, 255}));

  EXPECT_FALSE(writePNG(frame.getBackBuffer(), "/nonexistent/dir/x.png"));
  CPixelBuffer empty;
  EXPECT_FALSE(writePNG(empty, file.path.c_str()));
}

}  // namespace
}  // namespace vt
