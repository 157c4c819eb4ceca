// The tool run as a user runs it: a separate process, its exit status, its
// standard output and error, and the files it leaves. Skipped when the
// module, and so the tool, is not built.
#include "ToolTestSupport.h"

#include "simhost/tool/AudioFile.h"
#include "simhost/tool/StateJSON.h"

#include <sndfile.h>

#include <fstream>

using namespace vltool;
using tooltest::runTool;
using tooltest::ScratchFolder;
using tooltest::ToolProcess;
using tooltest::ToolRun;
using tooltest::writeWav;

namespace {

/// The frequency (of candidates) with the most power in the second half.
double loudestOf(const std::vector<float>& s, std::initializer_list<double> candidates, double rate)
{
    // Power is not negative, so starting at -1 lets the first candidate win even over silence. On
    // a tie the earlier candidate stays.
    double best = 0.0, bestPower = -1.0;
    for (double hz : candidates) {
        // Leaving out the first half keeps the effect's latency and its settling out of the
        // measurement.
        const double p = tooltest::powerAt(s, s.size() / 2, s.size(), hz, rate);
        if (p > bestPower) {
            bestPower = p;
            best = hz;
        }
    }
    return best;
}

} // namespace

TEST_F(ToolProcess, BuiltInSignalHasItsLengthPlusTheTail)
{
    // The first case shows the defaults, two channels at 44100 Hz. The second picks the mono type
    // and a block of 100 frames, which must not change the length.
    const struct {
        std::vector<std::string> options;
        size_t channels;
        int32_t rate;
        double tail;
    } cases[] = {
        {{"--tail", "0.5"}, 2, 44100, 0.5},
        {{"--type", "RTMN", "--rate", "48000", "--tail", "0", "--block", "100"}, 1, 48000, 0.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rate);
        const std::string out = dir.path("out" + std::to_string(c.rate) + ".wav");
        std::vector<std::string> args{"render", out};
        args.insert(args.end(), c.options.begin(), c.options.end());
        const ToolRun r = runTool(args, dir);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, "") << "nothing on standard output unless asked";
        const Audio a = readAudio(out, "output");
        EXPECT_EQ(a.channels.size(), c.channels);
        EXPECT_EQ(a.rate, c.rate);
        // 4.5 s at 44100 Hz are 198450 frames, and 4 s at 48000 Hz are 192000.
        EXPECT_EQ(a.frames(), static_cast<size_t>((4.0 + c.tail) * c.rate));
        EXPECT_EQ(a.format, SF_FORMAT_WAV | SF_FORMAT_FLOAT);
    }
}

TEST_F(ToolProcess, DryRendersAreTheInputDelayedByTheEffectsLatency)
{
    const int32_t rate = 44100;
    const size_t n = 20000;
    const auto in = tooltest::sine(n, 441.0, rate);
    writeWav(dir.path("in.wav"), {in}, rate);
    const ToolRun r = runTool({"render", dir.path("in.wav"), dir.path("late.wav"), "--tail", "0.1", "--set",
                               "kWetDry=0", "--no-latency-compensation"},
                              dir);
    ASSERT_EQ(r.status, 0) << r.err;
    const Audio late = readAudio(dir.path("late.wav"), "output");
    // The tail of 0.1 s adds 4410 frames to the 20000 of the input.
    ASSERT_EQ(late.frames(), n + 4410);
    // With compensation switched off the effect's 288 frames of latency stay in the file, as exact
    // zeros at its start.
    for (size_t i = 0; i < 288; ++i)
        ASSERT_EQ(late.channels[0][i], 0.0f);
    // Samples are compared for equality, with no tolerance: a dry signal is passed on and not
    // recomputed. Sample 288 of the output is sample 0 of the input.
    for (size_t i = 288; i < n; ++i)
        ASSERT_EQ(late.channels[0][i], in[i - 288]) << i;
}

TEST_F(ToolProcess, DrySettingsGiveTheInputBackWhenLatencyIsCompensated)
{
    // Reads the latency from the tool itself. Were it 0, the renders below would match the input
    // without any compensation taking place.
    const ToolRun info = runTool({"info", "--json"}, dir);
    ASSERT_EQ(info.status, 0) << info.err;
    ASSERT_EQ(parseJson(info.out).member("instance")->member("latency")->text, "288");

    const int32_t rate = 44100;
    const size_t n = 20000;
    // The second case is stereo, with a different frequency and level in each channel, so swapped
    // channels would show. It also names one control by its display name and the other by its
    // parameter name, and 20000 frames do not divide evenly into blocks of 333.
    const struct {
        std::vector<std::vector<float>> in;
        std::vector<std::string> options;
    } cases[] = {
        {{tooltest::sine(n, 441.0, rate)}, {"--set", "kWetDry=0"}},
        {{tooltest::sine(n, 441.0, rate), tooltest::sine(n, 1000.0, rate, 0.3)},
         {"--set", "Wet/Dry=0", "--set", "kWetDry_b=0", "--block", "333"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in.size());
        writeWav(dir.path("in.wav"), c.in, rate);
        std::vector<std::string> args{"render", dir.path("in.wav"), dir.path("out.wav"), "--tail", "0.1"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        const ToolRun r = runTool(args, dir);
        ASSERT_EQ(r.status, 0) << r.err;
        const Audio out = readAudio(dir.path("out.wav"), "output");
        ASSERT_EQ(out.channels.size(), c.in.size());
        ASSERT_EQ(out.frames(), n + 4410);
        for (size_t ch = 0; ch < c.in.size(); ++ch) {
            // Frame 0 of the output must be frame 0 of the input, so the 288 frames of delay have
            // to be removed at the start and made up for at the end.
            const std::vector<float> head(out.channels[ch].begin(), out.channels[ch].begin() + static_cast<long>(n));
            EXPECT_EQ(head, c.in[ch]) << "channel " << ch;
            // The input is over after n frames and a dry effect adds nothing, so the tail is exact
            // silence.
            for (size_t i = n; i < out.frames(); ++i)
                ASSERT_EQ(out.channels[ch][i], 0.0f) << i;
        }
    }
}

TEST_F(ToolProcess, ShiftOfOneHundredPercentDoublesTheFrequency)
{
    const int32_t rate = 44100;
    writeWav(dir.path("sine.wav"), {tooltest::sine(44100, 441.0, rate)}, rate);
    // One control under its parameter name and under its display name; both must give the same
    // shift of one octave, 441 to 882 Hz.
    for (const char* setting : {"kPitchShift=100", "Shift=100"}) {
        SCOPED_TRACE(setting);
        const ToolRun r = runTool({"render", dir.path("sine.wav"), dir.path("up.wav"), "--tail", "0", "--set", setting},
                              dir);
        ASSERT_EQ(r.status, 0) << r.err;
        const Audio up = readAudio(dir.path("up.wav"), "output");
        EXPECT_EQ(loudestOf(up.channels[0], {441.0, 661.5, 882.0, 1323.0, 1764.0}, rate), 882.0);
        // Frames 22050 to 44100 are the second half of the one-second file, the same stretch
        // loudestOf measures.
        const double octave = tooltest::powerAt(up.channels[0], 22050, 44100, 882.0, rate);
        // A hundred times the power is 20 dB, so the original tone must be nearly gone and not
        // just weaker than the octave.
        EXPECT_GT(octave, 100.0 * tooltest::powerAt(up.channels[0], 22050, 44100, 441.0, rate));
    }
}

TEST_F(ToolProcess, BanksProgramsPresetsAndNotesReachTheEffect)
{
    const int32_t rate = 44100;
    writeWav(dir.path("sine.wav"), {tooltest::sine(44100, 441.0, rate)}, rate);
    // Plain states, NUL included, as bank and preset files hold them. 0.89685
    // is the normalised value of a shift of +100 %.
    const std::string up = "{\"parameters\": {\"kPitchShift\": 0.896850}, \"name\": \"Up\"}";
    // Adds the NUL that a plain state needs; without it the tool would refuse the file.
    const auto save = [&](const char* name, const std::string& text) {
        std::ofstream f(dir.path(name), std::ios::binary);
        f << text << '\0';
    };
    save("up.vli", up);
    // The shifted program is number 2 here and number 0 in first.vlb. Neither bank has settings,
    // so program 0 is current in both.
    save("third.vlb", "{\"presets\": [{}, {}, " + up + "]}");
    save("first.vlb", "{\"presets\": [" + up + "]}");
    // third.vlb therefore stays at 441 Hz until --program 2 picks the shifted program. For the
    // notes, 72 lies twelve semitones above 60, which doubles the frequency, while 60 leaves the
    // pitch as it is.
    const struct {
        std::vector<std::string> options;
        double hz;
    } cases[] = {
        {{"--preset", dir.path("up.vli")}, 882.0},
        {{"--bank", dir.path("first.vlb")}, 882.0},
        {{"--bank", dir.path("third.vlb")}, 441.0},
        {{"--bank", dir.path("third.vlb"), "--program", "2"}, 882.0},
        {{"--note", "72"}, 882.0},
        {{"--note", "60"}, 441.0},
    };
    for (const auto& c : cases) {
        // Each case has at least one option with its value, so the first two entries exist.
        SCOPED_TRACE(c.options[0] + " " + c.options[1]);
        std::vector<std::string> args{"render", dir.path("sine.wav"), dir.path("out.wav"), "--tail", "0"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        const ToolRun r = runTool(args, dir);
        ASSERT_EQ(r.status, 0) << r.err;
        const Audio out = readAudio(dir.path("out.wav"), "output");
        EXPECT_EQ(loudestOf(out.channels[0], {441.0, 661.5, 882.0, 1323.0}, rate), c.hz);
    }
}

TEST_F(ToolProcess, SideChainFeedsTheEnvelopeFollower)
{
    const int32_t rate = 44100;
    const size_t n = 22050;
    writeWav(dir.path("sine.wav"), {tooltest::sine(n, 441.0, rate)}, rate);
    // The loud side chain has two channels and the quiet one has one, while the main input is
    // mono, so the counts need not agree.
    writeWav(dir.path("loud.wav"), {tooltest::sine(n, 97.0, rate, 0.9), tooltest::sine(n, 97.0, rate, 0.9)}, rate);
    writeWav(dir.path("quiet.wav"), {std::vector<float>(n, 0.0f)}, rate);
    // The envelope of the side chain alone moves the pitch.
    const std::vector<std::string> common{"--tail", "0", "--set", "kEnvSource=1", "--set", "kMod42=100"};
    std::vector<std::vector<float>> outs;
    // The empty name stands for a render without a side chain. The order matters, as the results
    // are compared by index below: 0 none, 1 quiet, 2 loud.
    for (const char* side : {"", "quiet.wav", "loud.wav"}) {
        std::vector<std::string> args{"render", dir.path("sine.wav"), dir.path("out.wav")};
        args.insert(args.end(), common.begin(), common.end());
        if (*side) {
            args.push_back("--sidechain");
            args.push_back(dir.path(side));
        }
        const ToolRun r = runTool(args, dir);
        ASSERT_EQ(r.status, 0) << side << ": " << r.err;
        outs.push_back(readAudio(dir.path("out.wav"), "output").channels[0]);
    }
    // Equality is exact, so connecting a silent side chain may not alter a single sample.
    EXPECT_EQ(outs[1], outs[0]) << "a silent side chain is no side chain";
    EXPECT_NE(outs[2], outs[0]);
}

TEST_F(ToolProcess, SavedProjectRendersTheSameInAnotherRun)
{
    // With a single file name the input is the built-in signal, the same in each run, so the
    // outputs can be compared sample by sample. The settings are given both in the parameter's own
    // units and as a 0..1 position.
    const ToolRun first = runTool({"render", dir.path("a.wav"), "--tail", "0.3", "--set", "kPitchShift=-50",
                               "--set", "kDelay=120", "--set", "kFeedback=40", "--set", "kFreq=2500",
                               "--set-normalized", "kMode=0.5", "--save-project", dir.path("song.vlhp")},
                              dir);
    ASSERT_EQ(first.status, 0) << first.err;
    // No --set here: what this render shares with the first can come from the project file alone.
    const ToolRun second =
        runTool({"render", dir.path("b.wav"), "--tail", "0.3", "--load-project", dir.path("song.vlhp")}, dir);
    ASSERT_EQ(second.status, 0) << second.err;
    // A render with default settings. Without it, a project that was ignored on saving and loading
    // alike could not be told from one that works.
    const ToolRun plain = runTool({"render", dir.path("c.wav"), "--tail", "0.3"}, dir);
    ASSERT_EQ(plain.status, 0) << plain.err;
    const Audio a = readAudio(dir.path("a.wav"), "output");
    EXPECT_EQ(a.channels, readAudio(dir.path("b.wav"), "output").channels);
    EXPECT_NE(a.channels, readAudio(dir.path("c.wav"), "output").channels) << "the project changed the sound";
}

TEST_F(ToolProcess, BadInputGivesOneLineAndNoOutputFile)
{
    writeWav(dir.path("in.wav"), {tooltest::sine(4410, 441.0, 44100)}, 44100);
    {
        // The tag is right but what follows is no zlib stream. The braces around it close the file
        // before the tool reads it.
        std::ofstream bank(dir.path("bad.vlb"), std::ios::binary);
        bank << "ZIP not a zlib stream";
    }
    // A wrong command, such as an unknown option or a value out of range, gives 2. A file that
    // cannot be read, loaded or written gives 1. in.wav also serves as a project and as a module,
    // being a real file of the wrong kind.
    const struct {
        std::vector<std::string> args;
        int status;
        const char* says;
    } cases[] = {
        {{"render", dir.path("missing.wav"), dir.path("out.wav")}, 1, "cannot read IN"},
        {{"render", dir.path("in.wav"), dir.path("out.wav"), "--set", "kNoSuchThing=1"}, 2, "unknown parameter"},
        {{"render", dir.path("in.wav"), dir.path("out.wav"), "--set", "kFreq=5"}, 2, "must lie in 20..22000"},
        {{"render", dir.path("in.wav"), dir.path("out.wav"), "--set", "kMode=2.5"}, 2, "whole steps"},
        {{"render", dir.path("in.wav"), dir.path("out.wav"), "--bank", dir.path("bad.vlb")}, 1,
         "is not a bank: its packed state does not unpack"},
        {{"render", dir.path("in.wav"), dir.path("out.wav"), "--load-project", dir.path("in.wav")}, 1,
         "is not a project this tool saved"},
        {{"render", dir.path("in.wav"), dir.path("out.wav"), "--sidechain", dir.path("missing.wav")}, 1,
         "cannot read the side chain"},
        {{"render", dir.path("in.wav"), dir.path("out.wav"), "--module", dir.path("in.wav")}, 1, "cannot load"},
        {{"render", dir.path("in.wav"), dir.path("no/folder/out.wav")}, 1, "cannot write"},
        {{"render", dir.path("in.wav"), dir.path("out.wav"), "--tempo", "0"}, 2, "--tempo must lie in"},
        {{"info", "--bogus"}, 2, "unknown option --bogus"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.says);
        const ToolRun r = runTool(c.args, dir);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.out, "");
        ASSERT_FALSE(r.err.empty());
        EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << "one line: " << r.err;
        // rfind with position 0 looks at the very start, so this asks whether the message begins
        // with the program's name.
        EXPECT_EQ(r.err.rfind("vibrolune-host: ", 0), 0u) << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        // The folder is listed in no fixed order, so the names are sorted before the comparison.
        // Comparing the full list also catches a temporary file left under another name.
        auto names = dir.names();
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, (std::vector<std::string>{"bad.vlb", "in.wav"})) << "no output, no leftover";
    }
}

TEST_F(ToolProcess, InfoListsEveryControl)
{
    const ToolRun text = runTool({"info", "--type", "RTMN", "--rate", "48000"}, dir);
    ASSERT_EQ(text.status, 0) << text.err;
    EXPECT_NE(text.out.find("instance RTMN at 48000 Hz: 135 controls"), std::string::npos) << text.out;
    EXPECT_NE(text.out.find("type RTST"), std::string::npos);
    EXPECT_NE(text.out.find("kPitchShift"), std::string::npos);

    const ToolRun json = runTool({"info", "--json"}, dir);
    ASSERT_EQ(json.status, 0) << json.err;
    const Json root = parseJson(json.out);
    const Json* controls = root.member("controls");
    ASSERT_NE(controls, nullptr);
    ASSERT_EQ(controls->items.size(), 135u);
    // Control numbers start at 1 and the list at 0, so item 1 is control 2.
    const Json& shift = controls->items[1];
    EXPECT_EQ(shift.member("number")->text, "2");
    EXPECT_EQ(shift.member("parameter")->text, "kPitchShift");
    EXPECT_EQ(shift.member("name")->text, "Shift");
    EXPECT_EQ(shift.member("kind")->text, "stepped");
    // Whole steps from -200 to 200 with both ends counted: 200 + 200 + 1 = 401.
    EXPECT_EQ(shift.member("steps")->text, "401");
    EXPECT_EQ(shift.member("minimum")->text, "-200");
    EXPECT_EQ(shift.member("maximum")->text, "200");
    const Json& freq = controls->items[6];
    EXPECT_EQ(freq.member("kind")->text, "continuous");
    EXPECT_EQ(freq.member("maximum")->text, "22000");
    EXPECT_EQ(root.member("types")->items.size(), 2u);

    // Defaults and values in the parameter's units, as 0..1 control
    // positions and as the host's 32-bit control values; list controls with
    // their entries; step counts that match the range.
    const auto entriesOf = [](const Json& c) {
        std::vector<std::string> names;
        // A control without a list has no "entries" member. The null pointer then leaves names
        // empty, which matches the {} in the table.
        if (const Json* e = c.member("entries"))
            for (const Json& item : e->items)
                names.push_back(item.text);
        return names;
    };
    // The 32-bit control value spans the whole signed range: position 0 is -2147483648, 0.5 is 0
    // and 1 is 2147483647. Shift has its 0 in the middle of -200..200, hence 0.5. List controls
    // have as many steps as entries, and the continuous ones report 1000.
    const struct {
        size_t number;
        const char* value;
        const char* normalized;
        const char* control;
        const char* steps;
        std::vector<std::string> entries;
    } cases[] = {
        {2, "0", "0.5", "0", "401", {}},
        {3, "100", "1", "2147483647", "1000", {}},
        {7, "22000", "1", "2147483647", "1000", {}},
        {8, "1", "0.5", "0", "1000", {}},
        {1, "0", "0", "-2147483648", "2", {"Off", "On"}},
        {124, "0", "0", "-2147483648", "3", {"Stereo", "L+R", "M+S"}},
        {134, "0", "0", "-2147483648", "3", {"None", "Dotted", "Triplet"}},
        {9, "0", "0", "-2147483648", "10",
         {"Sync Fwd New", "Sync Rev New", "Sync Fwd Old", "Sync Rev Old", "Async Fwd", "Async Rev", "Async Fwd Geo",
          "Async Rev Geo", "SemiSynch Fwd", "SemiSynch Rev"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.number);
        const Json& control = controls->items.at(c.number - 1);
        // Nothing has been set on this instance, so its values must equal the defaults. The member
        // names are put together from the prefix, for example defaultNormalized and valueControl.
        for (const char* prefix : {"default", "value"}) {
            const std::string p = prefix;
            EXPECT_EQ(control.member(p)->text, c.value);
            EXPECT_EQ(control.member(p + "Normalized")->text, c.normalized);
            EXPECT_EQ(control.member(p + "Control")->text, c.control);
        }
        EXPECT_EQ(control.member("steps")->text, c.steps);
        EXPECT_EQ(entriesOf(control), c.entries);
    }
    // The match includes the column padding, so a change to the widths of the text table has to be
    // made here too.
    EXPECT_NE(text.out.find("Stereo Mode        stepped        3  0..2             Stereo         Stereo"),
              std::string::npos)
        << "list values shown by name";
    EXPECT_NE(text.out.find("entries: 0 Stereo, 1 L+R, 2 M+S"), std::string::npos);
}

TEST_F(ToolProcess, ASwitchTakesItsEntryByName)
{
    writeWav(dir.path("in.wav"), {tooltest::sine(4410, 441.0, 44100)}, 44100);
    // The parameter name with the entry's name, the display name in lower case, and the plain
    // number must all switch the bypass on.
    for (const char* on : {"kBypass=On", "bypass=on", "kBypass=1"}) {
        SCOPED_TRACE(on);
        const ToolRun r = runTool({"render", dir.path("in.wav"), dir.path("out.wav"), "--tail", "0", "--set", on}, dir);
        ASSERT_EQ(r.status, 0) << r.err;
        // The samples are compared for equality from frame 0 on, so a bypassed render may carry no
        // leftover delay either.
        EXPECT_EQ(readAudio(dir.path("out.wav"), "OUT").channels, readAudio(dir.path("in.wav"), "IN").channels)
            << "a bypassed effect passes its input";
    }
}

TEST_F(ToolProcess, HelpForEveryCommandOnStandardOutput)
{
    // Help that was asked for is a success: status 0, the usage on standard output from its first
    // character, and nothing on standard error.
    for (const auto& args : std::vector<std::vector<std::string>>{{"--help"}, {"render", "--help"}, {"info", "--help"}}) {
        const ToolRun r = runTool(args, dir);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out.rfind("usage: vibrolune-host", 0), 0u) << r.out;
        EXPECT_EQ(r.err, "");
    }
}
