// A fake VST host for tests: records every request an effect sends, answers
// the vendor text and the time information from settable fields, and counts
// I/O changes. Give `FakeHost::callback` to the effect's constructor while a
// FakeHost lives; the most recently constructed one answers.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "aeffectx.h"

class FakeHost {
 public:
  struct Request {
    VstInt32 opcode;
    VstInt32 index;
    VstIntPtr value;
    float opt;
  };

  FakeHost() : previous(current()) { current() = this; }
  ~FakeHost() { current() = previous; }
  FakeHost(const FakeHost&) = delete;
  FakeHost& operator=(const FakeHost&) = delete;

  /// The host callback to hand to an effect.
  static VstIntPtr callback(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value,
                            void* ptr, float opt) {
    FakeHost* host = current();
    return host ? host->answer(opcode, index, value, ptr, opt) : 0;
  }

  // --- What the host answers ---------------------------------------------
  std::string vendor;         ///< vendor text; empty answers nothing (0)
  VstTimeInfo timeInfo;       ///< answered to audioMasterGetTime while giveTime
  bool giveTime = true;
  VstIntPtr editAnswer = 1;   ///< answer to audioMasterBeginEdit/EndEdit

  // --- What the host saw -------------------------------------------------
  std::vector<Request> requests;  ///< every request, in order
  int ioChangedCount = 0;
  VstInt32 lastTimeMask = -1;     ///< value of the last audioMasterGetTime

  /// The requests with `opcode`, in order.
  std::vector<Request> requestsOf(VstInt32 opcode) const {
    std::vector<Request> out;
    for (const Request& r : requests)
      if (r.opcode == opcode) out.push_back(r);
    return out;
  }
  /// Requests about edits and automation only, as (opcode, index, opt).
  std::vector<Request> gestureTrace() const {
    std::vector<Request> out;
    for (const Request& r : requests)
      if (r.opcode == audioMasterAutomate || r.opcode == audioMasterBeginEdit ||
          r.opcode == audioMasterEndEdit)
        out.push_back(r);
    return out;
  }
  void clear() {
    requests.clear();
    ioChangedCount = 0;
  }

 private:
  static FakeHost*& current() {
    static FakeHost* host = nullptr;
    return host;
  }

  VstIntPtr answer(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt) {
    requests.push_back({opcode, index, value, opt});
    switch (opcode) {
      case audioMasterGetVendorString:
        if (vendor.empty() || !ptr) return 0;
        std::strncpy(static_cast<char*>(ptr), vendor.c_str(), 63);
        static_cast<char*>(ptr)[63] = 0;
        return 1;
      case audioMasterGetTime:
        lastTimeMask = static_cast<VstInt32>(value);
        return giveTime ? reinterpret_cast<VstIntPtr>(&timeInfo) : 0;
      case audioMasterIOChanged:
        ++ioChangedCount;
        return 1;
      case audioMasterBeginEdit:
      case audioMasterEndEdit:
        return editAnswer;
      default:
        return 0;
    }
  }

  FakeHost* previous;
};
