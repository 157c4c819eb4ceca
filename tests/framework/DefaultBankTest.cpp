// Loading a new effect's starting bank from the install folder.
#include <gtest/gtest.h>
#include <windows.h>

#include <fstream>

#include "StateTestSupport.h"
#include "framework/GlobalSettings.h"
#include "winhost.h"

namespace {

namespace fs = std::filesystem;

// Bank chunk bytes whose program 0 is named `name`.
Bytes bankNamed(const char* name) {
  // The bytes are copied while the effect still exists, so the result stays valid whoever owns the
  // chunk memory. The name must fit the program's name field, as strcpy does not check.
  StateEffect effect;
  std::strcpy(effect.programs[0].name, name);
  void* data = nullptr;
  const VstInt32 size = effect.getChunk(&data, false);
  return Bytes(static_cast<unsigned char*>(data), static_cast<unsigned char*>(data) + size);
}

// Missing folders are created first because ofstream does not make them. An existing file is
// replaced, and empty bytes leave an empty file. The stream closes on return, so the file can be
// read at once.
void writeFile(const std::string& path, const Bytes& bytes) {
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

void setRegistryPath(const std::string& folder) {
  HKEY key = nullptr;
  // A failed assertion leaves only this helper, not the calling test.
  ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "SOFTWARE\\Tarnwick\\Vibrolune", 0, nullptr, 0,
                            KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  // The size counts the terminating null, which REG_SZ data includes; an empty folder is therefore
  // stored as one byte.
  RegSetValueExA(key, "Path", 0, REG_SZ, reinterpret_cast<const BYTE*>(folder.c_str()),
                 static_cast<DWORD>(folder.size() + 1));
  RegCloseKey(key);
}

// The memory registry is switched on before anything reads or writes a key. Drive letters map to
// folders below the temporary home, so C: is drive_c and D: is drive_d.
class DefaultBankTest : public ::testing::Test {
 protected:
  void SetUp() override {
    w32::useMemoryRegistry();
    settings.key = jsonDuplicateText("SOFTWARE\\Tarnwick\\Vibrolune");
    install = home.path + "/drive_c/Program Files/Tarnwick/Vibrolune/";
  }
  void TearDown() override { settings.release(); }

  FakeHost host;
  TempHome home;
  GlobalSettings settings;
  std::string install;
  // Starts with a marker text, so a test can tell a path that was emptied from one never written.
  char path[kDefaultsPathSize] = "unset";
};

TEST_F(DefaultBankTest, DefaultBankElseFactoryBankElseBuiltIns) {
  const char* const defaultPath = "C:\\Program Files\\Tarnwick\\Vibrolune\\Default Bank.vlb";
  struct Case {
    bool defaultBank;
    bool factoryBank;
    const char* loaded;  // program 0's name afterwards
  } cases[] = {
      {false, true, "Factory"},
      {true, true, "Default"},
      {true, false, "Default"},
      {false, false, "-"},
  };
  for (const Case& c : cases) {
    // Clears the files of the previous row, which would otherwise still be found. The effect is
    // new in each round too, so "-" means that nothing was loaded.
    fs::remove_all(home.path + "/drive_c");
    if (c.defaultBank) writeFile(install + "Default Bank.vlb", bankNamed("Default"));
    if (c.factoryBank) writeFile(install + "Factory Bank.vlb", bankNamed("Factory"));
    StateEffect effect;
    loadDefaultBank(&settings, path, &effect);
    EXPECT_STREQ(effect.programs[0].name, c.loaded);
    EXPECT_STREQ(path, defaultPath);  // whichever file was loaded
  }
}

TEST_F(DefaultBankTest, RegistryPathNamesTheInstallFolder) {
  setRegistryPath("D:\\Banks");
  writeFile(home.path + "/drive_d/Banks/Factory Bank.vlb", bankNamed("From D"));
  writeFile(install + "Default Bank.vlb", bankNamed("Default"));  // not looked at
  StateEffect effect;
  loadDefaultBank(&settings, path, &effect);
  EXPECT_STREQ(path, "D:\\Banks\\Default Bank.vlb");
  EXPECT_STREQ(effect.programs[0].name, "From D");

  // An empty "Path" counts as missing.
  setRegistryPath("");
  // The same effect is used again: its name going from "From D" to "Default" shows that the second
  // load took place.
  loadDefaultBank(&settings, path, &effect);
  EXPECT_STREQ(path, "C:\\Program Files\\Tarnwick\\Vibrolune\\Default Bank.vlb");
  EXPECT_STREQ(effect.programs[0].name, "Default");
}

TEST_F(DefaultBankTest, APathThatDoesNotFitLoadsNothing) {
  writeFile(install + "Factory Bank.vlb", bankNamed("Factory"));
  // The folder alone is 3 + kDefaultsPathSize - 12 characters and fits. Adding the backslash and
  // the 16 characters of the file name makes it kDefaultsPathSize + 8, before the null.
  setRegistryPath("C:\\" + std::string(kDefaultsPathSize - 12, 'x'));
  StateEffect effect;
  loadDefaultBank(&settings, path, &effect);
  EXPECT_STREQ(path, "");
  EXPECT_STREQ(effect.programs[0].name, "-");
}

// The factory bank stands in only for a default bank that cannot be opened, not for one with
// unusable contents: an empty file, a few binary bytes or unfinished JSON.
TEST_F(DefaultBankTest, AnEmptyOrBrokenDefaultBankChangesNothing) {
  writeFile(install + "Factory Bank.vlb", bankNamed("Factory"));
  for (const Bytes& broken : {Bytes{}, Bytes{'Z', 'I', 'P', ' ', 0, 1}, Bytes{'{', '"'}}) {
    writeFile(install + "Default Bank.vlb", broken);
    StateEffect effect;
    loadDefaultBank(&settings, path, &effect);
    EXPECT_STREQ(effect.programs[0].name, "-");  // the default bank opened, so no fallback
  }
}

}  // namespace
