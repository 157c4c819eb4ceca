#pragma once
// Locale-independent number texts for the effect: value texts and shape texts
// are data (saved, pasted, compared), so '.' is always the decimal point.

#include <cstddef>

#include "numbertext/NumberText.h"

namespace vl_effect {

/// Appends v with `decimals` fixed decimals ("%.*f") at out[pos]; returns the new
/// position. Writes nothing past out[size - 1] and always terminates.
inline std::size_t appendFixed(char* out, std::size_t size, std::size_t pos, double v, int decimals) {
    return appendFixedNumberText(out, size, pos, v, decimals);
}

/// Appends a plain text at out[pos]; returns the new position (bounded, terminated).
inline std::size_t appendText(char* out, std::size_t size, std::size_t pos, const char* text) {
    while (*text && pos + 1 < size) out[pos++] = *text++;
    if (pos < size) out[pos] = '\0';
    return pos;
}

}  // namespace vl_effect
