/*
 * Holds an effect's live parameters, its programs and its A/B slots, and keeps them in step. A
 * change passing through setParameter is written to the live record, the current program and the
 * current slot, then reaches updateDSP and the editor. Changing program or slot replays the stored
 * values along that same path, with applyingFlag raised so that a replayed A/B selector cannot
 * start another recall. Audio calls are forwarded to processBlock or processBlockDouble.
 */
#include "framework/PlugBase.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "numbertext/NumberText.h"

// One flag for all instances; a constructor that finds a host with its own wheel delivery clears
// it.
bool useWheelHook = true;

namespace {

// Copies a NUL-terminated field of `size` bytes, never more than size - 1 characters.
void copyField(char* to, const char* from, std::size_t size) {
  std::size_t n = 0;
  while (n + 1 < size && from[n]) ++n;
  std::memcpy(to, from, n);
  to[n] = 0;
}

constexpr std::size_t kProgramNameSize = sizeof(ProgramSlot::name);
constexpr std::size_t kValueTextSize = 64;

}  // namespace

// A fresh slot is named "-" and has zero values; the PlugBase constructor then fills in the
// defaults.
ProgramSlot::ProgramSlot() : name{'-', 0}, values{} {}

// --- Construction ---------------------------------------------------------

PlugBase::PlugBase(audioMasterCallback hostCallback, ParameterInfo* table)
    : AudioEffectX(hostCallback, kNumPrograms, kNumParams),
      programs(kNumPrograms),
      parameters(kNumParams),
      abSlots(8),
      defaultParameters(table) {
  canProcessReplacing();
  canDoubleReplacing();
  setNumInputs(2);
  setNumOutputs(2);
  // Hosts find the plug-in for a saved project by this code, so changing it breaks existing
  // sessions.
  setUniqueID(vstFourCC('T', 'w', 'V', 'b'));

  // The table must be writable and hold kNumParams rows: the normalised default is derived from
  // the plain one and written back, where getParameterDefault reads it later. All programs and
  // slots start from the same defaults.
  for (VstInt32 i = 0; i < kNumParams; ++i) {
    ParameterInfo& row = table[i];
    row.value = plainToNormalized(row.curve, row.plainValue, row.minimum, row.maximum);
    parameters[i] = row;
    for (ProgramSlot& program : programs) program.values[i] = row.value;
    for (ProgramSlot& slot : abSlots) slot.values[i] = row.value;
  }
  curProgram = 0;

  // A host that delivers the mouse wheel itself needs no wheel hook.
  char vendor[256] = {};
  // The zeroed buffer stays an empty text if the host gives no name, and an empty text matches no
  // vendor below.
  getHostVendorString(vendor);
  vendor[sizeof(vendor) - 1] = 0;
  if (std::strcmp(vendor, "Steinberg") == 0) useWheelHook = false;
}

PlugBase::~PlugBase() = default;

// Null when there is no editor or it is of another class, so callers test the result.
iPlugEditor* PlugBase::plugEditor() const { return dynamic_cast<iPlugEditor*>(editor); }

void PlugBase::resume() {
  wantEvents(1);
  updateDSP(true);
}

float limitedSampleRate(double rate, float previous) {
  // Written as a negation so that NaN is refused along with zero and negative rates; the previous
  // rate then stays. An infinite rate ends up at the upper limit.
  if (!(rate > 0.0)) return previous;
  if (rate < kLowestSampleRate) return kLowestSampleRate;
  if (rate > kHighestSampleRate) return kHighestSampleRate;
  return static_cast<float>(rate);
}

void PlugBase::setSampleRate(float sampleRate) {
  // The new rate is stored before updateDSP runs, so anything computed there already uses it.
  AudioEffectX::setSampleRate(limitedSampleRate(sampleRate, getSampleRate()));
  updateDSP(false);
}

// --- Processing -------------------------------------------------------------

void PlugBase::processReplacing(float** inputs, float** outputs, VstInt32 sampleFrames) {
  processBlock(inputs, outputs, sampleFrames, 0.0);
}

void PlugBase::processDoubleReplacing(double** inputs, double** outputs, VstInt32 sampleFrames) {
  processBlockDouble(inputs, outputs, sampleFrames, 0.0);
}

void PlugBase::process(float** inputs, float** outputs, VstInt32 sampleFrames) {
  // In VST 2 this call adds to what the outputs already hold, while the replacing calls overwrite
  // it. The last argument, 1.0 here and 0.0 there, carries that difference.
  processBlock(inputs, outputs, sampleFrames, 1.0);
}

// --- Parameters -------------------------------------------------------------

void PlugBase::setParameter(VstInt32 index, float value) {
  // A non-finite value would reach the curves and the DSP as NaN: ignore it.
  if (!std::isfinite(value)) return;

  // Outside a replay, moving the selector to another slot becomes a recall of that slot. The test
  // for -1 keeps an index of -1 from matching when no selector is set.
  if (abSelectorParameter != -1 && index == abSelectorParameter && !applyingFlag) {
    const auto slot = static_cast<VstInt32>(toPlain(index, value));
    if (slot != getCurrentABSlot()) {
      recallABSlot(slot);
      return;
    }
  }
  if (isParameterIndex(index)) {
    ParameterInfo& p = parameters[index];
    // The normalised value is kept as given, while the plain value is clamped by its curve. Both
    // must be set before updateDSP, which may read either.
    p.value = value;
    programs[curProgram].values[index] = value;
    abSlots[currentABSlot].values[index] = value;
    p.plainValue = normalizedToPlain(p.curve, value, p.minimum, p.maximum);
    updateDSP(false);
  }
  // The editor is also told about indices that isParameterIndex refuses. During a replay the
  // selector is held back, so its control does not jump to a stored value.
  if (iPlugEditor* ed = plugEditor()) {
    if (!(applyingFlag && index == abSelectorParameter)) ed->setParameter(index, value);
  }
}

float PlugBase::getParameter(VstInt32 index) {
  return isParameterIndex(index) ? parameters[index].value : 0.f;
}

float PlugBase::toNormalized(VstInt32 index, float plain) {
  if (!isParameterIndex(index)) return 0.f;
  const ParameterInfo& p = parameters[index];
  return plainToNormalized(p.curve, plain, p.minimum, p.maximum);
}

float PlugBase::toPlain(VstInt32 index, float normalized) {
  if (!isParameterIndex(index)) return 0.f;
  const ParameterInfo& p = parameters[index];
  return normalizedToPlain(p.curve, normalized, p.minimum, p.maximum);
}

float PlugBase::getParameterPlain(VstInt32 index) {
  return isParameterIndex(index) ? parameters[index].plainValue : 0.f;
}

float PlugBase::getParameterDefault(VstInt32 index) {
  return isParameterIndex(index) ? defaultParameters[index].value : 0.f;
}

void PlugBase::getParameterName(VstInt32 index, char* text) {
  // The caller's buffer must take 32 bytes, up to 31 characters and the terminator. An invalid
  // index leaves it untouched.
  if (isParameterIndex(index)) copyField(text, parameters[index].name, sizeof(ParameterInfo::name));
}

void PlugBase::getParameterLabel(VstInt32 index, char* label) {
  if (isParameterIndex(index))
    copyField(label, parameters[index].label, sizeof(ParameterInfo::label));
}

void PlugBase::getParameterDisplay(VstInt32 index, char* text) {
  displayCurrentValue(index, text, false);
}

void PlugBase::displayCurrentValue(VstInt32 index, char* text, bool alternate) {
  if (isParameterIndex(index)) displayValue(index, parameters[index].value, text, alternate);
}

void PlugBase::displayValue(VstInt32 index, float value, char* text, bool alternate) {
  if (!isParameterIndex(index)) return;
  const ParameterInfo& info = parameters[index];
  // Works from the value passed in, not the live one, so a text can be made for a setting that is
  // not applied.
  const float p = toPlain(index, value);
  char t[kValueTextSize];
  switch (info.curve) {
    case kCurveSteps:
    case kCurveSteps6:
    case kCurveSteps12:
      formatNumberText(t, sizeof t, "%d %s", static_cast<int>(p), info.label);
      break;
    case kCurveOnOff:
      formatNumberText(t, sizeof t, "%s", p < 0.5f ? "Off" : "On");
      break;
    default:
      if (std::strcmp(info.label, "Hz") == 0) {
        // 1000 is still shown as "1000 Hz", while 1500 becomes "1.5 kHz".
        if (std::fabs(p) <= 1000.f)
          formatNumberText(t, sizeof t, "%.0f Hz", double(p));
        else
          formatNumberText(t, sizeof t, "%.1f kHz", p * 0.001);
      } else if (std::strcmp(info.label, "dB") == 0) {
        formatNumberText(t, sizeof t, "%.2f dB", double(p));
      } else if (std::strcmp(info.label, "%") == 0) {
        formatNumberText(t, sizeof t, "%.0f %%", double(p));
      } else if (std::fabs(p) < 1000.f) {
        formatNumberText(t, sizeof t, "%.2f %s", double(p), info.label);
      } else {
        formatNumberText(t, sizeof t, "%.0f %s", double(p), info.label);
      }
      break;
  }
  // The caller's buffer must have room for up to kValueTextSize bytes.
  std::memcpy(text, t, std::strlen(t) + 1);
}

VstInt32 PlugBase::getParameterSteps(VstInt32 index) {
  if (!isParameterIndex(index)) return 0;
  const ParameterInfo& p = parameters[index];
  switch (p.curve) {
    case kCurveLinear:
    case kCurveLog:
    case kCurveSquare:
    case kCurveCube:
      return 0;
    case kCurveOnOff:
      return 1;
    default: {
      // Counts the distance between the bounds in steps, then adds one because both ends are
      // values: kCurveSteps12 over -24..24 gives 48 / 12 + 1 = 5.
      auto n = static_cast<VstInt32>(p.maximum - p.minimum);
      if (p.curve == kCurveSteps12) n /= 12;
      if (p.curve == kCurveSteps6) n /= 6;
      return n + 1;
    }
  }
}

VstInt32 PlugBase::getParameterStepSize(VstInt32 index) {
  if (!isParameterIndex(index)) return 1;
  switch (parameters[index].curve) {
    case kCurveSteps12:
      return 12;
    case kCurveSteps6:
      return 6;
    default:
      return 1;
  }
}

bool PlugBase::isParameterTwoState(VstInt32 index) { return false; }

// --- Programs ---------------------------------------------------------------

void PlugBase::setProgram(VstInt32 index) {
  if (!isProgramIndex(index)) return;
  applyingFlag = true;
  // Must precede the replay: setParameter writes into the current program, so the old program
  // would otherwise be overwritten with the new one's values. The current A/B slot takes on the
  // loaded values too.
  curProgram = index;
  for (VstInt32 i = 0; i < kNumParams; ++i) setParameterAutomated(i, programs[index].values[i]);
  updateDSP(true);
  // This second pass sends the complete set, including the selector that setParameter held back.
  if (iPlugEditor* ed = plugEditor())
    for (VstInt32 i = 0; i < kNumParams; ++i) ed->setParameter(i, parameters[i].value);
  applyingFlag = false;
}

// Changes the number alone. The live parameters keep their values, and later edits go into the
// program chosen here; setProgram is the call that loads one.
void PlugBase::setCurrentProgramIndex(VstInt32 index) {
  // Every parameter change is written into the current program, so the
  // number must name one.
  if (isProgramIndex(index)) curProgram = index;
}

void PlugBase::setProgramName(char* name) {
  copyField(programs[curProgram].name, name, kProgramNameSize);
}

void PlugBase::setProgramNameIndexed(const char* name, VstInt32 index) {
  if (isProgramIndex(index)) copyField(programs[index].name, name, kProgramNameSize);
}

void PlugBase::getProgramName(char* name) {
  copyField(name, programs[curProgram].name, kProgramNameSize);
}

bool PlugBase::getProgramNameIndexed(VstInt32 category, VstInt32 index, char* text) {
  // The category is ignored. On false the text is left as it was.
  if (!isProgramIndex(index)) return false;
  copyField(text, programs[index].name, kProgramNameSize);
  return true;
}

// --- A/B slots --------------------------------------------------------------

void PlugBase::storeABSlot(VstInt32 slot) {
  // numABSlots must not exceed the eight slots made in the constructor, as this test is what
  // guards the subscript.
  if (slot < 0 || slot >= numABSlots) return;
  // Copies the live values without making the slot current, so later edits still go to the slot
  // selected before.
  for (VstInt32 i = 0; i < kNumParams; ++i) abSlots[slot].values[i] = parameters[i].value;
}

void PlugBase::recallABSlot(VstInt32 slot) {
  if (slot < 0 || slot >= numABSlots) return;
  applyingFlag = true;
  // Set before the replay for the same reason as curProgram in setProgram: each value is written
  // to the current slot, which must already be the one being recalled, or the slot being left
  // would lose its settings.
  currentABSlot = slot;
  const ProgramSlot& values = abSlots[slot];
  for (VstInt32 i = 0; i < kNumParams; ++i) {
    // setParameterAutomated also reports each change to the host, which may record it as
    // automation; setParameter changes the value silently.
    if (recallAutomated)
      setParameterAutomated(i, values.values[i]);
    else
      setParameter(i, values.values[i]);
  }
  updateDSP(true);
  if (iPlugEditor* ed = plugEditor())
    for (VstInt32 i = 0; i < kNumParams; ++i)
      if (i != abSelectorParameter) ed->setParameter(i, values.values[i]);
  applyingFlag = false;
}

VstInt32 PlugBase::getCurrentABSlot() { return currentABSlot; }

void PlugBase::setABSelectorParameter(VstInt32 index) { abSelectorParameter = index; }

// --- Host-facing extras -----------------------------------------------------

void PlugBase::idleTick() {}
// Receives false after a single parameter or sample rate change, and true after resume, a program
// change or a slot recall. A replay calls it for the individual parameters before the final true,
// so costly work for each call adds up.
void PlugBase::updateDSP(bool all) {}
float PlugBase::getMeterLevel(VstInt32 meter) { return -1.f; }
float PlugBase::getGainReduction(VstInt32 meter) { return -1.f; }
bool PlugBase::isClipping() { return false; }
void PlugBase::setProcessFlag(VstInt32 value) {}

bool PlugBase::getVendorString(char* text) {
  std::strcpy(text, "Tarnwick");
  return true;
}

VstPlugCategory PlugBase::getPlugCategory() { return kPlugCategEffect; }

bool PlugBase::getOutputProperties(VstInt32 index, VstPinProperties* properties) {
  const VstInt32 outputs = cEffect.numOutputs;
  if (index >= outputs) return false;
  formatNumberText(properties->label, sizeof properties->label, "Output %d", index + 1);
  // The stereo flag is set for exactly two outputs, which hosts then treat as a pair.
  properties->flags = kVstPinIsActive | kVstPinUseSpeaker | (outputs == 2 ? kVstPinIsStereo : 0);
  properties->arrangementType = outputs == 1 ? kSpeakerArrMono : kSpeakerArrStereo;
  return true;
}

bool PlugBase::getInputProperties(VstInt32 index, VstPinProperties* properties) {
  const VstInt32 inputs = cEffect.numInputs;
  if (index >= inputs) return false;
  formatNumberText(properties->label, sizeof properties->label, "Input %d", index + 1);
  VstInt32 flags = kVstPinIsActive | kVstPinUseSpeaker;
  if (cEffect.numOutputs == 2) flags |= kVstPinIsStereo;
  switch (inputs) {
    case 1:
      properties->arrangementType = kSpeakerArrMono;
      break;
    case 2:
      properties->arrangementType = kSpeakerArrStereo;
      break;
    case 3:
      properties->arrangementType = kSpeakerArr30Music;
      break;
    case 4:
      properties->arrangementType = kSpeakerArr40Music;
      break;
    default:  // no other input count occurs; the host's value stays
      break;
  }
  char vendor[256] = {};
  getHostVendorString(vendor);
  vendor[sizeof(vendor) - 1] = 0;
  // Without this flag a host is told not to rely on arrangementType, although the field has been
  // filled in.
  if (std::strcmp(vendor, "Ableton") == 0) flags &= ~kVstPinUseSpeaker;
  properties->flags = flags;
  return true;
}

VstIntPtr PlugBase::vendorSpecific(VstInt32 lArg, VstIntPtr lArg2, void* ptrArg, float floatArg) {
  const bool wheel = (lArg == vstFourCC('s', 't', 'C', 'A') || lArg == vstFourCC('s', 't', 'C', 'a')) &&
                     lArg2 == vstFourCC('W', 'h', 'e', 'e');
  // Either spelling of the first code is accepted together with the wheel code, and floatArg
  // carries the wheel movement. Returning 1 tells the host the movement was used; 0 covers other
  // messages, a missing editor and a wheel the editor declined.
  if (editor && wheel) return editor->onWheel(floatArg) ? 1 : 0;
  return 0;
}
