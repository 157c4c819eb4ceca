// Command-line values: numbers in any locale, ranges, meters, settings.
#include "simhost/tool/ToolError.h"
#include "numbertext/NumberText.h"
#include "simhost/tool/Values.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>

using namespace vltool;

// Every row that parses holds a value a double stores exactly, so plain equality is enough. The
// refused rows cover trailing text ("12abc", "0,5"), a leading blank, a lone sign, the words for
// non-finite values, and 1e999, which is beyond the largest double of about 1.8e308.
TEST(Values, NumbersReadWholeOrNotAtAll)
{
    const struct {
        const char* text;
        bool ok;
        double value;
    } cases[] = {
        {"0.5", true, 0.5},   {"-12.25", true, -12.25}, {"+3", true, 3.0},  {"1e3", true, 1000.0},
        {"100", true, 100.0}, {"", false, 0},           {"0,5", false, 0}, {"12abc", false, 0},
        {" 1", false, 0},     {"inf", false, 0},        {"nan", false, 0}, {"1e999", false, 0},
        {"-", false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        if (c.ok)
            EXPECT_EQ(parseNumber(c.text, "x"), c.value);
        else
            EXPECT_THROW(parseNumber(c.text, "x"), UsageError);
    }
}

TEST(Values, NumbersIgnoreADecimalCommaLocale)
{
    // Copied into a string because the next setlocale call may overwrite the storage this pointer
    // refers to.
    const std::string old = std::setlocale(LC_ALL, nullptr);
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8"))
        GTEST_SKIP() << "no de_DE.UTF-8 locale";
    // Both conversions run while the comma locale is set. The checks wait until the old locale is
    // back, so a failure cannot leave the process in the wrong one.
    const double half = parseNumber("0.5", "x");
    const std::string text = shortestNumberText(0.25);
    std::setlocale(LC_ALL, old.c_str());
    EXPECT_EQ(half, 0.5);
    EXPECT_EQ(text, "0.25");
}

TEST(Values, RangesAndIntegers)
{
    // The upper bound belongs to the range: 600 passes and 600.5 does not.
    EXPECT_EQ(parseNumberIn("600", "--tail", 0, 600), 600.0);
    EXPECT_THROW(parseNumberIn("600.5", "--tail", 0, 600), UsageError);
    EXPECT_EQ(parseInteger("63", "--program", 0, 63), 63);
    EXPECT_THROW(parseInteger("64", "--program", 0, 63), UsageError);
    EXPECT_THROW(parseInteger("1.5", "--program", 0, 63), UsageError);
    // Twenty nines exceed even an unsigned 64-bit integer (about 1.8e19), so the text must be
    // refused and not wrapped into range.
    EXPECT_THROW(parseInteger("99999999999999999999", "--block", 1, 16384), UsageError);
    try {
        parseInteger("-1", "--note", 0, 127);
        FAIL();
    } catch (const UsageError& e) {
        EXPECT_STREQ(e.what(), "--note must lie in 0..127, not -1");
    }
}

TEST(Values, Meters)
{
    const Meter m = parseMeter("7/8");
    EXPECT_EQ(m.numerator, 7);
    EXPECT_EQ(m.denominator, 8);
    for (const char* bad : {"4", "4/", "/4", "4/3", "0/4", "4/0", "65/4", "4/4/4", "a/4"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(parseMeter(bad), UsageError);
    }
}

TEST(Values, SettingsSplitAtTheFirstEquals)
{
    // The name holds '-' and '>' and the value starts with '-', so only the '=' may divide them.
    const Setting s = parseSetting("Mod 1->1=-50", false);
    EXPECT_EQ(s.name, "Mod 1->1");
    EXPECT_EQ(s.value, "-50");
    EXPECT_FALSE(s.normalized);
    EXPECT_TRUE(parseSetting("kFreq=0.5", true).normalized);
    for (const char* bad : {"kFreq", "=5", "kFreq=", ""}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(parseSetting(bad, false), UsageError);
    }
}

TEST(Values, TypeCodes)
{
    // The first character lands in the highest byte: 'R' is 0x52, 'N' is 0x4E.
    EXPECT_EQ(parseTypeCode("RTMN"), 0x52544D4Eu);
    EXPECT_THROW(parseTypeCode("RTM"), UsageError);
}
