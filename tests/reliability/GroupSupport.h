// Pieces shared by the test groups: cells that count towards "faults
// survived", signals from the run's seed, and parameter settings.
#pragma once

#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/stat.h>

#include <cctype>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "harness/EffectRig.h"
#include "harness/Harness.h"

namespace rel {

/// Gates the cells of one group and reports the first failures in full (the
/// rest only by count, so that a broken build does not flood the log). Only
/// the cells of the hostile-condition groups (named F1..F11) count towards
/// "faults survived"; the other groups' cells gate their group alone.
class CellTally {
public:
    explicit CellTally(std::string group, int reportLimit = 10)
        : name(std::move(group)), limit(reportLimit),
          faultCells(name.size() > 1 && name[0] == 'F' && std::isdigit(static_cast<unsigned char>(name[1])))
    {
    }
    ~CellTally()
    {
        if (failures > limit)
            ADD_FAILURE() << name << ": " << failures << " failing cells in all (first " << limit << " shown)";
    }
    /// One cell: passes when ok.
    bool cell(bool ok, const std::string& what)
    {
        if (faultCells)
            ++figures().cellsRun;
        if (ok) {
            if (faultCells)
                ++figures().cellsPassed;
            return true;
        }
        if (++failures <= limit)
            ADD_FAILURE() << name << ": " << what << "\n  replay: " << replayCommand();
        return false;
    }
    int failed() const { return failures; }

private:
    std::string name;
    int limit;
    bool faultCells;
    int failures = 0;
};

/// Fills the first `channels` inputs with noise of `amplitude`.
inline void fillNoise(Buffers& in, int channels, int frames, Rng& rng, float amplitude = 0.5f)
{
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < frames; ++i)
            in.channel(c)[i] = rng.noise(amplitude);
}

/// Renders `seconds` of noise in blocks of `block` (at least `minBlocks`,
/// at most `maxCalls` calls); answers the first failing outcome's text, or
/// empty when every call passed the output check and its deadline.
inline std::string renderNoise(EffectRig& rig, double seconds, int block, Layout layout, bool ftz, Rng& rng,
                               int minBlocks = 10, int maxCalls = 20000, float* peak = nullptr,
                               LevelWatch* watch = nullptr)
{
    const int frames = block > 0 ? block : 0;
    int calls = block > 0 ? static_cast<int>(std::ceil(seconds * rig.sampleRate() / block)) : 10;
    if (calls < minBlocks)
        calls = minBlocks;
    if (calls > maxCalls)
        calls = maxCalls;
    rig.prepareInputs(frames);
    for (int k = 0; k < calls; ++k) {
        fillNoise(rig.inputs(), 4, frames, rng);
        const RenderOutcome o = rig.render(block, layout, ftz);
        if (peak && o.check.peak > *peak)
            *peak = o.check.peak;
        if (watch)
            watch->observe(o.check);
        const bool ok = watch ? o.check.okIgnoringLevel() : o.check.ok();
        if (!ok || o.overDeadline)
            return rig.describe(o, block, layout) + " (call " + std::to_string(k) + ")";
    }
    return {};
}

/// The level watch for random settings, whose level is reported and not
/// gated (see LevelWatch); null for the others.
inline LevelWatch* randomSettingsWatch(bool randomSettings, LevelWatch& watch)
{
    return randomSettings ? &watch : nullptr;
}

/// Sets every parameter of the effect to a random value: continuous ones
/// uniform, stepped ones on a random step. `skip` keeps parameters as they
/// are (for example the preset sequencer).
inline void randomizeParameters(Plug& plug, Rng& rng, const std::vector<int>& skip = {})
{
    for (int i = 0; i < kNumParams; ++i) {
        bool skipped = false;
        for (int s : skip)
            skipped = skipped || s == i;
        if (skipped)
            continue;
        const int steps = plug.getParameterSteps(i);
        if (steps == 0)
            plug.setParameter(i, static_cast<float>(rng.uniform()));
        else
            plug.setParameter(i, stepValue(plug, i, rng.range(0, steps > 1 ? steps - 1 : 1)));
    }
}

/// The settings of the longest delay with high feedback on both engines.
inline void longestDelayHighFeedback(Plug& plug)
{
    for (int p : {kDelay, kDelay_b})
        plug.setParameter(p, 1.0f);
    for (int p : {kFeedback, kFeedback_b})
        plug.setParameter(p, plug.toNormalized(p, 95.0f));
}

/// A home folder of the child's own (VIBROLUNE_HOME), removed when the
/// child's group ends.
inline std::string freshHome(const std::string& name)
{
    char pattern[] = "/tmp/vl-reliability-XXXXXX";
    const char* dir = mkdtemp(pattern);
    const std::string made = dir ? dir : "";
    if (!made.empty())
        atGroupEnd([made] {
            std::error_code ignored;
            std::filesystem::remove_all(made, ignored);
        });
    const std::string home = (dir ? made : std::string("/tmp")) + "/" + name;
    mkdir(home.c_str(), 0755);
    setenv("VIBROLUNE_HOME", home.c_str(), 1);
    return home;
}

inline std::string installFolder(const std::string& home)
{
    std::string path = home + "/drive_c";
    mkdir(path.c_str(), 0755);
    for (const char* part : {"/Program Files", "/Tarnwick", "/Vibrolune"}) {
        path += part;
        mkdir(path.c_str(), 0755);
    }
    return path;
}

inline std::string rateText(double rate)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g Hz", rate);
    return text;
}

}  // namespace rel
