// The preset browser used from the tool, without a window: a `menu:` choice
// in a bank's sub-menu of the preset menu loads that bank, and `dialog:`
// answers the bank dialogs, so a bank saved in one run comes back in the
// next.
#include "ToolTestSupport.h"

#include "simhost/tool/ProjectFile.h"
#include "support/ChunkText.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>

using tooltest::runTool;
using tooltest::slurp;
using tooltest::ToolProcess;
using tooltest::ToolRun;

namespace {

// Points of the compact layout: the preset box's switch (the box has slid out
// after a fifth of a second), the preset menu in the box, the switch between
// its preset and bank buttons, and the save and load buttons.
const char* const kShowPresetBox = "click:670,10";
const char* const kPresetMenu = "click:300,36";
const char* const kBankButtons = "click:520,36";
const char* const kSave = "click:465,38";
const char* const kLoad = "click:488,38";

std::string pluginChunkText(const std::string& projectPath)
{
    const std::string bytes = slurp(projectPath);
    const simhost::Project p =
        vltool::decodeProject(std::vector<unsigned char>(bytes.begin(), bytes.end()), projectPath);
    return vltest::chunkText(p.chunks.front().record);
}

// The names of the state's first programs, in program order.
std::vector<std::string> programNames(const std::string& text, size_t count)
{
    std::vector<std::string> names;
    size_t at = 0;
    const std::string key = "\"name\":\t\"";
    while (names.size() < count && (at = text.find(key, at)) != std::string::npos) {
        at += key.size();
        names.push_back(text.substr(at, text.find('"', at) - at));
    }
    return names;
}

}  // namespace

TEST_F(ToolProcess, TheMenuAndTheDialogsReachThePresetBrowser)
{
    // A bank in the presets folder of the home the tool runs in.
    const std::string presets =
        std::string(std::getenv("VIBROLUNE_HOME")) + "/drive_c/Program Files/Tarnwick/Vibrolune/Presets";
    std::filesystem::create_directories(presets);
    {
        std::ofstream bank(presets + "/Pads.vlb", std::ios::binary);
        bank << "{\"presets\": [{\"parameters\": {\"kPitchShift\": 0.6}, \"name\": \"Warm\"}, "
                "{\"parameters\": {\"kPitchShift\": 0.7}, \"name\": \"Cold\"}]}"
             << '\0';
    }

    // The menu: the empty programs' separator, then the bank "Pads", whose
    // sub-menu lists "Cold" first. Then the bank buttons save the bank.
    const std::string saved = dir.path("saved.vlb");
    const std::string first = dir.path("first.vlhp");
    ToolRun r = runTool({"screenshot", dir.path("first.png"), "--do", kShowPresetBox, "--do", "idle:0.2", "--do",
                         "menu:1/0", "--do", kPresetMenu, "--do", kBankButtons, "--do", "dialog:" + saved, "--do",
                         kSave, "--save-project", first},
                        dir);
    ASSERT_EQ(r.status, 0) << r.err;
    std::string text = pluginChunkText(first);
    EXPECT_EQ(programNames(text, 3), (std::vector<std::string>{"Warm", "Cold", "-"}));
    EXPECT_EQ(vltest::numberAfter(text, "currentPreset"), 1.0);
    EXPECT_NEAR(vltest::numberAfter(text, "kPitchShift", text.find("\"ab\"")), 0.7, 1e-6)
        << "program 1 plays";
    EXPECT_EQ(slurp(saved).substr(0, 4), "ZIP ");

    // A fresh instance imports the saved bank through the load dialog.
    std::filesystem::remove(presets + "/Pads.vlb");
    const std::string second = dir.path("second.vlhp");
    r = runTool({"screenshot", dir.path("second.png"), "--do", kShowPresetBox, "--do", "idle:0.2", "--do",
                 kBankButtons, "--do", "dialog:" + saved, "--do", kLoad, "--save-project", second},
                dir);
    ASSERT_EQ(r.status, 0) << r.err;
    text = pluginChunkText(second);
    EXPECT_EQ(programNames(text, 3), (std::vector<std::string>{"Warm", "Cold", "-"}));
    EXPECT_EQ(vltest::numberAfter(text, "currentPreset"), 0.0);
    EXPECT_NEAR(vltest::numberAfter(text, "kPitchShift", text.find("\"ab\"")), 0.6, 1e-6);

    // A cancelled dialog saves nothing.
    const std::vector<std::string> before = dir.names();
    r = runTool({"screenshot", dir.path("third.png"), "--do", kShowPresetBox, "--do", "idle:0.2", "--do",
                 kBankButtons, "--do", "dialog:cancel", "--do", kSave},
                dir);
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<std::string> after = dir.names();
    after.erase(std::remove(after.begin(), after.end(), "third.png"), after.end());
    EXPECT_EQ(after.size(), before.size());
}
