// Bypass and latency, and calls a host makes before it prepared the effect:
// bypassed output is the input bit for bit (float and double paths); a bypass
// toggled every block stays clean; with no wet share the impulse comes out
// exactly the reported latency late at every rate; the latency follows the
// bypass within one idle tick, announced once; the host's own bypass copies
// the input without the effect; bypass survives a save and a load. Renders of
// an effect never given a rate, of 0 frames and of null buffers.
#include "HostSupport.h"

#include "framework/SystemServices.h"
#include "winhost.h"

#include <climits>
#include <cstring>

namespace rel {
namespace {

constexpr int kBlock = 512;

bool sameBits(const float* a, const float* b, int n) { return std::memcmp(a, b, sizeof(float) * static_cast<size_t>(n)) == 0; }

TEST(FaultsBypass, BypassPassesTheInputBitForBit)
{
    runGroup("F10 bypass passes the input", 300, [] {
        CellTally tally("F10 bypass passes the input");
        Rng rng = rngFor("F10 bypass");
        FpuMode mode(true);
        // Float path, 10 s: the input as it came, NaN payloads and all.
        {
            EffectRig rig(44100);
            Rng settings = rngFor("F10 settings");
            randomizeParameters(rig.plug(), settings, {kPresetSequence, kBypass});
            rig.plug().setBypass(true);
            rig.prepareInputs(kBlock);
            std::string failure;
            const int blocks = static_cast<int>(10.0 * 44100 / kBlock);
            for (int k = 0; k < blocks && failure.empty(); ++k) {
                fillNoise(rig.inputs(), 4, kBlock, rng);
                rig.inputs().channel(0)[k % kBlock] = std::nanf("");
                const RenderOutcome o = rig.render(kBlock, Layout::StereoSideChain, true);
                for (int c = 0; c < 2 && failure.empty(); ++c)
                    if (!sameBits(rig.outputs().channel(c), rig.inputs().channel(c), kBlock))
                        failure = "float output differs from the input at block " + std::to_string(k);
                if (failure.empty() && (o.check.unwritten || o.check.canariesBroken || o.check.inputsChanged))
                    failure = rig.describe(o, kBlock, Layout::StereoSideChain);
            }
            tally.cell(failure.empty(), "float path: " + failure);
        }
        // Double path, 10 s.
        {
            EffectRig rig(44100);
            rig.plug().setBypass(true);
            std::vector<std::vector<double>> in(4, std::vector<double>(kBlock)), out(2, std::vector<double>(kBlock));
            double* ins[4] = {in[0].data(), in[1].data(), in[2].data(), in[3].data()};
            double* outs[2] = {out[0].data(), out[1].data()};
            std::string failure;
            for (int k = 0; k < static_cast<int>(10.0 * 44100 / kBlock) && failure.empty(); ++k) {
                for (auto& channel : in)
                    for (double& v : channel)
                        v = rng.noise(0.5f) + 1e-12 * rng.uniform();  // beyond float precision
                rig.plug().processDoubleReplacing(ins, outs, kBlock);
                for (int c = 0; c < 2 && failure.empty(); ++c)
                    if (std::memcmp(in[c].data(), out[c].data(), sizeof(double) * kBlock) != 0)
                        failure = "double output differs from the input at block " + std::to_string(k);
            }
            tally.cell(failure.empty(), "double path: " + failure);
        }
        // Bypass toggled every block for 1,000 blocks.
        {
            EffectRig rig(44100);
            std::string failure;
            for (int k = 0; k < 1000 && failure.empty(); ++k) {
                rig.plug().setBypass(k % 2 == 0);
                failure = renderNoise(rig, 0.0, 256, Layout::StereoSideChain, true, rng, 1, 1);
            }
            tally.cell(failure.empty(), "toggled every block: " + failure);
        }
        // Saved and loaded, the effect is still bypassed.
        {
            EffectRig a(44100), b(44100);
            a.plug().setBypass(true);
            applyChunk(b.plug(), chunkOf(a.plug(), false), false);
            tally.cell(b.plug().getParameter(kBypass) == 1.0f, "bypass lost by a save and a load");
        }
    });
}

// With the wet share at 0 the output is the dry path: the input, the
// reported latency (288 samples) late, at every rate.
TEST(FaultsBypass, ImpulseComesOutTheReportedLatencyLate)
{
    runGroup("F10 latency", 300, [] {
        CellTally tally("F10 latency");
        FpuMode mode(true);
        for (double rate : {8000.0, 22050.0, 32000.0, 44100.0, 48000.0, 88200.0, 96000.0, 176400.0, 192000.0, 384000.0,
                            1234.5678}) {
            EffectRig rig(rate);
            rig.plug().setParameter(kWetDry, 0.0f);
            rig.plug().setParameter(kWetDry_b, 0.0f);
            w32::runTimers(kIdleTimerPeriodMs);
            const int reported = rig.plug().getAeffect()->initialDelay;
            int arrived = -1;
            for (int k = 0; k < 4 && arrived < 0; ++k) {
                rig.prepareInputs(kBlock);
                if (k == 0)
                    for (int c = 0; c < 4; ++c)
                        rig.inputs().channel(c)[0] = 1.0f;
                rig.render(kBlock, Layout::StereoSideChain, true);
                for (int i = 0; i < kBlock && arrived < 0; ++i)
                    if (std::fabs(rig.outputs().channel(0)[i]) > 0.5f)
                        arrived = k * kBlock + i;
            }
            tally.cell(reported == Plug::kLatencySamples && arrived == reported,
                       rateText(rate) + ": the impulse arrives after " + std::to_string(arrived) + " samples, "
                           + std::to_string(reported) + " reported");
        }
    });
}

// After each bypass change the reported latency follows (0 or 288) within
// one idle tick, and the host is told exactly once.
TEST(FaultsBypass, LatencyFollowsTheBypassWithinOneTick)
{
    runGroup("F10 latency follows the bypass", 300, [] {
        CellTally tally("F10 latency follows the bypass");
        Rng rng = rngFor("F10 follows");
        FpuMode mode(true);
        EffectRig rig(48000);
        w32::runTimers(kIdleTimerPeriodMs);
        for (int k = 0; k < 20; ++k) {
            const bool bypass = k % 2 == 0;
            rig.plug().setBypass(bypass);
            renderNoise(rig, 0.0, kBlock, Layout::StereoSideChain, true, rng, 1, 1);
            const int before = rig.host().ioChanged;
            w32::runTimers(kIdleTimerPeriodMs);
            const int announced = rig.host().ioChanged - before;
            w32::runTimers(5 * kIdleTimerPeriodMs);
            const int again = rig.host().ioChanged - before - announced;
            const int latency = rig.plug().getAeffect()->initialDelay;
            tally.cell(latency == (bypass ? 0 : Plug::kLatencySamples) && announced == 1 && again == 0,
                       std::string("bypass ") + (bypass ? "on" : "off") + ": latency " + std::to_string(latency)
                           + ", announced " + std::to_string(announced) + " times, then " + std::to_string(again)
                           + " more");
        }
    });
}

// The host's own bypass copies the input and leaves the effect alone: an
// impulse sent while the host bypasses never reaches the effect's delay
// lines, so nothing of it comes out once the bypass is off; the latency
// reported is 0 while the bypass lasts. (The host's switch acts on the
// process alone and is left out of the library's controls chunk, as
// specified: a host keeps it with its own session. The effect's own bypass
// travels in its chunk: BypassPassesTheInputBitForBit.)
TEST(FaultsBypass, HostBypassLeavesTheEffectAlone)
{
    runGroup("F10 host bypass", 300, [] {
        CellTally tally("F10 host bypass");
        FpuMode mode(true);
        auto module = loadModule();
        for (OSType type : {kRTMN, kRTST}) {
            const std::string name = simhost::fourCCText(type) + ": ";
            HostInstance instance = instantiate(*module, type, 48000);
            instance->setBypass(true);
            Buffers in(3, kBlock), out(2, kBlock);
            in.fill(0.0f);
            for (int c = 0; c < 3; ++c)
                in.channel(c)[0] = 1.0f;
            const RenderOutcome o = hostRender(*instance, in, out, kBlock, 48000, true);
            bool copied = true;
            for (int c = 0; c < instance->outputChannels(); ++c)
                copied = copied && sameBits(out.channel(c), in.channel(c), kBlock);
            tally.cell(copied && o.check.ok(), name + "bypassed output is not the input " + o.check.first);
            instance->delaySamples();  // answered one query late, as specified
            const int32_t latency = instance->delaySamples();
            tally.cell(latency == 0, name + "latency " + std::to_string(latency) + " while the host bypasses");
            instance->setBypass(false);
            in.fill(0.0f);
            float largest = 0.0f;
            for (int k = 0; k < 4; ++k) {
                hostRender(*instance, in, out, kBlock, 48000, true);
                for (int c = 0; c < instance->outputChannels(); ++c)
                    for (int i = 0; i < kBlock; ++i)
                        largest = std::max(largest, std::fabs(out.channel(c)[i]));
            }
            tally.cell(largest == 0.0f, name + "the effect let out " + std::to_string(largest)
                                            + " of what it never should have seen");
        }
    });
}

// Renders a host may make before it prepared anything: an effect never given
// a rate nor resumed by the host, while the host answers no time; blocks of 0
// and negative length with null buffers; null channel pointers.
TEST(FaultsBypass, UnpreparedCalls)
{
    runGroup("F11 unprepared calls", 120, [] {
        CellTally tally("F11 unprepared calls");
        Rng rng = rngFor("F11");
        FpuMode mode(true);
        isolateEffectServices();
        struct NoHost {
            static VstIntPtr answer(AEffect*, VstInt32, VstInt32, VstIntPtr, void*, float) { return 0; }
        };
        std::unique_ptr<Plug> bare(static_cast<Plug*>(createEffectInstance(&NoHost::answer)));
        ASSERT_NE(bare, nullptr);
        Buffers in(4, kBlock), out(2, kBlock);
        fillNoise(in, 4, kBlock, rng);
        out.fillMarker();
        float* ins[4] = {in.channel(0), in.channel(1), in.channel(2), in.channel(3)};
        float* outs[2] = {out.channel(0), out.channel(1)};
        const Buffers before = in;
        bare->processReplacing(ins, outs, kBlock);
        const CheckResult r = checkOutput(out, 2, kBlock, &before, &in, true);
        tally.cell(r.ok(), "never given a rate: " + r.first);
        for (VstInt32 frames : {0, -1, -4096, INT_MIN}) {
            bare->processReplacing(nullptr, nullptr, frames);
            float* none[4] = {nullptr, nullptr, nullptr, nullptr};
            bare->processReplacing(none, none, frames);
            double* noneDouble[4] = {nullptr, nullptr, nullptr, nullptr};
            bare->processDoubleReplacing(noneDouble, noneDouble, frames);
            out.fillMarker();
            bare->processReplacing(ins, outs, kBlock);
            const CheckResult after = checkOutput(out, 2, kBlock, &before, &in, true);
            tally.cell(after.ok(), "the block after one of " + std::to_string(frames) + " frames: " + after.first);
        }
        // Null channels in a block of real length: the outputs given are
        // written, the missing inputs count as silence.
        float* halfIns[4] = {in.channel(0), nullptr, nullptr, nullptr};
        float* halfOuts[2] = {out.channel(0), nullptr};
        out.fillMarker();
        bare->processReplacing(halfIns, halfOuts, kBlock);
        const CheckResult half = checkOutput(out, 1, kBlock, &before, &in, true);
        tally.cell(half.ok(), "one channel given: " + half.first);
        // Through the host: a render of 0 frames with null buffers may be
        // refused, and the next block is clean.
        auto module = loadModule();
        HostInstance instance = instantiate(*module, kRTST, 44100);
        float* none[3] = {nullptr, nullptr, nullptr};
        try {
            instance->render(none, none, 0);
        } catch (const simhost::HostError&) {
        }
        Buffers hin(3, kBlock), hout(2, kBlock);
        fillNoise(hin, 3, kBlock, rng);
        const RenderOutcome o = hostRender(*instance, hin, hout, kBlock, 44100, true);
        tally.cell(o.check.ok(), "through the host, after a render of nothing: " + o.check.first);
    });
}

}  // namespace
}  // namespace rel
