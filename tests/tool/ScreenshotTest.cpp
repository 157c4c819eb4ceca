// `vibrolune-host screenshot` and `render --do` as a user runs them: the
// picture's size in each layout, user actions followed into the picture, the
// saved project and a render, and actions that cannot be done refused with
// one line and nothing written.
#include "ToolTestSupport.h"

#include "simhost/tool/AudioFile.h"
#include "simhost/tool/ProjectFile.h"
#include "support/ChunkText.h"

#include <cstring>

using tooltest::runTool;
using tooltest::slurp;
using tooltest::ToolProcess;
using tooltest::ToolRun;

namespace {

// Frame points in the full layout: the bypass switch, the first engine's
// pitch knob.
const char* const kBypassClick = "click:760,10";
const char* const kPitchDrag = "drag:111,190:0,-40";

// A size of 0 x 0 stands for data that is no PNG, so a bad picture fails the size checks without
// an error path of its own.
struct PngSize {
    uint32_t width = 0, height = 0;
};

// Reads the size from the fixed start of a PNG without decoding the picture: 8 bytes of signature,
// a 4-byte length, "IHDR" at 12, the width at 16 and the height at 20.
PngSize sizeOf(const std::string& png)
{
    PngSize s;
    static const char signature[] = "\x89PNG\r\n\x1a\n";
    // The length is tested first, because compare throws when its start lies beyond the end, and
    // the words read below reach up to byte 23.
    if (png.size() < 24 || png.compare(0, 8, signature) != 0 || png.compare(12, 4, "IHDR") != 0)
        return s;
    // PNG stores numbers with the highest byte first: 0, 0, 3, 8 is 3 * 256 + 8 = 776. The step
    // through uint8_t keeps bytes from 0x80 up from turning negative where char is signed.
    auto word = [&](size_t at) {
        return (uint32_t(uint8_t(png[at])) << 24) | (uint32_t(uint8_t(png[at + 1])) << 16)
               | (uint32_t(uint8_t(png[at + 2])) << 8) | uint32_t(uint8_t(png[at + 3]));
    };
    s.width = word(16);
    s.height = word(20);
    return s;
}

// A parameter's normalised value in the plug-in chunk of a project file.
double savedValue(const std::string& projectPath, const std::string& parameter)
{
    // The plug-in's state is taken from the first chunk, so this depends on the order in which the
    // tool saves them. A damaged project throws from decodeProject and fails the test.
    const std::string bytes = slurp(projectPath);
    const simhost::Project p = vltool::decodeProject(std::vector<unsigned char>(bytes.begin(), bytes.end()), projectPath);
    return vltest::numberAfter(vltest::chunkText(p.chunks.front().record), parameter);
}

TEST_F(ToolProcess, TheScreenshotIsTheWindowInEitherLayout)
{
    struct Case {
        std::vector<std::string> options;
        uint32_t height;
    };
    // The first case gives no layout and expects the compact height, which fixes compact as the
    // default.
    const Case cases[] = {{{}, 575}, {{"--layout", "full"}, 675}, {{"--layout", "compact"}, 575}};
    for (const Case& c : cases) {
        // Both 575 cases use the same file name. That does no harm, as each picture is measured
        // before the next run replaces it.
        const std::string out = dir.path("editor" + std::to_string(c.height) + ".png");
        std::vector<std::string> args{"screenshot", out};
        args.insert(args.end(), c.options.begin(), c.options.end());
        const ToolRun r = runTool(args, dir);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, "");
        const PngSize s = sizeOf(slurp(out));
        EXPECT_EQ(s.width, 776u);
        EXPECT_EQ(s.height, c.height);
    }
    // The panel switch in the picture changes the layout the next picture has.
    const std::string switched = dir.path("switched.png");
    // The run opens in the compact layout, 575 high; after the click and a short wait the picture
    // has the 675 of the full one.
    ASSERT_EQ(runTool({"screenshot", switched, "--do", "click:620,10", "--do", "idle:0.05"}, dir).status, 0);
    EXPECT_EQ(sizeOf(slurp(switched)).height, 675u);
}

TEST_F(ToolProcess, AClickAndADragAreFollowedIntoThePictureTheProjectAndARender)
{
    // The picture of an untouched editor, in the same layout as the runs below, so that a
    // difference from it comes from the action and not from the size.
    const std::string plain = dir.path("plain.png");
    ASSERT_EQ(runTool({"screenshot", plain, "--layout", "full"}, dir).status, 0);

    struct Case {
        const char* action;
        const char* parameter;
        double saved;
    };
    for (const Case& c : {Case{kBypassClick, "kBypass", 1.0}, Case{kPitchDrag, "kPitchShift", 0.7}}) {
        SCOPED_TRACE(c.action);
        // The names are the same for both cases; each run writes its files anew before they are
        // read.
        const std::string picture = dir.path("after.png"), project = dir.path("after.vlhp");
        const ToolRun r = runTool({"screenshot", picture, "--layout", "full", "--do", c.action, "--save-project",
                                   project},
                                  dir);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_NEAR(savedValue(project, c.parameter), c.saved, 1e-6);
        EXPECT_NE(slurp(picture), slurp(plain)) << "the picture shows what the action changed";

        // The same action before a render: its project holds the same, and
        // the render from the project sounds as the render with the action.
        const std::string withAction = dir.path("with.wav"), fromProject = dir.path("from.wav");
        const std::string renderProject = dir.path("render.vlhp");
        // This run is given no layout and opens compact, where the action's point would miss its
        // control. The first click switches to the full layout and the wait follows it, so both
        // must come before the action.
        const ToolRun rendered = runTool({"render", withAction, "--test-signal", "--tail", "0.5", "--do",
                                          "click:620,10", "--do", "idle:0.05", "--do", c.action, "--save-project",
                                          renderProject},
                                         dir);
        ASSERT_EQ(rendered.status, 0) << rendered.err;
        EXPECT_NEAR(savedValue(renderProject, c.parameter), c.saved, 1e-6);
        // No action is given this time: the change can come only from the loaded project. Signal
        // and tail match the first render, or the files would differ for another reason.
        ASSERT_EQ(runTool({"render", fromProject, "--test-signal", "--tail", "0.5", "--load-project", renderProject},
                          dir)
                      .status,
                  0);
        // Whole files are compared, byte for byte, so the same settings must give exactly the same
        // output in two separate runs.
        EXPECT_EQ(slurp(withAction), slurp(fromProject));
    }
}

TEST_F(ToolProcess, AShotInTheMiddleKeepsTheWindowAsItWasThen)
{
    const std::string before = dir.path("before.png"), after = dir.path("after.png");
    // Actions run in the order given: the shot is taken before the bypass click, while the main
    // picture is taken after it.
    const ToolRun r = runTool({"screenshot", after, "--layout", "full", "--do", "shot:" + before, "--do", kBypassClick},
                              dir);
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string plain = dir.path("plain.png");
    ASSERT_EQ(runTool({"screenshot", plain, "--layout", "full"}, dir).status, 0);
    // The shot must equal the picture from a run without actions, which also shows that taking it
    // mid-run changes nothing in it.
    EXPECT_EQ(slurp(before), slurp(plain));
    EXPECT_NE(slurp(after), slurp(plain));
}

TEST_F(ToolProcess, ActionsThatCannotBeDoneAreRefusedAndNothingIsWritten)
{
    struct Case {
        std::vector<std::string> actions;
        std::string says;
    };
    // These actions parse well and fail only against the editor, whose compact window is 776 x
    // 575: the drag ends at 500 + 100 = 600, below its edge. A menu choice or dialog answer is
    // given before the action that opens it, so the refusals name that later action, or say that
    // none followed.
    const Case cases[] = {
        {{"click:900,10"}, "--do click:900,10: a click at (900, 10) lies outside the editor's 776 x 575 window"},
        {{"drag:700,500:0,100"},
         "--do drag:700,500:0,100: the end of a drag at (700, 600) lies outside the editor's 776 x 575 window"},
        {{"menu:3", kBypassClick}, "--do menu:3: no menu opened for the choice (at --do " + std::string(kBypassClick) + ")"},
        {{"menu:3"}, "--do menu:3: no action after it opens a menu"},
        {{"menu:20", "click:100,37"},
         "--do menu:20: entry 20 does not exist: the menu has entries 0 to 9 (at --do click:100,37)"},
        {{"dialog:" + dir.path("x.vlb"), "click:100,37"},
         "--do dialog:" + dir.path("x.vlb") + ": no file dialog opened for the answer (at --do click:100,37)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.says);
        const std::string out = dir.path("refused.png"), shot = dir.path("shot.png");
        // The shot comes first, so it has been reached by the time a later action is refused. It
        // must still not appear, which means that files may be put in place only once the whole
        // run has succeeded.
        std::vector<std::string> args{"screenshot", out, "--do", "shot:" + shot};
        for (const std::string& a : c.actions) {
            args.push_back("--do");
            args.push_back(a);
        }
        const ToolRun r = runTool(args, dir);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, "vibrolune-host: " + c.says + "\n");
        // The folder is shared by the cases, so a file left by one of them would also fail those
        // after it.
        EXPECT_EQ(dir.names(), std::vector<std::string>{}) << "no picture, no shot, no temporary file";
    }
}

} // namespace
