// What the host side needs of the effect's saved state to load bank and
// preset files and to choose a program: the state chunk unpacked to its JSON
// text, a small JSON tree, and the host chunk record that carries the state
// (a 56-byte header whose first 32-bit word is the record size, then the
// state). Chunks are unpacked and texts parsed by the effect's own reader
// (the framework's state-text library), so a file passes the checks here
// exactly when the effect would read it; numbers take the shortest text that
// reads back to the same double, so nothing is rounded on the way through.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace vltool {

/// A JSON value. A number's text is the shortest that reads back to its value.
struct Json {
    enum Type { Null, False, True, Number, String, Array, Object };
    Type type = Null;
    std::string text;
    std::vector<Json> items;
    std::vector<std::pair<std::string, Json>> members;

    /// The first member named key, compared without regard to case (as the
    /// effect reads its state); null when none or not an object.
    const Json* member(const std::string& key) const;
    Json* member(const std::string& key);
};

/// Parses the JSON value at the start of text as the effect does (nesting
/// at most 256 deep, no infinities, text after the value ignored); throws
/// ToolError for what the effect refuses.
Json parseJson(const std::string& text);
/// Compact JSON text of a tree.
std::string printJson(const Json& value);

/// The JSON text of a state chunk: "ZIP " and a zlib stream, or plain text,
/// either ending in a NUL byte (dropped). Throws ToolError saying why for
/// what the effect would refuse: a stream that does not inflate, no NUL.
std::string unpackState(const std::vector<unsigned char>& chunk);

/// Refuse anything but a bank (an object with a "presets" array) or a preset
/// (an object with a "parameters" object): ToolError "SOURCE is not a bank:
/// why" (source names the file: "the bank file b.vlb").
void checkBank(const std::string& text, const std::string& source);
void checkPreset(const std::string& text, const std::string& source);

/// The parameters' names as the state lists them: the members of the first
/// program's "parameters", in order (the effect writes every parameter there,
/// by parameter number). Empty when the text holds no such program.
std::vector<std::string> parameterNamesOf(const std::string& bankText);

/// The program a bank's editor state names as current, 0 when none.
int currentProgramOf(const std::string& bankText);
/// Program number `program` of a bank as the text of a preset; throws
/// ToolError when the bank has no such program.
std::string programAsPreset(const std::string& bankText, int program);
/// A bank that, applied on top of the state bankText, replaces the current
/// program by the preset and leaves every other program, the A/B slots and
/// the editor state as they are.
std::string presetIntoBank(const std::string& bankText, const std::string& presetText);

/// The state carried by a host chunk record; throws ToolError when the
/// record's size word does not match.
std::vector<unsigned char> recordPayload(const std::vector<unsigned char>& record);
/// A record with base's header and payload as its state.
std::vector<unsigned char> recordWithPayload(const std::vector<unsigned char>& base,
                                             const std::vector<unsigned char>& payload);
/// A record holding JSON text as a plain state (the text and its NUL).
std::vector<unsigned char> recordWithText(const std::vector<unsigned char>& base, const std::string& text);

} // namespace vltool
