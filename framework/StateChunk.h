// The state chunk's outer form: the JSON text of the effect's state, either
// packed (the tag "ZIP " and a zlib stream) or plain, each carrying the text's
// terminating NUL. Only zlib and the standard library: the simulated host's
// tool reads bank, preset and project files with exactly this reader.
#pragma once

#include <cstddef>
#include <cstdint>

/// The four bytes that open a packed chunk.
constexpr char kPackedChunkTag[4] = {'Z', 'I', 'P', ' '};

/// Largest JSON text a packed chunk may inflate to; larger ones are refused.
constexpr std::size_t kMaxUnpackedChunkBytes = std::size_t{64} << 20;

/// Turns a state chunk of `byteCount` bytes at *data into JSON text.
/// On success *data points to a new NUL-terminated heap copy of the text (free
/// it with free), *madeBuffer is true and the result is true. A chunk shorter
/// than 4 bytes, a text without its NUL, a "ZIP " chunk whose stream does not
/// inflate or inflates beyond kMaxUnpackedChunkBytes, are refused: *data then
/// points to a static empty text (which parses as nothing), *madeBuffer is
/// false and the result is false. The caller's bytes are never changed.
bool unpackChunk(char** data, int32_t byteCount, bool* madeBuffer);
