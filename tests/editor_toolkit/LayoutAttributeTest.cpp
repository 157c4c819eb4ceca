// Attribute lookup and the typed readers over attribute lists made by the XML
// reader, so unquoted values arrive exactly as the layout resource gives them.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "editor_toolkit/LayoutBuilder.h"
#include "editor_toolkit/XmlReader.h"
#include "framework/ParameterNames.h"

namespace {

// Parses one element and keeps the text and tree alive for the lookups.
class Element
{
public:
    explicit Element(const std::string& xml) : text(xml.begin(), xml.end())
    {
        root = parseXmlText(text.data(), text.size());
    }
    ~Element() { freeXmlTree(root); }
    const char* find(const char* name) const { return findLayoutAttribute(root->attributes, name); }
    std::string get(const char* name) const
    {
        const char* v = find(name);
        return v ? v : "<null>";
    }

private:
    std::vector<char> text;
    XmlRoot* root = nullptr;
};

TEST(LayoutAttributes, QuotedAndUnquotedValuesReadTheSameInAnyCase)
{
    Element unquoted("<a x=0 y=25 WIDTH=776/>");
    Element quoted("<a x=\"0\" y=\"25\" width=\"776\"/>");
    for (const char* name : {"x", "y", "width", "X", "Width"})
        EXPECT_EQ(unquoted.get(name), quoted.get(name)) << name;
    EXPECT_EQ(unquoted.get("y"), "25");
    EXPECT_EQ(unquoted.get("height"), "<null>");
    EXPECT_EQ(readLayoutInt(unquoted.find("width")), 776);
}

TEST(LayoutAttributes, PairingOfUnquotedValues)
{
    struct Case {
        const char* xml;
        const char* name;
        const char* expected;  // "<null>" for not found
    };
    const Case cases[] = {
        // A value that reads like an attribute name is never taken for it.
        {"<a x=tag tag=kBypass/>", "tag", "kBypass"},
        {"<a x=tag tag=kBypass/>", "x", "tag"},
        // A quoted empty value takes the next attribute's name as its value,
        // and that attribute cannot be found.
        {"<a b=\"\" x=0/>", "b", "x"},
        {"<a b=\"\" x=0/>", "x", "<null>"},
        // A valueless attribute hides the next one the same way.
        {"<a hide x=0/>", "hide", "x"},
        {"<a hide x=0/>", "x", "<null>"},
        // The last attribute answers its own empty value.
        {"<a x=1 hide/>", "hide", ""},
        {"<a/>", "x", "<null>"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Element(c.xml).get(c.name), c.expected) << c.xml << " " << c.name;
    EXPECT_EQ(findLayoutAttribute(nullptr, "x"), nullptr);
}

TEST(LayoutAttributes, NumberReadersFollowScanfConversions)
{
    struct Case {
        const char* text;
        int32_t asInt;
        int32_t asHex;
    };
    const Case cases[] = {
        {" 12abc", 12, 0x12abc},
        {"abc", 0, 0xabc},
        {"-5", -5, -5},
        {"+7", 7, 7},
        {"0x1F", 0, 31},
        {"ff", 0, 255},
        {"", 0, 0},
        {"-", 0, 0},
        {"x", 0, 0},
        {"99999999999", INT32_MAX, -1},
        {"-99999999999", INT32_MIN, 1},
        {"-2147483648", INT32_MIN, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(readLayoutInt(c.text), c.asInt) << c.text;
        EXPECT_EQ(readLayoutHex(c.text), c.asHex) << c.text;
    }
    EXPECT_EQ(readLayoutInt(nullptr), 0);
    EXPECT_EQ(readLayoutHex(nullptr), 0);
}

TEST(LayoutAttributes, BooleanValues)
{
    const std::pair<const char*, bool> cases[] = {
        {"TRUE", true}, {"true", true}, {"False", false}, {"2", true},
        {"0", false},   {"yes", false}, {"", false},      {"-1", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(readLayoutBool(c.first), c.second) << c.first;
    EXPECT_FALSE(readLayoutBool(nullptr));
    // "hide" written without a value reads false.
    Element e("<a hide x=0/>");
    EXPECT_FALSE(readLayoutBool(e.find("hide")));
    EXPECT_EQ(readLayoutInt(e.find("x")), 0);
}

TEST(LayoutAttributes, TagsAreParameterNames)
{
    // The product's editor names layout tags through the module-wide table.
    loadParameterNames();
    EXPECT_EQ(parameterNumberOf("kGUIPanel"), kGUIPanel);
    EXPECT_EQ(parameterNumberOf("kBypass"), kBypass);
    EXPECT_EQ(parameterNumberOf("kPitchShift_b"), kPitchShift_b);
    for (const char* bad : {"12", "kGuiPanel", "kGUIPanell", ""})
        EXPECT_EQ(parameterNumberOf(bad), -1) << bad;
    EXPECT_EQ(parameterNumberOf(nullptr), -1);
}

TEST(LayoutAttributes, BitmapIdZeroIsNoBitmap)
{
    EXPECT_EQ(readLayoutBitmap(nullptr), nullptr);
    EXPECT_EQ(readLayoutBitmap("0"), nullptr);
    EXPECT_EQ(readLayoutBitmap("none"), nullptr);
}

}  // namespace
