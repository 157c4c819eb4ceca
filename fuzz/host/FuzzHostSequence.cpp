// Up to 64 host calls chosen by the input, through the module's entry points,
// on an instance of either type at a rate the input picks: renders of any
// length (0 included) with the output check, control changes to any 32-bit
// value, bypass, chunk saves (which must parse) and restores of a save made
// earlier, MIDI, side chain, latency, control resets, idle, transport moves
// (tempo, meter, position, play, loop) and a new instance.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "FuzzSupport.h"

namespace {

fuzz::ModuleRig* rig = nullptr;  // never destroyed (see FuzzHostRecord.cpp)

enum class Call : uint8_t {
    Render, Control, Bypass, Save, Restore, Midi, SideChain, Latency, Reset, Idle,
    Tempo, Meter, Position, Play, Loop, Remake, kMaxValue = Remake
};

using simhost::Transport;

// A new instance of the type and at the rate the input picks.
std::unique_ptr<simhost::Instance> make(FuzzedDataProvider& in)
{
    const int32_t rates[] = {1000, 8000, 22050, 44100, 48000, 96000, 192000, 768000};
    const int32_t rate = rates[in.ConsumeIntegralInRange<size_t>(0, 7)];
    const OSType type = in.ConsumeBool() ? simhost::fourCC("RTST") : simhost::fourCC("RTMN");
    return rig->module().instantiate(type, rate);
}

// One host call.
void step(FuzzedDataProvider& in, std::unique_ptr<simhost::Instance>& instance, std::vector<unsigned char>& saved)
{
    switch (in.ConsumeEnum<Call>()) {
    case Call::Render: rig->renderChecked(*instance, 1, in.ConsumeIntegralInRange<int>(0, 4096)); break;
    case Call::Control: {
        const int32_t control = in.ConsumeIntegralInRange<int32_t>(1, instance->controlCount());
        instance->setValue(control, in.ConsumeIntegral<int32_t>());
        break;
    }
    case Call::Bypass: instance->setBypass(in.ConsumeBool()); break;
    case Call::Save: {
        std::vector<unsigned char> record = instance->getChunk(fuzz::kPluginChunk);
        fuzz::require(fuzz::chunkParses(fuzz::recordPayload(record)), "a saved plug-in chunk does not parse");
        if (in.ConsumeBool())
            saved = std::move(record);
        break;
    }
    case Call::Restore: instance->setChunk(fuzz::kPluginChunk, saved); break;
    case Call::Midi: {
        const uint8_t status = in.ConsumeIntegral<uint8_t>();
        const uint8_t first = in.ConsumeIntegral<uint8_t>();
        const uint8_t second = in.ConsumeIntegral<uint8_t>();
        instance->sendMIDI(status, first, second, in.ConsumeIntegral<int32_t>());
        break;
    }
    case Call::SideChain: instance->setSideChain(in.ConsumeBool(), in.ConsumeIntegral<int32_t>()); break;
    case Call::Latency: instance->delaySamples(); break;
    case Call::Reset: instance->resetControlState(); break;
    case Call::Idle: instance->idle(); break;
    case Call::Tempo: Transport::setTempo(in.ConsumeFloatingPoint<double>()); break;
    case Call::Meter: {
        const int32_t numerator = in.ConsumeIntegral<int32_t>();
        Transport::setTimeSignature(numerator, in.ConsumeIntegral<int32_t>());
        break;
    }
    case Call::Position: Transport::setPosition(in.ConsumeIntegral<int64_t>()); break;
    case Call::Play: Transport::setPlaying(in.ConsumeBool()); break;
    case Call::Loop: {
        const bool active = in.ConsumeBool();
        const int64_t start = in.ConsumeIntegral<int64_t>();
        Transport::setLoop(active, start, in.ConsumeIntegral<int64_t>());
        break;
    }
    case Call::Remake: instance = make(in); break;
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    rig = new fuzz::ModuleRig();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider in(data, size);
    Transport::reset(48000);
    std::unique_ptr<simhost::Instance> instance = make(in);
    std::vector<unsigned char> saved = instance->getChunk(fuzz::kPluginChunk);
    for (int call = 0; call < 64 && in.remaining_bytes() > 0; ++call) {
        try {
            step(in, instance, saved);
        } catch (const simhost::HostError&) {
            // A call the host library refuses is an answer, not a fault.
        }
    }
    fuzz::require(fuzz::chunkParses(fuzz::recordPayload(instance->getChunk(fuzz::kPluginChunk))),
                  "the last save does not parse");
    return 0;
}
