// Stand-in for the VST 2.4 editor base that hosts an editor toolkit frame:
// the editor rectangle, the frame, knob mode, edit gestures and idle. Leaves
// out the platform's own idle pacing and the host's window sizing requests.
// It lives with the toolkit stand-in (target vstgui), which it builds on.
#pragma once

#include "aeffeditor.h"
#include "aeffguitypes.h"
#include "audioeffectx.h"
#include "vstgui.h"

/// Base of an editor drawn with the toolkit. Making one makes it the
/// effect's editor (the effect then owns it) and initialises OLE.
class AEffGUIEditor : public AEffEditor, public VSTGUI::VSTGUIEditorInterface {
 public:
  explicit AEffGUIEditor(AudioEffect* effect);
  ~AEffGUIEditor() override;

  /// A parameter changed in the effect; derived editors show it.
  virtual void setParameter(VstInt32 index, float value) {}
  /// Hands out the editor rectangle (always there).
  bool getRect(ERect** rect) override;
  /// Stores the parent window and answers false; derived editors build
  /// their frame here.
  bool open(void* ptr) override;
  /// The frame's idle, unless the idle work is running already.
  void idle() override;
  /// Draws the part `rect` of the frame (null: all of it) into its back
  /// buffer and shows it on the frame's window.
  virtual void draw(ERect* rect);
  /// To the frame's focus view; true when handled.
  bool onKeyDown(VstKeyCode& keyCode) override;
  bool onKeyUp(VstKeyCode& keyCode) override;
  /// The wheel at the current mouse position with the buttons held.
  bool onWheel(float distance) override;
  /// Module-wide knob mode (VSTGUI::kCircularMode ... kLinearMode).
  bool setKnobMode(VstInt32 val) override;
  long getKnobMode() const override { return knobMode; }

  void doIdleStuff() override;
  /// Edit gestures of parameter `index`, to the effect.
  void beginEdit(long index) override;
  void endEdit(long index) override;

  /// The tick count when the editor was made.
  DWORD getTicksAtConstruction() const { return lLastTicks; }

 protected:
  ERect rect;
  DWORD lLastTicks;
  /// Set while doIdleStuff runs.
  bool inIdleStuff = false;
  static long knobMode;
};
