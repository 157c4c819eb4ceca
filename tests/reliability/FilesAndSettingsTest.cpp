// Bad inputs from the machine: the default bank file at construction (empty,
// a directory, corrupt, huge, a FIFO) and the stored global settings (absent,
// empty, not JSON, wrong types, out-of-range option indices, a 1 MB value).
// Each case builds an effect in a fresh child process with a home folder of
// its own, so the settings store is created anew.
#include "GroupSupport.h"

#include "framework/GlobalSettings.h"
#include "winhost.h"
#include "windows.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace rel {
namespace {

// A home folder of the child's own, removed when the child's group ends.
std::string freshHome(const std::string& name)
{
    char pattern[] = "/tmp/vl-reliability-XXXXXX";
    const char* dir = mkdtemp(pattern);
    const std::string made = dir ? dir : "";
    if (!made.empty())
        atGroupEnd([made] {
            std::error_code ignored;
            std::filesystem::remove_all(made, ignored);
        });
    const std::string home = (dir ? made : std::string("/tmp")) + "/" + name;
    mkdir(home.c_str(), 0755);
    setenv("VIBROLUNE_HOME", home.c_str(), 1);
    return home;
}

std::string installFolder(const std::string& home)
{
    std::string path = home + "/drive_c";
    mkdir(path.c_str(), 0755);
    for (const char* part : {"/Program Files", "/Tarnwick", "/Vibrolune"}) {
        path += part;
        mkdir(path.c_str(), 0755);
    }
    return path;
}

// An effect builds and renders cleanly.
std::string effectWorks(std::string* firstName = nullptr)
{
    FpuMode mode(true);
    EffectRig rig(44100);
    if (firstName)
        *firstName = rig.plug().programs[0].name;
    Rng rng = rngFor("B3 render");
    return renderNoise(rig, 0.0, 512, Layout::StereoSideChain, true, rng, 4, 4);
}

struct FileCase {
    const char* name;
    void (*make)(const std::string& path);
};

const FileCase kFileCases[] = {
    {"missing", [](const std::string&) {}},
    {"0-byte file", [](const std::string& p) { std::ofstream(p, std::ios::binary); }},
    {"a directory", [](const std::string& p) { mkdir(p.c_str(), 0755); }},
    {"corrupt bank", [](const std::string& p) { std::ofstream(p, std::ios::binary) << "ZIP \x78\xDA garbage"; }},
    {"plain JSON that is not a bank", [](const std::string& p) { std::ofstream(p, std::ios::binary) << "[1,2,3]"; }},
    {"2 GB sparse file", [](const std::string& p) {
         const int fd = ::open(p.c_str(), O_CREAT | O_WRONLY, 0644);
         if (fd >= 0) {
             if (ftruncate(fd, off_t{2} << 30) != 0) {}
             ::close(fd);
         }
     }},
    {"unreadable file", [](const std::string& p) {
         std::ofstream(p, std::ios::binary) << "{}";
         chmod(p.c_str(), 0);
     }},
};

TEST(BadInputs, DefaultBankFiles)
{
    // The folder is the one the effect reads: a valid bank there loads.
    runGroup("B3 a valid default bank loads", 60, [] {
        const std::string home = freshHome("b3-valid");
        const std::string folder = installFolder(home);
        {
            EffectRig maker(44100);
            maker.plug().setProgramNameIndexed("from the file", 0);
            void* data = nullptr;
            const VstInt32 n = maker.plug().getChunk(&data, false);
            std::ofstream(folder + "/Default Bank.vlb", std::ios::binary).write(static_cast<const char*>(data), n);
        }
        std::string name;
        EXPECT_EQ(effectWorks(&name), "");
        EXPECT_EQ(name, "from the file");
    });
    for (const FileCase& c : kFileCases)
        for (const char* file : {"Default Bank.vlb", "Factory Bank.vlb"}) {
            const std::string name = std::string("B3 ") + file + ": " + c.name;
            runGroup(name, 60, [&] {
                const std::string home = freshHome("b3");
                c.make(installFolder(home) + "/" + file);
                ++figures().inputsTried;
                CellTally tally(name);
                const std::string failure = effectWorks();
                tally.cell(failure.empty(), name + ": " + failure);
            });
        }
}

// A FIFO where the default bank is expected once blocked the effect's
// construction for ever (the open waited for a writer); loadDefaultBank now
// opens without blocking and reads regular files only.
TEST(BadInputs, DefaultBankFifoDoesNotBlockConstruction)
{
    runGroup("B3 default bank FIFO", 10, [] {
        const std::string home = freshHome("b3-fifo");
        mkfifo((installFolder(home) + "/Default Bank.vlb").c_str(), 0644);
        EXPECT_EQ(effectWorks(), "");
    });
}

void storeGlobals(const std::string& text)
{
    HKEY key = nullptr;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, "SOFTWARE\\Tarnwick\\Vibrolune", 0, nullptr, REG_OPTION_NON_VOLATILE,
                        KEY_ALL_ACCESS, nullptr, &key, nullptr) == ERROR_SUCCESS) {
        RegSetValueExA(key, "globals", 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                       static_cast<DWORD>(text.size() + 1));
        RegCloseKey(key);
    }
}

// Every setting's option index inside its table of options.
std::string settingsUsable()
{
    GlobalSettings* s = getGlobalSettings();
    if (!s)
        return "no settings store";
    for (int n = 0; n < s->getSettingCount(); ++n) {
        const char* name = s->getSettingName(n);
        const int value = s->getValue(name);
        const int count = s->getValueCount(n);
        if (count > 0 && (value < 0 || value >= count))
            return std::string("setting '") + (name ? name : "?") + "' holds option " + std::to_string(value) + " of "
                + std::to_string(count);
    }
    return {};
}

struct SettingsCase {
    const char* name;
    std::string text;  ///< empty: no value stored
    bool unusable;     ///< the whole value is unusable: rebuilt from the defaults
};

std::vector<SettingsCase> settingsCases()
{
    return {
        {"absent", "", true},
        {"empty", std::string(1, '\0'), true},
        {"not JSON", "this is not json", true},
        {"a JSON array", "[1,2,3]", true},
        {"a number", "42", true},
        {"1 MB value", "{\"x\":\"" + std::string(1 << 20, 'x') + "\"}", true},
    };
}

TEST(BadInputs, StoredSettings)
{
    for (const SettingsCase& c : settingsCases()) {
        const std::string name = std::string("B4 settings: ") + c.name;
        runGroup(name, 60, [&] {
            freshHome("b4");
            isolateEffectServices();
            if (!c.text.empty())
                storeGlobals(c.text);
            ++figures().inputsTried;
            CellTally tally(name);
            std::string failure = effectWorks();
            if (failure.empty())
                failure = settingsUsable();
            tally.cell(failure.empty(), name + ": " + failure);
        });
    }
}

// A stored option index outside its setting's options (-1, 1e9, NaN read as
// 0 only by chance) was once handed on as it stood, so a table indexed by it
// (the setup window's option menus) was read out of bounds; getValue now
// answers the default for an index outside 0..getValueCount-1.
TEST(BadInputs, StoredOptionIndexOutsideItsTable)
{
    for (const char* index : {"-1", "1000000000"}) {
        runGroup(std::string("B4 option index ") + index, 60, [&] {
            freshHome("b4-index");
            isolateEffectServices();
            // Every known setting at the index.
            EffectRig probe(44100);
            GlobalSettings* s = getGlobalSettings();
            std::string text = "{";
            for (int n = 0; n < s->getSettingCount(); ++n)
                text += std::string(n ? "," : "") + "\"" + s->getSettingName(n) + "\":" + index;
            text += "}";
            storeGlobals(text);
            s->reload();
            EXPECT_EQ(settingsUsable(), "") << text;
        });
    }
}

}  // namespace
}  // namespace rel
