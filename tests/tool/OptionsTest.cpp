// The command line of every command: files, options, both spellings of a
// value, the user's actions in the editor window, and the one-line refusals.
#include "simhost/tool/Options.h"
#include "simhost/tool/ToolError.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace vltool;

namespace {

// Takes the arguments by value, so that the program name can go in front of them without touching
// the caller's list. A UsageError from parseCommandLine passes straight through, which the refusal
// test relies on.
Command parse(std::vector<std::string> args)
{
    // parseCommandLine expects the layout of argv, with the program name at index 0 and the
    // command at index 1. Without this line "render" would stand in the program name's place.
    args.insert(args.begin(), "vibrolune-host");
    return parseCommandLine(args);
}

} // namespace

TEST(Options, RenderDefaults)
{
    // A single file is the output, not the input. The input then stays empty, and the render works
    // from the built-in signal.
    const Command c = parse({"render", "out.wav"});
    ASSERT_EQ(c.kind, Command::Render);
    const RenderOptions& r = c.render;
    EXPECT_EQ(r.input, "");
    EXPECT_EQ(r.output, "out.wav");
    // Type, program and note are optionals: false here means that the user gave none, which a
    // default value could not tell apart from a choice.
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
    // The two spellings are mixed on purpose: "--type RTMN" takes the next argument as its value,
    // "--block=64" carries it after the equals sign. In "--set=kDelay=250" the first equals sign
    // ends the option's name and the second separates the parameter from its value.
    const Command c = parse({"render", "in.flac", "out.flac", "--type", "RTMN", "--block=64", "--format", "wav",
                             "--tail=0.5", "--no-latency-compensation", "--tempo", "90", "--meter=3/4",
                             "--program", "5", "--bank", "b.vlb", "--preset=p.vli", "--set", "kPitchShift=100",
                             "--set-normalized", "Freq=0.25", "--set=kDelay=250", "--note", "64", "--sidechain",
                             "k.wav", "--load-project", "a.vlp", "--save-project=b.vlp", "--module", "m.so"});
    const RenderOptions& r = c.render;
    EXPECT_EQ(r.input, "in.flac");
    EXPECT_EQ(r.output, "out.flac");
    // The four characters are packed with the first in the highest byte: R is 0x52, T is 0x54, M
    // is 0x4D and N is 0x4E.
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
    // --set and --set-normalized add to one list in the order of the command line, so the
    // normalised "Freq" sits between the two plain settings. The assertion stops the test before a
    // shorter list is indexed.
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
    // The "0" belongs to --tail and is no file. After "--" a leading dash loses its meaning, so
    // "-in.wav" and "--out.wav" fill input and output in the usual order.
    const Command c = parse({"render", "--tail", "0", "--", "-in.wav", "--out.wav"});
    EXPECT_EQ(c.render.input, "-in.wav");
    EXPECT_EQ(c.render.output, "--out.wav");
}

TEST(Options, HelpForEveryCommand)
{
    // Help is reached with or without a command, and also after two files have been read, so a
    // request for it turns even a complete render command into Command::Help.
    for (const auto& args : std::vector<std::vector<std::string>>{{"--help"}, {"help"}, {"render", "--help"},
                                                                  {"info", "-h"}, {"render", "x", "y", "--help"},
                                                                  {"screenshot", "-h"}}) {
        const Command c = parse(args);
        EXPECT_EQ(c.kind, Command::Help) << args[0];
        EXPECT_FALSE(c.helpText.empty());
    }
    // A command followed by --help gets its own text, not the general one.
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
    // With no --type the information is for the stereo type: 0x52, 0x54, 0x53, 0x54 spell RTST.
    EXPECT_EQ(d.info.type, 0x52545354u);
    EXPECT_EQ(d.info.rate, 44100);
}

TEST(Options, ScreenshotAndTheUsersActions)
{
    // One long command line covers each action verb at least once, in a known order, so the
    // indices of the checks below follow the order of the --do options. Inserting an action here
    // shifts the later indices.
    const Command c = parse({"screenshot", "out.png", "--layout", "full", "--set", "kFreq=440", "--do",
                             "click:10,20:right+double+shift", "--do=drag:1,2:-3,40:ctrl+alt", "--do", "move:5,6",
                             "--do", "wheel:7,8:-2", "--do", "key:1/8t{Return}{{x{Tab}{Backspace}", "--do",
                             "menu:3/1", "--do", "menu:dismiss", "--do", "dialog:/tmp/a:b.vlb", "--do",
                             "dialog:cancel", "--do", "idle:0.25", "--do", "shot:mid.png", "--save-project", "p"});
    ASSERT_EQ(c.kind, Command::Screenshot);
    const ScreenshotOptions& o = c.screenshot;
    EXPECT_EQ(o.output, "out.png");
    // The layout's name is turned into a number: "full" is 1. With no --layout the optional stays
    // empty, as the second parse below shows.
    EXPECT_EQ(o.layout, 1);
    EXPECT_EQ(o.saveProject, "p");
    ASSERT_EQ(o.settings.size(), 1u);
    // Eleven --do options give eleven actions. This must be an assertion, since the checks below
    // index up to a[10].
    ASSERT_EQ(o.actions.size(), 11u);
    const auto& a = o.actions;
    EXPECT_EQ(a[0].kind, Action::Click);
    EXPECT_EQ(a[0].x, 10);
    EXPECT_EQ(a[0].y, 20);
    // Modifiers joined by plus signs are combined as bits in one mask, with the button and the
    // double click in the same mask as the keys.
    EXPECT_EQ(a[0].modifiers, simhost::kRightButton | simhost::kDoubleClick | simhost::kShiftKey);
    EXPECT_EQ(a[1].kind, Action::Drag);
    // A drag's second pair is an offset from its start, not an end point, so negative numbers are
    // accepted: from (1, 2) this one ends at (-2, 42). Whether that lies in the window is not the
    // parser's concern.
    EXPECT_EQ(a[1].dx, -3);
    EXPECT_EQ(a[1].dy, 40);
    EXPECT_EQ(a[1].modifiers, simhost::kControlKey | simhost::kAltKey);
    EXPECT_EQ(a[2].kind, Action::Move);
    EXPECT_EQ(a[3].notches, -2);
    // The text splits into runs of characters and named keys: "1/8t", Return, "{x", Tab,
    // Backspace. A doubled brace types one brace and joins the run that follows it, which is why
    // "{{x" gives one entry and not two.
    ASSERT_EQ(a[4].keys.size(), 5u);
    EXPECT_EQ(a[4].keys[0].characters, "1/8t");
    EXPECT_TRUE(a[4].keys[1].named);
    EXPECT_EQ(a[4].keys[2].characters, "{x");
    EXPECT_EQ(a[4].keys[3].key, simhost::NamedKey::Tab);
    EXPECT_EQ(a[4].keys[4].key, simhost::NamedKey::Backspace);
    // The path goes down through sub-menus: entry 3, then entry 1 of the menu it opens. Dismissing
    // a menu is recorded as an empty path.
    EXPECT_EQ(a[5].menuPath, (std::vector<int>{3, 1}));
    EXPECT_TRUE(a[6].menuPath.empty()) << "dismiss";
    // For a dialog the rest of the text is the path, so a colon inside it is kept and does not
    // start another field as it would in a click.
    EXPECT_EQ(a[7].path, "/tmp/a:b.vlb");
    EXPECT_EQ(a[8].path, "") << "cancel";
    EXPECT_EQ(a[9].seconds, 0.25);
    EXPECT_EQ(a[10].path, "mid.png");
    // The action keeps its own wording beside the parsed fields, so that a later refusal can quote
    // what the user wrote.
    EXPECT_EQ(a[10].written, "shot:mid.png");

    const Command d = parse({"screenshot", "o.png"});
    EXPECT_FALSE(d.screenshot.layout);
    EXPECT_FALSE(d.screenshot.type);
    EXPECT_TRUE(d.screenshot.actions.empty());
    // render takes --do as well, and stores the actions in its own options.
    EXPECT_EQ(parse({"render", "o.wav", "--do", "click:1,2"}).render.actions.size(), 1u);
    EXPECT_EQ(parse({"screenshot", "--help"}).helpText, kScreenshotHelp);
}

TEST(Options, RefusalsAreOneLineNamingTheProblem)
{
    // Messages are compared in full, so a change of wording must be made here too. An empty list
    // still passes the program name. Refusals of an action quote it and then add a colon: "key:"
    // therefore reads "--do key:: nothing to type", with two colons.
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
        {{"screenshot"}, "screenshot takes one file, OUT.png, not 0 (see vibrolune-host screenshot --help)"},
        {{"screenshot", "a.png", "--layout", "wide"}, "--layout must be full or compact, not 'wide'"},
        {{"screenshot", "a.png", "--do", "tap:1,2"},
         "--do tap:1,2: unknown action 'tap' (click, drag, move, wheel, key, menu, dialog, idle, shot)"},
        {{"screenshot", "a.png", "--do", "click"},
         "--do click: an action is written VERB:WHAT (click, drag, move, wheel, key, menu, dialog, idle, shot)"},
        {{"screenshot", "a.png", "--do", "click:1"}, "--do click:1: '1' is not two numbers X,Y"},
        {{"screenshot", "a.png", "--do", "click:1,x"}, "--do click:1,x: 'x' is no whole number of pixels"},
        {{"screenshot", "a.png", "--do", "click:1,2:left"},
         "--do click:1,2:left: unknown modifier 'left' (right, double, shift, ctrl, alt)"},
        {{"render", "o.wav", "--do", "drag:1,2"}, "--do drag:1,2: write drag:X,Y:DX,DY[:MODS]"},
        {{"screenshot", "a.png", "--do", "wheel:1,2:many"},
         "--do wheel:1,2:many: 'many' is no whole number of notches in -1000..1000"},
        {{"screenshot", "a.png", "--do", "key:"}, "--do key:: nothing to type"},
        {{"screenshot", "a.png", "--do", "key:a{Enter}"},
         "--do key:a{Enter}: unknown key at '{Enter}' ({Return}, {Escape}, {Tab}, {Backspace}; {{ types a {)"},
        {{"screenshot", "a.png", "--do", "menu:2/-1"},
         "--do menu:2/-1: '-1' is no entry number (write menu:N[/M...] or menu:dismiss)"},
        {{"screenshot", "a.png", "--do", "dialog:"}, "--do dialog:: write dialog:PATH or dialog:cancel"},
        {{"screenshot", "a.png", "--do", "idle:forever"}, "--do idle:forever: 'forever' is no number of seconds in 0..600"},
        {{"screenshot", "a.png", "--do", "shot:"}, "--do shot:: write shot:FILE.png"},
    };
    // A failed case does not end the loop, because ADD_FAILURE and EXPECT_STREQ both let the test
    // go on; the trace names the message that was expected. An exception of another type is not
    // caught here and fails the test.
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
