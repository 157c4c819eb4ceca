// The presets folder, its scan into a preset tree and menus, and reading and
// writing bank and preset files.

#include "editor/PresetFolder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "editor_toolkit/OptionMenus.h"
#include "framework/JSON.h"
#include "framework/ParameterNames.h"
#include "framework/StateChunk.h"
#include "framework/SystemServices.h"
#include "vstcontrols.h"
#include "winpath.h"

using namespace VSTGUI;

namespace {

constexpr char kProductKey[] = "SOFTWARE\\Tarnwick\\Vibrolune";
constexpr char kInstallFolder[] = "C:\\Program Files\\Tarnwick\\Vibrolune\\";
constexpr char kPresetsSubfolder[] = "Presets\\";
// The registry value is read into a buffer of this many bytes.
constexpr DWORD kPathValueBytes = 1024;

// Compared byte for byte with what follows the last dot, so the dot is left out here and a file
// ending in ".VLI" is not listed.
constexpr char kPresetExtension[] = "vli";
constexpr char kBankExtension[] = "vlb";

// The integer a name begins with, as atoi reads it (blanks, a sign, digits),
// saturated instead of overflowing.
long long leadingInteger(const std::string& name)
{
    // Blanks here are the space and the characters from tab to carriage return, the C locale's
    // isspace set. A name without leading digits yields 0, so "Bass" sorts as 0 and "-3 dB" as -3.
    const char* p = name.c_str();
    while (*p == ' ' || (*p >= '\t' && *p <= '\r'))
        ++p;
    const bool negative = *p == '-';
    if (*p == '+' || *p == '-')
        ++p;
    long long n = 0;
    // Below LLONG_MAX / 10 another digit still fits. From there on n becomes LLONG_MAX and stays
    // there, since the test then fails for each further digit. Negating LLONG_MAX cannot overflow
    // either.
    for (; *p >= '0' && *p <= '9'; ++p)
        n = n < LLONG_MAX / 10 ? n * 10 + (*p - '0') : LLONG_MAX;
    return negative ? -n : n;
}

// What a directory entry is, symbolic links not followed.
enum class EntryKind { kOther, kFolder, kFile };

// Uses the type readdir reports and calls lstat only when the file system leaves it as DT_UNKNOWN.
// An entry that cannot be examined counts as kOther and is skipped by the scan.
EntryKind kindOf(const dirent* entry, const std::string& fullPath)
{
    unsigned char type = entry->d_type;
    if (type == DT_UNKNOWN) {
        struct stat info;
        if (::lstat(w32::mapPath(fullPath.c_str()).c_str(), &info) != 0)
            return EntryKind::kOther;
        // Anything but a folder or link becomes DT_REG here, a FIFO or device included. That is
        // enough because readStateFile checks the opened file itself and reports such entries as
        // unreadable.
        type = S_ISDIR(info.st_mode) ? DT_DIR : S_ISLNK(info.st_mode) ? DT_LNK : DT_REG;
    }
    if (type == DT_DIR)
        return EntryKind::kFolder;
    // A link is listed only as the file it names (the reader checks that it
    // is a regular one): a link to a folder could lead back up the tree.
    if (type == DT_REG || type == DT_LNK)
        return EntryKind::kFile;
    return EntryKind::kOther;
}

// Sorts the entries, adds each to the menu (a list as its sub-menu, which
// the menu then holds) and its node to the tree node under its name.
void addSorted(std::vector<PresetEntry>& entries, JSONItem* node, COptionMenu* menu)
{
    // Menu and tree are filled in the same loop from the same sorted list, so entry n of a menu
    // level is member n of its node. The editor relies on this to turn a chosen entry back into a
    // tree member.
    std::stable_sort(entries.begin(), entries.end(), presetEntryLess);
    for (PresetEntry& entry : entries) {
        if (menu) {
            if (entry.subMenu)
                menu->addEntry(entry.subMenu, entry.name.c_str());
            else
                menu->addEntry(entry.name.c_str());
        }
        // Drops the reference held since the sub-menu was created; it must come after addEntry, or
        // the sub-menu would be destroyed before the menu holds it.
        if (entry.subMenu)
            entry.subMenu->forget();
        jsonAddItemToObject(node, entry.name.c_str(), entry.node);
    }
}

// Lists one folder and calls itself for each sub-folder. Entries are collected first and added to
// node and menu only once the whole directory has been read, because readdir returns them in no
// useful order. A folder that cannot be opened leaves node and menu without entries.
void scanFolder(JSONItem* node, COptionMenu* menu, CControlListener* listener, const std::string& path,
                PresetListKinds* kinds, int depth)
{
    DIR* folder = w32::opendir(path.c_str());
    if (!folder)
        return;
    std::vector<PresetEntry> entries;
    while (const dirent* found = ::readdir(folder)) {
        const std::string name = found->d_name;
        if (name.empty() || name[0] == '.')
            continue;
        const std::string fullPath = path + "/" + name;
        if (fullPath.size() > kMaxPresetPathLength)
            continue;
        // The last dot splits the name: "Pad.v2.vli" gives "Pad.v2" and "vli". Without a dot,
        // rfind returns npos, substr keeps the whole name and the extension is empty.
        const size_t dot = name.rfind('.');
        const std::string baseName = name.substr(0, dot);
        const std::string extension = dot == std::string::npos ? std::string() : name.substr(dot + 1);

        const EntryKind kind = kindOf(found, fullPath);
        PresetEntry entry;
        entry.name = baseName;
        if (kind == EntryKind::kFolder) {
            // The presets folder itself has depth 0, so a folder found at depth 15 is still
            // entered, with depth 16, and the folders inside that one are left out.
            if (depth >= kMaxPresetFolderDepth)
                continue;
            entry.isList = true;
            entry.node = jsonCreateObject();
            if (!entry.node)
                continue;
            if (menu)
                entry.subMenu = newPresetListMenu(entry.node, listener, CRect());
            if (kinds)
                (*kinds)[entry.node] = PresetListKind::kFolder;
            // Fills the sub-folder's node and sub-menu completely before they are attached to this
            // level. Without a menu entry.subMenu is null, so the levels below build only the
            // tree.
            scanFolder(entry.node, entry.subMenu, listener, fullPath, kinds, depth + 1);
        } else if (kind == EntryKind::kFile && (extension == kPresetExtension || extension == kBankExtension)) {
            std::string text;
            // The two failures differ: an unreadable file is left out whatever its type, while a
            // refused one drops a preset but still lists a bank, as an empty list.
            const StateFileRead read = readStateFile(fullPath, text);
            if (read == StateFileRead::kUnreadable)
                continue;
            if (extension == kPresetExtension) {
                entry.node = read == StateFileRead::kRead ? parsePresetJSON(text) : nullptr;
                if (!entry.node)
                    continue;
            } else {
                JSONItem* parsed = read == StateFileRead::kRead ? jsonParse(text.c_str()) : nullptr;
                // A bank that does not parse, or holds no presets, is an empty list.
                entry.isList = true;
                // Created without a node because the bank's list does not exist until
                // takeBankPresets returns it; setNode binds it below.
                if (menu)
                    entry.subMenu = newPresetListMenu(nullptr, listener, CRect());
                entry.node = takeBankPresets(parsed, entry.subMenu);
                // The presets have been detached from the parsed JSON by now, so this frees only
                // what is left around them.
                jsonDelete(parsed);
                if (!entry.node)
                    entry.node = jsonCreateObject();
                if (!entry.node) {
                    // The entry has not reached the list that addSorted releases, so its sub-menu
                    // is released here.
                    if (entry.subMenu)
                        entry.subMenu->forget();
                    continue;
                }
                if (entry.subMenu)
                    entry.subMenu->setNode(entry.node);
                if (kinds)
                    (*kinds)[entry.node] = PresetListKind::kBank;
            }
        } else {
            continue;
        }
        entries.push_back(std::move(entry));
    }
    ::closedir(folder);
    addSorted(entries, node, menu);
}

}  // namespace

std::string presetsFolderFor(const char* pathValue)
{
    // The install folder replaces a null or empty value, so folder is never empty and back() is
    // valid. "D:\Vib" and "D:\Vib\" both give "D:\Vib\Presets\" as the result.
    std::string folder = pathValue && *pathValue ? pathValue : kInstallFolder;
    if (folder.back() != '\\')
        folder += '\\';
    return folder + kPresetsSubfolder;
}

const std::string& getPresetsFolder()
{
    static const std::string folder = [] {
        // A failed registry read passes null on, which selects the default install folder. As the
        // initializer of a static it runs once, so a later change of the registry value has no
        // effect.
        char value[kPathValueBytes] = {};
        return presetsFolderFor(readRegistryValue(kPathValueBytes, kProductKey, "Path", value) ? value : nullptr);
    }();
    return folder;
}

bool presetEntryLess(const PresetEntry& a, const PresetEntry& b)
{
    if (a.isList != b.isList)
        return !a.isList;
    // Comparing numbers first puts "2 Leads" before "10 Pads", which a plain text comparison would
    // reverse. Equal numbers, as in "2 Leads" and "02 Leads", fall through to the names.
    const long long na = leadingInteger(a.name);
    const long long nb = leadingInteger(b.name);
    if (na != nb)
        return na < nb;
    // std::string compares its bytes as unsigned values, a prefix first.
    return a.name < b.name;
}

CJSONMenu* newPresetListMenu(JSONItem* node, CControlListener* listener, const CRect& size)
{
    return new CJSONMenu(nullptr, kGUIPresetMenu, listener, size, node);
}

JSONItem* parsePresetJSON(const std::string& text)
{
    // Text such as a bare array or number is valid JSON too and is freed here. A returned tree
    // belongs to the caller.
    JSONItem* parsed = jsonParse(text.c_str());
    if (parsed && parsed->type != kJSONObject) {
        jsonDelete(parsed);
        return nullptr;
    }
    return parsed;
}

std::string bankPresetName(const JSONItem* preset, int position)
{
    const JSONItem* name = jsonGetObjectItem(preset, "name");
    if (name && name->type == kJSONString && name->stringValue)
        return name->stringValue;
    return "Preset " + std::to_string(position + 1);
}

// Both takeBankPresets, which fills the menu, and the editor, which resolves a chosen entry, call
// this, so the same order must come out both times. For members "Pad", "-", "Bass" the positions
// are 0 and 2, the sorted indices 1 and 0, and the result 2, 0.
std::vector<int> bankMenuOrder(const JSONItem* bank)
{
    std::vector<PresetEntry> listed;
    std::vector<int> positions;
    int position = 0;
    // The position advances past skipped presets as well, since it has to stay the program number
    // within the bank.
    for (const JSONItem* preset = bank ? bank->child : nullptr; preset; preset = preset->next, ++position) {
        if (preset->name && std::strcmp(preset->name, kEmptyProgramName) == 0)
            continue;
        PresetEntry entry;
        entry.name = preset->name ? preset->name : "";
        listed.push_back(std::move(entry));
        positions.push_back(position);
    }
    std::vector<int> order(listed.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = static_cast<int>(i);
    // Indices are sorted rather than the entries, so that each can still be looked up in positions
    // afterwards.
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return presetEntryLess(listed[a], listed[b]); });
    for (int& i : order)
        i = positions[i];
    return order;
}

JSONItem* takeBankPresets(JSONItem* bankJSON, COptionMenu* menu)
{
    JSONItem* presets = jsonGetObjectItem(bankJSON, "presets");
    if (!presets || presets->type != kJSONArray)
        return nullptr;
    JSONItem* bank = jsonCreateObject();
    if (!bank)
        return nullptr;
    // Counts each preset taken, empty ones included, so an unnamed third preset is called "Preset
    // 3" whatever precedes it.
    int position = 0;
    while (JSONItem* preset = jsonDetachFirstItem(presets)) {
        const std::string name = bankPresetName(preset, position++);
        jsonAddItemToObject(bank, name.c_str(), preset);
    }
    if (menu) {
        // Indexed by bank position, as bankMenuOrder's results are, which saves walking the linked
        // list for each entry.
        std::vector<const char*> names;
        for (const JSONItem* preset = bank->child; preset; preset = preset->next)
            names.push_back(preset->name);
        for (int listed : bankMenuOrder(bank))
            menu->addEntry(names[listed]);
    }
    return bank;
}

void scanPresetFolder(JSONItem* node, COptionMenu* menu, CControlListener* listener, const std::string& path,
                      PresetListKinds* kinds)
{
    if (node)
        scanFolder(node, menu, listener, path, kinds, 0);
}

StateFileRead readStateFile(const std::string& path, std::string& text)
{
    // O_NONBLOCK: a FIFO in place of a file would otherwise keep the open
    // waiting for a writer.
    const int fd = ::open(w32::mapPath(path.c_str()).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return StateFileRead::kUnreadable;
    struct stat info;
    // Checked on the open descriptor, so the answer concerns the very file that is read. open has
    // followed links, so a link to a folder fails here.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size < 0 ||
        static_cast<unsigned long long>(info.st_size) > kMaxStateFileBytes) {
        ::close(fd);
        return StateFileRead::kUnreadable;
    }
    // The file may shrink or grow while it is read: what it holds up to its
    // end, or up to the size limit, counts.
    std::vector<char> bytes(static_cast<size_t>(info.st_size) + 1);
    size_t count = 0;
    for (;;) {
        // The extra byte lets an unchanged file be read in full and its end be seen without
        // resizing. A growing file doubles the buffer up to one byte past the limit; filling that
        // byte too proves the file too large. The count therefore stays at or below 64 MiB and
        // fits the int32_t passed to unpackChunk.
        if (count == bytes.size()) {
            if (bytes.size() > kMaxStateFileBytes) {
                ::close(fd);
                return StateFileRead::kUnreadable;
            }
            bytes.resize(std::min(bytes.size() * 2, kMaxStateFileBytes + 1));
        }
        const ssize_t n = ::read(fd, bytes.data() + count, bytes.size() - count);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            ::close(fd);
            return StateFileRead::kUnreadable;
        }
        if (n == 0)
            break;
        count += static_cast<size_t>(n);
    }
    ::close(fd);

    char* data = bytes.data();
    bool madeBuffer = false;
    if (!unpackChunk(&data, static_cast<int32_t>(count), &madeBuffer))
        return StateFileRead::kRefused;
    // The loop ends only with count below the buffer size, and the vector's bytes start as zero,
    // so plain text left in this buffer is terminated. The copy must precede the free below, as
    // data may point to a buffer unpackChunk made.
    text = data;
    if (madeBuffer)
        std::free(data);
    return StateFileRead::kRead;
}

bool writeStateFile(const std::string& path, const void* data, std::size_t byteCount)
{
    std::string target = w32::mapPath(path.c_str());
    if (target.empty())
        return false;
    // Through a link to the file it names, which is what the user chose.
    mode_t keptMode = 0;
    bool exists = false;
    struct stat info;
    // A failing lstat is taken as a new file; if the folder is the problem, creating the temporary
    // file fails instead.
    if (::lstat(target.c_str(), &info) == 0) {
        if (S_ISLNK(info.st_mode)) {
            // The rename would otherwise replace the link and leave the file behind it unchanged.
            // A link whose target is missing cannot be resolved and ends the write.
            char* resolved = ::realpath(target.c_str(), nullptr);
            if (!resolved)
                return false;
            target = resolved;
            std::free(resolved);
            if (::lstat(target.c_str(), &info) != 0)
                return false;
        }
        if (!S_ISREG(info.st_mode))
            return false;
        exists = true;
        keptMode = info.st_mode & 07777;
    }

    // A new name beside the file, so that the rename stays on its file system.
    static unsigned serial = 0;
    std::string temporary;
    int fd = -1;
    // O_EXCL refuses a name already in use, so no existing file is overwritten; the next attempt
    // takes the next serial. Errors other than EEXIST would not go away with another name and end
    // the search at once.
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temporary = target + ".~" + std::to_string(::getpid()) + "-" + std::to_string(++serial);
        fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST)
            return false;
    }
    if (fd < 0)
        return false;

    // The rename puts a new file in the old one's place, so the old permission bits are copied
    // first. A new file keeps 0666 reduced by the umask.
    bool ok = !exists || ::fchmod(fd, keptMode) == 0;
    const char* bytes = static_cast<const char*>(data);
    size_t written = 0;
    while (ok && written < byteCount) {
        // write may take fewer bytes than asked, so the loop continues from what was written; an
        // interrupted call is repeated, and a result of 0 counts as failure rather than looping
        // forever.
        const ssize_t n = ::write(fd, bytes + written, byteCount - written);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            ok = false;
        else
            written += static_cast<size_t>(n);
    }
    // close stands first so that it runs even after a failed write. Its own result counts because
    // some file systems report a write error only then.
    ok = ::close(fd) == 0 && ok;
    // Only a completely written and closed file takes over the target name. After any failure,
    // that of the rename included, the temporary file is removed and the target keeps its old
    // content.
    if (ok)
        ok = ::rename(temporary.c_str(), target.c_str()) == 0;
    if (!ok)
        ::unlink(temporary.c_str());
    return ok;
}
