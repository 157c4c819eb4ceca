// Nothing lost: random states round-tripped through bank and preset chunks
// into fresh and dirtied instances, every field compared and re-saves
// compared byte for byte; determinism; decimal-comma locales; partial and
// older chunks; non-finite values.
#include "StateSupport.h"

#include <clocale>
#include <cstdio>
#include <map>

namespace rel {
namespace {

// Six printed decimals plus float rounding.
constexpr float kTolerance = 6e-7f;

// The nightly count is used only when VL_NIGHTLY is exactly "1". Unset, empty or any other text
// such as "true" gives the ci count, and the null test comes first because strcmp must not see a
// null pointer.
int stateCount(int ci, int nightly)
{
    const char* n = std::getenv("VL_NIGHTLY");
    return n && std::strcmp(n, "1") == 0 ? nightly : ci;
}

// Adds one comparison to the figures and reports the first difference.
// `fields` is taken by reference: callers pass the counter that the
// comparison in the same call fills.
void account(int64_t differences, const int64_t& fields, const std::string& what, const std::string& first)
{
    // The body runs after all arguments have been evaluated, so the reference shows the finished
    // count. A by-value parameter could be copied before the comparison ran, as the order of
    // argument evaluation is unspecified; `first` is a reference for the same reason.
    figures().fieldsCompared += fields;
    figures().fieldDifferences += differences;
    EXPECT_EQ(differences, 0) << what << ": " << first << "\n  replay: " << replayCommand();
}

// The size of `a` alone goes into the compared total, so pass the reference chunk first. Both
// totals are updated before the check, which keeps failing comparisons in the figures.
void accountBytes(const Bytes& a, const Bytes& b, const std::string& what)
{
    const int64_t d = byteDifferences(a, b);
    figures().bytesCompared += static_cast<int64_t>(a.size());
    figures().byteDifferences += d;
    EXPECT_EQ(d, 0) << what << ": re-save differs in " << d << " bytes (sizes " << a.size() << ", " << b.size()
                    << ")\n  replay: " << replayCommand();
    // Both sides are kept, since the difference count alone does not show where the chunks
    // diverge.
    if (d != 0) {
        saveArtifact("first-save.chunk", a.data(), a.size());
        saveArtifact("re-save.chunk", b.data(), b.size());
    }
}

// Loads the chunk into an instance with no earlier state and returns what that instance saves, in
// the same form. `program` matters for preset chunks and is ignored for banks.
Bytes saveAfterLoad(const Bytes& chunk, bool preset, int program)
{
    EffectRig c(44100);
    // A preset chunk carries the current program alone, so the target program has to be selected
    // before the load.
    if (preset)
        c.plug().setProgram(program);
    applyChunk(c.plug(), chunk, preset);
    return chunkOf(c.plug(), preset);
}

// The re-save of a loaded chunk, gated: the save of the instance that loaded
// c1 is byte-identical to c1, and so is the save of a fresh instance that
// loaded that save.
void checkResave(const Bytes& c1, Plug& loaded, bool preset, const std::string& what)
{
    const Bytes c2 = chunkOf(loaded, preset);
    accountBytes(c1, c2, what + " (first save against the chunk loaded)");
    // This load starts from a fresh instance, so a value that survives merely because `loaded`
    // already held it cannot hide a loss here. The program is passed on so that a preset is loaded
    // and saved in the same slot.
    accountBytes(c2, saveAfterLoad(c2, preset, loaded.getProgram()), what + " (the save after it, in a fresh instance)");
}

TEST(NothingLost, BankRoundTripIntoFreshInstance)
{
    runGroup("N1 bank round trip", 600, [] {
        // One generator runs through the whole loop, so each state depends on the draws before it.
        // An added or removed draw changes every later state.
        Rng rng = rngFor("N1");
        const int states = stateCount(200, 5000);
        // The tolerance allows for values that pass through printed text; the byte comparison in
        // checkResave has no such allowance.
        const CompareScope scope{kTolerance, true, true, true, false};
        for (int n = 0; n < states; ++n) {
            EffectRig a(44100);
            buildRandomState(a.plug(), rng);
            // The snapshot comes before the save, so a save that altered the instance would show
            // up as a difference instead of becoming part of the expected state.
            const StateSnapshot before = snapshotOf(a.plug());
            const Bytes c1 = chunkOf(a.plug(), false);
            EXPECT_TRUE(chunkParses(c1));

            EffectRig b(44100);
            applyChunk(b.plug(), c1, false);
            int64_t fields = 0;
            std::string first;
            account(compareStates(before, snapshotOf(b.plug()), scope, &fields, &first), fields,
                    "state " + std::to_string(n), first);
            checkResave(c1, b.plug(), false, "state " + std::to_string(n));
            // HasFailure covers the field comparison, the parse check and both re-saves of this
            // state. Stopping here leaves the chunk of the first bad state as the artifact and
            // avoids a report for every state after it.
            if (::testing::Test::HasFailure()) {
                saveArtifact("n1-state.chunk", c1.data(), c1.size());
                return;
            }
        }
    });
}

TEST(NothingLost, RoundTripVariants)
{
    runGroup("N1 variants", 600, [] {
        Rng rng = rngFor("N1 variants");
        const CompareScope bank{kTolerance, true, true, true, false};
        // A preset holds less than a bank, so the flags that widen the bank comparison are off
        // here.
        const CompareScope preset{kTolerance, false, false, false, false};
        for (int n = 0; n < 10; ++n) {
            // Preset chunks: the current program only, into a fresh instance
            // on the same program.
            {
                EffectRig a(44100);
                buildRandomState(a.plug(), rng);
                const StateSnapshot before = snapshotOf(a.plug());
                const Bytes c1 = chunkOf(a.plug(), true);
                EffectRig b(44100);
                // `b` must be on the same program as `a` before the load, or the preset would land
                // in another slot and the snapshots would differ for that reason alone.
                b.plug().setProgram(a.plug().getProgram());
                applyChunk(b.plug(), c1, true);
                int64_t fields = 0;
                std::string first;
                account(compareStates(before, snapshotOf(b.plug()), preset, &fields, &first), fields,
                        "preset chunk", first);
                checkResave(c1, b.plug(), true, "preset chunk");
            }
            // Restored into the same instance after it was dirtied.
            {
                EffectRig a(44100);
                buildRandomState(a.plug(), rng);
                const StateSnapshot before = snapshotOf(a.plug());
                const Bytes c1 = chunkOf(a.plug(), false);
                // The second build draws fresh values after `before` and `c1` were taken. A field
                // that the load fails to write keeps its value from this second state and is then
                // reported.
                buildRandomState(a.plug(), rng);
                applyChunk(a.plug(), c1, false);
                int64_t fields = 0;
                std::string first;
                account(compareStates(before, snapshotOf(a.plug()), bank, &fields, &first), fields,
                        "restore into a dirtied instance", first);
                checkResave(c1, a.plug(), false, "restore into a dirtied instance");
            }
            // Saved while bypassed and saved by an instance never resumed.
            for (bool resumed : {true, false}) {
                EffectRig a(44100, resumed);
                buildRandomState(a.plug(), rng);
                // Bypass is set after the random build, which might otherwise overwrite it, and
                // before the snapshot and the save, so that both include it.
                if (resumed)
                    a.plug().setParameter(kBypass, 1.0f);
                const StateSnapshot before = snapshotOf(a.plug());
                const Bytes c1 = chunkOf(a.plug(), false);
                EffectRig b(44100);
                applyChunk(b.plug(), c1, false);
                int64_t fields = 0;
                std::string first;
                const std::string what = resumed ? "saved while bypassed" : "saved never resumed";
                account(compareStates(before, snapshotOf(b.plug()), bank, &fields, &first), fields, what, first);
                checkResave(c1, b.plug(), false, what);
            }
        }
        // Single-parameter restores: a preset saved, one parameter moved,
        // the preset restored; the parameter is back within the tolerance.
        EffectRig a(44100);
        buildRandomState(a.plug(), rng);
        int64_t fields = 0, differences = 0;
        std::string first;
        for (int i = 0; i < kPresetSequence; ++i) {
            const float saved = a.plug().getParameter(i);
            // The chunk is taken anew for each parameter, so it holds the state left by the
            // previous restore. Each pass therefore tests a single moved parameter.
            const Bytes c = chunkOf(a.plug(), true);
            a.plug().setParameter(i, randomValue(a.plug(), i, rng));
            applyChunk(a.plug(), c, true);
            ++fields;
            // The increment runs only when the tolerance is exceeded, and it yields 0 just once.
            // If parameters 3 and 7 both fail, `differences` ends at 2 and `first` describes
            // parameter 3.
            if (std::fabs(a.plug().getParameter(i) - saved) > kTolerance && differences++ == 0)
                first = "parameter " + std::to_string(i) + ": " + std::to_string(saved) + " restored as "
                    + std::to_string(a.plug().getParameter(i));
        }
        account(differences, fields, "single-parameter restores", first);
    });
}

// A bank as generated JSON (not written by the effect): loaded, saved (c2),
// loaded into a fresh instance and saved again (c3); c2 and c3 agree.
std::string generatedBank(Rng& rng)
{
    // The text is assembled by hand so that the loader meets a bank whose layout and digits are
    // not those of the effect's own printer.
    std::string t = "{\"presets\":[";
    for (int p = 0; p < kNumPrograms; ++p) {
        t += p ? ",{" : "{";
        t += "\"parameters\":{";
        for (int i = 0; i < kNumParams; ++i) {
            char number[64];
            // Nine significant digits carry more than the six decimals of a saved chunk, so the
            // first load can hold values that the next save rounds. snprintf follows the process
            // locale, so the text is valid JSON only while the decimal separator is a point. A
            // name too long for the 64 bytes would be cut and break the object.
            std::snprintf(number, sizeof number, "%s\"%s\":%.9g", i ? "," : "", parameterNameOf(i), rng.uniform());
            t += number;
        }
        t += "},\"gui_parameters\":{\"kGUISavedParams\":1,\"kGUILFOShape1\":" + std::to_string(rng.range(0, 7)) + "}";
        // The shape text goes between the quotes unescaped, so randomShapeText must not return
        // quotes or backslashes.
        for (int k = 0; k < 3; ++k)
            t += ",\"LFO" + std::to_string(k) + "\":\"" + randomShapeText(rng) + "\"";
        t += ",\"name\":\"gen " + std::to_string(rng.range(0, 99999)) + "\"}";
    }
    t += "],\"ab\":[";
    // The eight slots carry parameters and nothing else, unlike the presets above, which also have
    // GUI values, shapes and a name.
    for (int s = 0; s < 8; ++s) {
        t += s ? ",{\"parameters\":{" : "{\"parameters\":{";
        for (int i = 0; i < kNumParams; ++i) {
            char number[64];
            std::snprintf(number, sizeof number, "%s\"%s\":%.9g", i ? "," : "", parameterNameOf(i), rng.uniform());
            t += number;
        }
        t += "}}";
    }
    t += "],\"settings\":{\"currentPreset\":" + std::to_string(rng.range(0, 63)) + ",\"currentPage\":0}}";
    return t;
}

TEST(NothingLost, GeneratedJsonSettlesAfterOneLoad)
{
    runGroup("N1 generated JSON", 600, [] {
        Rng rng = rngFor("N1 generated");
        for (int n = 0; n < stateCount(30, 2500); ++n) {
            const std::string text = generatedBank(rng);
            Bytes plain(text.begin(), text.end());
            // The string's iterators leave out its terminator, so the zero is added by hand to end
            // the plain JSON text.
            plain.push_back(0);
            EffectRig a(44100);
            applyChunk(a.plug(), plain, false);
            // `c2` is the first text in the effect's own form and serves as the byte reference
            // from here on. The generated text is not compared with it, because spacing, digits
            // and key order may differ without any loss.
            const Bytes c2 = chunkOf(a.plug(), false);
            EffectRig b(44100);
            applyChunk(b.plug(), c2, false);
            int64_t fields = 0;
            std::string first;
            account(compareStates(snapshotOf(a.plug()), snapshotOf(b.plug()), {kTolerance, true, true, true, false}, &fields,
                                  &first),
                    fields, "generated bank " + std::to_string(n), first);
            checkResave(c2, b.plug(), false, "generated bank " + std::to_string(n));
            if (::testing::Test::HasFailure())
                return;
        }
    });
}

TEST(NothingLost, Determinism)
{
    runGroup("N2 determinism", 300, [] {
        for (int n = 0; n < 10; ++n) {
            // Two generators with the same name yield the same sequence, so both instances are
            // built from identical draws. A single shared generator would give them different
            // states. The number in the name varies the state from round to round.
            Rng ra = rngFor("N2 " + std::to_string(n)), rb = rngFor("N2 " + std::to_string(n));
            EffectRig a(44100), b(44100);
            buildRandomState(a.plug(), ra);
            buildRandomState(b.plug(), rb);
            const Bytes first = chunkOf(a.plug(), false);
            // Saving twice without a change in between shows that a save neither alters what it
            // writes nor includes anything that varies from call to call.
            accountBytes(first, chunkOf(a.plug(), false), "getChunk twice");
            accountBytes(first, chunkOf(b.plug(), false), "two instances in the same state");
            accountBytes(chunkOf(a.plug(), true), chunkOf(b.plug(), true), "preset of two instances");
        }
    });
}

TEST(NothingLost, DecimalCommaLocales)
{
    runGroup("N3 locales", 600, [] {
        struct Locale {
            int category;
            const char* name;
        };
        // LC_NUMERIC alone changes the decimal separator and leaves the other categories as they
        // were; the LC_ALL entries change every category.
        const Locale locales[] = {{LC_ALL, "de_DE.UTF-8"}, {LC_NUMERIC, "de_DE.UTF-8"}, {LC_ALL, "fr_FR.UTF-8"}};
        Rng rng = rngFor("N3");
        // States and their C-locale chunks.
        std::vector<Bytes> chunks;
        std::vector<StateSnapshot> snapshots;
        std::vector<std::string> shapeTexts;
        const int states = stateCount(50, 50);
        for (int n = 0; n < states; ++n) {
            EffectRig a(44100);
            // Each state has a generator of its own, so the locale loop can rebuild state n by
            // name without replaying the states before it.
            Rng state = rngFor("N3 state " + std::to_string(n));
            buildRandomState(a.plug(), state);
            // The references are taken before the first setlocale call below, so they hold decimal
            // points.
            chunks.push_back(chunkOf(a.plug(), false));
            snapshots.push_back(snapshotOf(a.plug()));
            LFOShape shape;
            shape.parse(a.plug().programGUIData[0].shapeTexts[0].c_str());
            shapeTexts.push_back(shape.toText());
        }
        for (const Locale& l : locales) {
            // setlocale returns null for a locale that is not installed and changes nothing. Such
            // a locale is skipped with a printed note, so a machine without it still passes.
            if (!std::setlocale(l.category, l.name)) {
                std::printf("N3: locale %s is not installed here; skipped\n", l.name);
                std::setlocale(LC_ALL, "C");
                continue;
            }
            // The name is copied into a string because a later setlocale call may overwrite the
            // buffer returned. Asking for LC_ALL also covers the LC_NUMERIC case, where the
            // categories differ.
            const std::string set = std::setlocale(LC_ALL, nullptr);
            for (int n = 0; n < states; ++n) {
                EffectRig a(44100);
                Rng state = rngFor("N3 state " + std::to_string(n));
                buildRandomState(a.plug(), state);
                // This tests the writing side. Under de_DE a plain "%f" prints 0.5 as "0,500000",
                // which is not a JSON number and would differ from the reference bytes.
                accountBytes(chunks[n], chunkOf(a.plug(), false), std::string("chunk under ") + l.name);
                EffectRig b(44100);
                // This tests the reading side. A locale-bound strtod under de_DE stops at the
                // point, so "0.5" would be read as 0 and the comparison would report it.
                applyChunk(b.plug(), chunks[n], false);
                int64_t fields = 0;
                std::string first;
                account(compareStates(snapshots[n], snapshotOf(b.plug()), {kTolerance, true, true, true, false},
                                      &fields, &first),
                        fields, std::string("C-locale chunk loaded under ") + l.name, first);
                // The shape text has its own parser and printer, so it is checked apart from the
                // chunk, against the text produced before the locale changed.
                LFOShape shape;
                shape.parse(snapshots[n].shapes[0][0].c_str());
                EXPECT_EQ(shape.toText(), shapeTexts[n]) << "shape text under " << l.name;
            }
            EXPECT_EQ(set, std::setlocale(LC_ALL, nullptr)) << "the effect changed the process locale";
            // Without this reset the LC_NUMERIC entry would start from the full de_DE locale left
            // by the entry before it. The checks above do not return on failure, so the reset is
            // reached after a mismatch too.
            std::setlocale(LC_ALL, "C");
        }
        (void)rng;
    });
}

// Partial and older chunks, each with what it must change and keep.
TEST(NothingLost, PartialAndOlderChunks)
{
    runGroup("N4 partial chunks", 300, [] {
        Rng rng = rngFor("N4");
        EffectRig source(44100);
        buildRandomState(source.plug(), rng);
        // Program 0 is selected before both the save and the snapshot, so `full` and `saved` agree
        // on the current program whatever the random build chose.
        source.plug().setProgram(0);
        std::string full;
        ASSERT_TRUE(chunkParses(chunkOf(source.plug(), false), &full));
        const StateSnapshot saved = snapshotOf(source.plug());

        // Adds the terminator, loads the text as a bank and requires that the instance can still
        // save a chunk that parses. This applies to every case below.
        auto load = [](const std::string& text, EffectRig& rig) {
            Bytes b(text.begin(), text.end());
            b.push_back(0);
            applyChunk(rig.plug(), b, false);
            EXPECT_TRUE(chunkParses(chunkOf(rig.plug(), false))) << "re-save does not parse";
        };
        // Shows once that the text parses, since the cases below parse their own copies of it
        // without a null check.
        JSONItem* tree = jsonParse(full.c_str());
        ASSERT_NE(tree, nullptr);
        // jsonPrint hands over an allocated string, which is freed here after copying; a null
        // result becomes an empty string. The tree stays with the caller.
        auto printed = [](JSONItem* t) {
            char* p = jsonPrint(t);
            std::string s = p ? p : "";
            std::free(p);
            return s;
        };
        int64_t fields = 0;
        std::string first;

        // A bank of 10 presets: programs 0..9 replaced, 10..63 as they were.
        {
            // Each case edits a copy of its own, so that a removal made for one case cannot affect
            // the next.
            JSONItem* copy = jsonParse(full.c_str());
            JSONItem* copyPresets = jsonGetObjectItem(copy, "presets");
            // Removing index 10 moves the next preset into that place, so the index stays fixed
            // while the array shrinks. With 64 presets the loop runs 54 times and leaves 0 to 9.
            while (jsonGetArraySize(copyPresets) > 10)
                jsonRemove(copyPresets, jsonGetArrayItem(copyPresets, 10));
            EffectRig rig(44100);
            // Taken before the load, as it is the expected content of the programs that the short
            // bank does not mention.
            const StateSnapshot fresh = snapshotOf(rig.plug());
            load(printed(copy), rig);
            const StateSnapshot got = snapshotOf(rig.plug());
            int64_t d = 0;
            for (int p = 0; p < kNumPrograms; ++p) {
                const StateSnapshot& want = p < 10 ? saved : fresh;
                ++fields;
                if (want.names[p] != got.names[p] && d++ == 0)
                    first = "10 presets: program " + std::to_string(p) + " name";
                for (int i = 0; i < kPresetSequence; ++i) {
                    ++fields;
                    if (std::fabs(want.programs[p][i] - got.programs[p][i]) > kTolerance && d++ == 0)
                        first = "10 presets: program " + std::to_string(p) + " value " + std::to_string(i);
                }
            }
            account(d, fields, "bank of 10 presets", first);
            jsonDelete(copy);
        }
        // No "ab": every slot takes the live values after the programs.
        {
            JSONItem* copy = jsonParse(full.c_str());
            jsonRemove(copy, jsonGetObjectItem(copy, "ab"));
            EffectRig rig(44100);
            load(printed(copy), rig);
            const StateSnapshot got = snapshotOf(rig.plug());
            int64_t d = 0;
            fields = 0;
            for (size_t s = 0; s < got.ab.size(); ++s)
                for (int i = 0; i < kPresetSequence; ++i) {
                    ++fields;
                    // Slot and live values come from the same instance with no text conversion
                    // between the two reads, so they must match exactly, without the tolerance.
                    if (got.ab[s][i] != got.live[i] && d++ == 0)
                        first = "no ab: slot " + std::to_string(s) + " value " + std::to_string(i);
                }
            account(d, fields, "bank without ab", first);
            jsonDelete(copy);
        }
        // No "settings", presets without shape keys, case-changed and extra
        // keys, plain form: the programs load as saved; shapes stay as they were.
        {
            std::string upper = full;
            // The quotes are part of the search text, so a longer key that merely starts with one
            // of these names is left alone.
            for (const char* key : {"\"presets\"", "\"parameters\"", "\"kFreq\"", "\"name\""}) {
                std::string k = key, u = key;
                // toupper is undefined for negative values, hence the cast to unsigned char.
                for (char& c : u)
                    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
                // The replacement has the same length as the key, so positions further on stay
                // valid, and the upper-case form no longer matches, so the search moves forward
                // until nothing is left.
                for (size_t at = upper.find(k); at != std::string::npos; at = upper.find(k, at + 1))
                    upper.replace(at, k.size(), u);
            }
            JSONItem* noSettings = jsonParse(full.c_str());
            jsonRemove(noSettings, jsonGetObjectItem(noSettings, "settings"));
            JSONItem* noShapes = jsonParse(full.c_str());
            JSONItem* presets = jsonGetObjectItem(noShapes, "presets");
            for (int p = 0; p < jsonGetArraySize(presets); ++p) {
                JSONItem* program = jsonGetArrayItem(presets, p);
                for (const char* k : {"LFO0", "LFO1", "LFO2"})
                    jsonRemove(program, jsonGetObjectItem(program, k));
                // The extra key goes in beside known ones, so the load has to pass over it and
                // still take the rest of the program.
                jsonAddItemToObject(program, "kUnknownKey", jsonCreateNumber(0.25));
            }
            const std::pair<std::string, std::string> cases[] = {
                {"keys in upper case", upper},
                {"no settings", printed(noSettings)},
                {"no shapes, extra keys", printed(noShapes)},
            };
            for (const auto& c : cases) {
                EffectRig rig(44100);
                const StateSnapshot fresh = snapshotOf(rig.plug());
                load(c.second, rig);
                StateSnapshot want = saved;
                // The label selects the expectation, so this text must stay identical to the one
                // in the table. Without shape keys in the bank, the shapes expected are those the
                // instance had before loading.
                if (c.first == "no shapes, extra keys")
                    want.shapes = fresh.shapes;
                fields = 0;
                account(compareStates(want, snapshotOf(rig.plug()), {kTolerance, true, false, false, false}, &fields,
                                      &first),
                        fields, c.first, first);
            }
            jsonDelete(noSettings);
            jsonDelete(noShapes);
        }
        // Over-long names are cut to 23 characters.
        {
            JSONItem* copy = jsonParse(full.c_str());
            JSONItem* program = jsonGetArrayItem(jsonGetObjectItem(copy, "presets"), 5);
            // The old name is removed first; adding a second one would leave the object with two
            // "name" keys.
            jsonRemove(program, jsonGetObjectItem(program, "name"));
            jsonAddItemToObject(program, "name", jsonCreateString(std::string(40, 'q').c_str()));
            EffectRig rig(44100);
            load(printed(copy), rig);
            // Counted by hand because this check does not go through account().
            ++figures().fieldsCompared;
            EXPECT_EQ(snapshotOf(rig.plug()).names[5], std::string(23, 'q'));
            jsonDelete(copy);
        }
        jsonDelete(tree);
    });
}

// The printer once picked the number's form from the unrounded value only,
// so a value within 5e-7 of an integer printed with "%f" as "1.000000", read
// back as 1 and then printed as "1"; a value just above 1e-6 printed as
// "0.000001", read back as a float just below 1e-6 and then printed with
// "%e". The re-save of a bank was then not byte-identical to the bank loaded;
// jsonPrintNumber now takes the form of the value its "%f" text reads back as.
TEST(NothingLost, ValueNearAFormatBoundaryReSavesIdentically)
{
    for (float v : {0.9999997f, 1.2e-6f}) {
        EffectRig a(44100);
        a.plug().setParameter(kOutMix_b, v);
        const Bytes c1 = chunkOf(a.plug(), false);
        EffectRig b(44100);
        applyChunk(b.plug(), c1, false);
        const Bytes c2 = chunkOf(b.plug(), false);
        EXPECT_EQ(byteDifferences(c1, c2), 0) << v;
        // The second comparison covers a form that would change only on the next load and save.
        // The program argument has no effect for a bank.
        EXPECT_EQ(byteDifferences(c2, saveAfterLoad(c2, false, 0)), 0) << v;
    }
}

// Non-finite values set directly never reach a saved bank.
TEST(NothingLost, NonFiniteValuesNeverReachTheBank)
{
    runGroup("N8 non-finite values", 120, [] {
        EffectRig a(44100);
        // Taken from the untouched instance, this is the reference for the byte comparison below,
        // which therefore requires that a rejected value leaves the old one in place. Replacing it
        // with 0 or 1 would fail wherever the old value was different.
        const Bytes before = chunkOf(a.plug(), false);
        for (float v : {std::nanf(""), INFINITY, -INFINITY})
            for (int i = 0; i < kNumParams; ++i)
                a.plug().setParameter(i, v);
        for (int i = 1000; i < 1008; ++i)
            a.plug().setParameter(i, std::nanf(""));
        const Bytes c1 = chunkOf(a.plug(), false);
        std::string text;
        ASSERT_TRUE(chunkParses(c1, &text));
        // The search covers the whole text, keys and names included, so a key or default program
        // name containing "nan" or "inf" in lower case would also fail here.
        EXPECT_EQ(text.find("nan"), std::string::npos);
        EXPECT_EQ(text.find("inf"), std::string::npos);
        accountBytes(before, c1, "bank after non-finite values");
        // A fresh instance loads the bank and must save the same bytes, which shows that the chunk
        // is still complete and readable after the rejected values.
        EffectRig b(44100);
        applyChunk(b.plug(), c1, false);
        accountBytes(c1, chunkOf(b.plug(), false), "round trip after non-finite values");
    });
}

}  // namespace
}  // namespace rel
