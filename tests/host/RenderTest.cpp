// Real-time render through the module: the dry path and its latency, the
// side chain, the host bypass, transport and MIDI.
#include "support/ModuleFixture.h"

#include <cstdio>
#include <unistd.h>

using namespace hosttest;

using RenderTest = ModuleTest;

TEST_F(RenderTest, DryOutputIsTheInputDelayedByTheLatency)
{
    struct Case {
        OSType type;
        int32_t stereoMode; // host value of kStereoMode
        int32_t block;
    };
    // Block lengths run from 64 to 4096 and include 100, which is no power of two, since the delay
    // must not depend on how the host cuts the signal. Stereo meets the stereo mode at its lowest,
    // middle and highest value.
    const Case cases[] = {
        {kRTMN, kMin, 512}, {kRTMN, kMin, 64},   {kRTST, kMin, 512},
        {kRTST, 0, 1024},   {kRTST, kMax, 100},  {kRTST, kMax, 4096},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(simhost::fourCCText(c.type) + " mode " + std::to_string(c.stereoMode) + " block "
                     + std::to_string(c.block));
        auto instance = make(c.type);
        makeDry(*instance);
        instance->setValue(kStereoModeControl, c.stereoMode);
        // Two different seeds give unrelated noise, so a stereo mode that swapped or mixed the
        // channels on the dry path would fail the comparison.
        const auto left = noise(9000, 5, 0.25);
        const auto right = noise(9000, 6, 0.25);
        const auto out = c.type == kRTMN ? instance->process({left}, {}, c.block)
                                         : instance->process({left, right}, {}, c.block);
        EXPECT_EQ(firstMismatchDelayed(left, out[0], kLatency), -1);
        if (c.type == kRTST) {
            EXPECT_EQ(firstMismatchDelayed(right, out[1], kLatency), -1);
        }
    }
}

// Each query answers what the query before it found and then looks up the current latency for the
// next. The answers therefore run 0, L, L, then L, 0 after the bypass goes on, and 0, L after it
// goes off, with L as kLatency. A host has to ask twice to see a change.
TEST_F(RenderTest, LatencyIsAnsweredOneQueryLate)
{
    auto instance = make(kRTST);
    // The effect learns its latency in its 10 ms idle tick, which the host's
    // message loop runs.
    simhost::pumpMessages(20);
    EXPECT_EQ(instance->delaySamples(), 0) << "the first query answers the value before any";
    const int32_t second = instance->delaySamples();
    EXPECT_EQ(second, kLatency);
    EXPECT_EQ(instance->delaySamples(), kLatency);

    // A bypassed effect adds no delay, so the latency itself drops to 0 at once; only the answer
    // lags behind.
    instance->setBypass(true);
    EXPECT_EQ(instance->delaySamples(), kLatency) << "one more query answers the old latency";
    EXPECT_EQ(instance->delaySamples(), 0);
    instance->setBypass(false);
    EXPECT_EQ(instance->delaySamples(), 0);
    EXPECT_EQ(instance->delaySamples(), kLatency);
}

TEST_F(RenderTest, HostBypassCopiesInputToOutputAndFreezesTheEffect)
{
    for (OSType type : {kRTMN, kRTST}) {
        SCOPED_TRACE(simhost::fourCCText(type));
        auto instance = make(type);
        makeDry(*instance);
        // Each stretch has its own seed, so an output sample can be traced to the stretch it came
        // from.
        const auto before = noise(1000, 21);
        const auto during = noise(3000, 22);
        const auto after = noise(1000, 23);
        const int channels = instance->outputChannels();
        std::vector<std::vector<float>> in(static_cast<size_t>(channels), before);
        instance->process(in, {}, 500);

        instance->setBypass(true);
        std::vector<std::vector<float>> inDuring(static_cast<size_t>(channels), during);
        const auto out = instance->process(inDuring, {}, 256);
        // The delay passed here is 0: while bypassed, output sample i is input sample i, without
        // the effect's latency.
        for (int c = 0; c < channels; ++c)
            EXPECT_EQ(firstMismatchDelayed(during, out[static_cast<size_t>(c)], 0), -1);

        // Unbypassed, the effect continues where it stopped: its delay still
        // holds the last inputs before the bypass.
        instance->setBypass(false);
        std::vector<std::vector<float>> inAfter(static_cast<size_t>(channels), after);
        const auto resumed = instance->process(inAfter, {}, 500);
        // The first kLatency samples after the bypass are the last ones heard before it: sample 0
        // is before[1000 - kLatency]. Had the delay kept running, the end of the bypassed stretch
        // would come out here instead. This needs a first stretch at least kLatency samples long.
        for (size_t i = 0; i < kLatency; ++i)
            ASSERT_EQ(resumed[0][i], before[before.size() - kLatency + i]) << i;
        for (size_t i = kLatency; i < after.size(); ++i)
            ASSERT_EQ(resumed[0][i], after[i - kLatency]) << i;
    }
}

namespace {

// Both engines dry, the envelope follower on wet/dry at +100 %, listening to
// the side chain only (kEnvSource "Ext").
void envelopeOnWetDry(simhost::Instance& instance, int32_t envSource)
{
    // With both engines dry the output is an exact delayed copy until something moves wet/dry, so
    // any difference can be put down to the envelope.
    makeDry(instance);
    instance.setValue(kEnvToWetControl, kMax);
    instance.setValue(kEnvSourceControl, envSource);
}

} // namespace

TEST_F(RenderTest, SideChainReachesTheEnvelopeFollower)
{
    constexpr int32_t kExt = 0;     // normalised 0.5: plain 1
    constexpr int32_t kInt = kMax;  // plain 2
    struct Case {
        const char* name;
        OSType type;
        int32_t source;
        bool enabled;
        int32_t connection;
        bool loudKey;
        bool modulated;
    };
    // Modulation needs four things together: the external source, an enabled side chain, a
    // connection and a loud key. The two rows that expect it have all four, and each other row
    // takes away exactly one.
    const Case cases[] = {
        {"mono, silent key", kRTMN, kExt, true, 1, false, false},
        {"mono, loud key", kRTMN, kExt, true, 1, true, true},
        {"stereo, silent key", kRTST, kExt, true, 1, false, false},
        {"stereo, loud key", kRTST, kExt, true, 1, true, true},
        {"stereo, no connection", kRTST, kExt, true, kNoSideChainConnection, true, false},
        {"stereo, not enabled", kRTST, kExt, false, 1, true, false},
        {"mono, no connection", kRTMN, kExt, true, kNoSideChainConnection, true, false},
        {"stereo, internal source", kRTST, kInt, true, 1, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto instance = make(c.type);
        envelopeOnWetDry(*instance, c.source);
        instance->setSideChain(c.enabled, c.connection);
        // A quiet main input, so "Int" has nothing to follow.
        const auto main = sine(16384, 300.0, 44100.0, 0.001);
        const auto key = c.loudKey ? sine(16384, 150.0, 44100.0, 0.9) : std::vector<float>(16384, 0.0f);
        const std::vector<std::vector<float>> in =
            c.type == kRTMN ? std::vector<std::vector<float>>{main} : std::vector<std::vector<float>>{main, main};
        const auto out = instance->process(in, key, 512);
        // The test asks only whether the output still equals the delayed input, not how far it
        // strays, so even a small effect of the key counts as modulation.
        const bool exact = firstMismatchDelayed(main, out[0], kLatency) == -1;
        EXPECT_EQ(!exact, c.modulated);
    }
}

TEST_F(RenderTest, TempoAndPositionReachTheLFOs)
{
    // LFO 1 on wet/dry at +100 % with both engines dry: the output leaves the
    // delayed input only where the LFO runs.
    const auto in = noise(8192, 31, 0.3);
    // The transport is set before the instance is made, and each run gets a new instance, so no
    // LFO phase or delay content carries over. Without that, the repeated run below could not
    // match sample for sample.
    auto run = [&](int32_t version, int64_t position, double tempo) {
        simhost::Transport::setVersion(version);
        simhost::Transport::setTempo(tempo);
        simhost::Transport::setPosition(position);
        simhost::Transport::setPlaying(true);
        auto instance = make(kRTST);
        makeDry(*instance);
        instance->setValue(kLFO1ToWetControl, kMax);
        return instance->process({in, in}, {}, 512)[0];
    };
    // Version 1 stands for a transport that gives no valid tempo, although 120 has been set; the
    // later runs use version 7, which does give one.
    const auto noTempo = run(1, 0, 120.0);
    EXPECT_EQ(firstMismatchDelayed(in, noTempo, kLatency), -1) << "no valid tempo: the LFO writes nothing";

    const auto atZero = run(7, 0, 120.0);
    EXPECT_NE(firstMismatchDelayed(in, atZero, kLatency), -1) << "with a tempo the LFO modulates";
    const auto atZeroAgain = run(7, 0, 120.0);
    EXPECT_EQ(atZero, atZeroAgain) << "the same transport gives the same output";

    // At 120 bpm and 44100 Hz a beat is 22050 samples, so 44100 samples are two beats, half of a
    // 4/4 bar.
    const auto halfBarLater = run(7, 44100, 120.0);
    EXPECT_NE(atZero, halfBarLater) << "the bar position moves the LFO";
    const auto slower = run(7, 0, 60.0);
    EXPECT_NE(atZero, slower) << "the tempo sets the LFO's rate";
}

TEST_F(RenderTest, EachBlockWritesOneBarLine)
{
    simhost::Transport::setTempo(120.0);
    // Four beats of 22050 samples make a bar of 88200. Two whole bars and one beat have passed,
    // and both counts start at one, hence bar 3, beat 2 with no ticks left over.
    simhost::Transport::setPosition(2 * 88200 + 22050); // bar 3, beat 2 at 120 bpm 4/4
    auto instance = make(kRTMN);
    const auto in = noise(256, 41);

    // This must be a writable array, because mkstemp replaces the six X characters with the name
    // it picks.
    char path[] = "/tmp/vibrolune-stderr-XXXXXX";
    const int file = mkstemp(path);
    ASSERT_GE(file, 0);
    // Anything still buffered has to go to the real stderr before the descriptor is switched, or
    // it would land in the file and spoil the comparison.
    std::fflush(stderr);
    // The duplicate keeps the real stderr reachable, so that it can be put back once the blocks
    // have run.
    const int saved = dup(2);
    dup2(file, 2);
    instance->process({in}, {}, 128); // two blocks
    instance->setBypass(true);
    instance->process({in}, {}, 128); // bypassed: the effect is not called
    // This second flush must come while descriptor 2 still points to the file; after the switch
    // back, buffered lines would go to the terminal and be missing from the text.
    std::fflush(stderr);
    dup2(saved, 2);
    close(saved);
    // Writing has left the file position at the end, so it goes back to the start before reading.
    lseek(file, 0, SEEK_SET);
    std::string text(4096, '\0');
    const ssize_t n = read(file, &text[0], text.size());
    close(file);
    unlink(path);
    // A failed read gives -1, which would turn into a huge size; it becomes an empty text instead
    // and fails the comparison below.
    text.resize(n > 0 ? static_cast<size_t>(n) : 0);
    // Exactly two lines are expected for four blocks, which also shows that the two bypassed ones
    // printed nothing.
    EXPECT_EQ(text, "bar: 3, beat: 2, ticks: 0\nbar: 3, beat: 2, ticks: 0\n");
}

TEST_F(RenderTest, NoteOnShiftsThePitch)
{
    auto measure = [&](bool note) {
        auto instance = make(kRTMN);
        if (note) {
            // The result 1 says that the packet was taken; the flagged packet in the next test
            // gives 0.
            EXPECT_EQ(instance->sendMIDI(0x90, 72, 100, 17), 1);
        }
        const auto in = sine(32768, 441.0);
        const auto out = instance->process({in}, {}, 512)[0];
        // Power is measured over the second half only, samples 16384 to 32767, so the start-up of
        // the pitch shift does not count. The two frequencies are the input's own and its octave.
        return std::make_pair(powerAt(out, 16384, 32768, 441.0), powerAt(out, 16384, 32768, 882.0));
    };
    const auto plain = measure(false);
    const auto shifted = measure(true);
    EXPECT_GT(plain.first, 10.0 * plain.second) << "no note: no shift";
    // Twelve semitones double the frequency, so 441 Hz has to move to 882 Hz and the balance of
    // the two powers turns round.
    EXPECT_GT(shifted.second, 10.0 * shifted.first) << "note 72 is an octave above 60";
}

TEST_F(RenderTest, MIDIWithAFlagIsIgnored)
{
    auto instance = make(kRTMN);
    // This is the same note as before, but with the last argument, the flag, set to 1. The tone
    // must then stay at 441 Hz.
    EXPECT_EQ(instance->sendMIDI(0x90, 72, 100, 0, 1), 0);
    const auto in = sine(32768, 441.0);
    const auto out = instance->process({in}, {}, 512)[0];
    EXPECT_GT(powerAt(out, 16384, 32768, 441.0), 10.0 * powerAt(out, 16384, 32768, 882.0));
}

TEST_F(RenderTest, MetersAndFlagsAnswerWithoutMeters)
{
    auto instance = make(kRTST);
    std::vector<uint8_t> clips;
    const auto values = instance->meterValues(&clips);
    // These patterns are what the buffers hold when nobody writes to them, so finding them again
    // shows that the effect left both untouched.
    EXPECT_EQ(values[0], 0x5A5A5A5A) << "no meter value written";
    EXPECT_EQ(clips[0], 0xA5);
    instance->setProcessFlag(3);
    EXPECT_EQ(instance->info().processFlag, 3);
    // Resetting the control state also clears the process flag, which goes from 3 back to 0.
    EXPECT_EQ(instance->resetControlState(), 0);
    EXPECT_EQ(instance->info().processFlag, 0);
}

TEST_F(RenderTest, SequencerStepsReachTheHostFromInsideRender)
{
    // Programs 0..3 named, program 4 "-": the sequencer cycles 0, 1, 2, 3, 0.
    // Each program has its own wet/dry, so control 3's automation names it.
    auto instance = make(kRTST);
    std::string text = chunkText(instance->getChunk(kPluginChunk));
    size_t at = 0;
    // The search position only moves forward, from a program's wet/dry to its name and on to the
    // next program, so pass p edits program p. This relies on the name coming after the parameters
    // in each program.
    for (int p = 0; p < 4; ++p) {
        at = text.find("\"kWetDry\":", at);
        ASSERT_NE(at, std::string::npos);
        // The old value runs from behind the colon to the next comma, so its length does not
        // matter. Program 0 gets 0.1 and program 3 gets 0.4.
        const size_t value = text.find(':', at) + 1;
        text.replace(value, text.find(',', value) - value, "\t0." + std::to_string(p + 1));
        at = text.find("\"name\":\t\"-\"", at);
        ASSERT_NE(at, std::string::npos);
        // The 11 characters replaced are the quoted key (6), the colon, the tab and the quoted
        // dash (3).
        text.replace(at, 11, "\"name\":\t\"P" + std::to_string(p) + "\"");
    }
    ASSERT_EQ(instance->setChunk(kPluginChunk, plainChunk(instance->getChunk(kPluginChunk), text)), 0);
    instance->setValue(kPresetSequenceControl, kMax);
    instance->setValue(133, kMax); // kSequenceRate 6: one step a beat

    // 120 bpm at 44100 Hz: a beat is 22050 samples; blocks of 512.
    simhost::Transport::setTempo(120.0);
    simhost::Transport::setPosition(0);
    simhost::Transport::setPlaying(true);
    // Setting up has changed controls already, and those events must not be taken for a step in
    // block 0.
    instance->clearAutomation();
    std::vector<float> silence(512, 0.0f);
    // The third pointer is the side-chain input, which follows the two main channels of the stereo
    // type.
    float* in[3] = {silence.data(), silence.data(), silence.data()};
    std::vector<float> l(512), r(512);
    float* out[2] = {l.data(), r.data()};
    std::vector<int> stepBlocks;
    std::vector<int32_t> wetValues;
    // 180 blocks of 512 are 92160 samples, past the fourth beat at 88200 but short of the fifth at
    // 110250, so exactly four steps fit.
    for (int block = 0; block < 180; ++block) {
        instance->render(in, out, 512);
        const auto& events = instance->automation();
        if (events.empty())
            continue;
        stepBlocks.push_back(block);
        int sets = 0;
        for (const auto& e : events) {
            EXPECT_TRUE(e.insideRender);
            if (e.kind == simhost::AutomationEvent::Set) {
                ++sets;
                if (e.control == kWetDryControl)
                    wetValues.push_back(e.value);
            }
        }
        // A step sends the whole program to the host: wet/dry is only one of the 131 controls set
        // in that block.
        EXPECT_EQ(sets, 131) << "block " << block;
        instance->clearAutomation();
    }
    // For the first beat, 22050 / 512 = 43.07, so sample 22050 lies in block 43, which covers
    // 22016 to 22527. The fourth, 88200 / 512 = 172.27, lies in block 172.
    EXPECT_EQ(stepBlocks, (std::vector<int>{43, 86, 129, 172})) << "the blocks holding samples 22050 k";
    ASSERT_EQ(wetValues.size(), 4u);
    // The first step leaves program 0 for program 1, so 0.2 comes first. The fourth finds program
    // 4 named "-" and wraps round to program 0 with 0.1.
    const double expected[] = {0.2, 0.3, 0.4, 0.1}; // programs 1, 2, 3, then 0 again
    for (size_t k = 0; k < 4; ++k)
        EXPECT_NEAR(simhost::valueToFraction(wetValues[k]), expected[k], 1e-6) << k;
    EXPECT_EQ(instance->value(kWetDryControl), wetValues.back());

    // A stopped transport gives no step.
    simhost::Transport::setPlaying(false);
    // 100 blocks are 51200 samples, more than two beats, so a sequencer that kept running would
    // have stepped in this time. The list is empty at the start because the loop above clears it
    // after each step.
    for (int block = 0; block < 100; ++block)
        instance->render(in, out, 512);
    EXPECT_TRUE(instance->automation().empty());
}

TEST_F(RenderTest, EmptyBlocksLeaveTheEffectWhereItWas)
{
    auto instance = make(kRTST);
    makeDry(*instance);
    const auto in = noise(2048, 61);
    std::vector<float> l(2048), r(2048);
    std::vector<float> key(2048, 0.0f);
    // The render call takes pointers to non-const samples, so the const of the shared input is
    // cast away. Both channels read the same buffer.
    float* inputs[3] = {const_cast<float*>(in.data()), const_cast<float*>(in.data()), key.data()};
    float* outputs[2] = {l.data(), r.data()};
    // The same signal in one block of 1000, two empty blocks, one of 1048.
    instance->render(inputs, outputs, 1000);
    // The second part goes on at sample 1000 of the same buffers, and 1000 + 1048 fills the 2048
    // exactly. The key is silent throughout, so it can start over at its beginning.
    float* inputs2[3] = {inputs[0] + 1000, inputs[1] + 1000, key.data()};
    float* outputs2[2] = {l.data() + 1000, r.data() + 1000};
    // An empty block still gets valid pointers, and only its length is 0. It must neither move the
    // delay nor write a sample.
    instance->render(inputs2, outputs2, 0);
    instance->render(inputs2, outputs2, 0);
    instance->render(inputs2, outputs2, 1048);
    // The comparison runs across the seam at sample 1000. If an empty block had shifted the delay,
    // the output would stop matching from there on.
    EXPECT_EQ(firstMismatchDelayed(in, l, kLatency), -1);
    EXPECT_EQ(firstMismatchDelayed(in, r, kLatency), -1);
}
