// --set and --set-normalized as they reach the effect: each value typed in
// the parameter's units or named by its entry comes back as the effect's own
// value text, for every kind of control and curve; names and values it
// cannot take are refused.
// Skipped when the module is not built.
#include "simhost/tool/Parameters.h"
#include "simhost/tool/ToolError.h"

#include <gtest/gtest.h>

#include <memory>

using namespace vltool;

namespace {

class Settings : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (std::string(VIBROLUNE_MODULE_PATH).empty())
            GTEST_SKIP() << "the module is not built";
        module = std::make_unique<simhost::Module>(VIBROLUNE_MODULE_PATH);
        ASSERT_EQ(module->open(kPlugInInterfaceNumber), 0);
        instance = module->instantiate(simhost::fourCC("RTST"), 44100);
        parameters = std::make_unique<Parameters>(*instance);
    }
    void TearDown() override
    {
        parameters.reset();
        instance.reset();
        module.reset();
    }

    /// The value text of the control after the setting.
    std::string apply(const std::string& name, const std::string& value, bool normalized = false)
    {
        const int32_t control = parameters->find(name);
        instance->setValue(control, parameters->controlValue(control, Setting{name, value, normalized}));
        return instance->valueString(control, instance->value(control));
    }

    std::unique_ptr<simhost::Module> module;
    std::unique_ptr<simhost::Instance> instance;
    std::unique_ptr<Parameters> parameters;
};

} // namespace

TEST_F(Settings, PlainValuesComeBackAsTyped)
{
    const struct {
        const char* name;
        const char* value;
        const char* text;
    } cases[] = {
        {"kFreq", "800", "800 Hz"},           // continuous, logarithmic
        {"kFreq", "22000", "22.0 kHz"},       // the top end
        {"Q", "0.1", "0.10 "},                // the bottom end is 0.1f
        {"kDelay", "250", "250.00 ms"},       // cube
        {"kEnvThresh", "-72", "-72.00 dB"},   // linear, negative
        {"kPitchShift", "100", "100 %"},      // stepped along the bipolar cube
        {"Shift", "-58.333", "-58 %"},
        {"kPitchShift_b", "-200", "-200 %"},
        {"kMode", "3", "3 "},                 // integer steps
        {"kDelaySynchTime", "14", "14 "},
        {"kBypass", "1", "On"},               // on/off
        {"kGainPoint", "4", "4 1/2/3/4/5"},   // five steps, scaled on the way
        {"kGainPoint", "1", "1 1/2/3/4/5"},
        {"1", "50", "50 %"},                  // a parameter number
        {"kBypass", "On", "On"},              // entries by name, in any case
        {"kBypass", "off", "Off"},
        {"kMode", "async fwd", "4 "},
        {"kStereoMode", "M+S", "2 Stereo/LR/MS"},
        {"kSequenceRateDot", "Dotted", "On"}, // the on/off curve over 0..2
        {"kSequenceRateDot", "Triplet", "On"},
        {"kSync1", "1/4", "6.00 "},           // a continuous control with a menu
        {"kDelaySynchTime", "1/8.", "5 "},
        {"shift", "100", "100 %"},            // names in any case, when only one has it
        {"KFREQ", "800", "800 Hz"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + "=" + c.value);
        EXPECT_EQ(apply(c.name, c.value), c.text);
    }
}

TEST_F(Settings, NormalizedValuesAreControlPositions)
{
    EXPECT_EQ(apply("kWetDry", "0.25", true), "25 %");
    EXPECT_EQ(apply("kMode", "1", true), "9 ");
    EXPECT_EQ(apply("kBypass", "0", true), "Off");
}

TEST_F(Settings, RefusedNamesAndValues)
{
    const struct {
        const char* name;
        const char* value;
        bool normalized;
        const char* message;
    } cases[] = {
        {"kFreq", "19", false, "the value of kFreq (Freq) must lie in 20..22000, not 19"},
        {"kQ", "0.09", false, "the value of kQ (Q) must lie in 0.1..10, not 0.09"},
        {"kPitchShift", "201", false, "the value of kPitchShift (Shift) must lie in -200..200, not 201"},
        {"kMode", "2.5", false, "the value of kMode (Mode) takes whole steps 0..9, not 2.5"},
        {"kMode", "10", false, "the value of kMode (Mode) must lie in 0..9, not 10"},
        {"kWetDry", "1.5", true, "the value of kWetDry (Wet/Dry) must lie in 0..1 with --set-normalized, not 1.5"},
        {"kWetDry", "half", false, "the value of kWetDry (Wet/Dry) must be a number, not 'half'"},
        {"kDelayMode", "Vintage", false,
         "the value of kDelayMode (DelayMode) must be a number or one of Bit, Crunchy, Modern, not 'Vintage'"},
        {"kBypass", "On", true, "the value of kBypass (Bypass) must be a number, not 'On'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        const int32_t control = parameters->find(c.name);
        try {
            parameters->controlValue(control, Setting{c.name, c.value, c.normalized});
            ADD_FAILURE() << "accepted";
        } catch (const UsageError& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
    }
    for (const char* unknown : {"kNoSuchParameter", "kGUIPresetMenu", "sh1ft", "135", ""}) {
        SCOPED_TRACE(unknown);
        EXPECT_THROW(parameters->find(unknown), UsageError);
    }
}
