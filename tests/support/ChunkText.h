#pragma once
// The plug-in chunk as the host saves it: a 56-byte record header, then the
// effect's payload ("ZIP " and deflated JSON text, or plain JSON text).

#include <cstddef>
#include <string>
#include <vector>

namespace vltest {

/// The text of the plug-in chunk's payload (inflated when packed).
std::string chunkText(const std::vector<unsigned char>& record);
/// A chunk record (header as saved in base, payload replaced) holding text
/// as plain JSON with its NUL.
std::vector<unsigned char> plainChunk(const std::vector<unsigned char>& base, const std::string& text);
/// The number written after "key": in the text, starting at from.
double numberAfter(const std::string& text, const std::string& key, size_t from = 0);

}  // namespace vltest
