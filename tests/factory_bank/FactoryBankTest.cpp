// The factory bank as the build makes and installs it: the module's starting
// bank when no default bank is installed, every program played by the
// command-line host as a user plays it (render --program N), a few programs
// checked for doing what their names say, and the generator giving the same
// bytes again.
#include "support/ModuleFixture.h"

#include "effect/ParameterTable.h"
#include "framework/JSON.h"
#include "framework/ParameterInfo.h"
#include "framework/ParameterNames.h"
#include "simhost/tool/AudioFile.h"

#include <sndfile.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>

using namespace hosttest;

namespace {

namespace fs = std::filesystem;

std::vector<unsigned char> readBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<unsigned char>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

/// The program names the settings file gives (its lines program N "Name"),
/// by program number.
std::vector<std::string> namesInSettings()
{
    std::ifstream in(VL_FACTORY_BANK_SETTINGS);
    std::map<int, std::string> byNumber;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string keyword;
        int number = -1;
        if (!(words >> keyword >> number) || keyword != "program")
            continue;
        const size_t open = line.find('"'), close = line.rfind('"');
        if (open != std::string::npos && close > open)
            byNumber[number] = line.substr(open + 1, close - open - 1);
    }
    std::vector<std::string> names;
    for (const auto& [number, name] : byNumber)
        if (number == static_cast<int>(names.size()))
            names.push_back(name);
    return names;
}

/// Runs a program (no shell in between) with standard input and output
/// closed; its exit status, -1 when it did not exit normally.
int run(const std::vector<std::string>& args)
{
    std::vector<std::string> copy = args;
    std::vector<char*> argv;
    for (std::string& a : copy)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        std::freopen("/dev/null", "r", stdin);
        std::freopen("/dev/null", "w", stdout);
        execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

/// The test's home (CTest gives each test program its own) with the factory
/// bank installed in its install folder, as the build installs it into the
/// build tree's home; removed again at the end.
class FactoryBankTest : public ModuleTest {
protected:
    void SetUp() override
    {
        const char* home = std::getenv("VIBROLUNE_HOME");
        if (!home || !*home)
            GTEST_SKIP() << "needs VIBROLUNE_HOME (set by CTest)";
        ModuleTest::SetUp();
        folder = fs::path(home) / "drive_c" / "Program Files" / "Tarnwick" / "Vibrolune";
        scratch = fs::path(home) / "factory-bank-test";
        fs::create_directories(folder);
        fs::create_directories(scratch);
        ASSERT_FALSE(fs::exists(folder / "Default Bank.vlb"));
        fs::copy_file(VL_FACTORY_BANK, folder / "Factory Bank.vlb", fs::copy_options::overwrite_existing);
        loadParameterNames();
        names = namesInSettings();
        ASSERT_GE(names.size(), 16u);
    }
    void TearDown() override
    {
        ModuleTest::TearDown();
        std::error_code ignored;
        fs::remove(folder / "Factory Bank.vlb", ignored);
        fs::remove_all(scratch, ignored);
    }

    int programNumber(const std::string& name) const
    {
        for (size_t i = 0; i < names.size(); ++i)
            if (names[i] == name)
                return static_cast<int>(i);
        ADD_FAILURE() << "no program named " << name;
        return 0;
    }

    /// Renders input (stereo, 44.1 kHz) through program `name` with the
    /// tool, as a user does; the output's channels.
    std::vector<std::vector<float>> render(const std::string& name, const std::vector<std::vector<float>>& input,
                                           double tailSeconds = 1.0)
    {
        const std::string in = (scratch / "in.wav").string(), out = (scratch / "out.wav").string();
        vltool::Audio a;
        a.rate = 44100;
        a.channels = input;
        vltool::writeAudio(in, a, SF_FORMAT_WAV | SF_FORMAT_FLOAT);
        char tail[32];
        std::snprintf(tail, sizeof tail, "%g", tailSeconds);
        const int status = run({VIBROLUNE_HOST_TOOL, "render", in, out, "--program",
                                std::to_string(programNumber(name)), "--tail", tail});
        EXPECT_EQ(status, 0) << name;
        if (status != 0)
            return {};
        return vltool::readAudio(out, "output").channels;
    }

    fs::path folder, scratch;
    std::vector<std::string> names;
};

/// Chord with a noise burst at its start, the second channel a little quieter.
std::vector<std::vector<float>> chordWithBurst(size_t frames)
{
    std::vector<float> left = sine(frames, 220.0, 44100.0, 0.15);
    const std::vector<float> third = sine(frames, 277.18, 44100.0, 0.15);
    const std::vector<float> fifth = sine(frames, 329.63, 44100.0, 0.15);
    const std::vector<float> burst = noise(3000, 7, 0.3);
    for (size_t i = 0; i < frames; ++i)
        left[i] += third[i] + fifth[i] + (i < burst.size() ? burst[i] : 0.0f);
    std::vector<float> right = left;
    for (float& s : right)
        s *= 0.9f;
    return {left, right};
}

double rms(const std::vector<float>& s, size_t from, size_t to)
{
    double sum = 0.0;
    for (size_t i = from; i < to; ++i)
        sum += static_cast<double>(s[i]) * s[i];
    return to > from ? std::sqrt(sum / static_cast<double>(to - from)) : 0.0;
}

} // namespace

TEST_F(FactoryBankTest, IsTheStartingBankOfANewInstance)
{
    auto instance = make(kRTST);
    const std::string text = chunkText(instance->getChunk(kPluginChunk));
    JSONItem* bank = jsonParse(text.c_str());
    ASSERT_NE(bank, nullptr);
    const JSONItem* presets = jsonGetObjectItem(bank, "presets");
    ASSERT_EQ(jsonGetArraySize(presets), kNumPrograms);
    for (int p = 0; p < kNumPrograms; ++p) {
        const JSONItem* name = jsonGetObjectItem(jsonGetArrayItem(presets, p), "name");
        ASSERT_NE(name, nullptr);
        EXPECT_STREQ(name->stringValue, p < static_cast<int>(names.size()) ? names[p].c_str() : "-") << p;
    }

    // A new instance starts in program 0, the effect's own defaults (to the
    // six decimals a bank keeps: one millionth of the control range).
    for (int32_t control = 1; control <= instance->controlCount(); ++control)
        EXPECT_NEAR(static_cast<double>(instance->value(control)), instance->defaultValue(control), 4295.0)
            << "control " << control;

    // Values as the settings give them, in the parameters' units and menus.
    struct Case {
        const char* program;
        const char* parameter;
        float plain;
    };
    const Case cases[] = {
        {"Octave Up", "kPitchShift", 100.0f},         // 12 st
        {"Fifth Down", "kPitchShift", -58.3333f},     // -7 st
        {"Slap-Back", "kDelay", 95.0f},
        {"Echo 1/8 Dotted", "kDelaySynchTime", 5.0f}, // "1/8."
        {"Side Boost M+S", "kStereoMode", 2.0f},      // "M+S"
        {"Side Boost M+S", "kGain_b", 200.0f},
        {"Vibrato", "kMod12", 100.0f * 0.333f / 24.0f},
    };
    for (const Case& c : cases) {
        const int number = parameterNumberOf(c.parameter);
        const ParameterInfo& row = parameterTable[number];
        const JSONItem* values = jsonGetObjectItem(jsonGetArrayItem(presets, programNumber(c.program)), "parameters");
        const JSONItem* value = jsonGetObjectItem(values, c.parameter);
        ASSERT_NE(value, nullptr) << c.program << " " << c.parameter;
        const float plain = normalizedToPlain(row.curve, static_cast<float>(value->numberValue), row.minimum, row.maximum);
        EXPECT_NEAR(plain, c.plain, 1e-3f * (row.maximum - row.minimum)) << c.program << " " << c.parameter;
    }
    const JSONItem* arp = jsonGetArrayItem(presets, programNumber("Arp 1-5-8 1/16"));
    EXPECT_EQ(jsonGetObjectItem(jsonGetObjectItem(arp, "gui_parameters"), "kGUILFOShape1")->numberValue, 8.0)
        << "a stepped shape is a drawn one (\"Custom\")";
    jsonDelete(bank);
}

TEST_F(FactoryBankTest, EveryProgramPlaysFiniteAndBoundedAndFallsSilentAfterwards)
{
    // Two seconds of input and three of tail: every echo and feedback loop
    // has died away by the end (below -60 dB), nothing clips, and every
    // program sounds.
    const auto input = chordWithBurst(2 * 44100);
    const double inputLevel = rms(input[0], 0, input[0].size());
    for (const std::string& name : names) {
        const auto out = render(name, input, 3.0);
        ASSERT_EQ(out.size(), 2u) << name;
        for (const auto& channel : out) {
            float peak = 0.0f;
            bool finite = true;
            for (float s : channel) {
                finite = finite && std::isfinite(s);
                peak = std::max(peak, std::fabs(s));
            }
            EXPECT_TRUE(finite) << name;
            EXPECT_LT(peak, 1.0f) << name;
            const double level = rms(channel, 0, input[0].size());
            EXPECT_GT(level, inputLevel * 0.25) << name << " is far quieter than its input";
            EXPECT_LT(rms(channel, channel.size() - 22050, channel.size()), 1e-3) << name << " still sounds at the end";
        }
    }
}

TEST_F(FactoryBankTest, ProgramsDoWhatTheirNamesSay)
{
    const size_t n = 44100;
    const std::vector<float> a = sine(n, 440.0, 44100.0, 0.3);
    // The shifted tone is the loudest of the candidates, and stands far above
    // what is left of the input where the program is fully wet.
    struct Pitch {
        const char* program;
        double hz;
        bool blend;
    };
    for (const Pitch& c : {Pitch{"Octave Up", 880.0, false}, Pitch{"Octave Down", 220.0, false},
                           Pitch{"Fifth Up", 659.26, true}, Pitch{"Fifth Down", 293.66, true}}) {
        const auto out = render(c.program, {a, a}, 0.0);
        ASSERT_FALSE(out.empty());
        const double shifted = powerAt(out[0], n / 2, n, c.hz);
        const double original = powerAt(out[0], n / 2, n, 440.0);
        if (c.blend)
            EXPECT_NEAR(10.0 * std::log10(shifted / original), 0.0, 3.0) << c.program << ": both tones, alike";
        else
            EXPECT_GT(shifted, 1e4 * original) << c.program;
    }

    // Side Boost M+S doubles the side signal and keeps the middle; a mono
    // input has no side and passes as it is.
    const std::vector<float> common = noise(n, 3, 0.2), apart = noise(n, 5, 0.05);
    std::vector<float> left(n), right(n);
    for (size_t i = 0; i < n; ++i) {
        left[i] = common[i] + apart[i];
        right[i] = common[i] - apart[i];
    }
    const auto wide = render("Side Boost M+S", {left, right}, 0.0);
    ASSERT_FALSE(wide.empty());
    std::vector<float> mid(n), side(n);
    for (size_t i = 0; i < n; ++i) {
        mid[i] = 0.5f * (wide[0][i] + wide[1][i]);
        side[i] = 0.5f * (wide[0][i] - wide[1][i]);
    }
    EXPECT_NEAR(rms(side, 1000, n) / rms(apart, 1000, n), 2.0, 0.1);
    EXPECT_NEAR(rms(mid, 1000, n) / rms(common, 1000, n), 1.0, 0.05);

    // Echo 1/8 at the tool's 120 BPM: a click comes back a quarter second later.
    std::vector<float> click(n, 0.0f);
    click[1000] = 0.8f;
    const auto echo = render("Echo 1/8", {click, click}, 0.0);
    ASSERT_FALSE(echo.empty());
    size_t loudestLate = 0;
    for (size_t i = 2000; i < n; ++i)
        if (std::fabs(echo[0][i]) > std::fabs(echo[0][loudestLate]))
            loudestLate = i;
    EXPECT_NEAR(static_cast<double>(loudestLate), 1000.0 + 0.25 * 44100.0, 2.0);
}

TEST_F(FactoryBankTest, ASecondMakingGivesTheSameBytes)
{
    const std::string again = (scratch / "again.vlb").string();
    ASSERT_EQ(run({VL_MAKE_FACTORY_BANK, VL_FACTORY_BANK_SETTINGS, again}), 0);
    const auto first = readBytes(VL_FACTORY_BANK);
    ASSERT_GT(first.size(), 4u);
    EXPECT_TRUE(first == readBytes(again));
}
