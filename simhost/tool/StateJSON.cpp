/*
 * Carries the effect's state between three forms: the host chunk record, its payload, which may be
 * packed, and a JSON tree the tool can edit. Reading goes from recordPayload through unpackState
 * to parseJson; writing goes from printJson to recordWithText, which needs an existing record to
 * take the header from. The check functions and presetIntoBank work on the text in between and
 * parse it afresh on each call. Error messages raised low down start with "it" or "its", so that a
 * caller can put the source's name in front.
 */
#include "simhost/tool/StateJSON.h"

#include "numbertext/NumberText.h"

#include "framework/JSON.h"
#include "framework/StateChunk.h"
#include "simhost/tool/ToolError.h"
#include "simhost/tool/Values.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace vltool {

namespace {

// Offset of the payload in a record. The header's first four bytes hold the size of the whole
// record, these 56 bytes included.
constexpr size_t kRecordHeader = 56;

bool sameNoCase(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    // The casts matter: std::tolower is undefined for a negative char, which a byte of 0x80 or
    // above can be.
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

/// The tool's tree of a parsed value. Numbers take the shortest text that
/// reads back to the same double, so a value passes through unchanged.
Json treeOf(const JSONItem* item)
{
    Json v;
    switch (item->type) {
    case kJSONFalse: v.type = Json::False; break;
    case kJSONTrue: v.type = Json::True; break;
    case kJSONNumber:
        v.type = Json::Number;
        v.text = shortestNumberText(item->numberValue);
        break;
    case kJSONString:
        v.type = Json::String;
        v.text = item->stringValue ? item->stringValue : "";
        break;
    case kJSONArray:
        v.type = Json::Array;
        for (const JSONItem* c = item->child; c; c = c->next)
            v.items.push_back(treeOf(c));
        break;
    case kJSONObject:
        v.type = Json::Object;
        for (const JSONItem* c = item->child; c; c = c->next)
            v.members.emplace_back(c->name ? c->name : "", treeOf(c));
        break;
    default: break;
    }
    return v;
}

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
    // Number text goes out as it stands, so whoever builds a Number by hand must give it valid
    // JSON text.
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
        throw ToolError(std::string("it is JSON text but not an object, as a ") + what + " is");
    return root;
}

} // namespace

// Gives the first member whose name matches without regard to case. A value that is not an object
// gives null just as a missing key does, so callers need no type test before looking. The pointer
// leads into this tree and is good only while the tree is alive and its members are not moved.
const Json* Json::member(const std::string& key) const
{
    if (type != Object)
        return nullptr;
    for (const auto& m : members)
        if (sameNoCase(m.first, key))
            return &m.second;
    return nullptr;
}

// The cast is sound because this overload runs only on a non-const object.
Json* Json::member(const std::string& key)
{
    return const_cast<Json*>(static_cast<const Json*>(this)->member(key));
}

Json parseJson(const std::string& text)
{
    JSONItem* root = jsonParse(text.c_str());
    if (!root)
        throw ToolError("it is not JSON text");
    Json tree;
    // The parser's tree is freed by hand, so a throw while copying it must pass through jsonDelete
    // as well.
    try {
        tree = treeOf(root);
    } catch (...) {
        jsonDelete(root);
        throw;
    }
    jsonDelete(root);
    return tree;
}

std::string printJson(const Json& value)
{
    std::string out;
    print(value, out);
    return out;
}

std::string unpackState(const std::vector<unsigned char>& chunk)
{
    if (chunk.size() > static_cast<size_t>(INT32_MAX))
        throw ToolError("it is too large");
    // unpackChunk takes a writable pointer and may point it at a new buffer; the copy keeps the
    // caller's chunk untouched.
    std::vector<unsigned char> copy(chunk);
    char* text = reinterpret_cast<char*>(copy.data());
    bool made = false;
    if (!unpackChunk(&text, static_cast<int32_t>(copy.size()), &made)) {
        // The effect takes a state only with its terminating NUL (a packed
        // one carries it inside the stream).
        if (chunk.size() >= 4 && std::memcmp(chunk.data(), kPackedChunkTag, 4) == 0)
            throw ToolError("its packed state does not unpack");
        if (chunk.size() < 4)
            throw ToolError("it is too short to hold a state");
        throw ToolError("it is plain text without the NUL byte that ends a saved state");
    }
    // Copied up to the first NUL, and before the free, since text may point into the buffer being
    // released. Only a buffer marked as made is freed; otherwise the bytes belong to copy.
    std::string out(text);
    if (made)
        std::free(text);
    return out;
}

void checkBank(const std::string& text, const std::string& source)
{
    // The inner errors are caught here too, giving for instance: the bank file b.vlb is not a
    // bank: it has no "presets" list.
    try {
        const Json root = objectOf(text, "bank");
        const Json* presets = root.member("presets");
        if (!presets || presets->type != Json::Array)
            throw ToolError("it has no \"presets\" list");
    } catch (const ToolError& e) {
        throw ToolError(source + " is not a bank: " + e.what());
    }
}

void checkPreset(const std::string& text, const std::string& source)
{
    try {
        const Json root = objectOf(text, "preset");
        const Json* parameters = root.member("parameters");
        if (!parameters || parameters->type != Json::Object)
            throw ToolError("it has no \"parameters\" object");
    } catch (const ToolError& e) {
        throw ToolError(source + " is not a preset: " + e.what());
    }
}

// Takes the names from the first preset, in the order they stand there. A missing list or object
// gives an empty result, but text that is not JSON still throws.
std::vector<std::string> parameterNamesOf(const std::string& bankText)
{
    std::vector<std::string> names;
    const Json root = parseJson(bankText);
    const Json* presets = root.member("presets");
    if (!presets || presets->type != Json::Array || presets->items.empty())
        return names;
    const Json* parameters = presets->items[0].member("parameters");
    if (parameters && parameters->type == Json::Object)
        for (const auto& m : parameters->members)
            names.push_back(m.first);
    return names;
}

int currentProgramOf(const std::string& bankText)
{
    const Json root = parseJson(bankText);
    const Json* settings = root.member("settings");
    const Json* current = settings ? settings->member("currentPreset") : nullptr;
    if (!current || current->type != Json::Number)
        return 0;
    // std::from_chars leaves n alone when it reads no number, so the -1 falls to program 0, as
    // does anything outside 0 to 63. "2.7" gives 2 and "64" gives 0.
    double n = -1.0;
    std::from_chars(current->text.data(), current->text.data() + current->text.size(), n);
    return n >= 0.0 && n < 64.0 ? static_cast<int>(n) : 0;
}

std::string programAsPreset(const std::string& bankText, int program)
{
    const Json bank = objectOf(bankText, "bank");
    const Json* presets = bank.member("presets");
    // Programs count from 0. The negative test must come before the cast, which would turn -1 into
    // a huge index.
    if (!presets || presets->type != Json::Array || program < 0
        || static_cast<size_t>(program) >= presets->items.size())
        throw ToolError("the bank has no program " + std::to_string(program));
    return printJson(presets->items[static_cast<size_t>(program)]);
}

// Builds a partial bank that puts the preset at the current program's place. With current program
// 2 the list is {}, {}, preset, and nothing follows for later programs.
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
    // Copied from the bank when present and left out otherwise.
    for (const char* keep : {"ab", "settings"})
        if (const Json* m = bank.member(keep))
            out.members.emplace_back(keep, *m);
    return printJson(out);
}

std::vector<unsigned char> recordPayload(const std::vector<unsigned char>& record)
{
    // Stays 0 for a record shorter than the header, which the test below then refuses.
    int32_t size = 0;
    if (record.size() >= kRecordHeader)
        std::memcpy(&size, record.data(), sizeof(size));
    // The lower bound also stops a negative size before it is cast to size_t. A size of 60 yields
    // 4 payload bytes; record bytes beyond the stated size are dropped.
    if (record.size() < kRecordHeader || size < static_cast<int32_t>(kRecordHeader)
        || static_cast<size_t>(size) > record.size())
        throw ToolError("its chunk record's size does not match the record");
    return std::vector<unsigned char>(record.begin() + kRecordHeader, record.begin() + size);
}

std::vector<unsigned char> recordWithPayload(const std::vector<unsigned char>& base,
                                             const std::vector<unsigned char>& payload)
{
    const size_t size = kRecordHeader + payload.size();
    // Zero-filled, so a base shorter than the header leaves zeros in the rest of it. Only the
    // base's header is used, never its payload.
    std::vector<unsigned char> record(size, 0);
    std::memcpy(record.data(), base.data(), std::min(base.size(), kRecordHeader));
    if (!payload.empty())
        std::memcpy(record.data() + kRecordHeader, payload.data(), payload.size());
    // Written after the header copy, which brought in the base's old size. A payload of 10 bytes
    // gives 66.
    const int32_t word = static_cast<int32_t>(size);
    std::memcpy(record.data(), &word, sizeof(word));
    return record;
}

std::vector<unsigned char> recordWithText(const std::vector<unsigned char>& base, const std::string& text)
{
    std::vector<unsigned char> payload(text.begin(), text.end());
    // Without this NUL, unpackState and the effect would not take the plain text as a state.
    payload.push_back(0);
    return recordWithPayload(base, payload);
}

} // namespace vltool
