// Plug::updateDSP: the parameters turned into the settings of the block process
// and of the two engines. Runs on whichever thread changed a parameter; every
// call recomputes everything (the flag is not used) and costs a few arithmetic
// operations and setter calls, plus a table render for a shape that changed.

#include <algorithm>
#include <cmath>

#include "effect/Plug.h"

const int modeFlagTable[10] = {
    4,   // "Sync Fwd New": sync
    6,   // "Sync Rev New": sync, reverse
    5,   // "Sync Fwd Old": sync, old
    7,   // "Sync Rev Old": sync, reverse, old
    0,   // "Async Fwd"
    2,   // "Async Rev": reverse
    8,   // "Async Fwd Geo": geo
    10,  // "Async Rev Geo": geo, reverse
    20,  // "SemiSynch Fwd": semi, sync
    22,  // "SemiSynch Rev": semi, sync, reverse
};

// EQ types: 1 high-pass, 4 notch, 6 low-pass, 7 band-pass.
const FilterTypeRow filterTypeTable[9] = {
    {6, 2}, {6, 4}, {6, 8},  // 12, 24, 48 dB low-pass
    {1, 2}, {1, 4}, {1, 8},  // 12, 24, 48 dB high-pass
    {7, 2}, {7, 4},          // 12, 24 dB band-pass
    {4, 2},                  // 12 dB notch
};

namespace {

/// Truncated plain value limited to 0..count-1, for indexing a table.
int tableIndex(float plain, int count) {
    const int i = static_cast<int>(plain);
    return std::clamp(i, 0, count - 1);
}

}  // namespace

void Plug::renderDirtyTables() {
    for (int k = 0; k < 3; ++k) {
        if (lfoShapes[k].tableDirty) {
            lfoShapes[k].tableDirty = false;
            lfoShapes[k].render(kLFOTableSize, lfoTables[k], 0.04f);
        }
    }
}

void Plug::updateDSP(bool) {
    const double fs = getSampleRate();
    auto plain = [this](int index) { return getParameterPlain(index); };

    bypassed = plain(kBypass) != 0.0f;

    static const int smoothParams[3] = {kSmooth1, kSmooth2, kSmooth3};
    for (int k = 0; k < 3; ++k) lfoSmoothers[k].setTime(fs, plain(smoothParams[k]));
    renderDirtyTables();

    envelopeFollower.design(fs, {plain(kEnvLPF), plain(kEnvAttack), plain(kEnvRelease), plain(kEnvThresh),
                                 plain(kEnvScale)});

    stereoMode = static_cast<int>(plain(kStereoMode));

    // The character amounts are normalised values, which a loaded chunk
    // stores unclamped (1e20, -1e20...): the engines get them within 0..1,
    // as the plain values of every other parameter already are.
    const double aliasing = std::clamp(getParameter(kAliasing), 0.0f, 1.0f);
    const double distortion = std::clamp(getParameter(kDistortion), 0.0f, 1.0f);
    const double smoothingRatio = plain(kDelaySmooth) / fs;
    engineA.setCharacter(aliasing, distortion, smoothingRatio);
    engineB.setCharacter(aliasing, distortion, smoothingRatio);

    const FilterTypeRow& filterA = filterTypeTable[tableIndex(plain(kFiltType), 9)];
    const FilterTypeRow& filterB = filterTypeTable[tableIndex(plain(kFiltType_b), 9)];
    engineA.setFilter(filterA.type, filterA.order);
    engineB.setFilter(filterB.type, filterB.order);

    engineA.setDelayMode(tableIndex(plain(kDelayMode), 3));
    engineB.setDelayMode(tableIndex(plain(kDelayMode_b), 3));

    auto setModes = [](Shifter& engine, int flags) {
        engine.setModeFlags((flags & 1) != 0, (flags & 2) != 0, (flags & 4) != 0, (flags & 8) != 0,
                            (flags & 16) != 0);
    };
    setModes(engineA, modeFlagTable[tableIndex(plain(kMode), 10)]);
    setModes(engineB, modeFlagTable[tableIndex(plain(kMode_b), 10)]);

    const int topology = static_cast<int>(plain(kTopology));
    const int fxMixPoint = static_cast<int>(plain(kFXMixPoint));
    const int gainPoint = static_cast<int>(plain(kGainPoint));
    engineA.setTopology(topology, fxMixPoint, gainPoint);
    engineB.setTopology(topology, fxMixPoint, gainPoint);
}
