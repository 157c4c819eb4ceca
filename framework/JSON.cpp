// JSON parser (recursive descent, one function per kind of value) and printer.
#include "framework/JSON.h"

#include <cfloat>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "numbertext/NumberText.h"

namespace {

// --- Numbers ---------------------------------------------------------------------

// Number texts use '.' whatever locale the host process has chosen.
__attribute__((format(printf, 2, 3))) void appendFormatted(std::string& out, const char* format,
                                                           ...) {
  char buffer[400];  // "%.0f" of the largest double needs 309 digits
  va_list args;
  va_start(args, format);
  const int n = formatNumberTextV(buffer, sizeof buffer, format, args);
  va_end(args);
  if (n > 0) out.append(buffer, static_cast<std::size_t>(n) < sizeof buffer ? n : sizeof buffer - 1);
}

// Truncation toward zero, saturated to the 32-bit range (NaN gives 0).
int32_t truncatedInt(double value) {
  if (!(value == value)) return 0;
  if (value >= 2147483647.0) return INT32_MAX;
  if (value <= -2147483648.0) return INT32_MIN;
  return static_cast<int32_t>(value);
}

// --- Parsing ---------------------------------------------------------------------

const char* jsonParseValue(JSONItem* item, const char* text, int depth);

const char* jsonSkipSpace(const char* text) {
  while (*text && static_cast<unsigned char>(*text) <= 32) ++text;
  return text;
}

// The number C's "%4x" reads at `text`: white space skipped, then at most
// four characters of an optional sign, an optional "0x" or "0X" and
// hexadecimal digits; a "-" negates the value in unsigned arithmetic. Nothing
// read gives 0. The caller moves on by four characters whatever was read.
unsigned readHex4(const char* text) {
  const char* p = text;
  while (*p == ' ' || (*p >= '\t' && *p <= '\r')) ++p;
  int width = 4;
  bool negative = false;
  if (*p == '+' || *p == '-') {
    negative = *p == '-';
    ++p;
    --width;
  }
  if (width >= 2 && p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
    p += 2;  // the prefix's "0" is a digit of value 0
    width -= 2;
  }
  unsigned value = 0;
  for (; width > 0; --width, ++p) {
    const char c = *p;
    unsigned digit;
    if (c >= '0' && c <= '9') digit = c - '0';
    else if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
    else break;
    value = value * 16 + digit;
  }
  return negative ? 0u - value : value;
}

// True when the four characters after `text` exist (none is the terminator).
bool haveFour(const char* text) { return text[0] && text[1] && text[2] && text[3]; }

void appendUtf8(std::string& out, unsigned long code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

// A string after its opening quote into a new heap text; the position after
// the closing quote (or at the end of the text when it is missing).
const char* jsonParseStringText(const char* text, char** result) {
  std::string out;
  const char* p = text;
  while (*p && *p != '"') {
    if (*p != '\\') {
      out += *p++;
      continue;
    }
    ++p;  // the backslash
    if (!*p) break;
    const char c = *p++;
    switch (c) {
      case 'b': out += '\b'; break;
      case 'f': out += '\f'; break;
      case 'n': out += '\n'; break;
      case 'r': out += '\r'; break;
      case 't': out += '\t'; break;
      case 'u': {
        if (!haveFour(p)) {
          p += std::strlen(p);  // an escape cut off by the end ends the string
          break;
        }
        unsigned long code = readHex4(p);
        p += 4;
        if (code == 0 || (code >= 0xDC00 && code <= 0xDFFF)) break;
        if (code >= 0xD800 && code <= 0xDBFF) {
          // A high surrogate counts only with a low one directly after it.
          if (p[0] != '\\' || p[1] != 'u') break;
          if (!haveFour(p + 2)) {
            p += std::strlen(p);
            break;
          }
          const unsigned long low = readHex4(p + 2);
          p += 6;
          if (low < 0xDC00 || low > 0xDFFF) break;
          code = 0x10000 + (((code & 0x3FF) << 10) | (low & 0x3FF));
        }
        appendUtf8(out, code);
        break;
      }
      default: out += c; break;
    }
  }
  if (*p == '"') ++p;
  *result = jsonDuplicateText(out.c_str());
  return *result ? p : nullptr;
}

const char* jsonParseString(JSONItem* item, const char* text) {
  if (*text != '"') return nullptr;
  const char* end = jsonParseStringText(text + 1, &item->stringValue);
  if (end) item->type = kJSONString;
  return end;
}

// The number's syntax: an optional '-', one '0' skipped, an integer part
// only when a digit 1..9 follows, a fraction only when a digit follows the
// '.', an exponent whose digits may be missing. Its value is the decimal
// number that text denotes, correctly rounded (strtod in the C locale), so a
// printed value always reads back to the double it was printed from.
const char* jsonParseNumber(JSONItem* item, const char* text) {
  const char* p = text;
  bool negative = false;
  if (*p == '-') {
    negative = true;
    ++p;
  }
  const char* digits = p;
  if (*p == '0') ++p;
  if (*p >= '1' && *p <= '9') {
    while (*p >= '0' && *p <= '9') ++p;
  }
  if (*p == '.' && p[1] >= '0' && p[1] <= '9') {
    ++p;
    while (*p >= '0' && *p <= '9') ++p;
  }
  const char* mantissaEnd = p;
  const char* exponent = nullptr;
  if (*p == 'e' || *p == 'E') {
    exponent = ++p;
    if (*p == '+' || *p == '-') ++p;
    if (*p >= '0' && *p <= '9') {
      while (*p >= '0' && *p <= '9') ++p;
    } else {
      exponent = nullptr;  // no digits: the exponent counts as 0
    }
  }
  double value = 0.0;
  if (mantissaEnd > digits) {
    // Mantissa and exponent without the parts strtod would read otherwise.
    std::string number(digits, mantissaEnd);
    if (exponent) number.append("e").append(exponent, p);
    value = readNumberText(number.c_str());
  }
  if (negative) value = -value;
  if (!std::isfinite(value)) return nullptr;
  item->numberValue = value;
  item->intValue = truncatedInt(value);
  item->type = kJSONNumber;
  return p;
}

const char* jsonParseArray(JSONItem* item, const char* text, int depth) {
  if (*text != '[') return nullptr;
  if (depth >= kJSONMaxDepth) return nullptr;
  item->type = kJSONArray;
  text = jsonSkipSpace(text + 1);
  if (*text == ']') return text + 1;
  JSONItem* last = nullptr;
  while (true) {
    JSONItem* child = jsonNewItem();
    if (!child) return nullptr;
    if (last) jsonLinkAfter(last, child);
    else item->child = child;
    last = child;
    text = jsonParseValue(child, jsonSkipSpace(text), depth + 1);
    if (!text) return nullptr;
    text = jsonSkipSpace(text);
    if (*text == ']') return text + 1;
    if (*text != ',') return nullptr;
    ++text;
  }
}

const char* jsonParseObject(JSONItem* item, const char* text, int depth) {
  if (*text != '{') return nullptr;
  if (depth >= kJSONMaxDepth) return nullptr;
  item->type = kJSONObject;
  text = jsonSkipSpace(text + 1);
  if (*text == '}') return text + 1;
  JSONItem* last = nullptr;
  while (true) {
    JSONItem* child = jsonNewItem();
    if (!child) return nullptr;
    if (last) jsonLinkAfter(last, child);
    else item->child = child;
    last = child;
    text = jsonSkipSpace(text);
    if (*text != '"') return nullptr;
    text = jsonParseStringText(text + 1, &child->name);
    if (!text) return nullptr;
    text = jsonSkipSpace(text);
    if (*text != ':') return nullptr;
    text = jsonParseValue(child, jsonSkipSpace(text + 1), depth + 1);
    if (!text) return nullptr;
    text = jsonSkipSpace(text);
    if (*text == '}') return text + 1;
    if (*text != ',') return nullptr;
    ++text;
  }
}

// `depth`: number of arrays and objects around the value.
const char* jsonParseValue(JSONItem* item, const char* text, int depth) {
  if (!text) return nullptr;
  if (!std::strncmp(text, "null", 4)) {
    item->type = kJSONNull;
    return text + 4;
  }
  if (!std::strncmp(text, "false", 5)) {
    item->type = kJSONFalse;
    return text + 5;
  }
  if (!std::strncmp(text, "true", 4)) {
    item->type = kJSONTrue;
    item->intValue = 1;
    return text + 4;
  }
  if (*text == '"') return jsonParseString(item, text);
  if (*text == '-' || (*text >= '0' && *text <= '9')) return jsonParseNumber(item, text);
  if (*text == '[') return jsonParseArray(item, text, depth);
  if (*text == '{') return jsonParseObject(item, text, depth);
  return nullptr;
}

// --- Printing --------------------------------------------------------------------

void jsonPrintNumber(std::string& out, const JSONItem* item) {
  const double d = item->numberValue;
  if (!std::isfinite(d)) {
    out += "null";  // JSON has no infinities and no NaN
  } else if (std::fabs(static_cast<double>(item->intValue) - d) <= DBL_EPSILON &&
             d <= 2147483647.0 && d >= -2147483648.0) {
    appendFormatted(out, "%d", item->intValue);
  } else if (std::fabs(std::floor(d) - d) <= DBL_EPSILON) {
    appendFormatted(out, "%.0f", d);
  } else if (std::fabs(d) < 1.0e-6 || std::fabs(d) > 1.0e9) {
    appendFormatted(out, "%e", d);
  } else {
    // "%f" can round a value onto another form's ground: "1.000000" reads
    // back as the integer 1 (printed "1"), "0.000001" as the boundary 1e-6,
    // which a float holds just below it (printed with "%e"). Such a value
    // takes the form its text reads back as, so that a re-save of what was
    // read prints the same text.
    std::string fixed;
    appendFormatted(fixed, "%f", d);
    const double back = readNumberText(fixed.c_str());
    if (std::floor(back) == back)
      appendFormatted(out, "%d", static_cast<int>(back));  // |back| <= 1e9
    else if (std::fabs(back) <= 1.0e-6)
      appendFormatted(out, "%e", d);
    else
      out += fixed;
  }
}

void jsonPrintQuoted(std::string& out, const char* text) {
  out += '"';
  for (const char* p = text ? text : ""; *p; ++p) {
    const unsigned char c = static_cast<unsigned char>(*p);
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 32) appendFormatted(out, "\\u%04x", c);
        else out += static_cast<char>(c);
    }
  }
  out += '"';
}

void jsonPrintString(std::string& out, const JSONItem* item) {
  jsonPrintQuoted(out, item->stringValue);
}

void printValue(std::string& out, const JSONItem* item, int depth, bool formatted);

void jsonPrintArray(std::string& out, const JSONItem* item, int depth, bool formatted) {
  out += '[';
  for (const JSONItem* child = item->child; child; child = child->next) {
    printValue(out, child, depth + 1, formatted);
    if (child->next) out += formatted ? ", " : ",";
  }
  out += ']';
}

void jsonPrintObject(std::string& out, const JSONItem* item, int depth, bool formatted) {
  out += '{';
  if (formatted) out += '\n';
  for (const JSONItem* child = item->child; child; child = child->next) {
    if (formatted) out.append(static_cast<std::size_t>(depth + 1), '\t');
    jsonPrintQuoted(out, child->name);
    out += ':';
    if (formatted) out += '\t';
    printValue(out, child, depth + 1, formatted);
    if (child->next) out += ',';
    if (formatted) out += '\n';
  }
  if (formatted) out.append(static_cast<std::size_t>(depth), '\t');
  out += '}';
}

void printValue(std::string& out, const JSONItem* item, int depth, bool formatted) {
  switch (item->type) {
    case kJSONFalse: out += "false"; break;
    case kJSONTrue: out += "true"; break;
    case kJSONNull: out += "null"; break;
    case kJSONNumber: jsonPrintNumber(out, item); break;
    case kJSONString: jsonPrintString(out, item); break;
    case kJSONArray: jsonPrintArray(out, item, depth, formatted); break;
    case kJSONObject: jsonPrintObject(out, item, depth, formatted); break;
    default: break;
  }
}

JSONItem* newItemOfType(int32_t type) {
  JSONItem* item = jsonNewItem();
  if (item) item->type = type;
  return item;
}

}  // namespace

// --- Public operations -------------------------------------------------------------

JSONItem* jsonParse(const char* text) {
  if (!text) return nullptr;
  JSONItem* root = jsonNewItem();
  if (!root) return nullptr;
  if (!jsonParseValue(root, jsonSkipSpace(text), 0)) {
    jsonDelete(root);
    return nullptr;
  }
  return root;
}

char* jsonPrintValue(const JSONItem* item, int depth, bool formatted) {
  if (!item) return nullptr;
  try {
    std::string out;
    printValue(out, item, depth, formatted);
    return jsonDuplicateText(out.c_str());
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

char* jsonPrint(const JSONItem* item) { return jsonPrintValue(item, 0, true); }

char* jsonPrintCompact(const JSONItem* item) { return jsonPrintValue(item, 0, false); }

JSONItem* jsonNewItem() { return static_cast<JSONItem*>(std::calloc(1, sizeof(JSONItem))); }

JSONItem* jsonCreateObject() { return newItemOfType(kJSONObject); }

JSONItem* jsonCreateArray() { return newItemOfType(kJSONArray); }

JSONItem* jsonCreateString(const char* text) {
  JSONItem* item = newItemOfType(kJSONString);
  if (!item) return nullptr;
  item->stringValue = jsonDuplicateText(text ? text : "");
  if (!item->stringValue) {
    jsonDelete(item);
    return nullptr;
  }
  return item;
}

JSONItem* jsonCreateNumber(double number) {
  JSONItem* item = newItemOfType(kJSONNumber);
  if (!item) return nullptr;
  item->numberValue = number;
  item->intValue = truncatedInt(number);
  return item;
}

void jsonAddItemToArray(JSONItem* array, JSONItem* item) {
  if (!array || !item) return;
  JSONItem* last = array->child;
  if (!last) {
    array->child = item;
    return;
  }
  while (last->next) last = last->next;
  jsonLinkAfter(last, item);
}

void jsonAddItemToObject(JSONItem* object, const char* name, JSONItem* item) {
  if (!object || !item) return;
  std::free(item->name);
  item->name = jsonDuplicateText(name);
  jsonAddItemToArray(object, item);
}

void jsonLinkAfter(JSONItem* previous, JSONItem* item) {
  previous->next = item;
  item->prev = previous;
}

char* jsonDuplicateText(const char* text) {
  if (!text) return nullptr;
  const std::size_t n = std::strlen(text) + 1;
  char* copy = static_cast<char*>(std::malloc(n));
  if (copy) std::memcpy(copy, text, n);
  return copy;
}

JSONItem* jsonGetObjectItem(const JSONItem* object, const char* name) {
  if (!object) return nullptr;
  for (JSONItem* child = object->child; child; child = child->next)
    if (child->name && jsonCompareNoCase(child->name, name) == 0) return child;
  return nullptr;
}

int jsonGetArraySize(const JSONItem* container) {
  int n = 0;
  if (container)
    for (const JSONItem* child = container->child; child; child = child->next) ++n;
  return n;
}

JSONItem* jsonGetArrayItem(const JSONItem* container, int index) {
  if (!container) return nullptr;
  JSONItem* child = container->child;
  while (child && index > 0) {
    child = child->next;
    --index;
  }
  return child;
}

JSONItem* jsonDetachFirstItem(JSONItem* container) {
  if (!container || !container->child) return nullptr;
  JSONItem* first = container->child;
  container->child = first->next;
  if (first->next) first->next->prev = nullptr;
  first->next = nullptr;
  first->prev = nullptr;
  return first;
}

int jsonCompareNoCase(const char* a, const char* b) {
  if (!a) return b ? 1 : 0;
  if (!b) return 1;
  auto lower = [](char c) {
    const unsigned char u = static_cast<unsigned char>(c);
    return (u >= 'A' && u <= 'Z') ? u + ('a' - 'A') : u;
  };
  for (; lower(*a) == lower(*b); ++a, ++b)
    if (!*a) return 0;
  return lower(*a) - lower(*b);
}

void jsonDelete(JSONItem* item) {
  while (item) {
    JSONItem* next = item->next;
    // Siblings in this loop, children by recursion: as deep as the nesting.
    if (item->child) jsonDelete(item->child);
    std::free(item->stringValue);
    std::free(item->name);
    std::free(item);
    item = next;
  }
}
