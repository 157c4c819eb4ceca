// PNG decoding for the toolkit stand-in (libpng): 32-bit BGRA rows
// top-down with the colour channels premultiplied by alpha.
#pragma once

#include <cstddef>
#include <vector>

namespace VSTGUI {
namespace detail {

struct DecodedImage {
  int width = 0;
  int height = 0;
  std::vector<unsigned char> bgra;  ///< width x height x 4 bytes
};

/// Decodes a PNG of any colour type and depth. Each channel becomes
/// channel x alpha / 256 (truncated); a PNG without alpha gets alpha 255 and
/// its channels unchanged. False for data that is not a valid PNG or an image
/// larger than 16384 x 16384.
bool decodePNG(const unsigned char* data, std::size_t size, DecodedImage& out);

}  // namespace detail
}  // namespace VSTGUI
