/*
 * Helpers for the drawing tests: one turns PNG bytes into a premultiplied BGRA bitmap, one finds
 * embedded resource bytes, and one compares two bitmaps byte for byte.
 */
#include "DrawTestSupport.h"

#include <png.h>

#include <cstdio>
#include <cstring>
#include <strings.h>

#include "resources/ResourceTable.h"

namespace drawtest {

// An empty string means equal. The scan runs row by row from the top, so the text names the first
// differing byte in that order.
std::string firstDifference(const CDIB& a, const CDIB& b)
{
    if (a.getWidth() != b.getWidth() || a.getHeight() != b.getHeight()) return "sizes differ";
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            for (int c = 0; c < 4; ++c) {
                const int i = y * a.stride + 4 * x + c;
                if (a.pixels[i] != b.pixels[i]) {
                    char text[96];
                    std::snprintf(text, sizeof text, "pixel (%d, %d) byte %d: %d vs %d", x, y, c,
                                  a.pixels[i], b.pixels[i]);
                    return text;
                }
            }
    return "";
}

std::unique_ptr<CDIB> decodePNG(const unsigned char* data, size_t size)
{
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, data, size)) return nullptr;
    // Read before the format is overwritten: BGRA itself carries the alpha flag, so a later test
    // would be true for every image.
    const bool hasAlpha = (image.format & PNG_FORMAT_FLAG_ALPHA) != 0;
    image.format = PNG_FORMAT_BGRA;
    auto dib = std::make_unique<CDIB>(int(image.width), int(image.height));
    if (!png_image_finish_read(&image, nullptr, dib->pixels, dib->stride, nullptr)) return nullptr;
    if (hasAlpha)
        for (uint32_t i = 0; i < image.width * image.height; ++i) {
            uint8_t* p = dib->pixels + 4 * i;
            // Dividing by 256 rounds down even at full alpha: 255 * 255 / 256 gives 254. Images
            // without an alpha channel skip this and keep 255.
            for (int c = 0; c < 3; ++c) p[c] = uint8_t(p[c] * p[3] / 256);
        }
    return dib;
}

// Type names match without regard to case and the first match wins. The result points into the
// table, and a miss leaves size unwritten.
const unsigned char* resourceBytes(long id, const char* type, size_t* size)
{
    for (size_t i = 0; i < embeddedResourceCount; ++i) {
        const EmbeddedResource& r = embeddedResources[i];
        if (r.id == id && strcasecmp(r.type, type) == 0) {
            *size = r.size;
            return r.data;
        }
    }
    return nullptr;
}

}  // namespace drawtest
