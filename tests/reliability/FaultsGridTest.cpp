// Sample-rate x block-size grid: every rate from 1234.5678 Hz to 384 kHz with
// blocks from 0 to 16384 samples, with default settings and with the longest
// delay at high feedback (the setting that reads deepest into the delay ring,
// where a rate below 44.1 kHz would expose a read beyond it); blocks of random
// size; blocks larger than the host announced. Output check on every call.
#include "GroupSupport.h"

#include <algorithm>

namespace rel {
namespace {

const double kRates[] = {8000, 22050, 32000, 44100, 48000, 88200, 96000, 176400, 192000, 384000, 1234.5678};
const int kBlocks[] = {0, 1, 2, 17, 32, 64, 100, 128, 256, 512, 1000, 1024, 1536, 2027, 4096, 8192, 16384};

bool bothFpuModes(double rate) { return rate == 44100 || rate == 96000 || rate == 192000; }

void runGrid(const char* name, bool longDelay)
{
    runGroup(name, 600, [=] {
        CellTally tally(name);
        Rng rng = rngFor(name);
        for (double rate : kRates) {
            for (bool ftz : {true, false}) {
                if (!ftz && !bothFpuModes(rate))
                    continue;
                FpuMode mode(ftz);
                EffectRig rig(rate);
                if (longDelay)
                    longestDelayHighFeedback(rig.plug());
                for (int block : kBlocks) {
                    rig.plug().resume();
                    const std::string failure = renderNoise(rig, 0.5, block, Layout::StereoSideChain, ftz, rng);
                    tally.cell(failure.empty(), rateText(rate) + (ftz ? " FTZ" : " no-FTZ") + " block "
                                                    + std::to_string(block) + ": " + failure);
                }
            }
        }
    });
}

TEST(FaultsGrid, DefaultSettings) { runGrid("F1 grid, default settings", false); }

TEST(FaultsGrid, LongestDelayHighFeedback) { runGrid("F1 grid, longest delay", true); }

TEST(FaultsGrid, RandomAndOversizedBlocks)
{
    runGroup("F1 random and oversized blocks", 300, [] {
        CellTally tally("F1 random and oversized blocks");
        Rng rng = rngFor("F1 random blocks");
        for (bool ftz : {true, false}) {
            FpuMode mode(ftz);
            for (bool longDelay : {false, true}) {
                EffectRig rig(44100);
                if (longDelay)
                    longestDelayHighFeedback(rig.plug());
                // 200 calls of random size: 80 % 2..2048, 20 % a single sample.
                std::string failure;
                for (int k = 0; k < 200 && failure.empty(); ++k) {
                    const int block = rng.chance(0.2) ? 1 : rng.range(2, 2048);
                    failure = renderNoise(rig, 0.0, block, Layout::StereoSideChain, ftz, rng, 1, 1);
                }
                tally.cell(failure.empty(), std::string("random sizes") + (longDelay ? ", long delay" : "") + ": "
                                                + failure);
                // Announced 64 (the first blocks), then 4096 and 16384.
                rig.plug().resume();
                failure = renderNoise(rig, 0.0, 64, Layout::StereoSideChain, ftz, rng, 4, 4);
                for (int big : {4096, 16384})
                    if (failure.empty())
                        failure = renderNoise(rig, 0.0, big, Layout::StereoSideChain, ftz, rng, 3, 3);
                tally.cell(failure.empty(), std::string("larger than announced") + ": " + failure);
            }
        }
    });
}

}  // namespace
}  // namespace rel

namespace rel {
namespace {

// Rates no real host sets, as a host (or an audio file's header) may hand
// them over: the effect runs at its rate limited into the range it is built
// for, or keeps the rate it had for a rate that is not a positive number; no
// conversion of the rate is undefined (UBSan) and its memory stays bounded.
TEST(FaultsGrid, RatesOutsideTheBuiltRange)
{
    runGroup("F1 rates outside the built range", 300, [] {
        CellTally tally("F1 rates outside the built range");
        Rng rng = rngFor("F1 absurd rates");
        FpuMode mode(true);
        const double rates[] = {0.0, -1.0, -44100.0, std::nan(""), INFINITY, -INFINITY, 1e-3, 999.0, 768001.0,
                                1e7, 2147483647.0, 4294967296.0, 1e12, 3.4e38};
        for (double rate : rates) {
            const int64_t before = residentKb();
            EffectRig rig(44100);
            rig.setSampleRate(rate);
            rig.plug().resume();
            const double running = rig.plug().getSampleRate();
            const double expected = !(rate > 0.0) ? 44100.0 : std::clamp(rate, 1000.0, 768000.0);
            std::string failure;
            if (running != static_cast<double>(static_cast<float>(expected)))
                failure = "runs at " + rateText(running) + ", not " + rateText(expected);
            rig.setSampleRate(running);  // the harness times and advances at the rate in use
            if (failure.empty())
                failure = renderNoise(rig, 0.1, 512, Layout::StereoSideChain, true, rng, 4);
            const int64_t grown = residentKb() - before;
            if (failure.empty() && grown > 256 * 1024)
                failure = "resident set grew by " + std::to_string(grown / 1024) + " MB";
            tally.cell(failure.empty(), "rate " + rateText(rate) + ": " + failure);
        }
    });
}

}  // namespace
}  // namespace rel
