// The product editor under load, through the module's entry points and the
// host's window: open and close cycles with idle between, a render thread
// running meanwhile, the editor opened twice on one instance, program
// states restored, controls and automation while it is open. After every
// close the Windows layer is as before the editor opened (windows, window
// classes, the mouse hook, GDI objects: the bitmap cache goes with the last
// editor), and the child's LeakSanitizer check sees nothing left.
#include "HostSupport.h"

#include "winhost_ui.h"

#include <atomic>
#include <chrono>
#include <climits>
#include <thread>

namespace rel {
namespace {

int nightlyOr(int ci, int nightly)
{
    const char* n = std::getenv("VL_NIGHTLY");
    return n && std::strcmp(n, "1") == 0 ? nightly : ci;
}

// What the Windows layer holds, compared before an editor opens and after it closed.
struct WindowLayer {
    size_t windows = 0, classes = 0, hooks = 0, gdi = 0;
    static WindowLayer now() { return {w32::windowCount(), w32::classCount(), w32::hookCount(), w32::gdiObjectCount()}; }
    bool operator==(const WindowLayer& o) const
    {
        return windows == o.windows && classes == o.classes && hooks == o.hooks && gdi == o.gdi;
    }
    std::string text() const
    {
        return std::to_string(windows) + " windows, " + std::to_string(classes) + " classes, " + std::to_string(hooks)
            + " hooks, " + std::to_string(gdi) + " GDI objects";
    }
};

TEST(LoadEditor, OpenAndCloseCycles)
{
    runGroup("L4 editor cycles", 900, [] {
        CellTally tally("L4 editor cycles");
        Rng rng = rngFor("L4");
        FpuMode mode(true);
        auto module = loadModule();
        const WindowLayer before = WindowLayer::now();
        HostInstance instance = instantiate(*module, kRTST, 48000);
        // The first cycle registers what stays for the module's life (the
        // host's and the editor's window classes); every later close must
        // leave the layer as that cycle did.
        { simhost::EditorWindow first(*instance); }
        ++figures().editorCycles;
        const WindowLayer closed = WindowLayer::now();
        Buffers in(3, 512), out(2, 512);
        const int cycles = nightlyOr(30, 100);
        for (int k = 0; k < cycles; ++k) {
            std::string failure;
            {
                simhost::EditorWindow window(*instance);
                ++figures().editorCycles;
                for (int t = 0; t < 5; ++t) {
                    touchEditor(window, rng);
                    window.idle(0.05);
                    fillNoise(in, 3, 512, rng);
                    if (failure.empty())
                        failure = describeHostRender(hostRender(*instance, in, out, 512, 48000, true), 512);
                }
            }
            const WindowLayer now = WindowLayer::now();
            tally.cell(failure.empty() && now == closed, "cycle " + std::to_string(k) + ": " + failure
                                                                + (now == closed ? "" : " left " + now.text()
                                                                                           + " (closed: " + closed.text() + ")"));
        }
        // Opened twice on one instance, closed in either order.
        for (bool firstGoesFirst : {true, false}) {
            auto a = std::make_unique<simhost::EditorWindow>(*instance);
            auto b = std::make_unique<simhost::EditorWindow>(*instance);
            figures().editorCycles += 2;
            a->idle(0.1);
            b->idle(0.1);
            if (firstGoesFirst)
                a.reset();
            else
                b.reset();
            (a ? a : b)->idle(0.1);
            a.reset();
            b.reset();
            const WindowLayer now = WindowLayer::now();
            tally.cell(now == closed, std::string("opened twice, the ") + (firstGoesFirst ? "first" : "second")
                                          + " closed first: left " + now.text());
        }
        // Closed twice: the second detach finds nothing to close.
        {
            { simhost::EditorWindow window(*instance); }
            ++figures().editorCycles;
            instance->setViewPort(nullptr);
            const WindowLayer now = WindowLayer::now();
            tally.cell(now == closed, "closed twice: left " + now.text());
        }
        // The bitmaps the editors shared go with the last editor object,
        // which is the instance's: the layer is as before the instance came.
        instance.reset();
        const WindowLayer after = WindowLayer::now();
        tally.cell(after.windows == before.windows && after.hooks == before.hooks && after.gdi == before.gdi,
                   "after the last instance: " + after.text() + " (before it: " + before.text() + ")");
        EXPECT_EQ(module->close(), 0);
    });
}

// The editor opened where hosts open it too early or at odd times: before
// the first render, at the lowest rate, with blocks of 0 frames; the
// instance destroyed with its editor still open in the host's window.
TEST(LoadEditor, OpensAtOddTimes)
{
    runGroup("L4 editor opened at odd times", 900, [] {
        CellTally tally("L4 editor opened at odd times");
        Rng rng = rngFor("L4 odd");
        FpuMode mode(true);
        auto module = loadModule();
        const WindowLayer before = WindowLayer::now();
        // A rate of 0 is refused when the instance is made (a clear error,
        // nothing to open an editor on).
        bool refused = false;
        try {
            instantiate(*module, kRTST, 0);
        } catch (const simhost::HostError&) {
            refused = true;
        }
        tally.cell(refused, "an instance at 0 Hz was made");
        for (int32_t rate : {48000, 1000}) {
            HostInstance instance = instantiate(*module, kRTST, rate);
            std::string failure;
            {
                simhost::EditorWindow window(*instance);
                ++figures().editorCycles;
                window.idle(0.1);
                touchEditor(window, rng);
                Buffers in(3, 256), out(2, 256);
                for (int frames : {0, 256, 0}) {
                    fillNoise(in, 3, frames, rng);
                    if (failure.empty())
                        failure = describeHostRender(hostRender(*instance, in, out, frames, rate, true), frames);
                    window.idle(0.05);
                }
            }
            tally.cell(failure.empty(), "opened before the first render at " + std::to_string(rate) + " Hz: " + failure);
        }
        // The host's own window and port, left open when the instance goes:
        // the plug-in closes its editor window with the instance.
        {
            HostInstance instance = instantiate(*module, kRTST, 48000);
            WNDCLASSA hostClass{};
            hostClass.lpfnWndProc = DefWindowProcA;
            hostClass.lpszClassName = "RelHostWindow";
            RegisterClassA(&hostClass);
            HWND host = CreateWindowExA(0, "RelHostWindow", "host", WS_VISIBLE, 0, 0, 700, 500, nullptr, nullptr,
                                        nullptr, nullptr);
            PI_Port port = HostEnv_CreatePort(host, 0, 0);
            bool made = false;
            const bool opened = instance->createView(&made) == 0 && made && instance->setViewPort(port) == 0
                && w32::childCount(host) > 0;
            ++figures().editorCycles;
            instance->idle();
            instance.reset();
            const size_t children = w32::childCount(host);
            HostEnv_DestroyPort(port);
            DestroyWindow(host);
            UnregisterClassA("RelHostWindow", nullptr);
            const WindowLayer now = WindowLayer::now();
            tally.cell(opened && children == 0 && now.windows == before.windows && now.hooks == before.hooks
                           && now.gdi == before.gdi,
                       std::string(opened ? "" : "the editor did not open; ") + std::to_string(children)
                           + " editor windows left in the host's after the instance went; " + now.text()
                           + " (before: " + before.text() + ")");
        }
        EXPECT_EQ(module->close(), 0);
    });
}

// A program state restored, every control moved and the instance rendering
// on its own thread while the editor is open and idles at 30 Hz.
TEST(LoadEditor, ChangesWhileOpen)
{
    runGroup("L4 changes while the editor is open", 900, [] {
        CellTally tally("L4 changes while the editor is open");
        Rng rng = rngFor("L4 changes");
        FpuMode mode(true);
        auto module = loadModule();
        HostInstance instance = instantiate(*module, kRTST, 48000);
        std::vector<std::vector<unsigned char>> records;
        for (int n = 0; n < 3; ++n) {
            for (int32_t i = 2; i <= instance->controlCount(); ++i)
                instance->setValue(i, static_cast<int32_t>(rng.next()));
            records.push_back(instance->getChunk(kPluginChunk));
        }
        std::string failure;
        {
            simhost::EditorWindow window(*instance);
            ++figures().editorCycles;
            for (int k = 0; k < 30; ++k) {
                instance->setChunk(kPluginChunk, records[static_cast<size_t>(k % 3)]);
                window.idle(1.0 / 30);
                for (int c = 0; c < 10; ++c)
                    instance->setValue(rng.range(2, instance->controlCount()), static_cast<int32_t>(rng.next()));
                touchEditor(window, rng);
                window.idle(1.0 / 30);
                if (failure.empty() && !chunkParses(payloadOf(instance->getChunk(kPluginChunk))))
                    failure = "a save while the editor is open does not parse";
            }
        }
        tally.cell(failure.empty(), "restores and controls while open: " + failure);
        // Programs changed by the preset sequencer at its fastest rate on
        // every render while the editor idles between them.
        {
            for (const char* name : {"kSequenceRate", "kPresetSequence"})
                if (const int32_t c = instance->findControl(name))
                    instance->setFraction(c, 1.0);
            simhost::Transport::setTempo(240.0);
            simhost::Transport::setPlaying(true);
            simhost::EditorWindow window(*instance);
            ++figures().editorCycles;
            Buffers in(3, 512), out(2, 512);
            std::string sequenced;
            LevelWatch watch;
            for (int k = 0; k < 60 && sequenced.empty(); ++k) {
                fillNoise(in, 3, 512, rng);
                sequenced = renderFailure(hostRender(*instance, in, out, 512, 48000, true), 512, &watch);
                window.idle(1.0 / 30);
            }
            simhost::Transport::setPlaying(false);
            tally.cell(sequenced.empty(), "the sequencer changing programs while open: " + sequenced);
        }
        // A host's automation thread: every control random, 100 rounds 10 ms
        // apart, while the editor idles on this one.
        {
            simhost::EditorWindow window(*instance);
            ++figures().editorCycles;
            const auto setControl = module->get<PI_SetControlValueProc>(kPI_SetControlValue);
            const int32_t controls = instance->controlCount();
            std::atomic<bool> done{false};
            std::atomic<int32_t> refused{0};
            std::thread automation([&] {
                Rng values = rngFor("L4 automation thread");
                for (int round = 0; round < nightlyOr(100, 1000); ++round) {
                    for (int32_t c = 2; c <= controls; ++c)
                        if (setControl(instance->handle(), c, static_cast<int32_t>(values.next())) != 0)
                            ++refused;
                    std::this_thread::sleep_for(std::chrono::milliseconds(10));
                }
                done = true;
            });
            // The host's UI ticks at 30 Hz of wall time, as a host's timer would.
            while (!done) {
                window.idle(1.0 / 30);
                std::this_thread::sleep_for(std::chrono::milliseconds(33));
            }
            automation.join();
            window.refresh();
            tally.cell(refused == 0, "automation from another thread: " + std::to_string(refused.load())
                                         + " control changes refused");
        }
        // A render thread loops while the editor opens and closes on this one.
        {
            std::atomic<bool> stop{false};
            std::string renderProblem;
            // The host's audio thread calls the module's render routine
            // itself (the simulated host's instance is for one thread).
            const auto renderRoutine = module->get<PI_RenderProc>(kPI_Render);
            std::thread render([&] {
                FpuMode renderMode(true);
                Rng noise = rngFor("L4 render thread");
                Buffers rin(3, 256), rout(2, 256);
                while (!stop && renderProblem.empty()) {
                    fillNoise(rin, 3, 256, noise);
                    rout.fillMarker();
                    const Buffers before = rin;
                    float* ins[3] = {rin.channel(0), rin.channel(1), rin.channel(2)};
                    float* outs[2] = {rout.channel(0), rout.channel(1)};
                    const int32_t result = renderRoutine(instance->handle(), ins, outs, 256);
                    // The level is not gated: the restored states are random.
                    const CheckResult r = checkOutput(rout, 2, 256, &before, &rin, true);
                    if (result != 0 || !r.okIgnoringLevel())
                        renderProblem = "render: result " + std::to_string(result) + " " + r.first;
                }
            });
            for (int k = 0; k < 10; ++k) {
                simhost::EditorWindow window(*instance);
                ++figures().editorCycles;
                window.idle(0.1);
            }
            stop = true;
            render.join();
            tally.cell(renderProblem.empty(), "render while the editor opens and closes: " + renderProblem);
        }
        EXPECT_EQ(module->close(), 0);
    });
}

}  // namespace
}  // namespace rel
