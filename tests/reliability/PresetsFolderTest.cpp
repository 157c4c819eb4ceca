// Bad inputs in the presets folder, which the editor's preset menu scans
// whenever it is built: files of 0 to 3 bytes, a 2 GB sparse file, unreadable
// files, folders named like banks and presets, FIFOs, 64 levels of folders,
// symbolic-link loops, long and non-UTF-8 names, a path too long to open, a
// preset name of 4,000 characters and 10,000 files; and hostile files chosen
// in the import dialogs. Each case runs in a child with a home of its own:
// the built module's editor opens in the host's window, and the preset menu
// it pops up must list the one good preset beside whatever the case leaves
// listable, having read everything else safely.
#include "HostSupport.h"

#include "simhost/EditorWindow.h"
#include "winhost_ui.h"
#include "windows.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

namespace rel {
namespace {

void writeBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

// A preset file of the plain form (JSON text and its NUL).
std::string presetBytes(const std::string& name)
{
    return "{\"parameters\": {\"kPitchShift\": 0.75}, \"name\": \"" + name + "\"}" + std::string(1, '\0');
}

void sparse(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_CREAT | O_WRONLY, 0644);
    if (fd >= 0) {
        if (ftruncate(fd, off_t{2} << 30) != 0) {}
        ::close(fd);
    }
}

// Folders `levels` deep below `folder`, each named `name`, made one below the
// other (a path beyond the system's limit cannot be made in one go); the
// deepest holds a preset. Answers how many could be made.
int nest(const std::string& folder, const std::string& name, int levels)
{
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    int made = 0;
    for (; fd >= 0 && made < levels; ++made) {
        if (mkdirat(fd, name.c_str(), 0755) != 0)
            break;
        const int below = openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY);
        ::close(fd);
        fd = below;
    }
    if (fd >= 0) {
        const int file = openat(fd, "Bottom.vli", O_CREAT | O_WRONLY, 0644);
        if (file >= 0) {
            const std::string bytes = presetBytes("Bottom");
            if (::write(file, bytes.data(), bytes.size()) < 0) {}
            ::close(file);
        }
        ::close(fd);
    }
    return made;
}

struct FolderCase {
    const char* name;
    void (*make)(const std::string& presets);
    /// Entries the top of the menu lists below its separator, besides "Good".
    std::vector<std::string> alsoListed;
};

const std::vector<FolderCase>& folderCases()
{
    static const std::vector<FolderCase> cases = {
        {"0-byte files",
         [](const std::string& p) {
             writeBytes(p + "/Empty.vli", "");
             writeBytes(p + "/Empty.vlb", "");
         },
         {"Empty"}},  // a bank file that holds no bank is an empty list
        {"files of 1 to 3 bytes",
         [](const std::string& p) {
             writeBytes(p + "/One.vli", "Z");
             writeBytes(p + "/Two.vli", "ZI");
             writeBytes(p + "/Three.vli", "ZIP");
             writeBytes(p + "/Three.vlb", std::string("{}\0", 3));
         },
         {"Three"}},
        {"2 GB sparse files",
         [](const std::string& p) {
             sparse(p + "/Huge.vlb");
             sparse(p + "/Huge.vli");
         },
         {}},
        {"unreadable files",
         [](const std::string& p) {
             for (const char* file : {"/Locked.vli", "/Locked.vlb"}) {
                 writeBytes(p + file, presetBytes("x"));
                 chmod((p + file).c_str(), 0);
             }
         },
         // Readable all the same for a user who may read anything.
         geteuid() == 0 ? std::vector<std::string>{"Locked", "Locked"} : std::vector<std::string>{}},
        {"folders named like banks and presets",
         [](const std::string& p) {
             mkdir((p + "/Bank.vlb").c_str(), 0755);
             mkdir((p + "/.vlb").c_str(), 0755);
             mkdir((p + "/Preset.vli").c_str(), 0755);
             writeBytes(p + "/Preset.vli/Inner.vli", presetBytes("Inner"));
         },
         {"Bank", "Preset"}},
        {"FIFOs",
         [](const std::string& p) {
             mkfifo((p + "/Pipe.vli").c_str(), 0644);
             mkfifo((p + "/Pipe.vlb").c_str(), 0644);
             if (symlink("Pipe.vli", (p + "/Link to pipe.vli").c_str()) != 0) {}
         },
         {}},
        {"64 levels of folders", [](const std::string& p) { nest(p, "Level", 64); }, {"Level"}},
        {"symbolic-link loops",
         [](const std::string& p) {
             if (symlink(".", (p + "/Loop").c_str()) != 0) {}
             if (symlink("..", (p + "/Up").c_str()) != 0) {}
             mkdir((p + "/A").c_str(), 0755);
             if (symlink("../A", (p + "/A/Back").c_str()) != 0) {}
             if (symlink("Self.vlb", (p + "/Self.vlb").c_str()) != 0) {}
         },
         {"A"}},
        {"long and non-UTF-8 names",
         [](const std::string& p) {
             writeBytes(p + "/" + std::string(251, 'n') + ".vli", presetBytes("long"));
             writeBytes(p + "/\xff\xfe.vli", presetBytes("bytes"));
             std::string bank = "{\"presets\": [" + presetBytes(std::string(4000, 'p'));
             bank.pop_back();  // the preset's NUL
             writeBytes(p + "/Named.vlb", bank + "]}" + std::string(1, '\0'));
         },
         {std::string(251, 'n'), "\xff\xfe", "Named"}},
        {"a path too long to open",
         [](const std::string& p) {
             // The folders themselves are listed until their paths grow too long.
             nest(p, std::string(250, 'f'), 20);
         },
         {std::string(250, 'f')}},
        {"a file whose size the system misreports",
         [](const std::string& p) {
             if (symlink("/proc/self/status", (p + "/Status.vli").c_str()) != 0) {}
         },
         {}},
    };
    return cases;
}

// The titles of a popup menu, a separator as "-".
std::vector<std::string> menuTitles(HMENU menu)
{
    std::vector<std::string> titles;
    const int count = GetMenuItemCount(menu);
    for (int i = 0; i < count; ++i) {
        if (GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION) & MF_SEPARATOR) {
            titles.emplace_back("-");
            continue;
        }
        const int length = GetMenuStringA(menu, static_cast<UINT>(i), nullptr, 0, MF_BYPOSITION);
        std::string text(static_cast<size_t>(std::max(length, 0)) + 1, '\0');
        GetMenuStringA(menu, static_cast<UINT>(i), text.data(), static_cast<int>(text.size()), MF_BYPOSITION);
        text.resize(static_cast<size_t>(std::max(length, 0)));
        titles.push_back(text);
    }
    return titles;
}

// The editor of a new instance, with the preset box slid out.
struct OpenEditor {
    std::unique_ptr<simhost::Module> module = loadModule();
    HostInstance instance = instantiate(*module, kRTST, 48000);
    simhost::EditorWindow window{*instance};

    OpenEditor()
    {
        window.click(670, 10);  // the preset box's switch
        window.idle(0.2);
    }
    /// The preset menu's entries below its separator, as the user sees them.
    std::vector<std::string> listed()
    {
        std::vector<std::string> titles;
        w32::setMenuTracker([&](HMENU menu, POINT) {
            titles = menuTitles(menu);
            return 0u;
        });
        window.click(300, 36);
        w32::setMenuTracker(nullptr);
        const auto separator = std::find(titles.begin(), titles.end(), "-");
        return separator == titles.end() ? titles : std::vector<std::string>(separator + 1, titles.end());
    }
};

std::string presetsFolderIn(const std::string& home)
{
    const std::string presets = installFolder(home) + "/Presets";
    mkdir(presets.c_str(), 0755);
    writeBytes(presets + "/Good.vli", presetBytes("Good"));
    return presets;
}

std::string joined(const std::vector<std::string>& names)
{
    std::string text;
    for (const std::string& n : names)
        text += (text.empty() ? "" : ", ") + (n.size() > 40 ? n.substr(0, 40) + "..." : n);
    return "{" + text + "}";
}

TEST(BadInputs, PresetsFolderEntries)
{
    for (const FolderCase& c : folderCases()) {
        const std::string name = std::string("B3 presets folder: ") + c.name;
        runGroup(name, 120, [&] {
            c.make(presetsFolderIn(freshHome("b3-presets")));
            ++figures().inputsTried;
            CellTally tally(name);
            OpenEditor editor;
            std::vector<std::string> expected = c.alsoListed;
            expected.push_back("Good");
            std::vector<std::string> listed = editor.listed();
            std::sort(expected.begin(), expected.end());
            std::sort(listed.begin(), listed.end());
            tally.cell(listed == expected, name + ": listed " + joined(listed) + ", expected " + joined(expected));
        });
    }
}

TEST(BadInputs, PresetsFolderOfTenThousandFiles)
{
    runGroup("B3 presets folder of 10,000 files", 120, [] {
        const std::string presets = presetsFolderIn(freshHome("b3-many"));
        for (int i = 0; i < 10000; ++i)
            writeBytes(presets + "/" + std::to_string(i) + ".vli", presetBytes(std::to_string(i)));
        figures().inputsTried += 10000;
        CellTally tally("B3 10,000 files");
        const double start = nowSeconds();
        OpenEditor editor;
        const double seconds = nowSeconds() - start;
        const std::vector<std::string> listed = editor.listed();
        // In the preset order: "0" and "Good" both count as 0.
        tally.cell(listed.size() == 10001 && listed[1] == "Good" && listed.back() == "9999",
                   "10,000 files: " + std::to_string(listed.size()) + " listed");
        std::printf("[ presets ] 10,000 preset files scanned as the editor opened in %.2f s\n", seconds);
    });
}

// A hostile file chosen in the import dialogs imports nothing.
TEST(BadInputs, PresetsImportedFromHostileFiles)
{
    struct Hostile {
        const char* name;
        void (*make)(const std::string& path);
    };
    const Hostile hostile[] = {
        {"0 bytes", [](const std::string& p) { writeBytes(p, ""); }},
        {"3 bytes", [](const std::string& p) { writeBytes(p, "ZIP"); }},
        {"a 2 GB sparse file", sparse},
        {"a folder", [](const std::string& p) { mkdir(p.c_str(), 0755); }},
        {"a FIFO", [](const std::string& p) { mkfifo(p.c_str(), 0644); }},
        {"a link to itself", [](const std::string& p) { if (symlink(p.c_str(), p.c_str()) != 0) {} }},
        {"not a chunk", [](const std::string& p) { writeBytes(p, "ZIP \x78\xDA not a stream"); }},
    };
    for (const Hostile& h : hostile) {
        const std::string name = std::string("B3 import of ") + h.name;
        runGroup(name, 60, [&] {
            const std::string home = freshHome("b3-import");
            presetsFolderIn(home);
            const std::string path = home + "/chosen";
            h.make(path);
            ++figures().inputsTried;
            CellTally tally(name);
            OpenEditor editor;
            const std::vector<std::string> before = editor.listed();
            // The dialogs answer the hostile path, whatever it names.
            w32::setFileDialogHandler([&](const w32::FileDialogRequest&, std::string& chosen) {
                chosen = path;
                return true;
            });
            editor.window.click(488, 38);  // load a preset
            editor.window.click(520, 36);  // the switch to the bank buttons
            editor.window.click(488, 38);  // load a bank
            w32::setFileDialogHandler(nullptr);
            const std::vector<std::string> after = editor.listed();
            tally.cell(after == before, name + ": the menu lists " + joined(after));
        });
    }
}

}  // namespace
}  // namespace rel
