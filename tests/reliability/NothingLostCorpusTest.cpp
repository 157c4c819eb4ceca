// Cross-version and partial chunks from a committed corpus (corpus/partial),
// each loaded as a bank into a fresh effect, with the table of what it must
// change and what it must keep; every re-save parses and is a fixed point of
// save after load. The factory bank the build makes is one of them.
#include "StateSupport.h"

#include <fstream>
#include <functional>
#include <iterator>

namespace rel {
namespace {

constexpr float kTolerance = 6e-7f;

Bytes readFile(const std::string& path, bool terminate)
{
    std::ifstream f(path, std::ios::binary);
    Bytes b((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    if (terminate)
        b.push_back(0);
    return b;
}

// What one file must do to a fresh effect: answers the first difference from
// the table, or empty. `before` is the fresh effect's state, `after` the
// state once the file is loaded.
using Expectation = std::function<std::string(const StateSnapshot& before, const StateSnapshot& after, int64_t& fields)>;

// Every field of `after` equals `before` except what `changed` says.
std::string sameExcept(const StateSnapshot& before, const StateSnapshot& after, int64_t& fields,
                       const std::function<bool(int program, int parameter, float* value)>& changed,
                       const std::function<bool(int program, std::string* name)>& renamed = nullptr)
{
    for (int p = 0; p < kNumPrograms; ++p) {
        std::string name = before.names[static_cast<size_t>(p)];
        if (renamed)
            renamed(p, &name);
        ++fields;
        if (after.names[static_cast<size_t>(p)] != name)
            return "program " + std::to_string(p) + " is named '" + after.names[static_cast<size_t>(p)] + "', not '"
                + name + "'";
        for (int i = 0; i < kPresetSequence; ++i) {
            float want = before.programs[static_cast<size_t>(p)][static_cast<size_t>(i)];
            changed(p, i, &want);
            ++fields;
            if (std::fabs(after.programs[static_cast<size_t>(p)][static_cast<size_t>(i)] - want) > kTolerance)
                return "program " + std::to_string(p) + " value " + std::to_string(i) + " is "
                    + std::to_string(after.programs[static_cast<size_t>(p)][static_cast<size_t>(i)]) + ", not "
                    + std::to_string(want);
        }
        for (int k = 0; k < 3; ++k) {
            ++fields;
            if (after.shapes[static_cast<size_t>(p)][static_cast<size_t>(k)]
                != before.shapes[static_cast<size_t>(p)][static_cast<size_t>(k)])
                return "program " + std::to_string(p) + " shape " + std::to_string(k) + " changed";
        }
    }
    return {};
}

std::string abSlotsAre(const StateSnapshot& after, int64_t& fields, const std::function<float(int)>& value)
{
    for (size_t s = 0; s < after.ab.size(); ++s)
        for (int i = 0; i < kPresetSequence; ++i) {
            ++fields;
            if (std::fabs(after.ab[s][static_cast<size_t>(i)] - value(i)) > kTolerance)
                return "A/B slot " + std::to_string(s) + " value " + std::to_string(i) + " is "
                    + std::to_string(after.ab[s][static_cast<size_t>(i)]);
        }
    return {};
}

struct CorpusFile {
    const char* name;
    bool plain;  ///< JSON text, given its terminating NUL when loaded
    Expectation expect;
};

TEST(NothingLost, CommittedCorpusLoadsAsItsTableSays)
{
    runGroup("N4 committed corpus", 300, [] {
        CellTally tally("N4 committed corpus");
        auto tenPresets = [](const StateSnapshot& before, const StateSnapshot& after, int64_t& fields) {
            // Programs 0..9 take the file's names and values, 10..63 stay;
            // the slots take the file's wet share; the current program (0)
            // is applied again, so the live values are program 0's.
            std::string d = sameExcept(
                before, after, fields,
                [](int p, int i, float* v) {
                    if (p < 10 && i == kWetDry)
                        *v = 0.25f;
                    if (p < 10 && i == kFreq)
                        *v = static_cast<float>(0.05 * p);
                    return true;
                },
                [](int p, std::string* name) {
                    if (p < 10)
                        *name = "Ten " + std::to_string(p);
                    return true;
                });
            // The slots take the file's wet share over what they held: the
            // current slot (0) the program applied, the others their values
            // from before.
            for (size_t s = 0; d.empty() && s < after.ab.size(); ++s)
                for (int i = 0; d.empty() && i < kPresetSequence; ++i) {
                    const float want = i == kWetDry ? 0.5f
                        : s == 0                     ? after.live[static_cast<size_t>(i)]
                                                     : before.ab[s][static_cast<size_t>(i)];
                    ++fields;
                    if (std::fabs(after.ab[s][static_cast<size_t>(i)] - want) > kTolerance)
                        d = "A/B slot " + std::to_string(s) + " value " + std::to_string(i) + " is "
                            + std::to_string(after.ab[s][static_cast<size_t>(i)]) + ", not " + std::to_string(want);
                }
            ++fields;
            if (d.empty() && (after.live[kWetDry] != 0.25f || after.live[kFreq] != 0.0f))
                d = "the current program was not applied again";
            return d;
        };
        const CorpusFile files[] = {
            {"ten_presets.json", true, tenPresets},
            {"ten_presets.vlb", false, tenPresets},  // the same, packed
            {"no_ab.json", true, [](const StateSnapshot& before, const StateSnapshot& after, int64_t& fields) {
                 // No "ab": every slot takes the live values after the programs.
                 std::string d = sameExcept(
                     before, after, fields,
                     [](int p, int i, float* v) {
                         if (p == 0 && i == kQ)
                             *v = 0.5f;
                         return true;
                     },
                     [](int p, std::string* name) {
                         if (p == 0)
                             *name = "Only";
                         return true;
                     });
                 return d.empty() ? abSlotsAre(after, fields, [&](int i) { return after.live[static_cast<size_t>(i)]; }) : d;
             }},
            {"keys_case_changed.json", true, [](const StateSnapshot& before, const StateSnapshot& after, int64_t& fields) {
                 // Keys are found whatever their case.
                 return sameExcept(
                     before, after, fields,
                     [](int p, int i, float* v) {
                         if (p == 0 && i == kFreq)
                             *v = 0.125f;
                         if (p == 0 && i == kWetDry)
                             *v = 0.375f;
                         return true;
                     },
                     [](int p, std::string* name) {
                         if (p == 0)
                             *name = "Case";
                         return true;
                     });
             }},
            {"extra_keys.json", true, [](const StateSnapshot& before, const StateSnapshot& after, int64_t& fields) {
                 // Unknown keys, here and at the top, are passed over.
                 return sameExcept(
                     before, after, fields,
                     [](int p, int i, float* v) {
                         if (p == 0 && i == kGain)
                             *v = 0.625f;
                         return true;
                     },
                     [](int p, std::string* name) {
                         if (p == 0)
                             *name = "Extra";
                         return true;
                     });
             }},
            {"long_name.json", true, [](const StateSnapshot& before, const StateSnapshot& after, int64_t& fields) {
                 // A name of 40 characters is cut to 23.
                 return sameExcept(
                     before, after, fields, [](int, int, float*) { return true; },
                     [](int p, std::string* name) {
                         if (p == 0)
                             *name = std::string(23, 'q');
                         return true;
                     });
             }},
            {"shapes.json", true, [](const StateSnapshot& before, const StateSnapshot& after, int64_t& fields) {
                 // Program 0's second shape is the file's; a program without
                 // shape keys keeps its shapes.
                 ++fields;
                 if (after.shapes[0][1] != "0,0.5,0.25,0.125,0.1,0.5,0.2,0.125,0.25,0.125,1,0.5,0.5,0.125,0.75,0.5")
                     return std::string("program 0's second shape is '") + after.shapes[0][1] + "'";
                 for (int p = 1; p < kNumPrograms; ++p)
                     for (int k = 0; k < 3; ++k) {
                         ++fields;
                         if (after.shapes[static_cast<size_t>(p)][static_cast<size_t>(k)]
                             != before.shapes[static_cast<size_t>(p)][static_cast<size_t>(k)])
                             return "program " + std::to_string(p) + " shape " + std::to_string(k) + " changed";
                     }
                 return std::string();
             }},
            {"settings_only.json", true, [](const StateSnapshot& before, const StateSnapshot& after, int64_t& fields) {
                 // No presets: the programs stay (the editor's state alone
                 // says nothing without an editor).
                 return sameExcept(before, after, fields, [](int, int, float*) { return true; });
             }},
        };
        for (const CorpusFile& file : files) {
            EffectRig rig(44100);
            const StateSnapshot before = snapshotOf(rig.plug());
            const Bytes bytes = readFile(std::string(VL_PARTIAL_CHUNKS) + "/" + file.name, file.plain);
            ++figures().inputsTried;
            applyChunk(rig.plug(), bytes, false);
            int64_t fields = 0;
            std::string failure = bytes.size() > 1 ? file.expect(before, snapshotOf(rig.plug()), fields) : "missing";
            figures().fieldsCompared += fields;
            if (!failure.empty())
                ++figures().fieldDifferences;
            const Bytes c1 = chunkOf(rig.plug(), false);
            if (failure.empty() && !chunkParses(c1))
                failure = "the re-save does not parse";
            applyChunk(rig.plug(), c1, false);
            if (failure.empty() && chunkOf(rig.plug(), false) != c1)
                failure = "the re-save is not a fixed point of save after load";
            tally.cell(failure.empty(), std::string(file.name) + ": " + failure);
        }
        // The factory bank the build makes: it loads, every program has a
        // name, and its re-save is a fixed point.
        {
            EffectRig rig(44100);
            const Bytes bank = readFile(VL_FACTORY_BANK_FILE, false);
            applyChunk(rig.plug(), bank, false);
            const StateSnapshot s = snapshotOf(rig.plug());
            std::string failure = bank.empty() ? "missing" : "";
            for (int p = 0; p < kNumPrograms && failure.empty(); ++p)
                if (s.names[static_cast<size_t>(p)].empty())
                    failure = "program " + std::to_string(p) + " has no name";
            const Bytes c1 = chunkOf(rig.plug(), false);
            applyChunk(rig.plug(), c1, false);
            if (failure.empty() && (!chunkParses(c1) || chunkOf(rig.plug(), false) != c1))
                failure = "its re-save is not a fixed point of save after load";
            tally.cell(failure.empty(), "the factory bank: " + failure);
        }
    });
}

}  // namespace
}  // namespace rel
