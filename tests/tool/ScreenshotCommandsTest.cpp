// The editor's commands run from `vibrolune-host screenshot --do ...` as a
// user scripts them: a selector chosen, the engine flattened, one engine
// copied to the other, values typed into a text and into the note menu, each
// followed into the project the run saves.
#include "ToolTestSupport.h"

#include "simhost/tool/ProjectFile.h"
#include "support/ChunkText.h"

#include <cmath>

using tooltest::runTool;
using tooltest::slurp;
using tooltest::ToolProcess;
using tooltest::ToolRun;

namespace {

// Frame points of the compact layout, in which a fresh instance opens.
const char* const kPitchDragUp = "drag:111,90:0,-40";     // first engine's pitch knob, +0.2
const char* const kFreqDragDown = "drag:339,90:0,40";     // its frequency knob, -0.2
const char* const kFlatClick = "click:486,10";
const char* const kStereoMenuClick = "click:578,10";
const char* const kCopyToSecondClick = "click:64,80";     // beside the engine selector in L+R
const char* const kModeMenuClick = "click:100,37";
const char* const kFreqTextDoubleClick = "click:340,126:double";
const char* const kDelaySyncClick = "click:291,109";
const char* const kNoteMenuRightClick = "click:265,127:right";

double savedValue(const std::string& projectPath, const std::string& parameter)
{
    const std::string bytes = slurp(projectPath);
    const simhost::Project p =
        vltool::decodeProject(std::vector<unsigned char>(bytes.begin(), bytes.end()), projectPath);
    return vltest::numberAfter(vltest::chunkText(p.chunks.front().record), parameter);
}

TEST_F(ToolProcess, EditorCommandsAreFollowedIntoTheSavedProject)
{
    struct Saved {
        const char* parameter;
        double value;
    };
    struct Case {
        const char* what;
        std::vector<std::string> actions;
        std::vector<Saved> saved;
    };
    // Clears what a field opens with (at most 12 characters here).
    std::string erase = "key:";
    for (int i = 0; i < 12; ++i)
        erase += "{Backspace}";
    const double freq1500 = std::log(1500.0 / 20.0) / std::log(22000.0 / 20.0);
    const Case cases[] = {
        {"a selector", {"menu:4", kModeMenuClick}, {{"kMode", 4.0 / 9.0}}},
        {"flat", {kPitchDragUp, kFreqDragDown, kFlatClick}, {{"kPitchShift", 0.5}, {"kFreq", 1.0}, {"kMod12", 0.5}}},
        {"a copy to the second engine",
         {"menu:1", kStereoMenuClick, kPitchDragUp, kCopyToSecondClick},
         {{"kStereoMode", 0.5}, {"kPitchShift", 0.7}, {"kPitchShift_b", 0.7}}},
        {"a typed frequency",
         {kFreqTextDoubleClick, erase + "1.5k{Return}"},
         {{"kFreq", freq1500}}},
        {"a typed note value",
         {kDelaySyncClick, kNoteMenuRightClick, erase + "1/8t{Return}"},
         {{"kDelaySynch", 1.0}, {"kDelaySynchTime", 7.0 / 14.0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string picture = dir.path("after.png"), project = dir.path("after.vlhp");
        std::vector<std::string> args{"screenshot", picture, "--save-project", project};
        for (const std::string& a : c.actions) {
            args.push_back("--do");
            args.push_back(a);
        }
        const ToolRun r = runTool(args, dir);
        ASSERT_EQ(r.status, 0) << r.err;
        for (const Saved& s : c.saved)
            EXPECT_NEAR(savedValue(project, s.parameter), s.value, 1e-5) << s.parameter;
    }
}

}  // namespace
