#pragma once
// A test rig around one effect: built through createEffectInstance with a fake
// host that answers time information, driven through the VST-style interface
// (setSampleRate, resume, setParameter, processReplacing, processEvents), with
// a transport that moves on by each processed block while it plays.

#include <memory>
#include <vector>

#include "effect/Plug.h"
#include "support/FakeHost.h"
#include "winhost.h"

class Rig {
public:
    explicit Rig(float sampleRate = 44100.0f) : sampleRate_(sampleRate) {
        // Settings in memory, and an idle timer that fires only when a test
        // lets time pass.
        static const bool isolated = (w32::useMemoryRegistry(), w32::useVirtualClock(), true);
        (void)isolated;
        effect_.reset(static_cast<Plug*>(createEffectInstance(&FakeHost::callback)));
        effect_->setSampleRate(sampleRate);
        effect_->resume();
    }

    Plug& plug() { return *effect_; }
    FakeHost& host() { return host_; }

    void setNormalized(int index, float value) { effect_->setParameter(index, value); }
    void setPlain(int index, float plain) { effect_->setParameter(index, effect_->toNormalized(index, plain)); }
    void setParameter(int index, float value) { effect_->setParameter(index, value); }

    /// A playing transport at `tempo`, 4/4, whose first block starts at `ppq`.
    void playAt(double tempo, double ppq) {
        setTime(tempo, ppq, kVstTempoValid | kVstPpqPosValid | kVstTimeSigValid | kVstTransportPlaying, 4, 4);
    }
    /// A stopped transport standing at `ppq`.
    void stoppedAt(double tempo, double ppq, int numerator = 4, int denominator = 4) {
        setTime(tempo, ppq, kVstTempoValid | kVstPpqPosValid | kVstTimeSigValid, numerator, denominator);
    }
    void setTime(double tempo, double ppq, int flags, int numerator, int denominator) {
        VstTimeInfo& t = host_.timeInfo;
        t = VstTimeInfo();
        t.tempo = tempo;
        t.ppqPos = ppq;
        t.flags = flags;
        t.timeSigNumerator = numerator;
        t.timeSigDenominator = denominator;
        t.sampleRate = sampleRate_;
        startPpq_ = ppq;
        elapsed_ = 0;
        host_.giveTime = true;
    }
    /// A host that answers no time information.
    void noTime() { host_.giveTime = false; }

    void processStereo(const float* l, const float* r, float* outL, float* outR, int frames,
                       const float* sideL = nullptr, const float* sideR = nullptr) {
        float* ins[4] = {const_cast<float*>(l), const_cast<float*>(r), const_cast<float*>(sideL),
                         const_cast<float*>(sideR)};
        float* outs[2] = {outL, outR};
        effect_->processReplacing(ins, outs, frames);
        advance(frames);
    }
    /// The mono layout: input 1 is the side chain, there is no second output.
    void processMono(const float* in, float* out, int frames, const float* side = nullptr) {
        float* ins[4] = {const_cast<float*>(in), const_cast<float*>(side), nullptr, nullptr};
        float* outs[2] = {out, nullptr};
        effect_->processReplacing(ins, outs, frames);
        advance(frames);
    }

    /// Lets `ms` milliseconds pass on the clock of the module's 10 ms idle timer.
    void pumpIdle(int ms) { w32::runTimers(static_cast<uint64_t>(ms)); }

    void noteOn(int note, int velocity) { midi(0x90, note, velocity); }
    void noteOff(int note) { midi(0x80, note, 0); }
    void pitchBend(int lsb, int msb) { midi(0xE0, lsb, msb); }
    void midi(int status, int data1, int data2) {
        VstMidiEvent event;
        event.midiData[0] = static_cast<unsigned char>(status);
        event.midiData[1] = static_cast<unsigned char>(data1);
        event.midiData[2] = static_cast<unsigned char>(data2);
        VstEvents events;
        events.numEvents = 1;
        events.events[0] = reinterpret_cast<VstEvent*>(&event);
        effect_->processEvents(&events);
    }

private:
    // The host's position is computed from the start and the samples played,
    // as a host does, not accumulated per block.
    void advance(int frames) {
        VstTimeInfo& t = host_.timeInfo;
        if (!(t.flags & kVstTransportPlaying) || frames <= 0 || t.tempo <= 0.0) return;
        elapsed_ += frames;
        t.samplePos = static_cast<double>(elapsed_);
        t.ppqPos = startPpq_ + static_cast<double>(elapsed_) / (sampleRate_ * 60.0 / t.tempo);
    }

    FakeHost host_;
    std::unique_ptr<Plug> effect_;
    float sampleRate_;
    double startPpq_ = 0.0;
    long long elapsed_ = 0;
};
