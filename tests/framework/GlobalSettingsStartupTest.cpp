// The process-wide settings store reads the registry once, when it is made.
#include <gtest/gtest.h>

#include "framework/GlobalSettings.h"
#include "framework/SystemServices.h"
#include "winhost.h"

namespace {

TEST(GlobalSettingsStartup, TheStoreReadsTheRegistryWhenItIsMade) {
  w32::useMemoryRegistry();
  resetGlobalSettingsForTests();  // as in a fresh process
  writeGlobalsValue("SOFTWARE\\Tarnwick\\Vibrolune", "{\"Hide Mouse\":1}");
  GlobalSettings* store = getGlobalSettings();
  ASSERT_TRUE(store);
  EXPECT_STREQ(store->key, "SOFTWARE\\Tarnwick\\Vibrolune");
  EXPECT_EQ(store->getValue("Hide Mouse"), 1);

  // Another process's later change is not seen by this store.
  writeGlobalsValue("SOFTWARE\\Tarnwick\\Vibrolune", "{\"Hide Mouse\":0}");
  EXPECT_EQ(getGlobalSettings(), store);
  EXPECT_EQ(store->getValue("Hide Mouse"), 1);
}

}  // namespace
