#include "numbertext/NumberText.h"

#include <locale.h>
#include <stdlib.h>

#include <charconv>
#include <cstdio>

namespace {

// glibc hands out its static C locale object here; nothing is allocated.
locale_t cLocale() {
  static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  return c;
}

}  // namespace

int formatNumberTextV(char* out, std::size_t size, const char* format, va_list args) {
  const locale_t previous = uselocale(cLocale());
  const int n = std::vsnprintf(out, size, format, args);
  uselocale(previous);
  return n;
}

int formatNumberText(char* out, std::size_t size, const char* format, ...) {
  va_list args;
  va_start(args, format);
  const int n = formatNumberTextV(out, size, format, args);
  va_end(args);
  return n;
}

double readNumberText(const char* text, char** end) { return strtod_l(text, end, cLocale()); }

float readFloatNumberText(const char* text, char** end) { return strtof_l(text, end, cLocale()); }

std::size_t appendFixedNumberText(char* out, std::size_t size, std::size_t pos, double v, int decimals) {
  if (pos + 1 >= size) return pos;
  // to_chars follows no locale at all and gives the digits "%.*f" gives.
  const std::to_chars_result r = std::to_chars(out + pos, out + size - 1, v, std::chars_format::fixed, decimals);
  if (r.ec != std::errc()) {
    out[pos] = '\0';
    return pos;
  }
  pos = static_cast<std::size_t>(r.ptr - out);
  out[pos] = '\0';
  return pos;
}

void appendFixedNumberText(std::string& text, double v, int decimals) {
  char digits[400];  // the largest double with its decimals
  const std::to_chars_result r = std::to_chars(digits, digits + sizeof digits, v, std::chars_format::fixed, decimals);
  if (r.ec == std::errc()) text.append(digits, r.ptr);
}

std::string shortestNumberText(double v) {
  char digits[32];  // the longest shortest form of a double is 24 characters
  const std::to_chars_result r = std::to_chars(digits, digits + sizeof digits, v);
  return std::string(digits, r.ptr);
}

std::string shortestNumberText(float v) {
  char digits[32];
  const std::to_chars_result r = std::to_chars(digits, digits + sizeof digits, v);
  return std::string(digits, r.ptr);
}

namespace {

// from_chars reads the C form whatever the locale; unlike strtod it takes no
// leading '+', which a user typing a value may well write.
template <typename T>
bool readWhole(const char* first, const char* last, T& value) {
  if (first != last && *first == '+') ++first;
  T read{};
  const std::from_chars_result r = std::from_chars(first, last, read);
  if (first == last || r.ec != std::errc() || r.ptr != last) return false;
  value = read;
  return true;
}

}  // namespace

bool readWholeNumberText(const char* first, const char* last, double& value) {
  return readWhole(first, last, value);
}

bool readWholeNumberText(const char* first, const char* last, int64_t& value) {
  return readWhole(first, last, value);
}
