// The effect driven directly through its VST-style interface, as a host's
// audio thread would: a small host callback that answers time information
// from a settable transport, host buffers with canaries, every render call
// timed against its deadline, counted for allocations and followed by the
// output check.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "aeffectx.h"
#include "effect/Plug.h"
#include "harness/OutputCheck.h"

namespace rel {

/// The host side of the effect: answers audioMasterGetTime while `giveTime`,
/// counts I/O changes. One host per thread is current (the newest).
struct RigHost {
    VstTimeInfo time{};
    bool giveTime = false;
    bool advanceWhenPlaying = true;
    int ioChanged = 0;
    int64_t timeRequests = 0;
};

/// How the host lays out one render call.
enum class Layout {
    Stereo,             ///< L, R in; side chain null
    StereoSideChain,    ///< L, R, side L, side R in
    Mono,               ///< one channel in and out; side chain in input 1
    MonoNoSideChain,    ///< mono with the side chain null
    InPlace,            ///< outputs are the input buffers
    MainTwice,          ///< the main pair given again as the side chain (offline path)
    NullInputs,         ///< no input array at all
};

const char* layoutName(Layout layout);

/// One render call's outcome.
struct RenderOutcome {
    CheckResult check;
    double seconds = 0.0;
    bool overDeadline = false;
    int64_t allocations = 0;
};

class EffectRig {
public:
    explicit EffectRig(double sampleRate = 44100.0, bool resume = true);
    ~EffectRig();
    EffectRig(const EffectRig&) = delete;
    EffectRig& operator=(const EffectRig&) = delete;

    Plug& plug() { return *effect; }
    RigHost& host() { return hostState; }
    double sampleRate() const { return rate; }
    void setSampleRate(double sampleRate);

    /// A playing (or stopped) transport with valid tempo, position and signature.
    void setTransport(double tempo, double ppq, bool playing, int numerator = 4, int denominator = 4);
    void noTime() { hostState.giveTime = false; }

    /// The input channels of the next render: fill them, then call render.
    Buffers& inputs() { return in; }
    /// Makes room for `frames` in every input channel (contents zeroed).
    void prepareInputs(int frames);

    /// Renders `frames` with the inputs as they stand. `flushToZero` says
    /// which floating-point mode the caller set (the gate of subnormals).
    RenderOutcome render(int frames, Layout layout, bool flushToZero);
    /// The outputs of the last render.
    const Buffers& outputs() const { return out; }

    /// A message for a failed render.
    std::string describe(const RenderOutcome& outcome, int frames, Layout layout) const;

    /// Seconds of audio rendered by this rig.
    double audioSeconds() const { return renderedSeconds; }

    void sendMidi(const std::vector<VstMidiEvent>& events);

private:
    RigHost hostState;
    std::unique_ptr<Plug> effect;
    double rate;
    Buffers in{4, 0};
    Buffers inCopy{4, 0};
    Buffers out{2, 0};
    double renderedSeconds = 0.0;
    int64_t elapsedFrames = 0;
    double startPpq = 0.0;
};

/// Sets the process-wide test state the effect needs: settings in memory,
/// the idle timer on a virtual clock. Safe to call more than once.
void isolateEffectServices();

/// Normalised value of parameter `index` at step `step` of its steps.
float stepValue(Plug& plug, int index, int step);

}  // namespace rel
