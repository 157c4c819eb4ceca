// The library's pieces on their own: control value maps, type settings,
// view descriptions, offline connection records, transport queries and the
// host environment's transport model.
#include "CEffectGroupMIDI.h"
#include "CEffectProcessAS.h"
#include "CEffectProcessMIDI.h"
#include "HostEnv.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

// Exercises single classes and functions directly, without loading a plug-in module. Control
// values use the whole int32_t range for fractions 0 to 1, and the discrete, continuous and bypass
// tests build on that map. Further tests cover type settings, view descriptions and offline
// connections. The transport and host environment tests work on process-wide state, so they start
// with a reset and end with one, and a registered client is unregistered again. View building
// likewise depends on a process-wide current group.
TEST(ControlValues, FractionsMapOntoTheWholeRange)
{
    // The expected values follow floor(fraction * 4294967295 - 2147483648 + 0.5). For 0.25 that is
    // 1073741823.75 - 2147483648 + 0.5 = -1073741823.75, whose floor is -1073741824. Fractions
    // outside 0..1 are clamped, and NaN gives the minimum.
    struct Case {
        double fraction;
        int32_t value;
    } cases[] = {
        {0.0, INT32_MIN}, {0.25, -1073741824}, {0.5, 0}, {0.75, 1073741823},
        {1.0, INT32_MAX}, {-3.0, INT32_MIN},   {7.0, INT32_MAX}, {NAN, INT32_MIN},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CPluginControl::FractionToValue(c.fraction), c.value) << c.fraction;
        // Clamped fractions cannot be recovered, and NaN fails both comparisons, so these rows
        // skip the way back. One raw unit is about 2.3e-10 of the range, which the tolerance
        // covers.
        if (c.fraction >= 0.0 && c.fraction <= 1.0) {
            EXPECT_NEAR(CPluginControl::ValueToFraction(c.value), c.fraction, 1e-9);
        }
    }
}

TEST(ControlValues, DiscreteControlsKeepTheirValueAndShowTheNearestStep)
{
    CPluginControl_Discrete control(1, "Shift", -200, 200, 0, true);
    EXPECT_EQ(control.GetNumberOfSteps(), 401);
    EXPECT_EQ(control.GetDefaultValue(), 0) << "step 0 is the middle of -200..200";
    // 401 steps have 400 gaps of about 10737418 raw values each, so -1 is still nearest to step 0.
    // 1073741823 is three quarters of the range: 0.75 * 400 - 200 = 100.
    struct Case {
        int32_t value, step;
    } cases[] = {{INT32_MIN, -200}, {INT32_MAX, 200}, {0, 0}, {-1, 0}, {1073741823, 100}};
    for (const Case& c : cases) {
        control.SetValue(c.value);
        EXPECT_EQ(control.GetValue(), c.value) << "kept exactly";
        EXPECT_EQ(control.GetStep(c.value), c.step) << c.value;
    }
    // Samples every 37th step, from -200 up to 170; each must survive the trip to a raw value and
    // back.
    for (int32_t step = -200; step <= 200; step += 37)
        EXPECT_EQ(control.GetStep(control.StepToValue(step)), step);
    EXPECT_EQ(control.StepToValue(999), INT32_MAX) << "clamped into the range";
    char text[8];
    // The length counts characters without the terminator, so "-200" is cut to two characters.
    control.GetValueString(text, 2, INT32_MIN);
    EXPECT_STREQ(text, "-2");
}

TEST(ControlValues, ContinuousTextIsLocaleIndependent)
{
    CPluginControl_Continuous control(2, "Gain", 0.0, 1.0, 0.25, true);
    // The display range changes only the text and the conversions, not the stored value: the
    // default 0.25 now reads -10 + 0.25 * 20 = -5.
    control.SetDisplayRange(-10.0, 10.0);
    EXPECT_EQ(control.GetValue(), -1073741824);
    char text[16];
    control.GetValueString(text, 15, control.GetValue());
    EXPECT_STREQ(text, "-5.000");
    EXPECT_EQ(control.ConvertDisplayToControl(10.0), INT32_MAX);
    EXPECT_NEAR(control.ConvertControlToDisplay(INT32_MIN), -10.0, 1e-12);
}

TEST(ControlValues, TheMasterBypassStateFollowsItsControlFromTheStart)
{
    // A control that already holds "on" when it becomes the master bypass
    // (a plug-in that starts at a stored bypassed setting) bypasses at once.
    for (const int32_t start : {INT32_MIN, -1, 0, INT32_MAX}) {
        SCOPED_TRACE(start);
        CProcess process;
        auto* bypass = new CPluginControl_Discrete(1, "Bypass", 0, 1, 0, true);
        // The value is set before the control joins the process, so no change notification can
        // reach the process; the bypass state has to be read when the control is named as master
        // bypass.
        bypass->SetValue(start);
        process.AddControl(bypass);
        process.SetMasterBypassControl(1);
        // With two steps the switch point is the middle of the range: -1 is still off and 0 is
        // already on.
        EXPECT_EQ(process.IsBypassed(), start >= 0);
        process.SetControlValueFromHost(1, start >= 0 ? INT32_MIN : INT32_MAX);
        EXPECT_EQ(process.IsBypassed(), start < 0);
    }
}

TEST(EffectTypes, CopySettingsReplacesAllButIdentity)
{
    CProcessGroup group;
    CEffectTypeAS source(FourCharCode("ASMN"));
    source.DefineNames("Long\nShort");
    source.DefineChannelCodes(1, 1, 0);
    source.DefineStemFormats(2, 2);
    source.DefineProductID(FourCharCode("Prod"));
    source.DefineNumericSetting(0, 6);
    source.AddTypeProperty(5);
    CEffectTypeRTAS copy(FourCharCode("RTST"));
    // Property 48 and slot 4 are set on the target only, to tell replacing from merging:
    // afterwards 48 is gone and slot 4 holds 1, the value of a slot the source never defined.
    copy.AddTypeProperty(48);
    copy.DefineNumericSetting(4, 9);
    copy.SetGroup(&group);
    copy.CopySettingsFrom(&source);

    EXPECT_EQ(copy.GetTypeID(), FourCharCode("RTST"));
    EXPECT_EQ(copy.GetKind(), kEffectTypeKindRealTime);
    EXPECT_EQ(copy.GetGroup(), &group);
    EXPECT_STREQ(copy.GetNames(), "Long\nShort");
    EXPECT_EQ(copy.GetProductID(), FourCharCode("Prod"));
    EXPECT_EQ(copy.GetInputStemFormat(), 2);
    EXPECT_EQ(copy.GetTypeProperties(), (std::set<int32_t>{kDefaultTypeProperty, 5})) << "48 is replaced";
    EXPECT_EQ(copy.GetNumericSetting(0), 6);
    EXPECT_EQ(copy.GetNumericSetting(4), 1);
    // Slot 4 was accepted above, so 5 is the first index out of range.
    EXPECT_THROW(copy.DefineNumericSetting(5, 0), CDAEError);

    unsigned char name[64];
    copy.GetProcessNameOfLength(name, 63);
    // The result is a Pascal string: byte 0 holds the length and the text follows without a
    // terminator. The first name that fits is chosen, not the longest, so 63 gives "Long" although
    // "Short" would fit too.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(name + 1), name[0]), "Long");
    copy.GetProcessNameOfLength(name, 4);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(name + 1), name[0]), "Long");
    copy.GetProcessNameOfLength(name, 3);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(name + 1), name[0]), "Sho") << "the last name, cut";
}

TEST(EffectTypes, StemFormatsOfChannelCodes)
{
    EXPECT_EQ(GetStemFormatForChannels(0), 1);
    EXPECT_EQ(GetStemFormatForChannels(1), 2);
    EXPECT_EQ(GetStemFormatForChannels(10), 11);
    for (int32_t bad : {-1, 11, 1000}) {
        // Caught by hand instead of with EXPECT_THROW, because the error's code has to be checked
        // as well as its type.
        try {
            GetStemFormatForChannels(bad);
            ADD_FAILURE() << bad;
        } catch (const CDAEError& error) {
            EXPECT_EQ(error.Code(), -7401);
        }
    }
}

namespace {
CPlugInView* makeCustom()
{
    return new CCustomView();
}
} // namespace

TEST(ViewDescriptions, NeedARegisteredClass)
{
    CProcessGroup group;
    // The view is never given the group, so the class lookup goes through this process-wide
    // pointer. It is reset at the end of the test because the group is a local variable and the
    // pointer would outlive it.
    SetPlugInGroup(&group);
    group.RegisterViewCreator("Known", makeCustom);
    CNoResourceView view;
    // In turn: no leading "!", no class name, an unregistered class, a two-letter ID, a missing
    // closing bracket, and null. The list type is spelled out because nullptr and string literals
    // do not deduce to one type.
    for (const char* bad : std::initializer_list<const char*>{"Known", "!", "!Unknown", "!Known[('AB')]", "!Known[('ABCD')", nullptr})
        EXPECT_THROW(view.Build(bad, 0, 0, 1, 1, 0), CDAEError) << (bad ? bad : "null");
    // The numbers are left, top, right and bottom. A description without a bracketed ID gives view
    // ID 0.
    CPlugInView* built = view.Build("!Known", 1, 2, 3, 4, 0);
    EXPECT_EQ(built->GetViewID(), 0u);
    EXPECT_EQ(built->GetRect().top, 2);
    EXPECT_EQ(built->GetRect().right, 3);
    // Only the successful build counts; the refused descriptions above must not leave a subview
    // behind.
    EXPECT_EQ(view.GetNumSubviews(), 1);
    SetPlugInGroup(nullptr);
}

namespace {
class OfflineProcess : public CEffectProcessMIDI, public CEffectProcessAS {};
} // namespace

TEST(Offline, ConnectionRecordsExistOnlyWhileConnected)
{
    OfflineProcess p;
    float buffer[4];
    EXPECT_EQ(p.GetInputConnection(0), nullptr);
    EXPECT_TRUE(p.SetInputConnection(1, buffer, 4));
    EXPECT_FALSE(p.SetInputConnection(48, buffer, 4));
    ASSERT_NE(p.GetInputConnection(1), nullptr);
    EXPECT_EQ(p.GetInputConnection(1)->count, 4);
    EXPECT_EQ(p.GetInputConnection(48), nullptr);
    // After the release even the index that was set returns null, just like one never connected.
    p.ReleaseOfflinePart();
    EXPECT_EQ(p.GetInputConnection(1), nullptr);
}

TEST(Transport, QueriesNeedTheirInterfaceVersion)
{
    HostEnv_Reset();
    const DAETransportInterface* interface = nullptr;
    int32_t version = 0;
    int client = 0;
    ASSERT_EQ(DAE_RegisterDirectMIDIClient(&client, &interface, &version), 0);
    EXPECT_EQ(version, 7);
    // Lowest version that answers: location 7, tempo/signature/playing 2,
    // ticks/loop 4, bar-beat-ticks 7.
    for (int32_t v : {1, 2, 3, 4, 6, 7}) {
        SCOPED_TRACE(v);
        // Pairs the real interface with a pretended version, so the outcome depends on the version
        // field alone.
        const SFicTransportRecord record = {interface, v};
        int64_t location = 0, ticks = 0, start = 0, end = 0;
        double tempo = 0;
        int32_t n = 0, d = 0, bar = 0, beat = 0;
        uint8_t playing = 0, active = 0;
        // Turns "lowest version that answers" into the expected result. With v = 3, for example,
        // the tempo query returns 0 and the ticks query -9145.
        auto expect = [&](ComponentResult r, int32_t lowest) { EXPECT_EQ(r, v >= lowest ? 0 : -9145); };
        expect(TransportGetCurrentLocation(record, &location), 7);
        expect(TransportGetTempo(record, &tempo), 2);
        expect(TransportGetTimeSignature(record, &n, &d), 2);
        expect(TransportIsPlaying(record, &playing), 2);
        expect(TransportGetCurrentTicks(record, &ticks), 4);
        expect(TransportGetLoop(record, &active, &start, &end), 4);
        expect(TransportGetBarBeatTicks(record, 0, &bar, &beat, &ticks), 7);
    }
    int64_t location = 0;
    // A null interface has its own error, even with a version high enough for the query.
    EXPECT_EQ(TransportGetCurrentLocation(SFicTransportRecord{nullptr, 7}, &location), kErrUnsupported);
    DAE_UnregisterDirectMIDIClient(&client);
    EXPECT_EQ(HostEnv_DirectMIDIClientCount(), 0);

    HostEnv_SetConnectionRefused(1);
    EXPECT_NE(DAE_RegisterDirectMIDIClient(&client, &interface, &version), 0);
    // The pointer still held the earlier interface, so this shows that a refused registration
    // overwrites it with null.
    EXPECT_EQ(interface, nullptr);
    HostEnv_Reset();
}

TEST(Transport, ModelCountsBarsBeatsAndTicks)
{
    HostEnv_Reset();
    const DAETransportInterface* t = nullptr;
    int32_t version = 0;
    int client = 0;
    ASSERT_EQ(DAE_RegisterDirectMIDIClient(&client, &t, &version), 0);
    // 120 bpm at 44100 Hz: a quarter note is 22050 samples, 960000 ticks.
    struct Case {
        int32_t numerator, denominator;
        int64_t sample;
        int32_t bar, beat;
        int64_t ticks;
    } cases[] = {
        {4, 4, 0, 1, 1, 0},
        {4, 4, 22050 * 9 + 11025, 3, 2, 480000}, // quarter 9.5: bar 3 (from 8), beat 2
        {3, 4, 22050 * 3, 2, 1, 0},
        {6, 8, 22050 * 3 + 11025, 2, 2, 0},       // eighths of 480000 ticks
        {4, 4, -22050, 0, 4, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sample);
        HostEnv_SetTimeSignature(c.numerator, c.denominator);
        int32_t bar = 0, beat = 0;
        int64_t ticks = -1;
        ASSERT_EQ(t->GetBarBeatTicks(c.sample, &bar, &beat, &ticks), 0);
        EXPECT_EQ(bar, c.bar);
        EXPECT_EQ(beat, c.beat);
        EXPECT_EQ(ticks, c.ticks);
    }

    HostEnv_SetPosition(22050 * 2);
    int64_t ticks = 0;
    t->GetCurrentTickPosition(&ticks);
    EXPECT_EQ(ticks, 1920000);
    // Ticks are not recomputed from the sample position: 44100 samples at 60 bpm would be only
    // 960000 ticks, but the two quarters already counted stay at 1920000.
    HostEnv_SetTempo(60.0); // the position is kept
    t->GetCurrentTickPosition(&ticks);
    EXPECT_EQ(ticks, 1920000);
    HostEnv_AdvanceTransport(44100);
    EXPECT_EQ(HostEnv_GetSampleLocation(), 44100) << "a stopped transport stays";
    HostEnv_SetPlaying(1);
    HostEnv_AdvanceTransport(44100); // one quarter at 60 bpm
    EXPECT_EQ(HostEnv_GetTickPosition(), 2880000);

    // A loop over quarters 3..4 wraps the position back by its length.
    HostEnv_SetLoop(1, 2880000, 3840000);
    // 48510 samples are 1.1 quarters, or 1056000 ticks. 2880000 + 1056000 = 3936000 passes the
    // loop end at 3840000, and taking off the loop length of 960000 leaves 2976000.
    HostEnv_AdvanceTransport(44100 + 4410);
    EXPECT_EQ(HostEnv_GetTickPosition(), 2880000 + 96000);
    uint8_t active = 0;
    int64_t start = 0, end = 0;
    t->GetLoop(&active, &start, &end);
    EXPECT_EQ(active, 1);
    EXPECT_EQ(end, 3840000);
    DAE_UnregisterDirectMIDIClient(&client);
    HostEnv_Reset();
}

TEST(HostEnvironment, TokensKeysAndStrings)
{
    HostEnv_Reset();
    unsigned char token[38] = {};
    token[0] = 7;
    const int16_t length = 38;
    // The dispatch call takes no size, so the token carries its own length as a 16-bit number in
    // its last two bytes, offset 36.
    std::memcpy(token + 36, &length, 2);
    HostEnv_SetTokenResult(3);
    EXPECT_EQ(_FicSDSDispatchToken(token), 3);
    ASSERT_EQ(HostEnv_TokenCount(), 1);
    unsigned char copy[38] = {};
    EXPECT_EQ(HostEnv_GetToken(0, copy, 38), 38);
    EXPECT_EQ(std::memcmp(copy, token, 38), 0);
    EXPECT_EQ(HostEnv_GetToken(1, copy, 38), -1);

    // Key k is bit k % 8 of byte k / 8. Key 55 is bit 7 of byte 6, hence 0x80; key 59 belongs to
    // byte 7, which is clear again after the release.
    HostEnv_SetKeyDown(55, 1);
    HostEnv_SetKeyDown(59, 1);
    HostEnv_SetKeyDown(59, 0);
    uint8_t keys[16];
    DigiExt_GetKeys(keys);
    EXPECT_EQ(keys[6], 0x80);
    EXPECT_EQ(keys[7], 0x00);

    const unsigned char host[] = {5, 'H', 'e', 'l', 'l', 'o'};
    char text[4];
    // The first byte says 5 characters, but a 4-byte buffer has room for three and the terminator.
    DigiExt_PStrToCStr(host, text, sizeof(text));
    EXPECT_STREQ(text, "Hel");
    HostEnv_Reset();
}
