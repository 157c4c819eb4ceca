// The adapter's own pieces reached directly, where the host cannot reach them
// through the module: the value maps, the time requests of the host callback
// for every transport version, automation and edit requests, the bypass copy
// and the offline render (whose types the group does not offer).
#include "HostEnv.h"
#include "framework/ParameterNames.h"
#include "host_adapter/HostCallback.h"
#include "host_adapter/HostValues.h"
#include "effect/Plug.h"
#include "host_adapter/TemplateGroup.h"
#include "host_adapter/TemplateProcess.h"
#include "winhost.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <memory>
#include <new>
#include <vector>

// Allocation of over-aligned objects (the effect is one: its engines keep
// cache-aligned rings), with a switch that makes the effect's allocation fail
// as it does when the memory cannot be had.
namespace {
// Up only around the factory call in the out-of-memory test and lowered again before that test
// checks anything. It is atomic because the allocation operators that read it are program-wide and
// may run on any thread.
std::atomic<bool> refuseEffects{false};

// std::aligned_alloc takes a size that is a multiple of the alignment, so the size is rounded up:
// 100 bytes at alignment 64 give (100 + 63) / 64 = 2 blocks, 128 bytes. A failure comes back as
// null, and each operator below turns that into what its own form promises.
void* alignedAllocate(std::size_t size, std::align_val_t alignment)
{
    const std::size_t a = static_cast<std::size_t>(alignment);
    // An allocation function is not told the type, so the effect is recognised by its size alone.
    // A class derived from Plug with members of its own would have another size and would not be
    // refused.
    if (refuseEffects.load() && size == sizeof(Plug))
        return nullptr;
    return std::aligned_alloc(a, (size + a - 1) / a * a);
}
} // namespace

// If Plug lost its over-alignment, new would use the ordinary operator new, which is not replaced
// here. The switch would then do nothing, and the out-of-memory test would get a process where it
// expects an error.
static_assert(alignof(Plug) > __STDCPP_DEFAULT_NEW_ALIGNMENT__, "the effect comes from the aligned allocation");

// The throwing form may not return null, so a refusal becomes std::bad_alloc here. The array form
// below goes through this one and throws the same way.
void* operator new(std::size_t size, std::align_val_t alignment)
{
    if (void* p = alignedAllocate(size, alignment))
        return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size, std::align_val_t alignment)
{
    return operator new(size, alignment);
}
// The nothrow forms hand the null straight to the caller; an exception leaving a noexcept function
// would end the program.
void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    return alignedAllocate(size, alignment);
}
void* operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    return alignedAllocate(size, alignment);
}
// Blocks from std::aligned_alloc must go back through std::free. The sized, array and nothrow
// forms are replaced as well, so that whichever one the compiler picks matches the allocation
// above.
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }

namespace {

constexpr int32_t kMin = INT32_MIN;
constexpr int32_t kMax = INT32_MAX;
// Samples of silence before the delayed input appears in the offline render test.
constexpr size_t kLatency = 288;

// What the library reported to the host on the plug-in's behalf.
struct HostSink {
    struct Event {
        char kind; // 'a' automate, 't' touch, 'r' release
        int32_t index;
        // Stays 0 for touch and release, which carry no value; the expected events in the
        // automation test are written the same way.
        int32_t value;
    };
    std::vector<Event> events;

    // The first argument is the sink's own address, handed over as the first field of
    // PI_HostCallbacks, so a plain static function can find the object that records the event.
    static void automate(void* c, PI_Process, int32_t i, int32_t v) { static_cast<HostSink*>(c)->events.push_back({'a', i, v}); }
    static void touch(void* c, PI_Process, int32_t i) { static_cast<HostSink*>(c)->events.push_back({'t', i, 0}); }
    static void release(void* c, PI_Process, int32_t i) { static_cast<HostSink*>(c)->events.push_back({'r', i, 0}); }
};

// A process set up as the library sets one up for the host: type, rate,
// channels, host reference, then InitEffect.
template <typename Process, typename Type>
struct Made {
    explicit Made(int32_t channels)
        : type(FourCharCode("Test"))
    {
        // A static in a template exists once per instantiation, so the two switches run once for
        // RealTime and once for Offline, before the first process of that kind is made. The comma
        // expression ends in true only to give the static a value.
        static const bool isolated = (w32::useMemoryRegistry(), w32::useVirtualClock(), true);
        (void)isolated;
        type.DefineStemFormats(channels, channels);
        process = std::make_unique<Process>();
        // The process keeps working with this type and the callbacks, which is why both are
        // members of this struct. The callbacks go in before InitEffect, so the sink is in place
        // for whatever the effect reports while it starts.
        process->SetUpProcess(&type, 44100, 0x1234u);
        const PI_HostCallbacks callbacks = {&sink, HostSink::automate, HostSink::touch, HostSink::release};
        process->SetHostCallbacks(&callbacks, nullptr);
        process->InitEffect();
    }

    // The effect's C record, the only handle the host callback gets. Its user field leads back to
    // the process, as the out-of-memory test checks.
    AEffect* record() { return process->getEffect()->getAeffect(); }
    VstIntPtr call(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt)
    {
        return adapterHostCallback(record(), opcode, index, value, ptr, opt);
    }
    // The callback answers with an address packed into an integer. Comparing it with fillTimeInfo
    // shows that both give the process's own record, so the reference returned here changes with
    // the next request to the same process: read its fields before asking again.
    const VstTimeInfo& time(int32_t mask)
    {
        const VstIntPtr answer = call(audioMasterGetTime, 0, mask, nullptr, 0.0f);
        EXPECT_EQ(answer, reinterpret_cast<VstIntPtr>(process->fillTimeInfo(mask)));
        return *reinterpret_cast<const VstTimeInfo*>(answer);
    }
    // Both engines dry: the output is the input delayed by the latency.
    void makeDry()
    {
        process->getEffect()->setParameter(kWetDry, 0.0f);
        process->getEffect()->setParameter(kWetDry_b, 0.0f);
    }

    // Members are destroyed in reverse order, so the process goes first, while the type and the
    // sink whose addresses it was given still exist. Keep it declared last.
    Type type;
    HostSink sink;
    std::unique_ptr<Process> process;
};

using RealTime = Made<CTemplateNoUIProcessRTAS, CEffectTypeRTAS>;
using Offline = Made<CTemplateNoUIProcessAS, CEffectTypeAS>;

// A sawtooth of period 97, running from scale / 97 up to scale. No sample is zero, so silence
// cannot pass for a copied input, and a shift by 288 is no multiple of 97 (288 = 2 * 97 + 94), so
// an undelayed output cannot pass for a delayed one.
std::vector<float> ramp(size_t n, float scale)
{
    std::vector<float> s(n);
    for (size_t i = 0; i < n; ++i)
        s[i] = scale * static_cast<float>((i % 97) + 1) / 97.0f;
    return s;
}

class AdapterTest : public ::testing::Test {
protected:
    // The host environment is global, so it is reset on both sides of a test: position, loop,
    // transport version or a refused connection must not reach the next one.
    void SetUp() override { HostEnv_Reset(); }
    void TearDown() override { HostEnv_Reset(); }
};

} // namespace

TEST(HostValues, MapsAreTheExactFormulas)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct ToHost {
        float v, minimum, maximum;
        int32_t host;
    };
    // The numbers fit a scale of 2^32 - 1 steps starting at -2^31, with the fraction dropped
    // towards zero. For 0.75 that is 3221225471.25 - 2147483648 = 1073741823.25, hence 1073741823;
    // for 0.5 it is -0.5, hence 0. Values outside the range go to the nearer end, and NaN and an
    // empty range go to the minimum. In the reversed range 1..0, 0.75 lies a quarter of the way
    // along and maps like 0.25.
    const ToHost toHost[] = {
        {0.0f, 0, 1, kMin},           {0.2f, 0, 1, -1288490176},   {0.25f, 0, 1, -1073741824},
        {0.4f, 0, 1, -429496704},     {0.5f, 0, 1, 0},             {0.6f, 0, 1, 429496831},
        {0.75f, 0, 1, 1073741823},    {0.8f, 0, 1, 1288490239},    {1.0f, 0, 1, kMax},
        {1.0f / 3.0f, 0, 1, -715827840}, {2.0f / 3.0f, 0, 1, 715827967},
        {-3.0f, 0, 1, kMin},          {7.0f, 0, 1, kMax},          {nan, 0, 1, kMin},
        {-INFINITY, 0, 1, kMin},      {INFINITY, 0, 1, kMax},
        {5.0f, 0, 10, 0},             {12.0f, 10, 20, -1288490176}, // other ranges
        {0.75f, 1, 0, -1073741824},   {2.0f, 1, 0, kMin},  {-1.0f, 1, 0, kMax}, // a reversed range
        {3.0f, 3, 3, kMin},                                           // an empty one
    };
    for (const ToHost& c : toHost)
        EXPECT_EQ(normalizedToHost(c.v, c.minimum, c.maximum), c.host) << c.v << " in " << c.minimum << ".." << c.maximum;

    struct ToNormalized {
        int32_t host;
        float v;
    };
    // The way back divides by the same scale: (1288490239 + 2147483648) / 4294967295 is about
    // 0.80000001175, and the nearest float is 0.800000011920929, the value that 0.8f has.
    const ToNormalized toNormalized[] = {
        {kMin, 0.0f}, {0, 0.5f}, {kMax, 1.0f}, {1288490239, 0.800000011920929f}, {-1073741824, 0.25f},
    };
    for (const ToNormalized& c : toNormalized)
        EXPECT_EQ(hostToNormalized(c.host, 0.0f, 1.0f), c.v) << c.host;
    EXPECT_EQ(hostToNormalized(0, 10.0f, 20.0f), 15.0f);

    // Host values that differ only in their low bits come back the same.
    EXPECT_EQ(hostToNormalized(1288490239, 0, 1), hostToNormalized(1288490239 - 60, 0, 1));
}

TEST_F(AdapterTest, AProcessWhoseEffectCannotBeMadeFailsAsOutOfMemory)
{
    // This test calls the factories directly and builds no Made, so it has to run the switches
    // itself.
    static const bool isolated = (w32::useMemoryRegistry(), w32::useVirtualClock(), true);
    (void)isolated;
    for (ProcessFactoryProc factory : {createRTASProcess, createASProcess}) {
        refuseEffects = true;
        int32_t code = 0;
        try {
            // Should a factory succeed in spite of the refusal, the process is deleted at once and
            // code stays 0, so the check below fails without a leak.
            delete factory();
        } catch (const CDAEError& error) {
            code = error.Code();
        }
        refuseEffects = false;
        EXPECT_EQ(code, kErrOutOfMemory);

        // With the memory there again, the factory makes a whole process.
        std::unique_ptr<CProcess> process(factory());
        ASSERT_TRUE(process);
        auto* made = dynamic_cast<CTemplateNoUIProcess*>(process.get());
        ASSERT_TRUE(made && made->getEffect());
        // The callback receives only the record and needs the interface pointer from it. The cast
        // matters because a base class part can lie at another address than the object itself, and
        // user is an untyped pointer that nothing would adjust later.
        EXPECT_EQ(made->getEffect()->getAeffect()->user, static_cast<ITemplateProcess*>(made));
    }
}

TEST_F(AdapterTest, TimeRequestsSetOnlyTheFieldsAskedForAndThePlayingState)
{
    // 120 bpm at 44100 Hz: a quarter note is 22050 samples. 9.5 quarters in
    // 4/4 is bar 3, beat 2.
    HostEnv_SetPosition(209475);
    HostEnv_SetLoop(1, 960000, 4 * 960000);
    RealTime made(2);

    struct Case {
        int32_t mask;
        bool playing;
        bool loopActive;
        int32_t flags;
    };
    // Playing adds 2 whatever the mask asks for. An active loop adds 4 only when the loop is asked
    // for, by 0x1000 or by 0x0004, and either one also sets 0x1000: mask 0x0004 while playing
    // gives 0x1000 + 4 + 2 = 0x1006.
    const Case cases[] = {
        {0, false, true, 0},
        {0, true, true, 2},
        {0x2e00, false, true, 0x2e00},
        {0x2e00, true, true, 0x2e02},
        {0x1000, false, true, 0x1004},
        {0x1000, false, false, 0x1000},
        {0x0004, true, true, 0x1006},
        {0x0400, false, true, 0x0400},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.mask << (c.playing ? " playing" : " stopped"));
        HostEnv_SetPlaying(c.playing ? 1 : 0);
        HostEnv_SetLoop(c.loopActive ? 1 : 0, 960000, 4 * 960000);
        const VstTimeInfo& t = made.time(c.mask);
        EXPECT_EQ(t.flags, c.flags);
        EXPECT_EQ(t.samplePos, static_cast<double>(HostEnv_GetSampleLocation())) << "asked every time";
        EXPECT_EQ(t.sampleRate, 44100.0) << "set every time";
        HostEnv_SetPlaying(0);
    }

    // A fresh record holds zeros where nothing was asked yet.
    RealTime fresh(2);
    // This refers to the live record, so its zeros are checked before the next request fills them
    // in.
    const VstTimeInfo& none = fresh.time(0);
    EXPECT_EQ(none.tempo, 0.0);
    EXPECT_EQ(none.ppqPos, 0.0);
    EXPECT_EQ(none.timeSigNumerator, 0);

    // The position is 209475 / 22050 = 9.5 quarters. The loop runs from 960000 to 3840000 ticks,
    // and at 960000 ticks a quarter that is 1.0 to 4.0.
    const VstTimeInfo& all = fresh.time(0x2e00 | 0x1000);
    EXPECT_EQ(all.tempo, 120.0);
    EXPECT_EQ(all.timeSigNumerator, 4);
    EXPECT_EQ(all.timeSigDenominator, 4);
    EXPECT_EQ(all.ppqPos, 9.5);
    EXPECT_EQ(all.barStartPos, 8.0) << "floor(9.5 - beat 2 + 1)";
    EXPECT_EQ(all.cycleStartPos, 1.0);
    EXPECT_EQ(all.cycleEndPos, 4.0);

    // A later request without the position keeps the record's earlier fields.
    HostEnv_SetPosition(44100); // 1920000 ticks
    // The old 9.5 stays although the position has moved to 2 quarters; samplePos is refreshed
    // without being asked for. A reader therefore has to go by the flags to know which fields
    // belong to the current request.
    const VstTimeInfo& later = fresh.time(0);
    EXPECT_EQ(later.ppqPos, 9.5);
    EXPECT_EQ(later.samplePos, 44100.0);
    EXPECT_EQ(fresh.time(0x200).ppqPos, 2.0);
}

TEST_F(AdapterTest, TimeFlagsOnlyForQueriesTheTransportCanAnswer)
{
    // Each query needs its interface version: tempo, signature and playing
    // above 1, ticks and loop above 3, sample location above 6, bars from 7.
    struct Case {
        int32_t version;
        int32_t flags; // for the mask 0x3e04 while playing
        bool samplePos;
    };
    // Version 2 answers tempo 0x400, signature 0x2000 and playing 2, together 0x2402. Version 4
    // adds the position 0x200, the loop 0x1000 and its active bit 4, giving 0x3606. Version 7 adds
    // the bars 0x800, giving 0x3e06, and is the first here to fill samplePos.
    const Case cases[] = {
        {1, 0, false},
        {2, 0x2402, false},
        {4, 0x3606, false},
        {6, 0x3606, false},
        {7, 0x3e06, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        HostEnv_Reset();
        HostEnv_SetTransportVersion(c.version);
        HostEnv_SetPosition(22050);
        HostEnv_SetLoop(1, 0, 960000);
        HostEnv_SetPlaying(1);
        RealTime made(2);
        const VstTimeInfo& t = made.time(0x3e04);
        EXPECT_EQ(t.flags, c.flags);
        EXPECT_EQ(t.samplePos, c.samplePos ? 22050.0 : 0.0);
    }

    // Without a MIDI connection there is no transport: only the rate.
    HostEnv_Reset();
    HostEnv_SetConnectionRefused(1);
    HostEnv_SetPlaying(1);
    RealTime unconnected(2);
    const VstTimeInfo& t = unconnected.time(0x3e04);
    EXPECT_EQ(t.flags, 0);
    EXPECT_EQ(t.sampleRate, 44100.0);
}

TEST_F(AdapterTest, AutomationAndGesturesReachTheHostControls)
{
    RealTime made(2);
    struct Case {
        VstInt32 opcode;
        VstInt32 index;
        float opt;
        std::vector<HostSink::Event> expected;
    };
    // Parameter indices count from 0 and host controls from 1, so 134 is reported as 135, and -1,
    // 135 and 500 reach no control. The kGainPoint rows fit a range that ends at 0.8: 0.4 is its
    // middle and gives 0, while 0.8 and anything above give the maximum.
    const Case cases[] = {
        {audioMasterAutomate, 134, 1.0f, {{'a', 135, kMax}}},
        {audioMasterAutomate, 1, 0.75f, {{'a', 2, 1073741823}}},
        {audioMasterAutomate, kGainPoint, 0.8f, {{'a', kGainPoint + 1, kMax}}},
        {audioMasterAutomate, kGainPoint, 0.4f, {{'a', kGainPoint + 1, 0}}},
        {audioMasterAutomate, kGainPoint, 1.0f, {{'a', kGainPoint + 1, kMax}}},
        {audioMasterAutomate, 135, 0.5f, {}},
        {audioMasterAutomate, -1, 0.5f, {}},
        {audioMasterAutomate, 500, 0.5f, {}},
        {audioMasterBeginEdit, 0, 0.0f, {{'t', 1, 0}}},
        {audioMasterEndEdit, 0, 0.0f, {{'r', 1, 0}}},
        {audioMasterBeginEdit, 135, 0.0f, {}},
        {audioMasterWantMidi, 0, 0.0f, {}},
        {audioMasterIOChanged, 0, 0.0f, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "opcode " << c.opcode << " index " << c.index << " opt " << c.opt);
        made.sink.events.clear();
        EXPECT_EQ(made.call(c.opcode, c.index, 0, nullptr, c.opt), 0);
        ASSERT_EQ(made.sink.events.size(), c.expected.size());
        for (size_t k = 0; k < c.expected.size(); ++k) {
            EXPECT_EQ(made.sink.events[k].kind, c.expected[k].kind);
            EXPECT_EQ(made.sink.events[k].index, c.expected[k].index);
            EXPECT_EQ(made.sink.events[k].value, c.expected[k].value);
            if (c.expected[k].kind == 'a') {
                int32_t stored = 0;
                // Automation must also change the process's own control value; telling the host
                // alone would leave the two apart.
                made.process->GetControlValue(c.expected[k].index, &stored);
                EXPECT_EQ(stored, c.expected[k].value);
            }
        }
    }

    char vendor[64] = "untouched";
    EXPECT_EQ(made.call(audioMasterGetVendorString, 0, 0, vendor, 0.0f), 0);
    EXPECT_STREQ(vendor, "untouched");
}

TEST_F(AdapterTest, HostBypassCopiesEachInputAndSilencesAMissingOne)
{
    RealTime made(2);
    made.process->SetBypassed(true);
    const auto left = ramp(256, 0.5f);
    // Filled with a value that the input does not contain, so a channel left unwritten shows up.
    // The left output must equal its input sample for sample, which means that the bypass copy has
    // no latency.
    std::vector<float> outL(256, 9.0f), outR(256, 9.0f);
    float* in[3] = {const_cast<float*>(left.data()), nullptr, nullptr};
    float* out[2] = {outL.data(), outR.data()};
    made.process->RenderAudio(in, out, 256);
    EXPECT_EQ(outL, left);
    EXPECT_EQ(outR, std::vector<float>(256, 0.0f)) << "a missing input gives silence, not what was there";
}

TEST_F(AdapterTest, LatencyIsTheEffectsDelayOneQueryLateAtMost4095)
{
    RealTime made(2);
    struct Case {
        int32_t initialDelay;
        bool bypassed;
        int32_t answer; // at the query after the one that saw this state
    };
    // A query returns what the query before it computed, then computes anew. The first case reads
    // 0 and then 288, the second 288 and then 0. The delay is capped at 4095, and bypass makes it
    // 0 even when the delay is over the cap.
    const Case cases[] = {
        {288, false, 288}, {0, false, 0}, {4095, false, 4095}, {4096, false, 4095},
        {100000, false, 4095}, {288, true, 0}, {100000, true, 0},
    };
    int32_t previous = 0; // the first query ever answers 0
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.initialDelay << (c.bypassed ? " bypassed" : ""));
        made.record()->initialDelay = c.initialDelay;
        made.process->SetBypassed(c.bypassed);
        int32_t first = -1, second = -1;
        EXPECT_EQ(made.process->GetDelaySamples(&first), 0);
        EXPECT_EQ(made.process->GetDelaySamples(&second), 0);
        EXPECT_EQ(first, previous) << "the value computed at the query before";
        EXPECT_EQ(second, c.answer);
        previous = second;
    }
}

TEST_F(AdapterTest, OfflineRenderKeepsToTheShortestBuffer)
{
    struct Case {
        const char* name;
        int32_t channels;
        int32_t in1, in2, out1, out2; // sample counts; 0: not connected
        int32_t frames;
    };
    // The frame count is the smallest count among the connected buffers, whether input or output.
    // A missing second channel in the mono cases does not limit it, but without any output nothing
    // is rendered.
    const Case cases[] = {
        {"stereo, all equal", 2, 1024, 1024, 1024, 1024, 1024},
        {"stereo, short second input", 2, 1024, 700, 1024, 1024, 700},
        {"stereo, short first output", 2, 1024, 1024, 600, 1024, 600},
        {"stereo, short second output", 2, 1024, 1024, 1024, 500, 500},
        {"mono, short output", 1, 1024, 0, 800, 0, 800},
        {"mono, short input", 1, 900, 0, 1024, 0, 900},
        {"no output", 1, 1024, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new process for each case, so its delay starts out silent and the first 288 output
        // samples are zeros.
        Offline made(c.channels);
        made.makeDry();
        EXPECT_EQ(made.process->StartRender(0), 0);
        const auto l = ramp(1024, 0.5f);
        // Another scale and sign than the left channel, so swapped channels would be seen.
        const auto r = ramp(1024, -0.25f);
        constexpr float kUntouched = 7.0f;
        std::vector<float> oL(1024, kUntouched), oR(1024, kUntouched);
        auto connect = [](bool input, CEffectProcessAS& p, int32_t ch, float* buffer, int32_t count) {
            if (count > 0)
                (input ? p.SetInputConnection(ch, buffer, count) : p.SetOutputConnection(ch, buffer, count));
        };
        CEffectProcessAS& p = *made.process;
        connect(true, p, 0, const_cast<float*>(l.data()), c.in1);
        connect(true, p, 1, const_cast<float*>(r.data()), c.in2);
        connect(false, p, 0, oL.data(), c.out1);
        connect(false, p, 1, oR.data(), c.out2);

        ASSERT_EQ(made.process->RenderAudio(0), c.frames);
        if (c.frames == 0) {
            // With no frames rendered the input must stay unconsumed, with its count as it was
            // connected.
            EXPECT_EQ(p.GetInputConnection(0)->count, c.in1) << "nothing done";
            continue;
        }
        const size_t n = static_cast<size_t>(c.frames);
        for (size_t i = 0; i < n; ++i) {
            // The first input sample comes out at index 288, so a render of 500 frames shows 288
            // zeros and then input samples 0 to 211.
            ASSERT_EQ(oL[i], i < kLatency ? 0.0f : l[i - kLatency]) << i;
            if (c.out2) {
                ASSERT_EQ(oR[i], i < kLatency ? 0.0f : r[i - kLatency]) << i;
            }
        }
        for (size_t i = n; i < 1024; ++i) {
            ASSERT_EQ(oL[i], kUntouched) << "written past the frame count at " << i;
            ASSERT_EQ(oR[i], kUntouched) << i;
        }
        // The input counts drop to 0 even where the input was longer than the render: with 1024
        // samples connected and 700 frames done, the other 324 are not offered again. The output
        // counts tell how much was written.
        EXPECT_EQ(p.GetInputConnection(0)->count, 0);
        EXPECT_EQ(p.GetOutputConnection(0)->count, c.frames);
        if (c.in2) {
            EXPECT_EQ(p.GetInputConnection(1)->count, 0);
        }
        if (c.out2) {
            EXPECT_EQ(p.GetOutputConnection(1)->count, c.frames);
        }

        // Starting from 5 shows that the zeros are really written: the offline process reports
        // empty meters even after a render that was not silent.
        int32_t values[2] = {5, 5};
        uint8_t clips[2] = {5, 5};
        EXPECT_EQ(made.process->GetMeterValues(values, clips), 0);
        for (int32_t k = 0; k < c.channels; ++k) {
            EXPECT_EQ(values[k], 0);
            EXPECT_EQ(clips[k], 0);
        }
    }
}
