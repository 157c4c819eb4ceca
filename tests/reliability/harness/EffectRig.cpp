/*
 * Plays the host for one effect instance: builds it, feeds it buffers laid out in a chosen way,
 * and turns a call of processReplacing into a timed, allocation-counted and checked outcome. A
 * caller sets the transport and fills the input channels first; render uses both and then moves
 * the transport on. Callbacks from the effect find their host through a thread-local pointer,
 * which the constructor, render and sendMidi aim at their own rig. Rendered seconds gather in the
 * rig and reach the shared figures when it is destroyed.
 */
#include "harness/EffectRig.h"

#include <cmath>
#include <cstring>
#include <new>
#include <stdexcept>

#include "harness/AllocCounter.h"
#include "harness/Harness.h"
#include "winhost.h"

namespace rel {
namespace {

thread_local RigHost* currentHost = nullptr;

VstIntPtr rigCallback(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float)
{
    RigHost* host = currentHost;
    if (!host)
        return 0;
    switch (opcode) {
    case audioMasterGetTime:
        ++host->timeRequests;
        // The effect gets the address of the rig's own struct, not a copy; 0 stands for a host
        // without time information.
        return host->giveTime ? reinterpret_cast<VstIntPtr>(&host->time) : 0;
    case audioMasterIOChanged:
        ++host->ioChanged;
        return 1;
    default:
        return 0;
    }
}

}  // namespace

const char* layoutName(Layout layout)
{
    switch (layout) {
    case Layout::Stereo: return "stereo";
    case Layout::StereoSideChain: return "stereo+side-chain";
    case Layout::Mono: return "mono+side-chain";
    case Layout::MonoNoSideChain: return "mono";
    case Layout::InPlace: return "in-place";
    case Layout::MainTwice: return "main-twice";
    case Layout::NullInputs: return "null-inputs";
    }
    return "?";
}

void isolateEffectServices()
{
    static const bool done = (w32::useMemoryRegistry(), w32::useVirtualClock(), true);
    (void)done;
}

EffectRig::EffectRig(double sampleRate, bool resume) : rate(sampleRate)
{
    isolateEffectServices();
    // Set before the effect is created, so that a callback made during creation already finds this
    // host.
    currentHost = &hostState;
    effect.reset(static_cast<Plug*>(createEffectInstance(&rigCallback)));
    if (!effect)
        throw std::runtime_error("effect could not be created");
    effect->setSampleRate(static_cast<float>(sampleRate));
    if (resume)
        effect->resume();
}

EffectRig::~EffectRig()
{
    effect.reset();
    // Cleared only if it is still ours: a newer rig on this thread keeps its host.
    if (currentHost == &hostState)
        currentHost = nullptr;
    figures().audioSeconds += renderedSeconds;
}

void EffectRig::setSampleRate(double sampleRate)
{
    rate = sampleRate;
    effect->setSampleRate(static_cast<float>(sampleRate));
    hostState.time.sampleRate = sampleRate;
}

void EffectRig::setTransport(double tempo, double ppq, bool playing, int numerator, int denominator)
{
    VstTimeInfo& t = hostState.time;
    // Starts from a blank struct, so samplePos returns to zero and the sample rate has to be
    // filled in again below.
    t = VstTimeInfo();
    t.tempo = tempo;
    t.ppqPos = ppq;
    t.sampleRate = rate;
    t.timeSigNumerator = numerator;
    t.timeSigDenominator = denominator;
    t.flags = kVstTempoValid | kVstPpqPosValid | kVstTimeSigValid | kVstBarsValid
        | (playing ? kVstTransportPlaying : 0);
    hostState.giveTime = true;
    startPpq = ppq;
    elapsedFrames = 0;
}

void EffectRig::prepareInputs(int frames)
{
    if (in.frames() != frames)
        in.resize(4, frames);
    else
        in.fill(0.0f);
}

RenderOutcome EffectRig::render(int frames, Layout layout, bool flushToZero)
{
    currentHost = &hostState;
    // Buffers and checks use the clamped n, while the effect is handed the raw `frames`, so zero
    // and negative counts reach it unchanged.
    const int n = frames > 0 ? frames : 0;
    // Larger buffers stay as they are and their first n frames are rendered; smaller ones are
    // replaced by silence, so inputs must be sized before they are filled.
    if (in.frames() < n)
        prepareInputs(n);
    if (out.frames() != in.frames())
        out.resize(2, in.frames());
    // The marker and the input snapshot are laid down before the counted scope opens, so their own
    // allocations stay out of the outcome.
    out.fillMarker();
    inCopy = in;

    float* ins[4] = {in.channel(0), in.channel(1), in.channel(2), in.channel(3)};
    float* outs[2] = {out.channel(0), out.channel(1)};
    int outputChannels = 2;
    bool outOfPlace = true;
    float** inputArray = ins;
    switch (layout) {
    case Layout::Stereo: ins[2] = ins[3] = nullptr; break;
    case Layout::StereoSideChain: break;
    case Layout::Mono:
        ins[2] = ins[3] = nullptr;
        outs[1] = nullptr;
        outputChannels = 1;
        break;
    case Layout::MonoNoSideChain:
        ins[1] = ins[2] = ins[3] = nullptr;
        outs[1] = nullptr;
        outputChannels = 1;
        break;
    case Layout::InPlace:
        // The host's buffers hold the input and receive the output.
        std::memcpy(out.channel(0), in.channel(0), sizeof(float) * static_cast<size_t>(n));
        std::memcpy(out.channel(1), in.channel(1), sizeof(float) * static_cast<size_t>(n));
        ins[0] = outs[0];
        ins[1] = outs[1];
        ins[2] = ins[3] = nullptr;
        outOfPlace = false;
        break;
    case Layout::MainTwice:
        ins[2] = ins[0];
        ins[3] = ins[1];
        break;
    case Layout::NullInputs: inputArray = nullptr; break;
    }

    RenderOutcome outcome;
    const int64_t allocsBefore = alloc::count();
    const double start = nowSeconds();
    {
        alloc::RenderScope scope;
        effect->processReplacing(inputArray, outs, frames);
    }
    outcome.seconds = nowSeconds() - start;
    outcome.allocations = alloc::count() - allocsBefore;
    outcome.overDeadline = outcome.seconds > renderDeadlineSeconds(n, rate);
    outcome.check = checkOutput(out, outputChannels, n, outOfPlace ? &inCopy : nullptr,
                                outOfPlace ? &in : nullptr, flushToZero);

    if (n > 0) {
        renderedSeconds += n / rate;
        VstTimeInfo& t = hostState.time;
        if (hostState.advanceWhenPlaying && hostState.giveTime && (t.flags & kVstTransportPlaying)
            && std::isfinite(t.tempo) && t.tempo > 0.0 && rate > 0.0) {
            elapsedFrames += n;
            t.samplePos = static_cast<double>(elapsedFrames);
            // Worked out from the start position rather than added up per block, so rounding
            // errors do not pile up. At 44100 Hz and 120 bpm a beat is 22050 frames, so 11025
            // elapsed frames add 0.5. The tempo check above keeps a NaN or infinite tempo out of
            // this division.
            t.ppqPos = startPpq + static_cast<double>(elapsedFrames) / (rate * 60.0 / t.tempo);
        }
    }
    return outcome;
}

std::string EffectRig::describe(const RenderOutcome& o, int frames, Layout layout) const
{
    std::string text = std::string("render of ") + std::to_string(frames) + " frames, " + layoutName(layout)
        + " at " + std::to_string(rate) + " Hz: ";
    if (o.overDeadline)
        text += "missed its deadline (" + std::to_string(o.seconds) + " s) ";
    if (!o.check.first.empty())
        text += o.check.first;
    return text;
}

void EffectRig::sendMidi(const std::vector<VstMidiEvent>& events)
{
    // VstEvents holds two pointers inline; a longer list is laid out in a
    // block big enough for all of them, as hosts do.
    std::vector<unsigned char> block(sizeof(VstEvents) + sizeof(VstEvent*) * events.size());
    VstEvents* list = new (block.data()) VstEvents();
    list->numEvents = static_cast<VstInt32>(events.size());
    // The list points into the caller's vector and lives in `block`, so both hold only for the
    // length of this call.
    for (size_t i = 0; i < events.size(); ++i)
        list->events[i] = reinterpret_cast<VstEvent*>(const_cast<VstMidiEvent*>(&events[i]));
    currentHost = &hostState;
    effect->processEvents(list);
}

float stepValue(Plug& plug, int index, int step)
{
    const int steps = plug.getParameterSteps(index);
    // Avoids dividing by zero below and treats such a parameter as a switch. With 5 steps, step 2
    // gives 2 / 4 = 0.5.
    if (steps <= 1)
        return step > 0 ? 1.0f : 0.0f;
    return static_cast<float>(step) / static_cast<float>(steps - 1);
}

}  // namespace rel
