// The framework's effect base: live parameter table, programs, A/B slots,
// value texts, edit gestures with undo and redo, over the VST 2.4 effect base.
#pragma once

#include <vector>

#include "audioeffectx.h"
#include "framework/ParameterInfo.h"
#include "framework/ParameterNames.h"

struct JSONItem;

/// Whether the editor may hook the mouse wheel: module-wide, initially set.
/// The effect base clears it for hosts that deliver the wheel themselves; the
/// product's editor hands it on to the toolkit's own switch when it is made.
extern bool useWheelHook;

/// Normalised parameter defaults for host wrappers.
class AuWrappableInterface {
 public:
  virtual ~AuWrappableInterface() = default;
  /// The normalised default of parameter `index`; 0 outside the parameter range.
  virtual float getParameterDefault(VstInt32 index) = 0;
};

/// What the effect asks of its editor. The product's editor mixes this in
/// beside its editor base class; the effect finds it behind its AEffEditor
/// pointer and skips every call when there is no editor or it lacks this
/// interface, so effects run and test without any editor.
class iPlugEditor {
 public:
  virtual ~iPlugEditor() = default;
  /// A stored value, for every control with tag `index` (parameters and the
  /// editor's own tags alike).
  virtual void setParameter(VstInt32 index, float value) = 0;
  /// Program `program` was applied.
  virtual void programChanged(VstInt32 program) = 0;
  /// Adds the editor state to the state tree being written.
  virtual void writeEditorState(JSONItem* tree, bool isPreset) = 0;
  /// Takes the editor state from a state tree being applied.
  virtual void readEditorState(JSONItem* tree, bool isPreset) = 0;
  /// The global settings changed.
  virtual void applyGlobalSettings() = 0;
};

/// The sample rates the effect is built for, in Hz. A rate a host sets is
/// limited into this range (the delay rings hold about one second at the
/// rate, so the top of it also bounds their memory); a rate that is not a
/// positive number is refused and the rate set before stays.
constexpr float kLowestSampleRate = 1000.f;
constexpr float kHighestSampleRate = 768000.f;

/// `rate` limited into kLowestSampleRate..kHighestSampleRate; `previous` when
/// `rate` is not a positive number (0, negative, NaN).
float limitedSampleRate(double rate, float previous);

/// One program or A/B slot.
struct ProgramSlot {
  char name[24];             ///< at most 23 characters; "-" marks an empty program
  float values[kNumParams];  ///< normalised values by parameter number

  ProgramSlot();
};

/// The value of one parameter at the start of an edit gesture.
struct UndoRecord {
  VstInt32 index;  ///< parameter number, 0..134
  float value;     ///< normalised value
};

/// Effect base class. Every parameter change lands in the live table, the
/// current program and the current A/B slot, then the DSP settings are
/// recomputed at once (updateDSP) on the calling thread and the editor is told.
/// Takes no lock: setParameter and setProgram come from the host's control
/// thread, the editor and (through a preset sequencer) the audio thread.
class PlugBase : public AudioEffectX, public AuWrappableInterface {
 public:
  /// `hostCallback`: the callback the effect reaches its host through (may be
  /// null). `table`: the effect's static table of kNumParams rows, whose plain
  /// values are the defaults; its normalised values are (re)computed here, and
  /// it must outlive the effect.
  PlugBase(audioMasterCallback hostCallback, ParameterInfo* table);
  ~PlugBase() override;

  // --- VST effect interface ----------------------------------------------
  /// Tells the host the effect wants MIDI, then a full DSP update.
  void resume() override;
  /// Stores the rate limited by limitedSampleRate, then a DSP update.
  void setSampleRate(float sampleRate) override;
  /// Audio thread: processBlock with accumulate 0.
  void processReplacing(float** inputs, float** outputs, VstInt32 sampleFrames) override;
  /// Audio thread: processBlockDouble with accumulate 0.
  void processDoubleReplacing(double** inputs, double** outputs, VstInt32 sampleFrames) override;
  /// Any thread: value into the live table, the current program and A/B slot,
  /// DSP update, then the editor. A non-finite value is ignored.
  void setParameter(VstInt32 index, float value) override;
  float getParameter(VstInt32 index) override;
  /// Applies program `index` (0..63) through setParameterAutomated.
  void setProgram(VstInt32 index) override;
  void setProgramName(char* name) override;
  void getProgramName(char* name) override;
  void getParameterLabel(VstInt32 index, char* label) override;
  /// The current value's text (see displayValue); `text` holds 64 bytes.
  void getParameterDisplay(VstInt32 index, char* text) override;
  /// Names and labels have at most 31 characters.
  void getParameterName(VstInt32 index, char* text) override;
  /// Audio thread: deprecated accumulating process, processBlock with accumulate 1.
  void process(float** inputs, float** outputs, VstInt32 sampleFrames) override;
  /// Editor thread: records the value at the start of a gesture, tells the host.
  bool beginEdit(VstInt32 index) override;
  /// Editor thread: drops the gesture's record when nothing changed, full DSP
  /// update, tells the host.
  bool endEdit(VstInt32 index) override;
  bool getProgramNameIndexed(VstInt32 category, VstInt32 index, char* text) override;
  bool getInputProperties(VstInt32 index, VstPinProperties* properties) override;
  bool getOutputProperties(VstInt32 index, VstPinProperties* properties) override;
  bool getVendorString(char* text) override;
  /// Forwards the host's mouse wheel ('stCA' or 'stCa', 'Whee') to the editor.
  VstIntPtr vendorSpecific(VstInt32 lArg, VstIntPtr lArg2, void* ptrArg, float floatArg) override;
  VstPlugCategory getPlugCategory() override;

  // --- Framework extensions ----------------------------------------------
  virtual void setProgramNameIndexed(const char* name, VstInt32 index);
  virtual float toNormalized(VstInt32 index, float plain);
  virtual float toPlain(VstInt32 index, float normalized);
  virtual float getParameterPlain(VstInt32 index);
  virtual void displayCurrentValue(VstInt32 index, char* text, bool alternate);
  /// The value text of `value` for parameter `index` into `text`, which holds
  /// at least 64 bytes; nothing outside the parameters. The base ignores
  /// `alternate`; the decimal point is '.' in every locale.
  virtual void displayValue(VstInt32 index, float value, char* text, bool alternate);
  /// 0 for a continuous parameter, else the number of host control steps.
  virtual VstInt32 getParameterSteps(VstInt32 index);
  virtual VstInt32 getParameterStepSize(VstInt32 index);
  virtual bool isParameterTwoState(VstInt32 index);
  virtual void recallABSlot(VstInt32 slot);
  virtual void storeABSlot(VstInt32 slot);
  virtual VstInt32 getCurrentABSlot();
  /// Makes `index` the current program without applying it.
  virtual void setCurrentProgramIndex(VstInt32 index);
  virtual void setABSelectorParameter(VstInt32 index);
  /// Idle thread, every 10 ms. Empty here.
  virtual void idleTick();
  /// Editor thread: replays the newest recorded value as one complete gesture.
  virtual void undo();
  /// Editor thread: replays the newest undone value as one complete gesture.
  virtual void redo();
  virtual void clearUndoHistory();
  /// -1 means no such meter.
  virtual float getMeterLevel(VstInt32 meter);
  virtual float getGainReduction(VstInt32 meter);
  virtual bool isClipping();
  virtual void setProcessFlag(VstInt32 value);
  /// Recomputes the DSP settings from the parameters: `all` after bulk
  /// changes, false after one changed parameter. Empty here. Runs on the
  /// thread that changed the parameters.
  virtual void updateDSP(bool all);
  /// Audio thread: one block in double precision. Must not allocate or lock.
  virtual void processBlockDouble(double** inputs, double** outputs, VstInt32 frames,
                                  double accumulate) = 0;
  /// Audio thread: one block in single precision. Must not allocate or lock.
  virtual void processBlock(float** inputs, float** outputs, VstInt32 frames,
                            double accumulate) = 0;

  float getParameterDefault(VstInt32 index) override;

  /// The editor's effect-facing interface, or null when there is no editor.
  iPlugEditor* plugEditor() const;

  // --- State ---------------------------------------------------------------
  std::vector<ProgramSlot> programs;      ///< kNumPrograms programs
  std::vector<ParameterInfo> parameters;  ///< the live table, kNumParams rows
  std::vector<ProgramSlot> abSlots;       ///< numABSlots snapshot slots
  VstInt32 currentABSlot = 0;             ///< the slot every change is also written into
  VstInt32 numABSlots = 8;
  ParameterInfo* defaultParameters;       ///< the static table (not owned)
  bool applyingFlag = false;              ///< set while a program, slot or bank is applied
  VstInt32 abSelectorParameter = -1;      ///< parameter whose plain value selects the slot
  bool recallAutomated = true;            ///< slot recall goes through host automation
  std::vector<UndoRecord> undoStack;      ///< newest last
  std::vector<UndoRecord> redoStack;      ///< newest last

 protected:
  static bool isParameterIndex(VstInt32 index) { return index >= 0 && index < kNumParams; }
  static bool isProgramIndex(VstInt32 index) { return index >= 0 && index < kNumPrograms; }
  /// Replays `value` of parameter `index` to the host as one whole gesture.
  void replayGesture(VstInt32 index, float value);
};
