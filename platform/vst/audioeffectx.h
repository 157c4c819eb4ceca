// Stand-in for the VST 2.4 extended effect base class AudioEffectX. Leaves out
// offline processing, speaker arrangement negotiation, MIDI program names and
// the host queries this system does not make.
#pragma once

#include "audioeffect.h"

/// Effect base with events, edit gestures, pin descriptions, time information
/// and vendor texts.
class AudioEffectX : public AudioEffect {
 public:
  AudioEffectX(audioMasterCallback audioMaster, VstInt32 numPrograms, VstInt32 numParams)
      : AudioEffect(audioMaster, numPrograms, numParams) {}

  /// MIDI and other events for the next block; 1 when they were taken.
  virtual VstInt32 processEvents(VstEvents* events) { return 0; }

  /// Start and end of a user edit gesture on one parameter: tell the host
  /// (audioMasterBeginEdit, audioMasterEndEdit); true when it answered non-zero.
  virtual bool beginEdit(VstInt32 index) { return callHost(audioMasterBeginEdit, index) != 0; }
  virtual bool endEdit(VstInt32 index) { return callHost(audioMasterEndEdit, index) != 0; }

  virtual bool getProgramNameIndexed(VstInt32 category, VstInt32 index, char* text) {
    return false;
  }
  virtual bool getInputProperties(VstInt32 index, VstPinProperties* properties) { return false; }
  virtual bool getOutputProperties(VstInt32 index, VstPinProperties* properties) {
    return false;
  }
  virtual bool setBypass(bool onOff) { return false; }
  virtual bool getVendorString(char* text) { return false; }
  virtual bool getProductString(char* text) { return false; }
  virtual VstInt32 getVendorVersion() { return 0; }
  /// Vendor-defined requests; 0 when not understood.
  virtual VstIntPtr vendorSpecific(VstInt32 lArg, VstIntPtr lArg2, void* ptrArg, float floatArg) {
    return 0;
  }
  /// 1 when the effect can do the named thing, 0 when it does not know, -1 when it cannot.
  virtual VstInt32 canDo(char* text) { return 0; }
  virtual VstPlugCategory getPlugCategory() { return kPlugCategUnknown; }

  /// The host's transport for the fields in `filter` (VstTimeInfoFlags); null
  /// when the host gives none. The record belongs to the host.
  VstTimeInfo* getTimeInfo(VstInt32 filter) {
    return reinterpret_cast<VstTimeInfo*>(callHost(audioMasterGetTime, 0, filter));
  }
  /// Tells the host that the pins or the initial delay changed.
  bool ioChanged() { return callHost(audioMasterIOChanged) != 0; }
  /// Asks the host to send MIDI events (`filter` 1).
  void wantEvents(VstInt32 filter = 1) { callHost(audioMasterWantMidi, 0, filter); }
  /// The host's vendor text into `text` (at least 64 bytes); true when the host answered.
  bool getHostVendorString(char* text) {
    return callHost(audioMasterGetVendorString, 0, 0, text) != 0;
  }
};
