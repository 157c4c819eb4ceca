/*
 * Turns the command line into a Command and holds the help texts. parseCommandLine picks a parser
 * by the first word; that parser walks the rest with an Arguments object, fills its own options
 * and hands shared ones to takeSetupOption. Checks that involve several arguments wait until the
 * walk is over, because options and files may come in any order. Mistakes found here are thrown as
 * UsageError, and a help request comes back as a Command that carries the text.
 */
#include "simhost/tool/Options.h"

#include "simhost/tool/ToolError.h"

namespace vltool {

const std::string kMainHelp =
    "usage: vibrolune-host COMMAND [options]\n"
    "\n"
    "Loads the Vibrolune module through its entry points, as an audio host does.\n"
    "\n"
    "commands:\n"
    "  render [IN] OUT     run an audio file (or the built-in test signal) through the effect\n"
    "  screenshot OUT.png  picture the editor window as the host shows it, after user actions\n"
    "  info                list the module's group, effect types and controls\n"
    "\n"
    "`vibrolune-host COMMAND --help` describes a command's options.\n";

// Shared by the render and screenshot help. The ranges in it are repeated as limits in
// takeSetupOption, so a change to one needs the other.
const std::string kSetupOptionsHelp =
    "  --tempo BPM             host tempo, 1..999 (default 120)\n"
    "  --meter N/D             host time signature (default 4/4)\n"
    "  --program N             load program N, 0..63, into the current program\n"
    "  --bank FILE.vlb         load a bank file\n"
    "  --preset FILE.vli       load a preset file into the current program\n"
    "  --set NAME=VALUE        set a parameter, by enumeration name (kPitchShift) or\n"
    "                          display name (Shift), to a value in its units or one\n"
    "                          of its entries by name (kBypass=On) (repeatable)\n"
    "  --set-normalized NAME=X set a parameter's host control to position X of 0..1\n"
    "  --load-project FILE     restore a project saved by --save-project first\n"
    "  --module PATH           the module to load (default: the one built with this tool)\n";

// The first literal is made a std::string so that + can join the parts. kSetupOptionsHelp has to
// be defined above, since objects at namespace scope are initialised in their order within a file.
// The ranges and defaults named here are plain text and must be kept in step with parseRender and
// runRender.
const std::string kRenderHelp = std::string(
    "usage: vibrolune-host render [IN] OUT [options]\n"
    "\n"
    "Runs IN (any file libsndfile reads; mono or stereo) through the effect in\n"
    "real-time blocks and writes OUT in the format its name gives (out.flac: FLAC;\n"
    "an unknown or no extension: IN's format), with the effect's tail and its\n"
    "latency compensated. Without IN, renders a built-in test signal (4 seconds of\n"
    "a chord and noise bursts, stereo unless --type RTMN); a lone OUT that already\n"
    "holds audio is replaced only with --test-signal. OUT is never a file the\n"
    "render reads; a device or FIFO (/dev/null) is written in place.\n"
    "\n"
    "options:\n"
    "  --type RTMN|RTST        effect type (default: RTMN for mono input, RTST for stereo)\n"
    "  --block N               frames per render call, 1..16384 (default 512)\n"
    "  --format NAME           output format: wav, flac, aiff, ogg, caf, au, w64, ...\n"
    "                          (default: OUT's extension, else IN's format)\n"
    "  --test-signal           render the built-in signal into OUT, even over audio\n"
    "  --tail SECONDS          silence rendered after the input, 0..600 (default 2)\n"
    "  --no-latency-compensation  keep the effect's delay at the start of OUT\n"
    "  --rate HZ               sample rate of the built-in signal (default 44100)\n"
    "  --note N                hold MIDI note N (0..127) through the render\n"
    "  --sidechain FILE        side-chain input (mixed to one channel, IN's rate)\n"
    "  --save-project FILE     save the host's chunks as set up for this render\n")
    + kSetupOptionsHelp + kActionsHelp +
    "\n"
    "Loading runs in this order: project, bank, program, preset, then each --set.\n"
    "With --do, the editor window opens after that, the actions run in it, and it\n"
    "closes again before the render (see `vibrolune-host screenshot --help`).\n"
    "`vibrolune-host info` lists every parameter with its names and range.\n";

const std::string kScreenshotHelp = std::string(
    "usage: vibrolune-host screenshot OUT.png [options]\n"
    "\n"
    "Opens the effect's editor in a host window, as a host shows it (776 x 675 in\n"
    "the full layout, 776 x 575 in the compact one), runs the user's actions in it,\n"
    "and writes what the window then shows as a PNG picture. The host idles for\n"
    "one editor tick after opening the window; idle:SECONDS idles longer.\n"
    "\n"
    "options:\n"
    "  --layout full|compact   the layout the window opens in (default: the one the\n"
    "                          effect's state names; a fresh instance is compact)\n"
    "  --type RTMN|RTST        effect type (default RTST)\n"
    "  --rate HZ               the instance's sample rate (default 44100)\n"
    "  --save-project FILE     save the host's chunks after the actions\n")
    + kSetupOptionsHelp + kActionsHelp +
    "\n"
    "Loading runs in this order: project, bank, program, preset, then each --set;\n"
    "then the window opens and the actions run. An action that cannot be done (a\n"
    "point outside the window, a menu choice that no menu asks for) fails the run.\n"
    "Example, the bypass switched on in the full layout:\n"
    "  vibrolune-host screenshot bypass.png --layout full --do click:760,10\n";

// Lists --module itself because info does not take the shared set-up options.
const std::string kInfoHelp =
    "usage: vibrolune-host info [options]\n"
    "\n"
    "Lists the module's group, its effect types and every control of a fresh\n"
    "instance: number, enumeration name, name, kind, steps, range, default and\n"
    "value, and a list control's entries. With --json, defaults and values are\n"
    "given in the parameter's units, as 0..1 control positions (...Normalized)\n"
    "and as 32-bit control values (...Control), beside their texts.\n"
    "\n"
    "options:\n"
    "  --json              print one JSON object instead of text\n"
    "  --type RTMN|RTST    the instance's effect type (default RTST)\n"
    "  --rate HZ           the instance's sample rate (default 44100)\n"
    "  --module PATH       the module to load (default: the one built with this tool)\n";

namespace {

// Limits in Hz for --rate, the same for each command that takes it.
constexpr double kMinRate = 1000;
constexpr double kMaxRate = 768000;

/// Walks the arguments of one command.
class Arguments {
public:
    // Keeps a reference to the argument list, which must outlive the walker. The parsers start at
    // 2, past the program's name and the command; the command's name serves for error messages.
    Arguments(const std::vector<std::string>& a, size_t first, std::string c)
        : args(a), pos(first), command(std::move(c))
    {
    }

    bool done() const { return pos >= args.size(); }

    /// Takes the next argument: an option (name set, value set when written
    /// with '=') or a positional one (name empty).
    void next(std::string& name, std::optional<std::string>& inlineValue, std::string& positional)
    {
        // The index is not checked, so callers must see done() return false first.
        const std::string& a = args[pos++];
        // The callers reuse the same three variables for each argument. Without this reset, a
        // value from "--tempo=90" would be handed to the next option.
        name.clear();
        inlineValue.reset();
        positional.clear();
        // The first "--" ends the options and is reported under that name for callers to skip. A
        // later one is an ordinary positional argument, so a file whose name starts with a dash
        // can still be given.
        if (!optionsEnded && a == "--") {
            optionsEnded = true;
            name = "--";
            return;
        }
        // A lone "-" is too short to be an option and passes as a positional argument.
        if (!optionsEnded && a.size() > 1 && a[0] == '-') {
            const size_t eq = a.find('=');
            // Only long options are split, and at the first '=': "--set=kBypass=On" gives the name
            // --set and the value kBypass=On. Something like "-x=1" stays whole.
            if (a.rfind("--", 0) == 0 && eq != std::string::npos) {
                name = a.substr(0, eq);
                inlineValue = a.substr(eq + 1);
            } else {
                name = a;
            }
            return;
        }
        positional = a;
    }

    std::string value(const std::string& name, std::optional<std::string>& inlineValue)
    {
        // An inline value counts even when empty, as in "--bank=". Otherwise the next argument is
        // taken whatever it looks like, which lets values start with a dash; it also means that in
        // "--tail --note" the second word is read as the tail's value.
        if (inlineValue)
            return *inlineValue;
        if (done())
            throw UsageError(name + " needs a value (see vibrolune-host " + command + " --help)");
        return args[pos++];
    }

    // Marked noreturn because it ends by throwing; the option chains call it as their last branch.
    [[noreturn]] void unknown(const std::string& name) const
    {
        throw UsageError("unknown option " + name + " for " + command + " (see vibrolune-host " + command
                         + " --help)");
    }

    // Refuses "--json=1" instead of quietly dropping the value.
    void noValue(const std::string& name, const std::optional<std::string>& inlineValue) const
    {
        if (inlineValue)
            throw UsageError(name + " takes no value");
    }

private:
    const std::vector<std::string>& args;
    size_t pos;
    std::string command;
    // Once set it stays set, so everything after "--" is positional.
    bool optionsEnded = false;
};

uint32_t parseType(const std::string& v)
{
    // Both names are matched exactly, case included, before the text is turned into a type code.
    if (v != "RTMN" && v != "RTST")
        throw UsageError("--type must be RTMN (mono) or RTST (stereo), not '" + v + "'");
    return parseTypeCode(v);
}

int32_t parseRate(const std::string& v)
{
    return static_cast<int32_t>(
        parseInteger(v, "--rate", static_cast<int64_t>(kMinRate), static_cast<int64_t>(kMaxRate)));
}

/// Takes one of the set-up options every command that runs the effect
/// shares (--type and --rate are each command's own); false for any other.
bool takeSetupOption(Arguments& in, const std::string& name, std::optional<std::string>& inlineValue,
                     SetupOptions& s, std::string& module)
{
    // Each branch compares the name before it asks for a value. A false result has therefore
    // consumed nothing, and the caller can go on to test its own options.
    if (name == "--tempo") {
        s.tempo = parseNumberIn(in.value(name, inlineValue), "--tempo", 1.0, 999.0);
    } else if (name == "--meter") {
        s.meter = parseMeter(in.value(name, inlineValue));
    } else if (name == "--program") {
        s.program = static_cast<int32_t>(parseInteger(in.value(name, inlineValue), "--program", 0, 63));
    } else if (name == "--bank") {
        s.bank = in.value(name, inlineValue);
    } else if (name == "--preset") {
        s.preset = in.value(name, inlineValue);
    } else if (name == "--set") {
        // Both kinds of setting are appended to one list, which keeps their order on the command
        // line. The other options here hold a single value, so the last one given counts.
        s.settings.push_back(parseSetting(in.value(name, inlineValue), false));
    } else if (name == "--set-normalized") {
        s.settings.push_back(parseSetting(in.value(name, inlineValue), true));
    } else if (name == "--load-project") {
        s.loadProject = in.value(name, inlineValue);
    } else if (name == "--module") {
        // The module's path belongs to the Command, not to the set-up options, and so arrives as a
        // separate parameter.
        module = in.value(name, inlineValue);
    } else {
        return false;
    }
    return true;
}

// Collects options and file names first, then settles which file is which and refuses combinations
// that contradict each other.
Command parseRender(const std::vector<std::string>& args)
{
    Command cmd;
    cmd.kind = Command::Render;
    RenderOptions& r = cmd.render;
    std::vector<std::string> files;
    Arguments in(args, 2, "render");
    std::string name, positional;
    std::optional<std::string> inlineValue;
    while (!in.done()) {
        in.next(name, inlineValue, positional);
        if (name == "--")
            continue;
        if (name.empty()) {
            // A name cannot be given its role yet: the same first name is IN if a second follows
            // and OUT if none does.
            files.push_back(positional);
            continue;
        }
        if (name == "--help" || name == "-h") {
            // Help returns at once, so later arguments are not looked at; a mistake before it has
            // already thrown.
            return Command{Command::Help, kRenderHelp, {}, {}, {}, {}};
        } else if (takeSetupOption(in, name, inlineValue, r, cmd.module)) {
            // takeSetupOption has already stored the value. RenderOptions is passed as the
            // SetupOptions it builds on, so shared and own options end up in one object.
            continue;
        } else if (name == "--no-latency-compensation") {
            in.noValue(name, inlineValue);
            r.latencyCompensation = false;
        } else if (name == "--test-signal") {
            in.noValue(name, inlineValue);
            r.testSignal = true;
        } else if (name == "--type") {
            // Left unset when the option is missing, which lets runRender choose the type from the
            // input.
            r.type = parseType(in.value(name, inlineValue));
        } else if (name == "--rate") {
            r.rate = parseRate(in.value(name, inlineValue));
        } else if (name == "--block") {
            r.block = static_cast<int32_t>(parseInteger(in.value(name, inlineValue), "--block", 1, 16384));
        } else if (name == "--format") {
            r.format = in.value(name, inlineValue);
        } else if (name == "--tail") {
            r.tailSeconds = parseNumberIn(in.value(name, inlineValue), "--tail", 0.0, 600.0);
        } else if (name == "--note") {
            r.note = static_cast<int32_t>(parseInteger(in.value(name, inlineValue), "--note", 0, 127));
        } else if (name == "--sidechain") {
            r.sideChain = in.value(name, inlineValue);
        } else if (name == "--save-project") {
            r.saveProject = in.value(name, inlineValue);
        } else if (name == "--do") {
            // Actions are kept in the order given, since each may build on what the one before it
            // did in the window.
            r.actions.push_back(parseAction(in.value(name, inlineValue)));
        } else {
            in.unknown(name);
        }
    }
    if (files.empty())
        throw UsageError("render needs an output file (see vibrolune-host render --help)");
    if (files.size() > 2)
        throw UsageError("render takes at most two files, IN and OUT, not " + std::to_string(files.size()));
    // The last name is OUT in both forms. "render a.wav b.flac" reads a.wav and writes b.flac;
    // "render b.flac" writes the built-in signal to b.flac.
    r.output = files.back();
    if (files.size() == 2)
        r.input = files.front();
    if (r.testSignal && !r.input.empty())
        throw UsageError("--test-signal renders the built-in signal: give OUT alone, not IN and OUT");
    // The rate is optional in the options, so this can tell a rate that was given from the
    // default, which runRender fills in later.
    if (!r.input.empty() && r.rate)
        throw UsageError("--rate applies to the built-in signal only; the input file has its own rate");
    // An empty argument in quotes reaches the file list as an empty name.
    if (r.output.empty())
        throw UsageError("the output file name is empty");
    return cmd;
}

// Does not call takeSetupOption: the listing describes a fresh instance, so options such as --set
// or --bank end up as unknown here.
Command parseInfo(const std::vector<std::string>& args)
{
    Command cmd;
    cmd.kind = Command::Info;
    Arguments in(args, 2, "info");
    std::string name, positional;
    std::optional<std::string> inlineValue;
    while (!in.done()) {
        in.next(name, inlineValue, positional);
        if (name == "--")
            continue;
        // An empty name marks a positional argument, and info has no use for one.
        if (name.empty())
            throw UsageError("info takes no file (see vibrolune-host info --help)");
        if (name == "--help" || name == "-h") {
            return Command{Command::Help, kInfoHelp, {}, {}, {}, {}};
        } else if (name == "--json") {
            in.noValue(name, inlineValue);
            cmd.info.json = true;
        } else if (name == "--type") {
            cmd.info.type = parseType(in.value(name, inlineValue));
        } else if (name == "--rate") {
            cmd.info.rate = parseRate(in.value(name, inlineValue));
        } else if (name == "--module") {
            cmd.module = in.value(name, inlineValue);
        } else {
            in.unknown(name);
        }
    }
    return cmd;
}

// Follows the same pattern as parseRender, with exactly one file. It has its own --type and --rate
// branches, since those are not among the shared options.
Command parseScreenshot(const std::vector<std::string>& args)
{
    Command cmd;
    cmd.kind = Command::Screenshot;
    ScreenshotOptions& o = cmd.screenshot;
    std::vector<std::string> files;
    Arguments in(args, 2, "screenshot");
    std::string name, positional;
    std::optional<std::string> inlineValue;
    while (!in.done()) {
        in.next(name, inlineValue, positional);
        if (name == "--")
            continue;
        if (name.empty()) {
            files.push_back(positional);
            continue;
        }
        if (name == "--help" || name == "-h") {
            return Command{Command::Help, kScreenshotHelp, {}, {}, {}, {}};
        } else if (takeSetupOption(in, name, inlineValue, o, cmd.module)) {
            continue;
        } else if (name == "--type") {
            o.type = parseType(in.value(name, inlineValue));
        } else if (name == "--rate") {
            o.rate = parseRate(in.value(name, inlineValue));
        } else if (name == "--layout") {
            const std::string v = in.value(name, inlineValue);
            if (v != "full" && v != "compact")
                throw UsageError("--layout must be full or compact, not '" + v + "'");
            // 1 means full and 0 compact. Without the option the field keeps its default, and the
            // layout is left to the effect's state.
            o.layout = v == "full" ? 1 : 0;
        } else if (name == "--do") {
            o.actions.push_back(parseAction(in.value(name, inlineValue)));
        } else if (name == "--save-project") {
            o.saveProject = in.value(name, inlineValue);
        } else {
            in.unknown(name);
        }
    }
    // Counted after the walk, so none and too many get the same message, with the number found.
    if (files.size() != 1)
        throw UsageError("screenshot takes one file, OUT.png, not " + std::to_string(files.size())
                         + " (see vibrolune-host screenshot --help)");
    o.output = files.front();
    if (o.output.empty())
        throw UsageError("the output file name is empty");
    return cmd;
}

} // namespace

// Expects the program's name in args[0] and the command in args[1], so options cannot come before
// the command; only the help words are accepted in its place. The result holds its own copies of
// the texts and does not refer back to args.
Command parseCommandLine(const std::vector<std::string>& args)
{
    // Must come first, because args[1] is read right after it.
    if (args.size() < 2)
        throw UsageError("no command given (see vibrolune-host --help)");
    const std::string& command = args[1];
    if (command == "--help" || command == "-h" || command == "help")
        return Command{Command::Help, kMainHelp, {}, {}, {}, {}};
    if (command == "render")
        return parseRender(args);
    if (command == "info")
        return parseInfo(args);
    if (command == "screenshot")
        return parseScreenshot(args);
    throw UsageError("unknown command '" + command + "' (see vibrolune-host --help)");
}

} // namespace vltool
