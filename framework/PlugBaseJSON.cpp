/*
 * Turns the stored programs and A/B slots into the state chunk and back. Saving builds a JSON
 * tree, prints it and deflates the text behind a tag, falling back to the plain text when packing
 * fails. Loading unpacks and parses the chunk, fills the stored values, then applies the current
 * program so that they become live. Both directions share two helpers that key parameter values by
 * name. chunkText owns the block last handed to the host, which stays valid only until the next
 * getChunk or resume.
 */
#include "framework/PlugBaseJSON.h"

#include <zlib.h>

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr std::size_t kPieceBytes = 8192;  // zlib input pieces, scratch size, growth step

// Copies a name of at most 23 characters into a program's name field.
void copyProgramName(char* to, const char* from) {
  // Stops at 23 characters, leaving the 24th byte for the NUL: a 30-character name gives n = 23.
  std::size_t n = 0;
  while (n + 1 < sizeof(ProgramSlot::name) && from[n]) ++n;
  std::memcpy(to, from, n);
  to[n] = 0;
}

}  // namespace

// --- PlugBaseJSON ---------------------------------------------------------------

PlugBaseJSON::PlugBaseJSON(audioMasterCallback hostCallback, ParameterInfo* table)
    : PlugBase(hostCallback, table) {
  // Makes the host save and restore state through getChunk and setChunk instead of parameter by
  // parameter.
  programsAreChunks(true);
}

PlugBaseJSON::~PlugBaseJSON() { std::free(chunkText); }

void PlugBaseJSON::resume() {
  std::free(chunkText);
  // Cleared so that the next getChunk or the destructor does not free the same block again.
  chunkText = nullptr;
  PlugBase::resume();
}

VstInt32 PlugBaseJSON::getChunk(void** data, bool isPreset) {
  JSONItem* tree = buildStateJSON(isPreset);
  std::free(chunkText);
  chunkText = nullptr;
  // The printed text is later released with std::free, so jsonPrint must return malloc memory.
  char* text = jsonPrint(tree);
  jsonDelete(tree);
  *data = text;
  if (!text) return 0;  // memory ran out
  chunkText = reinterpret_cast<unsigned char*>(text);
  const std::size_t n = std::strlen(text) + 1;  // the NUL belongs to the chunk

  z_stream zs;
  // Zeroed allocator fields make zlib use its default allocators.
  std::memset(&zs, 0, sizeof zs);
  // Without a compressor the plain text is the chunk; unpackChunk accepts it because it lacks the
  // tag and carries its NUL.
  if (deflateInit2(&zs, 9, Z_DEFLATED, 15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
    return static_cast<VstInt32>(n);
  // Length starts behind the tag, so the packed bytes are appended after it.
  std::size_t capacity = kPieceBytes, length = sizeof kPackedChunkTag;
  unsigned char* out = static_cast<unsigned char*>(std::malloc(capacity));
  if (!out) {
    deflateEnd(&zs);
    return static_cast<VstInt32>(n);
  }
  std::memcpy(out, kPackedChunkTag, sizeof kPackedChunkTag);

  unsigned char scratch[kPieceBytes];
  bool failed = false;
  std::size_t fed = 0;
  while (fed < n && !failed) {
    const std::size_t piece = n - fed < kPieceBytes ? n - fed : kPieceBytes;
    // Only the last piece finishes the stream: 20000 bytes go in as 8192, 8192 and 3616, the third
    // with Z_FINISH.
    const bool last = fed + piece == n;
    zs.next_in = reinterpret_cast<Bytef*>(text + fed);
    zs.avail_in = static_cast<uInt>(piece);
    fed += piece;
    // A full scratch buffer may mean more output is pending, so deflate runs again until it leaves
    // room; only then is the piece used up and next_in free to move on. A repeat call with nothing
    // left yields 0 bytes, which is no failure.
    do {
      zs.next_out = scratch;
      zs.avail_out = sizeof scratch;
      if (deflate(&zs, last ? Z_FINISH : Z_NO_FLUSH) == Z_STREAM_ERROR) {
        failed = true;
        break;
      }
      const std::size_t produced = sizeof scratch - zs.avail_out;
      // With 8000 bytes held and 500 produced, 8500 exceeds 8192 and the buffer grows to 16384.
      if (length + produced > capacity) {
        std::size_t grown = capacity;
        while (grown < length + produced) grown += kPieceBytes;
        // Kept apart from out, because a failed realloc leaves the old block allocated and it must
        // still be freed below.
        unsigned char* bigger = static_cast<unsigned char*>(std::realloc(out, grown));
        if (!bigger) {
          failed = true;
          break;
        }
        out = bigger;
        capacity = grown;
      }
      std::memcpy(out + length, scratch, produced);
      length += produced;
    } while (zs.avail_out == 0);
  }
  deflateEnd(&zs);
  // *data and chunkText still refer to the printed text here, so it can be returned unpacked.
  if (failed) {
    std::free(out);
    std::fputs("bailing!\n", stderr);
    return static_cast<VstInt32>(n);
  }
  // chunkText points to this same text until the next line replaces it.
  std::free(text);
  chunkText = out;
  *data = out;
  return static_cast<VstInt32>(length);
}

VstInt32 PlugBaseJSON::setChunk(void* data, VstInt32 byteSize, bool isPreset) {
  char* text = static_cast<char*>(data);
  bool made = false;
  // Redirects text to a new heap buffer and sets made, or to a static one with made false, which
  // must not be freed. The host's own block is never freed here.
  unpackChunk(&text, byteSize, &made);
  JSONItem* tree = applyStateJSON(text, isPreset);  // a refused chunk is empty text
  updateDSP(true);
  const bool read = tree != nullptr;
  jsonDelete(tree);
  if (made) std::free(text);
  return read ? 1 : 0;
}

JSONItem* PlugBaseJSON::buildStateJSON(bool isPreset) {
  JSONItem* root = jsonCreateObject();
  if (!root) return nullptr;
  // A preset carries its parameters and name directly in the root; a bank nests one such object
  // per program in "presets".
  if (isPreset) {
    writeProgramJSON(root, curProgram);
    jsonAddItemToObject(root, "name", jsonCreateString(programs[curProgram].name));
    return root;
  }
  JSONItem* presets = jsonCreateArray();
  jsonAddItemToObject(root, "presets", presets);
  // Array position is the program number: the reader pairs elements by order, not by name.
  for (VstInt32 j = 0; presets && j < kNumPrograms; ++j) {
    JSONItem* program = jsonCreateObject();
    jsonAddItemToArray(presets, program);
    if (!program) continue;
    writeProgramJSON(program, j);
    jsonAddItemToObject(program, "name", jsonCreateString(programs[j].name));
  }
  JSONItem* ab = jsonCreateArray();
  jsonAddItemToObject(root, "ab", ab);
  for (VstInt32 j = 0; ab && j < numABSlots; ++j) {
    JSONItem* slot = jsonCreateObject();
    jsonAddItemToArray(ab, slot);
    if (slot) writeABSlotJSON(slot, j);
  }
  return root;
}

JSONItem* PlugBaseJSON::applyStateJSON(const char* text, bool isPreset) {
  JSONItem* root = jsonParse(text);
  // Leaving before the first write keeps programs, slots and applyingFlag untouched when the text
  // does not parse.
  if (!root) return nullptr;
  willApplyJSON(root);

  if (isPreset) {
    const JSONItem* name = jsonGetObjectItem(root, "name");
    if (name && name->type == kJSONString) setProgramName(name->stringValue);
    readProgramJSON(root, curProgram);
    // readProgramJSON fills only the stored program; this carries its values into the live
    // parameters.
    setProgram(curProgram);
    return root;
  }

  applyingFlag = true;
  if (JSONItem* presets = jsonGetObjectItem(root, "presets")) {
    VstInt32 n = jsonGetArraySize(presets);
    // A longer array is cut to the programs that exist; a shorter one leaves the remaining
    // programs as they were.
    if (n > kNumPrograms) n = kNumPrograms;
    JSONItem* element = presets->child;
    for (VstInt32 j = 0; j < n; ++j, element = element->next) {
      const JSONItem* name = jsonGetObjectItem(element, "name");
      if (name && name->type == kJSONString) copyProgramName(programs[j].name, name->stringValue);
      readProgramJSON(element, j);
    }
    // Must come before the slots are read: applying a program sets parameters, and each change is
    // also written into the current A/B slot, which would overwrite a slot already loaded.
    setProgram(curProgram);
  }
  if (JSONItem* ab = jsonGetObjectItem(root, "AB")) {
    VstInt32 n = jsonGetArraySize(ab);
    if (n > numABSlots) n = numABSlots;
    JSONItem* element = ab->child;
    for (VstInt32 j = 0; j < n; ++j, element = element->next) readABSlotJSON(element, j);
  } else {
    // Without stored slots, each slot takes the live values, so none keeps settings from the state
    // before.
    for (ProgramSlot& slot : abSlots)
      for (VstInt32 i = 0; i < kNumParams; ++i) slot.values[i] = parameters[i].value;
  }
  applyingFlag = false;
  return root;
}

void PlugBaseJSON::writeProgramJSON(JSONItem* object, VstInt32 program) {
  if (isProgramIndex(program)) writeParameterMembers(object, programs[program].values, kNumParams);
}

void PlugBaseJSON::writeABSlotJSON(JSONItem* object, VstInt32 slot) {
  if (slot >= 0 && slot < numABSlots) writeParameterMembers(object, abSlots[slot].values, kNumParams);
}

void PlugBaseJSON::readProgramJSON(JSONItem* object, VstInt32 program) {
  if (isProgramIndex(program)) readParameterMembers(object, programs[program].values, kNumParams);
}

void PlugBaseJSON::readABSlotJSON(JSONItem* object, VstInt32 slot) {
  if (slot >= 0 && slot < numABSlots) readParameterMembers(object, abSlots[slot].values, kNumParams);
}

void PlugBaseJSON::willApplyJSON(JSONItem*) {}

// The negated comparison also catches NaN, which fails every ordering test. Thus 1e39 and NaN both
// give infinity and keep the old value, while 0.5 is simply narrowed.
float PlugBaseJSON::convertLoadedValue(VstInt32, double number) {
  // Narrowing a double outside the float range is undefined: such a number
  // answers an infinity, which the caller takes as "keep the old value".
  if (!(std::fabs(number) <= FLT_MAX)) return HUGE_VALF;
  return static_cast<float>(number);
}

void PlugBaseJSON::writeParameterMembers(JSONItem* object, const float* values, VstInt32 count) {
  JSONItem* members = jsonCreateObject();
  for (VstInt32 i = 0; members && i < count; ++i) {
    // Parameters without a name are skipped here and in readParameterMembers. Since names are the
    // keys, renaming one makes its value in older chunks go unfound.
    if (const char* name = parameterNameOf(i))
      jsonAddItemToObject(members, name, jsonCreateNumber(values[i]));
  }
  jsonAddItemToObject(object, "parameters", members);
}

void PlugBaseJSON::readParameterMembers(const JSONItem* object, float* values, VstInt32 count) {
  const JSONItem* members = jsonGetObjectItem(object, "parameters");
  if (!members) return;
  for (VstInt32 i = 0; i < count; ++i) {
    const char* name = parameterNameOf(i);
    const JSONItem* member = name ? jsonGetObjectItem(members, name) : nullptr;
    if (!member) continue;
    // Wrong type differs from absence: a string "0.7" loads as 0, whereas a missing member was
    // skipped above.
    const double number = member->type == kJSONNumber ? member->numberValue : 0.0;
    // A number beyond the float range would load as an infinity.
    const float value = convertLoadedValue(i, number);
    if (std::isfinite(value)) values[i] = value;
  }
}
