// Any bytes given to the chunk unpacker, whole and cut short: a chunk it
// takes yields a terminated text inside the block it made (AddressSanitizer
// sees a read past it), no larger than the inflation cap; one it refuses
// yields the empty text and nothing to free; the caller's bytes never change.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "framework/StateChunk.h"

namespace {

void require(bool condition) {
  if (!condition) std::abort();
}

void unpack(const uint8_t* data, size_t size) {
  // A heap block of exactly the chunk's size, so a read past it shows.
  unsigned char* copy = static_cast<unsigned char*>(std::malloc(size ? size : 1));
  require(copy != nullptr);
  if (size) std::memcpy(copy, data, size);
  const std::vector<unsigned char> original(copy, copy + size);
  char* text = reinterpret_cast<char*>(copy);
  bool made = false;
  const bool ok = unpackChunk(&text, static_cast<int32_t>(size), &made);
  require(size == 0 || std::memcmp(copy, original.data(), size) == 0);
  if (ok) {
    require(made && text != reinterpret_cast<char*>(copy));
    require(std::strlen(text) < kMaxUnpackedChunkBytes);
    std::free(text);
  } else {
    require(!made && text && *text == '\0');
  }
  std::free(copy);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  unpack(data, size);
  if (size > 8) unpack(data, size - size / 3);
  return 0;
}
