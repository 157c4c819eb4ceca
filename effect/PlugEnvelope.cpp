// Envelope follower, envelope history and preset sequencer: the pieces of the
// block process that keep state across blocks. Audio thread.

#include <cmath>
#include <cstring>

#include "dsp/Random.h"
#include "effect/Plug.h"

void followEnvelope(VstInt32 frames, double* buffer, Plug* effect) {
    effect->envelopeFollower.process(buffer, frames);
}

int writeEnvelopeHistory(int writeIndex, const double* buffer, float* history, VstInt32 frames) {
    int i = writeIndex;
    VstInt32 remaining = frames;
    // Keeps samples 0, 8, 16 and so on of the block; a tail under eight frames is dropped, so 100
    // frames store 12 values.
    while (remaining >= 8) {
        int count = remaining / 8;
        // Stops the run at the ring's end; the next pass continues at 0. From 8190, 12 values go
        // in as 2, then 10.
        if (i + count > Plug::kHistorySize) count = Plug::kHistorySize - i;
        for (int j = 0; j < count; ++j) history[i + j] = buffer ? static_cast<float>(buffer[8 * j]) : 0.0f;
        if (buffer) buffer += 8 * count;
        remaining -= 8 * count;
        i = (i + count) % Plug::kHistorySize;
    }
    return i;
}

void Plug::runSequencer(const VstTimeInfo* time, VstInt32 frames) {
    if (getParameterPlain(kPresetSequence) == 0.0f) return;
    if (!(time->flags & kVstTempoValid) || !(time->flags & kVstPpqPosValid)) return;

    const double tempo = time->tempo == 0.0 ? 120.0 : time->tempo;
    const double samplesPerBeat = getSampleRate() * 60.0 / tempo;
    // In quarter-note beats: rate 4 gives 4 beats, rate 6 gives 1.
    double stepBeats = std::pow(2.0, 6.0 - getParameterPlain(kSequenceRate));
    const float dot = getParameterPlain(kSequenceRateDot);
    if (dot == 1.0f) stepBeats *= 1.5;
    else if (dot == 2.0f) stepBeats *= 2.0 / 3.0;

    // The position within the step drops only when the block crosses a boundary: with 4-beat
    // steps, 3.99 to 4.01 gives 3.99 > 0.01.
    const double start = std::fmod(time->ppqPos, stepBeats);
    const double end = std::fmod(time->ppqPos + frames / samplesPerBeat, stepBeats);
    if (!(start > end)) return;

    // Programs up to the first empty one ("-") take part.
    int usable = 0;
    while (usable < kNumPrograms && std::strcmp(programs[usable].name, "-") != 0) ++usable;
    if (usable == 0) return;  // nothing to step to

    // The modulo also brings a current program beyond the usable ones back into range.
    int next;
    if (getParameterPlain(kSequenceRandom) != 0.0f)
        next = static_cast<int>(std::floor(randomUniform() * (usable - 1) + 0.5)) % usable;
    else
        next = (getProgram() + 1) % usable;
    // Loads parameters 0..130 only, so the sequencer's own settings survive the change.
    setProgram(next);
}
