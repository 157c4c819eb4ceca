// Any byte sequence given to the JSON reader: it must not crash or leak, every
// number it reads is finite, and whatever it reads prints, formatted and
// compact, to text that settles after one read: the text printed from that
// text's tree reads back to a tree that prints it again. (The first print
// may differ from the second: "%e" keeps seven digits, so 2000000000.5
// prints as "2.000000e+09", which reads back as the integer 2000000000 and
// prints so, as the printer is specified.)
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "framework/JSON.h"

namespace {

void require(bool condition) {
  if (!condition) std::abort();
}

void requireFiniteNumbers(const JSONItem* item) {
  for (; item; item = item->next) {
    if (item->type == kJSONNumber) require(std::isfinite(item->numberValue));
    requireFiniteNumbers(item->child);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);  // terminated copy
  JSONItem* tree = jsonParse(text.c_str());
  if (!tree) return 0;
  requireFiniteNumbers(tree);
  for (bool formatted : {true, false}) {
    char* first = jsonPrintValue(tree, 0, formatted);
    require(first != nullptr);
    JSONItem* once = jsonParse(first);
    require(once != nullptr && once->type == tree->type);
    char* second = jsonPrintValue(once, 0, formatted);
    require(second != nullptr);
    JSONItem* twice = jsonParse(second);
    require(twice != nullptr);
    char* third = jsonPrintValue(twice, 0, formatted);
    require(third != nullptr && std::strcmp(second, third) == 0);
    for (char* text : {first, second, third}) std::free(text);
    jsonDelete(once);
    jsonDelete(twice);
  }
  jsonGetObjectItem(tree, "presets");
  jsonGetArrayItem(tree, 3);
  jsonDelete(jsonDetachFirstItem(tree));
  jsonDelete(tree);
  return 0;
}
