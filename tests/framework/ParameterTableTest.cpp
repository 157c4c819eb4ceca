#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "TestPlug.h"

// What the effect's table means once the effect base has computed its
// normalised defaults.

TEST(ParameterTable, NormalisedDefaults) {
  FakeHost host;
  TestPlug plug;
  struct Case {
    VstInt32 index;
    float value;
  };
  const Case cases[] = {
      {kBypass, 0},         {kPitchShift, 0.5f},  {kWetDry, 1},        {kDelay, 0},
      {kFeedback, 0.5f},    {kGain, 0.5f},        {kFreq, 1},          {kQ, 0.5f},
      {kFadeTime, 1},       {kOutMix, 1},         {kMod11, 0.5f},      {kMod49_b, 0.5f},
      {kSync1, 0.4f},       {kSmooth2, 0},        {kPhase3, 0.5f},     {kEnvLPF, 1},
      {kEnvAttack, 0.349485f}, {kEnvRelease, 0.234224f}, {kEnvThresh, 1.f / 3},
      {kEnvScale, 0.5f},    {kDistortion, 1},     {kDelaySmooth, 2.f / 3},
      {kDelaySynchTime, 0.4f}, {kTopology, 0.25f}, {kGainPoint, 0.8f}, {kSequenceRate, 0},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(plug.getParameterDefault(c.index), c.value, 1e-6f) << c.index;
    EXPECT_EQ(parameterTable[c.index].value, plug.getParameterDefault(c.index)) << c.index;
  }
  // Defaults at the top of their range come back as the maximum.
  for (VstInt32 i : {kFreq, kFreq_b, kWetDry, kFadeTime, kOutMix, kDistortion, kEnvLPF})
    EXPECT_EQ(plug.toPlain(i, plug.getParameterDefault(i)), parameterTable[i].maximum) << i;
  EXPECT_FLOAT_EQ(plug.toPlain(kGain, plug.getParameterDefault(kGain)), 100.f);
}

TEST(ParameterTable, SecondEngineRowsDifferOnlyInTheirNames) {
  for (VstInt32 n = 1; n <= 49; ++n) {
    const ParameterInfo& a = parameterTable[n];
    const ParameterInfo& b = parameterTable[49 + n];
    EXPECT_EQ(std::string(b.name), std::string(a.name) + " 2") << n;
    EXPECT_STREQ(b.label, a.label) << n;
    EXPECT_EQ(b.plainValue, a.plainValue) << n;
    EXPECT_EQ(b.minimum, a.minimum) << n;
    EXPECT_EQ(b.maximum, a.maximum) << n;
    EXPECT_EQ(b.curve, a.curve) << n;
  }
}

TEST(ParameterTable, ModulationAmountsAreNamedBySourceAndDestination) {
  for (int s = 1; s <= 4; ++s) {
    for (int d = 1; d <= 9; ++d) {
      const ParameterInfo& row = parameterTable[13 + 9 * (s - 1) + (d - 1)];
      EXPECT_EQ(std::string(row.name), "Mod " + std::to_string(s) + "->" + std::to_string(d));
      EXPECT_STREQ(row.label, "%");
      EXPECT_EQ(row.minimum, -100.f);
      EXPECT_EQ(row.maximum, 100.f);
      EXPECT_EQ(row.plainValue, 0.f);
      EXPECT_EQ(row.curve, kCurveLinear);
    }
  }
}

TEST(ParameterTable, EveryRowIsUsable) {
  // The effect base writes each row's normalised default when it is built.
  FakeHost host;
  TestPlug plug;
  for (VstInt32 i = 0; i < kNumParams; ++i) {
    const ParameterInfo& row = parameterTable[i];
    EXPECT_GT(std::strlen(row.name), 0u) << i;
    EXPECT_LT(row.minimum, row.maximum) << i;
    EXPECT_GE(row.plainValue, row.minimum) << i;
    EXPECT_LE(row.plainValue, row.maximum) << i;
    EXPECT_GE(row.curve, kCurveLinear) << i;
    EXPECT_LE(row.curve, kCurveBipolarCube) << i;
    if (row.curve == kCurveLog) {
      EXPECT_GT(row.minimum, 0.f) << i;
    }
    // The default survives the trip through its normalised form.
    const float back = normalizedToPlain(row.curve, row.value, row.minimum, row.maximum);
    EXPECT_NEAR(back, row.plainValue, 1e-4f * (row.maximum - row.minimum)) << i;
  }
}

TEST(ParameterTable, SelectorsAndTheirHostSteps) {
  FakeHost host;
  TestPlug plug;
  // The dotted/triplet selector of the sequencer uses the on/off curve over 0..2.
  EXPECT_EQ(plug.toPlain(kSequenceRateDot, 0.5f), 1.f);
  EXPECT_EQ(plug.toPlain(kSequenceRateDot, 0.99f), 1.f);
  EXPECT_EQ(plug.toPlain(kSequenceRateDot, 1.f), 2.f);
  EXPECT_EQ(plug.getParameterSteps(kSequenceRateDot), 1);
  // The tempo-synced LFO rate is continuous: fractions lie between menu items.
  EXPECT_FLOAT_EQ(plug.toPlain(kSync1, 0.45f), 4.5f);
  // Host automation is rescaled for the one parameter with five steps.
  int fiveSteps = 0;
  for (VstInt32 i = 0; i < kNumParams; ++i) fiveSteps += plug.getParameterSteps(i) == 5;
  EXPECT_EQ(fiveSteps, 1);
  EXPECT_EQ(plug.getParameterSteps(kGainPoint), 5);
  // Selectors report one step per plain value (the delay note lengths have
  // one value more than menu items).
  struct Case {
    VstInt32 index;
    VstInt32 items;
  };
  for (const Case& c : {Case{kMode, 10}, Case{kDelayMode_b, 3}, Case{kFiltType, 9},
                        Case{kStereoMode, 3}, Case{kEnvSource, 3}, Case{kTrip2, 3},
                        Case{kSequenceRate, 7}, Case{kDelaySynchTime_b, 15}})
    EXPECT_EQ(plug.getParameterSteps(c.index), c.items) << c.index;
}
