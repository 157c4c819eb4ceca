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

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

namespace rel {
namespace {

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
    {"a symbolic link to itself", [](const std::string& p) {
         if (symlink(p.c_str(), p.c_str()) != 0) {}
     }},
    {"a sparse file just below 2 GB", [](const std::string& p) {
         const int fd = ::open(p.c_str(), O_CREAT | O_WRONLY, 0644);
         if (fd >= 0) {
             if (ftruncate(fd, (off_t{2} << 30) - 1) != 0) {}
             ::close(fd);
         }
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
                // The construction's memory stays bounded whatever the file
                // says its size is (a legitimate bank is about 2 MB at most).
                const bool measured = resetPeakResident();
                const int64_t before = residentKb();
                std::string failure = effectWorks();
                const int64_t grown = measured ? peakResidentKb() - before : 0;
                figures().peakRssGrowthKb = std::max(figures().peakRssGrowthKb, grown);
                if (failure.empty() && grown > 64 * 1024)
                    failure = "construction took " + std::to_string(grown / 1024) + " MB more memory";
                tally.cell(failure.empty(), name + ": " + failure);
            });
        }
}

// The registry's install folder ("Path") in forms a file system allows: a
// name of 255 bytes, bytes that are not UTF-8, 64 levels of folders; the bank
// there loads. One too long for the path field loads nothing and the effect
// still works.
void storeRegistryText(const char* value, const std::string& text);

TEST(BadInputs, DefaultBankFolders)
{
    struct FolderCase {
        const char* name;
        std::string relative;  ///< below the home's drive C:
        bool loads;
    };
    std::string nested;
    for (int k = 0; k < 64; ++k)
        nested += "/level" + std::to_string(k);
    std::string tooLong;
    while (tooLong.size() < 2100)
        tooLong += "/" + std::string(200, 'l');
    const FolderCase cases[] = {
        {"a 255-byte folder name", "/" + std::string(255, 'n'), true},
        {"a folder name that is not UTF-8", "/bank \xC3\x28 \xFF\xFE here", true},
        {"64 levels of folders", nested, true},
        {"a path too long for the field", tooLong, false},
    };
    for (const FolderCase& c : cases) {
        const std::string name = std::string("B3 install folder: ") + c.name;
        runGroup(name, 60, [&] {
            const std::string home = freshHome("b3-folder");
            std::string folder = home + "/drive_c";
            mkdir(folder.c_str(), 0755);
            std::string windowsPath = "C:";
            for (size_t at = 1; at <= c.relative.size();) {
                const size_t next = std::min(c.relative.find('/', at), c.relative.size());
                const std::string part = c.relative.substr(at, next - at);
                folder += "/" + part;
                windowsPath += "\\" + part;
                mkdir(folder.c_str(), 0755);
                at = next + 1;
            }
            isolateEffectServices();
            {
                EffectRig maker(44100);
                maker.plug().setProgramNameIndexed("from the folder", 0);
                void* data = nullptr;
                const VstInt32 n = maker.plug().getChunk(&data, false);
                std::ofstream(folder + "/Default Bank.vlb", std::ios::binary).write(static_cast<const char*>(data), n);
            }
            storeRegistryText("Path", windowsPath);
            ++figures().inputsTried;
            CellTally tally(name);
            std::string first;
            std::string failure = effectWorks(&first);
            if (failure.empty() && (first == "from the folder") != c.loads)
                failure = std::string("the bank there ") + (c.loads ? "did not load" : "loaded") + " (program 0 '"
                    + first + "')";
            tally.cell(failure.empty(), name + ": " + failure);
        });
    }
}

// A default bank that shrinks and grows while effects are made (another
// thread truncating it between 1 MB and 10 bytes): a read never goes beyond
// what is there (AddressSanitizer) and every effect works.
TEST(BadInputs, DefaultBankThatShrinksWhileRead)
{
    runGroup("B3 a default bank that shrinks while read", 120, [] {
        const std::string home = freshHome("b3-shrink");
        const std::string path = installFolder(home) + "/Default Bank.vlb";
        {
            EffectRig maker(44100);
            void* data = nullptr;
            const VstInt32 n = maker.plug().getChunk(&data, false);
            std::ofstream f(path, std::ios::binary);
            f.write(static_cast<const char*>(data), n);
            f << std::string(1 << 20, ' ');
        }
        std::atomic<bool> done{false};
        std::thread shrinker([&] {
            for (int k = 0; !done; ++k)
                if (truncate(path.c_str(), k % 2 ? 10 : 1 << 20) != 0) {}
        });
        CellTally tally("B3 a default bank that shrinks while read");
        std::string failure;
        for (int k = 0; k < 50 && failure.empty(); ++k) {
            ++figures().inputsTried;
            failure = effectWorks();
        }
        done = true;
        shrinker.join();
        tally.cell(failure.empty(), "effects made while the bank shrinks: " + failure);
    });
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

void storeRegistryText(const char* value, const std::string& text)
{
    HKEY key = nullptr;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, "SOFTWARE\\Tarnwick\\Vibrolune", 0, nullptr, REG_OPTION_NON_VOLATILE,
                        KEY_ALL_ACCESS, nullptr, &key, nullptr) == ERROR_SUCCESS) {
        RegSetValueExA(key, value, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                       static_cast<DWORD>(text.size() + 1));
        RegCloseKey(key);
    }
}

void storeGlobals(const std::string& text) { storeRegistryText("globals", text); }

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

// A stored option index outside its setting's options (-1, 1e9; NaN and
// Infinity, which make the value no JSON; wrong types) was once handed on as it stood, so a table indexed by it
// (the setup window's option menus) was read out of bounds; getValue now
// answers the default for an index outside 0..getValueCount-1.
TEST(BadInputs, StoredOptionIndexOutsideItsTable)
{
    for (const char* index : {"-1", "1000000000", "NaN", "Infinity", "1.5", "-0", "1e300", "-1e300", "\"1\"", "true", "null", "[1]", "{}"}) {
        runGroup(std::string("B4 option index ") + index, 60, [&] {
            freshHome("b4-index");
            isolateEffectServices();
            // Every known setting at the index, read as a new process reads
            // the settings: a new store, then the first effect.
            std::string text = "{";
            {
                EffectRig probe(44100);
                GlobalSettings* s = getGlobalSettings();
                for (int n = 0; n < s->getSettingCount(); ++n)
                    text += std::string(n ? "," : "") + "\"" + s->getSettingName(n) + "\":" + index;
            }
            text += "}";
            resetGlobalSettingsForTests();
            storeGlobals(text);
            EffectRig first(44100);
            EXPECT_EQ(settingsUsable(), "") << text;
        });
    }
}

}  // namespace
}  // namespace rel
