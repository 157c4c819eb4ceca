/*
 * Builds bitmaps with known pixels and passes mouse, wheel and draw calls straight to a frame
 * without a window. A test sends events through the fixture, calls drawAll, and then reads colours
 * from the back buffer with pixel, which shows only what was last drawn.
 */
#include "WidgetTestSupport.h"

#include <windows.h>

using namespace VSTGUI;

namespace widget_test {

TestBitmap::TestBitmap(int w, int h)
{
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = w;
    // A negative height makes the rows run top-down, so y = 0 in setPixel is the top row.
    info.bmiHeader.biHeight = -h;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* pixels = nullptr;
    pHandle = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &pixels, nullptr, 0);
    bits = static_cast<uint8_t*>(pixels);
    width = w;
    height = h;
}

void TestBitmap::setPixel(int x, int y, uint8_t red, uint8_t green, uint8_t blue)
{
    // Rows of 32-bit pixels need no padding, so width * 4 is the full row length.
    uint8_t* p = bits + (static_cast<size_t>(y) * width + x) * 4;
    p[0] = blue;
    p[1] = green;
    p[2] = red;
    p[3] = 255;
}

void TestBitmap::fill(int x0, int y0, int x1, int y1, uint8_t red, uint8_t green, uint8_t blue)
{
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            setPixel(x, y, red, green, blue);
}

uint32_t rgbAt(const CPixelBuffer& buffer, int x, int y)
{
    const unsigned char* p = buffer.pixel(x, y);
    return (uint32_t(p[2]) << 16) | (uint32_t(p[1]) << 8) | uint32_t(p[0]);
}

FrameFixture::FrameFixture(int width, int height)
{
    frame = new CGFrame(CRect(0, 0, width, height), nullptr, &editor);
}

FrameFixture::~FrameFixture()
{
    // Runs before the members are destroyed, so the editor the frame points to still exists here.
    frame->forget();
}

CMouseEventResult FrameFixture::down(int x, int y, long buttons)
{
    CPoint where(x, y);
    return frame->onMouseDown(where, buttons);
}

CMouseEventResult FrameFixture::move(int x, int y, long buttons)
{
    CPoint where(x, y);
    return frame->onMouseMoved(where, buttons);
}

CMouseEventResult FrameFixture::up(int x, int y, long buttons)
{
    CPoint where(x, y);
    return frame->onMouseUp(where, buttons);
}

bool FrameFixture::wheel(int x, int y, float distance, long buttons)
{
    return frame->onWheel(CPoint(x, y), kMouseWheelAxisY, distance, buttons);
}

void FrameFixture::drawAll()
{
    frame->draw(nullptr);
}

uint32_t FrameFixture::pixel(int x, int y) const
{
    return rgbAt(frame->getBackBuffer(), x, y);
}

}  // namespace widget_test
