// Stand-in for the VST 2.4 editor base class and its rectangle. Leaves out
// everything a window toolkit adds on top (the GUI editor base lives with the
// toolkit stand-in).
#pragma once

#include "aeffectx.h"

class AudioEffect;

/// Editor rectangle, in pixels.
struct ERect {
  VstInt16 top = 0;
  VstInt16 left = 0;
  VstInt16 bottom = 0;
  VstInt16 right = 0;
};

/// Base of an effect's editor. The effect owns its editor and deletes it with
/// itself; the host opens and closes it around its own window. All calls come
/// from the host's user-interface thread.
class AEffEditor {
 public:
  explicit AEffEditor(AudioEffect* effect = nullptr) : effect(effect) {}
  virtual ~AEffEditor() = default;

  /// Hands out the editor's rectangle; false when it has none.
  virtual bool getRect(ERect** rect) {
    *rect = nullptr;
    return false;
  }
  /// Opens the editor in the host window `ptr`.
  virtual bool open(void* ptr) {
    systemWindow = ptr;
    return false;
  }
  virtual void close() { systemWindow = nullptr; }
  virtual bool isOpen() { return systemWindow != nullptr; }
  /// Called from the host's idle.
  virtual void idle() {}
  virtual bool onKeyDown(VstKeyCode& keyCode) { return false; }
  virtual bool onKeyUp(VstKeyCode& keyCode) { return false; }
  /// Mouse-wheel distance forwarded by the host; true when handled.
  virtual bool onWheel(float distance) { return false; }
  virtual bool setKnobMode(VstInt32 val) { return false; }

  AudioEffect* getEffect() const { return effect; }

 protected:
  AudioEffect* effect;
  void* systemWindow = nullptr;
};
