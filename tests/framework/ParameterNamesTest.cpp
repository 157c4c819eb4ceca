/*
 * Checks the layout of the enum text, then the table that parseEnumText() fills from it with pairs
 * of name and number. Lookups run both ways over the same entries, and since names and numbers may
 * repeat, the earliest entry has to win in either direction. Tests that need the full text get a
 * fresh table from parsedTable(), so no entries leak from one to another.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "framework/ParameterNames.h"

namespace {

ParameterNameTable parsedTable() {
  ParameterNameTable t;
  t.parseEnumText();
  return t;
}

}  // namespace

TEST(ParameterEnumText, HasTheStoredForm) {
  const std::string text = parameterEnumText;
  // Searching backwards from position 0 can match only at the very start, so this is a prefix
  // check.
  EXPECT_EQ(text.rfind("kBypass=0, kPitchShift, ", 0), 0u);
  EXPECT_EQ(text.substr(text.size() - std::strlen("kNumPrograms=64")), "kNumPrograms=64");
  // Every comma is followed by exactly one blank and preceded by none.
  for (std::size_t i = text.find(','); i != std::string::npos; i = text.find(',', i + 1)) {
    ASSERT_EQ(text[i + 1], ' ') << "at " << i;
    ASSERT_NE(text[i + 2], ' ') << "at " << i;
    ASSERT_NE(text[i - 1], ' ') << "at " << i;
  }
}

TEST(ParameterNameTable, ParsesEveryEntryWithItsNumber) {
  const ParameterNameTable t = parsedTable();
  EXPECT_EQ(t.size(), 180u);

  struct Case {
    const char* name;
    int32_t number;
  };
  const Case cases[] = {
      {"kBypass", 0},          {"kMod11", 13},          {"kMod49", 48},
      {"kPitchLock", 49},      {"kPitchShift_b", 50},   {"kPitchLock_b", 98},
      {"kSequenceRandom", 134}, {"kNumParams", 135},    {"kGUIParams", 500},
      {"kGUIPrefsChange", 511}, {"kGUIPresetBox", 513}, {"kGUIPanel", 533},
      {"kGUIModShow", 1000},   {"kGUIControls", 1007},  {"kGUIEndOfSavedParams", 1008},
      {"kNumPrograms", 64},
  };
  for (const Case& c : cases) EXPECT_EQ(t.numberOf(c.name), c.number) << c.name;

  // The numbers the code uses are the numbers the text gives.
  EXPECT_EQ(t.numberOf("kDelaySynchTime_b"), kDelaySynchTime_b);
  EXPECT_EQ(t.numberOf("kGUIUndo"), kGUIUndo);
  EXPECT_EQ(t.numberOf("kGUISnap"), kGUISnap);
}

TEST(ParameterNameTable, NameLookupAnswersTheFirstEntry) {
  const ParameterNameTable t = parsedTable();
  struct Case {
    int32_t number;
    const char* name;  // null: no entry
  };
  // 1000 is also the number of kGUIModShow and 64 that of kNumPrograms, but the entries named here
  // come earlier in the text. 136 is just past kNumParams, and 512 lies in the gap between 511 and
  // 513.
  const Case cases[] = {
      {1000, "kGUISavedParams"}, {64, "kMod13_b"}, {135, "kNumParams"},
      {1007, "kGUIControls"},    {0, "kBypass"},   {136, nullptr},
      {512, nullptr},            {-1, nullptr},
  };
  for (const Case& c : cases) {
    if (c.name)
      EXPECT_STREQ(t.nameOf(c.number), c.name) << c.number;
    else
      EXPECT_EQ(t.nameOf(c.number), nullptr) << c.number;
  }
}

TEST(ParameterNameTable, NumberLookupMatchesWholeNamesExactly) {
  const ParameterNameTable t = parsedTable();
  // No case folding, trimming or prefix matching takes place, and -1 is the answer for no entry.
  for (const char* name : {"kbypass", "kBypass ", " kBypass", "kBypas", "kBypass=0", ""})
    EXPECT_EQ(t.numberOf(name), -1) << '"' << name << '"';
  EXPECT_EQ(t.numberOf(nullptr), -1);
}

TEST(ParameterNameTable, RepeatedNamesAndNumbersAnswerTheFirst) {
  ParameterNameTable t;
  t.add("a", 7);
  t.add("b", 7);
  t.add("a", 9);
  EXPECT_EQ(t.size(), 3u);
  EXPECT_EQ(t.numberOf("a"), 7);
  EXPECT_STREQ(t.nameOf(7), "a");
  EXPECT_EQ(t.nameOf(9), t.nameOf(9));
  EXPECT_STREQ(t.nameOf(9), "a");
}

TEST(ParameterNameTable, FillingTwiceChangesNoAnswer) {
  ParameterNameTable t = parsedTable();
  t.parseEnumText();
  // Parsing appends instead of replacing: 2 * 180 entries, with the repeats behind the originals
  // where lookups never reach them.
  EXPECT_EQ(t.size(), 360u);
  EXPECT_EQ(t.numberOf("kGUIModShow"), 1000);
  EXPECT_STREQ(t.nameOf(1000), "kGUISavedParams");
  EXPECT_STREQ(t.nameOf(64), "kMod13_b");
}
