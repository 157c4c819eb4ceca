/*
 * Drives the effect, either directly or through the module's entry points, with generated noise,
 * and aborts the process at the first check that fails. Both rigs isolate the process before they
 * make anything, then send each block through one shared routine that fills the buffers, renders
 * and inspects the result. Saved and incoming bytes are judged by unpacking them and parsing the
 * JSON, and whether an input parsed decides which state checks follow it. The directly driven
 * effect takes its time from a single file-wide transport record, so such rigs share one clock.
 */
#include "FuzzSupport.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include <stdlib.h>
#include <zlib.h>

#include "HostEnv.h"
#include "framework/JSON.h"
#include "framework/StateChunk.h"
#include "reliability/harness/OutputCheck.h"
#include "winhost.h"

namespace fuzz {
namespace {

VstTimeInfo transport;

// Each time request moves the clock on by 64 frames before answering, whatever the length of the
// block being rendered. At 48 kHz and 128 BPM a quarter lasts 22,500 frames, so ppqPos grows by
// about 0.00284.
VstIntPtr answerTime(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float)
{
    if (opcode != audioMasterGetTime)
        return 0;
    transport.ppqPos += 64.0 / (48000.0 * 60.0 / transport.tempo);
    transport.samplePos += 64.0;
    return reinterpret_cast<VstIntPtr>(&transport);
}

// White noise of amplitude 0.5 from a 32-bit linear congruential generator.
float nextNoise(uint32_t& state)
{
    state = state * 1664525u + 1013904223u;
    // Dropping the low 8 bits leaves a 24-bit integer, which a float holds exactly, so samples lie
    // in [-0.5, 0.5). State 1 steps to 1015568748, which gives about -0.264.
    return static_cast<float>(state >> 8) / 16777216.0f - 0.5f;
}

bool unpacksAndParses(const uint8_t* data, size_t size, bool objectOnly)
{
    // Empty input counts as not parsing, and the upper limit keeps the int32_t cast below from
    // changing the size.
    if (size == 0 || size > INT32_MAX)
        return false;
    char* copy = static_cast<char*>(std::malloc(size));
    require(copy != nullptr, "out of memory");
    std::memcpy(copy, data, size);
    char* text = copy;
    bool made = false;
    bool ok = false;
    // Unpacking may point text at a new block, which made reports. That block needs its own free,
    // so copy keeps the address of the first one.
    if (unpackChunk(&text, static_cast<int32_t>(size), &made)) {
        JSONItem* tree = jsonParse(text);
        ok = tree && (!objectOnly || tree->type == kJSONObject);
        jsonDelete(tree);
        if (made)
            std::free(text);
    }
    std::free(copy);
    return ok;
}

// One render call through `render` with the output check: inputs of noise,
// outputs pre-filled with the unwritten marker, canaries around both.
template <typename Render>
void checkedBlock(int inputs, int outputs, int frames, uint32_t& noise, const char* what, Render render)
{
    rel::Buffers in(inputs, frames), out(outputs, frames);
    for (int c = 0; c < inputs; ++c)
        for (int i = 0; i < frames; ++i)
            in.channel(c)[i] = nextNoise(noise);
    // Taken after the noise is written and before the render, so the check can tell whether render
    // wrote to its inputs.
    const rel::Buffers before = in;
    out.fillMarker();
    std::vector<float*> ins(static_cast<size_t>(inputs)), outs(static_cast<size_t>(outputs));
    for (int c = 0; c < inputs; ++c)
        ins[static_cast<size_t>(c)] = in.channel(c);
    for (int c = 0; c < outputs; ++c)
        outs[static_cast<size_t>(c)] = out.channel(c);
    render(ins.data(), outs.data());
    const rel::CheckResult r = rel::checkOutput(out, outputs, frames, &before, &in, false);
    if (!r.okIgnoringLevel()) {
        std::fprintf(stderr, "%s: %s\n", what, r.first.c_str());
        std::abort();
    }
}

}  // namespace

void require(bool ok, const char* what)
{
    if (ok)
        return;
    std::fprintf(stderr, "fuzz check failed: %s\n", what);
    // Aborting rather than throwing means that no catch block in a target can swallow a failed
    // check.
    std::abort();
}

void isolate()
{
    // The initialiser of a local static runs once, so later rigs keep the same home folder,
    // registry and clock.
    static const bool done = [] {
        char pattern[] = "/tmp/vl-fuzz-XXXXXX";
        // mkdtemp fills in the X's in the local array and returns that same array. setenv copies
        // the string, so the value outlives the lambda.
        const char* home = mkdtemp(pattern);
        require(home != nullptr, "no temporary home folder");
        setenv("VIBROLUNE_HOME", home, 1);
        w32::useMemoryRegistry();
        w32::useVirtualClock();
        return true;
    }();
    (void)done;
}

bool chunkParses(const Bytes& chunk) { return unpacksAndParses(chunk.data(), chunk.size(), true); }

bool inputParses(const uint8_t* data, size_t size) { return unpacksAndParses(data, size, false); }

EffectRig::EffectRig()
{
    // The order matters: isolation has to be in place before the effect exists, and the transport
    // has to be filled in before the effect can ask for the time. Making another rig restarts the
    // clock for all of them.
    isolate();
    transport = VstTimeInfo();
    transport.tempo = 128.0;
    transport.sampleRate = 48000.0;
    transport.timeSigNumerator = 7;
    transport.timeSigDenominator = 8;
    transport.flags = kVstTempoValid | kVstPpqPosValid | kVstTimeSigValid | kVstBarsValid | kVstTransportPlaying;
    effect.reset(static_cast<Plug*>(createEffectInstance(&answerTime)));
    require(effect != nullptr, "the effect could not be made");
    effect->setSampleRate(48000.0f);
    effect->resume();
}

EffectRig::~EffectRig() = default;

Bytes EffectRig::chunk(bool preset)
{
    void* data = nullptr;
    // The effect hands out a pointer that is copied from and not freed here. A null pointer or a
    // count of zero or less gives empty bytes, which chunkParses then rejects.
    const VstInt32 n = effect->getChunk(&data, preset);
    const unsigned char* p = static_cast<const unsigned char*>(data);
    return n > 0 && p ? Bytes(p, p + n) : Bytes();
}

void EffectRig::apply(const uint8_t* data, size_t size, bool preset)
{
    // A block of exactly the chunk's size: the effect may read no further.
    unsigned char* copy = size ? static_cast<unsigned char*>(std::malloc(size)) : nullptr;
    require(size == 0 || copy != nullptr, "out of memory");
    if (size)
        std::memcpy(copy, data, size);
    effect->setChunk(copy, static_cast<VstInt32>(size), preset);
    // The block goes as soon as setChunk returns, so the effect must not hold on to the pointer.
    std::free(copy);
}

void EffectRig::renderChecked(int blocks, int frames)
{
    for (int k = 0; k < blocks; ++k)
        checkedBlock(4, 2, frames, noise, "effect render",
                     [&](float** in, float** out) { effect->processReplacing(in, out, frames); });
}

Bytes stateOf(Plug& plug)
{
    Bytes state;
    auto add = [&state](const void* p, size_t n) {
        const unsigned char* b = static_cast<const unsigned char*>(p);
        state.insert(state.end(), b, b + n);
    };
    for (const ProgramSlot& slot : plug.programs)
        add(&slot, sizeof slot);
    for (const ProgramSlot& slot : plug.abSlots)
        add(&slot, sizeof slot);
    for (const ProgramGUIData& gui : plug.programGUIData) {
        add(gui.guiValues, sizeof gui.guiValues);
        // The terminating NUL is included to keep neighbouring texts apart: without it "ab", "c"
        // and "a", "bc" would give the same bytes.
        for (const std::string& shape : gui.shapeTexts)
            add(shape.c_str(), shape.size() + 1);
    }
    for (int i = 0; i < kNumParams; ++i) {
        const float v = plug.getParameter(i);
        add(&v, sizeof v);
    }
    const VstInt32 program = plug.getProgram();
    add(&program, sizeof program);
    return state;
}

void checkStateAfterInput(EffectRig& rig, bool inputParsed, const Bytes& before)
{
    // Compared before anything is rendered, so a change made by rendering cannot be mistaken for
    // one made by the refused input.
    if (!inputParsed)
        require(stateOf(rig.plug()) == before, "a refused chunk changed the state");
    rig.renderChecked(2, 64);
    if (!inputParsed)
        return;  // nothing changed: the state is still what the last check saw
    // The first save is only the reference, since it may differ from the input that was loaded.
    // Loading it and saving again must reproduce it byte for byte.
    const Bytes c1 = rig.chunk(false);
    require(chunkParses(c1), "the bank saved after the input does not parse");
    rig.apply(c1.data(), c1.size(), false);
    require(rig.chunk(false) == c1, "the bank saved after the input is not a fixed point of save after load");
}

size_t mutateChunk(uint8_t* data, size_t size, size_t maxSize, unsigned int seed)
{
    // An even seed, or bytes without the tag, take the raw path. The later fallbacks do the same
    // when the text cannot be unpacked or might not fit once repacked.
    const bool packed = size > 6 && std::memcmp(data, kPackedChunkTag, 4) == 0;
    if (!packed || (seed & 1) == 0)
        return LLVMFuzzerMutate(data, size, maxSize);
    // Inflate (at most maxSize bytes of text: more could not be packed back).
    std::vector<unsigned char> text(maxSize);
    // Zero initialisation leaves the allocator fields null, which makes zlib use its default
    // allocator.
    z_stream z{};
    if (inflateInit(&z) != Z_OK)
        return LLVMFuzzerMutate(data, size, maxSize);
    z.next_in = data + 4;
    z.avail_in = static_cast<uInt>(size - 4);
    z.next_out = text.data();
    z.avail_out = static_cast<uInt>(text.size());
    // The whole stream has to finish in this one call. Text longer than maxSize runs out of output
    // space, so the result is not Z_STREAM_END and the raw bytes are mutated instead.
    const int result = inflate(&z, Z_FINISH);
    const size_t length = text.size() - z.avail_out;
    inflateEnd(&z);
    if (result != Z_STREAM_END || length == 0)
        return LLVMFuzzerMutate(data, size, maxSize);
    // Mutate the text (without its NUL, put back after), then pack it again.
    text.resize(length);
    if (text.back() == 0)
        text.pop_back();
    const size_t textLength = text.size();
    if (textLength == 0)
        return LLVMFuzzerMutate(data, size, maxSize);
    // The text may grow past the input limit, because it shrinks again when packed. With maxSize
    // 4096 and a text of 3000 bytes, room is 7096.
    const size_t room = std::max(maxSize, textLength + 4096);
    text.resize(room);
    text.resize(LLVMFuzzerMutate(text.data(), textLength, room));
    text.push_back(0);
    uLongf packedSize = compressBound(static_cast<uLong>(text.size()));
    // Tested on the worst-case size before data is touched, so the fallback still mutates the
    // original bytes. After compress2, packedSize holds the real length instead of the bound.
    if (packedSize + 4 > maxSize)
        return LLVMFuzzerMutate(data, size, maxSize);
    std::memcpy(data, kPackedChunkTag, 4);
    if (compress2(data + 4, &packedSize, text.data(), static_cast<uLong>(text.size()), 9) != Z_OK)
        return LLVMFuzzerMutate(data, size, maxSize);
    return 4 + packedSize;
}

ModuleRig::ModuleRig()
{
    // Isolation comes before the host environment is reset and the module opened. It also sets the
    // home folder variable, so targets that build a path from it must make their rig first.
    isolate();
    HostEnv_Reset();
    simhost::Transport::reset();
    // This program carries the module's code and exports its entry points.
    loaded = std::make_unique<simhost::Module>("");
    require(loaded->open(73) == 0, "the module did not open");
}

void ModuleRig::renderChecked(simhost::Instance& instance, int blocks, int frames)
{
    // One channel more than the instance's own inputs, for the side chain: an instance with two
    // inputs is handed three pointers.
    const int inputs = instance.inputChannels() + 1;
    const int outputs = instance.outputChannels();
    for (int k = 0; k < blocks; ++k)
        checkedBlock(inputs, outputs, frames, noise, "host render",
                     [&](float** in, float** out) { instance.render(in, out, frames); });
}

Bytes recordPayload(const std::vector<unsigned char>& record)
{
    // A record of 56 bytes or fewer yields an empty payload, which chunkParses rejects, so a save
    // holding only a header fails its check.
    return record.size() > 56 ? Bytes(record.begin() + 56, record.end()) : Bytes();
}

}  // namespace fuzz
