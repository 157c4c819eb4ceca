// Number texts read and written the same whatever locale the process or the
// calling thread has chosen: here a decimal-comma locale, for each in turn.
#include <gtest/gtest.h>

#include <locale.h>

#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

#include "numbertext/NumberText.h"

namespace {

// Puts a decimal-comma locale in place for the whole process or only for the
// calling thread, and takes it away again.
class CommaLocale {
 public:
  explicit CommaLocale(bool threadOnly) : threadOnly(threadOnly) {
    if (threadOnly) {
      own = newlocale(LC_ALL_MASK, "de_DE.UTF-8", static_cast<locale_t>(nullptr));
      if (own) previous = uselocale(own);
    } else {
      installed = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
    }
  }
  ~CommaLocale() {
    if (own) {
      uselocale(previous);
      freelocale(own);
    }
    if (installed) std::setlocale(LC_ALL, "C");
  }
  bool active() const { return threadOnly ? own != nullptr : installed; }

 private:
  bool threadOnly;
  bool installed = false;
  locale_t own = nullptr;
  locale_t previous = nullptr;
};

TEST(NumberText, TheDecimalPointIsAPointInEveryLocale) {
  for (bool threadOnly : {false, true}) {
    CommaLocale comma(threadOnly);
    if (!comma.active()) GTEST_SKIP() << "de_DE.UTF-8 locale not installed";
    char probe[16];
    std::snprintf(probe, sizeof probe, "%.1f", 0.5);
    ASSERT_STREQ(probe, "0,5") << "the locale is in place";

    const struct {
      const char* format;
      double value;
      const char* text;
    } written[] = {
        {"%f", 0.25, "0.250000"}, {"%e", 1.5e-7, "1.500000e-07"}, {"%.2f dB", -6.0, "-6.00 dB"},
        {"%.0f", 1234567.0, "1234567"},
    };
    for (const auto& w : written) {
      char text[32];
      EXPECT_EQ(formatNumberText(text, sizeof text, w.format, w.value), static_cast<int>(std::string(w.text).size()));
      EXPECT_STREQ(text, w.text) << w.format;
    }

    const struct {
      const char* text;
      double value;
      size_t used;
    } read[] = {
        {"0.5", 0.5, 3}, {" -1.25e2x", -125.0, 8}, {"0,5", 0.0, 1}, {"abc", 0.0, 0},
    };
    for (const auto& r : read) {
      char* end = nullptr;
      EXPECT_EQ(readNumberText(r.text, &end), r.value) << r.text;
      EXPECT_EQ(static_cast<size_t>(end - r.text), r.used) << r.text;
      EXPECT_EQ(readFloatNumberText(r.text, &end), static_cast<float>(r.value)) << r.text;
    }

    std::string shape;
    appendFixedNumberText(shape, 138.0, 6);
    EXPECT_EQ(shape, "138.000000");
  }
}

TEST(NumberText, FixedDigitsAppendOnlyWhenTheyFit) {
  const struct {
    size_t size;
    size_t pos;
    double value;
    int decimals;
    const char* text;
    size_t end;
  } cases[] = {
      {32, 0, 0.5, 2, "0.50", 4},         {32, 3, -2.125, 1, "ab:-2.1", 7},  // rounds as "%.1f" does
      {6, 0, 123.456, 2, "", 0},          // "123.46" needs seven bytes with its terminator
      {7, 0, 123.456, 2, "123.46", 6},    {3, 2, 1.0, 0, "ab:", 2},  // no room after pos: untouched
  };
  for (const auto& c : cases) {
    char out[32] = "ab:";
    EXPECT_EQ(appendFixedNumberText(out, c.size, c.pos, c.value, c.decimals), c.end) << c.text;
    EXPECT_STREQ(out, c.text);
  }
}

TEST(NumberText, ShortestTextsReadBackExactlyAndWholeTextsOnly) {
  CommaLocale comma(false);  // whether or not the locale exists, nothing may change
  const struct {
    double value;
    const char* text;
  } shortest[] = {{0.1, "0.1"}, {0.25, "0.25"}, {-6.0, "-6"}, {1e20, "1e+20"}, {-0.0, "-0"}};
  for (const auto& s : shortest) {
    EXPECT_EQ(shortestNumberText(s.value), s.text);
    double back = 0.0;
    const std::string text = shortestNumberText(s.value);
    ASSERT_TRUE(readWholeNumberText(text.data(), text.data() + text.size(), back)) << text;
    EXPECT_EQ(back, s.value) << text;
  }
  EXPECT_EQ(shortestNumberText(0.1f), "0.1");  // the float's own shortest form, not 0.100000001

  const struct {
    const char* text;
    bool read;
    double value;
  } whole[] = {
      {"+7", true, 7.0}, {"-1.5e2", true, -150.0}, {"", false, 0.0},       {"+", false, 0.0},
      {"1.5x", false, 0.0}, {" 1", false, 0.0},    {"0,5", false, 0.0},    {"1e999", false, 0.0},
  };
  for (const auto& w : whole) {
    double value = 42.0;
    EXPECT_EQ(readWholeNumberText(w.text, w.text + std::strlen(w.text), value), w.read) << w.text;
    EXPECT_EQ(value, w.read ? w.value : 42.0) << w.text;  // untouched when refused
  }
  int64_t n = 0;
  const std::string big = "9223372036854775808";  // one past the largest int64_t
  EXPECT_FALSE(readWholeNumberText(big.data(), big.data() + big.size(), n));
  const std::string max = "+9223372036854775807";
  EXPECT_TRUE(readWholeNumberText(max.data(), max.data() + max.size(), n));
  EXPECT_EQ(n, INT64_MAX);
}

}  // namespace
