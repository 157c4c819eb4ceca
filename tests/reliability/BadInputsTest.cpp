// Bad inputs: a fixed corpus of malformed chunks through setChunk as a bank
// and as a preset. Input that is refused changes nothing; input that parses
// leaves a state whose save parses and is a fixed point of save after load;
// the next render passes the output check either way.
#include "HostSupport.h"
#include "StateSupport.h"

#include <zlib.h>

#include <functional>

namespace rel {
namespace {

struct Input {
    std::string name;
    Bytes bytes;
    double deadline = 2.0;  ///< seconds (hang detection)
};

Bytes bytesOf(const std::string& text, bool terminate = true)
{
    Bytes b(text.begin(), text.end());
    if (terminate)
        b.push_back(0);
    return b;
}

// A zlib stream of `text` behind "ZIP " (level 9, as the effect packs).
Bytes packed(const Bytes& payload, int level = 9)
{
    uLongf size = compressBound(static_cast<uLong>(payload.size()));
    Bytes out(4 + size);
    std::memcpy(out.data(), "ZIP ", 4);
    compress2(out.data() + 4, &size, payload.data(), static_cast<uLong>(payload.size()), level);
    out.resize(4 + size);
    return out;
}

// ~1 MB of zlib that inflates to `total` bytes of `fill`. Built without
// deflating it all: one 64 KB block compressed with a full flush (which makes
// its output independent of what came before) is repeated, then the final
// block and the Adler-32 of the whole are appended.
Bytes bomb(char fill, size_t total)
{
    const std::vector<unsigned char> block(1 << 16, static_cast<unsigned char>(fill));
    const size_t blocks = total / block.size();
    z_stream z{};
    deflateInit(&z, 9);
    std::vector<unsigned char> buffer(1 << 17);
    auto run = [&](const unsigned char* in, size_t n, int flush) {
        z.next_in = const_cast<unsigned char*>(in);
        z.avail_in = static_cast<uInt>(n);
        z.next_out = buffer.data();
        z.avail_out = static_cast<uInt>(buffer.size());
        deflate(&z, flush);
        return Bytes(buffer.data(), buffer.data() + (buffer.size() - z.avail_out));
    };
    const Bytes first = run(block.data(), block.size(), Z_FULL_FLUSH);  // with the zlib header
    const Bytes unit = run(block.data(), block.size(), Z_FULL_FLUSH);
    Bytes ending = run(nullptr, 0, Z_FINISH);
    deflateEnd(&z);
    ending.resize(ending.size() - 4);  // the check value of two blocks only
    Bytes out = {'Z', 'I', 'P', ' '};
    out.insert(out.end(), first.begin(), first.end());
    for (size_t k = 1; k < blocks; ++k)
        out.insert(out.end(), unit.begin(), unit.end());
    out.insert(out.end(), ending.begin(), ending.end());
    const uLong one = adler32(adler32(0, nullptr, 0), block.data(), static_cast<uInt>(block.size()));
    uLong check = one;
    for (size_t k = 1; k < blocks; ++k)
        check = adler32_combine(check, one, static_cast<z_off_t>(block.size()));
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<unsigned char>(check >> shift));
    return out;
}

std::string repeat(const std::string& s, int n)
{
    std::string out;
    for (int i = 0; i < n; ++i)
        out += s;
    return out;
}

std::vector<Input> fixedCorpus(const Bytes& bank, const Bytes& preset, const std::string& bankText, Rng& rng)
{
    std::vector<Input> c;
    auto add = [&c](std::string name, Bytes b, double deadline = 2.0) { c.push_back({std::move(name), std::move(b), deadline}); };
    // Sizes.
    add("empty", {});
    add("1 byte", {'{'});
    add("3 bytes", {'Z', 'I', 'P'});
    add("tag alone", {'Z', 'I', 'P', ' '});
    add("tag and a byte", {'Z', 'I', 'P', ' ', 0x78});
    // Random bytes.
    for (int k = 0; k < 3; ++k) {
        Bytes b = {'Z', 'I', 'P', ' '};
        for (int i = 0; i < (1 << 20); ++i)
            b.push_back(static_cast<unsigned char>(rng.next()));
        add("tag + 1 MB random " + std::to_string(k), b);
    }
    {
        Bytes b;
        for (int i = 0; i < (1 << 20); ++i)
            b.push_back(static_cast<unsigned char>(rng.next()));
        add("1 MB random", b);
    }
    // Valid zlib around text that is not the state.
    add("zlib of PNG bytes", packed({0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'}));
    add("zlib of UTF-16", packed({0xFF, 0xFE, '{', 0, '"', 0, 'p', 0, '"', 0, ':', 0, '1', 0, '}', 0, 0, 0}));
    {
        Bytes binary;
        for (int i = 0; i < 4096; ++i)
            binary.push_back(static_cast<unsigned char>(rng.next()));
        add("zlib of binary", packed(binary));
    }
    {
        Bytes b = packed(bytesOf(bankText));
        b[5] = static_cast<unsigned char>(b[5] | 0x20);  // FDICT
        b[5] = static_cast<unsigned char>(b[5] + (31 - ((b[4] * 256 + b[5]) % 31)) % 31);  // header check
        add("preset-dictionary flag", b);
        Bytes adler = packed(bytesOf(bankText));
        adler.back() ^= 0x5A;
        add("bad Adler-32", adler);
        Bytes twice = packed(bytesOf(bankText));
        const Bytes second = packed(bytesOf(bankText));
        twice.insert(twice.end(), second.begin() + 4, second.end());
        add("two streams", twice);
        Bytes garbage = packed(bytesOf(bankText));
        for (int i = 0; i < 100; ++i)
            garbage.push_back(static_cast<unsigned char>(rng.next()));
        add("garbage after the stream", garbage);
    }
    // Decompression bombs.
    add("1 GB of spaces", bomb(' ', size_t{1} << 30), 10.0);
    add("1 GB of [", bomb('[', size_t{1} << 30), 10.0);
    // JSON edges, each as plain text and packed.
    const std::string params = "\"parameters\":{\"kFreq\":";
    const std::vector<std::pair<std::string, std::string>> json = {
        {"root array", "[1,2,3]"},
        {"root number", "42"},
        {"root string", "\"presets\""},
        {"presets not an array", "{\"presets\":{\"name\":\"x\"}}"},
        {"1000 presets", "{\"presets\":[" + repeat("{\"name\":\"p\"},", 999) + "{\"name\":\"p\"}]}"},
        {"nested presets", "{\"presets\":[[{\"name\":\"n\"}],{\"presets\":[]}]}"},
        {"parameters as array", "{\"presets\":[{\"parameters\":[1,2,3]}]}"},
        {"parameters as string", "{\"presets\":[{\"parameters\":\"kFreq\"}]}"},
        {"parameters as number", "{\"presets\":[{\"parameters\":5}]}"},
        {"3.4e38", "{\"presets\":[{" + params + "3.4e38}}]}"},
        {"1e39", "{\"presets\":[{" + params + "1e39}}]}"},
        {"1e308", "{\"presets\":[{" + params + "1e308}}]}"},
        {"1e309", "{\"presets\":[{" + params + "1e309}}]}"},
        {"-0", "{\"presets\":[{" + params + "-0}}]}"},
        {"1e-320", "{\"presets\":[{" + params + "1e-320}}]}"},
        {"0x10", "{\"presets\":[{" + params + "0x10}}]}"},
        {"NaN", "{\"presets\":[{" + params + "NaN}}]}"},
        {"Infinity", "{\"presets\":[{" + params + "Infinity}}]}"},
        {"leading +", "{\"presets\":[{" + params + "+1}}]}"},
        {"10 KB of digits", "{\"presets\":[{" + params + "0." + std::string(10240, '7') + "}}]}"},
        {"NUL escape in a name", "{\"presets\":[{\"name\":\"a\\u0000b\"}]}"},
        {"invalid UTF-8 name", "{\"presets\":[{\"name\":\"\xC3\x28\xFF\xFE\"}]}"},
        {"unterminated string", "{\"presets\":[{\"name\":\"abc"},
        {"1 MB program name", "{\"presets\":[{\"name\":\"" + std::string(1 << 20, 'x') + "\"}]}"},
        {"duplicate keys", "{\"presets\":[{\"name\":\"first\",\"name\":\"second\"}],\"presets\":[]}"},
        {"case-changed keys", "{\"PRESETS\":[{\"Name\":\"case\",\"PARAMETERS\":{\"KFREQ\":0.25}}],\"Ab\":[]}"},
        {"depth 10", repeat("[", 10) + repeat("]", 10)},
        {"depth 1000", "{\"presets\":" + repeat("[", 1000) + repeat("]", 1000) + "}"},
        {"depth 100000", "{\"presets\":" + repeat("[", 100000) + repeat("]", 100000) + "}"},
        {"foreign fxb", std::string("CcnK\0\0\0\x40" "FBCh\0\0\0\x01" "abcd", 20)},
        {"foreign fxp", std::string("CcnK\0\0\0\x40" "FxCk\0\0\0\x01" "abcd", 20)},
    };
    for (const auto& [name, text] : json) {
        add(name + " (plain)", bytesOf(text));
        add(name + " (packed)", packed(bytesOf(text)));
        add(name + " (plain, no NUL)", bytesOf(text, false));
    }
    // The other flag's chunk (a preset chunk given as a bank and the reverse).
    add("preset chunk", preset);
    add("bank chunk", bank);
    return c;
}

// Cuts and single-byte flips of a seed chunk at sampled offsets.
std::vector<Input> mutations(const std::string& seedName, const Bytes& seed, Rng& rng, int count, bool flips)
{
    std::vector<Input> c;
    const char* n = std::getenv("VL_NIGHTLY");
    const bool every = n && std::strcmp(n, "1") == 0;
    const size_t offsets = every ? seed.size() : std::min(seed.size(), static_cast<size_t>(count));
    for (size_t k = 0; k < offsets; ++k) {
        const size_t at = every ? k : static_cast<size_t>(rng.next() % seed.size());
        c.push_back({seedName + " cut at " + std::to_string(at), Bytes(seed.begin(), seed.begin() + at)});
        if (flips) {
            Bytes flipped = seed;
            flipped[at] ^= static_cast<unsigned char>(1u << rng.range(0, 7));
            c.push_back({seedName + " flipped at " + std::to_string(at), flipped});
        }
    }
    return c;
}

// What every input of a corpus is limited to: 64 MB more peak memory than
// before it and its deadline; a decompression bomb 1.5 GB (the inflater stops
// at its 64 MiB cap).
constexpr int64_t kInputMemoryKb = 64 * 1024;
constexpr int64_t kBombMemoryKb = 1536 * 1024;

bool isBomb(const Input& input) { return input.deadline > 2.0; }

CaseRun corpusCases(const std::vector<Input>& inputs)
{
    CaseRun run;
    run.name = [&inputs](int i) { return inputs[static_cast<size_t>(i)].name; };
    run.deadlineSeconds = [&inputs](int i) {
        // setChunk's own deadline plus the checks around it, more under the sanitizers.
        return (inputs[static_cast<size_t>(i)].deadline + 2.0) * (sanitizerBuild() ? 5.0 : 1.0);
    };
    run.memoryLimitKb = [&inputs](int i) { return isBomb(inputs[static_cast<size_t>(i)]) ? kBombMemoryKb : kInputMemoryKb; };
    run.isBomb = [&inputs](int i) { return isBomb(inputs[static_cast<size_t>(i)]); };
    run.artifact = [&inputs](int i) {
        const Bytes& b = inputs[static_cast<size_t>(i)].bytes;
        std::printf("  input saved as %s\n", saveArtifact("b1-input", b.data(), b.size()).c_str());
    };
    return run;
}

// The corpus through setChunk, case by case (each input in a child that may
// crash alone). Everything is built inside each child from the run's seed.
void runCorpus(const char* group, bool withMutations, bool asPreset)
{
    std::unique_ptr<EffectRig> rig;
    std::unique_ptr<CellTally> tally;
    std::vector<Input> inputs;
    Rng rng(0);
    CaseRun run = corpusCases(inputs);
    run.setup = [&] {
        tally = std::make_unique<CellTally>(group, 20);
        rng = rngFor(group);
        rig = std::make_unique<EffectRig>(48000);
        atGroupEnd([&] {
            rig.reset();
            tally.reset();
        });
        buildRandomState(rig->plug(), rng);
        const Bytes bank = chunkOf(rig->plug(), false);
        const Bytes preset = chunkOf(rig->plug(), true);
        std::string bankText;
        chunkParses(bank, &bankText);
        inputs.clear();
        if (withMutations) {
            for (auto& i : mutations("packed bank", bank, rng, 300, true))
                inputs.push_back(std::move(i));
            for (auto& i : mutations("plain bank", bytesOf(bankText), rng, 300, false))
                inputs.push_back(std::move(i));
            for (auto& i : mutations("packed preset", preset, rng, 300, true))
                inputs.push_back(std::move(i));
        } else {
            inputs = fixedCorpus(bank, preset, bankText, rng);
        }
        return static_cast<int>(inputs.size());
    };
    run.body = [&](int index) {
        FpuMode mode(true);
        Plug& plug = rig->plug();
        const Input& input = inputs[static_cast<size_t>(index)];
        ++figures().inputsTried;
        const std::string what = input.name + (asPreset ? " as a preset" : " as a bank");
        const StateSnapshot before = snapshotOf(plug);
        const bool parses = chunkParses(input.bytes, nullptr, true);
        applyChunk(plug, input.bytes, asPreset);
        std::string failure;
        const StateSnapshot after = snapshotOf(plug);
        if (!parses) {
            ++figures().rejectedInputs;
            int64_t fields = 0;
            std::string first;
            const CompareScope exact{0.0f, true, true, true, true};
            if (compareStates(before, after, exact, &fields, &first) != 0) {
                ++figures().stateChangesOnReject;
                failure = "refused input changed the state: " + first;
            }
        } else {
            for (const std::string& name : after.names)
                if (name.size() > 23)
                    failure = "a name of " + std::to_string(name.size()) + " characters";
            const Bytes c1 = chunkOf(plug, false);
            if (!chunkParses(c1))
                failure = "the save after it does not parse";
            applyChunk(plug, c1, false);
            if (byteDifferences(c1, chunkOf(plug, false)) != 0)
                failure = "the save after it is not a fixed point of save after load";
        }
        const std::string render = renderNoise(*rig, 0.0, 512, Layout::StereoSideChain, true, rng, 1, 1);
        if (failure.empty() && !render.empty())
            failure = render;
        if (!tally->cell(failure.empty(), what + ": " + failure))
            saveArtifact("b1-input", input.bytes.data(), input.bytes.size());
    };
    runCases(group, run);
}

// The fixed corpus through the host's chunk record: each input the payload
// of a record with a valid 56-byte header, restored through the built
// module. A payload that does not parse changes nothing (the re-save and
// every control as before) and is answered as a failure; one that parses is
// answered 0 and leaves a state whose record parses and restores to itself;
// the next render passes the output check.
void runCorpusThroughHost(const char* group)
{
    std::unique_ptr<simhost::Module> module;
    HostInstance instance;
    std::unique_ptr<CellTally> tally;
    std::vector<Input> inputs;
    std::vector<unsigned char> header;
    Rng rng(0);
    CaseRun run = corpusCases(inputs);
    run.setup = [&] {
        tally = std::make_unique<CellTally>(group, 20);
        rng = rngFor(group);
        std::string bankText;
        Bytes bank, preset;
        {
            EffectRig rig(48000);
            buildRandomState(rig.plug(), rng);
            bank = chunkOf(rig.plug(), false);
            preset = chunkOf(rig.plug(), true);
            chunkParses(bank, &bankText);
        }
        inputs = fixedCorpus(bank, preset, bankText, rng);
        module = loadModule();
        instance = instantiate(*module, kRTST, 48000);
        atGroupEnd([&] {
            instance.reset();
            module.reset();
            tally.reset();
        });
        for (int32_t i = 2; i <= instance->controlCount(); ++i)
            instance->setValue(i, static_cast<int32_t>(rng.next()));
        const auto r = instance->getChunk(kPluginChunk);
        header.assign(r.begin(), r.begin() + kChunkHeader);
        return static_cast<int>(inputs.size());
    };
    run.body = [&](int index) {
        FpuMode mode(true);
        const Input& input = inputs[static_cast<size_t>(index)];
        ++figures().inputsTried;
        std::vector<unsigned char> record = header;
        record.insert(record.end(), input.bytes.begin(), input.bytes.end());
        const int32_t word = static_cast<int32_t>(record.size());
        std::memcpy(record.data(), &word, sizeof word);
        const bool parses = chunkParses(input.bytes, nullptr, true);
        const auto valuesBefore = controlValues(*instance);
        const auto before = instance->getChunk(kPluginChunk);
        const int32_t result = instance->setChunk(kPluginChunk, record);
        std::string failure;
        const auto after = instance->getChunk(kPluginChunk);
        figures().bytesCompared += static_cast<int64_t>(before.size());
        if (!parses) {
            ++figures().rejectedInputs;
            const int64_t differences = byteDifferences(before, after);
            figures().byteDifferences += differences;
            if (differences != 0 || controlValues(*instance) != valuesBefore) {
                ++figures().stateChangesOnReject;
                failure = "the refused record changed the state (" + std::to_string(differences)
                    + " bytes of the re-save differ, result " + std::to_string(result) + ")";
            } else if (result == 0) {
                failure = "the refused record was answered as a success";
            }
        } else if (result != 0) {
            failure = "a record the effect read was answered with " + std::to_string(result);
        } else if (!chunkParses(payloadOf(after))) {
            failure = "the record saved after it does not parse";
        } else {
            instance->setChunk(kPluginChunk, after);
            const int64_t differences = byteDifferences(after, instance->getChunk(kPluginChunk));
            figures().byteDifferences += differences;
            if (differences != 0)
                failure = "the record saved after it is not a fixed point of save after load";
        }
        Buffers in(3, 512), out(2, 512);
        fillNoise(in, 3, 512, rng);
        const RenderOutcome o = hostRender(*instance, in, out, 512, 48000, true);
        if (failure.empty())
            failure = describeHostRender(o, 512);
        if (!tally->cell(failure.empty(), input.name + " in a host record: " + failure))
            saveArtifact("b1-host-record", record.data(), record.size());
    };
    runCases(group, run);
}

// Values a chunk may store for a normalised parameter and no control can set
// (1e20, 3.4e38, -1e20): the state keeps them as they stand (as specified),
// and they reach the engines clamped to 0..1, so the render is finite and
// within the level bound, for each parameter alone and for all at once.
TEST(BadInputs, StoredValuesBeyondTheirRange)
{
    runGroup("B1 stored values beyond their range", 300, [] {
        CellTally tally("B1 stored values beyond their range");
        Rng rng = rngFor("B1 beyond range");
        FpuMode mode(true);
        EffectRig rig(48000);
        std::string text;
        ASSERT_TRUE(chunkParses(chunkOf(rig.plug(), true), &text));
        // The preset with parameter `index` (every one for -1) at `v`.
        auto presetWith = [&text](int index, double v) {
            JSONItem* tree = jsonParse(text.c_str());
            for (JSONItem* m = jsonGetObjectItem(tree, "parameters")->child; m; m = m->next)
                if (index < 0 ? jsonCompareNoCase(m->name, parameterNameOf(kBypass)) != 0
                              : jsonCompareNoCase(m->name, parameterNameOf(index)) == 0)
                    m->numberValue = v;
            char* printed = jsonPrint(tree);
            Bytes b = bytesOf(printed);
            std::free(printed);
            jsonDelete(tree);
            return b;
        };
        for (double v : {1e20, 3.4e38, -1e20}) {
            for (int index = -1; index < kPresetSequence; ++index) {
                if (index == kBypass)
                    continue;  // any value but 0 is "on": the input passes
                ++figures().inputsTried;
                applyChunk(rig.plug(), presetWith(index, v), true);
                std::string failure;
                if (index >= 0 && rig.plug().getParameter(index) != static_cast<float>(v))
                    failure = "the value was not kept as stored";
                if (failure.empty())
                    failure = renderNoise(rig, 0.0, 512, Layout::StereoSideChain, true, rng, 8, 8);
                tally.cell(failure.empty(), (index < 0 ? std::string("every parameter") : parameterNameOf(index))
                                                + " at " + std::to_string(v) + ": " + failure);
                applyChunk(rig.plug(), bytesOf(text), true);
                rig.plug().resume();  // each case from a clean engine
            }
        }
    });
}

TEST(BadInputs, FixedChunkCorpusAsBank) { runCorpus("B1 fixed corpus, bank", false, false); }
TEST(BadInputs, FixedChunkCorpusAsPreset) { runCorpus("B1 fixed corpus, preset", false, true); }
TEST(BadInputs, FixedChunkCorpusThroughHostRecord) { runCorpusThroughHost("B1 fixed corpus, host record"); }
TEST(BadInputs, CutAndFlippedChunksAsBank) { runCorpus("B1 cut and flipped chunks, bank", true, false); }
TEST(BadInputs, CutAndFlippedChunksAsPreset) { runCorpus("B1 cut and flipped chunks, preset", true, true); }

}  // namespace
}  // namespace rel
