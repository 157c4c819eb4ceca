// Any bytes given to the effect as a state chunk through setChunk, as a bank
// (fuzz_chunk_bank) or as a preset (fuzz_chunk_preset, built with
// VL_FUZZ_CHUNK_PRESET=1), on one effect made once and put back to its seed
// state every 1,000 inputs. After each input: a chunk that did not parse
// changed nothing; two blocks render cleanly; the bank saved parses and is a
// fixed point of save after load. Packed inputs are mutated as text between
// inflating and deflating them (FuzzSupport's mutator).
#include <cstddef>
#include <cstdint>

#include "FuzzSupport.h"

#ifndef VL_FUZZ_CHUNK_PRESET
#define VL_FUZZ_CHUNK_PRESET 0
#endif

namespace {

constexpr bool kAsPreset = VL_FUZZ_CHUNK_PRESET != 0;

// Made once and never destroyed: at exit the Windows layer's state goes
// first, and an effect destroyed after it would reach into freed memory.
fuzz::EffectRig* rig = nullptr;
fuzz::Bytes seedState;
int runs = 0;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    rig = new fuzz::EffectRig();
    seedState = rig->chunk(false);
    return 0;
}

extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t maxSize, unsigned int seed)
{
    return fuzz::mutateChunk(data, size, maxSize, seed);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (++runs % 1000 == 0) {
        rig->apply(seedState.data(), seedState.size(), false);
        rig->plug().resume();
    }
    const bool parses = fuzz::inputParses(data, size);
    const fuzz::Bytes before = parses ? fuzz::Bytes() : fuzz::stateOf(rig->plug());
    rig->apply(data, size, kAsPreset);
    fuzz::checkStateAfterInput(*rig, parses, before);
    return 0;
}
