#pragma once
// Numbers as text, the same in every locale. Number texts that are data
// (state chunks, value texts typed or shown, layout attributes, shape texts)
// always use '.' as the decimal point and no digit grouping, whatever locale
// the host process or the calling thread has chosen: these are the C
// library's conversions, run in the C locale.
//
// Context: any thread, the audio thread included; nothing is allocated after
// the first call (which makes the C locale object once).

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <string>

/// std::snprintf in the C locale.
__attribute__((format(printf, 3, 4))) int formatNumberText(char* out, std::size_t size, const char* format,
                                                           ...);
/// std::vsnprintf in the C locale.
__attribute__((format(printf, 3, 0))) int formatNumberTextV(char* out, std::size_t size, const char* format,
                                                            va_list args);

/// std::strtod in the C locale.
double readNumberText(const char* text, char** end = nullptr);
/// std::strtof in the C locale.
float readFloatNumberText(const char* text, char** end = nullptr);

/// Appends v as "%.*f" writes it (`decimals` fixed decimals) at out[pos] and
/// terminates; answers the new position. When the digits do not fit before
/// out[size - 1] nothing is appended (out[pos] becomes the terminator).
std::size_t appendFixedNumberText(char* out, std::size_t size, std::size_t pos, double v, int decimals);
/// Appends v as "%.*f" writes it to `text`.
void appendFixedNumberText(std::string& text, double v, int decimals);

/// The shortest text that reads back as exactly v ("0.1", "1e+20", "-0"),
/// as std::to_chars writes it; for values that the user reads and types back.
std::string shortestNumberText(double v);
/// The same for a single-precision value: the shortest text that reads back
/// as exactly v through readFloatNumberText.
std::string shortestNumberText(float v);

/// Reads all of [first, last) as one number in the C form, a leading '+'
/// allowed; false, with `value` untouched, when the text is empty, holds
/// anything besides the number, or gives a number out of range.
bool readWholeNumberText(const char* first, const char* last, double& value);
/// The same for a whole number in the range of int64_t.
bool readWholeNumberText(const char* first, const char* last, int64_t& value);
