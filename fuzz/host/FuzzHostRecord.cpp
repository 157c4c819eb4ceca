// Any bytes as the plug-in chunk record a host hands back (size word, chunk
// ID, header, payload), restored through the module's entry points. After
// each: the record the module writes is exactly as long as the size it
// announced (a canary after it stays), its size word says so, its payload
// parses, and the next blocks render cleanly. A record whose payload the
// effect cannot read leaves the saved state as it was and is answered as a
// failure; one it reads, as a success.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "FuzzSupport.h"

namespace {

// Made once and never destroyed: at exit the Windows layer's and the host
// environment's state go first, and an instance destroyed after them would
// reach into freed memory.
fuzz::ModuleRig* rig = nullptr;
std::unique_ptr<simhost::Instance>& instance = *new std::unique_ptr<simhost::Instance>();
int runs = 0;

// The record through the size query and the fetch, with a canary after it.
std::vector<unsigned char> fetchRecord()
{
    const simhost::Module& m = rig->module();
    int32_t announced = 0;
    fuzz::require(m.get<PI_GetChunkSizeProc>(kPI_GetChunkSize)(instance->handle(), fuzz::kPluginChunk, &announced) == 0,
                  "the size query failed");
    fuzz::require(announced >= 56, "the announced size is below the header");
    std::vector<unsigned char> buffer(static_cast<size_t>(announced) + 64, 0xA5);
    fuzz::require(m.get<PI_GetChunkProc>(kPI_GetChunk)(instance->handle(), fuzz::kPluginChunk, buffer.data(), announced) == 0,
                  "the fetch failed");
    for (size_t i = static_cast<size_t>(announced); i < buffer.size(); ++i)
        fuzz::require(buffer[i] == 0xA5, "the fetch wrote past the size it announced");
    buffer.resize(static_cast<size_t>(announced));
    int32_t word = 0;
    std::memcpy(&word, buffer.data(), sizeof word);
    fuzz::require(word == announced, "the record's size word is not its size");
    return buffer;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    rig = new fuzz::ModuleRig();
    instance = rig->module().instantiate(simhost::fourCC("RTST"), 48000);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (++runs % 1000 == 0)
        instance = rig->module().instantiate(simhost::fourCC("RTST"), 48000);
    const std::vector<unsigned char> before = fetchRecord();
    const std::vector<unsigned char> record(data, data + size);
    const int32_t result = instance->setChunk(fuzz::kPluginChunk, record);
    const std::vector<unsigned char> after = fetchRecord();
    // The payload as the size word bounds it; a word below the header or
    // beyond the record refuses the whole record.
    int32_t word = 0;
    if (size >= sizeof word)
        std::memcpy(&word, data, sizeof word);
    const bool bounded = word >= 56 && static_cast<size_t>(word) <= size;
    const fuzz::Bytes payload = bounded ? fuzz::Bytes(data + 56, data + word) : fuzz::Bytes();
    if (!fuzz::inputParses(payload.data(), payload.size())) {
        fuzz::require(fuzz::recordPayload(after) == fuzz::recordPayload(before), "a refused record changed the state");
        fuzz::require(result != 0, "a refused record was answered as a success");
    } else {
        fuzz::require(result == 0, "a record the effect read was answered as a failure");
    }
    fuzz::require(fuzz::chunkParses(fuzz::recordPayload(after)), "the record saved after it does not parse");
    rig->renderChecked(*instance, 2, 64);
    return 0;
}
