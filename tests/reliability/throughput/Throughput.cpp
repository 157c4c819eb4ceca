// The effect's worst-case render for the throughput figure: both engines
// (stereo mode L+R), the costliest shift mode, 48 dB filters, every
// modulation amount in use, tempo-synced LFOs and the preset sequencer, at
// 48 kHz in blocks of 64 and at 192 kHz in blocks of 32. Prints samples
// rendered and the wall-clock real-time factor; scripts/reliability.sh runs it
// under callgrind, counting instructions inside vl_throughput_render only.
//
// Usage: reliability_throughput [seconds of audio per case, default 2] [mode 0..9]
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "effect/Plug.h"
#include "winhost.h"

namespace {

VstTimeInfo timeInfo;

VstIntPtr hostCallback(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float)
{
    return opcode == audioMasterGetTime ? reinterpret_cast<VstIntPtr>(&timeInfo) : 0;
}

void worstCase(Plug& plug, int mode)
{
    plug.setParameter(kStereoMode, 0.5f);  // L+R: both engines
    for (int p : {kMode, kMode_b})
        plug.setParameter(p, static_cast<float>(mode) / 9.0f);
    for (int p : {kFiltType, kFiltType_b})
        plug.setParameter(p, 2.0f / 8.0f);  // 48 dB low-pass: eighth order
    for (int p : {kPitchShift, kPitchShift_b})
        plug.setParameter(p, 0.7f);
    for (int p : {kDelay, kDelay_b})
        plug.setParameter(p, 0.5f);
    for (int s = 0; s < 4; ++s)
        for (int d = 0; d < 9; ++d) {
            plug.setParameter(kMod11 + 9 * s + d, 0.55f);
            plug.setParameter(kMod11_b + 9 * s + d, 0.45f);
        }
    for (int k = 0; k < 8; ++k)
        plug.setProgramNameIndexed("step", k);
    plug.setParameter(kPresetSequence, 1.0f);
}

// Instructions are counted inside this function only.
__attribute__((noinline)) void vl_throughput_render(Plug& plug, std::vector<float*>& ins, std::vector<float*>& outs,
                                                    int block, long long blocks, double rate)
{
    for (long long k = 0; k < blocks; ++k) {
        plug.processReplacing(ins.data(), outs.data(), block);
        timeInfo.ppqPos += block / (rate * 60.0 / timeInfo.tempo);
        timeInfo.samplePos += block;
    }
}

}  // namespace

int main(int argc, char** argv)
{
    const double seconds = argc > 1 ? std::atof(argv[1]) : 2.0;
    const int mode = argc > 2 ? std::atoi(argv[2]) : 1;  // the costliest by wall clock here
    w32::useMemoryRegistry();
    w32::useVirtualClock();
    struct Case {
        double rate;
        int block;
    };
    long long totalSamples = 0;
    for (const Case c : {Case{48000, 64}, Case{192000, 32}}) {
        timeInfo = VstTimeInfo();
        timeInfo.tempo = 120.0;
        timeInfo.sampleRate = c.rate;
        timeInfo.timeSigNumerator = 4;
        timeInfo.timeSigDenominator = 4;
        timeInfo.flags = kVstTempoValid | kVstPpqPosValid | kVstTimeSigValid | kVstBarsValid | kVstTransportPlaying;
        std::unique_ptr<Plug> plug(static_cast<Plug*>(createEffectInstance(&hostCallback)));
        plug->setSampleRate(static_cast<float>(c.rate));
        plug->resume();
        worstCase(*plug, mode);
        std::vector<std::vector<float>> buffers(6, std::vector<float>(static_cast<size_t>(c.block)));
        uint32_t x = 12345;
        for (auto& b : buffers)
            for (float& v : b) {
                x = x * 1664525u + 1013904223u;
                v = static_cast<float>(x >> 8) / 16777216.0f - 0.5f;
            }
        std::vector<float*> ins = {buffers[0].data(), buffers[1].data(), buffers[2].data(), buffers[3].data()};
        std::vector<float*> outs = {buffers[4].data(), buffers[5].data()};
        const long long blocks = static_cast<long long>(seconds * c.rate / c.block);
        const auto start = std::chrono::steady_clock::now();
        vl_throughput_render(*plug, ins, outs, c.block, blocks, c.rate);
        const double spent = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        totalSamples += blocks * c.block;
        std::printf("throughput %g Hz / %d: %.1f x real time (wall clock)\n", c.rate, c.block,
                    spent > 0 ? blocks * c.block / c.rate / spent : 0.0);
    }
    std::printf("samples %lld\n", totalSamples);
    return 0;
}
