/*
 * Turns option texts into values, throwing UsageError with the offending text or value in the
 * message. The number parsers read the text first and check its range second; parseMeter passes
 * both its halves through parseInteger, so it inherits those refusals. parseSetting only splits,
 * leaving the value as text.
 */
#include "simhost/tool/Values.h"

#include "simhost/tool/ToolError.h"

#include "numbertext/NumberText.h"

#include <cmath>

namespace vltool {

double parseNumber(const std::string& text, const std::string& what)
{
    double value = 0.0;
    if (!readWholeNumberText(text.data(), text.data() + text.size(), value) || !std::isfinite(value))
        throw UsageError(what + " must be a number, not '" + text + "'");
    return value;
}

double parseNumberIn(const std::string& text, const std::string& what, double minimum, double maximum)
{
    const double value = parseNumber(text, what);
    // Both bounds are accepted. NaN would slip through these comparisons, but parseNumber has
    // already refused it.
    if (value < minimum || value > maximum)
        throw UsageError(what + " must lie in " + shortestNumberText(minimum) + ".." + shortestNumberText(maximum) + ", not "
                         + text);
    return value;
}

int64_t parseInteger(const std::string& text, const std::string& what, int64_t minimum, int64_t maximum)
{
    int64_t value = 0;
    if (!readWholeNumberText(text.data(), text.data() + text.size(), value))
        throw UsageError(what + " must be a whole number, not '" + text + "'");
    if (value < minimum || value > maximum)
        throw UsageError(what + " must lie in " + std::to_string(minimum) + ".." + std::to_string(maximum)
                         + ", not " + text);
    return value;
}

Meter parseMeter(const std::string& text)
{
    const size_t slash = text.find('/');
    if (slash == std::string::npos)
        throw UsageError("--meter must be written N/D, such as 4/4, not '" + text + "'");
    Meter m;
    m.numerator = static_cast<int32_t>(parseInteger(text.substr(0, slash), "the meter's numerator", 1, 64));
    // Takes all that follows the first slash, so "3/4/4" hands "4/4" to parseInteger, which
    // refuses it.
    m.denominator = static_cast<int32_t>(parseInteger(text.substr(slash + 1), "the meter's denominator", 1, 64));
    // A power of two has a single bit set: 8 & 7 is 0, while 6 & 5 is 4 and is refused. Zero would
    // pass too, so this relies on the minimum of 1 above.
    if ((m.denominator & (m.denominator - 1)) != 0)
        throw UsageError("the meter's denominator must be a power of two, not " + std::to_string(m.denominator));
    return m;
}

Setting parseSetting(const std::string& text, bool normalized)
{
    const char* option = normalized ? "--set-normalized" : "--set";
    const size_t eq = text.find('=');
    // Later '=' signs stay in the value: "A=B=C" becomes name "A" and value "B=C".
    if (eq == std::string::npos || eq == 0 || eq + 1 == text.size())
        throw UsageError(std::string(option) + " takes NAME=VALUE, not '" + text + "'");
    return Setting{text.substr(0, eq), text.substr(eq + 1), normalized};
}

uint32_t parseTypeCode(const std::string& text)
{
    if (text.size() != 4)
        throw UsageError("--type takes a four-character type code such as RTMN or RTST, not '" + text + "'");
    uint32_t code = 0;
    // The first character ends in the highest byte: "RTMN" gives 0x52544D4E. Without the unsigned
    // cast, a negative char would sign-extend and overwrite the bytes already placed.
    for (char c : text)
        code = (code << 8) | static_cast<unsigned char>(c);
    return code;
}

} // namespace vltool
