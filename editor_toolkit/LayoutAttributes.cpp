/*
 * Looks up attributes in a flat list of strings and turns their text into integers, bit patterns
 * and booleans. The lookup returns a pointer into the caller's list, so the text lives no longer
 * than that list. Its result may go straight to the readers, which turn null into zero or false.
 * Both number readers share one digit loop that saturates, and apply the sign themselves.
 */
#include "editor_toolkit/LayoutAttributes.h"

#include <climits>

namespace {

char lowerAscii(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool equalNoCase(const char* a, const char* b)
{
    for (; *a && *b; ++a, ++b)
        if (lowerAscii(*a) != lowerAscii(*b))
            return false;
    // Equal only if both strings ended together, so "tag" does not match "tags".
    return *a == *b;
}

bool isEmpty(const char* text)
{
    // Null is not empty: it marks a missing string, not an empty value.
    return text && text[0] == 0;
}

// White space as the C locale's isspace knows it, whatever the process locale.
bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

int digitValue(char c, int base)
{
    int d = 99;
    if (c >= '0' && c <= '9')
        d = c - '0';
    else if (c >= 'a' && c <= 'f')
        d = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F')
        d = c - 'A' + 10;
    return d < base ? d : -1;
}

// Sign and magnitude of a number as the scanf conversions read it; the
// magnitude saturates at `limit`.
bool readMagnitude(const char* p, int base, unsigned long long limit, bool& negative,
                   unsigned long long& magnitude)
{
    negative = false;
    magnitude = 0;
    if (!p)
        return false;
    while (isSpace(*p))
        ++p;
    if (*p == '+' || *p == '-')
        negative = *p++ == '-';
    // The prefix is skipped only before a hex digit; "0xg" therefore reads as the digit 0 and
    // stops at the x.
    if (base == 16 && p[0] == '0' && (p[1] == 'x' || p[1] == 'X') && digitValue(p[2], 16) >= 0)
        p += 2;
    bool any = false;
    for (int d; (d = digitValue(*p, base)) >= 0; ++p) {
        any = true;
        magnitude = magnitude * base + d;
        // Capping after each digit keeps the product far inside 64 bits, however long the number
        // is.
        if (magnitude > limit)
            magnitude = limit;
    }
    return any;
}

}  // namespace

const char* findLayoutAttribute(char** attributes, const char* name)
{
    if (!attributes || !name)
        return nullptr;
    for (char** pair = attributes; pair[0]; pair += 2) {
        // pair[2] is tested first because a null there ends the list, and pair[3] must not be read
        // then. For tag=kGUIPanel the list holds "tag", "", "kGUIPanel", "".
        const bool nextIsUnquotedValue = pair[2] && isEmpty(pair[3]);
        if (equalNoCase(pair[0], name)) {
            if (isEmpty(pair[1]) && nextIsUnquotedValue)
                return pair[2];
            return pair[1];
        }
        // An unquoted value is stepped over with its owner, so a value that
        // reads like an attribute name is never taken for that attribute.
        if (isEmpty(pair[1]) && nextIsUnquotedValue)
            pair += 2;
    }
    return nullptr;
}

int32_t readLayoutInt(const char* value)
{
    bool negative = false;
    unsigned long long magnitude = 0;
    if (!readMagnitude(value, 10, static_cast<unsigned long long>(INT32_MAX) + 1, negative, magnitude))
        return 0;
    // The limit is one above INT32_MAX so that -2147483648 can be told apart; it is returned
    // directly, since its magnitude does not fit an int32_t.
    if (negative)
        return magnitude > static_cast<unsigned long long>(INT32_MAX)
                   ? INT32_MIN
                   : -static_cast<int32_t>(magnitude);
    return magnitude > static_cast<unsigned long long>(INT32_MAX) ? INT32_MAX
                                                                   : static_cast<int32_t>(magnitude);
}

int32_t readLayoutHex(const char* value)
{
    bool negative = false;
    unsigned long long magnitude = 0;
    if (!readMagnitude(value, 16, 0xFFFFFFFFull, negative, magnitude))
        return 0;
    uint32_t bits = static_cast<uint32_t>(magnitude);
    // Unsigned negation wraps, so "-1" gives 0xFFFFFFFF.
    if (negative)
        bits = 0u - bits;
    return static_cast<int32_t>(bits);
}

bool readLayoutBool(const char* value)
{
    if (!value)
        return false;
    if (equalNoCase(value, "true"))
        return true;
    if (equalNoCase(value, "false"))
        return false;
    // "2" and "-1" are true, while "yes" has no digit and so is false.
    return readLayoutInt(value) != 0;
}
