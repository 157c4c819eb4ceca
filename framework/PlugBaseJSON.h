// The effect's whole state as one byte block, the state chunk: a JSON tree
// of all programs and A/B slots (a bank) or of the current program (a
// preset), printed formatted and packed with zlib behind the tag "ZIP ".
// Host projects, bank files (.vlb) and preset files (.vli) hold exactly these
// bytes; readers take the packed form and the plain JSON text alike.
#pragma once

#include <cstddef>

#include "framework/JSON.h"
#include "framework/PlugBase.h"
#include "framework/StateChunk.h"

/// Effect base with the state chunk. Chunks are read and written on the
/// calling thread (host or editor) without a lock; applying a bank writes the
/// parameters the audio thread reads.
class PlugBaseJSON : public PlugBase {
 public:
  PlugBaseJSON(audioMasterCallback hostCallback, ParameterInfo* table);
  ~PlugBaseJSON() override;

  /// Frees the kept chunk, then the base's resume.
  void resume() override;
  /// Builds, prints and packs the bank (or, with `isPreset`, the current
  /// program) and sets *data to the block, which the effect owns until the
  /// next getChunk, resume or its destruction. Returns its byte count.
  VstInt32 getChunk(void** data, bool isPreset) override;
  /// Applies a state chunk; a chunk that is refused or does not parse changes
  /// nothing. A full DSP update runs either way. Answers 1 when the state was
  /// read, 0 when it was refused, so that a host learns of the refusal.
  VstInt32 setChunk(void* data, VstInt32 byteSize, bool isPreset) override;

  // --- Hooks the effect overrides ---------------------------------------------
  /// A new tree of the bank or of the current program, owned by the caller.
  virtual JSONItem* buildStateJSON(bool isPreset);
  /// Parses `text` and applies it as a bank or a preset; returns the tree
  /// (owned by the caller), or null when the text does not parse.
  virtual JSONItem* applyStateJSON(const char* text, bool isPreset);
  /// Adds the members of program `program` to `object` ("parameters").
  virtual void writeProgramJSON(JSONItem* object, VstInt32 program);
  /// Adds the members of A/B slot `slot` to `object` ("parameters").
  virtual void writeABSlotJSON(JSONItem* object, VstInt32 slot);
  /// Takes the values of program `program` from `object` into the stored
  /// program (not the live parameters); missing members keep their values.
  virtual void readProgramJSON(JSONItem* object, VstInt32 program);
  /// The same for A/B slot `slot`.
  virtual void readABSlotJSON(JSONItem* object, VstInt32 slot);
  /// Called right after a successful parse, before anything is applied. Empty here.
  virtual void willApplyJSON(JSONItem* tree);
  /// The loaded number of parameter `index` as stored: narrowed to float.
  virtual float convertLoadedValue(VstInt32 index, double number);

  unsigned char* chunkText = nullptr;  ///< the block of the last getChunk (heap)

 protected:
  /// Adds "parameters" to `object`: parameters 0..count-1 of `values`, keyed
  /// by their enumeration names.
  void writeParameterMembers(JSONItem* object, const float* values, VstInt32 count);
  /// From member "parameters" of `object` (names ignoring case), parameters
  /// 0..count-1 into `values` through convertLoadedValue. A member that is
  /// not a number reads as 0; a value that is not finite after conversion and
  /// a missing member keep the old value. Nothing without "parameters".
  void readParameterMembers(const JSONItem* object, float* values, VstInt32 count);
};
