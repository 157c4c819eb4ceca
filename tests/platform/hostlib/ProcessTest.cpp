// The group, its types and its processes as the host reaches them through
// the routine table: controls, automation, render, bypass, latency, meters,
// MIDI, and exceptions turned into results.
#include "TestPlugInFixture.h"

#include <cmath>
#include <cstring>
#include <thread>

using Group = OpenModule;
using Process = OpenModule;

// The plug-in keeps three types but passes two to AddProcessType, mono before stereo, and that
// order gives the type indexes 0 and 1 used throughout these tests.
TEST_F(Group, OffersItsTypesInOrderWithTheirSettings)
{
    PI_GroupInfo g;
    ASSERT_EQ(call<PI_GetGroupInfoProc>(kPI_GetGroupInfo, &g), 0);
    EXPECT_STREQ(g.manufacturerNames, "Testmaker\nTM");
    EXPECT_EQ(g.manufacturerID, fourCC("Tmkr"));
    EXPECT_STREQ(g.productNames, "Test Plug\nTP");
    EXPECT_EQ(g.productNumber, 7);
    int32_t answer = -1;
    // The group's constructor adds gestalt 14 and not 15, so one query must answer 1 and the other
    // 0. Both calls succeed, because an absent gestalt is an answer and not an error.
    EXPECT_EQ(call<PI_HasGestaltProc>(kPI_HasGestalt, 14, &answer), 0);
    EXPECT_EQ(answer, 1);
    EXPECT_EQ(call<PI_HasGestaltProc>(kPI_HasGestalt, 15, &answer), 0);
    EXPECT_EQ(answer, 0);

    int32_t count = 0;
    ASSERT_EQ(call<PI_CountTypesProc>(kPI_CountTypes, &count), 0);
    ASSERT_EQ(count, 2) << "the offline type is kept, not offered";
    struct Expected {
        OSType id;
        const char* names;
        int32_t channels[3];
        int32_t stems[2];
    } expected[] = {
        {fourCC("TSMN"), "Test Plug\nTP", {0, 0, 0}, {1, 1}},
        {fourCC("TSST"), "Test Plug Stereo\nTP St", {1, 1, 0}, {2, 2}},
    };
    for (int32_t t = 0; t < 2; ++t) {
        SCOPED_TRACE(t);
        PI_TypeInfo info;
        ASSERT_EQ(call<PI_GetTypeInfoProc>(kPI_GetTypeInfo, t, &info), 0);
        EXPECT_EQ(info.typeID, expected[t].id);
        EXPECT_STREQ(info.names, expected[t].names);
        // Mono copies its settings from the offline type and stereo copies from mono. The kind
        // must survive both copies, since the plug-in tests it before linking a type to the group.
        EXPECT_EQ(info.kind, 3) << "a copy keeps its own kind";
        EXPECT_EQ(info.productID, fourCC("Tstp"));
        EXPECT_EQ(info.linkedToGroup, 1);
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(info.channelCodes[k], expected[t].channels[k]);
        EXPECT_EQ(info.stemFormats[0], expected[t].stems[0]);
        EXPECT_EQ(info.stemFormats[1], expected[t].stems[1]);
        // Properties 5, 8 and 29 arrive by copying from the offline type. 48 is added to mono
        // after that copy but before stereo copies mono, so both offered types carry it.
        EXPECT_EQ(std::vector<int32_t>(info.properties, info.properties + info.propertyCount),
                  (std::vector<int32_t>{1, 5, 8, 29, 48}));
        EXPECT_EQ(std::vector<int32_t>(info.numericSettings, info.numericSettings + 5),
                  (std::vector<int32_t>{6, 1, 1, 1, 1}));
    }
    PI_TypeInfo info;
    // Index 2 is one past the last offered type. The kept offline type must not become reachable
    // through it.
    EXPECT_EQ(call<PI_GetTypeInfoProc>(kPI_GetTypeInfo, 2, &info), kErrBadIndexValue);
}

// Follows one stereo process from creation to deletion. The expected numbers come from the type's
// channel codes, from create() and from the controls, meters and MIDI node that InitEffect adds.
TEST_F(Process, IsSetUpFromItsTypeAndGoesAwayWhole)
{
    PI_Process p = create(1, 48000);
    ASSERT_NE(p, nullptr);
    PI_ProcessInfo info;
    ASSERT_EQ(call<PI_GetProcessInfoProc>(kPI_GetProcessInfo, p, &info), 0);
    EXPECT_EQ(info.typeID, fourCC("TSST"));
    EXPECT_EQ(info.sampleRate, 48000);
    EXPECT_EQ(info.inputChannels, 2);
    EXPECT_EQ(info.outputChannels, 2);
    EXPECT_EQ(info.hostReference, 0x1234u);
    EXPECT_EQ(info.controlCount, 4);
    EXPECT_EQ(info.masterBypassControl, 1);
    // InitEffect adds one meter for each output channel, so the stereo type has two.
    EXPECT_EQ(info.meterCount, 2);
    EXPECT_EQ(info.midiNodeCount, 1);
    EXPECT_EQ(HostEnv_DirectMIDIClientCount(), 1);

    char name[64];
    int32_t active = 0;
    ASSERT_EQ(call<PI_GetMIDINodeInfoProc>(kPI_GetMIDINodeInfo, p, 0, name, 64, &active), 0);
    EXPECT_STREQ(name, "Test Plug Stereo") << "the longest of the type's names within 63 characters";
    EXPECT_EQ(active, 1);

    // destroy() also takes the process off the fixture's list. Otherwise TearDown would delete the
    // same handle a second time.
    destroy(p);
    // The plug-in's destructor deletes its MIDI node, and that has to remove the client from the
    // host as well.
    EXPECT_EQ(HostEnv_DirectMIDIClientCount(), 0);
    EXPECT_EQ(call<PI_GetProcessInfoProc>(kPI_GetProcessInfo, p, &info), kErrBadHandleValue)
        << "a deleted process is refused, not followed";
}

// Each way creation can fail must come back as a result code and leave the caller's pointer null.
// p is shared by the three calls, so a single check at the end covers them all.
TEST_F(Process, CreationErrorsAreResults)
{
    PI_Process p = nullptr;
    EXPECT_EQ(call<PI_CreateProcessProc>(kPI_CreateProcess, 2, 44100, 0u, &p), kErrBadIndexValue);
    EXPECT_EQ(call<PI_CreateProcessProc>(kPI_CreateProcess, 0, 0, 0u, &p), kErrInvalidArgumentValue);
    // The plug-in reads the variable anew each time it is asked, so setting it after the module is
    // loaded still takes effect. The process constructor then throws, and the library has to turn
    // that into -9006.
    setenv("VL_TESTPLUGIN_FAIL", "factory", 1);
    EXPECT_EQ(call<PI_CreateProcessProc>(kPI_CreateProcess, 0, 44100, 0u, &p), -9006);
    unsetenv("VL_TESTPLUGIN_FAIL");
    EXPECT_EQ(p, nullptr);
    // The address of a local variable was never a process. The handle must be checked before
    // anything is read through it, and before the null info pointer matters.
    EXPECT_EQ(call<PI_GetProcessInfoProc>(kPI_GetProcessInfo, reinterpret_cast<PI_Process>(&p), nullptr),
              kErrBadHandleValue);
}

TEST_F(Process, WithoutAConnectionThereIsNoMIDINode)
{
    // This has to come before create(), because InitEffect connects the transport during creation
    // and makes the node only if that succeeds.
    HostEnv_SetConnectionRefused(1);
    PI_Process p = create(0);
    int32_t count = -1;
    ASSERT_EQ(call<PI_CountMIDINodesProc>(kPI_CountMIDINodes, p, &count), 0);
    EXPECT_EQ(count, 0);
    PI_MIDIPacket packet = {0, 3, {0x90, 60, 100, 0}};
    int32_t answer = 0;
    // With no node present, index 0 is already out of range, so the packet is refused and does not
    // reach the plug-in.
    EXPECT_EQ(call<PI_DeliverMIDIProc>(kPI_DeliverMIDI, p, 0, &packet, &answer), kErrBadIndexValue);
}

// Compares each control's description with what InitEffect declared. A discrete default of step 0
// sits at INT32_MIN, while Gain's default of 0.5 in 0..1 sits at control value 0, the middle of
// the range.
TEST_F(Process, ControlsDescribeThemselves)
{
    PI_Process p = create(0);
    struct Expected {
        const char* name;
        int32_t discrete, steps, minimum, maximum, defaultValue;
        double displayMaximum;
        // Bypass has 0 here because InitEffect excludes control 1 from the complete chunk. The
        // other three stay in it.
        int32_t inCompleteChunk;
    } expected[] = {
        {"Bypass", 1, 2, 0, 1, INT32_MIN, 0.0, 0},
        {"Gain", 0, 0, 0, 0, 0, 2.0, 1},
        {"Mode", 1, 10, 0, 9, INT32_MIN, 0.0, 1},
        {"Trap", 1, 4, 0, 3, INT32_MIN, 0.0, 1},
    };
    for (int32_t i = 1; i <= 4; ++i) {
        SCOPED_TRACE(i);
        // Control numbers start at 1 and the table at 0.
        const Expected& e = expected[i - 1];
        PI_ControlInfo c;
        ASSERT_EQ(call<PI_GetControlInfoProc>(kPI_GetControlInfo, p, i, &c), 0);
        EXPECT_STREQ(c.name, e.name);
        EXPECT_EQ(c.discrete, e.discrete);
        EXPECT_EQ(c.steps, e.steps);
        EXPECT_EQ(c.minimum, e.minimum);
        EXPECT_EQ(c.maximum, e.maximum);
        EXPECT_EQ(c.defaultValue, e.defaultValue);
        // A fresh process has had no changes, so the current value must equal the default.
        EXPECT_EQ(c.value, e.defaultValue);
        EXPECT_EQ(c.displayMaximum, e.displayMaximum);
        EXPECT_EQ(c.inCompleteChunk, e.inCompleteChunk);
    }
    PI_ControlInfo c;
    // 0 is just below the first control and 5 just past the last.
    for (int32_t bad : {0, 5, -1})
        EXPECT_EQ(call<PI_GetControlInfoProc>(kPI_GetControlInfo, p, bad, &c), kErrBadIndexValue) << bad;
}

// Control values span the whole int32 range. Gain maps INT32_MIN..INT32_MAX to 0..2, so 0 reads as
// 1.000. Bypass switches between -1 and 0, and Mode's ten steps put 0 at step 5.
TEST_F(Process, ValueTextsAndConversions)
{
    PI_Process p = create(0);
    struct Case {
        int32_t index, value, length;
        const char* text;
    } cases[] = {
        {2, INT32_MAX, 20, "2.000"}, {2, 0, 20, "1.000"}, {2, INT32_MIN, 20, "0.000"},
        {2, INT32_MAX, 3, "2.0"},    {3, INT32_MAX, 20, "9"}, {3, INT32_MIN, 20, "0"},
        {3, 0, 20, "5"},             {1, -1, 20, "0"},        {1, 0, 20, "1"},
        {2, 0, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        char text[32];
        // The filler makes a missing terminator visible. With length 0 the text must still end up
        // empty, and with length 3 "2.000" is cut to "2.0".
        std::memset(text, 'x', sizeof(text));
        ASSERT_EQ(call<PI_GetControlValueStringProc>(kPI_GetControlValueString, p, c.index, c.value, text,
                                                     c.length),
                  0);
        EXPECT_STREQ(text, c.text);
    }
    int32_t v = 0;
    ASSERT_EQ(call<PI_ConvertDisplayToControlProc>(kPI_ConvertDisplayToControl, p, 2, 1.5, &v), 0);
    // 1.5 in 0..2 is the fraction 0.75, and 0.75 * 4294967295 - 2147483648 = 1073741823.25, which
    // rounds to 1073741823. The lost quarter is why the way back is compared with a tolerance.
    EXPECT_EQ(v, 1073741823);
    double display = 0;
    ASSERT_EQ(call<PI_ConvertControlToDisplayProc>(kPI_ConvertControlToDisplay, p, 2, v, &display), 0);
    EXPECT_NEAR(display, 1.5, 1e-9);
}

// Separates the two directions of change. A host change reaches ControlValueChanged and logs
// nothing, while a change by the plug-in is logged as automation and does not raise the count that
// hostChanges() returns.
TEST_F(Process, HostChangesReachThePlugInAndPlugInChangesDoNotEcho)
{
    PI_Process p = create(0);
    // A discrete control keeps the exact value the host gives.
    ASSERT_EQ(call<PI_SetControlValueProc>(kPI_SetControlValue, p, 3, 123456789), 0);
    EXPECT_EQ(value(p, 3), 123456789);
    EXPECT_EQ(hostChanges(p, 3), 1);
    EXPECT_TRUE(log.events.empty()) << "host changes are not reported back as automation";

    // The plug-in sets Mode (a MIDI note): recorded as automation, stored,
    // and not handed back to the plug-in.
    EXPECT_EQ(midi(p, 0x90, 64, 100), 1);
    ASSERT_EQ(log.events.size(), 1u);
    EXPECT_EQ(log.events[0].kind, 'a');
    EXPECT_EQ(log.events[0].index, 3);
    EXPECT_EQ(value(p, 3), log.events[0].value);
    // Still 1 from the host's own change above. A 2 would mean the plug-in was told of its own
    // change.
    EXPECT_EQ(hostChanges(p, 3), 1);

    EXPECT_EQ(call<PI_SetControlValueProc>(kPI_SetControlValue, p, 9, 0), kErrBadIndexValue);
    int32_t d = 0;
    EXPECT_EQ(call<PI_GetControlDefaultValueProc>(kPI_GetControlDefaultValue, p, 2, &d), 0);
    // Gain's default lies in the middle of its range, which is control value 0.
    EXPECT_EQ(d, 0);
    int32_t answer = 0;
    EXPECT_EQ(call<PI_QueryControlPropertyProc>(kPI_QueryControlProperty, p, 2, 0, 1, &answer), -7304);
}

// CC 1 must produce touch, automate and release in that order, all for Gain. CC 2 leaves a touch
// open, which the reset has to close.
TEST_F(Process, EditGesturesReachTheHostAndAResetEndsOpenOnes)
{
    PI_Process p = create(0);
    midi(p, 0xB0, 1, 127); // a whole gesture on Gain
    ASSERT_EQ(log.events.size(), 3u);
    EXPECT_EQ(log.events[0].kind, 't');
    EXPECT_EQ(log.events[1].kind, 'a');
    // CC value 127 is the fraction 127 / 127 = 1, the top of the control range.
    EXPECT_EQ(log.events[1].value, INT32_MAX);
    EXPECT_EQ(log.events[2].kind, 'r');
    for (const auto& e : log.events)
        EXPECT_EQ(e.index, 2);

    log.events.clear();
    midi(p, 0xB0, 2, 0); // touch only
    ASSERT_EQ(call<PI_ResetControlStateProc>(kPI_ResetControlState, p), 0);
    // The two events are the touch from CC 2 and the release made by the reset.
    ASSERT_EQ(log.events.size(), 2u);
    EXPECT_EQ(log.events[1].kind, 'r');
    EXPECT_EQ(log.events[1].index, 2);
    ASSERT_EQ(call<PI_ResetControlStateProc>(kPI_ResetControlState, p), 0);
    EXPECT_EQ(log.events.size(), 2u) << "nothing left open";
}

TEST_F(Process, MIDIPacketsReachTheNodeOnlyWithFlagZero)
{
    PI_Process p = create(0);
    // With flag 1 the plug-in answers 0 before it looks at the packet, so Mode stays as it was and
    // nothing is logged.
    EXPECT_EQ(midi(p, 0x90, 60, 100, 1), 0);
    EXPECT_TRUE(log.events.empty());
    EXPECT_EQ(midi(p, 0x90, 63, 100), 1);
    ASSERT_EQ(log.events.size(), 1u);
    PI_ControlInfo c;
    call<PI_GetControlInfoProc>(kPI_GetControlInfo, p, 3, &c);
    char text[8];
    // Reading the value as text checks the step itself: note 63 gives 63 % 10 = 3. Length 7 leaves
    // room for the terminator in the 8-byte buffer.
    call<PI_GetControlValueStringProc>(kPI_GetControlValueString, p, 3, c.value, text, 7);
    EXPECT_STREQ(text, "3");
    EXPECT_EQ(call<PI_DeliverMIDIProc>(kPI_DeliverMIDI, p, 0, nullptr, nullptr), kErrInvalidArgumentValue);
}

namespace {

// Audio buffers in the shape the render routine takes, an array of channel pointers. The pointers
// refer into data, so data must keep its size after construction, and a copied Block would still
// point at the first one's samples. Samples start at zero.
struct Block {
    explicit Block(int channels, int frames) : data(static_cast<size_t>(channels), std::vector<float>(frames))
    {
        for (auto& c : data)
            pointers.push_back(c.data());
    }
    std::vector<std::vector<float>> data;
    std::vector<float*> pointers;
};

} // namespace

// Runs mono and stereo with the side chain off, connected, and enabled with connection -41, which
// counts as not connected. Connection 0 is a real connection, so the enabled flag alone separates
// the first two stereo cases.
TEST_F(Process, RenderRoutesChannelsAndTheSideChain)
{
    constexpr int n = 64;
    struct Case {
        int type;
        int32_t enabled, connection;
        bool sideChainHeard;
    } cases[] = {
        {1, 0, 0, false}, {1, 1, 0, true}, {1, 1, -41, false},
        {0, 0, 0, false}, {0, 1, 5, true}, {0, 1, -41, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.type << " " << c.enabled << " " << c.connection);
        PI_Process p = create(c.type);
        // Type 0 is mono and type 1 stereo, so the channel count is the type index plus one.
        const int channels = c.type + 1;
        // The side chain is the extra input after the main channels: index 1 for mono, index 2 for
        // stereo.
        Block in(channels + 1, n), out(channels, n);
        // Each main channel gets its own phase, so swapped channels would fail. The side chain is
        // a constant 0.25, which shows up as a plain offset in the output.
        for (int ch = 0; ch <= channels; ++ch)
            for (int i = 0; i < n; ++i)
                in.data[ch][i] = ch == channels ? 0.25f : std::sin(0.1f * i + ch);
        ASSERT_EQ(call<PI_SetSideChainProc>(kPI_SetSideChain, p, c.enabled, c.connection), 0);
        ASSERT_EQ(call<PI_RenderProc>(kPI_Render, p, in.pointers.data(), out.pointers.data(), n), 0);
        // Exact comparison works because the gain is still its initial 1.0, so the render adds
        // nothing but the side chain.
        for (int ch = 0; ch < channels; ++ch)
            for (int i = 0; i < n; ++i)
                ASSERT_EQ(out.data[ch][i], in.data[ch][i] + (c.sideChainHeard ? 0.25f : 0.0f)) << ch << " " << i;
        // A new process for each case keeps the side chain setting from carrying over into the
        // next one.
        destroy(p);
    }
}

// A stereo process needs both main inputs, and a third one once the side chain is connected.
// Missing buffers and a negative frame count must be refused, because the plug-in's render uses
// its pointers unchecked. Zero frames is a valid call.
TEST_F(Process, RenderRefusesMissingBuffers)
{
    PI_Process p = create(1);
    Block in(3, 16), out(2, 16);
    float* none[3] = {in.pointers[0], nullptr, nullptr};
    EXPECT_EQ(call<PI_RenderProc>(kPI_Render, p, none, out.pointers.data(), 16), kErrInvalidArgumentValue);
    EXPECT_EQ(call<PI_RenderProc>(kPI_Render, p, in.pointers.data(), out.pointers.data(), -1),
              kErrInvalidArgumentValue);
    EXPECT_EQ(call<PI_RenderProc>(kPI_Render, p, in.pointers.data(), out.pointers.data(), 0), 0);
    // From here on the third pointer is needed. The same two main inputs would have been enough
    // before this call.
    call<PI_SetSideChainProc>(kPI_SetSideChain, p, 1, 0);
    float* noSide[3] = {in.pointers[0], in.pointers[1], nullptr};
    EXPECT_EQ(call<PI_RenderProc>(kPI_Render, p, noSide, out.pointers.data(), 16), kErrInvalidArgumentValue);
}

// Bypass can be set through its own routine, through control 1, or by the plug-in, and all three
// must show the same state.
TEST_F(Process, TheMasterBypassControlIsTheBypassState)
{
    PI_Process p = create(1);
    int32_t half = 0; // Gain 0.5
    call<PI_ConvertDisplayToControlProc>(kPI_ConvertDisplayToControl, p, 2, 0.5, &half);
    // With Gain at 1 a bypassed and a processed block would be equal. Gain 0.5 makes the two
    // distinguishable.
    call<PI_SetControlValueProc>(kPI_SetControlValue, p, 2, half);
    Block in(2, 8), out(2, 8);
    for (int i = 0; i < 8; ++i)
        in.data[0][i] = in.data[1][i] = 0.5f + i;

    int32_t on = -1;
    ASSERT_EQ(call<PI_SetBypassProc>(kPI_SetBypass, p, 1), 0);
    EXPECT_EQ(call<PI_GetBypassProc>(kPI_GetBypass, p, &on), 0);
    EXPECT_EQ(on, 1);
    // Setting bypass moves control 1 to the top of its range, so the control and the state agree.
    EXPECT_EQ(value(p, 1), INT32_MAX);
    ASSERT_EQ(call<PI_RenderProc>(kPI_Render, p, in.pointers.data(), out.pointers.data(), 8), 0);
    EXPECT_EQ(out.data, in.data) << "bypassed: a plain copy";

    // -1 is the highest value of the lower half. One more would turn bypass on.
    ASSERT_EQ(call<PI_SetControlValueProc>(kPI_SetControlValue, p, 1, -1), 0);
    call<PI_GetBypassProc>(kPI_GetBypass, p, &on);
    EXPECT_EQ(on, 0) << "the lower half of the control is off";
    call<PI_RenderProc>(kPI_Render, p, in.pointers.data(), out.pointers.data(), 8);
    // Sample 3 is 3.5, so 1.75 is expected. The tolerance is there because the gain went through a
    // control value and back.
    EXPECT_NEAR(out.data[0][3], 0.5f * in.data[0][3], 1e-6);

    midi(p, 0xB0, 4, 1); // the plug-in turns its bypass on
    call<PI_GetBypassProc>(kPI_GetBypass, p, &on);
    EXPECT_EQ(on, 1);
    // The two are the SetBypass call and the write of -1. The plug-in's own CC 4 change is not
    // counted.
    EXPECT_EQ(hostChanges(p, 1), 2) << "host changes of the bypass still reach the plug-in";
}

// At Mode 9 the render sets Mode to step 8 from inside itself. The nested call has to get through
// on the audio thread, or the join below would not return.
TEST_F(Process, AutomationFromInsideRenderOnAnotherThread)
{
    PI_Process p = create(0);
    call<PI_SetControlValueProc>(kPI_SetControlValue, p, 3, INT32_MAX); // Mode 9
    Block in(1, 32), out(1, 32);
    ComponentResult result = -1;
    std::thread audio([&] {
        result = call<PI_RenderProc>(kPI_Render, p, in.pointers.data(), out.pointers.data(), 32);
    });
    // The audio thread writes both result and the log, and neither has a lock. They may be read
    // once the join has returned.
    audio.join();
    EXPECT_EQ(result, 0);
    // The host's own write of Mode is not logged, so the one event is the change made during the
    // render.
    ASSERT_EQ(log.events.size(), 1u);
    EXPECT_EQ(log.events[0].index, 3);
    PI_ControlInfo c;
    call<PI_GetControlInfoProc>(kPI_GetControlInfo, p, 3, &c);
    EXPECT_EQ(c.value, log.events[0].value);
}

// Checks values that the plug-in supplies through overridden methods, then a process flag that
// must read back as it was set.
TEST_F(Process, LatencyMetersAndFlag)
{
    PI_Process p = create(1);
    int32_t delay = 0;
    ASSERT_EQ(call<PI_GetDelaySamplesProc>(kPI_GetDelaySamples, p, &delay), 0);
    EXPECT_EQ(delay, 32);

    PI_MeterInfo meter;
    ASSERT_EQ(call<PI_GetMeterInfoProc>(kPI_GetMeterInfo, p, 1, &meter), 0);
    EXPECT_STREQ(meter.name, "Meter 2\n");
    EXPECT_EQ(meter.kind, 1);
    EXPECT_EQ(meter.flag, 0);
    // Unlike controls, meters count from 0, so 2 is past the last of the two.
    EXPECT_EQ(call<PI_GetMeterInfoProc>(kPI_GetMeterInfo, p, 2, &meter), kErrBadIndexValue);

    int32_t values[2] = {};
    uint8_t clips[2] = {9, 9};
    // Room for one value is too little for two meters. The call must be refused, since the plug-in
    // writes one entry for each meter without knowing the buffer's size.
    EXPECT_EQ(call<PI_GetMeterValuesProc>(kPI_GetMeterValues, p, values, clips, 1), kErrBufferTooSmallValue);
    ASSERT_EQ(call<PI_GetMeterValuesProc>(kPI_GetMeterValues, p, values, clips, 2), 0);
    EXPECT_EQ(values[0], 1000);
    EXPECT_EQ(values[1], 2000);
    EXPECT_EQ(clips[1], 1);
    int32_t clipped = 0;
    // The plug-in raises the clip indicator inside GetMeterValues, so this query has to follow a
    // successful call of it.
    EXPECT_EQ(call<PI_GetClipIndicatorProc>(kPI_GetClipIndicator, p, &clipped), 0);
    EXPECT_EQ(clipped, 1);

    ASSERT_EQ(call<PI_SetProcessFlagProc>(kPI_SetProcessFlag, p, 5), 0);
    PI_ProcessInfo info;
    call<PI_GetProcessInfoProc>(kPI_GetProcessInfo, p, &info);
    EXPECT_EQ(info.processFlag, 5);
}

// Moving Trap to step 1, 2 or 3 makes ControlValueChanged throw a host error, std::bad_alloc or an
// unsigned number. None may leave the module: they come back as -1234, -9006 and -7401.
TEST_F(Process, ExceptionsBecomeResultsAndReleaseTheLock)
{
    PI_Process p = create(0);
    struct Case {
        int32_t step;
        ComponentResult result;
    } cases[] = {{1, -1234}, {2, -9006}, {3, -7401}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step);
        PI_ControlInfo info;
        // The step's control value: fraction step / 3.
        const int32_t v = static_cast<int32_t>(std::floor(c.step / 3.0 * 4294967295.0 - 2147483648.0 + 0.5));
        EXPECT_EQ(call<PI_SetControlValueProc>(kPI_SetControlValue, p, 4, v), c.result);
        // Another thread gets in: the lock was released on the way out.
        ComponentResult other = -1;
        // The check needs a second thread, because the calling thread might get back into a lock
        // it still holds. If the lock were still held, the join would hang instead of failing an
        // expectation.
        std::thread t([&] { other = call<PI_GetControlInfoProc>(kPI_GetControlInfo, p, 2, &info); });
        t.join();
        EXPECT_EQ(other, 0);
    }
}
