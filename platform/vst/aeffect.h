// Stand-in for the VST 2.4 C-level effect record, its basic types, effect
// flags and the opcodes used here. Leaves out the C entry points, the magic
// number and every opcode this system does not send or answer.
#pragma once

#include <cstdint>

typedef int16_t VstInt16;
typedef int32_t VstInt32;
typedef int64_t VstInt64;
typedef intptr_t VstIntPtr;

struct AEffect;

/// The host callback an effect reaches its host through. `opt` carries a
/// float argument (the normalised value of an automation request).
typedef VstIntPtr (*audioMasterCallback)(AEffect* effect, VstInt32 opcode, VstInt32 index,
                                         VstIntPtr value, void* ptr, float opt);

/// Requests an effect sends to its host.
enum AudioMasterOpcodes {
  audioMasterAutomate = 0,          ///< index: parameter, opt: normalised value
  audioMasterWantMidi = 6,          ///< value: 1 to receive MIDI events
  audioMasterGetTime = 7,           ///< value: request mask; returns a VstTimeInfo* or 0
  audioMasterIOChanged = 13,        ///< numbers of pins or the initial delay changed
  audioMasterGetVendorString = 32,  ///< ptr: text of at least 64 bytes, filled by the host
  audioMasterBeginEdit = 43,        ///< index: parameter whose edit gesture starts
  audioMasterEndEdit = 44,          ///< index: parameter whose edit gesture ends
};

/// Requests a host sends to an effect through AudioEffect::dispatcher.
enum AEffectOpcodes {
  effGetParamName = 8,  ///< index: parameter, ptr: text receiving its name
};

/// Capability flags in AEffect::flags.
enum VstAEffectFlags {
  effFlagsHasEditor = 1 << 0,
  effFlagsCanReplacing = 1 << 4,
  effFlagsProgramChunks = 1 << 5,
  effFlagsCanDoubleReplacing = 1 << 12,
};

/// The effect record a host holds for every effect instance.
struct AEffect {
  VstInt32 numPrograms = 0;
  VstInt32 numParams = 0;
  VstInt32 numInputs = 0;
  VstInt32 numOutputs = 0;
  VstInt32 flags = 0;
  VstInt32 initialDelay = 0;  ///< latency in samples, reported by the effect
  VstInt32 uniqueID = 0;      ///< four characters read as a big-endian integer
  VstInt32 version = 0;
  void* object = nullptr;     ///< the AudioEffect that owns this record
  void* user = nullptr;       ///< free for the host's own back pointer
};

/// A four-character code as a big-endian 32-bit integer ('TwVb' style).
constexpr VstInt32 vstFourCC(char a, char b, char c, char d) {
  return static_cast<VstInt32>((static_cast<uint32_t>(static_cast<unsigned char>(a)) << 24) |
                               (static_cast<uint32_t>(static_cast<unsigned char>(b)) << 16) |
                               (static_cast<uint32_t>(static_cast<unsigned char>(c)) << 8) |
                               static_cast<uint32_t>(static_cast<unsigned char>(d)));
}
