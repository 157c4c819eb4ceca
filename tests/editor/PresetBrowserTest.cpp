// The preset browser: the presets folder and the order its entries are
// listed in, what a scan makes of each kind of file and folder (hostile ones
// included), the preset menu over a live effect (choosing a preset in a bank
// or folder loads that list as the programs; stepping; renaming), and bank
// and preset files exported and imported through the file dialogs.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "PresetRig.h"
#include "framework/JSON.h"
#include "framework/StateChunk.h"

using namespace VSTGUI;
using namespace preset_test;
namespace fs = std::filesystem;

namespace {

// A folder of the test's own below its home.
std::string scratchFolder(const char* name)
{
    // Every path the tests build hangs below the home folder that w32 reports, the same root under
    // which Windows paths are mapped.
    const std::string folder = w32::homeFolder() + "/" + name;
    // Makes missing parents too and accepts a folder that already exists, so a test may ask for
    // the same name twice, as the export test does with "out".
    fs::create_directories(folder);
    return folder;
}

// Walks the child list in its linked order and keeps duplicates, so a result shows both the order
// and the count of the members. A null object gives an empty list, and a member without a name
// shows up as "(null)".
std::vector<std::string> memberNames(const JSONItem* object)
{
    std::vector<std::string> out;
    for (const JSONItem* m = object ? object->child : nullptr; m; m = m->next)
        out.push_back(m->name ? m->name : "(null)");
    return out;
}

// Answers the first member with exactly this name, or null. Names can repeat in a scanned tree: a
// preset and a bank may both be called "Bank", and then this finds the preset, which is listed
// first.
const JSONItem* member(const JSONItem* object, const char* name)
{
    for (const JSONItem* m = object ? object->child : nullptr; m; m = m->next)
        if (m->name && std::strcmp(m->name, name) == 0)
            return m;
    return nullptr;
}

using Names = std::vector<std::string>;

// The names of programs 0..count-1.
Names programNames(BrowserRig& rig, int count)
{
    // Empty programs are included as "-", so an expected list can also show where the loaded ones
    // end.
    Names out;
    for (int j = 0; j < count; ++j)
        out.push_back(rig.programName(j));
    return out;
}

// Reads the program's own array, so any program can be checked without making it current. The
// tests use getParameter beside it to check the current program.
float storedPitch(Plug& plug, int program)
{
    return plug.programs[program].values[kPitchShift];
}

// The values a preset file or bank gives kPitchShift: text of six decimals
// read back as a float.
float written(float pitch)
{
    // A loaded value must be compared with this and not with the original float, because digits
    // past the sixth are lost: one third is written as "0.333333" and comes back as a slightly
    // smaller float.
    return std::stof(std::to_string(pitch));
}

}  // namespace

// A null path and an empty one both fall back to the install folder. A trailing backslash is not
// doubled, and a path with forward slashes still gets its ending with backslashes.
TEST(PresetsFolder, IsTheRegistryPathOrTheInstallFolderWithPresetsAppended)
{
    struct Case {
        const char* path;
        const char* folder;
    };
    for (const Case& c : {Case{nullptr, "C:\\Program Files\\Tarnwick\\Vibrolune\\Presets\\"},
                          Case{"", "C:\\Program Files\\Tarnwick\\Vibrolune\\Presets\\"},
                          Case{"D:\\Sounds", "D:\\Sounds\\Presets\\"},
                          Case{"D:\\Sounds\\", "D:\\Sounds\\Presets\\"},
                          Case{"/home/user/sounds", "/home/user/sounds\\Presets\\"}}) {
        SCOPED_TRACE(c.path ? c.path : "(none)");
        EXPECT_EQ(presetsFolderFor(c.path), c.folder);
    }
    // No test writes "Path": the install folder, mapped below the home.
    EXPECT_EQ(getPresetsFolder(), presetsFolderFor(nullptr));
    // The mapping turns "C:" into drive_c below the home and backslashes into slashes, so the real
    // install folder of the machine is not touched.
    EXPECT_EQ(w32::mapPath(getPresetsFolder().c_str()),
              w32::homeFolder() + "/drive_c/Program Files/Tarnwick/Vibrolune/Presets/");
}

// Three keys are compared in turn: list or not, leading number, then the name's bytes. "2 Leads"
// precedes "10 Pads" because 2 is less than 10, though by bytes alone "10 Pads" would win.
// "Zither" precedes "Banks" because the list flag counts before the letters.
TEST(PresetOrder, PresetsBeforeListsThenTheLeadingNumberThenTheBytes)
{
    struct Case {
        std::vector<std::pair<const char*, bool>> entries;  // name, is a list
        Names sorted;
    };
    const Case cases[] = {
        // Numberless names count as 0; capitals sort before small letters.
        {{{"10 Pads", false}, {"2 Leads", false}, {"Bass", false}, {"bass", false}},
         {"Bass", "bass", "2 Leads", "10 Pads"}},
        // A name that begins a longer one comes first.
        {{{"ab", false}, {"a", false}}, {"a", "ab"}},
        {{{"Banks", true}, {"Zither", false}, {"1 Old", true}}, {"Zither", "Banks", "1 Old"}},
        // The number as atoi reads it: leading blanks, a sign.
        {{{"x", false}, {"-3 Down", false}, {" 7 Up", false}}, {"-3 Down", "x", " 7 Up"}},
        // Bytes compare unsigned: UTF-8 letters come after ASCII ones.
        {{{"\xC3\xA9t\xC3\xA9", false}, {"zed", false}}, {"zed", "\xC3\xA9t\xC3\xA9"}},
        // A number too long for an int is saturated, not undefined.
        {{{"99999999999999999999 Far", false}, {"3 Near", false}}, {"3 Near", "99999999999999999999 Far"}},
    };
    for (const Case& c : cases) {
        std::vector<PresetEntry> entries;
        for (const auto& [name, isList] : c.entries) {
            PresetEntry e;
            e.name = name;
            e.isList = isList;
            entries.push_back(e);
        }
        // std::sort needs a strict weak ordering, so presetEntryLess must answer false for two
        // equal entries; an ordering that breaks this is undefined behaviour and not merely a
        // wrong order.
        std::sort(entries.begin(), entries.end(), presetEntryLess);
        Names got;
        for (const PresetEntry& e : entries)
            got.push_back(e.name);
        EXPECT_EQ(got, c.sorted);
    }
}

TEST(PresetScan, ListsPresetsBanksAndFoldersByTheirFileNames)
{
    const std::string folder = scratchFolder("scan");
    // The name inside the file differs from the file name on purpose: the entry expected below is
    // "Lead", so a scan goes by the file name.
    writeFile(folder + "/Lead.vli", presetFile("Lead inside", 0.25f));
    writeFile(folder + "/3 Pads.vli", presetFile(nullptr, 0.5f));
    writeFile(folder + "/a.b.vli", presetFile(nullptr, 0.5f));  // cut at the last '.'
    writeFile(folder + "/Bank.vli", presetFile(nullptr, 0.5f));  // a preset and a bank of one name
    // The presets are out of alphabetical order and end with an empty one, so that menu order and
    // bank order can be told apart below.
    writeFile(folder + "/Bank.vlb", bankFile({{"Zed", 0.1f}, {"Alpha", 0.2f}, {"-", 0.3f}}));
    writeFile(folder + "/Old.Banks/Inner.vli", presetFile(nullptr, 0.5f));
    // Skipped: hidden, wrong case of the extension, other files.
    writeFile(folder + "/.hidden.vli", presetFile(nullptr, 0.5f));
    writeFile(folder + "/X.VLB", bankFile({{"No", 0.1f}}));
    writeFile(folder + "/readme.txt", "text");
    writeFile(folder + "/noext", presetFile(nullptr, 0.5f));

    JSONItem* tree = jsonCreateObject();
    COptionMenu top(CRect(), nullptr, kGUIPresetMenu);
    PresetListKinds kinds;
    // One pass fills three things that must agree: the JSON tree, the menu rows, and the map from
    // each list's node to its kind.
    scanPresetFolder(tree, &top, nullptr, folder, &kinds);

    // "Bank", "Lead" and "a.b" have no number and sort by bytes, then comes "3 Pads", then the
    // lists. The folder "Old.Banks" is also cut at its last dot, giving "Old".
    const Names listed = {"Bank", "Lead", "a.b", "3 Pads", "Bank", "Old"};
    EXPECT_EQ(titles(&top), listed);
    // The tree has the same order as the menu, so a row number is also the position of the member
    // in its object.
    EXPECT_EQ(memberNames(tree), listed);
    // Presets are entries holding their JSON; lists are sub-menus bound to
    // their objects.
    const JSONItem* lead = member(tree, "Lead");
    ASSERT_NE(lead, nullptr);
    EXPECT_NE(jsonGetObjectItem(lead, "parameters"), nullptr);
    EXPECT_EQ(top.getSubMenu(1), nullptr);
    // Row 4 is the bank; row 0 is the preset of the same name. Going by title here would find the
    // wrong one.
    auto* bankMenu = dynamic_cast<CJSONMenu*>(top.getSubMenu(4));
    auto* oldMenu = dynamic_cast<CJSONMenu*>(top.getSubMenu(5));
    ASSERT_NE(bankMenu, nullptr);
    ASSERT_NE(oldMenu, nullptr);
    EXPECT_EQ(bankMenu->getTag(), kGUIPresetMenu);
    const JSONItem* bank = bankMenu->getNode();
    // The kinds are keyed by node address, so they hold only while the tree lives. at() throws
    // when the scan recorded nothing for the node.
    EXPECT_EQ(kinds.at(bank), PresetListKind::kBank);
    EXPECT_EQ(kinds.at(oldMenu->getNode()), PresetListKind::kFolder);
    // A bank's menu lists its presets sorted, without the empty ones; its
    // object keeps them all in the bank's order.
    EXPECT_EQ(titles(bankMenu), (Names{"Alpha", "Zed"}));
    EXPECT_EQ(memberNames(bank), (Names{"Zed", "Alpha", "-"}));
    // Maps a menu row to a position in the bank: row 0, "Alpha", is position 1 and row 1, "Zed",
    // is position 0. Position 2, the empty one, has no row and so does not appear.
    EXPECT_EQ(bankMenuOrder(bank), (std::vector<int>{1, 0}));
    EXPECT_EQ(titles(oldMenu), (Names{"Inner"}));
    // The menus point into this tree, so it goes only after the last look at their nodes.
    jsonDelete(tree);
}

TEST(PresetScan, HostileFilesAndFoldersAreSkippedAndTheScanEnds)
{
    const std::string folder = scratchFolder("hostile");
    writeFile(folder + "/Lead.vli", presetFile(nullptr, 0.5f));
    // Links to folders are neither entered nor listed. Followed, "Loop" would lead back into this
    // folder again and again, and "Up" would lead out to its parent and back down.
    ASSERT_EQ(symlink(".", (folder + "/Loop").c_str()), 0);
    ASSERT_EQ(symlink("..", (folder + "/Up").c_str()), 0);
    ASSERT_EQ(symlink("Lead.vli", (folder + "/Alias.vli").c_str()), 0);  // a link to a file is that file
    ASSERT_EQ(symlink("Nowhere.vli", (folder + "/Dangling.vli").c_str()), 0);
    ASSERT_EQ(mkfifo((folder + "/Pipe.vli").c_str(), 0644), 0);  // would block a reader
    // The explicit length keeps the closing zero byte in the string; without it the constructor
    // would stop at "{}". With three bytes the file is skipped, while the four bytes of Four.vli
    // are enough to be parsed and listed.
    writeFile(folder + "/Three.vli", std::string("{}\0", 3));  // shorter than a chunk's tag
    writeFile(folder + "/Four.vli", std::string("{ }\0", 4));
    writeFile(folder + "/Short.vlb", "ZIP");
    writeFile(folder + "/Empty.vli", "");
    writeFile(folder + "/Garbage.vli", "ZIP \x78\xDA not a stream");
    // Padded to five bytes so that it is not skipped for its length. What rules it out is that the
    // value is a number and not an object.
    writeFile(folder + "/Number.vli", std::string("42\0", 3) + "  ");  // parses, but holds no preset
    fs::create_directories(folder + "/Dir.vli");  // a folder, whatever its name
    // Twenty nested folders, "Deep/0/1/.../19", with one preset at the very bottom, deeper than a
    // scan goes.
    std::string deep = folder + "/Deep";
    for (int level = 0; level < 20; ++level)
        deep += "/" + std::to_string(level);
    writeFile(deep + "/Bottom.vli", presetFile(nullptr, 0.5f));

    JSONItem* tree = jsonCreateObject();
    COptionMenu top(CRect(), nullptr, kGUIPresetMenu);
    scanPresetFolder(tree, &top, nullptr, folder);
    // The unreadable presets are missing altogether, but a bank file that cannot be read still has
    // its row. "Dir.vli" stands among the lists because it is a folder.
    EXPECT_EQ(titles(&top), (Names{"Alias", "Four", "Lead", "Deep", "Dir", "Short"}));
    EXPECT_EQ(memberNames(member(tree, "Short")), Names{}) << "a bank file holding no bank is an empty list";

    // Folders are entered down to the depth limit, and no further.
    int depth = 0;
    // Each folder here holds a single entry, so following the first child walks the whole chain.
    // "Deep" itself counts as level 1.
    for (const JSONItem* node = member(tree, "Deep"); node; node = node->child)
        ++depth;
    EXPECT_EQ(depth, kMaxPresetFolderDepth);
    jsonDelete(tree);
}

TEST(PresetMenu, ListsTheProgramsNotEmptyThenTheFolder)
{
    writeFile(presetsFolder() + "/Solo.vli", presetFile(nullptr, 0.5f));
    writeFile(presetsFolder() + "/Banks/One.vlb", bankFile({{"Only", 0.5f}}));
    {
        BrowserRig rig;
        Plug* plug = rig.plug.get();
        plug->setProgramNameIndexed("Init", 0);
        plug->setProgramNameIndexed("Lead", 2);
        plug->setProgramNameIndexed("Pad", 5);
        rig.editor->rebuildPresetMenu();
        // Rows 0 to 2 are programs 0, 2 and 5, row 3 is the separator, whose title is also "-",
        // and then come the preset and the folder. The 61 empty programs have no rows.
        EXPECT_EQ(titles(rig.menu()), (Names{"Init", "Lead", "Pad", "-", "Solo", "Banks"}));
        EXPECT_EQ(titles(rig.subMenu(5)), Names{"One"});
        EXPECT_EQ(titles(rig.subMenu(0, rig.subMenu(5))), Names{"Only"});
        // A rebuild by itself chooses nothing: the value stays at -1 and the name box at "None",
        // although program 0 has a name.
        EXPECT_EQ(rig.menu()->getValue(), -1.0f);
        EXPECT_STREQ(rig.menu()->nameText.getText(), "None");

        // Program numbers and entry positions translate both ways.
        struct Case {
            int program;
            long entry;
        };
        // Program 2 is row 1 because program 1 is empty and takes no row. Program 3 is empty too,
        // so it has no entry and nothing is checked while it is current.
        for (const Case& c : {Case{0, 0}, Case{2, 1}, Case{5, 2}, Case{3, -1}}) {
            SCOPED_TRACE(c.program);
            EXPECT_EQ(rig.editor->presetMenuEntryOf(c.program), c.entry);
            plug->setProgram(c.program);
            EXPECT_EQ(checkedEntry(rig.menu()), c.entry);
            if (c.entry >= 0) {
                rig.choose(rig.menu(), c.entry);
                EXPECT_EQ(plug->getProgram(), c.program) << "choosing the entry makes its program current";
                EXPECT_EQ(checkedEntry(rig.menu()), c.entry);
                EXPECT_EQ(rig.menu()->nameText.getText(), rig.programName(c.program));
            }
        }
    }
}

TEST(PresetMenu, ABankOfTenPresetsFillsProgramsZeroToNineAndEmptiesTheRest)
{
    std::vector<std::pair<const char*, float>> ten;
    const char* names[10] = {"P0", "P1", "P2", "P3", "P4", "P5", "P6", "P7", "P8", "P9"};
    // The pitches run from 0.05 to 0.5 in steps of 0.05, so each program's value tells which
    // preset it came from; position 3 has 0.2.
    for (int j = 0; j < 10; ++j)
        ten.push_back({names[j], 0.05f * static_cast<float>(j + 1)});
    writeFile(presetsFolder() + "/Ten.vlb", bankFile(ten));
    BrowserRig rig;
    // Every program gets a name first, so that any one the load failed to empty would show its old
    // name.
    for (int j = 0; j < kNumPrograms; ++j)
        rig.plug->setProgramNameIndexed(("Old " + std::to_string(j)).c_str(), j);
    rig.editor->rebuildPresetMenu();
    // 64 programs, the separator and the bank make 66 rows, which puts the bank's sub-menu at row
    // 65.
    ASSERT_EQ(titles(rig.menu()).size(), 64u + 1 + 1);

    COptionMenu* bank = rig.subMenu(65);
    ASSERT_NE(bank, nullptr);
    // The names are already sorted, so row 3 is also position 3 of the bank. The whole bank is
    // loaded, and then the chosen preset's program becomes current.
    rig.choose(bank, 3);
    EXPECT_EQ(programNames(rig, 10), (Names{names, names + 10}));
    for (int j = 10; j < kNumPrograms; ++j)
        EXPECT_EQ(rig.programName(j), "-");
    for (int j = 0; j < 10; ++j)
        EXPECT_FLOAT_EQ(storedPitch(*rig.plug, j), written(0.05f * static_cast<float>(j + 1)));
    EXPECT_EQ(rig.plug->getProgram(), 3);
    EXPECT_FLOAT_EQ(rig.plug->getParameter(kPitchShift), written(0.2f));
    // The empty programs leave the top of the menu; the bank's menu stays.
    Names top(names, names + 10);
    top.push_back("-");
    top.push_back("Ten");
    EXPECT_EQ(titles(rig.menu()), top);
    // With ten programs and the separator above it the bank is now at row 11. It is compared by
    // address: only the program rows were replaced, and the sub-menu that reported the choice is
    // still the same object.
    EXPECT_EQ(rig.subMenu(11), bank);
    EXPECT_EQ(checkedEntry(rig.menu()), 3);
    EXPECT_STREQ(rig.menu()->nameText.getText(), "P3");
}

TEST(PresetMenu, ABankTheEffectWroteLoadsInItsOwnOrderWithoutListingEmptyPrograms)
{
    // Programs 0..4 named out of order with an empty one between, 5..63 empty.
    {
        // A second effect serves only to produce the chunk. Its bytes are copied into the file
        // while it is alive, because the pointer getChunk hands out belongs to the effect.
        Plug writer(nullptr);
        const char* names[5] = {"Zeta", "Alpha", "-", "Mid", "Beta"};
        for (int j = 0; j < kNumPrograms; ++j) {
            writer.setProgramNameIndexed(j < 5 ? names[j] : "-", j);
            // Each program gets its own pitch, from 0.01 to 0.64, the empty ones included, so the
            // check after loading covers all 64 positions.
            writer.programs[j].values[kPitchShift] = 0.01f * static_cast<float>(j + 1);
        }
        void* data = nullptr;
        const VstInt32 n = writer.getChunk(&data, false);
        writeFile(presetsFolder() + "/Mine.vlb", std::string(static_cast<char*>(data), n));
    }
    BrowserRig rig;
    rig.editor->rebuildPresetMenu();
    // No program of the fresh effect has a name, so the separator is row 0 and the bank is row 1.
    COptionMenu* bank = rig.subMenu(1);
    ASSERT_NE(bank, nullptr);
    EXPECT_EQ(titles(bank), (Names{"Alpha", "Beta", "Mid", "Zeta"})) << "sorted, no separators";

    // Two translations meet here: row 2 of the sorted sub-menu is position 3 of the bank, and
    // program 3 is then row 2 of the top menu, since the empty program 2 has no row.
    rig.choose(bank, 2);  // "Mid", program 3 of the bank
    EXPECT_EQ(programNames(rig, 6), (Names{"Zeta", "Alpha", "-", "Mid", "Beta", "-"}));
    for (int j = 0; j < kNumPrograms; ++j)
        EXPECT_FLOAT_EQ(storedPitch(*rig.plug, j), written(0.01f * static_cast<float>(j + 1))) << j;
    EXPECT_EQ(rig.plug->getProgram(), 3);
    EXPECT_FLOAT_EQ(rig.plug->getParameter(kPitchShift), written(0.04f));
    EXPECT_EQ(titles(rig.menu()), (Names{"Zeta", "Alpha", "Mid", "Beta", "-", "Mine"}));
    EXPECT_EQ(checkedEntry(rig.menu()), 2) << "program 3 is the third entry";
    EXPECT_STREQ(rig.menu()->nameText.getText(), "Mid");

    // Row 0 is position 1 of the bank, and program 1 is the second row of the top menu.
    rig.choose(bank, 0);  // "Alpha": the bank is loaded, so it is only selected
    EXPECT_EQ(rig.plug->getProgram(), 1);
    EXPECT_EQ(checkedEntry(rig.menu()), 1);
}

TEST(PresetMenu, StepsThroughTheProgramsAndStopsAtBothEnds)
{
    BrowserRig rig;
    rig.plug->setProgramNameIndexed("First", 0);
    rig.plug->setProgramNameIndexed("Second", 1);
    rig.plug->setProgramNameIndexed("Last", 63);
    rig.editor->rebuildPresetMenu();
    struct Case {
        int from;
        int32_t button;
        int to;
        const char* name;
        long checked;
    };
    // Steps go by program number and not by menu row: from 1 the next is the empty program 2,
    // which shows "-" and has no check. Back from 0 and on from 63 stay where they are, without
    // wrapping round.
    for (const Case& c : {Case{0, kGUIPresetPrev, 0, "First", 0}, Case{0, kGUIPresetNext, 1, "Second", 1},
                          Case{1, kGUIPresetNext, 2, "-", -1}, Case{63, kGUIPresetNext, 63, "Last", 2},
                          Case{63, kGUIPresetPrev, 62, "-", -1}}) {
        SCOPED_TRACE(std::to_string(c.from) + (c.button == kGUIPresetPrev ? " back" : " on"));
        rig.plug->setProgram(c.from);
        // The name and the value are spoilt first, so a step that goes nowhere at either end must
        // still refresh both.
        rig.menu()->setPresetName("stale");
        rig.menu()->setValue(1.0f);
        rig.press(c.button);
        EXPECT_EQ(rig.plug->getProgram(), c.to);
        EXPECT_STREQ(rig.menu()->nameText.getText(), c.name) << "the name is refreshed";
        EXPECT_EQ(rig.menu()->getValue(), -1.0f);
        EXPECT_EQ(checkedEntry(rig.menu()), c.checked);
    }
}

TEST(PresetMenu, RenamingStoresAtMostTwentyThreeCharactersAndRebuildsTheMenu)
{
    BrowserRig rig;
    rig.plug->setProgramNameIndexed("Bank - Lead", 0);
    rig.editor->rebuildPresetMenu();
    writeFile(presetsFolder() + "/Later.vli", presetFile(nullptr, 0.5f));  // seen by the rebuild
    CEQText& name = rig.menu()->nameText;
    // The text is 29 characters long; the cut after the 23rd falls inside "characters" and leaves
    // "charac".
    name.setText("A name of thirty characters!!");
    // Passing the name box to valueChanged is what carries its text to the current program and
    // sets off the rebuild.
    rig.editor->valueChanged(&name);
    EXPECT_EQ(rig.programName(0), "A name of thirty charac");
    EXPECT_EQ(titles(rig.menu()), (Names{"A name of thirty charac", "-", "Later"}));
    EXPECT_EQ(checkedEntry(rig.menu()), 0);
    EXPECT_STREQ(rig.menu()->nameText.getText(), "A name of thirty charac");
}

TEST(PresetFiles, ExportThenImportGivesTheSameBytesAndTheDialogsAskAsTheyShould)
{
    BrowserRig rig;
    Plug& plug = *rig.plug;
    for (int j = 0; j < 3; ++j) {
        plug.setProgramNameIndexed(j == 0 ? "Cello" : j == 1 ? "Alto" : "Bass", j);
        // The pitches are rounded to what the file can hold before they are stored. Otherwise the
        // first export would lose digits, and the byte comparisons after the import could fail
        // over the rounding alone.
        plug.programs[j].values[kPitchShift] = written(0.1f * static_cast<float>(j + 2));
    }
    plug.setProgram(0);
    rig.editor->rebuildPresetMenu();
    const std::string bankPath = scratchFolder("out") + "/My bank.vlb";
    const std::string presetPath = scratchFolder("out") + "/My preset.vli";

    // Copies the chunk by its length, since it is binary and may contain zero bytes. The copy also
    // keeps the earlier bytes for comparison when later calls ask for a new chunk.
    auto chunk = [&](bool preset) {
        void* data = nullptr;
        const VstInt32 n = plug.getChunk(&data, preset);
        return std::string(static_cast<char*>(data), n);
    };

    rig.dialogs.answer = bankPath;
    rig.press(kGUISave);
    const std::string bankBytes = chunk(false);
    EXPECT_EQ(readFile(bankPath), bankBytes) << "the file holds the bank chunk";
    // An exported file starts with the four-character tag "ZIP " followed by the first two bytes
    // of the stream.
    EXPECT_EQ(bankBytes.substr(0, 6), std::string("ZIP \x78\xDA"));

    rig.dialogs.answer = presetPath;
    rig.press(kGUISavePreset);
    const std::string presetBytes = chunk(true);
    EXPECT_EQ(readFile(presetPath), presetBytes);

    // Everything changes, then the bank comes back.
    for (int j = 0; j < kNumPrograms; ++j) {
        plug.setProgramNameIndexed("Other", j);
        // 0.9 is none of the bank's pitches (0.2, 0.3 and 0.4), so a value that was not loaded
        // back would stand out.
        plug.programs[j].values[kPitchShift] = 0.9f;
    }
    plug.setProgram(0);
    rig.dialogs.answer = bankPath;
    rig.press(kGUILoad);
    // The imported list is appended at the end, so its row is the number of rows less one.
    const long imported = static_cast<long>(titles(rig.menu()).size()) - 1;
    EXPECT_EQ(titles(rig.menu()).back(), "Imported Bank");
    EXPECT_EQ(titles(rig.subMenu(imported)), (Names{"Alto", "Bass", "Cello"})) << "in preset order";
    EXPECT_EQ(programNames(rig, 4), (Names{"Cello", "Alto", "Bass", "-"})) << "loaded in the bank's order";
    EXPECT_EQ(plug.getProgram(), 0);
    // Equal bytes cover the names, values and order of all the programs at once, the empty ones
    // included.
    EXPECT_EQ(chunk(false), bankBytes);

    // The current program changes, then the preset comes back into it.
    plug.setProgramName(const_cast<char*>("Changed"));
    // Changed through setParameter, unlike the arrays above, so the import has to replace the
    // current parameter as well.
    plug.setParameter(kPitchShift, 0.75f);
    rig.dialogs.answer = presetPath;
    rig.press(kGUILoadPreset);
    EXPECT_EQ(titles(rig.menu()).back(), "Cello") << "the preset's name";
    EXPECT_EQ(chunk(true), presetBytes);

    // A cancelled dialog changes nothing.
    rig.dialogs.answer.clear();
    // An empty answer stands for a cancelled dialog. Each press still logs its request, which is
    // why eight are expected below.
    const size_t entries = titles(rig.menu()).size();
    for (int32_t button : {kGUISave, kGUILoad, kGUISavePreset, kGUILoadPreset})
        rig.press(button);
    EXPECT_EQ(titles(rig.menu()).size(), entries);
    EXPECT_EQ(chunk(false), bankBytes);

    struct Asked {
        bool load;
        const char* title;
        const char* initialPath;
        const char* extension;
    };
    const Asked asked[] = {
        {false, "Choose destination filename", "~/Desktop/Vibrolune bank.vlb", "vlb"},
        {false, "Choose destination filename", "~/Desktop/Vibrolune Preset.vli", "vli"},
        {true, "Select preset bank", "~/Desktop", "vlb"},
        {true, "Select preset file", "~/Desktop", "vli"},
    };
    // The cancelled round pressed its buttons in another order, save, load, save preset, load
    // preset, so its indices into the table are 0, 2, 1, 3.
    const int order[8] = {0, 1, 2, 3, 0, 2, 1, 3};  // the four commands, then the four cancelled
    // An assertion that ends the test, because the loop below indexes the first eight requests.
    ASSERT_EQ(rig.dialogs.requests.size(), 8u);
    for (int k = 0; k < 8; ++k) {
        SCOPED_TRACE(k);
        const DialogLog::Request& r = rig.dialogs.requests[k];
        EXPECT_EQ(r.load, asked[order[k]].load);
        EXPECT_EQ(r.title, asked[order[k]].title);
        EXPECT_EQ(r.initialPath, asked[order[k]].initialPath);
        EXPECT_EQ(r.extension, asked[order[k]].extension);
    }
}

TEST(PresetFiles, PresetsWithoutATextNameAreNamedByPosition)
{
    // Four entries: one without a name, one whose name is a number, one named properly, and one
    // that is not an object at all. The closing zero byte is added separately because a literal
    // would end at it.
    const std::string bank = std::string("{\"presets\": [") + presetJSON(nullptr, 0.1f) + ", " +
                             "{\"parameters\": {}, \"name\": 7}, " + presetJSON("Named", 0.3f) + ", 3]}" +
                             std::string(1, '\0');
    writeFile(presetsFolder() + "/Nameless.vlb", bank);
    BrowserRig rig;
    rig.editor->rebuildPresetMenu();
    COptionMenu* list = rig.subMenu(1);
    ASSERT_NE(list, nullptr);
    // The number in a made-up name is the position counted from 1. The third preset has its own
    // name, so there is no "Preset 3", and the bare number still takes up position 4.
    EXPECT_EQ(titles(list), (Names{"Named", "Preset 1", "Preset 2", "Preset 4"}));
    // Row 1 is "Preset 1", which is position 0 of the bank, so program 0 becomes current.
    rig.choose(list, 1);
    EXPECT_EQ(programNames(rig, 5), (Names{"Preset 1", "Preset 2", "Named", "Preset 4", "-"}));
    EXPECT_EQ(rig.plug->getProgram(), 0);

    // A preset file without a name is imported as "Imported".
    const std::string path = scratchFolder("in") + "/x.vli";
    writeFile(path, presetFile(nullptr, 0.6f));
    rig.dialogs.answer = path;
    rig.press(kGUILoadPreset);
    // An import does not fall back on the file's name: "x" appears nowhere, while a scan would
    // have listed the same file as "x".
    EXPECT_EQ(titles(rig.menu()).back(), "Imported");
    EXPECT_EQ(rig.programName(0), "Imported");
}

TEST(PresetMenu, ALoadedListIsKnownAgainAfterARebuildAndImportsLastUntilOne)
{
    writeFile(presetsFolder() + "/Banks/A.vlb", bankFile({{"A0", 0.1f}, {"A1", 0.2f}}));
    writeFile(presetsFolder() + "/Banks/B.vlb", bankFile({{"B0", 0.3f}, {"B1", 0.4f}}));
    const std::string importPath = scratchFolder("in") + "/C.vlb";
    writeFile(importPath, bankFile({{"C0", 0.5f}}));
    BrowserRig rig;
    Plug& plug = *rig.plug;
    rig.editor->rebuildPresetMenu();
    // Looks the sub-menu up afresh at each call, and "Banks" by its title, because its row moves
    // as the number of named programs changes. Entry 0 is bank A and entry 1 is bank B.
    auto bankMenu = [&](long entry) { return rig.subMenu(entry, rig.subMenuTitled("Banks")); };

    // The choice loads bank A from inside the menu's own callback: the menu
    // that reported it lives on, with its siblings.
    COptionMenu* a = bankMenu(0);
    rig.choose(a, 0);
    EXPECT_EQ(programNames(rig, 3), (Names{"A0", "A1", "-"}));
    EXPECT_EQ(bankMenu(0), a);
    EXPECT_EQ(titles(a), (Names{"A0", "A1"}));

    // An imported bank lasts while a list is loaded from the folder ...
    rig.dialogs.answer = importPath;
    rig.press(kGUILoad);
    EXPECT_EQ(rig.programName(0), "C0");
    // The imported bank is now the loaded list, so this choice loads the whole of bank A again
    // instead of only selecting program 1.
    rig.choose(bankMenu(0), 1);
    EXPECT_EQ(programNames(rig, 2), (Names{"A0", "A1"}));
    EXPECT_EQ(titles(rig.menu()), (Names{"A0", "A1", "-", "Banks", "Imported Bank"}));

    // ... and goes with a rebuild (a rename), which knows bank A again: a
    // later choice in it only selects, so an edit of its program stays.
    plug.setProgram(0);
    // The file gives A0 a pitch of 0.1. If the choice below loaded the bank once more, both this
    // value and the new name would be lost.
    plug.setParameter(kPitchShift, 0.9f);
    CEQText& name = rig.menu()->nameText;
    name.setText("A0 edited");
    rig.editor->valueChanged(&name);
    EXPECT_EQ(titles(rig.menu()), (Names{"A0 edited", "A1", "-", "Banks"}));
    rig.choose(bankMenu(0), 0);
    EXPECT_EQ(rig.programName(0), "A0 edited");
    EXPECT_FLOAT_EQ(storedPitch(plug, 0), 0.9f);
    // A choice in the other bank loads that one.
    rig.choose(bankMenu(1), 1);
    // Bank B holds two presets as bank A did, so both names are replaced, and row 1 makes program
    // 1 current.
    EXPECT_EQ(programNames(rig, 3), (Names{"B0", "B1", "-"}));
    EXPECT_EQ(plug.getProgram(), 1);
}

TEST(PresetMenu, AFolderLoadsOnlyItsPresetsAndAPlaceBeyondTheProgramsLoadsNothing)
{
    const std::string many = presetsFolder() + "/Many";
    // 66 presets, two more than there are programs. The names "00" to "65" sort by their number,
    // so a row in the folder's menu is also the preset's number.
    for (int j = 0; j < 66; ++j) {
        char name[16];
        std::snprintf(name, sizeof name, "%02d", j);
        writeFile(many + "/" + name + ".vli", presetFile(nullptr, 0.01f * static_cast<float>(j)));
    }
    writeFile(many + "/Sub/Deeper.vli", presetFile(nullptr, 0.5f));
    writeFile(many + "/Bank.vlb", bankFile({{"In bank", 0.5f}}));
    BrowserRig rig;
    rig.plug->setProgramNameIndexed("Keep", 0);
    rig.editor->rebuildPresetMenu();
    // Row 0 is "Keep", row 1 the separator, row 2 the folder.
    COptionMenu* folder = rig.subMenu(2);
    ASSERT_NE(folder, nullptr);
    // 66 presets, then the bank and the sub-folder, which sort after them as lists.
    ASSERT_EQ(titles(folder).size(), 68u);
    EXPECT_EQ(titles(folder)[66], "Bank");
    EXPECT_EQ(titles(folder)[67], "Sub");

    // Row 65 would need program 65, but the last one is 63. The whole load is refused, so not even
    // the first 64 presets are taken over.
    rig.choose(folder, 65);  // the 66th preset has no program to go to
    EXPECT_EQ(rig.programName(0), "Keep");
    EXPECT_EQ(rig.plug->getProgram(), 0);

    // Row 63 is the last with a program of its own. Presets 00 to 63 are loaded, 64 and 65 are
    // left out, and neither the bank's preset nor the one in the sub-folder takes a place.
    rig.choose(folder, 63);
    for (int j = 0; j < kNumPrograms; ++j) {
        char name[16];
        std::snprintf(name, sizeof name, "%02d", j);
        EXPECT_EQ(rig.programName(j), name);
    }
    EXPECT_EQ(rig.plug->getProgram(), 63);
    EXPECT_FLOAT_EQ(rig.plug->getParameter(kPitchShift), written(0.63f));
}

TEST(PresetMenu, APresetInTheFolderItselfIsAppliedToTheCurrentProgram)
{
    writeFile(presetsFolder() + "/Warm.vli", presetFile("Ignored name", 0.35f));
    BrowserRig rig;
    rig.plug->setProgramNameIndexed("Init", 0);
    rig.plug->setProgramNameIndexed("Second", 1);
    // Program 1 is made current so that a preset loaded into program 0 by mistake would be
    // noticed.
    rig.plug->setProgram(1);
    rig.editor->rebuildPresetMenu();
    ASSERT_EQ(titles(rig.menu()), (Names{"Init", "Second", "-", "Warm"}));
    // Row 3 follows two programs and the separator. Unlike a preset inside a folder or bank, this
    // one replaces a single program and leaves the others as they are.
    rig.choose(rig.menu(), 3);
    EXPECT_EQ(rig.plug->getProgram(), 1);
    EXPECT_EQ(rig.programName(1), "Warm");
    EXPECT_FLOAT_EQ(rig.plug->getParameter(kPitchShift), written(0.35f));
    // Checked in the program's own array as well as through getParameter, so the value must have
    // reached both the current state and the stored program.
    EXPECT_FLOAT_EQ(storedPitch(*rig.plug, 1), written(0.35f));
    EXPECT_EQ(rig.programName(0), "Init");
    // "Warm" now appears twice: as program 1 above the separator and as the file below it. The
    // check goes to the program's row.
    EXPECT_EQ(titles(rig.menu()), (Names{"Init", "Warm", "-", "Warm"}));
    EXPECT_EQ(checkedEntry(rig.menu()), 1);
}

TEST(PresetFiles, AnExportThatCannotBeWrittenWholeLeavesTheOldFileAndSaysSo)
{
    BrowserRig rig;
    const std::string folder = scratchFolder("full");
    const std::string path = folder + "/Kept.vlb";
    writeFile(path, "the user's old bank");

    // The file system takes no more than 1000 bytes of a file.
    signal(SIGXFSZ, SIG_IGN);
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    rlimit small = saved;
    // Only the soft limit is lowered. The hard limit stays as it was, so the process may raise the
    // soft one again without special rights.
    small.rlim_cur = 1000;
    setrlimit(RLIMIT_FSIZE, &small);
    rig.dialogs.answer = path;
    testing::internal::CaptureStderr();
    rig.press(kGUISave);
    const std::string said = testing::internal::GetCapturedStderr();
    // Put back before any expectation runs, since the limit applies to every file the process
    // writes, not only to the export.
    setrlimit(RLIMIT_FSIZE, &saved);

    // The old text is still whole, so a failed export must not have opened the user's file for
    // overwriting.
    EXPECT_EQ(readFile(path), "the user's old bank");
    EXPECT_NE(said.find("Could not write " + path), std::string::npos) << said;
    std::vector<std::string> left;
    // Lists everything in the folder, so a partial file would be noticed under whatever name it
    // was written.
    for (const auto& entry : fs::directory_iterator(folder))
        left.push_back(entry.path().filename().string());
    EXPECT_EQ(left, (Names{"Kept.vlb"})) << "no partial file is left";

    // A folder that does not exist: nothing is made.
    rig.dialogs.answer = folder + "/missing/x.vlb";
    testing::internal::CaptureStderr();
    rig.press(kGUISavePreset);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Could not write"), std::string::npos);
    // A failed export must not create the missing folder on its way to the file.
    EXPECT_FALSE(fs::exists(folder + "/missing"));
}
