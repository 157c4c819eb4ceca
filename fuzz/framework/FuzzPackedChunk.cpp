// Any byte sequence given to an effect as a bank chunk and as a preset chunk:
// it must not crash, leak or overrun, and the state must still write a chunk
// that reads back.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "effect/ParameterTable.h"
#include "framework/PlugBaseJSON.h"

namespace {

class FuzzEffect : public PlugBaseJSON {
 public:
  FuzzEffect() : PlugBaseJSON(nullptr, parameterTable) {}
  void processBlock(float**, float**, VstInt32, double) override {}
  void processBlockDouble(double**, double**, VstInt32, double) override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  loadParameterNames();
  // The effect reads exactly `size` bytes: give it a buffer of that size.
  std::vector<uint8_t> bytes(data, data + size);
  for (bool isPreset : {false, true}) {
    FuzzEffect effect;
    effect.setChunk(bytes.empty() ? nullptr : bytes.data(), static_cast<VstInt32>(bytes.size()), isPreset);
    void* chunk = nullptr;
    const VstInt32 n = effect.getChunk(&chunk, isPreset);
    char* text = static_cast<char*>(chunk);
    bool made = false;
    if (!unpackChunk(&text, n, &made)) std::abort();
    JSONItem* tree = jsonParse(text);
    if (!tree) std::abort();
    jsonDelete(tree);
    if (made) std::free(text);
  }
  return 0;
}
