// Texts of the command line turned into values. Every parser is independent
// of the process locale ("0.5" is one half under a decimal-comma locale too)
// and refuses what it cannot read whole: trailing characters, empty text,
// infinities and NaN, numbers outside the accepted range. Failures throw
// UsageError naming the option.
#pragma once

#include <cstdint>
#include <string>

namespace vltool {

/// A finite decimal number ("-12.5", "1e3"); `what` names it in the message.
double parseNumber(const std::string& text, const std::string& what);
/// A number in minimum..maximum.
double parseNumberIn(const std::string& text, const std::string& what, double minimum, double maximum);
/// A decimal integer in minimum..maximum.
int64_t parseInteger(const std::string& text, const std::string& what, int64_t minimum, int64_t maximum);

/// A time signature "N/D": numerator 1..64, denominator a power of two 1..64.
struct Meter {
    int32_t numerator = 4;
    int32_t denominator = 4;
};
Meter parseMeter(const std::string& text);

/// "NAME=VALUE", split at the first '='; both parts non-empty.
struct Setting {
    std::string name;
    std::string value;
    bool normalized = false; ///< VALUE is a 0..1 control position, not a plain value
};
Setting parseSetting(const std::string& text, bool normalized);

/// A four-character effect type code ("RTMN"), as its 32-bit number.
uint32_t parseTypeCode(const std::string& text);

} // namespace vltool
