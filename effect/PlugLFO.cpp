// Tempo-synced LFOs: the per-block generator, the random shape kinds and the
// note lengths of the tempo-synced delay.

#include <cmath>
#include <cstdint>

#include "dsp/Random.h"
#include "effect/Plug.h"
#include "effect/TextFormat.h"

const NoteLengthRow noteLengthTable[14] = {
    {2, false, false},  {2, false, true},  {4, true, false},  {4, false, false}, {4, false, true},
    {8, true, false},   {8, false, false}, {8, false, true},  {16, true, false}, {16, false, false},
    {16, false, true},  {32, true, false}, {32, false, false}, {32, false, true},
};

double tempoSyncSeconds(int index, float beatsPerMinute) {
    // The delay-time parameter reaches 14, one past the table: it takes the
    // last (shortest) note length.
    if (index < 0) index = 0;
    if (index > 13) index = 13;
    const NoteLengthRow& row = noteLengthTable[index];
    double seconds = 240.0 / (row.note * static_cast<double>(beatsPerMinute));
    if (row.dotted) seconds *= 1.5;
    if (row.triplet) seconds *= 2.0 / 3.0;
    return seconds;
}

namespace {

constexpr int kShapeKindRandom = 6;         // "C Random"
constexpr int kShapeKindRandomStepped = 7;  // "C Rnd S"

/// Low eleven bits of trunc(x) + offset, as two's-complement arithmetic on the
/// integer gives them (negative values wrap); 64-bit, and exact for any finite
/// x (an integer-valued double reduces exactly modulo 2048); 0 + offset for a
/// non-finite x.
inline int wrappedIndex(double x, int offset) {
    int64_t whole;
    if (std::fabs(x) < 4.0e18) {
        whole = static_cast<int64_t>(x);
    } else {
        if (!std::isfinite(x)) return offset & 2047;
        whole = static_cast<int64_t>(std::fmod(std::trunc(x), 2048.0));
    }
    return static_cast<int>((whole + offset) & 2047);
}

/// fmod(x, 2) with the sign of x: exact as x - 2 trunc(x / 2) for |x| < 2^53.
inline double remainderOfTwo(double x) { return x - 2.0 * std::trunc(x * 0.5); }

}  // namespace

void Plug::generateLFO(int k, const VstTimeInfo* time, double* out, VstInt32 frames) {
    static const int syncParams[3] = {kSync1, kSync2, kSync3};
    static const int tripParams[3] = {kTrip1, kTrip2, kTrip3};
    static const int swingParams[3] = {kSwing1, kSwing2, kSwing3};
    static const int phaseParams[3] = {kPhase1, kPhase2, kPhase3};

    if (!time || !(time->flags & kVstTempoValid) || time->tempo == 0.0) return;

    const double fs = getSampleRate();
    const double samplesPerBeat = fs * 60.0 / time->tempo;
    // A tempo that gives less than one sample per beat, or a time signature
    // that gives a bar shorter than one sample (a zero numerator or
    // denominator among them), counts as no valid tempo.
    if (!std::isfinite(samplesPerBeat) || samplesPerBeat < 1.0) return;
    const double beatSamples = std::trunc(samplesPerBeat);  // S

    double barRatio = 1.0;
    if (time->flags & kVstTimeSigValid) {
        if (time->timeSigDenominator == 0) return;
        barRatio = static_cast<double>(time->timeSigNumerator) / time->timeSigDenominator;
    }
    const double barSamples = std::trunc(4.0 * beatSamples * barRatio);  // C
    if (!(barSamples >= 1.0)) return;

    double rate = std::pow(2.0, getParameterPlain(syncParams[k]) - 4.0) * kLFOTableSize / barSamples;
    const int trip = static_cast<int>(getParameterPlain(tripParams[k]));
    if (trip == 2) rate *= 1.5;
    else if (trip == 1) rate *= 2.0 / 3.0;

    double position = time->ppqPos * samplesPerBeat;  // J
    if (!std::isfinite(position)) position = 0.0;
    const int phaseOffset = static_cast<int>(2048.0 * getParameterPlain(phaseParams[k]) / 360.0);  // H
    const double swing = getParameterPlain(swingParams[k]) * 0.01;
    const double firstBeat = (5.0 + swing) / (5.0 - swing);  // I
    const bool unswung = firstBeat == 1.0;
    const bool playing = (time->flags & kVstTransportPlaying) != 0;
    // The kind is a stored GUI value: anything outside the int range (a
    // hostile chunk) names no kind rather than overflowing the conversion.
    const float kindValue = programGUIData[getProgram()].guiValues[4 + k];
    const int kind = std::fabs(kindValue) < 1e6f ? static_cast<int>(kindValue) : -1;
    const bool randomKind = kind == kShapeKindRandom || kind == kShapeKindRandomStepped;

    const float* table = lfoTables[k];
    int last = displayValues[3 + k].i;
    double swung = 0.0;  // P of the last sample

    for (VstInt32 i = 0; i < frames; ++i) {
        const double beats = position / beatSamples;
        const double inPair = remainderOfTwo(beats);
        // Without swing both beats of a pair last one beat: the divisions by
        // 1 change nothing and are left out.
        const double w = unswung ? inPair
                         : inPair < firstBeat ? inPair / firstBeat
                                              : 1.0 + (inPair - firstBeat) / (2.0 - firstBeat);
        swung = (beats - inPair + w) * beatSamples;
        const int index = wrappedIndex(swung * rate, phaseOffset);
        if (index < last && randomKind) {
            randomizeLFOShape(k, kind == kShapeKindRandomStepped);
            lfoShapes[k].tableDirty = false;
            lfoShapes[k].render(kLFOTableSize, lfoTables[k], 0.04f);
            shapesChanged = true;
        }
        if (playing) position += 1.0;
        last = index;
        out[i] = table[index];
    }
    // The smoothing needs nothing from the table walk but its values.
    lfoSmoothers[k].process(out, frames);

    displayValues[3 + k].i = last;
    if (frames > 0) {
        // Whole cycles; the editor shows the fraction. Far out positions are
        // reduced by whole cycles so that the value stays a float.
        double cycles = (rate * swung + phaseOffset) / kLFOTableSize;
        if (!std::isfinite(cycles)) cycles = 0.0;
        else if (std::fabs(cycles) >= 16777216.0) cycles = std::fmod(cycles, 16777216.0);
        displayValues[k].f = static_cast<float>(cycles);
    }
}

void Plug::randomizeLFOShape(int k, bool stepped) {
    if (k < 0 || k >= 3) return;
    using vl_effect::appendFixed;
    using vl_effect::appendText;
    auto draw = [] { return static_cast<float>(randomUniform()); };

    // 17 segments of eight "%f" numbers (at most 8 characters each) and commas.
    char text[17 * 8 * 10 + 16];
    std::size_t pos = 0;
    auto number = [&](float v, bool first) {
        if (!first) pos = appendText(text, sizeof text, pos, ",");
        pos = appendFixed(text, sizeof text, pos, v, 6);
    };
    text[0] = '\0';

    const float d = draw();
    if (stepped) {
        const float values[8] = {0.0f, d, 1.0f, d, 0.0f, d, 1.0f, d};
        for (int n = 0; n < 8; ++n) number(values[n], n == 0);
    } else {
        float x0 = 0.0f;
        float y0 = d;
        float x1 = 0.0f;
        int segment = 0;
        do {
            ++segment;
            x1 = x0 + draw();
            const float y1 = draw();
            if (x1 > 1.0f || segment == 17) x1 = 1.0f;
            const float width = x1 - x0;
            const float h1x = x0 + draw() * width;
            const float h1y = draw();
            const float h2x = x0 + draw() * width;
            const float h2y = draw();
            const float values[8] = {x0, y0, x1, y1, h1x, h1y, h2x, h2y};
            for (int n = 0; n < 8; ++n) number(values[n], segment == 1 && n == 0);
            x0 = x1;
            y0 = y1;
        } while (x1 < 1.0f);
    }
    lfoShapes[k].parse(text);
}
