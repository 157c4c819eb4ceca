#include "simhost/tool/StateJSON.h"

#include "simhost/tool/ToolError.h"

#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace vltool {

namespace {

constexpr size_t kRecordHeader = 56;
constexpr size_t kMaxInflated = 64u << 20;
constexpr int kMaxDepth = 256;

bool sameNoCase(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

class Parser {
public:
    explicit Parser(const std::string& t) : text(t) {}

    Json document()
    {
        Json v = value(0);
        blanks();
        if (pos != text.size())
            fail("text after the end");
        return v;
    }

private:
    [[noreturn]] void fail(const char* why) const
    {
        throw ToolError(std::string("JSON ") + why + " at byte " + std::to_string(pos));
    }
    void blanks()
    {
        while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t' || text[pos] == '\n' || text[pos] == '\r'))
            ++pos;
    }
    bool literal(const char* word)
    {
        const size_t n = std::strlen(word);
        if (text.compare(pos, n, word) != 0)
            return false;
        pos += n;
        return true;
    }
    Json value(int depth)
    {
        if (depth > kMaxDepth)
            fail("nested too deep");
        blanks();
        if (pos >= text.size())
            fail("ends early");
        Json v;
        const char c = text[pos];
        if (c == '{') {
            v.type = Json::Object;
            ++pos;
            blanks();
            if (pos < text.size() && text[pos] == '}') {
                ++pos;
                return v;
            }
            for (;;) {
                blanks();
                if (pos >= text.size() || text[pos] != '"')
                    fail("expects a member name");
                std::string key = string();
                blanks();
                if (pos >= text.size() || text[pos] != ':')
                    fail("expects ':'");
                ++pos;
                v.members.emplace_back(std::move(key), value(depth + 1));
                blanks();
                if (pos < text.size() && text[pos] == ',') {
                    ++pos;
                    continue;
                }
                if (pos < text.size() && text[pos] == '}') {
                    ++pos;
                    return v;
                }
                fail("expects ',' or '}'");
            }
        }
        if (c == '[') {
            v.type = Json::Array;
            ++pos;
            blanks();
            if (pos < text.size() && text[pos] == ']') {
                ++pos;
                return v;
            }
            for (;;) {
                v.items.push_back(value(depth + 1));
                blanks();
                if (pos < text.size() && text[pos] == ',') {
                    ++pos;
                    continue;
                }
                if (pos < text.size() && text[pos] == ']') {
                    ++pos;
                    return v;
                }
                fail("expects ',' or ']'");
            }
        }
        if (c == '"') {
            v.type = Json::String;
            v.text = string();
            return v;
        }
        if (literal("true")) {
            v.type = Json::True;
            return v;
        }
        if (literal("false")) {
            v.type = Json::False;
            return v;
        }
        if (literal("null"))
            return v;
        const size_t start = pos;
        if (pos < text.size() && text[pos] == '-')
            ++pos;
        size_t digits = 0;
        while (pos < text.size() && (std::isdigit(static_cast<unsigned char>(text[pos])) || text[pos] == '.'
                                     || text[pos] == 'e' || text[pos] == 'E' || text[pos] == '+' || text[pos] == '-')) {
            digits += std::isdigit(static_cast<unsigned char>(text[pos])) ? 1 : 0;
            ++pos;
        }
        if (digits == 0)
            fail("holds an unexpected character");
        v.type = Json::Number;
        v.text = text.substr(start, pos - start);
        return v;
    }
    // A string's value; \uXXXX escapes become UTF-8.
    std::string string()
    {
        ++pos; // opening quote
        std::string out;
        while (pos < text.size() && text[pos] != '"') {
            char c = text[pos++];
            if (c != '\\') {
                out += c;
                continue;
            }
            if (pos >= text.size())
                break;
            c = text[pos++];
            switch (c) {
            case 'n': out += '\n'; break;
            case 't': out += '\t'; break;
            case 'r': out += '\r'; break;
            case 'b': out += '\b'; break;
            case 'f': out += '\f'; break;
            case 'u': {
                unsigned code = 0;
                for (int k = 0; k < 4; ++k, ++pos) {
                    if (pos >= text.size() || !std::isxdigit(static_cast<unsigned char>(text[pos])))
                        fail("has a bad \\u escape");
                    const char h = static_cast<char>(std::tolower(static_cast<unsigned char>(text[pos])));
                    code = code * 16 + static_cast<unsigned>(h <= '9' ? h - '0' : h - 'a' + 10);
                }
                if (code < 0x80) {
                    out += static_cast<char>(code);
                } else if (code < 0x800) {
                    out += static_cast<char>(0xC0 | (code >> 6));
                    out += static_cast<char>(0x80 | (code & 0x3F));
                } else {
                    out += static_cast<char>(0xE0 | (code >> 12));
                    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
                    out += static_cast<char>(0x80 | (code & 0x3F));
                }
                break;
            }
            default: out += c; break; // \" \\ \/
            }
        }
        if (pos >= text.size())
            fail("has an unterminated string");
        ++pos; // closing quote
        return out;
    }

    const std::string& text;
    size_t pos = 0;
};

void printString(const std::string& s, std::string& out)
{
    out += '"';
    for (char c : s) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\t') {
            out += "\\t";
        } else if (u < 0x20) {
            char buffer[8];
            std::snprintf(buffer, sizeof(buffer), "\\u%04x", u);
            out += buffer;
        } else {
            out += c;
        }
    }
    out += '"';
}

void print(const Json& v, std::string& out)
{
    switch (v.type) {
    case Json::Null: out += "null"; break;
    case Json::False: out += "false"; break;
    case Json::True: out += "true"; break;
    case Json::Number: out += v.text; break;
    case Json::String: printString(v.text, out); break;
    case Json::Array:
        out += '[';
        for (size_t i = 0; i < v.items.size(); ++i) {
            if (i)
                out += ',';
            print(v.items[i], out);
        }
        out += ']';
        break;
    case Json::Object:
        out += '{';
        for (size_t i = 0; i < v.members.size(); ++i) {
            if (i)
                out += ',';
            printString(v.members[i].first, out);
            out += ':';
            print(v.members[i].second, out);
        }
        out += '}';
        break;
    }
}

Json objectOf(const std::string& text, const char* what)
{
    Json root = parseJson(text);
    if (root.type != Json::Object)
        throw ToolError(std::string("not a ") + what);
    return root;
}

} // namespace

const Json* Json::member(const std::string& key) const
{
    if (type != Object)
        return nullptr;
    for (const auto& m : members)
        if (sameNoCase(m.first, key))
            return &m.second;
    return nullptr;
}

Json* Json::member(const std::string& key)
{
    return const_cast<Json*>(static_cast<const Json*>(this)->member(key));
}

Json parseJson(const std::string& text)
{
    return Parser(text).document();
}

std::string printJson(const Json& value)
{
    std::string out;
    print(value, out);
    return out;
}

std::string unpackState(const std::vector<unsigned char>& chunk)
{
    std::string text;
    if (chunk.size() >= 4 && std::memcmp(chunk.data(), "ZIP ", 4) == 0) {
        z_stream z{};
        if (inflateInit(&z) != Z_OK)
            throw ToolError("cannot unpack the state");
        z.next_in = const_cast<Bytef*>(chunk.data() + 4);
        z.avail_in = static_cast<uInt>(chunk.size() - 4);
        unsigned char piece[8192];
        int r = Z_OK;
        while (r == Z_OK) {
            z.next_out = piece;
            z.avail_out = sizeof(piece);
            r = inflate(&z, Z_NO_FLUSH);
            text.append(reinterpret_cast<const char*>(piece), sizeof(piece) - z.avail_out);
            if (text.size() > kMaxInflated)
                r = Z_MEM_ERROR;
            if (r == Z_BUF_ERROR && z.avail_in == 0)
                break;
        }
        inflateEnd(&z);
        if (r != Z_STREAM_END)
            throw ToolError("the packed state does not unpack");
    } else {
        text.assign(chunk.begin(), chunk.end());
    }
    // The effect takes a state only with its terminating NUL (a packed one
    // carries it inside the stream).
    const size_t nul = text.find('\0');
    if (nul == std::string::npos)
        throw ToolError("the state lacks its terminating NUL byte");
    text.resize(nul);
    return text;
}

void checkBank(const std::string& text, const std::string& source)
{
    try {
        const Json root = objectOf(text, "bank");
        const Json* presets = root.member("presets");
        if (!presets || presets->type != Json::Array)
            throw ToolError("not a bank (no \"presets\")");
    } catch (const ToolError& e) {
        throw ToolError("cannot read bank " + source + ": " + e.what());
    }
}

void checkPreset(const std::string& text, const std::string& source)
{
    try {
        const Json root = objectOf(text, "preset");
        const Json* parameters = root.member("parameters");
        if (!parameters || parameters->type != Json::Object)
            throw ToolError("not a preset (no \"parameters\")");
    } catch (const ToolError& e) {
        throw ToolError("cannot read preset " + source + ": " + e.what());
    }
}

int currentProgramOf(const std::string& bankText)
{
    const Json root = parseJson(bankText);
    const Json* settings = root.member("settings");
    const Json* current = settings ? settings->member("currentPreset") : nullptr;
    if (!current || current->type != Json::Number)
        return 0;
    double n = -1.0;
    std::from_chars(current->text.data(), current->text.data() + current->text.size(), n);
    return n >= 0.0 && n < 64.0 ? static_cast<int>(n) : 0;
}

std::string programAsPreset(const std::string& bankText, int program)
{
    const Json bank = objectOf(bankText, "bank");
    const Json* presets = bank.member("presets");
    if (!presets || presets->type != Json::Array || program < 0
        || static_cast<size_t>(program) >= presets->items.size())
        throw ToolError("the bank has no program " + std::to_string(program));
    return printJson(presets->items[static_cast<size_t>(program)]);
}

std::string presetIntoBank(const std::string& bankText, const std::string& presetText)
{
    const Json bank = objectOf(bankText, "bank");
    Json preset = objectOf(presetText, "preset");
    // A preset's own "settings" is empty; the bank keeps its editor state.
    for (size_t i = 0; i < preset.members.size(); ++i)
        if (sameNoCase(preset.members[i].first, "settings")) {
            preset.members.erase(preset.members.begin() + static_cast<long>(i));
            break;
        }
    // Programs before the current one get an empty object: the bank reader
    // leaves a program without "parameters" or "name" as it is.
    const int current = currentProgramOf(bankText);
    Json presets{Json::Array, {}, {}, {}};
    presets.items.assign(static_cast<size_t>(current), Json{Json::Object, {}, {}, {}});
    presets.items.push_back(std::move(preset));
    Json out{Json::Object, {}, {}, {}};
    out.members.emplace_back("presets", std::move(presets));
    for (const char* keep : {"ab", "settings"})
        if (const Json* m = bank.member(keep))
            out.members.emplace_back(keep, *m);
    return printJson(out);
}

std::vector<unsigned char> recordPayload(const std::vector<unsigned char>& record)
{
    int32_t size = 0;
    if (record.size() >= kRecordHeader)
        std::memcpy(&size, record.data(), sizeof(size));
    if (record.size() < kRecordHeader || size < static_cast<int32_t>(kRecordHeader)
        || static_cast<size_t>(size) > record.size())
        throw ToolError("the plug-in chunk record is malformed");
    return std::vector<unsigned char>(record.begin() + kRecordHeader, record.begin() + size);
}

std::vector<unsigned char> recordWithPayload(const std::vector<unsigned char>& base,
                                             const std::vector<unsigned char>& payload)
{
    const size_t size = kRecordHeader + payload.size();
    std::vector<unsigned char> record(size, 0);
    std::memcpy(record.data(), base.data(), std::min(base.size(), kRecordHeader));
    if (!payload.empty())
        std::memcpy(record.data() + kRecordHeader, payload.data(), payload.size());
    const int32_t word = static_cast<int32_t>(size);
    std::memcpy(record.data(), &word, sizeof(word));
    return record;
}

std::vector<unsigned char> recordWithText(const std::vector<unsigned char>& base, const std::string& text)
{
    std::vector<unsigned char> payload(text.begin(), text.end());
    payload.push_back(0);
    return recordWithPayload(base, payload);
}

} // namespace vltool
