// The state as the host side reads and edits it: JSON kept to the digit,
// packed and plain chunks, program choice, a preset carried into a bank,
// and the host's chunk record.
#include "simhost/tool/StateJSON.h"
#include "simhost/tool/ToolError.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>

using namespace vltool;

namespace {

// Builds a packed chunk as the effect stores it: the tag "ZIP ", then one zlib stream of the text.
// The tests use it as the counterpart of unpackState.
std::vector<unsigned char> packed(const std::string& text)
{
    std::vector<unsigned char> in(text.begin(), text.end());
    // The text's closing NUL is compressed along with it, as a plain chunk carries its own.
    in.push_back(0);
    // compressBound gives the largest size the stream can need. compress2 then overwrites size
    // with the bytes it used, which is why the buffer is cut to 4 + size afterwards.
    uLongf size = compressBound(static_cast<uLong>(in.size()));
    std::vector<unsigned char> out(4 + size);
    std::memcpy(out.data(), "ZIP ", 4);
    EXPECT_EQ(compress2(out.data() + 4, &size, in.data(), static_cast<uLong>(in.size()), 9), Z_OK);
    out.resize(4 + size);
    return out;
}

// Three programs, of which the first has a name and parameters, with currentPreset pointing at the
// last, an empty one. The tests below count on these numbers. The tabs, padded decimals and
// escaped quotes give the parser something to normalise.
const char* const kBank = "{\n\t\"presets\":\t[{\n\t\t\t\"parameters\":\t{\n\t\t\t\t\"kBypass\":\t0,\n"
                          "\t\t\t\t\"kPitchShift\":\t0.500000\n\t\t\t},\n\t\t\t\"name\":\t\"A \\\"quoted\\\" name\"\n"
                          "\t\t}, {}, {}],\n\t\"ab\":\t[{\"parameters\": {\"kWetDry\": 1.000000e-07}}],\n"
                          "\t\"settings\":\t{\n\t\t\"currentPreset\":\t2,\n\t\t\"currentPage\":\t1\n\t}\n}";

} // namespace

TEST(StateJSON, ValuesAndStringsSurviveTheWayThrough)
{
    const std::string text = printJson(parseJson(kBank));
    // The source has a tab after this colon, so the match also needs the printer to leave white
    // space out.
    EXPECT_NE(text.find("\"kPitchShift\":0.5"), std::string::npos) << text;
    // 1.000000e-07 goes in, so the number is printed in a shorter form of the same value.
    EXPECT_NE(text.find("\"kWetDry\":1e-07"), std::string::npos);
    EXPECT_NE(text.find("\"A \\\"quoted\\\" name\""), std::string::npos);
    // Printed text is a fixed point: parsing and printing it once more changes no byte.
    EXPECT_EQ(printJson(parseJson(text)), text);
    EXPECT_EQ(parseJson("\"\\u00e9\\n\"").text, "\xc3\xa9\n");
    // More digits than the effect writes: the value comes through exact.
    const double wanted = 0.89685012345678901;
    // The result is compared as a double, since the printer may spell the same value differently.
    // Six decimals would bring back 0.896850 and fail.
    const std::string back = parseJson(printJson(parseJson("[0.89685012345678901]"))).items.at(0).text;
    EXPECT_EQ(std::stod(back), wanted) << back;
}

TEST(StateJSON, ReadsWhatTheEffectReadsAndNothingElse)
{
    // The effect's reader decides; text after the first value is ignored as
    // it ignores it, and its leniencies (a lone '-', a leading zero or an
    // exponent without digits read as numbers, an unterminated string ending
    // at the end of the text) are kept.
    const struct {
        const char* text;
        bool read;
    } cases[] = {
        {"{\"a\":0.5}", true},  {"{\"a\":-0}", true},    {"{\"a\":1e5}", true},   {"{\"a\":-}", true},
        {"{\"a\":1e}", true},   {"{\"a\":01}", true},    {"{} x", true},          {"\"open", true},
        {"{\"a\":.5}", false},  {"{\"a\":+1}", false},   {"{\"a\":1-2}", false}, {"{\"a\":1e999}", false},
        {"{\"a\":-1e999}", false}, {"{\"a\":1.}", false}, {"", false},            {"{", false},
        {"{\"a\" 1}", false},   {"{\"a\":1,}", false},   {"[1 2]", false},        {"nul", false},
        {"{\"a\":NaN}", false}, {"{\"a\":Infinity}", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        if (c.read)
            EXPECT_NO_THROW(parseJson(c.text));
        else
            EXPECT_THROW(parseJson(c.text), ToolError);
    }
    // Arrays may nest 256 deep; one level more is refused with a ToolError.
    EXPECT_NO_THROW(parseJson(std::string(256, '[') + std::string(256, ']')));
    EXPECT_THROW(parseJson(std::string(257, '[') + std::string(257, ']')), ToolError);
}

TEST(StateJSON, MembersAreFoundWithoutRegardToCase)
{
    const Json root = parseJson("{\"AB\": 1, \"ab\": 2}");
    // "Ab" is spelled like neither key, so a non-null result shows that the lookup folds case.
    ASSERT_NE(root.member("Ab"), nullptr);
    EXPECT_EQ(root.member("ab")->text, "1") << "the first of two";
    EXPECT_EQ(root.member("presets"), nullptr);
}

TEST(StateJSON, PackedAndPlainChunksUnpackToTheText)
{
    // The unpacked text comes back without its NUL, since it has to equal a string made from the
    // plain literal.
    EXPECT_EQ(unpackState(packed(kBank)), kBank);
    // The + 1 takes in the literal's NUL, which a plain chunk needs to be accepted.
    std::vector<unsigned char> plain(kBank, kBank + std::strlen(kBank) + 1);
    EXPECT_EQ(unpackState(plain), kBank);
    auto broken = packed(kBank);
    // The tag and the start of the stream stay, so the refusal comes from a stream that ends too
    // early and not from a strange tag.
    broken.resize(broken.size() / 2);
    EXPECT_THROW(unpackState(broken), ToolError);
    EXPECT_THROW(unpackState({'Z', 'I', 'P', ' ', 1, 2, 3}), ToolError);
    plain.pop_back();
    EXPECT_THROW(unpackState(plain), ToolError) << "the effect ignores a plain state without its NUL";
}

TEST(StateJSON, BanksAndPresetsAreTold)
{
    EXPECT_NO_THROW(checkBank(kBank, "b"));
    // The capital P shows that the check finds "parameters" without regard to case, and "settings"
    // beside it does no harm.
    EXPECT_NO_THROW(checkPreset("{\"Parameters\": {\"kBypass\": 0}, \"settings\": {}}", "p"));
    // The second argument of both checks is the name the message opens with, here f. A bank fails
    // as a preset because its "parameters" sit inside the programs and not at the top level.
    const struct {
        const char* text;
        bool bank;
        const char* message;
    } cases[] = {
        {"{\"parameters\": {}}", true, "f is not a bank: it has no \"presets\" list"},
        {"[]", true, "f is not a bank: it is JSON text but not an object, as a bank is"},
        {"{\"presets\": 3}", true, "f is not a bank: it has no \"presets\" list"},
        {"garbage", true, "f is not a bank: it is not JSON text"},
        {kBank, false, "f is not a preset: it has no \"parameters\" object"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        try {
            c.bank ? checkBank(c.text, "f") : checkPreset(c.text, "f");
            // Reached when the check returns normally, so text that should be refused cannot pass
            // unnoticed.
            ADD_FAILURE() << "accepted";
        } catch (const ToolError& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
    }
}

TEST(StateJSON, CurrentProgram)
{
    EXPECT_EQ(currentProgramOf(kBank), 2);
    EXPECT_EQ(currentProgramOf("{\"presets\": []}"), 0);
    // An index outside the bank counts as program 0, as does a bank without settings.
    EXPECT_EQ(currentProgramOf("{\"settings\": {\"currentPreset\": 99}}"), 0);
    EXPECT_EQ(parseJson(programAsPreset(kBank, 0)).member("name")->text, "A \"quoted\" name");
    EXPECT_EQ(programAsPreset(kBank, 2), "{}");
    // The bank has programs 0 to 2, so 3 is the first number out of range. Unlike
    // currentProgramOf, this call throws and does not fall back to 0.
    EXPECT_THROW(programAsPreset(kBank, 3), ToolError);
    EXPECT_THROW(programAsPreset("{}", 0), ToolError);
}

TEST(StateJSON, APresetReplacesTheCurrentProgramOnly)
{
    // The preset brings a "settings" object of its own, which must not end up in the program it
    // replaces.
    const std::string preset = "{\"parameters\": {\"kPitchShift\": 0.9}, \"LFO0\": \"0,0\", \"name\": \"Up\", "
                               "\"settings\": {}}";
    const Json bank = parseJson(presetIntoBank(kBank, preset));
    const Json* presets = bank.member("presets");
    ASSERT_NE(presets, nullptr);
    ASSERT_EQ(presets->items.size(), 3u) << "programs 0 and 1 untouched, 2 the preset";
    EXPECT_TRUE(presets->items[0].members.empty());
    EXPECT_TRUE(presets->items[1].members.empty());
    const Json& p = presets->items[2];
    EXPECT_EQ(p.member("parameters")->member("kPitchShift")->text, "0.9");
    EXPECT_EQ(p.member("name")->text, "Up");
    EXPECT_EQ(p.member("settings"), nullptr) << "the bank keeps its editor state";
    // Both sides go through printJson, so the comparison is of content and not of the white space
    // in kBank.
    EXPECT_EQ(printJson(*bank.member("ab")), printJson(*parseJson(kBank).member("ab")));
    EXPECT_EQ(bank.member("settings")->member("currentPreset")->text, "2");
}

TEST(StateJSON, ChunkRecords)
{
    // A record is a 56-byte header and then the payload. The 0xEE filling makes a byte that was
    // changed by mistake stand out.
    std::vector<unsigned char> base(56 + 5, 0xEE);
    // The first word counts the whole record, header and itself included: 56 + 5 = 61.
    const int32_t size = 61;
    std::memcpy(base.data(), &size, 4);
    EXPECT_EQ(recordPayload(base), std::vector<unsigned char>(5, 0xEE));

    // The payload is replaced by the text and a NUL, three bytes for "{}", so the size word must
    // become 56 + 3 = 59 while bytes 4 to 55 stay.
    const auto record = recordWithText(base, "{}");
    ASSERT_EQ(record.size(), 56u + 3u);
    int32_t word = 0;
    std::memcpy(&word, record.data(), 4);
    EXPECT_EQ(word, 59);
    EXPECT_EQ(std::vector<unsigned char>(record.begin() + 4, record.begin() + 56),
              std::vector<unsigned char>(52, 0xEE)) << "the header as the host saved it";
    EXPECT_EQ(recordPayload(record), (std::vector<unsigned char>{'{', '}', 0}));

    // 55 is less than the header, 62 is one more than the 61 bytes present, and -1 must not pass
    // as a huge unsigned size.
    for (int32_t bad : {55, 62, -1}) {
        auto r = base;
        std::memcpy(r.data(), &bad, 4);
        EXPECT_THROW(recordPayload(r), ToolError) << bad;
    }
    // Twenty bytes cannot hold the header, so the record is refused for its length too.
    EXPECT_THROW(recordPayload(std::vector<unsigned char>(20, 0)), ToolError);
}
