// Hostile conditions over the effect as a host's audio thread drives it:
// buffer layouts, hostile input signals, parameter extremes, automation during
// render (with allocation counting and the click metric), API misuse,
// hostile transport and tempo, MIDI floods. Each condition is a cell of the
// "faults survived" figure; each render call passes the output check.
#include "GroupSupport.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cstdio>
#include <cstring>

#include "harness/AllocCounter.h"

namespace rel {
namespace {

// A block of 512 samples at 44100 Hz lasts about 11.6 ms. Block counts below are cut to whole
// blocks, so 2 s becomes 172 blocks and 5 s becomes 430.
constexpr double kRate = 44100.0;
constexpr int kBlock = 512;

// --- buffer layouts ----------------------------------------------------------

TEST(Faults, BufferLayouts)
{
    runGroup("F2 buffer layouts", 300, [] {
        // The tally takes one cell per condition. A failing condition puts its text in a string
        // instead of stopping the group, so the later conditions still run.
        CellTally tally("F2 buffer layouts");
        // Generators are made from a text tag, and the same tag gives the same sequence again. The
        // in-place comparison below depends on that, as do the settings that must be alike from
        // one rig to the next.
        Rng rng = rngFor("F2");
        const Layout layouts[] = {Layout::Mono,     Layout::MonoNoSideChain, Layout::Stereo, Layout::StereoSideChain,
                                  Layout::MainTwice, Layout::InPlace,         Layout::NullInputs};
        for (bool ftz : {true, false}) {
            // The mode object lives until the end of the loop pass. The ftz flag is still handed
            // to each render, because the output check treats subnormal samples differently in the
            // two modes.
            FpuMode mode(ftz);
            for (bool randomSettings : {false, true}) {
                const std::string how = std::string(ftz ? "FTZ" : "no-FTZ") + (randomSettings ? ", random" : "");
                for (Layout layout : layouts) {
                    EffectRig rig(kRate);
                    if (randomSettings) {
                        // The settings generator is made afresh for each rig, so each layout meets
                        // the same random settings and a failing cell points to the layout and not
                        // to a different draw.
                        Rng settings = rngFor("F2 settings");
                        randomizeParameters(rig.plug(), settings, {kPresetSequence, kBypass});
                    }
                    LevelWatch watch;
                    // With random settings the level is watched instead of gated, since a random
                    // gain or feedback can rightly be loud. With default settings the watch
                    // pointer is null and the level limit applies.
                    const std::string failure = renderNoise(rig, 1.0, kBlock, layout, ftz, rng, 10, 20000, nullptr,
                                                            randomSettingsWatch(randomSettings, watch));
                    tally.cell(failure.empty(), how + ": " + failure);
                }
                // Side chain connected and disconnected between blocks, and
                // the envelope source switched every block with no side chain.
                EffectRig rig(kRate);
                if (randomSettings) {
                    Rng settings = rngFor("F2 settings");
                    randomizeParameters(rig.plug(), settings, {kPresetSequence, kBypass});
                }
                std::string failure;
                LevelWatch watch;
                LevelWatch* level = randomSettingsWatch(randomSettings, watch);
                // The four layouts take turns, 50 blocks each. The side chain comes and goes and
                // the main channel count changes between mono and stereo, all on one rig, so state
                // kept from the last layout meets the next one.
                for (int k = 0; k < 200 && failure.empty(); ++k) {
                    const Layout layout = k % 4 == 0 ? Layout::Mono
                        : k % 4 == 1             ? Layout::MonoNoSideChain
                        : k % 4 == 2             ? Layout::StereoSideChain
                                                 : Layout::Stereo;
                    failure = renderNoise(rig, 0.0, kBlock, layout, ftz, rng, 1, 1, nullptr, level);
                }
                tally.cell(failure.empty(), how + ", side chain toggled: " + failure);
                // The same rig goes on into the next condition, carrying the state the toggling
                // left behind. Only the failure text starts empty, otherwise the loop below would
                // not run after a failure above.
                failure.clear();
                // The source has a cycle of 3 and the layout a cycle of 2, so after 6 blocks each
                // source has met both layouts: source 0 is mono at k = 0 and stereo at k = 3.
                for (int k = 0; k < 200 && failure.empty(); ++k) {
                    rig.plug().setParameter(kEnvSource, stepValue(rig.plug(), kEnvSource, k % 3));
                    failure = renderNoise(rig, 0.0, kBlock, k % 2 ? Layout::Stereo : Layout::MonoNoSideChain, ftz,
                                          rng, 1, 1, nullptr, level);
                }
                tally.cell(failure.empty(), how + ", envelope source switched: " + failure);
            }
        }

        // In place and out of place give the same bits for the same input.
        // The output check gates subnormals with flush-to-zero on, so it is on.
        FpuMode flushToZero(true);
        for (bool randomSettings : {false, true}) {
            EffectRig inPlace(kRate), outOfPlace(kRate);
            if (randomSettings) {
                // Two generators with one tag, not one generator used twice: the second rig would
                // otherwise get the next values of the sequence, and the outputs would differ for
                // a reason unrelated to the buffers.
                Rng a = rngFor("F2 in-place settings"), b = rngFor("F2 in-place settings");
                randomizeParameters(inPlace.plug(), a, {kPresetSequence});
                randomizeParameters(outOfPlace.plug(), b, {kPresetSequence});
            }
            // One signal generator runs on through the blocks. It fills only the in-place rig, and
            // the samples are then copied, so both rigs get identical bits. The copy has to come
            // before the render, which overwrites the in-place input.
            Rng signal = rngFor("F2 in-place");
            bool same = true;
            int firstBlock = -1;
            std::string checkFailure;
            for (int k = 0; k < 100 && same; ++k) {
                inPlace.prepareInputs(kBlock);
                outOfPlace.prepareInputs(kBlock);
                fillNoise(inPlace.inputs(), 2, kBlock, signal);
                for (int c = 0; c < 2; ++c)
                    std::memcpy(outOfPlace.inputs().channel(c), inPlace.inputs().channel(c), sizeof(float) * kBlock);
                const RenderOutcome a = inPlace.render(kBlock, Layout::InPlace, true);
                const RenderOutcome b = outOfPlace.render(kBlock, Layout::Stereo, true);
                // Both outputs must pass the check before they are compared, as two equal but
                // broken outputs would satisfy the comparison. The level is left out because
                // random settings may be loud.
                same = a.check.okIgnoringLevel() && b.check.okIgnoringLevel();
                if (!same)
                    checkFailure = a.check.first.empty() ? b.check.first : a.check.first;
                // The comparison is of bytes, so it also tells 0.0 from -0.0, which a float
                // comparison would call equal. The loop is skipped when the check has already
                // failed.
                for (int c = 0; c < 2 && same; ++c)
                    same = std::memcmp(inPlace.outputs().channel(c), outOfPlace.outputs().channel(c),
                                       sizeof(float) * kBlock) == 0;
                // The index stays -1 when no block differs. A difference also ends the outer loop,
                // so the number reported is that of the first bad block.
                if (!same)
                    firstBlock = k;
            }
            tally.cell(same, std::string("in-place output differs from out-of-place") + (randomSettings ? " (random)" : "")
                                 + " at block " + std::to_string(firstBlock)
                                 + (checkFailure.empty() ? "" : " (" + checkFailure + ")"));
        }
    });
}

// --- hostile input signals -----------------------------------------------------

enum class Signal { NaNBursts, Infinities, Denormals, FullScaleDC, Nyquist, Noise };

const char* signalName(Signal s)
{
    switch (s) {
    case Signal::NaNBursts: return "NaN bursts";
    case Signal::Infinities: return "+-Inf";
    case Signal::Denormals: return "denormals";
    case Signal::FullScaleDC: return "full-scale DC";
    case Signal::Nyquist: return "Nyquist square";
    case Signal::Noise: return "noise";
    }
    return "?";
}

// Fills the four channels, main and side chain. The offset is the index of the block's first
// sample in the whole run, so patterns tied to n continue across block borders. Bursts fall on the
// same samples in each channel, while the noise around them is drawn per channel.
void fillSignal(Buffers& in, Signal s, int frames, int64_t offset, Rng& rng)
{
    for (int c = 0; c < 4; ++c)
        for (int i = 0; i < frames; ++i) {
            const int64_t n = offset + i;
            // The noise is drawn before the switch, because the burst signals use it between their
            // bursts and the plain noise case uses it as it is.
            float v = rng.noise(0.5f);
            switch (s) {
            // A burst is 64 samples long and comes every 11025 samples, four times a second at
            // 44100 Hz. The second one starts at sample 11025, which is block 21, index 273, so
            // bursts also begin in the middle of a block.
            case Signal::NaNBursts: v = (n % 11025) < 64 ? std::nanf("") : v; break;
            // The sign changes with each sample, +Inf on odd and -Inf on even n. Adding two
            // neighbours therefore gives NaN, so a filter or a sum that lets them in is spoilt
            // quickly.
            case Signal::Infinities: v = (n % 11025) < 64 ? (n % 2 ? INFINITY : -INFINITY) : v; break;
            case Signal::Denormals: v = static_cast<float>((2.0 * rng.uniform() - 1.0) * FLT_MIN); break;
            case Signal::FullScaleDC: v = 1.0f; break;
            // Full scale with a sign change on each sample is a tone at half the sample rate, the
            // steepest signal that fits between -1 and 1.
            case Signal::Nyquist: v = n % 2 ? -1.0f : 1.0f; break;
            case Signal::Noise: break;
            }
            in.channel(c)[i] = v;
        }
}

// The first sample index of a block after its last non-finite input sample
// (0 when every input sample is finite).
int firstSampleAfterNonFinite(const Buffers& in, int frames)
{
    // The result is one past the latest bad sample of any input channel, the side chain included.
    // For the burst at 273 to 336 it is 337. If the last sample of the block is bad it equals
    // frames, and nothing is left to judge in that block.
    int after = 0;
    for (int c = 0; c < in.channels(); ++c)
        for (int i = 0; i < frames; ++i)
            if (!std::isfinite(in.channel(c)[i]))
                after = std::max(after, i + 1);
    return after;
}

// Non-finite output samples at index `from` and later.
int64_t nonFiniteFrom(const Buffers& out, int channels, int frames, int from)
{
    // Each non-finite sample adds 1. With from equal to frames the inner loop does not run and the
    // count is 0.
    int64_t n = 0;
    for (int c = 0; c < channels; ++c)
        for (int i = from; i < frames; ++i)
            n += !std::isfinite(out.channel(c)[i]);
    return n;
}

TEST(Faults, HostileInputSignals)
{
    runGroup("F3 hostile input signals", 600, [] {
        CellTally tally("F3 hostile input signals");
        Rng rng = rngFor("F3");
        const Signal signals[] = {Signal::NaNBursts, Signal::Infinities, Signal::Denormals, Signal::FullScaleDC,
                                  Signal::Nyquist};
        // 172 blocks, or 88064 samples. Bursts start at multiples of 11025, the last at 77175, so
        // each burst signal carries eight of them.
        const int blocks = static_cast<int>(2.0 * kRate / kBlock);
        for (bool ftz : {true, false}) {
            FpuMode mode(ftz);
            for (bool randomSettings : {false, true}) {
                const std::string how = std::string(ftz ? "FTZ" : "no-FTZ") + (randomSettings ? ", random" : "");
                double noiseSeconds = 0.0;
                // Noise has to come first: its time is the divisor for the denormal run that
                // follows. Both runs have the same length and a new rig each.
                for (Signal s : {Signal::Noise, Signal::Denormals}) {
                    // Denormal input timed against noise with FTZ off, side by
                    // side in one run: measured, not gated (no timed assertion).
                    if (ftz)
                        break;
                    EffectRig rig(kRate);
                    rig.prepareInputs(kBlock);
                    // Only the time reported by render is added up. Filling the buffers costs
                    // differently for the two signals and would distort the ratio.
                    double spent = 0.0;
                    for (int k = 0; k < blocks; ++k) {
                        fillSignal(rig.inputs(), s, kBlock, int64_t{k} * kBlock, rng);
                        spent += rig.render(kBlock, Layout::StereoSideChain, ftz).seconds;
                    }
                    if (s == Signal::Noise)
                        noiseSeconds = spent;
                    else {
                        const double ratio = noiseSeconds > 0 ? spent / noiseSeconds : 0.0;
                        // The figure keeps the worst ratio over the passes, so a later, milder one
                        // does not hide it.
                        figures().denormalSlowdown = std::max(figures().denormalSlowdown, ratio);
                        std::printf("F3 %s: denormal input takes %.2f x the time of noise (measured)\n", how.c_str(),
                                    ratio);
                    }
                }
                for (Signal s : signals) {
                    EffectRig rig(kRate);
                    if (randomSettings) {
                        Rng settings = rngFor("F3 settings");
                        randomizeParameters(rig.plug(), settings, {kPresetSequence, kBypass});
                    }
                    // These two signals get a later starting point for the finite check and an
                    // extra run on ordinary noise. The others hold finite samples only, so their
                    // output must be finite from index 0.
                    const bool carriesNonFinite = s == Signal::NaNBursts || s == Signal::Infinities;
                    rig.prepareInputs(kBlock);
                    std::string failure;
                    LevelWatch watch;
                    for (int k = 0; k < blocks && failure.empty(); ++k) {
                        fillSignal(rig.inputs(), s, kBlock, int64_t{k} * kBlock, rng);
                        // Non-finite input samples enter the engines as
                        // silence: the output is finite from the sample after
                        // the last bad one on (in practice from that one).
                        const int clean = carriesNonFinite ? firstSampleAfterNonFinite(rig.inputs(), kBlock) : 0;
                        const RenderOutcome o = rig.render(kBlock, Layout::StereoSideChain, ftz);
                        // Random settings are exempt from the level limit inside the check, so
                        // their level goes to the watch instead. The argument to
                        // okApartFromNonFinite below turns the limit on for default settings only.
                        if (randomSettings)
                            watch.observe(o.check);
                        const bool finiteAfter = nonFiniteFrom(rig.outputs(), 2, kBlock, clean) == 0;
                        // The check is split in two: nonFiniteFrom judges the samples from the
                        // clean index on, and the outcome judges the rest. Using the full check
                        // here would fail a block for non-finite output that is allowed before
                        // that index.
                        const bool ok = finiteAfter && o.check.okApartFromNonFinite(!randomSettings);
                        if (!ok || o.overDeadline)
                            failure = rig.describe(o, kBlock, Layout::StereoSideChain) + " (block " + std::to_string(k)
                                + (finiteAfter ? ")" : ", non-finite output after the last non-finite input sample)");
                    }
                    // This part continues on the rig that took the bursts. A NaN stuck in a filter
                    // or delay memory would show up here, as the input no longer supplies any.
                    if (carriesNonFinite && failure.empty()) {
                        // Clean input after the bursts: every block finite at
                        // once, with no resume.
                        for (int k = 0; k < 40 && failure.empty(); ++k) {
                            // The offset can stay 0, because the noise signal does not depend on
                            // the sample index.
                            fillSignal(rig.inputs(), Signal::Noise, kBlock, 0, rng);
                            const RenderOutcome o = rig.render(kBlock, Layout::StereoSideChain, ftz);
                            if (!o.check.okIgnoringLevel() || (!randomSettings && o.check.overLevel))
                                failure = "clean input after the bursts: " + rig.describe(o, kBlock, Layout::StereoSideChain);
                        }
                    }
                    tally.cell(failure.empty(), how + ", " + signalName(s) + ": " + failure);
                }
                // Bypassed, the bursts pass exactly as they came (NaN payloads
                // too); bypass off, the next block is finite.
                {
                    EffectRig rig(kRate);
                    if (randomSettings) {
                        Rng settings = rngFor("F3 settings");
                        randomizeParameters(rig.plug(), settings, {kPresetSequence, kBypass});
                    }
                    // Bypass is set after the random settings, so it holds whatever they are.
                    rig.plug().setBypass(true);
                    rig.prepareInputs(kBlock);
                    std::string failure;
                    // 44 blocks are 22528 samples, enough for three bursts, at 0, 11025 and 22050.
                    for (int k = 0; k < 44 && failure.empty(); ++k) {
                        fillSignal(rig.inputs(), Signal::NaNBursts, kBlock, int64_t{k} * kBlock, rng);
                        // The outcome is dropped on purpose: bypass has to pass the NaNs on, and
                        // the output check would count them as a failure.
                        rig.render(kBlock, Layout::StereoSideChain, ftz);
                        // Bytes are compared because a NaN is unequal to itself, so a float
                        // comparison would fail on a perfect copy. Only the two main channels have
                        // an output to compare.
                        for (int c = 0; c < 2 && failure.empty(); ++c)
                            if (std::memcmp(rig.outputs().channel(c), rig.inputs().channel(c), sizeof(float) * kBlock) != 0)
                                failure = "bypassed output differs from the input at block " + std::to_string(k);
                    }
                    rig.plug().setBypass(false);
                    // Offset 0 puts a burst in samples 0 to 63 of the first block that is
                    // processed again, so clean is 64 and output from there on must be finite. The
                    // effect gets no settling block after bypass.
                    fillSignal(rig.inputs(), Signal::NaNBursts, kBlock, 0, rng);
                    const int clean = firstSampleAfterNonFinite(rig.inputs(), kBlock);
                    const RenderOutcome o = rig.render(kBlock, Layout::StereoSideChain, ftz);
                    // This block is rendered even if the bypass part failed, but the first failure
                    // text is kept.
                    if (failure.empty() && (nonFiniteFrom(rig.outputs(), 2, kBlock, clean) != 0
                                            || !o.check.okApartFromNonFinite(!randomSettings)))
                        failure = "the first block after bypass: " + rig.describe(o, kBlock, Layout::StereoSideChain);
                    tally.cell(failure.empty(), how + ", NaN bursts through bypass and back: " + failure);
                }
                // 20 s of silence after 1 s of loud noise into a high-Q resonance.
                EffectRig rig(kRate);
                if (randomSettings) {
                    Rng settings = rngFor("F3 settings");
                    randomizeParameters(rig.plug(), settings, {kPresetSequence, kBypass});
                }
                // Set after the random settings, which would otherwise overwrite them. Both
                // filters get full Q at the same frequency value, for a long ringing tail that
                // decays toward the subnormal range.
                rig.plug().setParameter(kFreq, 0.5f);
                rig.plug().setParameter(kQ, 1.0f);
                rig.plug().setParameter(kFreq_b, 0.5f);
                rig.plug().setParameter(kQ_b, 1.0f);
                LevelWatch watch;
                LevelWatch* level = randomSettingsWatch(randomSettings, watch);
                std::string failure =
                    renderNoise(rig, 1.0, kBlock, Layout::StereoSideChain, ftz, rng, 10, 20000, nullptr, level);
                // Nothing fills the inputs after this call. The loop below depends on the buffers
                // it prepares being silent and staying so from block to block.
                rig.prepareInputs(kBlock);
                const int silentBlocks = static_cast<int>(20.0 * kRate / kBlock);
                int64_t subnormals = 0;
                for (int k = 0; k < silentBlocks && failure.empty(); ++k) {
                    const RenderOutcome o = rig.render(kBlock, Layout::StereoSideChain, ftz);
                    // With flush-to-zero on, a subnormal output sample already fails the check.
                    // With it off such samples are legal, so they are counted and only reported.
                    subnormals += o.check.subnormal;
                    if (level)
                        level->observe(o.check);
                    const bool ok = level ? o.check.okIgnoringLevel() : o.check.ok();
                    if (!ok || o.overDeadline)
                        failure = rig.describe(o, kBlock, Layout::StereoSideChain);
                }
                if (!ftz) {
                    figures().subnormalOutputs += subnormals;
                    std::printf("F3 %s, silence after loud noise: %lld subnormal output samples (measured)\n",
                                how.c_str(), static_cast<long long>(subnormals));
                }
                tally.cell(failure.empty(), how + ", silence after loud noise: " + failure);
            }
        }
    });
}

// --- parameter extremes ---------------------------------------------------------

// Values for one parameter alone: 0, 1 and every step edge (with the values
// just either side of it), at most 34 edges.
std::vector<float> extremeValues(Plug& plug, int index)
{
    // A continuous parameter gets just the two ends. One with 4 steps gets edges at 0.25, 0.5 and
    // 0.75, three values at each, so 11 in all. The cap of 34 limits the list to 2 + 33 * 3 = 101
    // values.
    std::vector<float> values = {0.0f, 1.0f};
    const int steps = plug.getParameterSteps(index);
    if (steps > 1) {
        const int edges = std::min(steps, 34);
        for (int k = 1; k < edges; ++k) {
            const float edge = static_cast<float>(k) / static_cast<float>(edges);
            values.push_back(edge);
            // The neighbouring floats sit one rounding step below and above the edge. They catch a
            // conversion from value to step that lands on the wrong side or outside the table.
            values.push_back(std::nextafter(edge, 0.0f));
            values.push_back(std::nextafter(edge, 1.0f));
        }
    }
    return values;
}

void restoreDefaults(Plug& plug)
{
    // This writes each parameter, the stereo mode included, so a caller that wants another mode
    // must set it again afterwards. It does not clear audio state such as filter memories.
    for (int i = 0; i < kNumParams; ++i)
        plug.setParameter(i, plug.getParameterDefault(i));
}

TEST(Faults, ParameterExtremes)
{
    runGroup("F4 parameter extremes", 600, [] {
        CellTally tally("F4 parameter extremes");
        Rng rng = rngFor("F4");
        float peak = 0.0f;
        for (double rate : {44100.0, 96000.0}) {
            for (int stereoMode = 0; stereoMode < 3; ++stereoMode) {
                FpuMode mode(true);
                // One rig serves all the cells of a rate and stereo mode. Audio state runs on from
                // cell to cell, so each extreme also meets the tail of the previous one.
                EffectRig rig(rate);
                Plug& plug = rig.plug();
                const std::string how = rateText(rate) + ", stereo mode " + std::to_string(stereoMode);
                // Restoring defaults and drawing random settings both overwrite the stereo mode,
                // so this is called again after each of them.
                auto setStereoMode = [&] { plug.setParameter(kStereoMode, stepValue(plug, kStereoMode, stereoMode)); };
                for (int i = 0; i < kNumParams; ++i) {
                    for (float v : extremeValues(plug, i)) {
                        restoreDefaults(plug);
                        setStereoMode();
                        // The value under test is written last. When i is the stereo mode itself,
                        // the extreme therefore wins over the mode of the outer loop.
                        plug.setParameter(i, v);
                        const std::string failure = renderNoise(rig, 0.0, kBlock, Layout::StereoSideChain, true, rng, 2, 2);
                        tally.cell(failure.empty(), how + ", parameter " + std::to_string(i) + " = "
                                                        + std::to_string(v) + ": " + failure);
                    }
                }
                // The minimum pass puts the stereo mode of the outer loop back, since 0 would
                // replace it. The maximum pass leaves it at 1.0 with the rest, so it is the same
                // in the three mode passes.
                for (float v : {0.0f, 1.0f}) {
                    for (int i = 0; i < kNumParams; ++i)
                        plug.setParameter(i, v);
                    if (v == 0.0f)
                        setStereoMode();
                    // A step of the whole parameter set is followed by resume here, unlike in the
                    // single-parameter cells, which go on without one.
                    plug.resume();
                    const std::string failure = renderNoise(rig, 0.0, kBlock, Layout::StereoSideChain, true, rng, 5, 5);
                    tally.cell(failure.empty(), how + (v == 0.0f ? ", all at minimum: " : ", all at maximum: ") + failure);
                }
                // The generator is not restarted, so the 50 sets differ from each other and
                // between modes and rates: 300 sets in total.
                for (int set = 0; set < 50; ++set) {
                    randomizeParameters(plug, rng);
                    setStereoMode();
                    LevelWatch watch;
                    const std::string failure =
                        renderNoise(rig, 0.0, kBlock, Layout::StereoSideChain, true, rng, 5, 5, &peak, &watch);
                    tally.cell(failure.empty(), how + ", random set " + std::to_string(set) + ": " + failure);
                }
            }
        }
        // The peak is floored at 1e-9 so that a silent run prints -180 dBFS instead of taking the
        // logarithm of 0. A peak of 10 would print as 20 dBFS.
        std::printf("F4: largest |output| with random settings on noise of 0.5: %.1f (%.1f dBFS; reported)\n", peak,
                    20.0 * std::log10(std::max(peak, 1e-9f)));
    });
}

// --- automation during render -------------------------------------------------

// Parameters that automation may change while allocations are gated to zero:
// all but the preset sequencer's switch (its program change allocates by
// design).
int randomAutomatedParameter(Rng& rng)
{
    // The range includes both ends. A draw of the excluded index becomes its lower neighbour,
    // which is cheaper than drawing again but makes that neighbour twice as likely. It needs
    // kPresetSequence to be above 0, or the result would be -1.
    int i = rng.range(0, kNumParams - 1);
    return i == kPresetSequence ? kPresetSequence - 1 : i;
}

TEST(Faults, AutomationDuringRender)
{
    runGroup("F5 automation during render", 600, [] {
        CellTally tally("F5 automation during render");
        Rng rng = rngFor("F5");
        // Without a counting build the allocation gate is skipped and only the sound and the
        // deadline decide the cell.
        const bool counting = alloc::available();
        int64_t changes = 0;
        for (bool ftz : {true, false}) {
            FpuMode mode(ftz);
            // The validator pattern: sub-blocks of 32 with 10 random changes before each.
            {
                EffectRig rig(kRate);
                rig.prepareInputs(4096);
                // Rendered before the counting begins and not added to the total, so growth of the
                // work buffers is not held against the automation. No later block on this rig is
                // longer than 4096.
                rig.render(4096, Layout::StereoSideChain, ftz);  // work buffers at their largest
                std::string failure;
                int64_t allocations = 0;
                // 186 blocks of 32 samples are 5952 samples and 1860 parameter changes for each
                // FPU mode.
                for (int k = 0; k < 186 && failure.empty(); ++k) {
                    for (int c = 0; c < 10; ++c, ++changes)
                        rig.plug().setParameter(randomAutomatedParameter(rng), static_cast<float>(rng.uniform()));
                    fillNoise(rig.inputs(), 4, 32, rng);
                    const RenderOutcome o = rig.render(32, Layout::StereoSideChain, ftz);
                    // The count comes from the render call alone. What setParameter allocates
                    // outside it is not part of this gate.
                    allocations += o.allocations;
                    if (!o.check.ok() || o.overDeadline)
                        failure = rig.describe(o, 32, Layout::StereoSideChain);
                }
                // Reported only when the sound was fine, so the more telling failure text is not
                // replaced.
                if (counting && failure.empty() && allocations != 0)
                    failure = std::to_string(allocations) + " allocations inside render";
                tally.cell(failure.empty(), std::string(ftz ? "FTZ" : "no-FTZ") + ", 32-sample sub-blocks: " + failure);
            }
            // Dense changes every 1, 10 and 100 samples for 1, 10 and all parameters.
            for (int interval : {1, 10, 100}) {
                for (int count : {1, 10, int{kNumParams}}) {
                    EffectRig rig(kRate);
                    rig.prepareInputs(4096);
                    rig.render(4096, Layout::StereoSideChain, ftz);
                    // Aims at about 2000 changes per cell, within one to 4096 samples' worth of
                    // blocks. Interval 1 and count 1 give 2000 blocks of one sample. Interval 100
                    // and count 1 would need 200000 samples and is cut to 4096, which makes 41
                    // blocks. The lower bound keeps at least one block when the count is large.
                    const int samples = std::min(4096, std::max(interval, 2000 * interval / count));
                    std::string failure;
                    int64_t allocations = 0;
                    for (int done = 0; done < samples && failure.empty(); done += interval) {
                        for (int c = 0; c < count; ++c, ++changes) {
                            // With the full count, c walks through the parameters in order so that
                            // each is written once per block. Random draws would repeat some and
                            // miss others. The walk also reaches the sequencer switch, which the
                            // next line leaves out.
                            const int p = count == kNumParams ? c : randomAutomatedParameter(rng);
                            if (p != kPresetSequence)
                                rig.plug().setParameter(p, static_cast<float>(rng.uniform()));
                        }
                        fillNoise(rig.inputs(), 4, interval, rng);
                        // The block length equals the interval, so the changes fall exactly
                        // between renders. Interval 1 means blocks of a single sample.
                        const RenderOutcome o = rig.render(interval, Layout::StereoSideChain, ftz);
                        allocations += o.allocations;
                        if (!o.check.ok() || o.overDeadline)
                            failure = rig.describe(o, interval, Layout::StereoSideChain);
                    }
                    if (counting && failure.empty() && allocations != 0)
                        failure = std::to_string(allocations) + " allocations inside render";
                    tally.cell(failure.empty(), std::string(ftz ? "FTZ" : "no-FTZ") + ", every "
                                                    + std::to_string(interval) + " samples, " + std::to_string(count)
                                                    + " parameters: " + failure);
                }
            }
        }
        std::printf("F5: %lld parameter changes during render%s\n", static_cast<long long>(changes),
                    counting ? ", render-thread allocations counted" : " (allocations not counted in this build)");
        // Failing cells stop early and make fewer changes. This floor keeps a run that was cut
        // short from counting as full coverage.
        EXPECT_GE(changes, 10000);
    });
}

// Click metric: a 1 kHz sine at -6 dBFS, one step change of a continuous
// parameter between two blocks; the largest sample-to-sample jump in the 5 ms
// after the change over the largest jump in steady state. Gated at 2 for the
// filter's frequency and Q, which the engine ramps. Decided for the rest:
// measured, not gated. The engine applies its other control signals (gain,
// feedback, wet share, effects mix...) at the sample they change, as
// specified, so a step of the parameter is a step of the output (gain 4.2,
// feedback 3.2 here); the delay time glides by its smoothing, and the pitch
// change of the glide steepens the sine (2.9). Smoothing them would change
// the specified output.
TEST(Faults, ClickMetric)
{
    runGroup("F5 click metric", 300, [] {
        CellTally tally("F5 click metric");
        const int gated[] = {kFreq, kQ, kFreq_b, kQ_b};
        const int chunk = 64;
        std::vector<std::pair<double, int>> reported;
        // Used only to ask which parameters are continuous. Each measured parameter gets a rig of
        // its own, so an earlier change cannot colour a later ratio.
        EffectRig probe(kRate);
        for (int p = 0; p < kNumParams; ++p) {
            // A step count of 0 marks a continuous parameter. Stepped ones jump by nature and are
            // left out.
            if (probe.plug().getParameterSteps(p) != 0)
                continue;
            const bool isGated = std::find(std::begin(gated), std::end(gated), p) != std::end(gated);
            EffectRig rig(kRate);
            Plug& plug = rig.plug();
            // The filter where a change is audible on a 1 kHz tone.
            plug.setParameter(kFreq, 0.7f);
            plug.setParameter(kFreq_b, 0.7f);
            // Read after the two frequencies are set, so for kFreq the change goes from 0.7 to
            // 0.4.
            const float from = plug.getParameter(p);
            // The change is always 0.3 and moves toward the roomier side, so it stays within 0 to
            // 1: 0.5 goes to 0.8 and 0.9 goes to 0.6.
            const float to = from > 0.5f ? from - 0.3f : from + 0.3f;
            int64_t n = 0;
            float last = 0.0f;
            // Renders whole chunks and returns the largest jump between neighbouring output
            // samples. The sample count n and the last output are captured by reference, so the
            // sine keeps its phase between calls and the jump across the moment of the change is
            // measured too.
            auto run = [&](int frames) {
                double largest = 0.0;
                for (int done = 0; done < frames; done += chunk) {
                    rig.prepareInputs(chunk);
                    for (int c = 0; c < 4; ++c)
                        for (int i = 0; i < chunk; ++i)
                            rig.inputs().channel(c)[i] =
                                static_cast<float>(0.5 * std::sin(2.0 * M_PI * 1000.0 * static_cast<double>(n + i) / kRate));
                    n += chunk;
                    rig.render(chunk, Layout::Stereo, true);
                    for (int i = 0; i < chunk; ++i) {
                        const float y = rig.outputs().channel(0)[i];
                        largest = std::max(largest, static_cast<double>(std::fabs(y - last)));
                        last = y;
                    }
                }
                return largest;
            };
            // The result is thrown away. This run lets the start-up pass, including the false jump
            // from the initial last value of 0 to the first output sample.
            run(static_cast<int>(0.5 * kRate));
            // For a sine that comes through unchanged this is about 0.071, from 0.5 * 2 * pi *
            // 1000 / 44100. A gated parameter may then cause a jump of at most 0.142.
            const double steady = run(static_cast<int>(0.1 * kRate));
            plug.setParameter(p, to);
            // 5 ms are 220 samples. With the extra chunk that makes 284, which the loop rounds up
            // to five chunks, or 320 samples, so the window covers the 5 ms in full.
            const double after = run(static_cast<int>(0.005 * kRate) + chunk);
            // If the steady output is silent there is nothing to divide by. Sound that appears
            // after the change then counts as a huge click of 1e9, and continued silence as 1.
            const double ratio = steady > 1e-9 ? after / steady : (after > 1e-9 ? 1e9 : 1.0);
            if (isGated)
                tally.cell(ratio <= 2.0, "parameter " + std::to_string(p) + " click ratio " + std::to_string(ratio));
            else
                reported.emplace_back(ratio, p);
        }
        // Sorting through reverse iterators puts the largest ratio first, which the figure and the
        // printed top twelve below rely on.
        std::sort(reported.rbegin(), reported.rend());
        if (!reported.empty())
            figures().largestUngatedClick = std::max(figures().largestUngatedClick, reported.front().first);
        std::printf("F5 click metric of the unsmoothed parameters (measured, largest first):");
        for (size_t k = 0; k < reported.size() && k < 12; ++k)
            std::printf(" p%d %.2f", reported[k].second, reported[k].first);
        std::printf("\n");
    });
}

// --- API misuse ---------------------------------------------------------------

// A text buffer of exactly `size` bytes followed by a 16-byte canary.
struct TextBuffer {
    // The text area is filled with the canary byte as well, so it holds no zero at the start:
    // terminated() is true only if the callee wrote a terminator. Inside the initializers, size
    // means the argument, so it does not matter that bytes is declared and set up before the
    // member size.
    explicit TextBuffer(size_t size) : bytes(size + 16, '\x5A'), size(size) {}
    char* data() { return bytes.data(); }
    // Detects writes up to 16 bytes past the end. The spare bytes belong to the vector, so such an
    // overrun is reported and does not damage other memory.
    bool canaryIntact() const
    {
        for (size_t i = size; i < bytes.size(); ++i)
            if (bytes[i] != '\x5A')
                return false;
        return true;
    }
    // Searches the first size bytes only, so a terminator that landed in the canary does not
    // count.
    bool terminated() const { return std::memchr(bytes.data(), 0, size) != nullptr; }
    std::vector<char> bytes;
    size_t size;
};

TEST(Faults, ParameterApiMisuse)
{
    runGroup("F6 parameter API misuse", 300, [] {
        CellTally tally("F6 parameter API misuse");
        Rng rng = rngFor("F6");
        // Starts with indexes outside the real parameters, down to both ends of int. 999 and 1008
        // lie just outside the range 1000 to 1007 that is added below.
        std::vector<int> indexes = {-1, 135, 499, 500, 999, 1008, INT_MAX, INT_MIN};
        for (int i = 0; i < kNumParams; ++i)
            indexes.push_back(i);
        for (int i = 1000; i <= 1007; ++i)
            indexes.push_back(i);
        const float values[] = {-1e30f, -1.0f, -0.0f, 0.0f, FLT_MIN / 2, 0.5f, 1.0f, 1.5f, 1e30f,
                                std::nanf(""), INFINITY, -INFINITY};
        FpuMode mode(true);
        EffectRig rig(kRate);
        Plug& plug = rig.plug();
        for (float v : values) {
            std::string failure;
            for (int i : indexes) {
                plug.setParameter(i, v);
                const float back = plug.getParameter(i);
                // Only real parameters must answer with a finite number, even after being set to
                // NaN or infinity. For the other indexes the call merely has to return.
                if (i >= 0 && i < kNumParams && !std::isfinite(back))
                    failure = "getParameter(" + std::to_string(i) + ") answers " + std::to_string(back);
            }
            // Rendered after the value has gone to each index, so the check covers what the engine
            // makes of the whole set. The defaults are restored afterwards so that the next value
            // starts from the same place.
            if (failure.empty())
                failure = renderNoise(rig, 0.0, kBlock, Layout::StereoSideChain, true, rng, 2, 2);
            tally.cell(failure.empty(), "every index set to " + std::to_string(v) + ": " + failure);
            restoreDefaults(plug);
        }
        // Getters into buffers of the sizes the effect documents, with canaries.
        std::string failure;
        for (int i : indexes) {
            TextBuffer name(32), label(32), display(64);
            plug.getParameterName(i, name.data());
            plug.getParameterLabel(i, label.data());
            plug.getParameterDisplay(i, display.data());
            for (const TextBuffer* b : {&name, &label, &display})
                if (!b->canaryIntact() || (i >= 0 && i < kNumParams && !b->terminated()))
                    failure = "text getter of parameter " + std::to_string(i) + " overran or left no terminator";
        }
        tally.cell(failure.empty(), failure);
        // Program names and program changes out of range, and names too long.
        failure.clear();
        const std::string longName(100, 'n');
        // The out-of-range numbers come first and the valid 0 and 63 last, so the long-name check
        // below follows a valid program change.
        for (int p : {-1, 64, INT_MAX, INT_MIN, 0, 63}) {
            TextBuffer name(24);
            plug.getProgramNameIndexed(0, p, name.data());
            // Only an overrun counts here, since a name lookup out of range may write nothing. The
            // current program's name further down must be terminated whatever number was asked for
            // before.
            if (!name.canaryIntact())
                failure = "getProgramNameIndexed(" + std::to_string(p) + ") overran its buffer";
            plug.setProgramNameIndexed(longName.c_str(), p);
            plug.setProgram(p);
            TextBuffer current(24);
            plug.getProgramName(current.data());
            if (!current.canaryIntact() || !current.terminated())
                failure = "getProgramName after program " + std::to_string(p) + " overran its buffer";
        }
        // setProgramName is given a writable buffer, so the text is copied into one, with its
        // terminator added by hand.
        std::vector<char> longText(longName.begin(), longName.end());
        longText.push_back(0);
        plug.setProgramName(longText.data());
        TextBuffer current(24);
        plug.getProgramName(current.data());
        // The order of the tests matters: strlen runs only once a terminator is known to lie
        // inside the buffer. 24 bytes hold 23 characters and the terminator.
        if (!current.canaryIntact() || !current.terminated() || std::strlen(current.data()) > 23)
            failure = "a 100-character program name was not cut to 23";
        if (failure.empty())
            failure = renderNoise(rig, 0.0, kBlock, Layout::StereoSideChain, true, rng, 2, 2);
        tally.cell(failure.empty(), failure);
        // Five random values per parameter through the value text: the text
        // is terminated inside its buffer and the next render is clean.
        failure.clear();
        for (int i = 0; i < kNumParams && failure.empty(); ++i)
            for (int k = 0; k < 5; ++k) {
                TextBuffer text(64);
                // The last argument alternates, so each parameter is tried with it false three
                // times and true twice.
                plug.displayValue(i, static_cast<float>(rng.uniform()), text.data(), k % 2 == 1);
                if (!text.canaryIntact() || !text.terminated())
                    failure = "displayValue of parameter " + std::to_string(i) + " overran its buffer";
            }
        tally.cell(failure.empty(), failure);
    });
}

// --- transport and tempo ----------------------------------------------------------

struct TransportCase {
    std::string name;
    // The block number lets a case set up the transport once at block 0 and change single fields
    // on later blocks. It runs on the calling thread just before the render that sees the change.
    std::function<void(EffectRig&, int block)> before;  // before every block
};

// Turns on the parts that follow the host's time, so that the bad tempos and positions reach code
// that computes with them. With default settings much of that might stay idle.
void sequencerAndSyncedLFOs(Plug& plug)
{
    for (int k = 0; k < 8; ++k)
        plug.setProgramNameIndexed(("step " + std::to_string(k)).c_str(), k);
    plug.setParameter(kPresetSequence, 1.0f);
    plug.setParameter(kSequenceRate, 1.0f);  // the fastest rate
    for (int p : {kMod12, kMod23, kMod35, kMod13_b})
        plug.setParameter(p, 0.9f);
    for (int p : {kSync1, kSync2, kSync3})
        plug.setParameter(p, 1.0f);
}

TEST(Faults, HostileTransportAndTempo)
{
    runGroup("F7 transport and tempo", 600, [] {
        CellTally tally("F7 transport and tempo");
        Rng rng = rngFor("F7");
        std::vector<TransportCase> cases;
        cases.push_back({"no time information", [](EffectRig& r, int) { r.noTime(); }});
        // The tempo is captured by value because the cases run after this loop has ended. The list
        // covers zero, extremes at both ends, NaN and infinity, each set once at block 0.
        for (double tempo : {0.0, 1e-6, 1.0, 20.0, 120.0, 999.0, 1e6, std::nan(""), double{INFINITY}})
            cases.push_back({"tempo " + std::to_string(tempo), [tempo](EffectRig& r, int block) {
                                 if (block == 0)
                                     r.setTransport(tempo, 0.0, true);
                             }});
        // Includes a zero numerator, a zero denominator and both, which would break a bar length
        // obtained by plain division.
        for (auto sig : {std::pair<int, int>{0, 0}, {0, 4}, {4, 0}, {1, 1}, {7, 8}, {99, 64}})
            cases.push_back({"signature " + std::to_string(sig.first) + "/" + std::to_string(sig.second),
                             [sig](EffectRig& r, int block) {
                                 if (block == 0)
                                     r.setTransport(120.0, 3.3, true, sig.first, sig.second);
                             }});
        for (double ppq : {-1e6, -3.5, 1e15, 1e300, std::nan("")})
            cases.push_back({"position " + std::to_string(ppq), [ppq](EffectRig& r, int block) {
                                 if (block == 0)
                                     r.setTransport(120.0, ppq, true);
                                 // Written again before each block, so the position is the same
                                 // bad value each time instead of moving on from it.
                                 r.host().time.ppqPos = ppq;
                                 r.host().time.barStartPos = ppq;
                                 r.host().time.samplePos = ppq;
                             }});
        // Returns a hook that keeps its own copies of start and end, since the arguments are gone
        // by the time it runs.
        auto loop = [](double start, double end) {
            return [start, end](EffectRig& r, int block) {
                if (block == 0)
                    r.setTransport(140.0, start, true);
                VstTimeInfo& t = r.host().time;
                t.flags |= kVstCyclePosValid | kVstTransportCycleActive;
                t.cycleStartPos = start;
                t.cycleEndPos = end;
                // Uses the larger and the smaller of the two ends, so the position still wraps
                // when they are reversed: for 8 and 4 it goes back to 4 once past 8. With both at
                // 4 it is thrown back to 4 whenever it moves on.
                if (t.ppqPos > std::max(start, end))
                    t.ppqPos = std::min(start, end);
            };
        };
        cases.push_back({"loop start after loop end", loop(8.0, 4.0)});
        cases.push_back({"loop of length 0", loop(4.0, 4.0)});
        // The shared generator is captured by reference. It is declared before the cases and
        // outlives them, and the noise fill draws from the same sequence.
        cases.push_back({"jump every block", [&rng](EffectRig& r, int block) {
                             if (block == 0)
                                 r.setTransport(120.0, 0.0, true);
                             r.host().time.ppqPos = rng.uniform() * 1000.0;
                         }});
        cases.push_back({"play/stop every block", [](EffectRig& r, int block) {
                             if (block == 0)
                                 r.setTransport(120.0, 0.0, true);
                             // Exclusive or flips the playing flag before each block, the first
                             // included, so start and stop come in turn.
                             r.host().time.flags ^= kVstTransportPlaying;
                         }});
        cases.push_back({"rewind every block", [](EffectRig& r, int block) {
                             if (block == 0)
                                 r.setTransport(120.0, 0.0, true);
                             // The position returns to 0 on odd blocks and is left as the rig has
                             // it on even ones.
                             if (block % 2)
                                 r.host().time.ppqPos = 0.0;
                         }});
        const int blocks = static_cast<int>(5.0 * kRate / kBlock);
        for (bool ftz : {true, false}) {
            FpuMode mode(ftz);
            for (const TransportCase& c : cases) {
                // Each case gets a new rig, because a bad tempo or position may leave traces in
                // the sequencer and the LFOs that would blur the next case.
                EffectRig rig(kRate);
                sequencerAndSyncedLFOs(rig.plug());
                rig.prepareInputs(kBlock);
                std::string failure;
                for (int k = 0; k < blocks && failure.empty(); ++k) {
                    c.before(rig, k);
                    fillNoise(rig.inputs(), 4, kBlock, rng);
                    const RenderOutcome o = rig.render(kBlock, Layout::StereoSideChain, ftz);
                    if (!o.check.ok() || o.overDeadline)
                        failure = rig.describe(o, kBlock, Layout::StereoSideChain) + " (block " + std::to_string(k) + ")";
                }
                tally.cell(failure.empty(), std::string(ftz ? "FTZ, " : "no-FTZ, ") + c.name + ": " + failure);
            }
        }
    });
}

// --- MIDI floods ------------------------------------------------------------------

TEST(Faults, MidiFloods)
{
    runGroup("F8 MIDI", 300, [] {
        CellTally tally("F8 MIDI");
        Rng rng = rngFor("F8");
        const int blocks = static_cast<int>(2.0 * kRate / kBlock);
        for (bool ftz : {true, false}) {
            FpuMode mode(ftz);
            EffectRig rig(kRate);
            rig.prepareInputs(kBlock);
            std::string failure;
            // The vector is allocated once and its 1000 events are rewritten for each block, which
            // makes 172000 events per FPU mode.
            std::vector<VstMidiEvent> events(1000);
            for (int k = 0; k < blocks && failure.empty(); ++k) {
                for (VstMidiEvent& e : events) {
                    // Resets the whole event first, so no field survives from the previous block.
                    e = VstMidiEvent();
                    e.type = kVstMidiType;
                    e.byteSize = sizeof(VstMidiEvent);
                    const int channel = rng.range(0, 15);
                    const int kind = rng.range(0, 9);
                    // Ten kinds with equal chance. Note-on appears three times, as kinds 0, 3 and
                    // 9, and kind 3 is given velocity 0, which MIDI defines as a note-off. The
                    // rest are note-off, pitch bend, controllers, program change, both pressure
                    // messages and system messages.
                    const unsigned char status[] = {0x90, 0x80, 0xE0, 0x90, 0xB0, 0xC0, 0xD0, 0xA0, 0xF0, 0x90};
                    // Below 0xF0 the low four bits are the channel. At 0xF0 they select the system
                    // message instead, so a random value there covers 0xF0 to 0xFF.
                    e.midiData[0] = static_cast<char>(status[kind] | (status[kind] < 0xF0 ? channel : rng.range(0, 15)));
                    e.midiData[1] = static_cast<char>(rng.range(0, 255));  // also bytes above 127
                    e.midiData[2] = static_cast<char>(kind == 3 ? 0 : rng.range(0, 255));  // velocity-0 note-on
                    if (kind == 2) {  // bends 0, 8192 and 16383
                        // One third each for the two ends and the centre of the bend range.
                        const int bend = rng.range(0, 2) == 0 ? 0 : rng.chance(0.5) ? 8192 : 16383;
                        // A bend is 14 bits, low seven first: 8192 becomes the bytes 0 and 64, and
                        // 16383 becomes 127 and 127. This replaces the random data bytes set
                        // above.
                        e.midiData[1] = static_cast<char>(bend & 0x7F);
                        e.midiData[2] = static_cast<char>(bend >> 7);
                    }
                    const int d = rng.range(0, 3);
                    // A quarter of the events lie before the block, a quarter at or past its end
                    // (512 and up) and half inside it. They are not sorted by time, so neither
                    // order nor range can be taken for granted by the receiver.
                    e.deltaFrames = d == 0 ? -rng.range(1, 100000) : d == 1 ? kBlock + rng.range(0, 100000) : rng.range(0, kBlock - 1);
                }
                // Sent before the render, as a host delivers events for the block that is about to
                // be processed.
                rig.sendMidi(events);
                fillNoise(rig.inputs(), 4, kBlock, rng);
                const RenderOutcome o = rig.render(kBlock, Layout::StereoSideChain, ftz);
                if (!o.check.ok() || o.overDeadline)
                    failure = rig.describe(o, kBlock, Layout::StereoSideChain);
            }
            tally.cell(failure.empty(), std::string(ftz ? "FTZ" : "no-FTZ") + ": " + failure);
        }
    });
}

}  // namespace
}  // namespace rel
