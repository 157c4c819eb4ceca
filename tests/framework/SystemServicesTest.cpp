// The idle timer over the registered effects, clipboard text and registry access.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "StateTestSupport.h"
#include "framework/SystemServices.h"
#include "winhost.h"

namespace {

// Runs the idle timer on a virtual clock, so time passes only inside runTimers() and the tick
// counts are exact. The client list is global and holds pointers to effects that live on each
// test's stack. Every test must therefore unregister what it registered, and TearDown checks that
// both the list and the timers are gone.
class IdleTimerTest : public ::testing::Test {
 protected:
  void SetUp() override { w32::useVirtualClock(0); }
  void TearDown() override {
    EXPECT_TRUE(idleClients.empty());
    EXPECT_EQ(w32::timerCount(), 0u);
    w32::useRealClock();
  }
  FakeHost host;
};

// The period is 10 ms: the first 10 ms give one tick, 30 more make 4, and another 100 make 14 for
// the effect still registered. One timer serves all effects and lives until the last one leaves.
TEST_F(IdleTimerTest, TicksEveryRegisteredEffectAndStopsWithTheLast) {
  std::vector<StateEffect*> log;
  StateEffect a, b;
  a.tickLog = b.tickLog = &log;
  EXPECT_EQ(w32::runTimers(50), 0);  // no effect, no timer
  registerIdleClient(&a);
  registerIdleClient(&b);
  EXPECT_EQ(w32::timerCount(), 1u);
  w32::runTimers(10);
  EXPECT_EQ(log, (std::vector<StateEffect*>{&a, &b}));  // registration order
  w32::runTimers(30);
  EXPECT_EQ(a.ticks, 4);
  EXPECT_EQ(b.ticks, 4);

  unregisterIdleClient(&a);
  EXPECT_EQ(w32::timerCount(), 1u);
  w32::runTimers(100);
  EXPECT_EQ(a.ticks, 4);
  EXPECT_EQ(b.ticks, 14);

  unregisterIdleClient(&b);
  EXPECT_EQ(w32::timerCount(), 0u);
  w32::runTimers(100);
  EXPECT_EQ(b.ticks, 14);
}

TEST_F(IdleTimerTest, EveryChangeRestartsThePeriod) {
  StateEffect a, stranger;
  registerIdleClient(&a);
  w32::runTimers(6);
  unregisterIdleClient(&stranger);  // never registered: still restarts the timer
  w32::runTimers(6);                // 12 ms after the register, 6 after the restart
  EXPECT_EQ(a.ticks, 0);
  // The restart came at 6 ms, so the first tick is due at 16 ms, which these last 4 ms reach.
  // Without the restart it would have come at 10 ms, before the check above.
  w32::runTimers(4);
  EXPECT_EQ(a.ticks, 1);
  unregisterIdleClient(&a);
}

TEST_F(IdleTimerTest, StartAndStopFollowTheList) {
  StateEffect a;
  startIdleTimer();  // nobody registered
  EXPECT_EQ(w32::timerCount(), 0u);
  registerIdleClient(&a);
  // Stopping removes the timer but keeps the registration, so a later start resumes ticking
  // without registering again.
  stopIdleTimer();
  EXPECT_EQ(w32::timerCount(), 0u);
  w32::runTimers(50);
  EXPECT_EQ(a.ticks, 0);
  startIdleTimer();
  startIdleTimer();  // one timer only
  EXPECT_EQ(w32::timerCount(), 1u);
  // A second timer left by the repeated start would show here as two ticks.
  w32::runTimers(10);
  EXPECT_EQ(a.ticks, 1);
  unregisterIdleClient(&a);
}

// The clipboard is shared state, so it is reset before and after each test; otherwise text or a
// fault setting could reach the next one.
class ClipboardTest : public ::testing::Test {
 protected:
  void SetUp() override { w32::resetClipboard(); }
  void TearDown() override { w32::resetClipboard(); }
  char buffer[kClipboardTextSize];
};

TEST_F(ClipboardTest, TextRoundTripAndLongText) {
  EXPECT_FALSE(getClipboardText(buffer));  // empty clipboard
  ASSERT_TRUE(setClipboardText("0,0.5,1,0.5"));
  ASSERT_TRUE(getClipboardText(buffer));
  EXPECT_STREQ(buffer, "0,0.5,1,0.5");

  const std::string longText(5000, 'x');
  ASSERT_TRUE(setClipboardText(longText.c_str()));
  ASSERT_TRUE(getClipboardText(buffer));
  // Longer text is cut, not refused: 4095 characters are kept and the last byte of the buffer
  // holds the NUL.
  EXPECT_EQ(std::string(buffer), longText.substr(0, 4095));
  EXPECT_EQ(buffer[4095], 0);
}

// Puts `bytes` on the clipboard as `format` directly.
void putFormat(UINT format, const std::string& bytes) {
  // A failed assertion here leaves only this helper, not the calling test.
  ASSERT_TRUE(OpenClipboard(nullptr));
  EmptyClipboard();
  // SetClipboardData expects movable memory, so the block has to be locked to get an address for
  // the copy. Once the clipboard accepts the block the system owns it, which is why it is not
  // freed here.
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
  std::memcpy(GlobalLock(block), bytes.data(), bytes.size());
  GlobalUnlock(block);
  SetClipboardData(format, block);
  CloseClipboard();
}

TEST_F(ClipboardTest, FormatsOtherThanText) {
  // The explicit length keeps the embedded NULs, which a plain literal would lose at the first
  // one.
  putFormat(CF_UNICODETEXT, std::string("a\0b\0\0\0", 6));
  EXPECT_FALSE(getClipboardText(buffer));
  putFormat(CF_OEMTEXT, std::string("oem\0", 4));
  ASSERT_TRUE(getClipboardText(buffer));
  EXPECT_STREQ(buffer, "oem");
  putFormat(CF_TEXT, "unterminated");  // a block without its NUL is read to its end
  ASSERT_TRUE(getClipboardText(buffer));
  EXPECT_STREQ(buffer, "unterminated");
}

TEST_F(ClipboardTest, FailuresAreReportedAsFailures) {
  ASSERT_TRUE(setClipboardText("kept"));
  // A fault stays in force until the next setClipboardFault call, so both the set and the get
  // below meet it.
  w32::setClipboardFault(w32::ClipboardFault::open);
  EXPECT_FALSE(setClipboardText("new"));
  EXPECT_FALSE(getClipboardText(buffer));
  w32::setClipboardFault(w32::ClipboardFault::setData);
  EXPECT_FALSE(setClipboardText("refused"));  // the block is freed, not leaked
  w32::setClipboardFault(w32::ClipboardFault::none);
  EXPECT_FALSE(getClipboardText(buffer));  // the failed set had emptied the clipboard
  EXPECT_TRUE(OpenClipboard(nullptr));     // and closed it again
  CloseClipboard();
}

// Each test works on a registry held in memory, so the user's own keys are not touched. TearDown
// makes it writable again in case a test stopped while it was locked.
class RegistryServiceTest : public ::testing::Test {
 protected:
  void SetUp() override { w32::useMemoryRegistry(); }
  void TearDown() override { w32::setRegistryWritable(true); }

  // Stores exactly the bytes given. The registry call adds no NUL of its own, which lets the cases
  // below store unterminated and empty values.
  static void setValue(const char* name, const std::string& bytes) {
    HKEY key = nullptr;
    RegCreateKeyExA(HKEY_CURRENT_USER, kKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr);
    RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(bytes.data()),
                   static_cast<DWORD>(bytes.size()));
    RegCloseKey(key);
  }
  static constexpr const char* kKey = "SOFTWARE\\Tarnwick\\Vibrolune";
  char buffer[64];
};

TEST_F(RegistryServiceTest, WhatReadsAsPresent) {
  EXPECT_FALSE(readRegistryValue(sizeof buffer, kKey, "Path", buffer));  // no key
  // A value counts as present from two bytes up to the size of the buffer. A single byte is
  // refused whether or not it is a NUL.
  struct Case {
    std::string stored;
    bool present;
    const char* read;
  } cases[] = {
      {std::string("C:\\Banks\0", 9), true, "C:\\Banks"},
      {std::string("\0", 1), false, ""},       // only its NUL
      {std::string(), false, ""},              // nothing at all
      {"x", false, ""},                        // one byte
      {"ab", true, "ab"},                      // stored without its NUL
      {std::string(64, 'y'), true, nullptr},   // fills the buffer: terminated inside it
      {std::string(65, 'z'), false, ""},       // larger than the buffer
  };
  for (const Case& c : cases) {
    setValue("Path", c.stored);
    // The filler shows that a refused read still writes an empty string, since the comparison
    // below would otherwise pick up the '#' characters.
    std::memset(buffer, '#', sizeof buffer);
    EXPECT_EQ(readRegistryValue(sizeof buffer, kKey, "Path", buffer), c.present) << c.stored;
    // The null entry stands for the 64-byte value: its last character gives way to the NUL,
    // leaving 63.
    const std::string expected = c.read ? c.read : std::string(63, 'y');
    EXPECT_EQ(std::string(buffer), expected);
  }
  // Here the key exists and only the value is missing, unlike the first check in this test.
  EXPECT_FALSE(readRegistryValue(sizeof buffer, kKey, "Missing", buffer));
}

TEST_F(RegistryServiceTest, GlobalsAreWrittenIntoANewKey) {
  writeGlobalsValue(kKey, "{\"Hide Mouse\":1}");
  ASSERT_TRUE(readRegistryValue(sizeof buffer, kKey, "globals", buffer));
  EXPECT_STREQ(buffer, "{\"Hide Mouse\":1}");
  HKEY key = nullptr;
  // Opens the key directly because readRegistryValue reports neither the type nor the stored size.
  ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, kKey, 0, KEY_QUERY_VALUE, &key), ERROR_SUCCESS);
  DWORD type = 0, size = 0;
  RegQueryValueExA(key, "globals", nullptr, &type, nullptr, &size);
  RegCloseKey(key);
  EXPECT_EQ(type, REG_SZ);
  // The text has 16 characters, and the NUL makes 17.
  EXPECT_EQ(size, 17u);  // the NUL is stored

  // A key that can be neither opened nor created is left alone.
  w32::useMemoryRegistry();
  // The fresh registry has no such key, so the write would have to create it and cannot.
  w32::setRegistryWritable(false);
  writeGlobalsValue(kKey, "{}");
  w32::setRegistryWritable(true);
  EXPECT_FALSE(readRegistryValue(sizeof buffer, kKey, "globals", buffer));
}

}  // namespace
