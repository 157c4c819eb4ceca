// Stand-in for the VST 2.4 effect base class AudioEffect. Leaves out the C
// entry points, block size, suspend, parameter automation queries and every
// dispatcher request other than the parameter name.
#pragma once

#include "aeffeditor.h"
#include "aeffectx.h"

/// Base of every effect. It owns the AEffect record the host sees, the host
/// callback and the editor. Parameter values cross it as normalised floats.
class AudioEffect {
 public:
  /// `audioMaster` may be null: every host request then answers 0.
  AudioEffect(audioMasterCallback audioMaster, VstInt32 numPrograms, VstInt32 numParams);
  /// Deletes the editor.
  virtual ~AudioEffect();

  AudioEffect(const AudioEffect&) = delete;
  AudioEffect& operator=(const AudioEffect&) = delete;

  /// Host requests by opcode; only effGetParamName is answered, every other
  /// opcode gives 0.
  virtual VstIntPtr dispatcher(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                               float opt);

  // State (host control thread).
  virtual void resume() {}
  virtual void setSampleRate(float sampleRate) { this->sampleRate = sampleRate; }
  float getSampleRate() const { return sampleRate; }

  // Processing (audio thread).
  virtual void processReplacing(float** inputs, float** outputs, VstInt32 sampleFrames) = 0;
  virtual void processDoubleReplacing(double** inputs, double** outputs, VstInt32 sampleFrames) {}
  /// Deprecated accumulating process: adds its output to `outputs`.
  virtual void process(float** inputs, float** outputs, VstInt32 sampleFrames) {}

  // Parameters, normalised 0..1.
  virtual void setParameter(VstInt32 index, float value) {}
  virtual float getParameter(VstInt32 index) { return 0; }
  /// setParameter, then the host's automation request (audioMasterAutomate).
  void setParameterAutomated(VstInt32 index, float value);
  virtual void getParameterLabel(VstInt32 index, char* label) { *label = 0; }
  virtual void getParameterDisplay(VstInt32 index, char* text) { *text = 0; }
  virtual void getParameterName(VstInt32 index, char* text) { *text = 0; }

  // Programs.
  virtual VstInt32 getProgram() { return curProgram; }
  virtual void setProgram(VstInt32 program) { curProgram = program; }
  virtual void setProgramName(char* name) {}
  virtual void getProgramName(char* name) { *name = 0; }

  // Chunks: the effect's whole state as one byte block it keeps owning.
  virtual VstInt32 getChunk(void** data, bool isPreset = false) { return 0; }
  virtual VstInt32 setChunk(void* data, VstInt32 byteSize, bool isPreset = false) { return 0; }

  AEffect* getAeffect() { return &cEffect; }
  AEffEditor* getEditor() { return editor; }
  /// Takes ownership of `newEditor` (the previous editor is not deleted) and
  /// sets or clears effFlagsHasEditor.
  void setEditor(AEffEditor* newEditor);
  audioMasterCallback getAudioMaster() const { return audioMaster; }

  // Setters of the effect record.
  void setUniqueID(VstInt32 id) { cEffect.uniqueID = id; }
  void setNumInputs(VstInt32 inputs) { cEffect.numInputs = inputs; }
  void setNumOutputs(VstInt32 outputs) { cEffect.numOutputs = outputs; }
  void setInitialDelay(VstInt32 delay) { cEffect.initialDelay = delay; }
  void canProcessReplacing(bool state = true) { setFlag(effFlagsCanReplacing, state); }
  void canDoubleReplacing(bool state = true) { setFlag(effFlagsCanDoubleReplacing, state); }
  void programsAreChunks(bool state = true) { setFlag(effFlagsProgramChunks, state); }

 protected:
  /// Sends one request to the host; 0 without a host callback.
  VstIntPtr callHost(VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0,
                     void* ptr = nullptr, float opt = 0) {
    return audioMaster ? audioMaster(&cEffect, opcode, index, value, ptr, opt) : 0;
  }
  void setFlag(VstInt32 flag, bool state) {
    cEffect.flags = state ? (cEffect.flags | flag) : (cEffect.flags & ~flag);
  }

  audioMasterCallback audioMaster;
  AEffEditor* editor = nullptr;
  float sampleRate = 44100.f;  ///< until the host sets one
  VstInt32 curProgram = 0;
  VstInt32 numPrograms;
  VstInt32 numParams;
  AEffect cEffect;
};
