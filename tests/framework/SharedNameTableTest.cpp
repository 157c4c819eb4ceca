#include <gtest/gtest.h>

#include "framework/ParameterNames.h"

// One test: the order of the steps is the point. It starts from the table a
// fresh process has.
TEST(SharedNameTable, CreatedEmptyFilledOnceThenOnlyRead) {
  resetParameterNamesForTests();
  ParameterNameTable* table = parameterNames();
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table, parameterNames());
  EXPECT_EQ(table->size(), 0u);
  EXPECT_EQ(parameterNumberOf("kBypass"), -1);
  EXPECT_EQ(parameterNameOf(0), nullptr);

  loadParameterNames();
  EXPECT_EQ(table->size(), 180u);
  EXPECT_EQ(parameterNumberOf("kPitchShift_b"), 50);
  EXPECT_STREQ(parameterNameOf(1000), "kGUISavedParams");
  const char* name = parameterNameOf(64);

  loadParameterNames();  // a filled table stays as it is
  EXPECT_EQ(table->size(), 180u);
  EXPECT_EQ(parameterNameOf(64), name);
  EXPECT_STREQ(name, "kMod13_b");
  EXPECT_EQ(parameterNumberOf("kNumPrograms"), 64);
  EXPECT_EQ(parameterNameOf(136), nullptr);
}
