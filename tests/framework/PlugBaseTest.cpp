/*
 * Drives the effect base through a recording host and editor and checks what each call changes,
 * tells and leaves alone. A parameter change goes to the live value, the current program and the
 * current A/B slot, then to the DSP update and the editor. Loading a program or recalling a slot
 * sends its values down that same path, normally as host automation, and ends with one full
 * update. The remaining tests cover the answers a host reads, such as pins, steps, names and
 * vendor-dependent behaviour, including indices out of range.
 */
#include <gtest/gtest.h>

#include <initializer_list>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "TestPlug.h"

namespace {

// Gives each test an effect with an editor attached and an empty request log, since construction
// itself already asks the host for its vendor. The member order matters: host must exist before
// plug is built and outlive it, and editor is initialised before the constructor body hands it
// over.
class PlugBaseTest : public ::testing::Test {
 protected:
  PlugBaseTest() {
    plug.setEditor(editor);
    host.clear();
  }
  FakeHost host;
  TestPlug plug;
  RecordingEditor* editor = new RecordingEditor;  // owned by the effect
};

// The buffer starts zeroed, so a refused index gives a failed expectation and an empty string
// instead of stray bytes.
std::string programName(PlugBase& plug, VstInt32 index) {
  char text[64] = {};
  EXPECT_TRUE(plug.getProgramNameIndexed(0, index, text));
  return text;
}

}  // namespace

TEST(PlugBaseConstruction, ProgramsAndSlotsHoldTheNormalisedDefaults) {
  FakeHost host;
  TestPlug plug;
  ASSERT_EQ(plug.programs.size(), size_t(kNumPrograms));
  ASSERT_EQ(plug.abSlots.size(), 8u);
  ASSERT_EQ(plug.parameters.size(), size_t(kNumParams));
  for (const auto* slots : {&plug.programs, &plug.abSlots}) {
    for (const ProgramSlot& slot : *slots) {
      EXPECT_STREQ(slot.name, "-");
      for (VstInt32 i = 0; i < kNumParams; ++i)
        ASSERT_EQ(slot.values[i], plug.getParameterDefault(i)) << i;
    }
  }
  for (VstInt32 i = 0; i < kNumParams; ++i) {
    EXPECT_EQ(plug.getParameter(i), parameterTable[i].value) << i;
    EXPECT_EQ(plug.getParameterPlain(i), parameterTable[i].plainValue) << i;
  }
  EXPECT_EQ(plug.getProgram(), 0);
  EXPECT_EQ(plug.getCurrentABSlot(), 0);
  EXPECT_EQ(plug.getParameter(kFreq), 1.f);
  EXPECT_TRUE(plug.undoStack.empty());
  EXPECT_TRUE(plug.redoStack.empty());
  EXPECT_EQ(plug.updatesAll + plug.updatesOne, 0);  // the base runs no DSP update itself

  const AEffect* e = plug.getAeffect();
  EXPECT_EQ(e->numParams, kNumParams);
  EXPECT_EQ(e->numPrograms, kNumPrograms);
  EXPECT_EQ(e->numInputs, 2);
  EXPECT_EQ(e->numOutputs, 2);
  EXPECT_EQ(e->uniqueID, 0x54775662);  // 'TwVb'
  EXPECT_EQ(e->flags & (effFlagsCanReplacing | effFlagsCanDoubleReplacing),
            effFlagsCanReplacing | effFlagsCanDoubleReplacing);
  EXPECT_EQ(plug.getSampleRate(), 44100.f);

  // The vendor request is made during construction. The fixture clears the log afterwards, which
  // is why this test builds its own host and effect.
  auto vendorAsks = host.requestsOf(audioMasterGetVendorString);
  EXPECT_EQ(vendorAsks.size(), 1u);
}

// The vendor comparison is exact and case-sensitive: "steinberg" leaves the hook on, "Steinberg"
// turns it off.
TEST(PlugBaseConstruction, OnlyOneHostVendorSwitchesTheWheelHookOff) {
  struct Case {
    const char* vendor;
    bool hook;
  };
  for (const Case& c : {Case{"", true}, Case{"Ableton", true}, Case{"steinberg", true},
                        Case{"Steinberg", false}}) {
    // The flag is global and outlives each effect, so it is set again before every case and once
    // after the loop. The vendor must be in place before the effect is built, because the
    // constructor reads it.
    useWheelHook = true;
    FakeHost host;
    host.vendor = c.vendor;
    TestPlug plug;
    EXPECT_EQ(useWheelHook, c.hook) << '"' << c.vendor << '"';
  }
  useWheelHook = true;
  TestPlug noHost(nullptr);  // no callback at all: nothing answered, nothing changed
  EXPECT_TRUE(useWheelHook);
}

TEST_F(PlugBaseTest, SetParameterWritesLiveProgramAndSlotThenTellsTheEditor) {
  plug.setParameter(kDelay, 0.5f);
  EXPECT_EQ(plug.getParameter(kDelay), 0.5f);
  EXPECT_EQ(plug.programs[0].values[kDelay], 0.5f);
  EXPECT_EQ(plug.abSlots[0].values[kDelay], 0.5f);
  // The plain value is not linear in the normalised one: 0.5 cubed is 0.125, and 0.125 of the 1000
  // maximum is 125.
  EXPECT_EQ(plug.getParameterPlain(kDelay), 125.f);
  EXPECT_EQ(plug.updatesOne, 1);
  EXPECT_EQ(plug.updatesAll, 0);
  ASSERT_EQ(editor->values.size(), 1u);
  EXPECT_EQ(editor->values[0], std::make_pair(VstInt32(kDelay), 0.5f));
  EXPECT_TRUE(host.requests.empty());  // no automation without setParameterAutomated

  // Values are stored as given; the plain value follows the clamped curve.
  plug.setParameter(kDelay, 1.5f);
  EXPECT_EQ(plug.getParameter(kDelay), 1.5f);
  EXPECT_EQ(plug.getParameterPlain(kDelay), 1000.f);
}

TEST_F(PlugBaseTest, EditorOnlyTagsReachOnlyTheEditor) {
  // The list type is spelled out because a braced list mixing enumerators and plain integers has
  // no single type to deduce.
  for (VstInt32 index : std::initializer_list<VstInt32>{kNumParams, 200, kGUIUndo, kGUIControls, -1}) {
    plug.setParameter(index, 0.25f);
    EXPECT_EQ(plug.getParameter(index), 0.f);
  }
  EXPECT_EQ(plug.updatesOne + plug.updatesAll, 0);
  ASSERT_EQ(editor->values.size(), 5u);
  EXPECT_EQ(editor->values[1], std::make_pair(VstInt32(200), 0.25f));
  // Program 0 is the current one, so a stray write would land there and differ from program 1,
  // which nothing here touches.
  for (const ProgramSlot& p : plug.programs)
    EXPECT_EQ(std::memcmp(p.values, plug.programs[1].values, sizeof p.values), 0);
}

TEST_F(PlugBaseTest, NonFiniteValuesAreIgnored) {
  plug.setParameter(kWetDry, 0.3f);
  editor->values.clear();
  const float inf = std::numeric_limits<float>::infinity();
  for (float bad : {std::numeric_limits<float>::quiet_NaN(), inf, -inf}) {
    plug.setParameter(kWetDry, bad);
    // An editor-only tag with a bad value is dropped too, so the check for finite values applies
    // before the editor is told.
    plug.setParameter(600, bad);
  }
  EXPECT_EQ(plug.getParameter(kWetDry), 0.3f);
  EXPECT_EQ(plug.programs[0].values[kWetDry], 0.3f);
  EXPECT_EQ(plug.abSlots[0].values[kWetDry], 0.3f);
  EXPECT_FLOAT_EQ(plug.getParameterPlain(kWetDry), 30.f);
  // The one update comes from the valid 0.3 at the start; the three bad values add none.
  EXPECT_EQ(plug.updatesOne, 1);
  EXPECT_TRUE(editor->values.empty());
}

// Goes through the calls that would otherwise notify an editor: a parameter, an editor-only tag, a
// program change, a slot recall and the wheel. Each must cope with a null editor, and the wheel
// request then answers 0 for not handled.
TEST(PlugBaseEditor, EveryEditorCallIsSkippedWithoutAnEditor) {
  FakeHost host;
  TestPlug plug;
  plug.setParameter(kGain, 0.1f);
  plug.setParameter(700, 0.1f);
  plug.setProgram(2);
  plug.recallABSlot(1);
  EXPECT_EQ(plug.vendorSpecific(vstFourCC('s', 't', 'C', 'A'), vstFourCC('W', 'h', 'e', 'e'),
                                nullptr, 1.f),
            0);
  EXPECT_EQ(plug.plugEditor(), nullptr);
  EXPECT_EQ(plug.getParameter(kGain), plug.getParameterDefault(kGain));  // program 2 applied
}

// Wheel movement uses a method of the general editor class, while parameter changes need the
// interface that plugEditor() looks for. An editor with only the first still gets the wheel, and
// parameter changes are stored without a notification.
TEST(PlugBaseEditor, AnEditorWithoutTheEffectInterfaceStillGetsTheWheel) {
  struct WheelOnly : AEffEditor {
    bool onWheel(float d) override { return d > 0; }
  };
  FakeHost host;
  TestPlug plug;
  plug.setEditor(new WheelOnly);
  EXPECT_EQ(plug.plugEditor(), nullptr);
  plug.setParameter(kGain, 0.1f);  // nothing to tell
  EXPECT_EQ(plug.getParameter(kGain), 0.1f);
  EXPECT_EQ(plug.vendorSpecific(vstFourCC('s', 't', 'C', 'a'), vstFourCC('W', 'h', 'e', 'e'),
                                nullptr, 1.f),
            1);
}

TEST_F(PlugBaseTest, WheelRequestsGoToTheEditor) {
  const VstInt32 stCA = vstFourCC('s', 't', 'C', 'A'), stCa = vstFourCC('s', 't', 'C', 'a');
  const VstIntPtr whee = vstFourCC('W', 'h', 'e', 'e');
  // The first character lands in the highest byte: 's' 0x73, 't' 0x74, 'C' 0x43, 'A' 0x41.
  EXPECT_EQ(stCA, 0x73744341);
  EXPECT_EQ(plug.vendorSpecific(stCA, whee, nullptr, 2.f), 1);
  EXPECT_EQ(plug.vendorSpecific(stCa, whee, nullptr, -1.f), 1);
  editor->handlesWheel = false;
  EXPECT_EQ(plug.vendorSpecific(stCA, whee, nullptr, 3.f), 0);
  EXPECT_EQ(plug.vendorSpecific(stCA, vstFourCC('W', 'h', 'e', 'E'), nullptr, 4.f), 0);
  EXPECT_EQ(plug.vendorSpecific(vstFourCC('s', 't', 'c', 'a'), whee, nullptr, 5.f), 0);
  // 3 is recorded although its call answered 0, because the editor was asked and declined. 4 and 5
  // are missing because their codes did not match and the editor was never asked.
  EXPECT_EQ(editor->wheel, (std::vector<float>{2.f, -1.f, 3.f}));
}

TEST_F(PlugBaseTest, SetProgramAppliesEveryValueThroughAutomation) {
  // Each parameter gets a different value, so a swapped or skipped index shows up in the checks
  // below.
  for (VstInt32 i = 0; i < kNumParams; ++i) plug.programs[5].values[i] = float(i) / kNumParams;
  plug.setProgram(5);

  EXPECT_EQ(plug.getProgram(), 5);
  EXPECT_FALSE(plug.applyingFlag);
  auto automation = host.requestsOf(audioMasterAutomate);
  ASSERT_EQ(automation.size(), size_t(kNumParams));
  for (VstInt32 i = 0; i < kNumParams; ++i) {
    EXPECT_EQ(automation[i].index, i);
    EXPECT_EQ(automation[i].opt, float(i) / kNumParams);
    EXPECT_EQ(plug.getParameter(i), float(i) / kNumParams);
    EXPECT_EQ(plug.abSlots[0].values[i], float(i) / kNumParams);  // the current slot follows
  }
  // The single updates come one per parameter while the values are set; the full update runs once
  // for the whole program.
  EXPECT_EQ(plug.updatesAll, 1);
  EXPECT_EQ(plug.updatesOne, kNumParams);
  // Each value once while it is set, then all once more after the full update.
  ASSERT_EQ(editor->values.size(), size_t(2 * kNumParams));
  // The first kNumParams records belong to the setting pass, so this index is where the second
  // pass starts again at parameter 0.
  EXPECT_EQ(editor->values[kNumParams], std::make_pair(VstInt32(0), 0.f));

  plug.setParameter(kQ, 0.9f);
  EXPECT_EQ(plug.programs[5].values[kQ], 0.9f);
  EXPECT_NE(plug.programs[0].values[kQ], 0.9f);
}

// The valid range is 0 to kNumPrograms - 1. Outside it the setters do nothing and the getter
// returns false without writing to the caller's buffer.
TEST_F(PlugBaseTest, ProgramNumbersOutsideTheBankChangeNothing) {
  for (VstInt32 index : std::initializer_list<VstInt32>{-1, kNumPrograms, 1000}) {
    plug.setProgram(index);
    plug.setCurrentProgramIndex(index);
    plug.setProgramNameIndexed("x", index);
    char text[32] = "keep";
    EXPECT_FALSE(plug.getProgramNameIndexed(0, index, text));
    EXPECT_STREQ(text, "keep");
  }
  EXPECT_EQ(plug.getProgram(), 0);
  EXPECT_TRUE(host.requests.empty());
  EXPECT_TRUE(editor->values.empty());
  EXPECT_EQ(plug.updatesAll + plug.updatesOne, 0);
}

// Moving the index leaves the live values as they were, so kGain stays 0.5 while program 7 holds
// 0.9. The next setParameter then writes into program 7 and replaces that stored value.
TEST_F(PlugBaseTest, CurrentProgramIndexAppliesNothing) {
  plug.programs[7].values[kGain] = 0.9f;
  plug.setCurrentProgramIndex(7);
  EXPECT_EQ(plug.getProgram(), 7);
  EXPECT_EQ(plug.getParameter(kGain), 0.5f);
  EXPECT_TRUE(host.requests.empty());
  plug.setParameter(kGain, 0.2f);
  EXPECT_EQ(plug.programs[7].values[kGain], 0.2f);
  EXPECT_EQ(plug.programs[0].values[kGain], 0.5f);
}

TEST_F(PlugBaseTest, ProgramNamesKeepAtMost23Characters) {
  char longName[] = "abcdefghijklmnopqrstuvwxyz0123";  // 30 characters
  plug.setProgramName(longName);
  char text[64];
  plug.getProgramName(text);
  // The letters a to w are 23 characters; the rest of the name is cut off, not refused.
  EXPECT_STREQ(text, "abcdefghijklmnopqrstuvw");
  EXPECT_EQ(programName(plug, 0), "abcdefghijklmnopqrstuvw");

  plug.setProgramNameIndexed("Lead", 63);
  EXPECT_EQ(programName(plug, 63), "Lead");
  plug.setProgramNameIndexed("", 62);
  // An empty name is stored as empty and does not fall back to the "-" of an untouched program.
  EXPECT_EQ(programName(plug, 62), "");
  EXPECT_EQ(programName(plug, 1), "-");
}

// Recalling a slot does two things: it applies the slot's values, which overwrites the current
// program as well, and it makes that slot the target of later changes. Storing only copies the
// live values into the given slot and leaves the current one as it was.
TEST_F(PlugBaseTest, RecalledSlotBecomesCurrentAndReceivesLaterChanges) {
  plug.abSlots[3].values[kFeedback] = 0.8f;
  plug.recallABSlot(3);
  EXPECT_EQ(plug.getCurrentABSlot(), 3);
  EXPECT_FALSE(plug.applyingFlag);
  EXPECT_EQ(plug.getParameter(kFeedback), 0.8f);
  EXPECT_EQ(plug.programs[0].values[kFeedback], 0.8f);  // written into the current program
  EXPECT_EQ(host.requestsOf(audioMasterAutomate).size(), size_t(kNumParams));
  EXPECT_EQ(plug.updatesAll, 1);
  EXPECT_EQ(editor->values.size(), size_t(2 * kNumParams));

  plug.setParameter(kWetDry, 0.1f);
  EXPECT_EQ(plug.abSlots[3].values[kWetDry], 0.1f);
  EXPECT_NE(plug.abSlots[0].values[kWetDry], 0.1f);

  plug.storeABSlot(6);
  for (VstInt32 i = 0; i < kNumParams; ++i) ASSERT_EQ(plug.abSlots[6].values[i], plug.getParameter(i));
  EXPECT_EQ(plug.getCurrentABSlot(), 3);

  host.clear();
  // The eight slots are 0 to 7, so these are the nearest bad indices on either side.
  for (VstInt32 slot : std::initializer_list<VstInt32>{-1, 8}) {
    plug.recallABSlot(slot);
    plug.storeABSlot(slot);
  }
  EXPECT_EQ(plug.getCurrentABSlot(), 3);
  EXPECT_TRUE(host.requests.empty());
}

// With recallAutomated off the values still reach the effect, but the host gets no automation
// request for them.
TEST_F(PlugBaseTest, RecallWithoutAutomationSetsValuesSilently) {
  plug.recallAutomated = false;
  plug.abSlots[1].values[kGain] = 0.7f;
  plug.recallABSlot(1);
  EXPECT_EQ(plug.getParameter(kGain), 0.7f);
  EXPECT_TRUE(host.requests.empty());
}

TEST_F(PlugBaseTest, SelectorParameterSwitchesSlots) {
  // From here on a change of kMode to another slot's number works as a recall of that slot.
  plug.setABSelectorParameter(kMode);  // plain 0..9 names the slot
  plug.abSlots[2].values[kGain] = 0.6f;
  // The recall applies every value of slot 2, kMode included. Without this line the default stored
  // there would come back in place of the chosen slot number.
  plug.abSlots[2].values[kMode] = plug.toNormalized(kMode, 2);
  plug.setParameter(kMode, plug.toNormalized(kMode, 2));
  EXPECT_EQ(plug.getCurrentABSlot(), 2);
  EXPECT_EQ(plug.getParameter(kGain), 0.6f);
  EXPECT_EQ(plug.getParameterPlain(kMode), 2.f);
  // A plain recall reports every value to the editor, but here the selector's own value must not
  // be among them.
  for (const auto& v : editor->values) {
    if (v.first == kMode) ADD_FAILURE() << "the selector value reached the editor while applying";
  }
  // Choosing the current slot again is an ordinary change.
  editor->values.clear();
  // Slot 2 is already current, so no recall starts and the editor hears of this one value only.
  plug.setParameter(kMode, plug.toNormalized(kMode, 2));
  ASSERT_EQ(editor->values.size(), 1u);
  EXPECT_EQ(editor->values[0].first, kMode);
}

TEST_F(PlugBaseTest, ResumeAndSampleRate) {
  plug.resume();
  auto midi = host.requestsOf(audioMasterWantMidi);
  ASSERT_EQ(midi.size(), 1u);
  EXPECT_EQ(midi[0].value, 1);
  EXPECT_EQ(plug.updatesAll, 1);
  plug.setSampleRate(96000.f);
  EXPECT_EQ(plug.getSampleRate(), 96000.f);
  // A new sample rate counts as a single update; the full one above came from resume().
  EXPECT_EQ(plug.updatesOne, 1);
}

TEST_F(PlugBaseTest, BlocksReachTheEffectWithTheirAccumulateFactor) {
  // The channel pointers are null, so nothing between the host call and the effect's block method
  // may read samples.
  float* io[2] = {nullptr, nullptr};
  double* dio[2] = {nullptr, nullptr};
  plug.processReplacing(io, io, 64);
  plug.process(io, io, 32);
  plug.processDoubleReplacing(dio, dio, 16);
  using Block = std::pair<VstInt32, double>;
  // The factor tells the effect what to do with the output: 0 from the replacing calls overwrites
  // it, 1 from process() adds to what is there.
  EXPECT_EQ(plug.blocks, (std::vector<Block>{{64, 0.0}, {32, 1.0}}));
  EXPECT_EQ(plug.doubleBlocks, (std::vector<Block>{{16, 0.0}}));
}

TEST_F(PlugBaseTest, OutputPins) {
  VstPinProperties pin;
  EXPECT_FALSE(plug.getOutputProperties(2, &pin));
  ASSERT_TRUE(plug.getOutputProperties(0, &pin));
  EXPECT_STREQ(pin.label, "Output 1");
  EXPECT_EQ(pin.flags, kVstPinIsActive | kVstPinUseSpeaker | kVstPinIsStereo);
  EXPECT_EQ(pin.arrangementType, kSpeakerArrStereo);
  ASSERT_TRUE(plug.getOutputProperties(1, &pin));
  EXPECT_STREQ(pin.label, "Output 2");

  // With a single output the stereo flag goes, the arrangement becomes mono, and index 1 is no
  // longer a valid pin.
  plug.setNumOutputs(1);
  ASSERT_TRUE(plug.getOutputProperties(0, &pin));
  EXPECT_EQ(pin.flags, kVstPinIsActive | kVstPinUseSpeaker);
  EXPECT_EQ(pin.arrangementType, kSpeakerArrMono);
  EXPECT_FALSE(plug.getOutputProperties(1, &pin));
}

TEST_F(PlugBaseTest, InputPinsFollowTheNumberOfInputs) {
  const VstInt32 arrangements[] = {kSpeakerArrMono, kSpeakerArrStereo, kSpeakerArr30Music,
                                   kSpeakerArr40Music};
  EXPECT_EQ(kSpeakerArr30Music, 7);
  EXPECT_EQ(kSpeakerArr40Music, 11);
  for (VstInt32 inputs = 1; inputs <= 4; ++inputs) {
    plug.setNumInputs(inputs);
    VstPinProperties pin;
    for (VstInt32 i = 0; i < inputs; ++i) {
      ASSERT_TRUE(plug.getInputProperties(i, &pin));
      EXPECT_EQ(pin.label, "Input " + std::to_string(i + 1));
      EXPECT_EQ(pin.arrangementType, arrangements[inputs - 1]) << inputs;
      // The stereo flag is expected even with one input, since it depends on the two outputs and
      // not on the inputs.
      EXPECT_EQ(pin.flags, kVstPinIsActive | kVstPinUseSpeaker | kVstPinIsStereo);
    }
    EXPECT_FALSE(plug.getInputProperties(inputs, &pin));
  }
  plug.setNumOutputs(1);  // the flags follow the outputs
  VstPinProperties pin;
  ASSERT_TRUE(plug.getInputProperties(0, &pin));
  EXPECT_EQ(pin.flags, kVstPinIsActive | kVstPinUseSpeaker);
}

TEST(PlugBasePins, OneHostVendorGetsInputsWithoutSpeakers) {
  FakeHost host;
  TestPlug plug;
  // The vendor is set after construction and still counts, so the pin query asks the host again
  // instead of relying on what the constructor learned.
  host.vendor = "Ableton";
  VstPinProperties pin;
  ASSERT_TRUE(plug.getInputProperties(0, &pin));
  EXPECT_EQ(pin.flags, kVstPinIsActive | kVstPinIsStereo);
  ASSERT_TRUE(plug.getOutputProperties(0, &pin));
  EXPECT_EQ(pin.flags, kVstPinIsActive | kVstPinUseSpeaker | kVstPinIsStereo);
}

TEST_F(PlugBaseTest, StepsDecideTheHostControlKind) {
  struct Case {
    VstInt32 index;
    VstInt32 steps;
  };
  const Case cases[] = {
      {kBypass, 1},        {kPitchShift, 401},   {kWetDry, 0},         {kDelay, 0},
      {kFreq, 0},          {kMode, 10},          {kFiltType, 9},       {kSequenceRateDot, 1},
      {kDelaySynchTime, 15}, {kGainPoint, 5},    {kFXMixPoint, 2},     {kTopology, 4},
      {kPitchShift_b, 401}, {kSync1, 0},         {kNumParams, 0},      {-1, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(plug.getParameterSteps(c.index), c.steps) << c.index;
  // The loop includes one index below and one above the valid range, which get the same answers as
  // real parameters.
  for (VstInt32 i = -1; i <= kNumParams; ++i) {
    EXPECT_EQ(plug.getParameterStepSize(i), 1) << i;
    // False is the answer even for kBypass and kSequenceRateDot, which report a single step.
    EXPECT_FALSE(plug.isParameterTwoState(i)) << i;
  }
}

// A stepped curve reports its range divided by the step size, plus one: -24 to 24 is 48, so 48 / 6
// + 1 = 9 and 48 / 12 + 1 = 5. Curve 9 is unknown and counts in steps of 1, giving 9 + 1 = 10. A
// range of 9.5 drops its fraction and also gives 10, while the continuous square curve reports 0.
TEST(PlugBaseSteps, CoarseStepCurvesAndUnknownCurves) {
  FakeHost host;
  struct Case {
    int32_t curve;
    float minimum, maximum;
    VstInt32 steps, stepSize;
  };
  const Case cases[] = {
      {kCurveSteps6, -24, 24, 9, 6},  {kCurveSteps12, -24, 24, 5, 12},
      {kCurveSquare, 0, 10, 0, 1},    {9, 0, 9, 10, 1},
      {kCurveSteps, 0, 9.5f, 10, 1},
  };
  for (const Case& c : cases) {
    ParameterInfo row{};
    row.minimum = c.minimum;
    row.maximum = c.maximum;
    row.curve = c.curve;
    TableWithRow table(row, kOutMix);
    TestPlug plug(FakeHost::callback, table.rows);
    EXPECT_EQ(plug.getParameterSteps(kOutMix), c.steps) << c.curve;
    EXPECT_EQ(plug.getParameterStepSize(kOutMix), c.stepSize) << c.curve;
  }
}

TEST_F(PlugBaseTest, OutsideTheParametersEveryQueryAnswersZero) {
  for (VstInt32 index : std::initializer_list<VstInt32>{-1, kNumParams, 500}) {
    EXPECT_EQ(plug.getParameterPlain(index), 0.f);
    EXPECT_EQ(plug.getParameterDefault(index), 0.f);
    EXPECT_EQ(plug.toPlain(index, 0.5f), 0.f);
    EXPECT_EQ(plug.toNormalized(index, 0.5f), 0.f);
    EXPECT_EQ(plug.getParameter(index), 0.f);
  }
  // Called through the wrapper interface, the query must give the same default as on the effect
  // itself.
  AuWrappableInterface& wrappable = plug;
  EXPECT_EQ(wrappable.getParameterDefault(kFreq), 1.f);
}

TEST_F(PlugBaseTest, NamesLabelsVendorAndMeters) {
  char text[64];
  plug.getParameterName(kSequenceRateDot, text);
  EXPECT_STREQ(text, "Sequence Rate Tr");
  plug.getParameterLabel(kTrip1, text);
  EXPECT_STREQ(text, "None/Dot/Triplet");
  plug.getParameterLabel(kQ, text);
  EXPECT_STREQ(text, "");
  // The dispatcher takes the parameter as its index argument and answers 0 even on success, so
  // only the text shows that the name was written.
  EXPECT_EQ(plug.dispatcher(effGetParamName, kFeedback_b, 0, text, 0), 0);
  EXPECT_STREQ(text, "Feedback 2");

  EXPECT_TRUE(plug.getVendorString(text));
  EXPECT_STREQ(text, "Tarnwick");
  EXPECT_EQ(plug.getPlugCategory(), kPlugCategEffect);
  for (VstInt32 meter : std::initializer_list<VstInt32>{0, 1}) {
    // -1 is the base's answer for a meter it does not provide.
    EXPECT_EQ(plug.getMeterLevel(meter), -1.f);
    EXPECT_EQ(plug.getGainReduction(meter), -1.f);
  }
  EXPECT_FALSE(plug.isClipping());
  plug.setProcessFlag(1);
  plug.idleTick();
  // In the base, the process flag and the idle tick cause no host traffic.
  EXPECT_TRUE(host.requests.empty());
}
