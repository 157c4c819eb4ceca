// Hostile conditions through the built module: the host's transport as the
// adapter's time path reads it (tempo, time signature, position, loop,
// transport versions, no transport at all) and sample rates no real host
// sets. Every render passes the output check within its deadline.
#include "HostSupport.h"

#include <climits>
#include <functional>

namespace rel {
namespace {

constexpr int32_t kHostRate = 44100;
// At 44100 Hz a block of 512 frames lasts about 11.6 ms.
constexpr int kHostBlock = 512;

// The preset sequencer at its fastest rate over eight named programs, and
// three tempo-synced LFOs modulating both engines, set through the controls.
void sequencerAndSyncedLFOs(simhost::Instance& instance)
{
    // A control the instance does not have (findControl answers 0) is skipped without a failure,
    // so a renamed control would quietly weaken the load these tests put on the effect.
    auto set = [&instance](const char* name, double fraction) {
        if (const int32_t c = instance.findControl(name))
            instance.setFraction(c, fraction);
    };
    // These are set to 0.9 of their range, short of the end; the sync switches and the sequencer
    // below go to the full 1.0.
    for (const char* name : {"kMod12", "kMod23", "kMod35", "kMod13_b"})
        set(name, 0.9);
    for (const char* name : {"kSync1", "kSync2", "kSync3"})
        set(name, 1.0);
    set("kSequenceRate", 1.0);
    set("kPresetSequence", 1.0);
}

// One way of driving the transport: the name goes into the failure text, and the callback changes
// the transport's static state, not an instance.
struct HostTransportCase {
    std::string name;
    std::function<void(int block)> before;  // before every block
};

// Two of the cases keep a reference to rng and draw from it at every block, so rng must outlive
// the returned list.
std::vector<HostTransportCase> hostTransportCases(Rng& rng)
{
    using simhost::Transport;
    std::vector<HostTransportCase> cases;
    // Wraps a setting so that it is made at block 0 alone; it then holds for the rest of the case,
    // because the transport is static and is reset only between cases.
    auto once = [](std::function<void()> f) {
        return [f](int block) {
            if (block == 0)
                f();
        };
    };
    // INFINITY is a float constant; the braces make it a double, since the list needs a single
    // element type.
    for (double tempo : {0.0, 1e-6, 1.0, 20.0, 120.0, 999.0, 1e6, 1e300, std::nan(""), double{INFINITY}})
        cases.push_back({"tempo " + std::to_string(tempo), once([tempo] { Transport::setTempo(tempo); })});
    const std::pair<int32_t, int32_t> signatures[] = {
        {0, 0}, {0, 4}, {4, 0}, {1, 1}, {7, 8}, {99, 64}, {-4, -4},
        {4, 3840000}, {4, 3840001}, {4, INT_MAX}, {INT_MAX, 4}, {INT_MAX, INT_MAX},
    };
    for (auto sig : signatures)
        cases.push_back({"signature " + std::to_string(sig.first) + "/" + std::to_string(sig.second),
                         once([sig] { Transport::setTimeSignature(sig.first, sig.second); })});
    // The extremes are divided by 4, which leaves the position room to advance during the render
    // without overflowing 64 bits.
    for (int64_t position : {int64_t{-1}, int64_t{-1000000000000}, INT64_MIN / 4, int64_t{1} << 50, INT64_MAX / 4})
        cases.push_back({"position " + std::to_string(position), once([position] { Transport::setPosition(position); })});
    const int64_t quarter = Transport::kTicksPerQuarter;
    cases.push_back({"loop start after loop end", once([quarter] { Transport::setLoop(true, 8 * quarter, 4 * quarter); })});
    cases.push_back({"loop of length 0", once([quarter] { Transport::setLoop(true, 4 * quarter, 4 * quarter); })});
    cases.push_back({"loop of one tick", once([quarter] { Transport::setLoop(true, 4 * quarter, 4 * quarter + 1); })});
    // The length of this loop, end minus start, is 2^64 - 1 ticks and does not fit in a signed
    // 64-bit integer.
    cases.push_back({"loop at the ends of the tick range", once([] { Transport::setLoop(true, INT64_MIN, INT64_MAX); })});
    for (int32_t version : {0, 1, 2, 3, 4, 6, 7, 8, INT_MAX})
        cases.push_back({"transport version " + std::to_string(version),
                         once([version] { Transport::setVersion(version); })});
    // A 64-bit draw shifted right by 20 leaves 44 bits; less 2^43, the position lies between -2^43
    // and 2^43 - 1, before zero about half of the time.
    cases.push_back({"jump every block", [&rng](int) {
                         Transport::setPosition(static_cast<int64_t>(rng.next() >> 20) - (int64_t{1} << 43));
                     }});
    cases.push_back({"play/stop every block", [](int block) { Transport::setPlaying(block % 2 == 0); }});
    // Odd blocks start again from 0 and even blocks run on from wherever the block before left the
    // position.
    cases.push_back({"rewind every block", [](int block) {
                         if (block % 2)
                             Transport::setPosition(0);
                     }});
    // Tempos come from 0 to 2000 and denominators are powers of two from 1 to 256, so meters such
    // as 37/128 occur.
    cases.push_back({"tempo and signature changed every block", [&rng](int) {
                         Transport::setTempo(rng.uniform() * 2000.0);
                         Transport::setTimeSignature(rng.range(1, 99), 1 << rng.range(0, 8));
                     }});
    return cases;
}

TEST(FaultsHost, HostileTransportThroughTheAdapter)
{
    runGroup("F7 transport through the host", 900, [] {
        CellTally tally("F7 transport through the host");
        Rng rng = rngFor("F7 host");
        auto module = loadModule();
        // Built once for both FPU modes. The generator runs on between them, so the random cases
        // see other values in the second pass.
        const std::vector<HostTransportCase> cases = hostTransportCases(rng);
        // 5 s come to 5 * 44100 / 512 = 430 whole blocks.
        const int blocks = static_cast<int>(5.0 * kHostRate / kHostBlock);
        Buffers in(3, kHostBlock), out(2, kHostBlock);
        for (bool ftz : {true, false}) {
            FpuMode mode(ftz);
            for (const HostTransportCase& c : cases) {
                // The transport outlives each instance, so without this reset a tempo or loop from
                // the previous case would carry over into this one.
                simhost::Transport::reset(kHostRate);
                simhost::Transport::setPlaying(true);
                // A new instance for each case keeps delay lines and sequencer state left by one
                // case from causing a failure in the next.
                HostInstance instance = instantiate(*module, kRTST, kHostRate);
                sequencerAndSyncedLFOs(*instance);
                std::string failure;
                for (int k = 0; k < blocks && failure.empty(); ++k) {
                    // Has to come before the render, which is where the changed transport is read.
                    c.before(k);
                    fillNoise(in, 3, kHostBlock, rng);
                    const RenderOutcome o = hostRender(*instance, in, out, kHostBlock, kHostRate, ftz);
                    if (!o.check.ok() || o.overDeadline)
                        failure = describeHostRender(o, kHostBlock) + " (block " + std::to_string(k) + ")";
                }
                tally.cell(failure.empty(), std::string(ftz ? "FTZ, " : "no-FTZ, ") + c.name + ": " + failure);
            }
            // No transport: the MIDI connection refused, so the adapter has
            // nothing to ask and answers the rate alone.
            simhost::Transport::reset(kHostRate);
            // Set before the instance is made, so that it never has a connection to the transport.
            simhost::Transport::setConnectionRefused(true);
            HostInstance instance = instantiate(*module, kRTST, kHostRate);
            sequencerAndSyncedLFOs(*instance);
            std::string failure;
            for (int k = 0; k < blocks && failure.empty(); ++k) {
                fillNoise(in, 3, kHostBlock, rng);
                const RenderOutcome o = hostRender(*instance, in, out, kHostBlock, kHostRate, ftz);
                if (!o.check.ok() || o.overDeadline)
                    failure = describeHostRender(o, kHostBlock);
            }
            // The refusal is static state too: left on, it would reach the cases of the next FPU
            // pass.
            simhost::Transport::setConnectionRefused(false);
            tally.cell(failure.empty(), std::string(ftz ? "FTZ, " : "no-FTZ, ") + "no transport: " + failure);
        }
    });
}

// Sample rates of the host library's 32-bit integer that no real host sets:
// the instance is made (or, for a rate of 0 or below, refused by the host
// library) and renders cleanly, and its memory stays bounded.
TEST(FaultsHost, SampleRatesOutsideTheBuiltRange)
{
    runGroup("F1 rates through the host", 300, [] {
        CellTally tally("F1 rates through the host");
        Rng rng = rngFor("F1 host rates");
        FpuMode mode(true);
        auto module = loadModule();
        Buffers in(3, kHostBlock), out(2, kHostBlock);
        // 768001 and 999 lie one step outside the range of 1000 to 768000 Hz that the effect runs
        // at; the others lie far beyond it or are not positive.
        for (int32_t rate : {INT_MAX, 100000000, 768001, 999, 1, 0, -1, -44100, INT_MIN}) {
            const int64_t before = residentKb();
            std::string failure;
            try {
                HostInstance instance = instantiate(*module, kRTST, rate);
                for (int k = 0; k < 8 && failure.empty(); ++k) {
                    fillNoise(in, 3, kHostBlock, rng);
                    // Timed at kHostRate, not at the rate under test: at INT_MAX a block would
                    // last about 0.24 microseconds, a deadline no render could meet.
                    const RenderOutcome o = hostRender(*instance, in, out, kHostBlock, kHostRate, true);
                    if (!o.check.ok() || o.overDeadline)
                        failure = describeHostRender(o, kHostBlock);
                }
            } catch (const simhost::HostError& e) {
                // The host library refuses a rate of 0 or below itself.
                if (rate > 0 || e.result != kErrInvalidArgument)
                    failure = std::string("the instance could not be made: ") + e.what();
            }
            // The instance was local to the try block and is gone by now, so this measures what
            // stays resident after it.
            const int64_t grown = residentKb() - before;
            // Both readings are in KB, so the limit is 256 MB.
            if (failure.empty() && grown > 256 * 1024)
                failure = "resident set grew by " + std::to_string(grown / 1024) + " MB";
            tally.cell(failure.empty(), "rate " + std::to_string(rate) + ": " + failure);
        }
    });
}

}  // namespace
}  // namespace rel
