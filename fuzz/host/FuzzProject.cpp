// Any bytes as a project file of the command-line tool (every chunk record
// the host saved for an instance): decoded by the tool's reader, and when it
// takes them, restored into an instance through the module's entry points.
// After each: the blocks render cleanly, the plug-in chunk saved parses and
// restores to itself.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "FuzzSupport.h"
#include "simhost/tool/ProjectFile.h"
#include "simhost/tool/ToolError.h"

namespace {

// Made once and never destroyed: at exit the Windows layer's and the host
// environment's state go first, and an instance destroyed after them would
// reach into freed memory.
fuzz::ModuleRig* rig = nullptr;
std::unique_ptr<simhost::Instance>& instance = *new std::unique_ptr<simhost::Instance>();

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    rig = new fuzz::ModuleRig();
    instance = rig->module().instantiate(simhost::fourCC("RTST"), 48000);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    simhost::Project project;
    try {
        project = vltool::decodeProject(std::vector<unsigned char>(data, data + size), "the fuzzed project");
    } catch (const vltool::ToolError&) {
        return 0;
    }
    instance->restoreProject(project);
    rig->renderChecked(*instance, 2, 64);
    const std::vector<unsigned char> record = instance->getChunk(fuzz::kPluginChunk);
    fuzz::require(fuzz::chunkParses(fuzz::recordPayload(record)), "the plug-in chunk saved after it does not parse");
    instance->setChunk(fuzz::kPluginChunk, record);
    fuzz::require(instance->getChunk(fuzz::kPluginChunk) == record, "the saved plug-in chunk does not restore to itself");
    return 0;
}
