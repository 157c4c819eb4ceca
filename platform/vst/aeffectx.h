// Stand-in for the VST 2.4 extension records: time information, events, pin
// properties, speaker arrangements, plug-in categories and key codes. Leaves
// out SMPTE, MIDI clock, SysEx events and the records this system never uses.
#pragma once

#include "aeffect.h"

/// Bits of VstTimeInfo::flags, and of the request mask of audioMasterGetTime.
enum VstTimeInfoFlags {
  kVstTransportPlaying = 1 << 1,
  kVstTransportCycleActive = 1 << 2,
  kVstPpqPosValid = 1 << 9,
  kVstTempoValid = 1 << 10,
  kVstBarsValid = 1 << 11,
  kVstCyclePosValid = 1 << 12,
  kVstTimeSigValid = 1 << 13,
};

/// The host's transport as the effect sees it; a field is meaningful only
/// when its flag is set.
struct VstTimeInfo {
  double samplePos = 0;      ///< current position in samples
  double sampleRate = 0;     ///< host sample rate
  double ppqPos = 0;         ///< position in quarter notes
  double tempo = 0;          ///< beats per minute
  double barStartPos = 0;    ///< position of the last bar start, in quarter notes
  double cycleStartPos = 0;  ///< loop start, in quarter notes
  double cycleEndPos = 0;    ///< loop end, in quarter notes
  VstInt32 timeSigNumerator = 0;
  VstInt32 timeSigDenominator = 0;
  VstInt32 flags = 0;        ///< VstTimeInfoFlags
};

enum VstEventTypes {
  kVstMidiType = 1,
};

/// Common head of every event.
struct VstEvent {
  VstInt32 type = 0;         ///< VstEventTypes
  VstInt32 byteSize = 0;
  VstInt32 deltaFrames = 0;  ///< sample offset in the block
  VstInt32 flags = 0;
  char data[16] = {};
};

/// A short MIDI message.
struct VstMidiEvent {
  VstInt32 type = kVstMidiType;
  VstInt32 byteSize = sizeof(VstMidiEvent);
  VstInt32 deltaFrames = 0;
  VstInt32 flags = 0;
  unsigned char midiData[4] = {};  ///< status byte and up to two data bytes
};

/// A batch of events handed to AudioEffectX::processEvents. Hosts of this
/// system deliver one event per batch; the array holds up to two.
struct VstEvents {
  VstInt32 numEvents = 0;
  VstIntPtr reserved = 0;
  VstEvent* events[2] = {};
};

enum VstPinPropertiesFlags {
  kVstPinIsActive = 1 << 0,
  kVstPinIsStereo = 1 << 1,
  kVstPinUseSpeaker = 1 << 2,
};

/// Speaker arrangement types of a pin.
enum VstSpeakerArrangementType {
  kSpeakerArrMono = 0,
  kSpeakerArrStereo = 1,
  kSpeakerArr30Music = 7,
  kSpeakerArr40Music = 11,
};

enum { kVstMaxLabelLen = 64, kVstMaxShortLabelLen = 8 };

/// Description of one input or output pin.
struct VstPinProperties {
  char label[kVstMaxLabelLen] = {};
  VstInt32 flags = 0;            ///< VstPinPropertiesFlags
  VstInt32 arrangementType = 0;  ///< VstSpeakerArrangementType
  char shortLabel[kVstMaxShortLabelLen] = {};
};

enum VstPlugCategory {
  kPlugCategUnknown = 0,
  kPlugCategEffect = 1,
};

/// A key event handed to an editor.
struct VstKeyCode {
  VstInt32 character = 0;     ///< ASCII character, or 0
  unsigned char virt = 0;     ///< virtual key code, or 0
  unsigned char modifiers = 0;
};
