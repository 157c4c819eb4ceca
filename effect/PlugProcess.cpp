// The block process: host samples in, both engines fed with their nine
// modulated destination signals, host samples out. Audio thread; all work is
// plain arithmetic on the preallocated double work buffers.
//
// Work buffers: 0, 1 left and right; 2..4 LFO 1..3; 5 envelope follower;
// 6..14 destinations 1..9 (wet/dry, pitch, delay, feedback, frequency, Q,
// gain, smoothing, output mix) of the engine being prepared.

#include <algorithm>
#include <cmath>
#include <cstring>

#include "effect/Plug.h"

namespace {

// What the block asks of the transport: time signature, bars, tempo and
// musical position.
constexpr VstInt32 kTimeInfoFilter = kVstTimeSigValid | kVstBarsValid | kVstTempoValid | kVstPpqPosValid;

enum WorkBuffer { kLeft = 0, kRight = 1, kLFO1 = 2, kEnvelope = 5, kDest1 = 6 };

// The parameters of each engine's destination bases, in destination order.
struct EngineParams {
    int wetDry, pitchShift, delay, delaySynch, delaySynchTime;
    int normalised[6];  // destinations 4..9
    int firstAmount;    // amount of source S on destination D at firstAmount + 9 (S-1) + (D-1)
    int pitchLock;
};

const EngineParams kEngineParams[2] = {
    {kWetDry, kPitchShift, kDelay, kDelaySynch, kDelaySynchTime,
     {kFeedback, kFreq, kQ, kGain, kFadeTime, kOutMix}, kMod11, kPitchLock},
    {kWetDry_b, kPitchShift_b, kDelay_b, kDelaySynch_b, kDelaySynchTime_b,
     {kFeedback_b, kFreq_b, kQ_b, kGain_b, kFadeTime_b, kOutMix_b}, kMod11_b, kPitchLock_b},
};

float clamp01(float v) { return v < 0.0f ? 0.0f : v > 1.0f ? 1.0f : v; }

// An input sample as the engines take it: a NaN or an infinity is silence.
// Once inside, one such sample would stay in the delay rings, filter states
// and period sums and make every later block of its channel non-finite.
template <typename Sample>
double engineInput(Sample v) {
    return std::isfinite(v) ? static_cast<double>(v) : 0.0;
}

}  // namespace

float modValueToNormalized(int index, float x) {
    if (index == 1) {  // pitch: inverse of the bipolar cube curve, 1.0 = +200 %
        const float v = clamp01(0.5f * x + 0.5f);
        const float l = 2.0f * v - 1.0f;
        const float s = l < 0.0f ? -1.0f : 1.0f;
        return 0.5f + 0.5f * s * std::cbrt(std::fabs(l));
    }
    if (index == 2) return std::cbrt(clamp01(x));  // delay: inverse cube, 1 s = 1000 ms
    return clamp01(x);
}

void Plug::buildDestinations(int engine, VstInt32 frames, double tempo) {
    const EngineParams& p = kEngineParams[engine];
    double base[9];
    base[0] = getParameterPlain(p.wetDry) * 0.01;
    base[1] = pitchBend / 8192.0 - 1.0 + getParameterPlain(p.pitchShift) * 0.005 + noteOffset / 24.0;
    if (getParameterPlain(p.delaySynch) != 0.0f)
        base[2] = tempoSyncSeconds(static_cast<int>(getParameterPlain(p.delaySynchTime)), static_cast<float>(tempo));
    else
        base[2] = getParameterPlain(p.delay) * 0.001;
    // Normalised values as stored may lie outside 0..1 (a loaded chunk keeps
    // them unclamped); the bases start inside it, as the plain ones do.
    for (int d = 0; d < 6; ++d) base[3 + d] = clamp01(getParameter(p.normalised[d]));

    const double* sources[4] = {workBuffers[kLFO1], workBuffers[kLFO1 + 1], workBuffers[kLFO1 + 2],
                                workBuffers[kEnvelope]};
    for (int d = 0; d < 9; ++d) {
        double* out = workBuffers[kDest1 + d];
        std::fill(out, out + frames, base[d]);
        for (int s = 0; s < 4; ++s) {
            // A zero amount adds nothing, so it is skipped.
            const double amount = getParameterPlain(p.firstAmount + 9 * s + d) * 0.01;
            if (amount == 0.0) continue;
            const double* src = sources[s];
            for (VstInt32 i = 0; i < frames; ++i) out[i] += amount * src[i];
        }
        // Clamped first: a single-precision cast of a value beyond its range
        // is undefined, and the knob shows 0..1 anyway.
        const double last = std::clamp(out[frames - 1], -1.0e30, 1.0e30);
        displayValues[6 + 9 * engine + d].f = modValueToNormalized(d, static_cast<float>(last));
    }

    if (getParameterPlain(p.pitchLock) != 0.0f) {
        double* pitch = workBuffers[kDest1 + 1];
        for (VstInt32 i = 0; i < frames; ++i) pitch[i] = std::floor(24.0 * pitch[i] + 0.5) / 24.0;
    }
}

template <typename Sample>
void Plug::runBlock(Sample** inputs, Sample** outputs, VstInt32 frames) {
    Sample* out0 = outputs ? outputs[0] : nullptr;
    Sample* out1 = outputs ? outputs[1] : nullptr;
    Sample* outs[2] = {out0, out1};

    // Inputs to outputs; an output without its input is silent.
    if (frames > 0) {
        for (int c = 0; c < 2; ++c) {
            Sample* in = inputs ? inputs[c] : nullptr;
            if (!outs[c]) continue;
            if (!in) std::fill(outs[c], outs[c] + frames, Sample(0));
            else if (in != outs[c]) std::memmove(outs[c], in, sizeof(Sample) * static_cast<size_t>(frames));
        }
    }
    // Bypass passes the input; an empty or negative block has nothing to
    // process and keeps the work buffers.
    if (bypassed || frames <= 0) return;

    // Work buffers, and the channels in double precision.
    allocateBuffers(frames);
    if (bufferCapacity < frames) return;  // no memory for a block this long
    double* left = workBuffers[kLeft];
    double* right = workBuffers[kRight];
    for (VstInt32 i = 0; i < frames; ++i) {
        left[i] = out0 ? engineInput(out0[i]) : 0.0;
        right[i] = out1 ? engineInput(out1[i]) : 0.0;
    }

    // Transport, LFOs, sequencer.
    const VstTimeInfo* time = getTimeInfo(kTimeInfoFilter);
    double tempo = 120.0;
    // The synced delay takes the tempo in single precision: a tempo that does
    // not fit one counts as no valid tempo, like a non-finite one.
    if (time && (time->flags & kVstTempoValid) && time->tempo != 0.0 && std::fabs(time->tempo) < 1.0e38)
        tempo = time->tempo;
    if (time) {
        bool generated[3];
        for (int k = 0; k < 3; ++k) generated[k] = generateLFO(k, time, workBuffers[kLFO1 + k], frames);
        // Each LFO that ran is smoothed; the three recursions run side by side.
        double* lfo[3] = {workBuffers[kLFO1], workBuffers[kLFO1 + 1], workBuffers[kLFO1 + 2]};
        if (generated[0] && generated[1] && generated[2]) {
            OnePoleSmoother::processThree(lfoSmoothers, lfo, frames);
        } else {
            for (int k = 0; k < 3; ++k)
                if (generated[k]) lfoSmoothers[k].process(lfo[k], frames);
        }
        runSequencer(time, frames);
    }

    // Envelope follower input by its source: 0 main and side chain, 1 side
    // chain only, 2 main only.
    const int source = static_cast<int>(getParameterPlain(kEnvSource));
    double* envelope = workBuffers[kEnvelope];
    std::fill(envelope, envelope + frames, 0.0);
    auto addInput = [&](int index) {
        const Sample* in = inputs ? inputs[index] : nullptr;
        if (!in) return;
        for (VstInt32 i = 0; i < frames; ++i) envelope[i] += engineInput(in[i]);
    };
    if (out1) {
        if (source != 1)
            for (VstInt32 i = 0; i < frames; ++i) envelope[i] += left[i] + right[i];
        if (source != 2) {
            addInput(2);
            addInput(3);
        }
    } else {
        if (source != 1)
            for (VstInt32 i = 0; i < frames; ++i) envelope[i] += left[i];
        if (source != 2) addInput(1);
    }
    followEnvelope(frames, envelope, this);
    historyWriteIndex = writeEnvelopeHistory(historyWriteIndex, envelope, envelopeHistory, frames);

    // Destinations, pitch lock, stereo routing.
    double* const* dest = workBuffers + kDest1;
    const ShifterControls controls = {dest[0], dest[1], dest[2], dest[3], dest[4],
                                      dest[5], dest[6], dest[7], dest[8]};
    auto runEngine = [&](Shifter& engine, double* channel0, double* channel1) {
        double* channels[2] = {channel0, channel1};
        engine.process(channels, frames, controls);
    };

    buildDestinations(0, frames, tempo);
    if (stereoMode != 0 && out1) {
        const bool midSide = stereoMode == 2;
        if (midSide) {
            for (VstInt32 i = 0; i < frames; ++i) {
                const double l = left[i];
                const double r = right[i];
                left[i] = l + r;
                right[i] = l - r;
            }
        }
        runEngine(engineA, left, nullptr);
        buildDestinations(1, frames, tempo);
        runEngine(engineB, right, nullptr);
        if (midSide) {
            for (VstInt32 i = 0; i < frames; ++i) {
                const double m = left[i];
                const double s = right[i];
                left[i] = 0.5 * m + 0.5 * s;
                right[i] = 0.5 * m - 0.5 * s;
            }
        }
    } else {
        runEngine(engineA, left, right);
    }

    // Back to the host's sample type.
    for (VstInt32 i = 0; i < frames; ++i) {
        if (out0) out0[i] = static_cast<Sample>(left[i]);
        if (out1) out1[i] = static_cast<Sample>(right[i]);
    }
}

void Plug::processBlock(float** inputs, float** outputs, VstInt32 frames, double) {
    runBlock(inputs, outputs, frames);
}

void Plug::processBlockDouble(double** inputs, double** outputs, VstInt32 frames, double) {
    runBlock(inputs, outputs, frames);
}
