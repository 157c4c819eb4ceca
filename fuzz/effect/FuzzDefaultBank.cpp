// Any bytes as the default bank file an effect loads at construction
// ("Default Bank.vlb" in its install folder), read through the effect's own
// loader: the oracle of the chunk targets after each file.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <sys/stat.h>

#include "FuzzSupport.h"
#include "framework/GlobalSettings.h"

namespace {

fuzz::EffectRig* rig = nullptr;  // never destroyed (see FuzzChunk.cpp)
std::string bankPath;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::isolate();
    std::string folder = std::getenv("VIBROLUNE_HOME");
    for (const char* part : {"/drive_c", "/Program Files", "/Tarnwick", "/Vibrolune"}) {
        folder += part;
        mkdir(folder.c_str(), 0755);
    }
    bankPath = folder + "/Default Bank.vlb";
    rig = new fuzz::EffectRig();
    return 0;
}

extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t maxSize, unsigned int seed)
{
    return fuzz::mutateChunk(data, size, maxSize, seed);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::FILE* f = std::fopen(bankPath.c_str(), "wb");
    fuzz::require(f != nullptr, "the bank file could not be written");
    fuzz::require(size == 0 || std::fwrite(data, 1, size, f) == size, "the bank file could not be written");
    std::fclose(f);
    const bool parses = fuzz::inputParses(data, size);
    const fuzz::Bytes before = parses ? fuzz::Bytes() : fuzz::stateOf(rig->plug());
    char path[kDefaultsPathSize];
    loadDefaultBank(getGlobalSettings(), path, &rig->plug());
    fuzz::checkStateAfterInput(*rig, parses, before);
    return 0;
}
