#pragma once
// Locale-independent number texts for the effect: value texts and shape texts
// are data (saved, pasted, compared), so '.' is always the decimal point.

#include <charconv>
#include <cstddef>

namespace vl_effect {

/// Appends v with `decimals` fixed decimals ("%.*f") at out[pos]; returns the new
/// position. Writes nothing past out[size - 1] and always terminates.
inline std::size_t appendFixed(char* out, std::size_t size, std::size_t pos, double v, int decimals) {
    if (pos + 1 >= size) return pos;
    auto res = std::to_chars(out + pos, out + size - 1, v, std::chars_format::fixed, decimals);
    if (res.ec != std::errc()) {
        out[pos] = '\0';
        return pos;
    }
    pos = static_cast<std::size_t>(res.ptr - out);
    out[pos] = '\0';
    return pos;
}

/// Appends a plain text at out[pos]; returns the new position (bounded, terminated).
inline std::size_t appendText(char* out, std::size_t size, std::size_t pos, const char* text) {
    while (*text && pos + 1 < size) out[pos++] = *text++;
    if (pos < size) out[pos] = '\0';
    return pos;
}

}  // namespace vl_effect
