// The effect's whole stored state as plain data, compared field by field;
// chunk helpers; random states built through the effect's interface.
#pragma once

#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "framework/JSON.h"
#include "framework/PlugBaseJSON.h"
#include "GroupSupport.h"

namespace rel {

using Bytes = std::vector<unsigned char>;

/// The chunk bytes of the effect (a copy: the effect owns its block).
inline Bytes chunkOf(Plug& plug, bool preset)
{
    void* data = nullptr;
    const VstInt32 n = plug.getChunk(&data, preset);
    const unsigned char* p = static_cast<const unsigned char*>(data);
    return n > 0 && p ? Bytes(p, p + n) : Bytes();
}

/// Applies bytes as a chunk (a copy: the effect must read only `size` bytes).
inline void applyChunk(Plug& plug, const Bytes& bytes, bool preset)
{
    std::vector<unsigned char> copy(bytes);
    plug.setChunk(copy.empty() ? nullptr : copy.data(), static_cast<VstInt32>(copy.size()), preset);
}

/// Whether the bytes unpack and parse: as a JSON object (what a save must
/// be), or with `anyRoot` as any JSON value (what a reader applies).
inline bool chunkParses(const Bytes& bytes, std::string* text = nullptr, bool anyRoot = false)
{
    if (bytes.empty())
        return false;
    // A heap copy of exactly the chunk's bytes (the reader may read no more).
    char* copy = static_cast<char*>(std::malloc(bytes.size()));
    if (!copy)
        return false;
    std::memcpy(copy, bytes.data(), bytes.size());
    char* data = copy;
    bool made = false;
    bool ok = false;
    if (unpackChunk(&data, static_cast<VstInt32>(bytes.size()), &made)) {
        JSONItem* tree = jsonParse(data);
        ok = tree && (anyRoot || tree->type == kJSONObject);
        if (text)
            *text = data;
        jsonDelete(tree);
        if (made)
            std::free(data);
    }
    std::free(copy);
    return ok;
}

/// Everything a bank chunk carries, and the live values.
struct StateSnapshot {
    std::vector<std::string> names;
    std::vector<std::array<float, kNumParams>> programs;
    std::vector<std::array<float, 8>> gui;
    std::vector<std::array<std::string, 3>> shapes;
    std::vector<std::array<float, kNumParams>> ab;
    std::array<float, kNumParams> live{};
    int current = 0;
    /// The current program travels in the editor's state: without an editor
    /// a bank does not say which program was current, so the current program
    /// and the live values are compared only when both effects have one.
    bool hasEditor = false;
};

inline StateSnapshot snapshotOf(Plug& plug)
{
    StateSnapshot s;
    for (int p = 0; p < kNumPrograms; ++p) {
        s.names.emplace_back(plug.programs[p].name, strnlen(plug.programs[p].name, sizeof plug.programs[p].name));
        std::array<float, kNumParams> v;
        std::memcpy(v.data(), plug.programs[p].values, sizeof(float) * kNumParams);
        s.programs.push_back(v);
        std::array<float, 8> g;
        std::memcpy(g.data(), plug.programGUIData[p].guiValues, sizeof g);
        s.gui.push_back(g);
        s.shapes.push_back({plug.programGUIData[p].shapeTexts[0], plug.programGUIData[p].shapeTexts[1],
                            plug.programGUIData[p].shapeTexts[2]});
    }
    for (const ProgramSlot& slot : plug.abSlots) {
        std::array<float, kNumParams> v;
        std::memcpy(v.data(), slot.values, sizeof(float) * kNumParams);
        s.ab.push_back(v);
    }
    for (int i = 0; i < kNumParams; ++i)
        s.live[static_cast<size_t>(i)] = plug.getParameter(i);
    s.current = plug.getProgram();
    s.hasEditor = plug.plugEditor() != nullptr;
    return s;
}

/// What a comparison covers.
struct CompareScope {
    float tolerance = 0.0f;      ///< per value
    bool programs = true;        ///< all 64 programs (else the current one only)
    bool abSlots = true;
    bool live = true;
    bool sequencer = false;      ///< parameters 131..134 too (no chunk restores them)
};

/// Compares field by field; answers the number of differing fields, adds
/// the fields compared to *fields and describes the first difference.
inline int64_t compareStates(const StateSnapshot& a, const StateSnapshot& b, const CompareScope& scope,
                             int64_t* fields, std::string* first)
{
    int64_t differences = 0;
    auto note = [&](bool same, const std::string& what) {
        ++*fields;
        if (!same && differences++ == 0 && first)
            *first = what;
    };
    auto close = [&](float x, float y) { return x == y || std::fabs(x - y) <= scope.tolerance; };
    const int count = scope.sequencer ? kNumParams : kPresetSequence;
    for (int p = 0; p < kNumPrograms; ++p) {
        if (!scope.programs && p != a.current)
            continue;
        const std::string at = "program " + std::to_string(p);
        note(a.names[p] == b.names[p], at + " name '" + a.names[p] + "' vs '" + b.names[p] + "'");
        for (int i = 0; i < count; ++i)
            note(close(a.programs[p][i], b.programs[p][i]), at + " value " + std::to_string(i) + ": "
                                                           + std::to_string(a.programs[p][i]) + " vs "
                                                           + std::to_string(b.programs[p][i]));
        for (int n = 0; n < 8; ++n)
            note(close(a.gui[p][n], b.gui[p][n]), at + " editor value " + std::to_string(n));
        for (int k = 0; k < 3; ++k)
            note(a.shapes[p][k] == b.shapes[p][k], at + " shape " + std::to_string(k));
    }
    if (scope.abSlots)
        for (size_t s = 0; s < a.ab.size() && s < b.ab.size(); ++s)
            for (int i = 0; i < kNumParams; ++i)
                note(close(a.ab[s][i], b.ab[s][i]), "A/B slot " + std::to_string(s) + " value " + std::to_string(i));
    if (scope.live && a.hasEditor && b.hasEditor) {
        note(a.current == b.current, "current program " + std::to_string(a.current) + " vs " + std::to_string(b.current));
        for (int i = 0; i < count; ++i)
            note(close(a.live[i], b.live[i]), "live value " + std::to_string(i));
    }
    return differences;
}

/// A program name of 0..23 characters with spaces, quotes, backslashes and
/// bytes above 127.
inline std::string randomName(Rng& rng)
{
    static const char pool[] = "abcXYZ 019 \"\\/{}[]:,\t";
    const int length = rng.range(0, 23);
    std::string name;
    for (int k = 0; k < length; ++k) {
        if (rng.chance(0.15))
            name += static_cast<char>(rng.range(128, 255));
        else
            name += pool[rng.range(0, static_cast<int>(sizeof pool) - 2)];
    }
    return name;
}

/// A shape text of 1..34 segments as the shape model prints it.
inline std::string randomShapeText(Rng& rng)
{
    const int segments = rng.range(1, 34);
    std::string text;
    for (int k = 0; k < segments; ++k) {
        const double x0 = static_cast<double>(k) / segments, x1 = static_cast<double>(k + 1) / segments;
        const double v[8] = {x0, rng.uniform(), x1, rng.uniform(), x0 + rng.uniform() * (x1 - x0),
                             rng.uniform(), x0 + rng.uniform() * (x1 - x0), rng.uniform()};
        for (int i = 0; i < 8; ++i) {
            // Written in the C locale's form whatever the process locale.
            char number[32];
            const std::to_chars_result r =
                std::to_chars(number, number + sizeof number, v[i], std::chars_format::fixed, 6);
            if (!text.empty())
                text += ',';
            text.append(number, r.ptr);
        }
    }
    LFOShape shape;
    shape.parse(text.c_str());
    return shape.toText();
}

inline float randomValue(Plug& plug, int i, Rng& rng)
{
    const int steps = plug.getParameterSteps(i);
    if (steps == 0)
        return static_cast<float>(rng.uniform());
    return stepValue(plug, i, rng.range(0, steps > 1 ? steps - 1 : 1));
}

/// A random state built through the effect's interface: every A/B slot and
/// program with its own values, names, editor values and shapes.
inline void buildRandomState(Plug& plug, Rng& rng)
{
    for (int s = 1; s < 8; ++s) {
        plug.recallABSlot(s);
        for (int i = 0; i < kPresetSequence; ++i)
            plug.setParameter(i, randomValue(plug, i, rng));
    }
    plug.recallABSlot(0);
    for (int p = 0; p < kNumPrograms; ++p) {
        plug.setProgram(p);
        for (int i = 0; i < kPresetSequence; ++i)
            plug.setParameter(i, randomValue(plug, i, rng));
        const std::string name = randomName(rng);
        plug.setProgramNameIndexed(name.c_str(), p);
        ProgramGUIData& gui = plug.programGUIData[p];
        for (float& g : gui.guiValues)
            g = static_cast<float>(rng.range(0, 7));
        for (std::string& shape : gui.shapeTexts)
            shape = randomShapeText(rng);
    }
    plug.setProgram(rng.range(0, kNumPrograms - 1));
}

/// Unlinks `item` from its container and frees it.
inline void jsonRemove(JSONItem* container, JSONItem* item)
{
    if (!container || !item)
        return;
    if (item->prev)
        item->prev->next = item->next;
    else
        container->child = item->next;
    if (item->next)
        item->next->prev = item->prev;
    item->next = item->prev = nullptr;
    jsonDelete(item);
}

inline int64_t byteDifferences(const Bytes& a, const Bytes& b)
{
    int64_t d = a.size() > b.size() ? static_cast<int64_t>(a.size() - b.size()) : static_cast<int64_t>(b.size() - a.size());
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
        d += a[i] != b[i];
    return d;
}

}  // namespace rel
