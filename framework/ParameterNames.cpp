#include "framework/ParameterNames.h"

#include <cstdlib>
#include <cstring>

void ParameterNameTable::add(const char* name, int32_t number) {
  names.emplace_back(name ? name : "");
  numbers.push_back(number);
}

namespace {

// Reads a decimal integer the way "%d" does: leading white space, an optional
// sign, then digits; no digits gives 0. Saturates instead of overflowing.
int32_t readDecimal(const char* p, const char* end) {
  while (p < end && (*p == ' ' || (*p >= '\t' && *p <= '\r'))) ++p;
  bool negative = false;
  if (p < end && (*p == '+' || *p == '-')) negative = (*p++ == '-');
  int64_t v = 0;
  while (p < end && *p >= '0' && *p <= '9') {
    v = v * 10 + (*p++ - '0');
    if (v > INT32_MAX) v = int64_t(INT32_MAX) + 1;
  }
  v = negative ? -v : v;
  if (v > INT32_MAX) v = INT32_MAX;
  return static_cast<int32_t>(v);
}

}  // namespace

void ParameterNameTable::parseEnumText() {
  const char* p = parameterEnumText;
  int32_t running = 0;
  while (*p) {
    const char* comma = std::strchr(p, ',');
    const char* end = comma ? comma : p + std::strlen(p);
    const char* equals = static_cast<const char*>(std::memchr(p, '=', size_t(end - p)));
    if (equals) {
      running = readDecimal(equals + 1, end);
      end = equals;
    }
    // Skip control characters and blanks (codes 1..32) before the name; the
    // name ends at the next such character.
    while (p < end && static_cast<unsigned char>(*p) <= 32) ++p;
    const char* nameEnd = p;
    while (nameEnd < end && static_cast<unsigned char>(*nameEnd) > 32) ++nameEnd;
    add(std::string(p, nameEnd).c_str(), running);
    ++running;
    if (!comma) break;
    p = comma + 1;
  }
}

int32_t ParameterNameTable::numberOf(const char* name) const {
  if (!name) return -1;
  for (std::size_t i = 0; i < names.size(); ++i)
    if (names[i] == name) return numbers[i];
  return -1;
}

const char* ParameterNameTable::nameOf(int32_t number) const {
  for (std::size_t i = 0; i < numbers.size(); ++i)
    if (numbers[i] == number) return names[i].c_str();
  return nullptr;
}

namespace {

// Created on first use from one thread (the first effect's construction);
// freed by the exit handler registered with it.
ParameterNameTable* sharedNames = nullptr;

void destroySharedNames() {
  delete sharedNames;
  sharedNames = nullptr;
}

}  // namespace

ParameterNameTable* parameterNames() {
  if (!sharedNames) {
    sharedNames = new ParameterNameTable;
    static const bool destroyedAtExit = (std::atexit(destroySharedNames), true);
    (void)destroyedAtExit;
  }
  return sharedNames;
}

void resetParameterNamesForTests() { destroySharedNames(); }

void loadParameterNames() {
  ParameterNameTable* table = parameterNames();
  if (table->size() == 0) table->parseEnumText();
}

int32_t parameterNumberOf(const char* name) { return parameterNames()->numberOf(name); }

const char* parameterNameOf(int32_t number) { return parameterNames()->nameOf(number); }
