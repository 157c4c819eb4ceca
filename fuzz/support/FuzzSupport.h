// What the fuzz targets share: a check that aborts (libFuzzer then saves the
// input), the effect driven as a host's audio thread drives it with the
// reliability suite's output check after every block, the built module's
// code reached through its entry points, state chunks as bytes, and the
// mutator for packed chunks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "effect/Plug.h"
#include "simhost/SimHost.h"

namespace fuzz {

using Bytes = std::vector<unsigned char>;

/// Aborts with `what` on standard error unless `ok`.
void require(bool ok, const char* what);

/// The services an effect needs, kept to this process: the registry in
/// memory, the virtual clock, a home folder of its own (a fresh temporary
/// folder, so nothing on the machine is read or written). Once per process.
void isolate();

/// Whether the bytes unpack to JSON text that parses as an object (what
/// every save must be).
bool chunkParses(const Bytes& chunk);

/// One effect at 48 kHz behind a host callback that answers a playing
/// transport, so the LFOs, the sequencer and the synced delay all run.
class EffectRig {
public:
    EffectRig();
    ~EffectRig();
    Plug& plug() { return *effect; }
    /// The effect's chunk (a copy).
    Bytes chunk(bool preset);
    /// Applies bytes as a chunk from a heap block of exactly their size.
    void apply(const uint8_t* data, size_t size, bool preset);
    /// Renders `blocks` blocks of `frames` of noise, stereo with side chain;
    /// aborts when the output check fails (an unwritten or non-finite sample,
    /// inputs changed, a canary overwritten). The level is not gated: a state
    /// may legitimately ring far past any bound.
    void renderChecked(int blocks, int frames);

private:
    std::unique_ptr<Plug> effect;
    uint32_t noise = 1;
};

/// Everything a bank carries and the live values, as bytes to compare (a
/// cheap stand-in for a save: no printing or packing).
Bytes stateOf(Plug& plug);

/// The state oracle after bytes were applied as a chunk: two blocks of 64
/// render cleanly; when the bytes did not parse, the state is as it was
/// (`before`, stateOf before them); when they did, the bank saved parses and
/// loading that save gives the same save again.
void checkStateAfterInput(EffectRig& rig, bool inputParsed, const Bytes& before);

/// Whether bytes unpack and parse as any JSON value (what a reader applies).
bool inputParses(const uint8_t* data, size_t size);

/// libFuzzer's custom mutator for chunk inputs: half the time a packed chunk
/// ("ZIP " and zlib) is inflated, its text mutated and packed again, so the
/// search reaches the JSON reader behind the packing; otherwise the raw
/// bytes are mutated, so the unpacker's error paths are reached too.
size_t mutateChunk(uint8_t* data, size_t size, size_t maxSize, unsigned int seed);

/// The built module's code linked into this program, opened through its
/// entry points by the simulated host (the module is this program itself),
/// so libFuzzer sees the adapter's and the effect's edges.
class ModuleRig {
public:
    ModuleRig();
    simhost::Module& module() { return *loaded; }
    /// Renders blocks of noise through an instance with the output check.
    void renderChecked(simhost::Instance& instance, int blocks, int frames);

private:
    std::unique_ptr<simhost::Module> loaded;
    uint32_t noise = 1;
};

/// The plug-in chunk's ID ("TwVb").
constexpr OSType kPluginChunk = simhost::fourCC("TwVb");
/// The payload of a host chunk record (after its 56-byte header).
Bytes recordPayload(const std::vector<unsigned char>& record);

}  // namespace fuzz

/// libFuzzer's mutator, for custom mutators.
extern "C" size_t LLVMFuzzerMutate(uint8_t* data, size_t size, size_t maxSize);
