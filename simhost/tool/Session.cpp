#include "simhost/tool/Session.h"

#include "simhost/tool/AtomicFile.h"
#include "simhost/tool/PluginState.h"
#include "simhost/tool/ProjectFile.h"
#include "simhost/tool/StateJSON.h"
#include "simhost/tool/ToolError.h"

#include <algorithm>
#include <utility>

namespace vltool {

namespace {

/// The JSON text of a state file, or ToolError("SOURCE is not a KIND: why").
std::string stateOf(const std::vector<unsigned char>& bytes, const std::string& source, const char* kind)
{
    try {
        return unpackState(bytes);
    } catch (const ToolError& e) {
        throw ToolError(source + " is not a " + kind + ": " + e.what());
    }
}

} // namespace

StateFiles readStateFiles(const SetupOptions& o)
{
    StateFiles f;
    if (!o.loadProject.empty()) {
        const std::string source = "the project file " + o.loadProject;
        f.project = decodeProject(readWholeFile(o.loadProject, "the project file"), source);
    }
    if (!o.bank.empty()) {
        const std::string source = "the bank file " + o.bank;
        f.bank = readWholeFile(o.bank, "the bank file");
        checkBank(stateOf(f.bank, source, "bank"), source);
    }
    if (!o.preset.empty()) {
        const std::string source = "the preset file " + o.preset;
        f.presetText = stateOf(readWholeFile(o.preset, "the preset file"), source, "preset");
        checkPreset(f.presetText, source);
    }
    return f;
}

Session::Session(const std::string& modulePath, const SetupOptions& o, const StateFiles& files, uint32_t type,
                 int32_t rate)
    : sampleRate(rate)
{
    loaded = std::make_unique<simhost::Module>(modulePath);
    const int32_t opened = loaded->open(kPlugInInterfaceNumber);
    if (opened != 0)
        throw ToolError("the module " + modulePath + " did not open (host result " + std::to_string(opened) + ")");
    simhost::Transport::reset(rate);
    simhost::Transport::setTempo(o.tempo);
    simhost::Transport::setTimeSignature(o.meter.numerator, o.meter.denominator);
    made = loaded->instantiate(type, rate);
    simhost::Instance& instance = *made;

    if (files.project) {
        // The plug-in's own chunk is checked as a bank file is: a project
        // whose state the effect cannot read is refused, not loaded with the
        // host's controls alone.
        const std::string source = "the project file " + o.loadProject;
        const OSType own = pluginChunk(instance);
        for (const simhost::SavedChunk& c : files.project->chunks)
            if (c.id == own) {
                try {
                    checkBank(stateOf(recordPayload(c.record), "its plug-in chunk", "bank"), "its plug-in chunk");
                } catch (const ToolError& e) {
                    throw ToolError(source + " holds a state the effect does not read: " + e.what());
                }
            }
        const int32_t r = instance.restoreProject(*files.project);
        if (r != 0)
            throw ToolError("the module refused " + source + " (host result " + std::to_string(r) + ")");
    }
    if (!files.bank.empty())
        setPluginRecord(instance, recordWithPayload(pluginRecord(instance), files.bank), "the bank " + o.bank);
    if (o.program) {
        // A host has no program switch: the effect takes its current program
        // from its own saved state. So program N is loaded into the current
        // program as a preset would be.
        const std::string state = stateText(instance);
        const std::string bank = presetIntoBank(state, programAsPreset(state, *o.program));
        setPluginRecord(instance, recordWithText(pluginRecord(instance), bank),
                        "program " + std::to_string(*o.program));
    }
    if (!files.presetText.empty()) {
        const std::string bank = presetIntoBank(stateText(instance), files.presetText);
        setPluginRecord(instance, recordWithText(pluginRecord(instance), bank), "the preset " + o.preset);
    }
    params = std::make_unique<Parameters>(instance);
    std::vector<std::pair<int32_t, int32_t>> changes;
    for (const Setting& s : o.settings) {
        const int32_t control = params->find(s.name);
        changes.emplace_back(control, params->controlValue(control, s));
    }
    for (const auto& [control, value] : changes)
        instance.setValue(control, value);
}

// The members go in reverse: the names, the instance, the module (closed and
// unloaded), and the filter last.
Session::~Session() = default;

int32_t Session::latency()
{
    // The effect works its latency out in its 10 ms idle tick.
    simhost::pumpMessages(20);
    made->delaySamples();
    return std::max(made->delaySamples(), 0);
}

} // namespace vltool
