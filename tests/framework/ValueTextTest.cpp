/*
 * Checks the text a plug writes for a parameter value. Most cases turn a normalized value into
 * text through displayValue, with the row's curve, label and size deciding the form. Custom rows
 * cover the formatting rules and the effect's own rows cover real parameters, while the last tests
 * cover indices outside the table and a process locale with a decimal comma.
 */
#include <gtest/gtest.h>

#include <initializer_list>
#include <clocale>
#include <cstring>
#include <string>

#include "TestPlug.h"

namespace {

// Fields not set here are zero, and the default value is the minimum.
ParameterInfo row(const char* label, float minimum, float maximum, int32_t curve) {
  ParameterInfo r{};
  std::strcpy(r.name, "Test");
  std::strcpy(r.label, label);
  r.minimum = minimum;
  r.maximum = maximum;
  r.plainValue = minimum;
  r.curve = curve;
  return r;
}

std::string textOf(PlugBase& plug, VstInt32 index, float normalized) {
  char text[64];
  // Filler instead of zeros, so an unwritten text or a missing terminator cannot pass unnoticed.
  std::memset(text, '#', sizeof text);
  plug.displayValue(index, normalized, text, false);
  return text;
}

}  // namespace

TEST(ValueText, ByCurveAndLabel) {
  FakeHost host;
  struct Case {
    ParameterInfo info;
    float plain;
    const char* text;
  };
  // Hz switches to kHz above 1000, judged by magnitude, so 1000.5 gives 1.0 kHz and -1500 gives
  // -1.5 kHz. Other units drop their two decimals from 1000 on. Steps of 6 and 12 go to the
  // multiple towards zero: -7 shows -6 and 30 shows 24. An empty label still leaves the space
  // after the number.
  const Case cases[] = {
      {row("Hz", 0, 2000, kCurveLinear), 1000, "1000 Hz"},
      {row("Hz", 0, 2000, kCurveLinear), 1000.5f, "1.0 kHz"},
      {row("Hz", -2000, 2000, kCurveLinear), -1500, "-1.5 kHz"},
      {row("dB", -100, 100, kCurveLinear), -48, "-48.00 dB"},
      {row("%", 0, 100, kCurveLinear), 50, "50 %"},
      {row("", 0, 2000, kCurveLinear), 1, "1.00 "},
      {row("", 0, 2000, kCurveLinear), 1000, "1000 "},
      {row("ms", 0, 2000, kCurveLinear), 250, "250.00 ms"},
      {row("ms", 0, 2000, kCurveLinear), 1000, "1000 ms"},
      {row("ms", 0, 2000, kCurveLinear), 999.5f, "999.50 ms"},
      {row("hz", 0, 2000, kCurveLinear), 1500, "1500 hz"},  // labels compare exactly
      {row("", 0, 9, kCurveSteps), 3, "3 "},
      {row("None/Dot/Triplet", 0, 2, kCurveSteps), 2, "2 None/Dot/Triplet"},
      {row("Hz", -24, 24, kCurveSteps6), -7, "-6 Hz"},  // step curves ignore the label's meaning
      {row("x", 0, 48, kCurveSteps12), 30, "24 x"},
      {row("On/Off", 0, 1, kCurveOnOff), 0, "Off"},
      {row("On/Off", 0, 1, kCurveOnOff), 1, "On"},
  };
  for (const Case& c : cases) {
    // The row replaces index 0, which is why the conversion and the text below both use 0. The
    // table is declared before the plug, so its rows outlive the pointer given to it.
    TableWithRow table(c.info);
    TestPlug plug(FakeHost::callback, table.rows);
    const float x = plug.toNormalized(0, c.plain);
    EXPECT_EQ(textOf(plug, 0, x), c.text) << c.info.label << " " << c.plain;
  }
}

TEST(ValueText, EffectRowsTheHostShows) {
  FakeHost host;
  TestPlug plug;
  // The middle of a logarithmic 20..22000 range is the square root of 20 x 22000, about 663.
  EXPECT_EQ(textOf(plug, kFreq, 0.5f), "663 Hz");
  EXPECT_EQ(textOf(plug, kFreq, 1.f), "22.0 kHz");
  // The switch turns on only at the top of its range, so even 0.99 reads Off.
  EXPECT_EQ(textOf(plug, kBypass, 0.99f), "Off");
  EXPECT_EQ(textOf(plug, kBypass, 1.f), "On");
  EXPECT_EQ(textOf(plug, kEnvThresh, plug.getParameterDefault(kEnvThresh)), "-48.00 dB");
  EXPECT_EQ(textOf(plug, kDelaySynchTime, plug.getParameterDefault(kDelaySynchTime)), "6 ");

  char text[64];
  plug.getParameterDisplay(kGain, text);  // the current value, 100 of 200
  EXPECT_STREQ(text, "100 %");
  plug.setParameter(kGain, 0.25f);
  plug.getParameterDisplay(kGain, text);
  EXPECT_STREQ(text, "50 %");
  plug.displayCurrentValue(kDelay, text, true);
  EXPECT_STREQ(text, "0.00 ms");
}

TEST(ValueText, OutsideTheParametersWritesNothing) {
  FakeHost host;
  TestPlug plug;
  // Covers one below the first index, one past the last, and one far beyond. Each call must leave
  // the buffer as it was.
  for (VstInt32 index : std::initializer_list<VstInt32>{-1, kNumParams, 1000}) {
    char text[8] = "keep";
    plug.displayValue(index, 0.5f, text, false);
    EXPECT_STREQ(text, "keep");
    plug.getParameterDisplay(index, text);
    plug.getParameterName(index, text);
    plug.getParameterLabel(index, text);
    EXPECT_STREQ(text, "keep");
  }
}

TEST(ValueText, DecimalPointIgnoresTheProcessLocale) {
  const char* german = std::setlocale(LC_ALL, "de_DE.UTF-8");
  // Systems name this locale differently, so both spellings are tried before the test is skipped.
  if (!german) german = std::setlocale(LC_ALL, "de_DE");
  if (!german) GTEST_SKIP() << "no locale with a decimal comma installed";
  ASSERT_STREQ(std::localeconv()->decimal_point, ",");
  FakeHost host;
  TestPlug plug;
  const std::string text = textOf(plug, kFreq, 1.f);
  // The locale is process-wide, so it is reset before the check, and later tests do not inherit
  // the comma.
  std::setlocale(LC_ALL, "C");
  EXPECT_EQ(text, "22.0 kHz");
}
