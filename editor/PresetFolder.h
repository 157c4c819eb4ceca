#pragma once
// The presets folder and the files in it, as the editor's preset menu lists
// them: bank files (".vlb", the bytes of a bank state chunk) and preset files
// (".vli", the bytes of a preset state chunk), each either packed or plain
// JSON text.
//
// A folder scan fills a preset tree, a JSON object whose members mirror the
// menu below its separator: a sub-folder is an object of its own entries; a
// bank file is an object of its presets under their names; a preset file is
// its preset JSON under the file name without its extension. A bank keeps its
// presets in the bank's own order (so that it loads as it was saved, empty
// programs included); its menu lists them sorted, without the empty ones.
//
// Context: the host's user-interface thread.

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

struct JSONItem;
namespace VSTGUI {
class COptionMenu;
class CControlListener;
struct CRect;
}  // namespace VSTGUI
class CJSONMenu;

/// The folder the preset menu lists: the registry value "Path" of the
/// product's key, or the default install folder when that is missing or
/// empty, then "Presets\" (with a "\" between when the value does not end in
/// one). Read on the first call and kept for the life of the module.
const std::string& getPresetsFolder();
/// The presets folder for this text of the registry value "Path" (null or
/// empty: the value is missing).
std::string presetsFolderFor(const char* pathValue);

/// One entry of a list being sorted: a folder or bank (a list, shown as a
/// sub-menu) or a preset.
struct PresetEntry {
    bool isList = false;
    CJSONMenu* subMenu = nullptr;  ///< only for lists, while a menu is being built
    std::string name;
    JSONItem* node = nullptr;
};

/// The preset order: presets before lists; then by the integer the name
/// begins with (as the C library's atoi reads it, saturated; 0 without one);
/// then by the bytes of the names as unsigned values, a name that begins a
/// longer one first. "Bass", "bass", "2 Leads", "10 Pads" are in order.
bool presetEntryLess(const PresetEntry& a, const PresetEntry& b);

/// What a list of a preset tree is. The tree itself holds only names and
/// presets, and a preset file's JSON may be an object of objects as a list
/// is, so the kinds are kept beside the tree.
enum class PresetListKind { kFolder, kBank };
using PresetListKinds = std::unordered_map<const JSONItem*, PresetListKind>;

/// An empty program's name; such programs are not listed.
constexpr const char* kEmptyProgramName = "-";

/// The menu name of member `position` of a bank's "presets": its "name" when
/// that is a text, else "Preset N" (N counted from 1).
std::string bankPresetName(const JSONItem* preset, int position);

/// The member positions of a bank list in the order its menu lists them: the
/// presets not named "-", sorted by the preset order (ties in bank order).
std::vector<int> bankMenuOrder(const JSONItem* bank);

/// A new sub-menu for a list of the preset tree: no background, the preset
/// menu's tag, reporting to `listener`, bound to `node`.
CJSONMenu* newPresetListMenu(JSONItem* node, VSTGUI::CControlListener* listener, const VSTGUI::CRect& size);

/// The preset JSON of a preset file's text; null when the text does not
/// parse or is not an object (only an object holds a preset).
JSONItem* parsePresetJSON(const std::string& text);

/// Moves the presets of a parsed bank file into a new bank list object: each
/// under its name (bankPresetName), in the bank's order. When `menu` is given
/// its entries become those presets in bankMenuOrder. Null when `bankJSON`
/// holds no "presets" array or memory ran out; the array is left empty.
JSONItem* takeBankPresets(JSONItem* bankJSON, VSTGUI::COptionMenu* menu);

/// Deepest folder the scan enters below the presets folder; deeper folders
/// are not listed.
constexpr int kMaxPresetFolderDepth = 16;
/// Longest path, in bytes, of an entry the scan looks at; longer entries
/// cannot be opened on this system and are not listed.
constexpr std::size_t kMaxPresetPathLength = 4095;
/// Largest bank or preset file read; larger ones are taken as unreadable.
constexpr std::size_t kMaxStateFileBytes = std::size_t{64} << 20;

/// Lists the folder `path` into `node` and, when given, `menu`: sub-folders
/// (entered, never through a symbolic link) and bank files become lists,
/// each with a sub-menu tagged `kGUIPresetMenu` reporting to `listener`;
/// preset files become entries. Names beginning with '.' and every other
/// file are skipped, as are files that cannot be read; a bank file that
/// holds no bank becomes an empty list. Entries are added in the preset
/// order. `kinds`, when given, learns the kind of every list made.
void scanPresetFolder(JSONItem* node, VSTGUI::COptionMenu* menu, VSTGUI::CControlListener* listener,
                      const std::string& path, PresetListKinds* kinds = nullptr);

/// How reading a bank or preset file went.
enum class StateFileRead {
    kUnreadable,  ///< missing, not a regular file, too large, or unreadable
    kRefused,     ///< read, but no state chunk (shorter than 4 bytes, or not unpacked)
    kRead,        ///< `text` holds the chunk's JSON text
};
/// Reads the whole file at `path` (a path of this system's Windows stand-in)
/// and unpacks it. Never waits on a FIFO or a device.
StateFileRead readStateFile(const std::string& path, std::string& text);

/// Writes `byteCount` bytes to the file `path` through a temporary file
/// beside it and one rename, so the file is either replaced whole or left as
/// it was; a symbolic link is followed, and an existing file keeps its
/// permission bits. False, with nothing left behind, when the folder cannot
/// be written, a write falls short, or `path` names something other than a
/// regular file.
bool writeStateFile(const std::string& path, const void* data, std::size_t byteCount);
