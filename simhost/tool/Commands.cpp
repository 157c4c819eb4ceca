/*
 * Carries out the render and info commands on a Session. A render moves in fixed stages: outputs
 * are checked against inputs, inputs are read, output files are prepared, and then an inner scope
 * holds the session while the editor actions, the project round trip and the block loop run. That
 * scope leaves its results in memory (samples, project bytes, pictures), and they are encoded and
 * written together once the session is gone. The listing opens a session with default set-up and
 * turns the same facts into either text rows or one Json tree.
 */
#include "simhost/tool/Commands.h"

#include "numbertext/NumberText.h"

#include "simhost/tool/Actions.h"
#include "simhost/tool/AtomicFile.h"
#include "simhost/tool/AudioFile.h"
#include "simhost/tool/Console.h"
#include "simhost/tool/OutputFile.h"
#include "simhost/tool/ProjectFile.h"
#include "simhost/tool/Session.h"
#include "simhost/tool/StateJSON.h"
#include "simhost/tool/TestSignal.h"
#include "simhost/tool/ToolError.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <optional>

namespace vltool {

namespace {

// RTMN goes with mono input and RTST with stereo; runRender picks between them by IN's channel
// count when no type is given.
constexpr OSType kRTMN = simhost::fourCC("RTMN");
constexpr OSType kRTST = simhost::fourCC("RTST");
constexpr int32_t kSideChainConnection = 1; // any value but -41 (none)
// Must stay within 1..127: MIDI reads a note-on with velocity 0 as a note-off.
constexpr uint8_t kNoteVelocity = 100;

std::string typeName(OSType type)
{
    return simhost::fourCCText(type);
}

// Joins names that hold line feeds with '|', so that a text row stays one row: "Long\nShort"
// becomes "Long|Short". The JSON listing passes the names on unjoined.
std::string oneLine(const char* names)
{
    std::string s(names);
    std::replace(s.begin(), s.end(), '\n', '|');
    return s;
}

// Writes to stderr directly. Each call in this file comes before a Session is built; while one is
// alive, the tool's own messages belong on its toolStream().
void warn(const std::string& text)
{
    std::fprintf(stderr, "vibrolune-host: %s\n", text.c_str());
}

/// Audio read for the render, with a warning for a file cut short.
Audio readInput(const std::string& path, const std::string& what)
{
    Audio audio = readAudio(path, what);
    if (audio.cutShort)
        warn("warning: " + what + " " + path + " is cut short: it holds less audio than its header announces; "
             "rendering the " + std::to_string(audio.frames()) + " frames it holds");
    return audio;
}

/// One channel of side-chain signal at the input's rate.
std::vector<float> readSideChain(const std::string& path, int32_t rate)
{
    Audio side = readInput(path, "the side chain");
    // Nothing here resamples. The block loop feeds side-chain frame i beside input frame i, so two
    // different rates would drift apart.
    if (side.rate != rate)
        throw ToolError("the side chain " + path + " runs at " + std::to_string(side.rate)
                        + " Hz, IN at " + std::to_string(rate) + " Hz");
    std::vector<float> mono(side.frames(), 0.0f);
    // An equal-weight average: two channels count 0.5 each, so samples 0.8 and 0.4 give 0.6, and
    // the mix cannot exceed the loudest channel.
    const float share = 1.0f / static_cast<float>(side.channels.size());
    for (const auto& c : side.channels)
        for (size_t i = 0; i < mono.size(); ++i)
            mono[i] += c[i] * share;
    return mono;
}

} // namespace

void runRender(const RenderOptions& o, const std::string& modulePath)
{
    // Every output is checked before anything is read, and every input read
    // and checked before the module loads: a bad path costs nothing, and no
    // output is written unless all of them can be.
    OutputFile audioOut(o.output, "OUT");
    // Stays null without --save-project, which is why the later steps test the pointer before
    // using it.
    std::unique_ptr<OutputFile> projectOut;
    if (!o.saveProject.empty())
        projectOut = std::make_unique<OutputFile>(o.saveProject, "the project file");
    ActionOutputs shotOuts(o.actions);
    // Plain pointers to objects that live until the function returns; the list owns nothing.
    std::vector<const OutputFile*> checked{&audioOut};
    if (projectOut)
        checked.push_back(projectOut.get());
    shotOuts.addTo(checked);
    checkOutputsApart({{o.input, "IN"},
                       {o.sideChain, "the side chain"},
                       {o.bank, "the bank file"},
                       {o.preset, "the preset file"},
                       {o.loadProject, "the project file read"}},
                      checked);
    // Catches a forgotten OUT: "render song.wav" parses song.wav as the output, not the input. The
    // test for audio comes last, so it is made only for an existing file that is no stream.
    if (o.input.empty() && !o.testSignal && !audioOut.isStream() && audioOut.identity().exists
        && holdsAudio(o.output))
        throw UsageError(o.output + " holds audio and would be replaced by a render of the built-in signal; "
                         "give IN and OUT to run it through the effect, or --test-signal to replace it");

    Audio input;
    if (!o.input.empty()) {
        input = readInput(o.input, "IN");
        if (input.channels.size() > 2)
            throw ToolError("IN " + o.input + " has " + std::to_string(input.channels.size())
                            + " channels; the effect takes mono or stereo");
    }
    // An explicit --type wins. Otherwise mono IN gives RTMN, while stereo IN and the built-in
    // signal give RTST. This has to be settled before the test signal is made, because the
    // signal's channel count follows the type.
    const OSType type = o.type ? *o.type : (!o.input.empty() && input.channels.size() == 1 ? kRTMN : kRTST);
    if (o.input.empty()) {
        input.rate = o.rate.value_or(44100);
        input.channels = makeTestSignal(input.rate, type == kRTMN ? 1 : 2);
    } else if (type == kRTMN && input.channels.size() != 1) {
        // Only stereo into RTMN is refused. Mono IN with --type RTST is accepted, and the block
        // loop then feeds its one channel to each main input.
        throw ToolError("type RTMN takes mono input; IN " + o.input + " is stereo (use --type RTST)");
    }
    std::string note;
    const int32_t format = outputFormat(o.format, input.format, o.output, &note);
    if (!note.empty())
        warn("note: " + note);
    // Needs input.rate, so it follows both ways of filling input. A side-chain file without frames
    // yields the same empty vector as no file, and is then not connected.
    const std::vector<float> sideChain = o.sideChain.empty() ? std::vector<float>() : readSideChain(o.sideChain, input.rate);
    const StateFiles files = readStateFiles(o);
    // The pointer for the project is null when none was asked for, hence the test in the loop.
    for (OutputFile* out : {&audioOut, projectOut.get()})
        if (out)
            out->prepare();
    shotOuts.prepare();

    // These three are declared outside the session's scope because the session fills them and they
    // are used after it has ended.
    Audio output;
    std::vector<unsigned char> savedProject;
    std::vector<std::vector<unsigned char>> shots;
    {
        Session session(modulePath, o, files, type, input.rate);
        simhost::Instance& instance = session.instance();
        // The user's actions in the editor window come before the render,
        // which plays the state they leave.
        if (!o.actions.empty()) {
            // The window closes at the end of this block, so the project is saved and the audio
            // rendered without an open editor.
            simhost::EditorWindow window(instance);
            window.idle(kIdleAfterOpening);
            runActions(window, o.actions, shots);
        }
        if (!o.saveProject.empty()) {
            // The render starts from the state as saved: the saved values are
            // rounded (six decimals in the state, 32 bits in the controls), and
            // a run that loads the project must sound exactly like this one.
            const simhost::Project project = instance.saveProject();
            const int32_t r = instance.restoreProject(project);
            if (r != 0)
                throw ToolError("the module does not take back its own project (host result " + std::to_string(r)
                                + ")");
            savedProject = encodeProject(project);
        }
        if (!sideChain.empty())
            instance.setSideChain(true, kSideChainConnection);
        // Read after the actions and the project round trip, so it belongs to the state that is
        // rendered. With compensation off it is 0, and then the loop renders no extra frames and
        // drops none.
        const int32_t latency = o.latencyCompensation ? session.latency() : 0;
        // 0x90 is a note-on for the first MIDI channel. No note-off follows, so the note is held
        // through the tail as well.
        if (o.note)
            instance.sendMIDI(0x90, static_cast<uint8_t>(*o.note), kNoteVelocity);

        const size_t inFrames = input.frames();
        // The tail is rounded to whole frames: 2 seconds at 44100 Hz add 88200.
        const size_t outFrames = inFrames + static_cast<size_t>(std::llround(o.tailSeconds * input.rate));
        // As many extra frames are rendered as the loop drops at the start. With 1000 input
        // frames, a tail of 88200 and a latency of 64, it renders 89264 frames and keeps 89200.
        const size_t total = outFrames + static_cast<size_t>(latency);
        const size_t inputs = static_cast<size_t>(instance.inputChannels());
        const size_t outputs = static_cast<size_t>(instance.outputChannels());
        const size_t block = static_cast<size_t>(o.block);
        output.rate = input.rate;
        output.channels.assign(outputs, std::vector<float>(outFrames, 0.0f));

        // Host buffers: the main channels, then the side-chain buffer.
        std::vector<std::vector<float>> inBlock(inputs + 1, std::vector<float>(block, 0.0f));
        std::vector<std::vector<float>> outBlock(outputs, std::vector<float>(block, 0.0f));
        // The addresses are taken once and reused for each render call, so the block buffers must
        // not be resized from here on.
        std::vector<float*> in, out;
        for (auto& b : inBlock)
            in.push_back(b.data());
        for (auto& b : outBlock)
            out.push_back(b.data());

        // Counts rendered frames, latency included. Declared after the session, it is destroyed
        // first, so its last write to clear the line still finds the stream open.
        Progress progress(session.toolStream(), total);
        simhost::Transport::setPosition(0);
        simhost::Transport::setPlaying(true);
        // hostMs keeps the exact time and pumpedMs the whole milliseconds already handed out, so
        // fractions are not lost. Blocks of 512 frames at 44100 Hz last about 11.61 ms and are
        // pumped as 11, 12, 11.
        double hostMs = 0.0;
        uint32_t pumpedMs = 0;
        for (size_t pos = 0; pos < total; pos += block) {
            // The last block may be shorter: 1000 frames in blocks of 512 go as 512 and 488. The
            // buffers keep their full size, and only the first n frames are filled and read.
            const size_t n = std::min(block, total - pos);
            for (size_t c = 0; c < inputs; ++c) {
                // The index is held at the last input channel, so mono input reaches a second main
                // input as a copy.
                const std::vector<float>& src = input.channels[std::min(c, input.channels.size() - 1)];
                // Past the end of the input the effect gets silence, which covers both the tail
                // and the frames added for latency.
                for (size_t i = 0; i < n; ++i)
                    inBlock[c][i] = pos + i < inFrames ? src[pos + i] : 0.0f;
            }
            // The side-chain buffer stands at index `inputs`, after the main channels. It is
            // padded with silence when the signal is short, and whatever lies beyond the render's
            // end is not used.
            for (size_t i = 0; i < n; ++i)
                inBlock[inputs][i] = pos + i < sideChain.size() ? sideChain[pos + i] : 0.0f;
            instance.render(in.data(), out.data(), static_cast<int32_t>(n));
            for (size_t c = 0; c < outputs; ++c)
                for (size_t i = 0; i < n; ++i) {
                    const size_t at = pos + i;
                    // The comparison must come before the subtraction, since size_t would wrap
                    // below zero. With a latency of 64, frame 63 is dropped and frame 64 lands at
                    // index 0; the last frame rendered lands at outFrames - 1, so the index stays
                    // in range.
                    if (at >= static_cast<size_t>(latency))
                        output.channels[c][at - static_cast<size_t>(latency)] = outBlock[c][i];
                }
            // The host's message loop runs beside the audio: timers fall due
            // as the rendered audio's time passes.
            hostMs += static_cast<double>(n) * 1000.0 / input.rate;
            const auto due = static_cast<uint32_t>(hostMs);
            // Short blocks can pass without a whole millisecond falling due: 16 frames at 44100 Hz
            // last about 0.36 ms, and the pump waits until the sum reaches the next one.
            if (due > pumpedMs) {
                simhost::pumpMessages(due - pumpedMs);
                pumpedMs = due;
            }
            progress.update(pos + n);
        }
        simhost::Transport::setPlaying(false);
    }
    const std::vector<unsigned char> audioBytes = encodeAudio(output, format, "OUT " + o.output);
    // The pairs point at local buffers, which must stay unchanged until writeOutputs returns.
    std::vector<std::pair<OutputFile*, const std::vector<unsigned char>*>> writes{{&audioOut, &audioBytes}};
    if (projectOut)
        writes.emplace_back(projectOut.get(), &savedProject);
    shotOuts.addWrites(writes, shots);
    writeOutputs(writes);
}

// Default set-up and no state files leave the instance as the module creates it, so values shown
// are a fresh instance's. Text rows are printed as they are made, while JSON is gathered in root
// and controls and printed once at the end.
void runInfo(const InfoOptions& o, const std::string& modulePath)
{
    Session session(modulePath, SetupOptions{}, StateFiles{}, o.type, o.rate);
    simhost::Module& module = session.module();
    simhost::Instance& instance = session.instance();
    const Parameters& parameters = session.parameters();
    const PI_GroupInfo group = module.group();
    const std::vector<PI_TypeInfo> types = module.types();
    const int32_t count = instance.controlCount();

    // Json carries numbers as text, so they are formatted here and not by the printer.
    auto number = [](double v) { return Json{Json::Number, shortestNumberText(v), {}, {}}; };
    auto string = [](const std::string& s) { return Json{Json::String, s, {}, {}}; };
    auto object = [] { return Json{Json::Object, {}, {}, {}}; };
    auto array = [] { return Json{Json::Array, {}, {}, {}}; };

    Json root = object();
    if (o.json) {
        Json g = object();
        g.members.emplace_back("manufacturer", string(group.manufacturerNames));
        g.members.emplace_back("manufacturerID", string(typeName(group.manufacturerID)));
        g.members.emplace_back("product", string(group.productNames));
        g.members.emplace_back("productNumber", number(group.productNumber));
        root.members.emplace_back("group", std::move(g));
        Json t = array();
        for (const PI_TypeInfo& type : types) {
            Json e = object();
            e.members.emplace_back("id", string(typeName(type.typeID)));
            e.members.emplace_back("names", string(type.names));
            e.members.emplace_back("productID", string(typeName(type.productID)));
            // Code 1 stands for stereo; any other code is listed as mono. The text listing uses
            // the same rule.
            e.members.emplace_back("inputChannels", number(type.channelCodes[0] == 1 ? 2 : 1));
            e.members.emplace_back("outputChannels", number(type.channelCodes[1] == 1 ? 2 : 1));
            t.items.push_back(std::move(e));
        }
        root.members.emplace_back("types", std::move(t));
        Json i = object();
        i.members.emplace_back("type", string(typeName(o.type)));
        i.members.emplace_back("rate", number(o.rate));
        i.members.emplace_back("latency", number(session.latency()));
        root.members.emplace_back("instance", std::move(i));
    } else {
        std::printf("group: %s, maker %s (%s), product number %d\n", oneLine(group.productNames).c_str(),
                    oneLine(group.manufacturerNames).c_str(), typeName(group.manufacturerID).c_str(),
                    group.productNumber);
        for (const PI_TypeInfo& type : types)
            std::printf("type %s: %s, %s in, %s out, product %s\n", typeName(type.typeID).c_str(),
                        oneLine(type.names).c_str(), type.channelCodes[0] == 1 ? "stereo" : "mono",
                        type.channelCodes[1] == 1 ? "stereo" : "mono", typeName(type.productID).c_str());
        std::printf("instance %s at %d Hz: %d controls, latency %d samples\n", typeName(o.type).c_str(), o.rate,
                    count, session.latency());
        std::printf("%4s  %-18s %-18s %-10s %5s  %-16s %-14s %s\n", "no.", "parameter", "name", "kind", "steps",
                    "range", "default", "value");
    }

    Json controls = array();
    // Control numbers run from 1 to count, both included.
    for (int32_t index = 1; index <= count; ++index) {
        const PI_ControlInfo c = instance.control(index);
        const std::string& enumName = parameters.name(index);
        const int32_t defaultControl = instance.defaultValue(index);
        const std::vector<std::string>& entries = parameters.entries(index);
        // A list control shows its values by name; every other its value text.
        const auto shown = [&](int32_t value) {
            const std::string entry = parameters.entryOf(index, value);
            return entry.empty() ? instance.valueString(index, value) : entry;
        };
        // Plain values and range ends are the effect's single-precision
        // values; a control position is what the host's 32 bits stand for.
        const auto plain = [&](int32_t value) {
            return shortestNumberText(static_cast<float>(parameters.plainValue(index, value)));
        };
        const auto position = [](int32_t value) {
            return shortestNumberText(static_cast<float>(simhost::valueToFraction(value)));
        };
        // Stepped controls show their whole-number control limits, the others their display
        // limits.
        const std::string lo = c.discrete ? std::to_string(c.minimum) : shortestNumberText(static_cast<float>(c.displayMinimum));
        const std::string hi = c.discrete ? std::to_string(c.maximum) : shortestNumberText(static_cast<float>(c.displayMaximum));
        if (o.json) {
            // Wraps digits that are already formatted, so lo and hi read the same in JSON as in
            // the text listing.
            const auto text = [](const std::string& t) { return Json{Json::Number, t, {}, {}}; };
            Json e = object();
            e.members.emplace_back("number", number(index));
            e.members.emplace_back("parameter", string(enumName));
            e.members.emplace_back("name", string(c.name));
            e.members.emplace_back("kind", string(c.discrete ? "stepped" : "continuous"));
            e.members.emplace_back("steps", number(c.steps));
            e.members.emplace_back("minimum", text(lo));
            e.members.emplace_back("maximum", text(hi));
            e.members.emplace_back("default", text(plain(defaultControl)));
            e.members.emplace_back("defaultNormalized", text(position(defaultControl)));
            e.members.emplace_back("defaultControl", number(defaultControl));
            e.members.emplace_back("defaultText", string(instance.valueString(index, defaultControl)));
            e.members.emplace_back("value", text(plain(c.value)));
            e.members.emplace_back("valueNormalized", text(position(c.value)));
            e.members.emplace_back("valueControl", number(c.value));
            e.members.emplace_back("valueText", string(instance.valueString(index, c.value)));
            if (!entries.empty()) {
                Json list = array();
                for (const std::string& entry : entries)
                    list.items.push_back(string(entry));
                e.members.emplace_back("entries", std::move(list));
            }
            controls.items.push_back(std::move(e));
        } else {
            const std::string range = lo + ".." + hi;
            std::printf("%4d  %-18s %-18s %-10s %5d  %-16s %-14s %s\n", index, enumName.c_str(), c.name,
                        c.discrete ? "stepped" : "continuous", c.steps, range.c_str(), shown(defaultControl).c_str(),
                        shown(c.value).c_str());
            if (!entries.empty()) {
                // Finds the value of the first entry. Taking the smaller end covers a range that
                // runs downwards: limits 5 and 1 start at 1, and three entries are then numbered
                // 1, 2 and 3. Display limits are floating point, so they are rounded first.
                const int32_t first = c.discrete ? std::min(c.minimum, c.maximum)
                                                 : static_cast<int32_t>(std::lround(std::min(c.displayMinimum, c.displayMaximum)));
                std::string list;
                for (size_t k = 0; k < entries.size(); ++k)
                    list += (k ? ", " : "") + std::to_string(first + static_cast<int32_t>(k)) + " " + entries[k];
                std::printf("      entries: %s\n", list.c_str());
            }
        }
    }
    if (o.json) {
        root.members.emplace_back("controls", std::move(controls));
        std::printf("%s\n", printJson(root).c_str());
    }
    // Flushed while the session still exists, so the listing is out before the module is torn
    // down.
    std::fflush(stdout);
}

} // namespace vltool
