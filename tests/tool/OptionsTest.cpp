// The command line of both commands: files, options, both spellings of a
// value, and the one-line refusals.
#include "simhost/tool/Options.h"
#include "simhost/tool/ToolError.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace vltool;

namespace {

Command parse(std::vector<std::string> args)
{
    args.insert(args.begin(), "vibrolune-host");
    return parseCommandLine(args);
}

} // namespace

TEST(Options, RenderDefaults)
{
    const Command c = parse({"render", "out.wav"});
    ASSERT_EQ(c.kind, Command::Render);
    const RenderOptions& r = c.render;
    EXPECT_EQ(r.input, "");
    EXPECT_EQ(r.output, "out.wav");
    EXPECT_FALSE(r.type);
    EXPECT_EQ(r.block, 512);
    EXPECT_EQ(r.tailSeconds, 2.0);
    EXPECT_TRUE(r.latencyCompensation);
    EXPECT_EQ(r.tempo, 120.0);
    EXPECT_EQ(r.meter.numerator, 4);
    EXPECT_EQ(r.meter.denominator, 4);
    EXPECT_FALSE(r.program);
    EXPECT_FALSE(r.note);
    EXPECT_TRUE(r.settings.empty());
    EXPECT_TRUE(c.module.empty());
}

TEST(Options, RenderTakesEveryOptionInBothSpellings)
{
    const Command c = parse({"render", "in.flac", "out.flac", "--type", "RTMN", "--block=64", "--format", "wav",
                             "--tail=0.5", "--no-latency-compensation", "--tempo", "90", "--meter=3/4",
                             "--program", "5", "--bank", "b.vlb", "--preset=p.vli", "--set", "kPitchShift=100",
                             "--set-normalized", "Freq=0.25", "--set=kDelay=250", "--note", "64", "--sidechain",
                             "k.wav", "--load-project", "a.vlp", "--save-project=b.vlp", "--module", "m.so"});
    const RenderOptions& r = c.render;
    EXPECT_EQ(r.input, "in.flac");
    EXPECT_EQ(r.output, "out.flac");
    EXPECT_EQ(*r.type, 0x52544D4Eu);
    EXPECT_EQ(r.block, 64);
    EXPECT_EQ(r.format, "wav");
    EXPECT_EQ(r.tailSeconds, 0.5);
    EXPECT_FALSE(r.latencyCompensation);
    EXPECT_EQ(r.tempo, 90.0);
    EXPECT_EQ(r.meter.numerator, 3);
    EXPECT_EQ(*r.program, 5);
    EXPECT_EQ(r.bank, "b.vlb");
    EXPECT_EQ(r.preset, "p.vli");
    ASSERT_EQ(r.settings.size(), 3u);
    EXPECT_EQ(r.settings[0].name, "kPitchShift");
    EXPECT_EQ(r.settings[0].value, "100");
    EXPECT_TRUE(r.settings[1].normalized);
    EXPECT_EQ(r.settings[2].name, "kDelay");
    EXPECT_EQ(r.settings[2].value, "250");
    EXPECT_EQ(*r.note, 64);
    EXPECT_EQ(r.sideChain, "k.wav");
    EXPECT_EQ(r.loadProject, "a.vlp");
    EXPECT_EQ(r.saveProject, "b.vlp");
    EXPECT_EQ(c.module, "m.so");
}

TEST(Options, DoubleDashEndsOptions)
{
    const Command c = parse({"render", "--tail", "0", "--", "-in.wav", "--out.wav"});
    EXPECT_EQ(c.render.input, "-in.wav");
    EXPECT_EQ(c.render.output, "--out.wav");
}

TEST(Options, HelpForEveryCommand)
{
    for (const auto& args : std::vector<std::vector<std::string>>{{"--help"}, {"help"}, {"render", "--help"},
                                                                  {"info", "-h"}, {"render", "x", "y", "--help"}}) {
        const Command c = parse(args);
        EXPECT_EQ(c.kind, Command::Help) << args[0];
        EXPECT_FALSE(c.helpText.empty());
    }
    EXPECT_EQ(parse({"render", "--help"}).helpText, kRenderHelp);
    EXPECT_EQ(parse({"info", "--help"}).helpText, kInfoHelp);
}

TEST(Options, Info)
{
    const Command c = parse({"info", "--json", "--type", "RTMN", "--rate=48000"});
    ASSERT_EQ(c.kind, Command::Info);
    EXPECT_TRUE(c.info.json);
    EXPECT_EQ(c.info.type, 0x52544D4Eu);
    EXPECT_EQ(c.info.rate, 48000);
    const Command d = parse({"info"});
    EXPECT_FALSE(d.info.json);
    EXPECT_EQ(d.info.type, 0x52545354u);
    EXPECT_EQ(d.info.rate, 44100);
}

TEST(Options, RefusalsAreOneLineNamingTheProblem)
{
    const struct {
        std::vector<std::string> args;
        const char* message;
    } cases[] = {
        {{}, "no command given (see vibrolune-host --help)"},
        {{"play"}, "unknown command 'play' (see vibrolune-host --help)"},
        {{"render"}, "render needs an output file (see vibrolune-host render --help)"},
        {{"render", "a", "b", "c"}, "render takes at most two files, IN and OUT, not 3"},
        {{"render", "out.wav", "--frobnicate"}, "unknown option --frobnicate for render (see vibrolune-host render --help)"},
        {{"render", "out.wav", "--block"}, "--block needs a value (see vibrolune-host render --help)"},
        {{"render", "out.wav", "--block", "0"}, "--block must lie in 1..16384, not 0"},
        {{"render", "out.wav", "--type", "ASMN"}, "--type must be RTMN (mono) or RTST (stereo), not 'ASMN'"},
        {{"render", "out.wav", "--tempo", "fast"}, "--tempo must be a number, not 'fast'"},
        {{"render", "out.wav", "--set", "kFreq"}, "--set takes NAME=VALUE, not 'kFreq'"},
        {{"render", "in.wav", "out.wav", "--rate", "48000"},
         "--rate applies to the built-in signal only; the input file has its own rate"},
        {{"render", "out.wav", "--no-latency-compensation=1"}, "--no-latency-compensation takes no value"},
        {{"info", "file"}, "info takes no file (see vibrolune-host info --help)"},
        {{"info", "--rate", "12"}, "--rate must lie in 1000..768000, not 12"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        try {
            parse(c.args);
            ADD_FAILURE() << "accepted";
        } catch (const UsageError& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
    }
}
