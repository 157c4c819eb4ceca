// Tempo-synced LFOs: the per-block generator, the random shape kinds and the
// note lengths of the tempo-synced delay.

#include <cmath>
#include <cstdint>

#include "dsp/LFOClock.h"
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

/// Samples whose table positions are found together before the table walk.
constexpr VstInt32 kClockChunk = 128;

}  // namespace

bool Plug::generateLFO(int k, const VstTimeInfo* time, double* out, VstInt32 frames) {
    static const int syncParams[3] = {kSync1, kSync2, kSync3};
    static const int tripParams[3] = {kTrip1, kTrip2, kTrip3};
    static const int swingParams[3] = {kSwing1, kSwing2, kSwing3};
    static const int phaseParams[3] = {kPhase1, kPhase2, kPhase3};

    if (!time || !(time->flags & kVstTempoValid) || time->tempo == 0.0) return false;

    const double fs = getSampleRate();
    const double samplesPerBeat = fs * 60.0 / time->tempo;
    // A tempo that gives less than one sample per beat, or a time signature
    // that gives a bar shorter than one sample (a zero numerator or
    // denominator among them), counts as no valid tempo.
    if (!std::isfinite(samplesPerBeat) || samplesPerBeat < 1.0) return false;
    const double beatSamples = std::trunc(samplesPerBeat);  // S

    double barRatio = 1.0;
    if (time->flags & kVstTimeSigValid) {
        if (time->timeSigDenominator == 0) return false;
        barRatio = static_cast<double>(time->timeSigNumerator) / time->timeSigDenominator;
    }
    const double barSamples = std::trunc(4.0 * beatSamples * barRatio);  // C
    if (!(barSamples >= 1.0)) return false;

    double rate = std::pow(2.0, getParameterPlain(syncParams[k]) - 4.0) * kLFOTableSize / barSamples;
    const int trip = static_cast<int>(getParameterPlain(tripParams[k]));
    if (trip == 2) rate *= 1.5;
    else if (trip == 1) rate *= 2.0 / 3.0;

    double position = time->ppqPos * samplesPerBeat;  // J
    if (!std::isfinite(position)) position = 0.0;
    const int phaseOffset = static_cast<int>(2048.0 * getParameterPlain(phaseParams[k]) / 360.0);  // H
    const double swing = getParameterPlain(swingParams[k]) * 0.01;
    const double firstBeat = (5.0 + swing) / (5.0 - swing);  // I
    const bool playing = (time->flags & kVstTransportPlaying) != 0;
    // The kind is a stored GUI value: anything outside the int range (a
    // hostile chunk) names no kind rather than overflowing the conversion.
    const float kindValue = programGUIData[getProgram()].guiValues[4 + k];
    const int kind = std::fabs(kindValue) < 1e6f ? static_cast<int>(kindValue) : -1;
    const bool randomKind = kind == kShapeKindRandom || kind == kShapeKindRandomStepped;

    // The table positions depend on the transport alone, so a chunk of them
    // is found at once; the walk through the table follows, in order, since
    // a random shape draws a new table each time the walk wraps.
    const LFOClock clock = {beatSamples, firstBeat, rate, phaseOffset};
    const float* table = lfoTables[k];
    int last = displayValues[3 + k].i;
    double swung = 0.0;  // P of the last sample
    int32_t indices[kClockChunk];
    for (VstInt32 start = 0; start < frames; start += kClockChunk) {
        const VstInt32 count = frames - start < kClockChunk ? frames - start : kClockChunk;
        swung = lfoClockIndices(clock, position, playing, count, indices);
        for (VstInt32 n = 0; n < count; ++n) {
            const int index = indices[n];
            if (index < last && randomKind) {
                randomizeLFOShape(k, kind == kShapeKindRandomStepped);
                lfoShapes[k].tableDirty = false;
                lfoShapes[k].render(kLFOTableSize, lfoTables[k], 0.04f);
                shapesChanged = true;
            }
            last = index;
            out[start + n] = table[index];
        }
    }

    displayValues[3 + k].i = last;
    if (frames > 0) {
        // Whole cycles; the editor shows the fraction. Far out positions are
        // reduced by whole cycles so that the value stays a float.
        double cycles = (rate * swung + phaseOffset) / kLFOTableSize;
        if (!std::isfinite(cycles)) cycles = 0.0;
        else if (std::fabs(cycles) >= 16777216.0) cycles = std::fmod(cycles, 16777216.0);
        displayValues[k].f = static_cast<float>(cycles);
    }
    return true;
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
