// Helpers for the state tests: a minimal effect over PlugBaseJSON, a scratch
// VIBROLUNE_HOME, and chunk makers.
#pragma once

#include <stdlib.h>
#include <zlib.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "effect/ParameterTable.h"
#include "framework/PlugBaseJSON.h"
#include "support/FakeHost.h"

/// PlugBaseJSON with empty processing, counting DSP updates and idle ticks.
class StateEffect : public PlugBaseJSON {
 public:
  StateEffect() : PlugBaseJSON(FakeHost::callback, parameterTable) { loadParameterNames(); }

  void processBlock(float**, float**, VstInt32, double) override {}
  void processBlockDouble(double**, double**, VstInt32, double) override {}
  bool getProductString(char* text) override {
    std::strcpy(text, "Vibrolune");
    return true;
  }
  void updateDSP(bool all) override { ++(all ? fullUpdates : singleUpdates); }
  void idleTick() override {
    ++ticks;
    if (tickLog) tickLog->push_back(this);
  }

  int fullUpdates = 0;
  int singleUpdates = 0;
  int ticks = 0;
  std::vector<StateEffect*>* tickLog = nullptr;
};

/// A fresh VIBROLUNE_HOME for the life of the object.
class TempHome {
 public:
  TempHome() {
    char pattern[] = "/tmp/vl_state_XXXXXX";
    path = mkdtemp(pattern);
    if (const char* old = std::getenv("VIBROLUNE_HOME")) previous = old;
    setenv("VIBROLUNE_HOME", path.c_str(), 1);
  }
  ~TempHome() {
    if (previous.empty())
      unsetenv("VIBROLUNE_HOME");
    else
      setenv("VIBROLUNE_HOME", previous.c_str(), 1);
    std::filesystem::remove_all(path);
  }
  std::string path;
  std::string previous;  ///< the home before, given back afterwards
};

using Bytes = std::vector<unsigned char>;

/// `text` and its NUL, packed as a chunk ("ZIP " and one zlib stream).
inline Bytes packedChunk(const std::string& text) {
  uLongf size = compressBound(text.size() + 1);
  Bytes out(4 + size);
  std::memcpy(out.data(), "ZIP ", 4);
  compress2(out.data() + 4, &size, reinterpret_cast<const Bytef*>(text.c_str()), text.size() + 1, 9);
  out.resize(4 + size);
  return out;
}

/// `text` and its NUL as a plain chunk.
inline Bytes plainChunk(const std::string& text) {
  return Bytes(text.c_str(), text.c_str() + text.size() + 1);
}

/// The JSON text inside a chunk, or "<refused>".
inline std::string chunkText(const void* data, VstInt32 size) {
  char* text = static_cast<char*>(const_cast<void*>(data));
  bool made = false;
  if (!unpackChunk(&text, size, &made)) return "<refused>";
  std::string out(text);
  if (made) free(text);
  return out;
}
