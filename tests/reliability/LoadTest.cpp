// Load held: instances made and destroyed through the module's entry points,
// fixed and random host-call sequences, and a soak; and the host's chunk
// record (its announced size, its round trip, records it must refuse).
#include "HostSupport.h"

#include <algorithm>
#include <climits>

#include <malloc.h>

#include "framework/SystemServices.h"
#include "winhost.h"

namespace rel {
namespace {

double soakMinutes()
{
    const char* m = std::getenv("VL_SOAK_MINUTES");
    return m && *m ? std::atof(m) : 10.0;
}

int nightlyOr(int ci, int nightly)
{
    const char* n = std::getenv("VL_NIGHTLY");
    return n && std::strcmp(n, "1") == 0 ? nightly : ci;
}

// The resident set, after the allocator gave back its free pages (so that
// the order in which instances went does not count, only what stays).
int64_t settledResidentKb()
{
    malloc_trim(0);
    return residentKb();
}

// The resident set stays within 1 MB of what the first cycles of the same
// work left (the allocator's pools settle over the first two passes through
// the three rates). Gated in the plain build; under AddressSanitizer freed
// memory waits in its quarantine, so the resident set there says nothing
// about the effect.
std::string residentGrowth(const char* what, int64_t firstKb)
{
    const int64_t grown = settledResidentKb() - firstKb;
    std::printf("L1 %s: resident set %+lld kB after the first cycles%s\n", what, static_cast<long long>(grown),
                sanitizerBuild() ? " (not gated under the sanitizer's allocator)" : "");
    if (sanitizerBuild() || grown <= 1024)
        return {};
    return std::string(what) + ": the resident set grew by " + std::to_string(grown) + " kB after the first cycles";
}

TEST(Load, InstantiateAndDestroy)
{
    runGroup("L1 instantiate and destroy", 600, [] {
        CellTally tally("L1 instantiate and destroy");
        Rng rng = rngFor("L1");
        FpuMode mode(true);
        auto module = loadModule();
        const int32_t rates[] = {44100, 48000, 96000};
        Buffers in(3, 256), out(2, 256);
        int64_t firstKb = 0;
        const int cycles = nightlyOr(50, 200);
        for (int k = 0; k < cycles; ++k) {
            for (OSType type : {kRTMN, kRTST}) {
                const int32_t rate = rates[k % 3];
                auto instance = instantiate(*module, type, rate);
                fillNoise(in, 3, 256, rng);
                const RenderOutcome o = hostRender(*instance, in, out, 256, rate, true);
                tally.cell(o.check.ok(), simhost::fourCCText(type) + " cycle " + std::to_string(k) + ": " + renderFailure(o, 256));
            }
            if (k == 5)
                firstKb = settledResidentKb();
        }
        const std::string single = residentGrowth("one instance at a time", firstKb);
        tally.cell(single.empty(), single);
        const int rounds = nightlyOr(5, 20);
        for (int round = 0; round < rounds; ++round) {
            std::vector<HostInstance> alive;
            for (int n = 0; n < 16; ++n) {
                alive.push_back(instantiate(*module, n % 2 ? kRTST : kRTMN, rates[n % 3]));
            }
            for (auto& instance : alive) {
                fillNoise(in, 3, 256, rng);
                const RenderOutcome o = hostRender(*instance, in, out, 256, 48000, true);
                tally.cell(o.check.ok(), "16 alive, round " + std::to_string(round) + ": " + renderFailure(o, 256));
            }
            while (!alive.empty()) {
                const size_t victim = static_cast<size_t>(rng.range(0, static_cast<int>(alive.size()) - 1));
                alive.erase(alive.begin() + static_cast<long>(victim));
            }
            if (round == 1)
                firstKb = settledResidentKb();
        }
        const std::string sixteen = residentGrowth("16 alive at once", firstKb);
        tally.cell(sixteen.empty(), sixteen);
        EXPECT_EQ(module->close(), 0);
    });
}

// One step of a host: what it may do to an instance between two blocks.
enum class Step {
    Render, Control, Bypass, GetChunk, SetChunk, Midi, SideChain, Latency, ResetControls, View,
    EditorOpen, EditorClose, EditorTouch, Count
};

TEST(Load, HostCallSequences)
{
    runGroup("L2 host-call sequences", 600, [] {
        CellTally tally("L2 host-call sequences");
        Rng rng = rngFor("L2");
        FpuMode mode(true);
        auto module = loadModule();
        for (OSType type : {kRTMN, kRTST}) {
            // Render right after instantiation, then after the host bypass,
            // then a render of 0 frames with null buffers.
            {
                auto instance = instantiate(*module, type, 48000);
                Buffers in(3, 512), out(2, 512);
                std::string failure;
                for (int k = 0; k < 4 && failure.empty(); ++k) {
                    instance->setBypass(k % 2 == 1);
                    fillNoise(in, 3, 512, rng);
                    failure = renderFailure(hostRender(*instance, in, out, 512, 48000, true), 512);
                }
                // A render of 0 frames with null buffers may be refused, not crash.
                float* none[3] = {nullptr, nullptr, nullptr};
                try {
                    instance->render(none, none, 0);
                } catch (const simhost::HostError&) {
                }
                tally.cell(failure.empty(), "fixed sequence: " + failure);
            }
            auto instance = instantiate(*module, type, 48000);
            std::unique_ptr<simhost::EditorWindow> editor;  // closed before the instance goes
            std::vector<unsigned char> validRecord = instance->getChunk(kPluginChunk);
            Buffers in(3, 2048), out(2, 2048);
            std::string failure;
            LevelWatch watch;
            FpuMode flushing(true);
            const int steps = nightlyOr(10000, 1000000) / 2;
            int renders = 0;
            for (int s = 0; s < steps && failure.empty(); ++s) {
                const Step step = static_cast<Step>(rng.range(0, static_cast<int>(Step::Count) - 1));
                switch (step) {
                case Step::Render: {
                    const int frames = rng.chance(0.1) ? rng.range(0, 1) : rng.range(2, 2048);
                    fillNoise(in, 3, frames, rng);
                    failure = renderFailure(hostRender(*instance, in, out, frames, 48000, true), frames, &watch);
                    ++renders;
                    break;
                }
                case Step::Control: {
                    const int32_t c = rng.range(1, instance->controlCount());
                    const int32_t v = rng.chance(0.2) ? (rng.chance(0.5) ? INT_MIN : INT_MAX)
                                                      : static_cast<int32_t>(rng.next());
                    instance->setValue(c, v);
                    break;
                }
                case Step::Bypass: instance->setBypass(rng.chance(0.3)); break;
                case Step::GetChunk: {
                    const auto record = instance->getChunk(kPluginChunk);
                    if (!chunkParses(payloadOf(record)))
                        failure = "a saved plug-in chunk does not parse";
                    else if (rng.chance(0.5))
                        validRecord = record;
                    break;
                }
                case Step::SetChunk: instance->setChunk(kPluginChunk, validRecord); break;
                case Step::Midi:
                    instance->sendMIDI(static_cast<uint8_t>(0x80 | rng.range(0, 0x6F)), static_cast<uint8_t>(rng.range(0, 127)),
                                       static_cast<uint8_t>(rng.range(0, 127)), rng.range(-10, 4096));
                    break;
                case Step::SideChain: instance->setSideChain(rng.chance(0.5), rng.chance(0.5) ? 1 : -41); break;
                case Step::Latency: instance->delaySamples(); break;
                case Step::ResetControls: instance->resetControlState(); break;
                case Step::View: instance->idle(); break;
                case Step::EditorOpen:
                    // Opening builds every view: done now and then; an open
                    // editor idles instead.
                    if (editor) {
                        editor->idle(0.03);
                    } else if (rng.chance(0.05)) {
                        editor = std::make_unique<simhost::EditorWindow>(*instance);
                        ++figures().editorCycles;
                    }
                    break;
                case Step::EditorClose: editor.reset(); break;
                case Step::EditorTouch:
                    if (editor)
                        touchEditor(*editor, rng);
                    break;
                case Step::Count: break;
                }
            }
            tally.cell(failure.empty(), simhost::fourCCText(type) + " random steps: " + failure);
            std::printf("L2 %s: %d steps, %d renders, %lld blocks beyond +48 dBFS, largest |output| %.0f (measured)\n",
                        simhost::fourCCText(type).c_str(), steps, renders, static_cast<long long>(watch.loudBlocks),
                        watch.largest);
        }
    });
}

TEST(Load, Soak)
{
    const double minutes = soakMinutes();
    runGroup("L3 soak", 120 + minutes * 60 * 20, [minutes] {
        CellTally tally("L3 soak");
        Rng rng = rngFor("L3");
        auto module = loadModule();
        auto instance = instantiate(*module, kRTST, 48000);
        simhost::Transport::setTempo(128.0);
        simhost::Transport::setLoop(true, 0, 16 * simhost::Transport::kTicksPerQuarter);
        simhost::Transport::setPlaying(true);
        instance->setSideChain(true, 1);
        // The editor open throughout, idling at 30 Hz of audio time between
        // blocks (the host's UI and audio on one thread here).
        simhost::EditorWindow editor(*instance);
        ++figures().editorCycles;
        double nextIdle = 0.0;
        const int32_t sequencer = instance->findControl("kPresetSequence");
        if (sequencer > 0)
            instance->setValue(sequencer, INT_MAX);
        Buffers in(3, 2048), out(2, 2048);
        FpuMode mode(true);
        LevelWatch watch;
        const double total = minutes * 60.0 * 48000.0;
        double done = 0.0, nextChunk = 0.0;
        int64_t startKb = 0, blocks = 0, allocations = 0;
        std::string failure;
        while (done < total && failure.empty()) {
            for (int c = 0; c < 10; ++c)
                instance->setValue(rng.range(1, instance->controlCount()), static_cast<int32_t>(rng.next()));
            if (done >= nextIdle) {
                editor.idle(1.0 / 30);
                nextIdle += 48000.0 / 30;
            }
            if (blocks % 8 == 0)
                instance->sendMIDI(0xE0, static_cast<uint8_t>(rng.range(0, 127)), static_cast<uint8_t>(rng.range(0, 127)));
            const int frames = rng.range(1, 2048);
            fillNoise(in, 3, frames, rng);
            const RenderOutcome o = hostRender(*instance, in, out, frames, 48000, true);
            allocations += o.allocations;
            failure = renderFailure(o, frames, &watch);
            done += frames;
            ++blocks;
            if (done >= nextChunk) {
                if (!chunkParses(payloadOf(instance->getChunk(kPluginChunk))))
                    failure = "a saved plug-in chunk does not parse";
                nextChunk += 5.0 * 48000.0;
            }
            if (startKb == 0 && done >= 60.0 * 48000.0)
                startKb = residentKb();
        }
        figures().soakSeconds += done / 48000.0;
        tally.cell(failure.empty(), "soak: " + failure);
        // Growth of the resident set after the first minute: under 1 MB per
        // hour of audio, with 128 kB for the granularity of pages. Gated in
        // the plain build (the sanitizer's allocator keeps freed memory in its
        // quarantine); not measured for a soak of 2 minutes or less.
        const double measuredHours = (done / 48000.0 - 60.0) / 3600.0;
        std::string growth = "not measured (a soak of 2 minutes or less)";
        if (startKb && measuredHours >= 1.0 / 60.0) {
            const int64_t grown = residentKb() - startKb;
            const int64_t bound = std::max<int64_t>(128, static_cast<int64_t>(1024.0 * measuredHours));
            growth = std::to_string(grown) + " kB after the first minute (bound " + std::to_string(bound) + " kB"
                + (sanitizerBuild() ? ", not gated under the sanitizer's allocator)" : ")");
            tally.cell(sanitizerBuild() || grown <= bound, "soak: the resident set grew by " + growth);
        }
        figures().byDesignAllocations += allocations;
        std::printf("L3: %.1f min of audio in %lld blocks; resident set %s; %lld render-thread allocations by "
                    "program changes and random shapes%s (measured)\n",
                    done / 48000.0 / 60.0, static_cast<long long>(blocks), growth.c_str(),
                    static_cast<long long>(allocations), alloc::available() ? "" : " (not counted in this build)");
    });
}

// The host's chunk record: its size word is what the size query announced,
// the writer stays inside the announced size even when the state grew in
// between, and a record round-trips every control.
TEST(Load, HostChunkRecord)
{
    runGroup("N6 host chunk record", 300, [] {
        Rng rng = rngFor("N6");
        auto module = loadModule();
        for (OSType type : {kRTMN, kRTST}) {
            auto a = instantiate(*module, type, 44100);
            for (int32_t i = 1; i <= a->controlCount(); ++i)
                a->setValue(i, static_cast<int32_t>(rng.next()));
            const auto record = a->getChunk(kPluginChunk);
            int32_t word = 0;
            std::memcpy(&word, record.data(), sizeof word);
            EXPECT_EQ(word, static_cast<int32_t>(record.size()));
            EXPECT_TRUE(chunkParses(payloadOf(record)));

            // Through the project (the plug-in chunk, then the library's
            // complete-controls chunk, which carries the sequencer controls
            // no plug-in chunk restores).
            auto b = instantiate(*module, type, 44100);
            EXPECT_EQ(b->restoreProject(a->saveProject()), 0);
            const auto va = controlValues(*a), vb = controlValues(*b);
            int64_t differences = 0;
            for (size_t i = 1; i < va.size(); ++i)  // control 1 is the host's master bypass
                differences += std::llabs(static_cast<long long>(va[i]) - vb[i]) > 4295;  // six decimals
            figures().fieldsCompared += static_cast<int64_t>(va.size() - 1);
            figures().fieldDifferences += differences;
            EXPECT_EQ(differences, 0) << "controls differ after the record's round trip";
            const auto again = b->getChunk(kPluginChunk);
            figures().bytesCompared += static_cast<int64_t>(record.size());
            figures().byteDifferences += byteDifferences(record, again);

            // Size announced with every value at 0 (printed "0"), then every
            // value changed so the text grows; the writer must not pass the
            // announced size.
            for (int32_t i = 2; i <= a->controlCount(); ++i)
                a->setValue(i, INT_MIN);
            int32_t announced = 0;
            ASSERT_EQ(module->get<PI_GetChunkSizeProc>(kPI_GetChunkSize)(a->handle(), kPluginChunk, &announced), 0);
            for (int32_t i = 2; i <= a->controlCount(); ++i)
                a->setValue(i, static_cast<int32_t>(rng.next()));
            std::vector<unsigned char> buffer(static_cast<size_t>(announced) + 64, 0xA5);
            module->get<PI_GetChunkProc>(kPI_GetChunk)(a->handle(), kPluginChunk, buffer.data(), announced);
            bool canary = true;
            for (size_t i = static_cast<size_t>(announced); i < buffer.size(); ++i)
                canary = canary && buffer[i] == 0xA5;
            EXPECT_TRUE(canary) << "GetChunk wrote past the size it announced";
        }
        // Every control at INT_MIN, 0 and INT_MAX: the bank still parses and
        // round-trips.
        for (int32_t v : {INT_MIN, 0, INT_MAX}) {
            auto a = instantiate(*module, kRTST, 44100);
            for (int32_t i = 2; i <= a->controlCount(); ++i)
                a->setValue(i, v);
            const auto record = a->getChunk(kPluginChunk);
            EXPECT_TRUE(chunkParses(payloadOf(record))) << "controls at " << v;
            auto b = instantiate(*module, kRTST, 44100);
            EXPECT_EQ(b->restoreProject(a->saveProject()), 0);
            const auto again = b->getChunk(kPluginChunk);
            figures().bytesCompared += static_cast<int64_t>(record.size());
            figures().byteDifferences += byteDifferences(record, again);
            EXPECT_EQ(byteDifferences(record, again), 0) << "controls at " << v;
        }
    });
}

// Records the host may hand over that the adapter must refuse without
// changing anything: shorter than the header, a size word below the header
// or beyond the record, a payload that does not parse.
TEST(Load, HostChunkRecordsRefused)
{
    runGroup("B1 host chunk records", 300, [] {
        CellTally tally("B1 host chunk records");
        Rng rng = rngFor("B1 host");
        FpuMode mode(true);
        auto module = loadModule();
        auto instance = instantiate(*module, kRTST, 44100);
        for (int32_t i = 2; i <= instance->controlCount(); ++i)
            instance->setValue(i, static_cast<int32_t>(rng.next()));
        const auto valid = instance->getChunk(kPluginChunk);
        auto withWord = [&](int32_t word) {
            auto r = valid;
            std::memcpy(r.data(), &word, sizeof word);
            return r;
        };
        std::vector<std::pair<std::string, std::vector<unsigned char>>> records = {
            {"empty", {}},
            {"shorter than the header", std::vector<unsigned char>(valid.begin(), valid.begin() + 20)},
            {"header alone", std::vector<unsigned char>(valid.begin(), valid.begin() + kChunkHeader)},
            {"size word 0", withWord(0)},
            {"size word below the header", withWord(kChunkHeader - 1)},
            {"size word beyond the record", withWord(static_cast<int32_t>(valid.size()) + 1000)},
            {"size word INT_MAX", withWord(INT_MAX)},
            {"size word negative", withWord(-5)},
        };
        {
            auto cut = valid;
            cut.resize(valid.size() / 2);
            int32_t word = static_cast<int32_t>(cut.size());
            std::memcpy(cut.data(), &word, sizeof word);
            records.push_back({"payload cut in half", cut});
            auto garbage = valid;
            for (size_t i = kChunkHeader + 4; i < garbage.size(); ++i)
                garbage[i] = static_cast<unsigned char>(rng.next());
            records.push_back({"payload garbage", garbage});
        }
        for (const auto& [name, record] : records) {
            ++figures().inputsTried;
            ++figures().rejectedInputs;
            const auto before = controlValues(*instance);
            const auto chunkBefore = instance->getChunk(kPluginChunk);
            instance->setChunk(kPluginChunk, record);
            const bool same = controlValues(*instance) == before && instance->getChunk(kPluginChunk) == chunkBefore;
            if (!same)
                ++figures().stateChangesOnReject;
            Buffers in(3, 512), out(2, 512);
            fillNoise(in, 3, 512, rng);
            const RenderOutcome o = hostRender(*instance, in, out, 512, 44100, true);
            tally.cell(same && o.check.ok(), name + (same ? "" : ": the refused record changed the state ") + renderFailure(o, 512));
        }
    });
}

}  // namespace
}  // namespace rel

namespace rel {
namespace {

// The module-wide idle timer follows the living effects: one 10 ms timer
// while any effect lives, ticking each of them (the tick moves the reported
// latency after a bypass change), none and an empty client list after the
// last one of a round is gone, whatever the order of destruction.
TEST(Load, IdleTimerFollowsInstances)
{
    runGroup("L1 idle timer", 300, [] {
        CellTally tally("L1 idle timer");
        Rng rng = rngFor("L1 idle");
        FpuMode mode(true);
        isolateEffectServices();
        tally.cell(idleClients.empty() && w32::timerCount() == 0, "a timer or a client before any effect");
        const double rates[] = {44100.0, 48000.0, 96000.0};
        int64_t ticks = 0, followed = 0;
        const int rounds = nightlyOr(5, 20);
        for (int round = 0; round < rounds; ++round) {
            const std::string at = "round " + std::to_string(round) + ": ";
            std::vector<std::unique_ptr<EffectRig>> alive;
            for (int n = 0; n < 16; ++n)
                alive.push_back(std::make_unique<EffectRig>(rates[n % 3]));
            tally.cell(idleClients.size() == 16 && w32::timerCount() == 1,
                       at + std::to_string(idleClients.size()) + " clients and " + std::to_string(w32::timerCount())
                           + " timers with 16 effects alive");
            // Bypass on, then off: the latency each effect reports changes
            // only when its idle tick runs.
            for (bool bypass : {true, false}) {
                std::string failure;
                for (auto& rig : alive) {
                    rig->plug().setBypass(bypass);
                    const std::string r = renderNoise(*rig, 0.0, 256, Layout::StereoSideChain, true, rng, 1, 1);
                    if (failure.empty() && !r.empty())
                        failure = r;
                }
                const int fired = w32::runTimers(kIdleTimerPeriodMs);
                ticks += fired;
                int moved = 0;
                for (auto& rig : alive)
                    moved += rig->plug().getAeffect()->initialDelay == (bypass ? 0 : 288);
                followed += moved;
                tally.cell(failure.empty() && fired == 1 && moved == 16,
                           at + "bypass " + (bypass ? "on" : "off") + ": " + std::to_string(fired)
                               + " timer calls in one period, latency followed in " + std::to_string(moved)
                               + " of 16 " + failure);
            }
            std::string failure;
            while (!alive.empty()) {
                const size_t victim = static_cast<size_t>(rng.range(0, static_cast<int>(alive.size()) - 1));
                PlugBase* gone = &alive[victim]->plug();
                alive.erase(alive.begin() + static_cast<long>(victim));
                const bool listed = std::find(idleClients.begin(), idleClients.end(), gone) != idleClients.end();
                const size_t timers = alive.empty() ? 0u : 1u;
                if (failure.empty() && (listed || idleClients.size() != alive.size() || w32::timerCount() != timers))
                    failure = std::to_string(alive.size()) + " left: " + std::to_string(idleClients.size())
                        + " clients, " + std::to_string(w32::timerCount()) + " timers"
                        + (listed ? ", the destroyed effect still listed" : "");
                // The survivors keep ticking between destructions.
                if (!alive.empty())
                    ticks += w32::runTimers(kIdleTimerPeriodMs);
            }
            tally.cell(failure.empty(), at + "destroyed in random order: " + failure);
            const int late = w32::runTimers(10 * kIdleTimerPeriodMs);
            tally.cell(idleClients.empty() && w32::timerCount() == 0 && late == 0,
                       at + "after the last effect: " + std::to_string(idleClients.size()) + " clients, "
                           + std::to_string(w32::timerCount()) + " timers, " + std::to_string(late) + " timer calls");
        }
        std::printf("L1 idle timer: %d rounds of 16 effects, %lld timer calls, latency followed the idle tick %lld "
                    "times\n",
                    rounds, static_cast<long long>(ticks), static_cast<long long>(followed));
    });
}

// The same through the built module: the host's message loop runs the idle
// timer while instances live, and no timer is left after the last instance
// of each round (the module and the host share the Windows layer).
TEST(Load, IdleTimerThroughTheHost)
{
    runGroup("L1 idle timer through the host", 300, [] {
        CellTally tally("L1 idle timer through the host");
        Rng rng = rngFor("L1 idle host");
        FpuMode mode(true);
        auto module = loadModule();
        tally.cell(w32::timerCount() == 0, std::to_string(w32::timerCount()) + " timers before any instance");
        const int32_t rates[] = {44100, 48000, 96000};
        Buffers in(3, 256), out(2, 256);
        const int rounds = nightlyOr(5, 20);
        for (int round = 0; round < rounds; ++round) {
            const std::string at = "round " + std::to_string(round) + ": ";
            std::vector<HostInstance> alive;
            for (int n = 0; n < 16; ++n) {
                alive.push_back(instantiate(*module, n % 2 ? kRTST : kRTMN, rates[n % 3]));
            }
            tally.cell(w32::timerCount() == 1, at + std::to_string(w32::timerCount()) + " timers with 16 instances");
            std::string failure;
            while (!alive.empty()) {
                // Render, let the message loop run the timer, then destroy one.
                for (auto& instance : alive) {
                    fillNoise(in, 3, 256, rng);
                    const RenderOutcome o = hostRender(*instance, in, out, 256, 48000, true);
                    if (failure.empty())
                        failure = renderFailure(o, 256);
                }
                simhost::pumpMessages(3 * kIdleTimerPeriodMs);
                const size_t victim = static_cast<size_t>(rng.range(0, static_cast<int>(alive.size()) - 1));
                alive.erase(alive.begin() + static_cast<long>(victim));
                if (failure.empty() && w32::timerCount() != (alive.empty() ? 0u : 1u))
                    failure = std::to_string(w32::timerCount()) + " timers with " + std::to_string(alive.size())
                        + " instances left";
            }
            tally.cell(failure.empty(), at + failure);
        }
        EXPECT_EQ(module->close(), 0);
        tally.cell(w32::timerCount() == 0, std::to_string(w32::timerCount()) + " timers after the module closed");
        std::printf("L1 idle timer through the host: %d rounds of 16 instances\n", rounds);
    });
}

}  // namespace
}  // namespace rel
