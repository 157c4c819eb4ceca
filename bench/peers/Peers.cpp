/*
 * Puts several pitch-shifting libraries and plug-ins behind the one Peer interface, so that they
 * can be run on the same stereo blocks. makePeers builds them and turns the shift into what each
 * takes, semitones or a frequency ratio. A process call feeds one block in and discards the
 * result: the two streaming libraries are drained until nothing is ready, while the LADSPA
 * plug-ins run block for block into fixed buffers. These buffers are sized at construction and
 * process does not grow them.
 */
#include "Peers.h"

#include <dlfcn.h>
#include <ladspa.h>
#include <rubberband/RubberBandStretcher.h>
#include <SoundTouch.h>

#include <cmath>
#include <cstdio>
#include <cstring>

namespace vlbench {
namespace {

// Frames per channel that the streaming peers' buffers hold; a block given to SoundTouchPeer must
// not exceed it, as process does not check.
constexpr int kMaxFrames = 4096;

class SoundTouchPeer : public Peer {
public:
    // Both buffers hold interleaved stereo, hence two floats per frame: 8192 for 4096 frames.
    SoundTouchPeer(double semitones, int rate, bool quick) : interleaved(2 * kMaxFrames), pulled(2 * kMaxFrames) {
        touch.setSampleRate(static_cast<unsigned>(rate));
        touch.setChannels(2);
        touch.setPitchSemiTones(semitones);
        touch.setSetting(SETTING_USE_QUICKSEEK, quick ? 1 : 0);
    }
    void process(const float* left, const float* right, int frames) override {
        for (int i = 0; i < frames; ++i) {
            interleaved[2 * i] = left[i];
            interleaved[2 * i + 1] = right[i];
        }
        touch.putSamples(interleaved.data(), static_cast<unsigned>(frames));
        // Output becomes ready in bursts, so a call may yield nothing or several batches. Draining
        // to zero keeps the library's queue from growing from block to block.
        while (touch.receiveSamples(pulled.data(), kMaxFrames) != 0) {
        }
    }

private:
    soundtouch::SoundTouch touch;
    std::vector<float> interleaved, pulled;
};

class RubberBandPeer : public Peer {
public:
    // The time ratio stays at 1.0 and only the pitch scale changes: 12 semitones give 2^(12/12) =
    // 2.0, 7 give about 1.498.
    RubberBandPeer(double semitones, int rate, bool finer)
        : stretcher(static_cast<size_t>(rate), 2,
                    RubberBand::RubberBandStretcher::OptionProcessRealTime |
                        (finer ? RubberBand::RubberBandStretcher::OptionEngineFiner
                               : RubberBand::RubberBandStretcher::OptionEngineFaster),
                    1.0, std::pow(2.0, semitones / 12.0)),
          out(2, std::vector<float>(kMaxFrames)) {}
    void process(const float* left, const float* right, int frames) override {
        const float* in[2] = {left, right};
        stretcher.process(in, static_cast<size_t>(frames), false);
        float* o[2] = {out[0].data(), out[1].data()};
        // The count is asked for again after each retrieve, which takes at most kMaxFrames: 5000
        // ready frames leave as 4096, then 904.
        for (int ready = stretcher.available(); ready > 0; ready = stretcher.available())
            stretcher.retrieve(o, static_cast<size_t>(ready < kMaxFrames ? ready : kMaxFrames));
    }

private:
    RubberBand::RubberBandStretcher stretcher;
    std::vector<std::vector<float>> out;
};

// A LADSPA plug-in from Debian's folder, one instance per channel, its control
// ports at their hinted defaults except the ones given.
class LadspaPeer : public Peer {
public:
    struct Control {
        const char* port;
        float value;
    };

    static std::unique_ptr<LadspaPeer> load(const char* file, int rate, int maxBlock, std::vector<Control> set) {
        void* library = dlopen(file, RTLD_NOW | RTLD_LOCAL);
        if (!library) {
            std::fprintf(stderr, "peer %s: %s\n", file, dlerror());
            return nullptr;
        }
        auto entry = reinterpret_cast<LADSPA_Descriptor_Function>(dlsym(library, "ladspa_descriptor"));
        // Only the library's first plug-in, index 0, is used.
        const LADSPA_Descriptor* d = entry ? entry(0) : nullptr;
        if (!d) {
            std::fprintf(stderr, "peer %s: no LADSPA descriptor\n", file);
            // No peer exists yet to own the library, so it is closed here.
            dlclose(library);
            return nullptr;
        }
        // The constructor is private, which rules out make_unique; from here the peer owns the
        // library handle.
        return std::unique_ptr<LadspaPeer>(new LadspaPeer(library, d, rate, maxBlock, set));
    }

    ~LadspaPeer() override {
        // Instances go before the library, because their code and the descriptor live in it.
        // deactivate is optional in LADSPA and may be null.
        for (LADSPA_Handle h : handles) {
            if (descriptor->deactivate) descriptor->deactivate(h);
            descriptor->cleanup(h);
        }
        dlclose(library);
    }

    void process(const float* left, const float* right, int frames) override {
        const float* in[2] = {left, right};
        for (int c = 0; c < 2; ++c) {
            // The ports were connected once to these buffers, so the block is copied in rather
            // than passed by pointer; frames must not exceed the maxBlock given at construction.
            std::memcpy(input[c].data(), in[c], sizeof(float) * static_cast<size_t>(frames));
            descriptor->run(handles[c], static_cast<unsigned long>(frames));
        }
    }

private:
    LadspaPeer(void* lib, const LADSPA_Descriptor* d, int rate, int maxBlock, const std::vector<Control>& set)
        : library(lib), descriptor(d), controls(d->PortCount, 0.0f) {
        // controls has a slot for every port, so port numbers index it directly; the slots of
        // audio ports go unused. An override must match the port name exactly.
        for (unsigned long p = 0; p < d->PortCount; ++p) {
            const LADSPA_PortRangeHint& h = d->PortRangeHints[p];
            controls[p] = defaultValue(h);
            for (const Control& c : set)
                if (std::strcmp(d->PortNames[p], c.port) == 0) controls[p] = c.value;
        }
        for (int c = 0; c < 2; ++c) {
            input[c].assign(static_cast<size_t>(maxBlock), 0.0f);
            output[c].assign(static_cast<size_t>(maxBlock), 0.0f);
            LADSPA_Handle h = d->instantiate(d, static_cast<unsigned long>(rate));
            for (unsigned long p = 0; p < d->PortCount; ++p) {
                const LADSPA_PortDescriptor pd = d->PortDescriptors[p];
                // The plug-in keeps these addresses, so controls, input and output must not be
                // resized afterwards.
                if (LADSPA_IS_PORT_AUDIO(pd))
                    d->connect_port(h, p, LADSPA_IS_PORT_INPUT(pd) ? input[c].data() : output[c].data());
                else
                    d->connect_port(h, p, &controls[p]);
            }
            if (d->activate) d->activate(h);
            handles.push_back(h);
        }
    }

    static float defaultValue(const LADSPA_PortRangeHint& h) {
        const LADSPA_PortRangeHintDescriptor d = h.HintDescriptor;
        const float lo = h.LowerBound, hi = h.UpperBound;
        // A logarithm needs a positive lower bound; otherwise the linear blend is used.
        const bool log = LADSPA_IS_HINT_LOGARITHMIC(d) && lo > 0.0f;
        // Blends the bounds by weight w: for 1 to 100 at 0.5, the logarithmic form gives 10 and
        // the linear one 50.5.
        auto between = [&](float w) {
            return log ? std::exp(std::log(lo) * (1.0f - w) + std::log(hi) * w) : lo * (1.0f - w) + hi * w;
        };
        if (LADSPA_IS_HINT_DEFAULT_MINIMUM(d)) return lo;
        if (LADSPA_IS_HINT_DEFAULT_LOW(d)) return between(0.25f);
        if (LADSPA_IS_HINT_DEFAULT_MIDDLE(d)) return between(0.5f);
        if (LADSPA_IS_HINT_DEFAULT_HIGH(d)) return between(0.75f);
        if (LADSPA_IS_HINT_DEFAULT_MAXIMUM(d)) return hi;
        if (LADSPA_IS_HINT_DEFAULT_0(d)) return 0.0f;
        if (LADSPA_IS_HINT_DEFAULT_1(d)) return 1.0f;
        if (LADSPA_IS_HINT_DEFAULT_100(d)) return 100.0f;
        if (LADSPA_IS_HINT_DEFAULT_440(d)) return 440.0f;
        return 0.0f;
    }

    void* library;
    const LADSPA_Descriptor* descriptor;
    std::vector<LADSPA_Data> controls;  // shared by both instances
    std::vector<LADSPA_Data> input[2], output[2];
    std::vector<LADSPA_Handle> handles;
};

}  // namespace

std::vector<std::string> peerNames() {
    return {"SoundTouch", "SoundTouch quick", "Rubber Band R2", "Rubber Band R3", "TAP pitch", "amPitchshift"};
}

// Names are taken by fixed index, so the order here must match peerNames. A plug-in that fails to
// load is skipped, which moves later entries up; go by the name, not the position.
std::vector<NamedPeer> makePeers(double semitones, int sampleRate, int maxBlock) {
    const std::vector<std::string> names = peerNames();
    std::vector<NamedPeer> peers;
    peers.push_back({names[0], std::make_unique<SoundTouchPeer>(semitones, sampleRate, false)});
    peers.push_back({names[1], std::make_unique<SoundTouchPeer>(semitones, sampleRate, true)});
    peers.push_back({names[2], std::make_unique<RubberBandPeer>(semitones, sampleRate, false)});
    peers.push_back({names[3], std::make_unique<RubberBandPeer>(semitones, sampleRate, true)});
    // TAP's shift is whole semitones within an octave either way.
    if (auto tap = LadspaPeer::load("/usr/lib/ladspa/tap_pitch.so", sampleRate, maxBlock,
                                    {{"Semitone Shift", static_cast<float>(semitones)},
                                     {"Rate Shift [%]", 0.0f},
                                     {"Dry Level [dB]", -90.0f},
                                     {"Wet Level [dB]", 0.0f}}))
        peers.push_back({names[4], std::move(tap)});
    // This port is given a frequency ratio, not semitones: 7 semitones become about 1.498.
    if (auto am = LadspaPeer::load("/usr/lib/ladspa/am_pitchshift_1433.so", sampleRate, maxBlock,
                                   {{"Pitch shift", static_cast<float>(std::pow(2.0, semitones / 12.0))}}))
        peers.push_back({names[5], std::move(am)});
    return peers;
}

}  // namespace vlbench
