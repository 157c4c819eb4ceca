// Any byte sequence given to the JSON reader: it must not crash or leak, and
// whatever it reads must print, in both forms, to text that reads again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "framework/JSON.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);  // terminated copy
  JSONItem* tree = jsonParse(text.c_str());
  if (!tree) return 0;
  for (bool formatted : {true, false}) {
    char* printed = jsonPrintValue(tree, 0, formatted);
    if (!printed) std::abort();
    JSONItem* again = jsonParse(printed);
    if (!again || again->type != tree->type) std::abort();
    jsonDelete(again);
    std::free(printed);
  }
  jsonGetObjectItem(tree, "presets");
  jsonGetArrayItem(tree, 3);
  jsonDelete(jsonDetachFirstItem(tree));
  jsonDelete(tree);
  return 0;
}
