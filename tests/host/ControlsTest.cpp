// Host controls: their kinds, ranges, defaults, texts and exact value
// conversions, and the effect values they set.
#include "support/ModuleFixture.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

using namespace hosttest;

namespace {

class ControlsTest : public ModuleTest {
protected:
    void SetUp() override
    {
        ModuleTest::SetUp();
        instance = make(kRTST);
    }
    void TearDown() override
    {
        instance.reset();
        ModuleTest::TearDown();
    }
    std::unique_ptr<simhost::Instance> instance;
};

} // namespace

TEST_F(ControlsTest, EveryParameterIsAControlOfTheRightKind)
{
    ASSERT_EQ(instance->controlCount(), 135);
    int discrete = 0;
    for (int32_t i = 1; i <= 135; ++i) {
        const PI_ControlInfo c = instance->control(i);
        if (c.discrete) {
            ++discrete;
            EXPECT_EQ(c.id, 0x20646420u + static_cast<uint32_t>(i - 1)) << i;
        } else {
            EXPECT_EQ(c.id, 0x206C6420u + static_cast<uint32_t>(i - 1)) << i;
            EXPECT_EQ(c.steps, 1000) << i;
        }
    }
    EXPECT_EQ(discrete, 27);
    EXPECT_STREQ(instance->control(1).name, "Bypass");
    EXPECT_STREQ(instance->control(2).name, "Shift");
    EXPECT_STREQ(instance->control(3).name, "Wet/Dry");
    EXPECT_STREQ(instance->control(131).name, "Gain Stage");
    EXPECT_STREQ(instance->control(135).name, "Sequence Random");
    EXPECT_EQ(instance->findControl("Sequence Random"), 135);
    EXPECT_EQ(instance->findControl("nothing like it"), 0);
    for (int32_t bad : {0, 136, -1})
        EXPECT_THROW(instance->setValue(bad, 0), simhost::HostError) << bad;
}

TEST_F(ControlsTest, SteppedControlsHaveTheirIntegerRangesAndSteps)
{
    struct Case {
        int32_t control;
        int32_t minimum, maximum, steps;
    };
    const Case cases[] = {
        {1, 0, 1, 2},         // kBypass, on/off
        {2, -200, 200, 401},  // kPitchShift, bipolar cube
        {9, 0, 9, 10},        // kMode
        {131, 0, 4, 5},       // kGainPoint
        {134, 0, 2, 3},       // kSequenceRateDot: on/off curve over 0..2, three values
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.control);
        const PI_ControlInfo info = instance->control(c.control);
        EXPECT_TRUE(info.discrete);
        EXPECT_EQ(info.minimum, c.minimum);
        EXPECT_EQ(info.maximum, c.maximum);
        EXPECT_EQ(info.steps, c.steps);
    }
    const PI_ControlInfo freq = instance->control(kFreqControl);
    EXPECT_FALSE(freq.discrete);
    EXPECT_FLOAT_EQ(freq.displayMinimum, 20.0);
    EXPECT_FLOAT_EQ(freq.displayMaximum, 22000.0);
    EXPECT_EQ(instance->control(kBypassControl).inCompleteChunk, 0) << "master bypass left out";
    EXPECT_EQ(instance->control(kShiftControl).inCompleteChunk, 1);
}

TEST_F(ControlsTest, ControlsStartAtTheEffectsValues)
{
    struct Case {
        int32_t control;
        int32_t value;
    };
    const Case cases[] = {
        {kBypassControl, kMin},
        {kShiftControl, 0},
        {kWetDryControl, kMax},
        {kFreqControl, kMax},
        {kQControl, 0},  // logarithmic 0.1..10, default 1: the middle
        // kGainPoint's default 4 is normalised 0.8, scaled to the host's top.
        {kGainPointControl, kMax},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.control);
        EXPECT_EQ(instance->defaultValue(c.control), c.value);
        EXPECT_EQ(instance->value(c.control), c.value);
    }
}

TEST_F(ControlsTest, DisplayConversionsAreExact)
{
    // kWetDry is linear over 0..100 %, so a display value d is normalised
    // d / 100 and the host value is floor(t * (2^32 - 1) - 2^31 + 0.5).
    struct Case {
        double display;
        int32_t host;
    };
    const Case cases[] = {
        {0.0, kMin},         {25.0, -1073741824}, {50.0, 0},     {75.0, 1073741823},
        {80.0, 1288490239},  {100.0, kMax},       {20.0, -1288490176},
        {-300.0, kMin},      {700.0, kMax},  // clamped into the range
    };
    for (const Case& c : cases)
        EXPECT_EQ(instance->displayToControl(kWetDryControl, c.display), c.host) << c.display;

    EXPECT_EQ(instance->displayToControl(kWetDryControl, std::nan("")), kMin) << "NaN counts as 0";

    struct Back {
        int32_t host;
        double display;
    };
    const Back back[] = {{kMin, 0.0}, {0, 50.0}, {kMax, 100.0}};
    for (const Back& b : back)
        EXPECT_NEAR(instance->controlToDisplay(kWetDryControl, b.host), b.display, 1e-4) << b.host;
    EXPECT_NEAR(instance->controlToDisplay(kFreqControl, kMax), 22000.0, 0.01);
    EXPECT_NEAR(instance->controlToDisplay(kFreqControl, kMin), 20.0, 0.001);
}

TEST_F(ControlsTest, SteppedControlsConvertInTheParametersUnits)
{
    // Display values of stepped controls are plain values, as the controls'
    // texts show them: whole steps sit on their step numbers, the pitch
    // shift's 401 steps on its curve (a quarter of the range above the
    // middle is +25 %, and +100 % is 0.75^(1/3) of the way up).
    struct Case {
        int32_t control;
        double display;
        int32_t host;
    };
    const Case cases[] = {
        {2, 0.0, 0},                 {2, -200.0, kMin},  {2, 200.0, kMax},
        {2, 25.0, 1073741823},       {9, 0.0, kMin},     {1, 1.0, kMax},
        {131, 4.0, kMax},            {131, 0.0, kMin},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.control) + " at " + std::to_string(c.display));
        EXPECT_EQ(instance->displayToControl(c.control, c.display), c.host);
        EXPECT_EQ(instance->controlToDisplay(c.control, c.host), c.display);
    }
    const int32_t octave = instance->displayToControl(2, 100.0);
    EXPECT_EQ(instance->valueString(2, octave), "100 %");
    EXPECT_NEAR(instance->controlToDisplay(2, octave), 100.0, 1e-4);
    // Display values beyond the float range stop at its end, for every kind.
    for (int32_t control : {2, 7})
        for (double huge : {1e300, -1e300, HUGE_VAL})
            EXPECT_EQ(instance->displayToControl(control, huge), huge > 0 ? kMax : kMin) << control << " " << huge;
}

TEST_F(ControlsTest, ValueTextsComeFromTheEffectAndAreCut)
{
    struct Case {
        int32_t control;
        int32_t value;
        int32_t length;
        const char* text;
    };
    const Case cases[] = {
        {kFreqControl, kMax, 31, "22.0 kHz"},
        {kFreqControl, kMax, 3, "22."},
        {kFreqControl, 0, 31, "663 Hz"},
        {kShiftControl, 0, 31, "0 %"},
        {kWetDryControl, 0, 31, "50 %"},
        {kDelayControl, 0, 31, "125.00 ms"},
        {kBypassControl, kMin, 31, "Off"},
        {kBypassControl, kMax, 31, "On"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(instance->valueString(c.control, c.value, c.length), c.text) << c.control << " " << c.value;
    EXPECT_EQ(instance->valueString(kFreqControl, kMax, 0), "");

    // kGainPoint's text scales like its automation: the host's top is the
    // effect's 0.8, the fifth item.
    EXPECT_EQ(instance->valueString(kGainPointControl, kMax),
              instance->valueString(kGainPointControl, instance->defaultValue(kGainPointControl)));
    EXPECT_NE(instance->valueString(kGainPointControl, kMax), instance->valueString(kGainPointControl, 0));
}

TEST_F(ControlsTest, NoControlIsTwoState)
{
    for (int32_t i : {1, 2, 3, 131, 135}) {
        int32_t answer = 0;
        EXPECT_EQ(instance->queryControlProperty(i, 0, 1, &answer), kErrUnsupported) << i;
        EXPECT_EQ(instance->queryControlProperty(i, 0, 2, &answer), kErrUnsupported) << i;
    }
}

TEST_F(ControlsTest, HostChangesReachTheEffectExactly)
{
    // Read back through the effect's own state: a bank chunk keeps the
    // normalised values with six decimals.
    instance->setValue(kShiftControl, kMin);
    instance->setValue(kWetDryControl, -1073741824);
    instance->setValue(kGainPointControl, kMax);
    std::string text = chunkText(instance->getChunk(kPluginChunk));
    EXPECT_NEAR(numberAfter(text, "kPitchShift"), 0.0, 1e-6);
    EXPECT_NEAR(numberAfter(text, "kWetDry"), 0.25, 1e-6);
    EXPECT_NEAR(numberAfter(text, "kGainPoint"), 0.8, 1e-6) << "the host's top is the effect's 0.8";

    instance->setValue(kGainPointControl, kMin);
    text = chunkText(instance->getChunk(kPluginChunk));
    EXPECT_NEAR(numberAfter(text, "kGainPoint"), 0.0, 1e-6);
}

TEST_F(ControlsTest, MasterBypassActsOnTheProcessNotOnTheEffect)
{
    makeDry(*instance);
    const auto in = noise(4096, 11);

    instance->setValue(kBypassControl, kMax);
    EXPECT_TRUE(instance->bypassed());
    auto out = instance->process({in, in}, {}, 512);
    EXPECT_EQ(firstMismatchDelayed(in, out[0], 0), -1) << "host bypass copies input to output";
    EXPECT_EQ(firstMismatchDelayed(in, out[1], 0), -1);
    EXPECT_NEAR(numberAfter(chunkText(instance->getChunk(kPluginChunk)), "kBypass"), 0.0, 1e-9)
        << "the effect's kBypass stays off";

    // Back on: the effect still delays (its own bypass would not), and it
    // resumes from the state it had before the bypass.
    instance->setValue(kBypassControl, kMin);
    EXPECT_FALSE(instance->bypassed());
    const auto in2 = noise(4096, 12);
    out = instance->process({in2, in2}, {}, 512);
    for (size_t i = kLatency; i < out[0].size(); ++i)
        ASSERT_EQ(out[0][i], in2[i - kLatency]) << i;
}

TEST_F(ControlsTest, EffectAutomationReachesTheHostScaled)
{
    // A bank whose current program holds kPitchShift 0.75 and kGainPoint
    // 0.4: loading it applies the program through automation.
    std::string text = chunkText(instance->getChunk(kPluginChunk));
    const size_t shift = text.find("\"kPitchShift\"");
    const size_t gain = text.find("\"kGainPoint\"");
    ASSERT_NE(shift, std::string::npos);
    ASSERT_NE(gain, std::string::npos);
    auto replaceNumber = [&](size_t at, const char* value) {
        size_t colon = text.find(':', at);
        size_t end = text.find_first_of(",\n}", colon);
        text.replace(colon + 1, end - colon - 1, value);
    };
    replaceNumber(gain, "0.4");
    replaceNumber(text.find("\"kPitchShift\""), "0.75");
    const auto record = plainChunk(instance->getChunk(kPluginChunk), text);

    auto fresh = make(kRTST);
    fresh->clearAutomation();
    ASSERT_EQ(fresh->setChunk(kPluginChunk, record), 0);
    int sets = 0;
    for (const auto& e : fresh->automation()) {
        if (e.kind != simhost::AutomationEvent::Set)
            continue;
        ++sets;
        EXPECT_FALSE(e.insideRender);
        EXPECT_GE(e.control, 1);
        EXPECT_LE(e.control, 131) << "the sequencer's controls belong to no program";
    }
    EXPECT_EQ(sets, 131);
    EXPECT_EQ(fresh->value(kShiftControl), 1073741823);
    EXPECT_EQ(fresh->value(kGainPointControl), 0) << "0.4 x 1.25 = 0.5";
}

TEST_F(ControlsTest, ControlsStartAtABankLoadedAtConstruction)
{
    // The effect applies the installed default bank while it is built, before
    // the host's controls exist: they must show that bank, not the table.
    const char* home = std::getenv("VIBROLUNE_HOME");
    if (!home || !*home)
        GTEST_SKIP() << "needs VIBROLUNE_HOME (set by CTest) for the install folder";
    const std::string folder = std::string(home) + "/drive_c/Program Files/Tarnwick/Vibrolune";
    const std::string bankPath = folder + "/Default Bank.vlb";

    instance->setValue(kWetDryControl, -1073741824); // 0.25
    instance->setValue(kGainPointControl, 0);          // 0.4, the third stage
    const auto record = instance->getChunk(kPluginChunk);
    std::filesystem::create_directories(folder);
    {
        std::ofstream bank(bankPath, std::ios::binary);
        bank.write(reinterpret_cast<const char*>(record.data() + 56), static_cast<std::streamsize>(record.size() - 56));
    }
    auto loaded = make(kRTST);
    std::filesystem::remove(bankPath);

    EXPECT_EQ(loaded->value(kWetDryControl), -1073741824);
    EXPECT_EQ(loaded->defaultValue(kWetDryControl), kMax) << "the default stays the table's";
    EXPECT_EQ(loaded->value(kGainPointControl), 0) << "0.4 scaled by 1.25";
    EXPECT_EQ(loaded->defaultValue(kGainPointControl), kMax);
}

TEST_F(ControlsTest, AnEffectBuiltBypassedStartsWithTheHostBypassOn)
{
    // A default bank whose current program has kBypass on: control 1 starts
    // "On", and the process's bypass state (the master-bypass control's value)
    // agrees with it from the first block.
    const char* home = std::getenv("VIBROLUNE_HOME");
    if (!home || !*home)
        GTEST_SKIP() << "needs VIBROLUNE_HOME (set by CTest) for the install folder";
    const std::string folder = std::string(home) + "/drive_c/Program Files/Tarnwick/Vibrolune";
    const std::string bankPath = folder + "/Default Bank.vlb";

    std::string text = chunkText(instance->getChunk(kPluginChunk));
    const size_t key = text.find("\"kBypass\"");
    ASSERT_NE(key, std::string::npos);
    const size_t colon = text.find(':', key);
    text.replace(colon + 1, text.find_first_of(",\n}", colon) - colon - 1, "\t1");
    std::filesystem::create_directories(folder);
    {
        std::ofstream bank(bankPath, std::ios::binary);
        bank.write(text.data(), static_cast<std::streamsize>(text.size()));
    }
    auto loaded = make(kRTST);
    std::filesystem::remove(bankPath);

    EXPECT_EQ(loaded->value(kBypassControl), kMax);
    EXPECT_TRUE(loaded->bypassed());
    const auto in = noise(1024, 71);
    const auto out = loaded->process({in, in}, {}, 256);
    EXPECT_EQ(firstMismatchDelayed(in, out[0], 0), -1);
}
