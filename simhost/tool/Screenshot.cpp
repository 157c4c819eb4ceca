/*
 * Takes a picture of the editor in three stages: check the outputs and read the inputs, run the
 * session into byte vectors, then write those out. Output names are compared with the input names
 * before readStateFiles reads anything. The window and the actions fill the picture, the shots
 * and, when asked for, the project, and writeOutputs gets them all in one call at the end.
 */
#include "simhost/tool/Screenshot.h"

#include "simhost/EditorWindow.h"
#include "simhost/tool/Actions.h"
#include "simhost/tool/OutputFile.h"
#include "simhost/tool/PluginState.h"
#include "simhost/tool/ProjectFile.h"
#include "simhost/tool/Session.h"
#include "simhost/tool/StateJSON.h"
#include "simhost/tool/ToolError.h"

#include <memory>

namespace vltool {

namespace {

constexpr OSType kRTST = simhost::fourCC("RTST");
constexpr int32_t kDefaultRate = 44100;

/// The effect's state with its editor state naming `page` (0 compact, 1
/// full) as the layout: the editor opens in it.
void chooseLayout(simhost::Instance& instance, int32_t page)
{
    Json state = parseJson(stateText(instance));
    Json* settings = state.member("settings");
    if (!settings || settings->type != Json::Object)
        throw ToolError("the effect's state has no editor settings to choose a layout in");
    const Json number{Json::Number, std::to_string(page), {}, {}};
    // Replaced in place when present, so the key is not added a second time. The lookup ignores
    // case, so another spelling of the key is found and kept.
    if (Json* current = settings->member("currentPage"))
        *current = number;
    else
        settings->members.emplace_back("currentPage", number);
    setPluginRecord(instance, recordWithText(pluginRecord(instance), printJson(state)), "the layout");
}

} // namespace

void runScreenshot(const ScreenshotOptions& o, const std::string& modulePath)
{
    // Every output is checked before anything is read, and nothing is
    // written unless all of it can be.
    OutputFile pictureOut(o.output, "OUT");
    std::unique_ptr<OutputFile> projectOut;
    if (!o.saveProject.empty())
        projectOut = std::make_unique<OutputFile>(o.saveProject, "the project file");
    ActionOutputs shotOuts(o.actions);
    std::vector<const OutputFile*> checked{&pictureOut};
    if (projectOut)
        checked.push_back(projectOut.get());
    shotOuts.addTo(checked);
    checkOutputsApart(
        {{o.bank, "the bank file"}, {o.preset, "the preset file"}, {o.loadProject, "the project file read"}},
        checked);
    const StateFiles files = readStateFiles(o);
    for (OutputFile* out : {&pictureOut, projectOut.get()})
        if (out)
            out->prepare();
    shotOuts.prepare();

    // Declared outside the block because they outlive the window and the session, which are both
    // destroyed before any output is written.
    std::vector<unsigned char> picture;
    std::vector<unsigned char> project;
    std::vector<std::vector<unsigned char>> shots;
    {
        Session session(modulePath, o, files, o.type.value_or(kRTST), o.rate.value_or(kDefaultRate));
        simhost::Instance& instance = session.instance();
        // Has to come before the window is made, since the editor opens in the layout its state
        // names.
        if (o.layout)
            chooseLayout(instance, *o.layout);
        simhost::EditorWindow window(instance);
        window.idle(kIdleAfterOpening);
        runActions(window, o.actions, shots);
        picture = simhost::pictureAsPNG(window.picture());
        if (projectOut)
            project = encodeProject(instance.saveProject());
    }
    // The list holds pointers, not bytes, so the vectors must stay alive and unmoved until
    // writeOutputs returns.
    std::vector<std::pair<OutputFile*, const std::vector<unsigned char>*>> writes{{&pictureOut, &picture}};
    if (projectOut)
        writes.emplace_back(projectOut.get(), &project);
    shotOuts.addWrites(writes, shots);
    writeOutputs(writes);
}

} // namespace vltool
