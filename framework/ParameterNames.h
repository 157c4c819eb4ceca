// Parameter numbers and the table that maps them to their names.
//
// One integer identifies a parameter or an editor command everywhere: the VST
// parameter index, the editor control tag and, through its name, the key of
// its value in the state chunk. The numbers are declared once below; the same
// declaration yields the C++ enumeration and its text `parameterEnumText`, so
// the two cannot drift apart. The names are persisted identifiers: append
// only, never renumber.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Makes the enumeration and keeps its declaration, as written, as text.
#define VL_DECLARE_PARAMETER_ENUM(...) \
  enum : int32_t { __VA_ARGS__ };      \
  inline constexpr const char* parameterEnumText = #__VA_ARGS__;

// Entries are "name" or "name=N"; an "=N" resets the running number. Keep one
// entry per line with no blank before a comma and no comment inside the list:
// the text form is "kBypass=0, kPitchShift, ...".
VL_DECLARE_PARAMETER_ENUM(
    kBypass=0,
    kPitchShift,
    kWetDry,
    kDelay,
    kFeedback,
    kGain,
    kFreq,
    kQ,
    kMode,
    kDelayMode,
    kFiltType,
    kFadeTime,
    kOutMix,
    kMod11, kMod12, kMod13, kMod14, kMod15, kMod16, kMod17, kMod18, kMod19,
    kMod21, kMod22, kMod23, kMod24, kMod25, kMod26, kMod27, kMod28, kMod29,
    kMod31, kMod32, kMod33, kMod34, kMod35, kMod36, kMod37, kMod38, kMod39,
    kMod41, kMod42, kMod43, kMod44, kMod45, kMod46, kMod47, kMod48, kMod49,
    kPitchLock,
    kPitchShift_b,
    kWetDry_b,
    kDelay_b,
    kFeedback_b,
    kGain_b,
    kFreq_b,
    kQ_b,
    kMode_b,
    kDelayMode_b,
    kFiltType_b,
    kFadeTime_b,
    kOutMix_b,
    kMod11_b, kMod12_b, kMod13_b, kMod14_b, kMod15_b, kMod16_b, kMod17_b, kMod18_b, kMod19_b,
    kMod21_b, kMod22_b, kMod23_b, kMod24_b, kMod25_b, kMod26_b, kMod27_b, kMod28_b, kMod29_b,
    kMod31_b, kMod32_b, kMod33_b, kMod34_b, kMod35_b, kMod36_b, kMod37_b, kMod38_b, kMod39_b,
    kMod41_b, kMod42_b, kMod43_b, kMod44_b, kMod45_b, kMod46_b, kMod47_b, kMod48_b, kMod49_b,
    kPitchLock_b,
    kSync1,
    kTrip1,
    kSwing1,
    kSmooth1,
    kPhase1,
    kSync2,
    kTrip2,
    kSwing2,
    kSmooth2,
    kPhase2,
    kSync3,
    kTrip3,
    kSwing3,
    kSmooth3,
    kPhase3,
    kEnvLPF,
    kEnvAttack,
    kEnvRelease,
    kEnvThresh,
    kEnvScale,
    kEnvSource,
    kAliasing,
    kDistortion,
    kDelaySmooth,
    kStereoMode,
    kDelaySynch,
    kDelaySynchTime,
    kDelaySynch_b,
    kDelaySynchTime_b,
    kTopology,
    kFXMixPoint,
    kGainPoint,
    kPresetSequence,
    kSequenceRate,
    kSequenceRateDot,
    kSequenceRandom,
    kNumParams,
    kGUIParams=500,
    kGUISetup,
    kGUIPresetMenu,
    kGUIPresetPage,
    kGUISave,
    kGUILoad,
    kGUISavePreset,
    kGUILoadPreset,
    kGUIPresetPrev,
    kGUIPresetNext,
    kGUIPresetName,
    kGUIPrefsChange,
    kGUIPresetBox=513,
    kGUIAbout,
    kGUIMainSection,
    kGUIModSection,
    kGUIStereoMode,
    kGUIBankOrPreset,
    kGUIUndo,
    kGUIRedo,
    kGUIFlat,
    kGUILFOGraph1,
    kGUILFOGraph2,
    kGUILFOGraph3,
    kGUIEnvFollowerGraph,
    kGUICopyToFirst,
    kGUICopyToSecond,
    kGUIEditDelay1,
    kGUIEditDelay2,
    kGUIEditSync1,
    kGUIEditSync2,
    kGUIEditSync3,
    kGUIPanel,
    kGUISavedParams=1000,
    kGUIModShow=1000,
    kGUISubdivideX,
    kGUISubdivideY,
    kGUISnap,
    kGUILFOShape1,
    kGUILFOShape2,
    kGUILFOShape3,
    kGUIControls,
    kGUIEndOfSavedParams,
    kNumPrograms=64)

/// Ordered (name, number) pairs parsed from `parameterEnumText`. Names and
/// numbers may repeat; both lookups answer with the first occurrence.
/// Written once, by the first effect's construction; read from every thread.
class ParameterNameTable {
 public:
  /// Appends one pair (a copy of `name`).
  void add(const char* name, int32_t number);
  /// Appends every entry of `parameterEnumText` in text order.
  void parseEnumText();
  /// The number of the first pair named exactly `name` (case-sensitive, whole
  /// text); -1 when none matches or `name` is null.
  int32_t numberOf(const char* name) const;
  /// The name of the first pair with `number`, owned by the table; null when none.
  const char* nameOf(int32_t number) const;
  std::size_t size() const { return numbers.size(); }

 private:
  std::vector<std::string> names;
  std::vector<int32_t> numbers;
};

/// The module-wide table, created empty on the first call and destroyed at exit.
ParameterNameTable* parameterNames();
/// For tests: destroys the module-wide table, so that the next call makes it
/// empty again, as the first call of a process does.
void resetParameterNamesForTests();
/// Fills the module-wide table from `parameterEnumText` unless it holds pairs already.
void loadParameterNames();
/// ParameterNameTable::numberOf on the module-wide table.
int32_t parameterNumberOf(const char* name);
/// ParameterNameTable::nameOf on the module-wide table.
const char* parameterNameOf(int32_t number);
