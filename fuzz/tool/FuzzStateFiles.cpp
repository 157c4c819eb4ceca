// Any bytes as a file the command-line tool is handed with --bank, --preset
// or --load-project (the input's first byte picks which), read and checked by
// the tool as it reads them, and when it takes them, applied to an instance
// the way the tool sets one up (through the module's entry points). After
// each file it takes: the blocks render cleanly and the state saved parses.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "FuzzSupport.h"
#include "simhost/tool/Session.h"
#include "simhost/tool/ToolError.h"

namespace {

fuzz::ModuleRig* rig = nullptr;  // never destroyed (see ../host/FuzzHostRecord.cpp)
std::string path;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    rig = new fuzz::ModuleRig();
    path = std::string(std::getenv("VIBROLUNE_HOME")) + "/state-file";
    return 0;
}

extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t maxSize, unsigned int seed)
{
    // The first byte picks the kind of file; the rest is the file.
    if (size < 2 || maxSize < 2)
        return LLVMFuzzerMutate(data, size, maxSize);
    return 1 + fuzz::mutateChunk(data + 1, size - 1, maxSize - 1, seed);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    std::FILE* f = std::fopen(path.c_str(), "wb");
    fuzz::require(f != nullptr, "the state file could not be written");
    fuzz::require(size == 1 || std::fwrite(data + 1, 1, size - 1, f) == size - 1, "the state file could not be written");
    std::fclose(f);
    vltool::SetupOptions options;
    switch (data[0] % 3) {
    case 0: options.bank = path; break;
    case 1: options.preset = path; break;
    default: options.loadProject = path; break;
    }
    try {
        const vltool::StateFiles files = vltool::readStateFiles(options);
        vltool::Session session("", options, files, simhost::fourCC("RTST"), 48000);
        rig->renderChecked(session.instance(), 2, 64);
        fuzz::require(fuzz::chunkParses(fuzz::recordPayload(session.instance().getChunk(fuzz::kPluginChunk))),
                      "the state saved after the file does not parse");
    } catch (const vltool::ToolError&) {
        // refused, with the tool's message: the tool exits 1 with it
    }
    return 0;
}
