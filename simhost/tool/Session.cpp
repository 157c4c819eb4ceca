#include "simhost/tool/Session.h"

#include "effect/ParameterTable.h"
#include "framework/ParameterInfo.h"
#include "framework/ParameterNames.h"
#include "simhost/tool/AtomicFile.h"
#include "simhost/tool/AudioFile.h"
#include "simhost/tool/Console.h"
#include "simhost/tool/ProjectFile.h"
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

constexpr OSType kRTMN = simhost::fourCC("RTMN");
constexpr OSType kRTST = simhost::fourCC("RTST");
constexpr OSType kPluginChunk = simhost::fourCC("TwVb");
constexpr int32_t kSideChainConnection = 1; // any value but -41 (none)
constexpr uint8_t kNoteVelocity = 100;

std::string hostResult(int32_t result)
{
    return "host result " + std::to_string(result);
}

/// The module loaded and opened as a host opens it.
struct LoadedModule {
    explicit LoadedModule(const std::string& path) : module(path)
    {
        const int32_t opened = module.open(kPlugInInterfaceNumber);
        if (opened != 0)
            throw ToolError("the module " + path + " did not open (" + hostResult(opened) + ")");
    }
    simhost::Module module;
};

std::string typeName(OSType type)
{
    return simhost::fourCCText(type);
}

std::string oneLine(const char* names)
{
    std::string s(names);
    std::replace(s.begin(), s.end(), '\n', '|');
    return s;
}

std::string parameterName(int32_t control)
{
    loadParameterNames();
    const char* name = control >= 1 && control <= kNumParams ? parameterNameOf(control - 1) : nullptr;
    return name ? name : "";
}

/// "kFreq (Freq)", for messages.
std::string describe(const simhost::Instance& instance, int32_t control)
{
    const std::string enumName = parameterName(control);
    const std::string shown = instance.control(control).name;
    return enumName.empty() ? shown : enumName + " (" + shown + ")";
}

std::vector<unsigned char> pluginRecord(simhost::Instance& instance)
{
    return instance.getChunk(kPluginChunk);
}

void setPluginRecord(simhost::Instance& instance, const std::vector<unsigned char>& record, const std::string& what)
{
    const int32_t r = instance.setChunk(kPluginChunk, record);
    if (r != 0)
        throw ToolError("the module refused " + what + " (" + hostResult(r) + ")");
}

std::string currentBankText(simhost::Instance& instance)
{
    return unpackState(recordPayload(pluginRecord(instance)));
}

/// One channel of side-chain signal at the input's rate.
std::vector<float> readSideChain(const std::string& path, int32_t rate)
{
    Audio side = readAudio(path, "side chain");
    if (side.rate != rate)
        throw ToolError("the side chain " + path + " runs at " + std::to_string(side.rate)
                        + " Hz, the input at " + std::to_string(rate) + " Hz");
    std::vector<float> mono(side.frames(), 0.0f);
    const float share = 1.0f / static_cast<float>(side.channels.size());
    for (const auto& c : side.channels)
        for (size_t i = 0; i < mono.size(); ++i)
            mono[i] += c[i] * share;
    return mono;
}

/// The files the render reads, checked before the module is loaded.
struct StateFiles {
    std::optional<simhost::Project> project;
    std::vector<unsigned char> bank;
    std::string presetText;
};

StateFiles readStateFiles(const RenderOptions& o)
{
    StateFiles f;
    if (!o.loadProject.empty())
        f.project = decodeProject(readWholeFile(o.loadProject, "project"), o.loadProject);
    if (!o.bank.empty()) {
        f.bank = readWholeFile(o.bank, "bank");
        std::string text;
        try {
            text = unpackState(f.bank);
        } catch (const ToolError& e) {
            throw ToolError("cannot read bank " + o.bank + ": " + e.what());
        }
        checkBank(text, o.bank);
    }
    if (!o.preset.empty()) {
        const auto bytes = readWholeFile(o.preset, "preset");
        try {
            f.presetText = unpackState(bytes);
        } catch (const ToolError& e) {
            throw ToolError("cannot read preset " + o.preset + ": " + e.what());
        }
        checkPreset(f.presetText, o.preset);
    }
    return f;
}

/// Project, bank, program, preset, then the settings, in that order.
void applyState(simhost::Instance& instance, const RenderOptions& o, const StateFiles& f)
{
    if (f.project) {
        const int32_t r = instance.restoreProject(*f.project);
        if (r != 0)
            throw ToolError("the module refused the project " + o.loadProject + " (" + hostResult(r) + ")");
    }
    if (!f.bank.empty())
        setPluginRecord(instance, recordWithPayload(pluginRecord(instance), f.bank), "the bank " + o.bank);
    if (o.program) {
        // A host has no program switch: the effect takes its current program
        // from its own saved state. So program N is loaded into the current
        // program as a preset would be.
        const std::string state = currentBankText(instance);
        const std::string bank = presetIntoBank(state, programAsPreset(state, *o.program));
        setPluginRecord(instance, recordWithText(pluginRecord(instance), bank),
                        "program " + std::to_string(*o.program));
    }
    if (!f.presetText.empty()) {
        const std::string bank = presetIntoBank(currentBankText(instance), f.presetText);
        setPluginRecord(instance, recordWithText(pluginRecord(instance), bank), "the preset " + o.preset);
    }
    // Every name and value is checked before the first is set.
    std::vector<std::pair<int32_t, int32_t>> changes;
    for (const Setting& s : o.settings) {
        const int32_t control = findParameterControl(instance, s.name);
        changes.emplace_back(control, controlValueFor(instance, control, s));
    }
    for (const auto& [control, value] : changes)
        instance.setValue(control, value);
}

/// The latency the host compensates: asked twice, because the plug-in
/// answers each query with what it computed at the previous one.
int32_t latencyOf(simhost::Instance& instance)
{
    // The effect works its latency out in its 10 ms idle tick.
    simhost::pumpMessages(20);
    instance.delaySamples();
    return std::max(instance.delaySamples(), 0);
}

} // namespace

int32_t findParameterControl(const simhost::Instance& instance, const std::string& name)
{
    loadParameterNames();
    const int32_t count = instance.controlCount();
    const int32_t number = parameterNumberOf(name.c_str());
    if (number >= 0 && number < kNumParams && number < count)
        return number + 1;
    const int32_t control = instance.findControl(name);
    if (control >= 1 && control <= count)
        return control;
    throw ToolError("unknown parameter '" + name + "' (vibrolune-host info lists them)");
}

int32_t controlValueFor(const simhost::Instance& instance, int32_t control, const Setting& setting)
{
    const PI_ControlInfo c = instance.control(control);
    const std::string what = "the value of " + describe(instance, control);
    const double v = parseNumber(setting.value, what);
    if (setting.normalized) {
        if (v < 0.0 || v > 1.0)
            throw ToolError(what + " must lie in 0..1 with --set-normalized, not " + setting.value);
        return simhost::fractionToValue(v);
    }
    if (!c.discrete) {
        const double lo = std::min(c.displayMinimum, c.displayMaximum);
        const double hi = std::max(c.displayMinimum, c.displayMaximum);
        // The range ends are single-precision numbers: 0.1 stands for 0.1f.
        const double slack = 1e-6 * std::max({std::fabs(lo), std::fabs(hi), hi - lo});
        if (v < lo - slack || v > hi + slack)
            throw ToolError(what + " must lie in " + formatFloat(static_cast<float>(lo)) + ".."
                            + formatFloat(static_cast<float>(hi)) + ", not " + setting.value);
        return instance.displayToControl(control, std::clamp(v, lo, hi));
    }
    const int32_t lo = std::min(c.minimum, c.maximum);
    const int32_t hi = std::max(c.minimum, c.maximum);
    if (v < lo || v > hi)
        throw ToolError(what + " must lie in " + std::to_string(lo) + ".." + std::to_string(hi) + ", not "
                        + setting.value);
    // A stepped control spreads its steps evenly over the host's range; the
    // parameter's curve says whether the plain values are spread the same
    // way (whole-number steps) or not (the bipolar cube of the pitch shift,
    // whose 401 steps follow the cube).
    const int32_t curve = control <= kNumParams ? parameterTable[control - 1].curve : kCurveSteps;
    if (curve == kCurveBipolarCube) {
        const ParameterInfo& p = parameterTable[control - 1];
        return simhost::fractionToValue(plainToNormalized(curve, static_cast<float>(v), p.minimum, p.maximum));
    }
    if (v != std::floor(v))
        throw ToolError(what + " takes whole steps " + std::to_string(lo) + ".." + std::to_string(hi) + ", not "
                        + setting.value);
    const double span = static_cast<double>(c.maximum) - c.minimum;
    return span == 0.0 ? INT32_MIN : simhost::fractionToValue((v - c.minimum) / span);
}

void runRender(const RenderOptions& o, const std::string& modulePath)
{
    // Everything the user gave is read and checked before the module loads.
    Audio input;
    if (!o.input.empty()) {
        input = readAudio(o.input, "input");
        if (input.channels.size() > 2)
            throw ToolError("the input " + o.input + " has " + std::to_string(input.channels.size())
                            + " channels; the effect takes mono or stereo");
    }
    const OSType type = o.type ? *o.type : (!o.input.empty() && input.channels.size() == 1 ? kRTMN : kRTST);
    if (o.input.empty()) {
        input.rate = o.rate.value_or(44100);
        input.channels = makeTestSignal(input.rate, type == kRTMN ? 1 : 2);
    } else if (type == kRTMN && input.channels.size() != 1) {
        throw ToolError("type RTMN takes mono input; " + o.input + " is stereo (use --type RTST)");
    }
    const int32_t format = outputFormat(o.format, input.format, o.output);
    const std::vector<float> sideChain = o.sideChain.empty() ? std::vector<float>() : readSideChain(o.sideChain, input.rate);
    const StateFiles files = readStateFiles(o);

    ModuleStderrFilter filter;
    Audio output;
    std::vector<unsigned char> savedProject;
    {
        LoadedModule loaded(modulePath);
        simhost::Transport::reset(input.rate);
        simhost::Transport::setTempo(o.tempo);
        simhost::Transport::setTimeSignature(o.meter.numerator, o.meter.denominator);
        auto instance = loaded.module.instantiate(type, input.rate);
        applyState(*instance, o, files);
        if (!o.saveProject.empty()) {
            // The render starts from the state as saved: the saved values are
            // rounded (six decimals in the state, 32 bits in the controls), and
            // a run that loads the project must sound exactly like this one.
            const simhost::Project project = instance->saveProject();
            const int32_t r = instance->restoreProject(project);
            if (r != 0)
                throw ToolError("the module does not take back its own project (" + hostResult(r) + ")");
            savedProject = encodeProject(project);
        }
        if (!sideChain.empty())
            instance->setSideChain(true, kSideChainConnection);
        const int32_t latency = o.latencyCompensation ? latencyOf(*instance) : 0;
        if (o.note)
            instance->sendMIDI(0x90, static_cast<uint8_t>(*o.note), kNoteVelocity);

        const size_t inFrames = input.frames();
        const size_t outFrames = inFrames + static_cast<size_t>(std::llround(o.tailSeconds * input.rate));
        const size_t total = outFrames + static_cast<size_t>(latency);
        const size_t inputs = static_cast<size_t>(instance->inputChannels());
        const size_t outputs = static_cast<size_t>(instance->outputChannels());
        const size_t block = static_cast<size_t>(o.block);
        output.rate = input.rate;
        output.channels.assign(outputs, std::vector<float>(outFrames, 0.0f));

        // Host buffers: the main channels, then the side-chain buffer.
        std::vector<std::vector<float>> inBlock(inputs + 1, std::vector<float>(block, 0.0f));
        std::vector<std::vector<float>> outBlock(outputs, std::vector<float>(block, 0.0f));
        std::vector<float*> in, out;
        for (auto& b : inBlock)
            in.push_back(b.data());
        for (auto& b : outBlock)
            out.push_back(b.data());

        Progress progress(filter.toolStream(), total);
        simhost::Transport::setPosition(0);
        simhost::Transport::setPlaying(true);
        double hostMs = 0.0;
        uint32_t pumpedMs = 0;
        for (size_t pos = 0; pos < total; pos += block) {
            const size_t n = std::min(block, total - pos);
            for (size_t c = 0; c < inputs; ++c) {
                const std::vector<float>& src = input.channels[std::min(c, input.channels.size() - 1)];
                for (size_t i = 0; i < n; ++i)
                    inBlock[c][i] = pos + i < inFrames ? src[pos + i] : 0.0f;
            }
            for (size_t i = 0; i < n; ++i)
                inBlock[inputs][i] = pos + i < sideChain.size() ? sideChain[pos + i] : 0.0f;
            instance->render(in.data(), out.data(), static_cast<int32_t>(n));
            for (size_t c = 0; c < outputs; ++c)
                for (size_t i = 0; i < n; ++i) {
                    const size_t at = pos + i;
                    if (at >= static_cast<size_t>(latency))
                        output.channels[c][at - static_cast<size_t>(latency)] = outBlock[c][i];
                }
            // The host's message loop runs beside the audio: timers fall due
            // as the rendered audio's time passes.
            hostMs += static_cast<double>(n) * 1000.0 / input.rate;
            const auto due = static_cast<uint32_t>(hostMs);
            if (due > pumpedMs) {
                simhost::pumpMessages(due - pumpedMs);
                pumpedMs = due;
            }
            progress.update(pos + n);
        }
        simhost::Transport::setPlaying(false);
    }
    writeAudio(o.output, output, format);
    if (!o.saveProject.empty())
        writeFileAtomically(o.saveProject, savedProject);
}

void runInfo(const InfoOptions& o, const std::string& modulePath)
{
    ModuleStderrFilter filter;
    LoadedModule loaded(modulePath);
    simhost::Module& module = loaded.module;
    simhost::Transport::reset(o.rate);
    const PI_GroupInfo group = module.group();
    const std::vector<PI_TypeInfo> types = module.types();
    auto instance = module.instantiate(o.type, o.rate);
    const int32_t count = instance->controlCount();

    auto number = [](double v) { return Json{Json::Number, formatNumber(v), {}, {}}; };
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
            e.members.emplace_back("inputChannels", number(type.channelCodes[0] == 1 ? 2 : 1));
            e.members.emplace_back("outputChannels", number(type.channelCodes[1] == 1 ? 2 : 1));
            t.items.push_back(std::move(e));
        }
        root.members.emplace_back("types", std::move(t));
        Json i = object();
        i.members.emplace_back("type", string(typeName(o.type)));
        i.members.emplace_back("rate", number(o.rate));
        i.members.emplace_back("latency", number(latencyOf(*instance)));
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
                    count, latencyOf(*instance));
        std::printf("%4s  %-18s %-18s %-10s %5s  %-16s %-14s %s\n", "no.", "parameter", "name", "kind", "steps",
                    "range", "default", "value");
    }

    Json controls = array();
    for (int32_t index = 1; index <= count; ++index) {
        const PI_ControlInfo c = instance->control(index);
        const std::string enumName = parameterName(index);
        const std::string defaultText = instance->valueString(index, instance->defaultValue(index));
        const std::string valueText = instance->valueString(index, c.value);
        // The display range ends are the effect's single-precision values.
        const std::string lo = c.discrete ? std::to_string(c.minimum) : formatFloat(static_cast<float>(c.displayMinimum));
        const std::string hi = c.discrete ? std::to_string(c.maximum) : formatFloat(static_cast<float>(c.displayMaximum));
        if (o.json) {
            Json e = object();
            e.members.emplace_back("number", number(index));
            e.members.emplace_back("parameter", string(enumName));
            e.members.emplace_back("name", string(c.name));
            e.members.emplace_back("kind", string(c.discrete ? "stepped" : "continuous"));
            e.members.emplace_back("steps", number(c.steps));
            e.members.emplace_back("minimum", Json{Json::Number, lo, {}, {}});
            e.members.emplace_back("maximum", Json{Json::Number, hi, {}, {}});
            e.members.emplace_back("default", number(instance->defaultValue(index)));
            e.members.emplace_back("defaultText", string(defaultText));
            e.members.emplace_back("value", number(c.value));
            e.members.emplace_back("valueText", string(valueText));
            controls.items.push_back(std::move(e));
        } else {
            const std::string range = lo + ".." + hi;
            std::printf("%4d  %-18s %-18s %-10s %5d  %-16s %-14s %s\n", index, enumName.c_str(), c.name,
                        c.discrete ? "stepped" : "continuous", c.steps, range.c_str(), defaultText.c_str(),
                        valueText.c_str());
        }
    }
    if (o.json) {
        root.members.emplace_back("controls", std::move(controls));
        std::printf("%s\n", printJson(root).c_str());
    }
    std::fflush(stdout);
}

} // namespace vltool
