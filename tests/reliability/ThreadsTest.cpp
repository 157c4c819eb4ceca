// The effect driven from several threads at once, as hosts do, for 10 s of
// wall time per case (at least 10 s of audio): automation
// from a control thread while the audio thread renders and the idle timer
// ticks on a third; bank chunks restored from a project thread while
// rendering; the editor idling at 30 Hz on the host's UI thread meanwhile,
// through the module, while the sequencer changes programs; chunks saved while the sequencer changes programs and random
// LFOs redraw their shapes on the audio thread. Every render passes the
// output check (level not gated: the settings are random) and the last
// save parses. Run under ThreadSanitizer by scripts/reliability.sh, where
// every report must match a by-design race on a plain scalar field
// (threads-by-design.supp); in the other builds the sanitizers there watch
// the same runs for crashes, use after free and undefined behaviour.
#include "HostSupport.h"

#include "framework/SystemServices.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace rel {
namespace {

// Renders blocks of `frames` on the calling thread with the output check, at
// least `blocks` of them and for at least `seconds` of wall time (and until
// `more` says no more), so that the other threads' work overlaps it;
// answers the first failure.
std::string renderBlocks(EffectRig& rig, int blocks, double seconds, int frames, Rng& rng,
                         const std::function<void(int)>& before = nullptr, const std::function<bool()>& more = nullptr)
{
    std::string failure;
    LevelWatch watch;
    const double end = nowSeconds() + seconds;
    for (int k = 0; failure.empty() && (k < blocks || nowSeconds() < end || (more && more())); ++k) {
        if (before)
            before(k);
        failure = renderNoise(rig, 0.0, frames, Layout::StereoSideChain, true, rng, 1, 1, nullptr, &watch);
    }
    return failure;
}

// A thread that runs `work` until stopped.
class Worker {
public:
    explicit Worker(std::function<void()> work)
        : thread([this, work] {
              while (!stop)
                  work();
          })
    {
    }
    ~Worker() { join(); }
    void join()
    {
        stop = true;
        if (thread.joinable())
            thread.join();
    }

private:
    std::atomic<bool> stop{false};
    std::thread thread;
};

void sleepMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

TEST(Threads, AutomationWhileRendering)
{
    runGroup("F9 automation while rendering", 600, [] {
        CellTally tally("F9 automation while rendering");
        Rng rng = rngFor("F9 a");
        FpuMode mode(true);
        EffectRig rig(44100);
        Plug& plug = rig.plug();
        // The control thread: every parameter (the sequencer's switch aside)
        // 500 times through setParameterAutomated.
        std::atomic<int> rounds{0};
        Worker control([&] {
            if (rounds >= 500) {
                sleepMs(1);
                return;
            }
            Rng values(rounds + 1);
            for (int i = 0; i < kNumParams; ++i)
                if (i != kPresetSequence)
                    plug.setParameterAutomated(i, static_cast<float>(values.uniform()));
            ++rounds;
        });
        // The idle thread: the module's timer procedure every 10 ms.
        Worker idle([] {
            idleTimerProc(nullptr, 0, 0, 0);
            sleepMs(10);
        });
        Rng own = rngFor("F9 a own");
        const std::string failure = renderBlocks(
            rig, 500, 0.0, 32, rng,
            [&](int) {
                for (int i = 0; i < kNumParams; ++i)
                    if (i != kPresetSequence)
                        plug.setParameter(i, static_cast<float>(own.uniform()));
            },
            [&] { return rounds < 500; });
        control.join();
        idle.join();
        tally.cell(failure.empty(), "render: " + failure);
        tally.cell(chunkParses(chunkOf(plug, false)), "the last save does not parse");
    });
}

TEST(Threads, ChunksRestoredWhileRendering)
{
    runGroup("F9 chunks restored while rendering", 900, [] {
        CellTally tally("F9 chunks restored while rendering");
        Rng rng = rngFor("F9 b");
        FpuMode mode(true);
        // Banks of random states, restored by the project thread every 20 ms.
        std::vector<Bytes> banks;
        for (int n = 0; n < 4; ++n) {
            EffectRig maker(44100);
            Rng state = rngFor("F9 b state " + std::to_string(n));
            buildRandomState(maker.plug(), state);
            banks.push_back(chunkOf(maker.plug(), false));
        }
        EffectRig rig(44100);
        rig.setTransport(128.0, 0.0, true);
        std::atomic<int> restores{0};
        Worker project([&] {
            applyChunk(rig.plug(), banks[static_cast<size_t>(restores++ % 4)], false);
            sleepMs(20);
        });
        const std::string failure = renderBlocks(rig, static_cast<int>(10.0 * 44100 / 512), 10.0, 512, rng);
        project.join();
        tally.cell(failure.empty(), "render: " + failure);
        tally.cell(chunkParses(chunkOf(rig.plug(), false)), "the last save does not parse");
        std::printf("F9 chunks restored while rendering: %d restores\n", restores.load());
    });
}

TEST(Threads, EditorIdlesWhileProgramsChange)
{
    runGroup("F9 editor idle while programs change", 900, [] {
        CellTally tally("F9 editor idle while programs change");
        Rng rng = rngFor("F9 c");
        FpuMode mode(true);
        auto module = loadModule();
        HostInstance instance = instantiate(*module, kRTST, 44100);
        std::vector<std::vector<unsigned char>> records;
        for (int n = 0; n < 4; ++n) {
            for (int32_t c = 2; c <= instance->controlCount(); ++c)
                instance->setValue(c, static_cast<int32_t>(rng.next()));
            records.push_back(instance->getChunk(kPluginChunk));
        }
        // The sequencer at its fastest over the programs, the transport running.
        for (const char* name : {"kSequenceRate", "kPresetSequence"})
            if (const int32_t c = instance->findControl(name))
                instance->setFraction(c, 1.0);
        simhost::Transport::setTempo(240.0);
        simhost::Transport::setPlaying(true);
        simhost::EditorWindow window(*instance);
        ++figures().editorCycles;
        // The host's audio and project threads call the module's routines
        // themselves (the simulated host's instance is for one thread).
        const auto render = module->get<PI_RenderProc>(kPI_Render);
        const auto setChunk = module->get<PI_SetChunkProc>(kPI_SetChunk);
        const PI_Process process = instance->handle();
        std::atomic<bool> stop{false};
        std::string renderProblem;
        std::atomic<int> blocks{0}, restores{0}, refused{0};
        std::thread audio([&] {
            FpuMode renderMode(true);
            Rng noise = rngFor("F9 c audio");
            Buffers in(3, 512), out(2, 512);
            while (!stop && renderProblem.empty()) {
                fillNoise(in, 3, 512, noise);
                out.fillMarker();
                const Buffers before = in;
                float* ins[3] = {in.channel(0), in.channel(1), in.channel(2)};
                float* outs[2] = {out.channel(0), out.channel(1)};
                const int32_t result = render(process, ins, outs, 512);
                // The level is not gated: the restored states are random.
                const CheckResult r = checkOutput(out, 2, 512, &before, &in, true);
                if (result != 0 || !r.okIgnoringLevel())
                    renderProblem = "render: result " + std::to_string(result) + " " + r.first;
                simhost::Transport::advance(512);
                ++blocks;
            }
        });
        Worker project([&] {
            const auto& record = records[static_cast<size_t>(restores++ % 4)];
            if (setChunk(process, kPluginChunk, record.data(), static_cast<int32_t>(record.size())) != 0)
                ++refused;
            sleepMs(20);
        });
        // The UI thread: idle at 30 Hz of wall time for 10 s, then a full redraw.
        const double end = nowSeconds() + 10.0;
        while (nowSeconds() < end) {
            window.idle(1.0 / 30);
            sleepMs(33);
        }
        project.join();
        stop = true;
        audio.join();
        window.refresh();
        tally.cell(renderProblem.empty(), "render: " + renderProblem);
        tally.cell(refused == 0, std::to_string(refused.load()) + " of the restores refused");
        tally.cell(chunkParses(payloadOf(instance->getChunk(kPluginChunk))), "the last save does not parse");
        std::printf("F9 editor idle while programs change: %d blocks, %d restores\n", blocks.load(), restores.load());
    });
}

TEST(Threads, ChunksSavedWhileTheSequencerRuns)
{
    runGroup("F9 chunks saved while the sequencer runs", 900, [] {
        CellTally tally("F9 chunks saved while the sequencer runs");
        Rng rng = rngFor("F9 d");
        FpuMode mode(true);
        EffectRig rig(44100);
        Plug& plug = rig.plug();
        for (int k = 0; k < 8; ++k)
            plug.setProgramNameIndexed(("step " + std::to_string(k)).c_str(), k);
        // Random LFO shapes (kinds 5 and up) on every LFO, modulating.
        for (int k = 0; k < 3; ++k)
            plug.setParameter(1004 + k, 6.0f);
        for (int p : {kMod12, kMod23, kMod35})
            plug.setParameter(p, 0.9f);
        plug.setParameter(kSequenceRate, 1.0f);
        plug.setParameter(kPresetSequence, 1.0f);
        rig.setTransport(180.0, 0.0, true);
        std::atomic<int> saves{0};
        std::atomic<bool> unparsable{false};
        Worker project([&] {
            if (!chunkParses(chunkOf(plug, false)))
                unparsable = true;
            ++saves;
            sleepMs(5);
        });
        const std::string failure = renderBlocks(rig, static_cast<int>(10.0 * 44100 / 512), 10.0, 512, rng);
        project.join();
        tally.cell(failure.empty(), "render: " + failure);
        tally.cell(!unparsable, "a save made while the sequencer ran does not parse");
        std::printf("F9 chunks saved while the sequencer runs: %d saves\n", saves.load());
    });
}

}  // namespace
}  // namespace rel
