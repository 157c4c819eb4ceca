// The global settings over their defaults resource and the registry value
// "globals". These tests use their own stores; the process-wide one is
// tested in a process of its own.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "framework/GlobalSettings.h"
#include "framework/SystemServices.h"
#include "winhost.h"

namespace {

constexpr const char* kKey = "SOFTWARE\\Tarnwick\\Vibrolune";

// Resource data has no terminating null of its own, so the length comes from SizeofResource and
// the string supplies the null that c_str() needs. A missing resource gives an empty string.
std::string defaultsResource() {
  HRSRC found = FindResourceA(nullptr, "defaults", "json");
  if (!found) return std::string();
  const char* bytes = static_cast<const char*>(LockResource(LoadResource(nullptr, found)));
  return std::string(bytes, SizeofResource(nullptr, found));
}

// Reads the registry directly instead of asking the store, so a test sees what was really written.
std::string storedGlobals() {
  char buffer[8192];
  return readRegistryValue(sizeof buffer, kKey, "globals", buffer) ? buffer : "<none>";
}

// Tests call open() themselves, after SetUp, so that they can put a value in the registry before
// the store reads it. TearDown turns registry writes on again because one test switches them off.
class GlobalSettingsTest : public ::testing::Test {
 protected:
  void SetUp() override { w32::useMemoryRegistry(); }
  void TearDown() override {
    store.release();
    w32::setRegistryWritable(true);
  }
  // Makes the store as the first effect of a process does.
  void open() {
    // The key must be set before reload(), which takes no argument and has to find it in the
    // store.
    store.key = jsonDuplicateText(kKey);
    store.reload();
  }
  GlobalSettings store;
};

// With nothing stored, initDefaults() builds the values from the defaults and writes them at once,
// without a setValue() call. They appear in the order of the defaults resource.
TEST_F(GlobalSettingsTest, FirstRunWritesEveryDefault) {
  open();
  EXPECT_EQ(store.getValue("Hide Mouse"), -1);  // no values before the defaults
  store.initDefaults(defaultsResource().c_str());
  EXPECT_EQ(storedGlobals(),
            "{\"MouseWheel Sensitivity\":0,\"Hide Mouse\":0,\"Sticky Hover\":0,"
            "\"Sync New Extra Range\":0,\"Pitch values in\":0}");
}

TEST_F(GlobalSettingsTest, TheDefaultsDescribeTheSettings) {
  open();
  store.initDefaults(defaultsResource().c_str());
  EXPECT_EQ(store.getSettingCount(), 5);
  EXPECT_STREQ(store.getSettingName(0), "MouseWheel Sensitivity");
  // A negative index gives the first setting, while an index past the end gives null.
  EXPECT_STREQ(store.getSettingName(-2), "MouseWheel Sensitivity");
  EXPECT_STREQ(store.getSettingName(4), "Pitch values in");
  EXPECT_EQ(store.getSettingName(5), nullptr);
  const int counts[] = {3, 2, 2, 2, 2};
  for (int n = 0; n < 5; ++n) {
    EXPECT_EQ(store.getValueCount(n), counts[n]) << n;
    EXPECT_EQ(store.getSettingPage(n), 0) << n;
  }
  EXPECT_STREQ(store.getValueLabel(0, 2), "Fine");
  EXPECT_STREQ(store.getValueLabel(4, 1), "%");
  EXPECT_EQ(store.getValueLabel(4, 2), nullptr);
  EXPECT_EQ(store.getValueCount(5), 0);
  EXPECT_EQ(store.getValueLabel(7, 0), nullptr);

  // Later defaults do not replace the first.
  store.initDefaults("{\"Other\": {\"value\": 1}}");
  EXPECT_EQ(store.getSettingCount(), 5);
}

TEST_F(GlobalSettingsTest, TheDefaultsResourceHoldsTheFiveSettings) {
  // An empty object still parses, so values exist and none are rebuilt. Each lookup then has to
  // fall back to the default, unlike a first run.
  writeGlobalsValue(kKey, "{}");  // nothing stored: every value is the default
  open();
  store.initDefaults(defaultsResource().c_str());
  struct Row {
    const char* name;
    std::vector<std::string> labels;
  } rows[] = {
      {"MouseWheel Sensitivity", {"Broad", "Med", "Fine"}},
      {"Hide Mouse", {"Off", "On"}},
      {"Sticky Hover", {"Off", "On"}},
      {"Sync New Extra Range", {"Off", "On"}},
      {"Pitch values in", {"Cents", "%"}},
  };
  ASSERT_EQ(store.getSettingCount(), 5);
  for (int n = 0; n < 5; ++n) {
    const Row& row = rows[n];
    EXPECT_STREQ(store.getSettingName(n), row.name);
    EXPECT_EQ(store.getValue(row.name), 0) << row.name;
    EXPECT_EQ(store.getSettingPage(n), 0) << row.name;
    std::vector<std::string> labels;
    // The loop stops at getValueCount() because a label past the end is null, and a std::string
    // must not be made from null.
    for (int k = 0; k < store.getValueCount(n); ++k) labels.push_back(store.getValueLabel(n, k));
    EXPECT_EQ(labels, row.labels) << row.name;
  }
}

TEST_F(GlobalSettingsTest, StoredValuesLookupsAndAppending) {
  writeGlobalsValue(kKey, "{\"Hide Mouse\":1,\"MouseWheel Sensitivity\":2}");  // an older version's text
  open();
  store.initDefaults(defaultsResource().c_str());  // values exist: nothing rebuilt
  EXPECT_EQ(storedGlobals(), "{\"Hide Mouse\":1,\"MouseWheel Sensitivity\":2}");
  struct Case {
    const char* name;
    int value;
  } cases[] = {
      {"hide mouse", 1},
      {"MOUSEWHEEL SENSITIVITY", 2},
      {"Pitch values in", 0},  // not stored: the default
      {"Unknown Setting", -2},
  };
  for (const Case& c : cases) EXPECT_EQ(store.getValue(c.name), c.value) << c.name;

  store.setValue("Pitch values in", 1);
  // Changing a stored value keeps its place and its stored spelling, "Hide Mouse". A setting not
  // stored before is appended at the end.
  store.setValue("HIDE MOUSE", 0);
  EXPECT_EQ(storedGlobals(), "{\"Hide Mouse\":0,\"MouseWheel Sensitivity\":2,\"Pitch values in\":1}");
  EXPECT_EQ(store.getValue("pitch values in"), 1);
}

// The result tells which part is missing: -1 without values, 0 with values but no defaults, and -3
// when the setting's default has no "value" member.
TEST_F(GlobalSettingsTest, AnswersWithoutDefaultsOrValues) {
  writeGlobalsValue(kKey, "{}");
  open();
  EXPECT_EQ(store.getValue("Hide Mouse"), 0);  // values but no defaults
  store.initDefaults("{\"No Value\": {\"page\": 1}}");
  EXPECT_EQ(store.getValue("No Value"), -3);
  EXPECT_EQ(store.getSettingPage(0), 1);
  EXPECT_EQ(store.getValueCount(0), 0);
}

TEST_F(GlobalSettingsTest, TextThatDoesNotParse) {
  writeGlobalsValue(kKey, "{\"Hide Mouse\":");
  open();
  EXPECT_EQ(store.getValue("Hide Mouse"), -1);
  store.initDefaults("{broken");  // no defaults: no values built, nothing written
  EXPECT_EQ(store.getValue("Hide Mouse"), -1);
  // Without values there is nothing to set, so the call leaves the unreadable stored text as it
  // was.
  store.setValue("Hide Mouse", 1);
  EXPECT_EQ(storedGlobals(), "{\"Hide Mouse\":");
  // Stored text that does not parse is rebuilt from the defaults.
  store.release();
  open();
  store.initDefaults(defaultsResource().c_str());
  EXPECT_EQ(store.getValue("Hide Mouse"), 0);
  // Searching backwards from position 0 can match only at the start, so a result of 0 means the
  // text begins with this prefix.
  EXPECT_EQ(storedGlobals().rfind("{\"MouseWheel Sensitivity\":0,", 0), 0u);
}

// setValue() changes the value in memory even when the registry refuses the write. The registry
// still holds the 0 that initDefaults() wrote while writing was allowed.
TEST_F(GlobalSettingsTest, AFailedWriteKeepsTheValueInMemory) {
  open();
  store.initDefaults(defaultsResource().c_str());
  w32::setRegistryWritable(false);
  store.setValue("Sticky Hover", 1);
  EXPECT_EQ(store.getValue("Sticky Hover"), 1);
  EXPECT_EQ(storedGlobals().find("\"Sticky Hover\":1"), std::string::npos);
}

}  // namespace
