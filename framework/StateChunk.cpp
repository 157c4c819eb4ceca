#include "framework/StateChunk.h"

#include <zlib.h>

#include <cstdlib>
#include <cstring>

namespace {

constexpr std::size_t kPieceBytes = 8192;  // zlib input pieces, scratch size, growth step

char emptyText[1] = {0};

// Inflates the zlib stream of `size` bytes into a new heap buffer; false on
// any zlib error or when the output would exceed kMaxUnpackedChunkBytes.
bool inflateStream(const unsigned char* in, std::size_t size, unsigned char** out,
                   std::size_t* outSize) {
  z_stream zs;
  std::memset(&zs, 0, sizeof zs);
  if (inflateInit(&zs) != Z_OK) return false;
  std::size_t capacity = kPieceBytes, length = 0;
  unsigned char* buffer = static_cast<unsigned char*>(std::malloc(capacity));
  unsigned char scratch[kPieceBytes];
  bool ok = buffer != nullptr;
  int rc = Z_OK;
  while (ok && rc != Z_STREAM_END && size > 0) {
    const std::size_t piece = size < kPieceBytes ? size : kPieceBytes;
    zs.next_in = const_cast<unsigned char*>(in);
    zs.avail_in = static_cast<uInt>(piece);
    in += piece;
    size -= piece;
    do {
      zs.next_out = scratch;
      zs.avail_out = sizeof scratch;
      rc = inflate(&zs, Z_NO_FLUSH);
      if (rc == Z_NEED_DICT || rc == Z_DATA_ERROR || rc == Z_STREAM_ERROR || rc == Z_MEM_ERROR) {
        ok = false;
        break;
      }
      const std::size_t produced = sizeof scratch - zs.avail_out;
      if (length + produced > kMaxUnpackedChunkBytes) {
        ok = false;
        break;
      }
      if (length + produced > capacity) {
        // Geometric growth keeps a large text from costing quadratic copies.
        std::size_t grown = capacity;
        while (grown < length + produced) grown *= 2;
        unsigned char* bigger = static_cast<unsigned char*>(std::realloc(buffer, grown));
        if (!bigger) {
          ok = false;
          break;
        }
        buffer = bigger;
        capacity = grown;
      }
      std::memcpy(buffer + length, scratch, produced);
      length += produced;
    } while (zs.avail_out == 0 && rc != Z_STREAM_END);
  }
  inflateEnd(&zs);
  if (!ok) {
    std::free(buffer);
    return false;
  }
  *out = buffer;
  *outSize = length;
  return true;
}

}  // namespace

bool unpackChunk(char** data, int32_t byteCount, bool* madeBuffer) {
  *madeBuffer = false;
  const unsigned char* bytes = reinterpret_cast<const unsigned char*>(*data);
  *data = emptyText;
  if (!bytes || byteCount < 4) return false;
  const std::size_t count = static_cast<std::size_t>(byteCount);

  if (std::memcmp(bytes, kPackedChunkTag, 4) != 0) {
    // Plain JSON text: it must carry its NUL; the parser gets its own copy.
    const void* end = std::memchr(bytes, 0, count);
    if (!end) return false;
    const std::size_t length = static_cast<const unsigned char*>(end) - bytes;
    char* copy = static_cast<char*>(std::malloc(length + 1));
    if (!copy) return false;
    std::memcpy(copy, bytes, length + 1);
    *data = copy;
    *madeBuffer = true;
    return true;
  }

  unsigned char* text = nullptr;
  std::size_t length = 0;
  if (!inflateStream(bytes + 4, count - 4, &text, &length)) return false;
  // A complete stream carries the text's NUL; a truncated one does not.
  if (!std::memchr(text, 0, length)) {
    std::free(text);
    return false;
  }
  *data = reinterpret_cast<char*>(text);
  *madeBuffer = true;
  return true;
}
