// JSON reader and printer: parse results, error cases, number and string
// printing, the two layouts, lookups and tree operations.
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>

#include "framework/JSON.h"

namespace {

struct TreeDeleter {
  void operator()(JSONItem* item) const { jsonDelete(item); }
};
using Tree = std::unique_ptr<JSONItem, TreeDeleter>;

std::string takeText(char* text) {
  std::string out = text ? text : "<null>";
  std::free(text);
  return out;
}

std::string compact(const JSONItem* item) { return takeText(jsonPrintCompact(item)); }
std::string formatted(const JSONItem* item) { return takeText(jsonPrint(item)); }

// Parses and prints compact; "<fail>" when the text does not parse.
std::string reparse(const char* text) {
  Tree tree(jsonParse(text));
  return tree ? compact(tree.get()) : "<fail>";
}

TEST(JSONParse, TextsAndWhatTheyRead) {
  struct Case {
    const char* text;
    const char* printed;
  } cases[] = {
      {" \t\r\n 5", "5"},                       // leading space skipped
      {"5 garbage ]", "5"},                     // text after the value ignored
      {"nullx", "null"},                        // keywords match as prefixes
      {"truex", "true"},
      {"false", "false"},
      {"{ \"a\" : 1 , \"b\" : [ 2 , 3 ] }", "{\"a\":1,\"b\":[2,3]}"},
      {"[]", "[]"},
      {"{}", "{}"},
      {"[ ]", "[]"},
      {"\"abc", "\"abc\""},                     // missing closing quote ends with the text
      {"\"a\\\"b\\\\c\\/d\"", "\"a\\\"b\\\\c/d\""},
      {"\"\\b\\f\\n\\r\\t\"", "\"\\b\\f\\n\\r\\t\""},
      {"\"x\\u00e9\"", "\"x\xC3\xA9\""},
      {"\"\\u20AC\"", "\"\xE2\x82\xAC\""},
      {"\"\\ud83d\\ude00\"", "\"\xF0\x9F\x98\x80\""},
      {"\"a\\ude00b\"", "\"ab\""},              // lone low surrogate gives nothing
      {"\"a\\ud83db\"", "\"ab\""},              // high surrogate without a low one
      {"\"a\\ud83d\\u0041b\"", "\"ab\""},       // ... both escapes consumed
      {"\"a\\u0000b\"", "\"ab\""},              // code 0 gives nothing
      {"\"ab\\u00\"", "\"ab\""},                // escape cut off by the end
      // The four characters after u are read as C's "%4x" reads them: white
      // space first, a sign, a 0x prefix; the text goes on four characters later.
      {"\"\\u 0e9x\"", "\"\xC3\xA9x\""},
      {"\"\\u\t\n41z\"", "\"Az\""},
      {"\"\\u  4142\"", "\"\xE4\x85\x82" "42\""},
      {"\"\\u+041\"", "\"A\""},
      {"\"\\u0x41\"", "\"A\""},
      {"\"\\u0X1f\"", "\"\\u001f\""},
      {"\"\\u-041\"", "\"\xFF\xBF\xBE\xBF\""},  // negated in unsigned arithmetic
      {"\"a\\u0xg1b\"", "\"ab\""},                // "0x" without digits reads 0
      {"\"a\\u4zzzb\"", "\"a\\u0004b\""},         // digits up to the first other byte
      {"\"ab\\", "\"ab\""},
      {"012", "12"},
      {"1e3", "1000"},
      {"1E+2", "100"},
      {"2.5e-1", "0.250000"},
      {"-7.9", "-7.900000"},
      {"1.", "1"},
      {"1e", "1"},                              // exponent without digits counts as 0
      {"-", "0"},
      {"[\"k\", {\"n\": null}]", "[\"k\",{\"n\":null}]"},
      // Failures.
      {"", "<fail>"},
      {"   ", "<fail>"},
      {"x", "<fail>"},
      {".5", "<fail>"},
      {"[1.]", "<fail>"},
      {"[1,2,]", "<fail>"},
      {"[1 2]", "<fail>"},
      {"[1,", "<fail>"},
      {"{a:1}", "<fail>"},
      {"{\"a\" 1}", "<fail>"},
      {"{\"a\":1,}", "<fail>"},
      {"{\"a\":1 \"b\":2}", "<fail>"},
      {"{\"a\":}", "<fail>"},
      {"[\"abc]", "<fail>"},                    // the string swallows the bracket
      // Numbers that are not finite are refused.
      {"1e400", "<fail>"},
      {"-1e400", "<fail>"},
      {"0e400", "0"},                         // a zero stays zero
      {"[0, 1e999]", "<fail>"},
      {"{\"v\": 1e309}", "<fail>"},
  };
  for (const Case& c : cases) EXPECT_EQ(reparse(c.text), c.printed) << "text: " << c.text;
}

TEST(JSONParse, NumberFields) {
  struct Case {
    const char* text;
    double number;
    int32_t integer;
  } cases[] = {
      {"-7.9", -7.9, -7},
      {"7.9", 7.9, 7},
      {"0.1234567", 0.1234567, 0},
      {"1e10", 1e10, INT32_MAX},  // integer values saturate
      {"-3e9", -3e9, INT32_MIN},
      {"2147483647", 2147483647.0, INT32_MAX},
      {"-2147483648", -2147483648.0, INT32_MIN},
      {"1e-400", 0.0, 0},         // underflow to zero is finite
      {"1.7976931348623157e308", 1.7976931348623157e308, INT32_MAX},
  };
  for (const Case& c : cases) {
    Tree tree(jsonParse(c.text));
    ASSERT_TRUE(tree) << c.text;
    EXPECT_EQ(tree->type, kJSONNumber) << c.text;
    EXPECT_DOUBLE_EQ(tree->numberValue, c.number) << c.text;
    EXPECT_EQ(tree->intValue, c.integer) << c.text;
  }
}

TEST(JSONParse, PrintedNumbersReadBackExactly) {
  // Every value printed with six decimals reads back to the nearest double of
  // its decimal text, so a float survives a save and a load unchanged.
  for (int k = 0; k <= 1000000; k += 997) {
    char text[32];
    std::snprintf(text, sizeof text, "0.%06d", k);
    Tree tree(jsonParse(text));
    ASSERT_TRUE(tree);
    EXPECT_EQ(tree->numberValue, std::strtod(text, nullptr)) << text;
  }
  // The largest doubles print as long integers that read back to themselves.
  for (double big : {1.7976931348623157e308, 1e300, 123456789012345678.0}) {
    Tree item(jsonCreateNumber(big));
    Tree back(jsonParse(compact(item.get()).c_str()));
    ASSERT_TRUE(back) << big;
    EXPECT_EQ(back->numberValue, big);
  }
}

TEST(JSONParse, NestingIsLimited) {
  auto nested = [](int levels) {
    return std::string(static_cast<std::size_t>(levels), '[') + std::string(static_cast<std::size_t>(levels), ']');
  };
  EXPECT_NE(reparse(nested(kJSONMaxDepth).c_str()), "<fail>");
  EXPECT_EQ(reparse(nested(kJSONMaxDepth + 1).c_str()), "<fail>");
  std::string objects;
  for (int i = 0; i <= kJSONMaxDepth; ++i) objects += "{\"a\":";
  objects += "1" + std::string(kJSONMaxDepth + 1, '}');
  EXPECT_EQ(reparse(objects.c_str()), "<fail>");
  // Far deeper text fails without exhausting the stack.
  EXPECT_EQ(reparse(std::string(1000000, '[').c_str()), "<fail>");
  EXPECT_EQ(reparse(nullptr), "<fail>");
}

TEST(JSONPrint, Numbers) {
  struct Case {
    double value;
    const char* printed;
  } cases[] = {
      {3, "3"},
      {0, "0"},
      {1, "1"},
      {-5, "-5"},
      {2147483647.0, "2147483647"},
      {-2147483648.0, "-2147483648"},
      {2147483648.0, "2147483648"},  // beyond 32 bits: "%.0f"
      {-1e12, "-1000000000000"},
      {0.5, "0.500000"},
      {123.456, "123.456000"},
      {0.1234567, "0.123457"},
      {-0.25, "-0.250000"},
      {1e-7, "1.000000e-07"},
      {-3.5e-9, "-3.500000e-09"},
      {2e9 + 0.5, "2.000000e+09"},
      {999999999.5, "999999999.500000"},
      {INFINITY, "null"},  // JSON has no infinities or NaN
      {-INFINITY, "null"},
      {NAN, "null"},
  };
  for (const Case& c : cases) {
    Tree item(jsonCreateNumber(c.value));
    EXPECT_EQ(compact(item.get()), c.printed) << "value " << c.value;
  }
}

TEST(JSONPrint, Strings) {
  struct Case {
    const char* text;
    const char* printed;
  } cases[] = {
      {"a\tb", "\"a\\tb\""},
      {"\x01", "\"\\u0001\""},
      {"\x1f", "\"\\u001f\""},
      {"caf\xC3\xA9", "\"caf\xC3\xA9\""},
      {"q\"b\\", "\"q\\\"b\\\\\""},
      {"\b\f\n\r", "\"\\b\\f\\n\\r\""},
      {"", "\"\""},
  };
  for (const Case& c : cases) {
    Tree item(jsonCreateString(c.text));
    EXPECT_EQ(compact(item.get()), c.printed);
    // And every printed string reads back as the same bytes.
    Tree back(jsonParse(c.printed));
    ASSERT_TRUE(back);
    EXPECT_STREQ(back->stringValue, c.text);
  }
}

TEST(JSONPrint, CompactAndFormattedLayouts) {
  Tree object(jsonCreateObject());
  jsonAddItemToObject(object.get(), "a", jsonCreateNumber(1));
  JSONItem* array = jsonCreateArray();
  jsonAddItemToArray(array, jsonCreateNumber(1));
  jsonAddItemToArray(array, jsonCreateNumber(2));
  jsonAddItemToObject(object.get(), "b", array);
  EXPECT_EQ(compact(object.get()), "{\"a\":1,\"b\":[1,2]}");
  EXPECT_EQ(formatted(object.get()), "{\n\t\"a\":\t1,\n\t\"b\":\t[1, 2]\n}");

  Tree empty(jsonCreateObject());
  EXPECT_EQ(compact(empty.get()), "{}");
  EXPECT_EQ(formatted(empty.get()), "{\n}");
  EXPECT_EQ(takeText(jsonPrintValue(empty.get(), 1, true)), "{\n\t}");
  Tree emptyArray(jsonCreateArray());
  EXPECT_EQ(compact(emptyArray.get()), "[]");
  EXPECT_EQ(formatted(emptyArray.get()), "[]");

  // Objects inside arrays continue on the line of the previous closing brace.
  const char* bank = "{\"p\":[{\"x\":0.5},{\"x\":1}],\"s\":{}}";
  Tree tree(jsonParse(bank));
  ASSERT_TRUE(tree);
  EXPECT_EQ(formatted(tree.get()),
            "{\n\t\"p\":\t[{\n\t\t\t\"x\":\t0.500000\n\t\t}, {\n\t\t\t\"x\":\t1\n\t\t}],\n"
            "\t\"s\":\t{\n\t}\n}");
}

TEST(JSONPrint, RoundTripsThroughBothForms) {
  const char* text =
      "{\"name\":\"Lead \\\"A\\\"\",\"values\":[0,1,0.5,-0.000001,1.000000e-07,12345678901],"
      "\"nested\":{\"t\":true,\"f\":false,\"n\":null,\"e\":[],\"o\":{}},\"tab\":\"x\\ty\"}";
  Tree tree(jsonParse(text));
  ASSERT_TRUE(tree);
  const std::string once = compact(tree.get());
  const std::string pretty = formatted(tree.get());
  Tree fromPretty(jsonParse(pretty.c_str()));
  ASSERT_TRUE(fromPretty);
  EXPECT_EQ(compact(fromPretty.get()), once);
  EXPECT_EQ(formatted(fromPretty.get()), pretty);
}

TEST(JSONTree, LookupIgnoresCaseAndTakesTheFirst) {
  Tree tree(jsonParse("{\"a\":1,\"Key\":2,\"KEY\":3,\"\xC4\":4}"));
  ASSERT_TRUE(tree);
  ASSERT_TRUE(jsonGetObjectItem(tree.get(), "A"));
  EXPECT_EQ(jsonGetObjectItem(tree.get(), "A")->intValue, 1);
  EXPECT_EQ(jsonGetObjectItem(tree.get(), "key")->intValue, 2);
  EXPECT_EQ(jsonGetObjectItem(tree.get(), "\xE4"), nullptr);  // only ASCII letters fold
  EXPECT_EQ(jsonGetObjectItem(tree.get(), "missing"), nullptr);
  EXPECT_EQ(jsonGetObjectItem(nullptr, "a"), nullptr);

  EXPECT_LT(jsonCompareNoCase("abc", "ABD"), 0);
  EXPECT_EQ(jsonCompareNoCase("abc", "ABC"), 0);
  EXPECT_GT(jsonCompareNoCase("abcd", "ABC"), 0);
  EXPECT_EQ(jsonCompareNoCase(nullptr, nullptr), 0);
  EXPECT_EQ(jsonCompareNoCase(nullptr, "a"), 1);
  EXPECT_EQ(jsonCompareNoCase("a", nullptr), 1);
}

TEST(JSONTree, ArrayAccessDetachAndDelete) {
  Tree tree(jsonParse("[10, 20, {\"x\": [1, 2]}]"));
  ASSERT_TRUE(tree);
  EXPECT_EQ(jsonGetArraySize(tree.get()), 3);
  EXPECT_EQ(jsonGetArrayItem(tree.get(), -4)->intValue, 10);
  EXPECT_EQ(jsonGetArrayItem(tree.get(), 1)->intValue, 20);
  EXPECT_EQ(jsonGetArrayItem(tree.get(), 3), nullptr);
  EXPECT_EQ(jsonGetArraySize(nullptr), 0);

  Tree first(jsonDetachFirstItem(tree.get()));
  ASSERT_TRUE(first);
  EXPECT_EQ(first->intValue, 10);
  EXPECT_EQ(first->next, nullptr);
  EXPECT_EQ(first->prev, nullptr);
  EXPECT_EQ(jsonGetArraySize(tree.get()), 2);
  EXPECT_EQ(tree->child->prev, nullptr);
  EXPECT_EQ(compact(tree.get()), "[20,{\"x\":[1,2]}]");

  // A detached member is freed alone (the sanitizer build checks that every
  // node is freed exactly once).
  Tree rest(jsonDetachFirstItem(tree.get()));
  EXPECT_EQ(compact(tree.get()), "[{\"x\":[1,2]}]");
  Tree none(jsonCreateArray());
  EXPECT_EQ(jsonDetachFirstItem(none.get()), nullptr);

  // Adding renames the item and appends; a null item adds nothing.
  Tree object(jsonCreateObject());
  JSONItem* number = jsonCreateNumber(7);
  jsonAddItemToObject(object.get(), "old", number);
  jsonAddItemToObject(object.get(), "n", nullptr);
  jsonAddItemToArray(object.get(), nullptr);
  jsonAddItemToObject(object.get(), "old", jsonCreateNumber(8));
  EXPECT_EQ(compact(object.get()), "{\"old\":7,\"old\":8}");
}

TEST(JSONLocale, NumbersIgnoreADecimalCommaLocale) {
  if (!std::setlocale(LC_ALL, "de_DE.UTF-8")) GTEST_SKIP() << "de_DE.UTF-8 locale not installed";
  Tree tree(jsonParse("[0.25, 1.5e-7, 123.456]"));
  const std::string printed = tree ? compact(tree.get()) : "<fail>";
  std::setlocale(LC_ALL, "C");
  EXPECT_EQ(printed, "[0.250000,1.500000e-07,123.456000]");
}

}  // namespace
