// The Windows stand-in: registry semantics and its file store, path mapping,
// timers on the host-driven clock, global memory and the clipboard, and the
// embedded resource table.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <locale>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "winhost.h"
#include "winpath.h"

namespace fs = std::filesystem;

namespace {

// A fresh VIBROLUNE_HOME for one test.
class TempHome {
 public:
  TempHome() {
    // A writable array, because mkdtemp replaces the X characters in place.
    char pattern[] = "/tmp/vl_win32_XXXXXX";
    path = mkdtemp(pattern);
    // Copied into a string before setenv runs, since changing the environment may invalidate the
    // pointer from getenv.
    if (const char* old = std::getenv("VIBROLUNE_HOME")) previous = old;
    setenv("VIBROLUNE_HOME", path.c_str(), 1);
  }
  // Also runs when an ASSERT leaves the test early, so the variable and the folder do not leak
  // into later tests. An empty previous counts as no earlier value, and the variable is then
  // removed.
  ~TempHome() {
    if (previous.empty())
      unsetenv("VIBROLUNE_HOME");
    else
      setenv("VIBROLUNE_HOME", previous.c_str(), 1);
    fs::remove_all(path);
  }
  std::string path;
  std::string previous;  ///< the home before, given back afterwards
};

std::string queryText(HKEY key, const char* name) {
  char buffer[256] = {};
  DWORD size = sizeof buffer - 1;
  DWORD type = 0;
  if (RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size) != ERROR_SUCCESS)
    return "<missing>";
  // Keeps all the bytes the registry reported, including a stored NUL, so "hello" saved with its
  // terminator comes back as six characters. Any failed query gives "<missing>", and so does a
  // value longer than 255 bytes.
  return std::string(buffer, size);
}

TEST(Win32Registry, KeysValuesAccessAndCase) {
  w32::useMemoryRegistry();
  HKEY key = nullptr;
  // Opening does not create: the key has to be absent until the create call below.
  EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "SOFTWARE\\Maker\\App", 0, KEY_QUERY_VALUE, &key),
            ERROR_FILE_NOT_FOUND);
  DWORD disposition = 0;
  ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "SOFTWARE\\Maker\\App", 0, nullptr,
                            REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &key, &disposition),
            ERROR_SUCCESS);
  EXPECT_EQ(disposition, REG_CREATED_NEW_KEY);
  const char text[] = "hello";
  EXPECT_EQ(RegSetValueExA(key, "Greeting", 0, REG_SZ, reinterpret_cast<const BYTE*>(text), sizeof text),
            ERROR_SUCCESS);
  RegCloseKey(key);

  // Keys above a created key exist; names match without regard to case.
  ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "software\\MAKER", 0, KEY_QUERY_VALUE, &key), ERROR_SUCCESS);
  RegCloseKey(key);
  ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\maker\\APP", 0, KEY_QUERY_VALUE, &key),
            ERROR_SUCCESS);
  EXPECT_EQ(queryText(key, "GREETING"), std::string("hello\0", 6));
  EXPECT_EQ(queryText(key, "other"), "<missing>");

  // Size query, a buffer too small, and no writing through a read-only handle.
  DWORD size = 0, type = 0;
  // With no buffer the call only reports type and size, here five letters and the NUL.
  EXPECT_EQ(RegQueryValueExA(key, "greeting", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
  EXPECT_EQ(size, 6u);
  EXPECT_EQ(type, REG_SZ);
  char small[3];
  size = sizeof small;
  // Three bytes are offered and six are needed; the call fails but puts the needed size into the
  // same variable.
  EXPECT_EQ(RegQueryValueExA(key, "greeting", nullptr, nullptr, reinterpret_cast<BYTE*>(small), &size),
            ERROR_MORE_DATA);
  EXPECT_EQ(size, 6u);
  // The handle was opened with KEY_QUERY_VALUE only, which does not cover setting a value.
  EXPECT_EQ(RegSetValueExA(key, "x", 0, REG_SZ, reinterpret_cast<const BYTE*>("a"), 2), ERROR_ACCESS_DENIED);
  RegCloseKey(key);

  // A locked-down registry refuses new keys and values.
  w32::setRegistryWritable(false);
  EXPECT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "SOFTWARE\\Other", 0, nullptr, 0, KEY_ALL_ACCESS,
                            nullptr, &key, nullptr),
            ERROR_ACCESS_DENIED);
  // The switch applies beyond this test, so it has to be turned back on.
  w32::setRegistryWritable(true);
}

TEST(Win32Registry, FileStoreKeepsBytesAcrossLoads) {
  // Comes before useFileRegistry, so that the store finds its file in the temporary folder.
  TempHome home;
  w32::useFileRegistry();
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "SOFTWARE\\Maker\\App", 0, nullptr, 0,
                            KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  // Quotes, backslashes, a newline, a tab, a control byte and 0xff: bytes that would break a
  // line-based text file unless they are escaped.
  const std::string awkward = std::string("{\"a\":1,\"q\":\"x\\\\y\"}\n\t\x01") + '\xff';
  // The terminator is part of the value and has to survive the round trip as well.
  const std::string withNul = awkward + '\0';
  ASSERT_EQ(RegSetValueExA(key, "globals", 0, REG_SZ,
                           reinterpret_cast<const BYTE*>(withNul.data()),
                           static_cast<DWORD>(withNul.size())),
            ERROR_SUCCESS);
  RegCloseKey(key);
  EXPECT_TRUE(fs::exists(home.path + "/registry.txt"));

  // Forget everything held in memory: the file gives it back.
  w32::useFileRegistry();
  ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "SOFTWARE\\Maker\\App", 0, KEY_QUERY_VALUE, &key),
            ERROR_SUCCESS);
  EXPECT_EQ(queryText(key, "globals"), withNul);
  RegCloseKey(key);

  // A write by "another process" (to the file) is seen at the next call.
  {
    std::ofstream out(home.path + "/registry.txt", std::ios::app);
    // The file holds a key in brackets, then "name"=type:"data", with type 1 for REG_SZ. After C++
    // unescaping the line reads C:\\Banks\x00, where the doubled backslash stands for one and \x00
    // for the NUL.
    out << "[SOFTWARE\\Maker\\Second]\n\"Path\"=1:\"C:\\\\Banks\\x00\"\n";
  }
  // No reload is requested here, so the open call itself has to notice the changed file.
  ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "SOFTWARE\\Maker\\Second", 0, KEY_QUERY_VALUE, &key),
            ERROR_SUCCESS);
  // Eight characters of path plus the NUL make 9 bytes.
  EXPECT_EQ(queryText(key, "path"), std::string("C:\\Banks\0", 9));
  RegCloseKey(key);
  // Leaves the file store before TempHome deletes the folder beneath it.
  w32::useMemoryRegistry();
}

TEST(Win32Registry, FileStoreIgnoresTheProcessLocale) {
  // A host may make a grouping locale global; the file's numbers keep one form.
  std::locale grouping;
  try {
    // Throws when the system lacks this locale; the test is then skipped, as it could prove
    // nothing.
    grouping = std::locale("de_DE.UTF-8");
  } catch (const std::runtime_error&) {
    GTEST_SKIP() << "de_DE.UTF-8 locale not installed";
  }
  TempHome home;
  w32::useFileRegistry();
  // Installs the locale for the rest of the test and puts the old one back on every way out,
  // including a failed ASSERT.
  struct GlobalLocale {
    explicit GlobalLocale(const std::locale& l) : previous(std::locale::global(l)) {}
    ~GlobalLocale() { std::locale::global(previous); }
    std::locale previous;
  } global(grouping);
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "SOFTWARE\\Maker\\App", 0, nullptr, 0,
                            KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  const BYTE data[] = {1, 2, 3, 4};
  // Large enough to be grouped: under the German locale a stream would print 1.234.567, which does
  // not read back as the same number.
  const DWORD bigType = 1234567;
  EXPECT_EQ(RegSetValueExA(key, "Big", 0, bigType, data, sizeof data), ERROR_SUCCESS);
  w32::useFileRegistry();  // forget what memory holds: the file gives it back
  DWORD type = 0, size = sizeof data;
  BYTE back[4] = {};
  // Uses the handle opened before the reload, so open handles must keep working across it.
  EXPECT_EQ(RegQueryValueExA(key, "Big", nullptr, &type, back, &size), ERROR_SUCCESS);
  EXPECT_EQ(type, bigType);
  EXPECT_EQ(std::memcmp(back, data, sizeof data), 0);
  RegCloseKey(key);
  w32::useMemoryRegistry();
}

TEST(Win32Paths, WindowsPathsMapOntoTheHomeFolder) {
  const char* before = std::getenv("VIBROLUNE_HOME");
  // Copied at once, because the setenv below may invalidate the pointer.
  const std::string previous = before ? before : "";
  // The folder need not exist, since the cases compare strings only.
  setenv("VIBROLUNE_HOME", "/home/u/.vl", 1);
  struct Case {
    const char* path;
    const char* mapped;
  } cases[] = {
      {"C:\\Program Files\\Maker\\App\\Default Bank.vlb",
       "/home/u/.vl/drive_c/Program Files/Maker/App/Default Bank.vlb"},
      {"c:\\x", "/home/u/.vl/drive_c/x"},
      {"D:/mixed\\seps/", "/home/u/.vl/drive_d/mixed/seps/"},
      {"C:", "/home/u/.vl/drive_c"},
      {"C:name", "/home/u/.vl/drive_c/name"},
      {"C:\\Presets\\/bank.vlb", "/home/u/.vl/drive_c/Presets//bank.vlb"},
      {"/tmp/a b\\c", "/tmp/a b/c"},
      {"relative\\file.vli", "relative/file.vli"},
      {"", ""},
  };
  // The drive letter becomes a lower-case folder and backslashes become slashes. "C:name" is
  // placed at the drive's root, and a doubled separator inside a path stays doubled. Paths without
  // a drive only have their slashes changed and are not moved under the home.
  for (const Case& c : cases) EXPECT_EQ(w32::mapPath(c.path), c.mapped) << c.path;
  EXPECT_EQ(w32::mapPath(nullptr), "");
  unsetenv("VIBROLUNE_HOME");
  const char* home = std::getenv("HOME");
  // With the variable unset the base is .vibrolune under HOME, or under the current folder if HOME
  // is unset too.
  EXPECT_EQ(w32::mapPath("C:\\a"), std::string(home ? home : ".") + "/.vibrolune/drive_c/a");
  if (!previous.empty()) setenv("VIBROLUNE_HOME", previous.c_str(), 1);
}

TEST(Win32Paths, FilesAndFoldersThroughMappedPaths) {
  TempHome home;
  fs::create_directories(home.path + "/drive_c/Banks/Sub");
  std::FILE* f = w32::fopen("C:\\Banks\\one.vlb", "wb");
  ASSERT_TRUE(f);
  std::fputs("data", f);
  std::fclose(f);
  EXPECT_TRUE(fs::exists(home.path + "/drive_c/Banks/one.vlb"));
  EXPECT_TRUE(w32::isDirectory("C:\\Banks\\Sub"));
  EXPECT_FALSE(w32::isDirectory("C:\\Banks\\one.vlb"));
  EXPECT_EQ(w32::fopen("C:\\Banks\\missing.vlb", "rb"), nullptr);

  std::vector<std::string> names;
  DIR* dir = w32::opendir("C:\\Banks\\");
  ASSERT_TRUE(dir);
  // Skips "." and ".." along with other dot names. readdir promises no order, hence the sort.
  while (dirent* entry = readdir(dir))
    if (entry->d_name[0] != '.') names.push_back(entry->d_name);
  closedir(dir);
  std::sort(names.begin(), names.end());
  // Upper case sorts before lower case in a byte comparison, so "Sub" comes first.
  EXPECT_EQ(names, (std::vector<std::string>{"Sub", "one.vlb"}));
  EXPECT_EQ(w32::remove("C:\\Banks\\one.vlb"), 0);
  EXPECT_FALSE(fs::exists(home.path + "/drive_c/Banks/one.vlb"));
}

// Global because a timer callback is a plain function with no argument for user data.
std::vector<UINT_PTR> fired;
void CALLBACK recordTimer(HWND, UINT message, UINT_PTR id, DWORD) {
  EXPECT_EQ(message, WM_TIMER);
  fired.push_back(id);
}

TEST(Win32Timers, FireWhenPumpedOnTheVirtualClock) {
  w32::useVirtualClock(1000);
  fired.clear();
  EXPECT_EQ(GetTickCount(), 1000u);
  // Without a window the id passed in is ignored, and the returned one identifies the timer.
  const UINT_PTR a = SetTimer(nullptr, 0, 10, recordTimer);
  const UINT_PTR b = SetTimer(nullptr, 0, 25, recordTimer);
  ASSERT_NE(a, 0u);
  ASSERT_NE(b, 0u);
  EXPECT_NE(a, b);
  EXPECT_EQ(w32::pumpTimers(), 0);  // nothing due yet
  w32::advanceClock(9);
  EXPECT_EQ(w32::pumpTimers(), 0);
  // The clock reaches 1010, exactly the first timer's due time, so a timer fires at its expiry and
  // not just after it.
  w32::advanceClock(1);
  EXPECT_EQ(w32::pumpTimers(), 1);
  // A late pump fires each due timer once (messages are coalesced).
  w32::advanceClock(100);
  // At 1110 the 10 ms timer has missed many ticks but fires once, as does the 25 ms one.
  EXPECT_EQ(w32::pumpTimers(), 2);
  EXPECT_EQ(fired, (std::vector<UINT_PTR>{a, a, b}));

  // Stepping fires at every expiry: from 1110, 10 ms ticks at 1120..1200 and
  // 25 ms ticks at 1135..1185.
  fired.clear();
  // The count shows that the late pump restarted both intervals at 1110. Had the 25 ms timer kept
  // its old rhythm from 1025, it would have fired four times, at 1125, 1150, 1175 and 1200.
  EXPECT_EQ(w32::runTimers(90), 9 + 3);
  EXPECT_EQ(GetTickCount(), 1200u);

  // Timers belong to the thread that made them.
  w32::advanceClock(50);
  // Starts at -1, so a 0 afterwards proves the thread ran and found nothing, although 50 ms have
  // passed and both timers are due here.
  int firedElsewhere = -1;
  std::thread other([&] { firedElsewhere = w32::pumpTimers(); });
  other.join();
  EXPECT_EQ(firedElsewhere, 0);

  EXPECT_TRUE(KillTimer(nullptr, a));
  EXPECT_FALSE(KillTimer(nullptr, a));
  EXPECT_TRUE(KillTimer(nullptr, b));
  EXPECT_EQ(w32::timerCount(), 0u);
  w32::useRealClock();
}

TEST(Win32Clipboard, BlocksFormatsAndFaults) {
  w32::resetClipboard();
  // GHND means movable and zero-filled; a movable block has to be locked to get a pointer to its
  // bytes.
  HGLOBAL block = GlobalAlloc(GHND, 8);
  ASSERT_TRUE(block);
  EXPECT_EQ(GlobalSize(block), 8u);
  char* bytes = static_cast<char*>(GlobalLock(block));
  EXPECT_EQ(bytes[7], 0);  // zeroed
  std::strcpy(bytes, "oem");
  GlobalUnlock(block);

  // A refused call leaves the block with the caller, so the same block can be offered again below.
  EXPECT_EQ(SetClipboardData(CF_OEMTEXT, block), nullptr);  // not open
  ASSERT_TRUE(OpenClipboard(nullptr));
  EXPECT_FALSE(OpenClipboard(nullptr));  // held
  EXPECT_TRUE(EmptyClipboard());
  // From here the block belongs to the clipboard, which is why the test does not free it.
  EXPECT_EQ(SetClipboardData(CF_OEMTEXT, block), block);
  EXPECT_TRUE(IsClipboardFormatAvailable(CF_TEXT));  // synthesised from OEM text
  EXPECT_FALSE(IsClipboardFormatAvailable(CF_UNICODETEXT));
  // The handle stays the clipboard's property: it is locked and unlocked but not freed.
  HANDLE text = GetClipboardData(CF_TEXT);
  ASSERT_TRUE(text);
  EXPECT_STREQ(static_cast<const char*>(GlobalLock(text)), "oem");
  GlobalUnlock(text);
  EXPECT_TRUE(CloseClipboard());
  EXPECT_EQ(GetClipboardData(CF_TEXT), nullptr);  // closed

  w32::setClipboardFault(w32::ClipboardFault::open);
  EXPECT_FALSE(OpenClipboard(nullptr));
  // Replaces the fault set before, so opening works again and only handing over data fails.
  w32::setClipboardFault(w32::ClipboardFault::setData);
  ASSERT_TRUE(OpenClipboard(nullptr));
  HGLOBAL other = GlobalAlloc(GMEM_MOVEABLE, 1);
  EXPECT_EQ(SetClipboardData(CF_TEXT, other), nullptr);
  // The clipboard did not take this block, so the test still owns it and must free it.
  GlobalFree(other);
  CloseClipboard();
  w32::resetClipboard();
}

TEST(Win32Resources, TheDefaultsResourceIsTheFileItself) {
  // Binary mode keeps the line endings as they are, which the byte-for-byte comparison needs.
  std::ifstream in(VL_RESOURCE_DIR "/defaults.json", std::ios::binary);
  ASSERT_TRUE(in);
  // The parentheses around the first iterator keep the line from being parsed as a function
  // declaration.
  const std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Three spellings of one name, since resource names match without regard to case.
  for (const char* name : {"defaults", "DEFAULTS", "Defaults"}) {
    HRSRC found = FindResourceA(nullptr, name, "JSON");
    ASSERT_TRUE(found) << name;
    const char* bytes = static_cast<const char*>(LockResource(LoadResource(nullptr, found)));
    ASSERT_TRUE(bytes);
    EXPECT_EQ(std::string(bytes, SizeofResource(nullptr, found)), file);
    // The NUL lies just past the reported size and is not counted in it, so the bytes can also be
    // read as a C string.
    EXPECT_EQ(bytes[SizeofResource(nullptr, found)], 0);  // a NUL follows
  }
  // The name exists, but name and type must both match.
  EXPECT_EQ(FindResourceA(nullptr, "defaults", "xml"), nullptr);
  EXPECT_EQ(FindResourceA(nullptr, "missing", "json"), nullptr);
  EXPECT_EQ(FindResourceA(nullptr, MAKEINTRESOURCEA(9999), "png"), nullptr);
  // "#9999" is the textual form of the integer id used in the line before.
  EXPECT_EQ(FindResourceA(nullptr, "#9999", "png"), nullptr);
  // A failed lookup gives a null handle; passing it on yields size 0 and a null result.
  EXPECT_EQ(SizeofResource(nullptr, nullptr), 0u);
  EXPECT_EQ(LoadResource(nullptr, nullptr), nullptr);
}

}  // namespace
