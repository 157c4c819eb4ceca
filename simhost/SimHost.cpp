/*
 * Loads a plug-in module as a shared library and drives it as a host would. Module finds three
 * entry points and obtains the other routines by selector number; instantiate creates a process
 * and wraps it in an Instance, whose methods pass that process to the routine they need. Most
 * failures become HostError through check, while some methods hand the raw result back for the
 * caller to judge. Automation callbacks append to the instance's event list, marked by whether a
 * render was under way. Rendering also advances the transport, so audio and song position move
 * together. The destructor of an Instance still calls into the module, so the library must stay
 * loaded until then.
 */
#include "simhost/SimHost.h"

#include "HostEnv.h"
#include "winhost.h"

#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace simhost {

namespace {

// Any result but 0 is a failure; what names the request that failed.
void check(int32_t result, const char* what)
{
    if (result != 0)
        throw HostError{result, what};
}

} // namespace

// The first character is the highest byte: 0x41424344 reads "ABCD".
std::string fourCCText(OSType code)
{
    std::string s(4, ' ');
    for (int i = 0; i < 4; ++i)
        s[static_cast<size_t>(i)] = static_cast<char>((code >> (24 - 8 * i)) & 0xFF);
    return s;
}

// Runs the timers over ms of the host clock. Window messages are handled separately by
// w32::pumpMessages, which EditorWindow::idle calls right after this.
void pumpMessages(uint32_t ms)
{
    w32::runTimers(ms);
}

// Maps the full 32-bit range onto 0 to 1: INT32_MIN gives 0 and INT32_MAX gives exactly 1, because
// the divisor is the number of steps, 2^32 - 1. Value 0 lands a hair above one half.
double valueToFraction(int32_t value)
{
    return (static_cast<double>(value) + 2147483648.0) / 4294967295.0;
}

// The inverse of valueToFraction, rounded to the nearest value: 0.5 gives 2147483647.5 -
// 2147483648 + 0.5 = 0. Fractions outside the range clamp to the ends.
int32_t fractionToValue(double fraction)
{
    // Written as a negated comparison so that NaN also ends here instead of reaching the integer
    // cast, which is undefined for it.
    if (!(fraction > 0.0))
        return INT32_MIN;
    if (fraction >= 1.0)
        return INT32_MAX;
    return static_cast<int32_t>(std::floor(fraction * 4294967295.0 - 2147483648.0 + 0.5));
}

// ---------------------------------------------------------------------------
// Transport

void Transport::reset(double sampleRate)
{
    // The HostEnv calls name no instance, so this state is shared by the whole process and
    // outlasts a single run. Resetting gives a known start: 120 beats a minute in 4/4, stopped, no
    // loop, at sample 0.
    HostEnv_SetTransportVersion(7);
    HostEnv_SetConnectionRefused(0);
    HostEnv_SetTransportSampleRate(sampleRate);
    HostEnv_SetTempo(120.0);
    HostEnv_SetTimeSignature(4, 4);
    HostEnv_SetPlaying(0);
    HostEnv_SetLoop(0, 0, 0);
    HostEnv_SetPosition(0);
}

void Transport::setVersion(int32_t version) { HostEnv_SetTransportVersion(version); }
void Transport::setTempo(double beatsPerMinute) { HostEnv_SetTempo(beatsPerMinute); }
void Transport::setTimeSignature(int32_t n, int32_t d) { HostEnv_SetTimeSignature(n, d); }
void Transport::setPlaying(bool playing) { HostEnv_SetPlaying(playing ? 1 : 0); }
void Transport::setPosition(int64_t sampleLocation) { HostEnv_SetPosition(sampleLocation); }
void Transport::setLoop(bool active, int64_t s, int64_t e) { HostEnv_SetLoop(active ? 1 : 0, s, e); }
// Instance::render calls this after a successful block, so a caller that renders must not advance
// for the same frames again.
void Transport::advance(int64_t frames) { HostEnv_AdvanceTransport(frames); }
int64_t Transport::sampleLocation() { return HostEnv_GetSampleLocation(); }
int64_t Transport::tickPosition() { return HostEnv_GetTickPosition(); }
void Transport::setConnectionRefused(bool refused) { HostEnv_SetConnectionRefused(refused ? 1 : 0); }

// ---------------------------------------------------------------------------
// Module

Module::Module(const std::string& path) : modulePath(path)
{
    // The host drives the clock behind GetTickCount and the timers.
    w32::useVirtualClock(0);
    // The virtual clock is already on, so code the library runs while loading sees host time.
    // RTLD_NOW makes an unresolved symbol fail here rather than in a later call, and RTLD_LOCAL
    // keeps the module's symbols from satisfying those of libraries loaded afterwards.
    handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        // dlerror hands out its message once and may return null, so it is read a single time and
        // tested.
        const char* e = dlerror();
        throw HostError{-1, std::string("cannot load ") + path + ": " + (e ? e : "unknown error")};
    }
    getRoutine = reinterpret_cast<void* (*)(int32_t)>(dlsym(handle, "_PI_GetRoutineDescriptor"));
    openProc = reinterpret_cast<int32_t (*)(int32_t)>(dlsym(handle, "WinPlugInOpen"));
    closeProc = reinterpret_cast<int32_t (*)()>(dlsym(handle, "WinPlugInClose"));
    // All three entry points are required. The library is unloaded here because the destructor
    // does not run for an object whose constructor throws.
    if (!getRoutine || !openProc || !closeProc) {
        dlclose(handle);
        handle = nullptr;
        throw HostError{-1, path + " lacks the plug-in entry points"};
    }
}

// Balances the opens still outstanding before unloading. The loop ends even if the module's close
// reports errors, because close lowers the count before calling it.
Module::~Module()
{
    while (opens > 0)
        close();
    if (handle)
        dlclose(handle);
}

// Counts successful opens only, so a refused open is not matched by a close in the destructor.
int32_t Module::open(int32_t interfaceNumber)
{
    const int32_t result = openProc(interfaceNumber);
    if (result == 0)
        ++opens;
    return result;
}

// With nothing open the entry point is still called and its result returned, but the count stays
// at 0.
int32_t Module::close()
{
    if (opens > 0)
        --opens;
    return closeProc();
}

// The pointer comes back untyped, so a caller must pair the selector with that routine's own
// signature.
void* Module::routine(int32_t selector) const
{
    return getRoutine(selector);
}

// Gives the bare result code and discards the information, for callers that want to look at a
// refusal; group throws instead.
int32_t Module::groupResult() const
{
    PI_GroupInfo info{};
    return get<PI_GetGroupInfoProc>(kPI_GetGroupInfo)(&info);
}

PI_GroupInfo Module::group() const
{
    PI_GroupInfo info{};
    check(get<PI_GetGroupInfoProc>(kPI_GetGroupInfo)(&info), "group information");
    return info;
}

bool Module::hasGestalt(int32_t code) const
{
    int32_t answer = 0;
    check(get<PI_HasGestaltProc>(kPI_HasGestalt)(code, &answer), "capability query");
    // Exactly 1 means yes; another answer counts as no.
    return answer == 1;
}

std::vector<PI_TypeInfo> Module::types() const
{
    int32_t count = 0;
    check(get<PI_CountTypesProc>(kPI_CountTypes)(&count), "type count");
    // A negative count gives an empty list, and the loop below then does not run.
    std::vector<PI_TypeInfo> out(static_cast<size_t>(std::max(count, 0)));
    for (int32_t i = 0; i < count; ++i)
        check(get<PI_GetTypeInfoProc>(kPI_GetTypeInfo)(i, &out[static_cast<size_t>(i)]), "type information");
    return out;
}

// Asks the module for its list anew and returns the 0-based position of the first match, or -1.
// Creation takes this position, not the type code.
int32_t Module::typeIndex(OSType typeID) const
{
    const auto all = types();
    for (size_t i = 0; i < all.size(); ++i)
        if (all[i].typeID == typeID)
            return static_cast<int32_t>(i);
    return -1;
}

std::unique_ptr<Instance> Module::instantiate(OSType typeID, int32_t sampleRate, uint32_t hostReference)
{
    const int32_t index = typeIndex(typeID);
    if (index < 0)
        throw HostError{kErrBadIndex, "type " + fourCCText(typeID) + " is not offered"};
    // Set before the process exists, so a plug-in that asks the transport for its rate while being
    // created gets the one it is created with.
    HostEnv_SetTransportSampleRate(sampleRate);
    PI_Process process = nullptr;
    check(get<PI_CreateProcessProc>(kPI_CreateProcess)(index, sampleRate, hostReference, &process),
          "process creation");
    return std::make_unique<Instance>(*this, process, typeID);
}

// ---------------------------------------------------------------------------
// Instance

Instance::Instance(const Module& owner, PI_Process p, OSType typeID) : module(owner), proc(p), type(typeID)
{
    // The channel counts are kept because process sizes its buffers by them.
    const PI_ProcessInfo i = info();
    inputs = i.inputChannels;
    outputs = i.outputChannels;
    // The module receives the address of callbacks, and the context in it points back here, so
    // this object must stay at the same address until the destructor withdraws them.
    callbacks.context = this;
    callbacks.automate = &Instance::onAutomate;
    callbacks.touch = &Instance::onTouch;
    callbacks.release = &Instance::onRelease;
    check(module.get<PI_SetHostCallbacksProc>(kPI_SetHostCallbacks)(proc, &callbacks), "host callbacks");
}

Instance::~Instance()
{
    // The callbacks go first, so deleting the process cannot report into an object that is being
    // torn down.
    module.get<PI_SetHostCallbacksProc>(kPI_SetHostCallbacks)(proc, nullptr);
    module.get<PI_DeleteProcessProc>(kPI_DeleteProcess)(proc);
}

// Static because the module calls it as a plain function; the context leads back to the instance.
// Events keep their order of arrival, and the last field records whether render was running.
void Instance::onAutomate(void* context, PI_Process, int32_t index, int32_t value)
{
    auto* self = static_cast<Instance*>(context);
    self->events.push_back({AutomationEvent::Set, index, value, self->rendering});
}

void Instance::onTouch(void* context, PI_Process, int32_t index)
{
    auto* self = static_cast<Instance*>(context);
    // A touch has no value, so 0 is stored in its place.
    self->events.push_back({AutomationEvent::Touch, index, 0, self->rendering});
}

void Instance::onRelease(void* context, PI_Process, int32_t index)
{
    auto* self = static_cast<Instance*>(context);
    self->events.push_back({AutomationEvent::Release, index, 0, self->rendering});
}

PI_ProcessInfo Instance::info() const
{
    PI_ProcessInfo out{};
    check(module.get<PI_GetProcessInfoProc>(kPI_GetProcessInfo)(proc, &out), "process information");
    return out;
}

int32_t Instance::controlCount() const
{
    return info().controlCount;
}

PI_ControlInfo Instance::control(int32_t index) const
{
    PI_ControlInfo out{};
    check(module.get<PI_GetControlInfoProc>(kPI_GetControlInfo)(proc, index, &out), "control information");
    return out;
}

// Returns a 1-based control index, or 0 for no match. Names are tried first, so a control actually
// named "3" wins over parameter number 3.
int32_t Instance::findControl(const std::string& name) const
{
    const int32_t count = controlCount();
    for (int32_t i = 1; i <= count; ++i)
        if (name == control(i).name)
            return i;
    // Parameter number (0-based) given as digits.
    if (!name.empty() && std::all_of(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; })
        && name.size() < 6) {
        // Parameter numbers count from 0 and controls from 1: "12" gives control 13 if there are
        // that many. The limit of five digits keeps stoi within range.
        const int32_t parameter = std::stoi(name);
        if (parameter + 1 <= count)
            return parameter + 1;
    }
    return 0;
}

int32_t Instance::value(int32_t index) const
{
    int32_t v = 0;
    check(module.get<PI_GetControlValueProc>(kPI_GetControlValue)(proc, index, &v), "control value");
    return v;
}

int32_t Instance::defaultValue(int32_t index) const
{
    int32_t v = 0;
    check(module.get<PI_GetControlDefaultValueProc>(kPI_GetControlDefaultValue)(proc, index, &v),
          "control default");
    return v;
}

// Takes the raw 32-bit control value; setFraction is the way in for a 0 to 1 position.
void Instance::setValue(int32_t index, int32_t v)
{
    check(module.get<PI_SetControlValueProc>(kPI_SetControlValue)(proc, index, v), "control change");
}

void Instance::setFraction(int32_t index, double fraction)
{
    setValue(index, fractionToValue(fraction));
}

std::string Instance::valueString(int32_t index, int32_t v, int32_t length) const
{
    // One byte longer than the length the plug-in is told, and zeroed, so a text that fills the
    // whole length still ends in a NUL.
    std::vector<char> text(static_cast<size_t>(std::max(length, 0)) + 1, '\0');
    check(module.get<PI_GetControlValueStringProc>(kPI_GetControlValueString)(proc, index, v, text.data(),
                                                                            length),
          "value text");
    return std::string(text.data());
}

int32_t Instance::displayToControl(int32_t index, double display) const
{
    int32_t v = 0;
    check(module.get<PI_ConvertDisplayToControlProc>(kPI_ConvertDisplayToControl)(proc, index, display, &v),
          "display to control");
    return v;
}

double Instance::controlToDisplay(int32_t index, int32_t v) const
{
    double d = 0;
    check(module.get<PI_ConvertControlToDisplayProc>(kPI_ConvertControlToDisplay)(proc, index, v, &d),
          "control to display");
    return d;
}

// Returns the result code instead of throwing. The answer is stored even on failure, and is 0 if
// the plug-in did not write one.
int32_t Instance::queryControlProperty(int32_t index, int32_t v, int32_t selector, int32_t* answer) const
{
    int32_t a = 0;
    const int32_t r =
        module.get<PI_QueryControlPropertyProc>(kPI_QueryControlProperty)(proc, index, v, selector, &a);
    if (answer)
        *answer = a;
    return r;
}

void Instance::setBypass(bool on)
{
    check(module.get<PI_SetBypassProc>(kPI_SetBypass)(proc, on ? 1 : 0), "bypass");
}

bool Instance::bypassed() const
{
    int32_t on = 0;
    check(module.get<PI_GetBypassProc>(kPI_GetBypass)(proc, &on), "bypass state");
    return on != 0;
}

void Instance::setProcessFlag(int32_t v)
{
    check(module.get<PI_SetProcessFlagProc>(kPI_SetProcessFlag)(proc, v), "process flag");
}

int32_t Instance::resetControlState()
{
    return module.get<PI_ResetControlStateProc>(kPI_ResetControlState)(proc);
}

int32_t Instance::typeQuery(int32_t argument) const
{
    // Starts at -1, so a plug-in that reports success without answering can be told from one that
    // answers 0.
    int32_t answer = -1;
    check(module.get<PI_ProcessTypeQueryProc>(kPI_ProcessTypeQuery)(proc, argument, &answer), "type query");
    return answer;
}

void Instance::setSideChain(bool enabled, int32_t connection)
{
    check(module.get<PI_SetSideChainProc>(kPI_SetSideChain)(proc, enabled ? 1 : 0, connection), "side chain");
}

// The rendering flag spans just the plug-in's call and is cleared before check can throw, so later
// events are not marked as coming from a render. The transport moves after a successful block; a
// failed or zero-frame one leaves the position alone.
void Instance::render(float** in, float** out, int32_t frames)
{
    rendering = true;
    const int32_t r = module.get<PI_RenderProc>(kPI_Render)(proc, in, out, frames);
    rendering = false;
    check(r, "render");
    if (frames > 0)
        Transport::advance(frames);
}

// Runs whole signals through render in blocks and returns outputs of the same length. With 1200
// frames and a block of 512 the calls are 512, 512 and 176 frames. The length is that of main[0],
// and the other channels must be at least as long. An empty main renders nothing.
std::vector<std::vector<float>> Instance::process(const std::vector<std::vector<float>>& main,
                                                  const std::vector<float>& sideChain, int32_t blockSize)
{
    const size_t length = main.empty() ? 0 : main[0].size();
    std::vector<std::vector<float>> result(static_cast<size_t>(outputs), std::vector<float>(length, 0.0f));
    // One buffer more than the main inputs: the last carries the side chain, which render finds
    // after them.
    std::vector<std::vector<float>> inBlock(static_cast<size_t>(inputs) + 1);
    std::vector<std::vector<float>> outBlock(static_cast<size_t>(outputs));
    const size_t block = static_cast<size_t>(std::max(blockSize, 1));
    for (auto& b : inBlock) b.assign(block, 0.0f);
    for (auto& b : outBlock) b.assign(block, 0.0f);
    std::vector<float*> in(inBlock.size());
    std::vector<float*> out(outBlock.size());
    for (size_t i = 0; i < in.size(); ++i) in[i] = inBlock[i].data();
    for (size_t i = 0; i < out.size(); ++i) out[i] = outBlock[i].data();

    for (size_t pos = 0; pos < length; pos += block) {
        const size_t n = std::min(block, length - pos);
        for (size_t c = 0; c < static_cast<size_t>(inputs); ++c) {
            // With fewer channels than inputs, the last one is repeated, so a mono signal feeds
            // both sides of a stereo plug-in.
            const std::vector<float>& src = main[std::min(c, main.size() - 1)];
            std::copy(src.begin() + static_cast<long>(pos), src.begin() + static_cast<long>(pos + n),
                      inBlock[c].begin());
        }
        auto& k = inBlock[static_cast<size_t>(inputs)];
        // The side chain must cover the whole block, else the block gets silence: with 1100
        // samples in the example above, the third block ends at 1200 and is silent throughout.
        if (sideChain.size() >= pos + n)
            std::copy(sideChain.begin() + static_cast<long>(pos), sideChain.begin() + static_cast<long>(pos + n),
                      k.begin());
        else
            std::fill(k.begin(), k.end(), 0.0f);
        // The buffers keep their full size in a short last block; n tells the plug-in how much is
        // valid, and just that much is copied out.
        render(in.data(), out.data(), static_cast<int32_t>(n));
        for (size_t c = 0; c < static_cast<size_t>(outputs); ++c)
            std::copy(outBlock[c].begin(), outBlock[c].begin() + static_cast<long>(n),
                      result[c].begin() + static_cast<long>(pos));
    }
    return result;
}

int32_t Instance::delaySamples()
{
    int32_t samples = 0;
    check(module.get<PI_GetDelaySamplesProc>(kPI_GetDelaySamples)(proc, &samples), "latency");
    return samples;
}

int32_t Instance::meterCount() const
{
    return info().meterCount;
}

PI_MeterInfo Instance::meter(int32_t index) const
{
    PI_MeterInfo out{};
    check(module.get<PI_GetMeterInfoProc>(kPI_GetMeterInfo)(proc, index, &out), "meter information");
    return out;
}

// Returns the whole capacity, not just the real meters: 2 meters give 10 entries. Entries the
// plug-in did not write keep their fill pattern, so callers read meterCount() of them.
std::vector<int32_t> Instance::meterValues(std::vector<uint8_t>* clips)
{
    // Room for more meters than there are, so a plug-in writing past its
    // count would show.
    const int32_t capacity = std::max(meterCount(), 0) + 8;
    std::vector<int32_t> values(static_cast<size_t>(capacity), 0x5A5A5A5A);
    std::vector<uint8_t> c(static_cast<size_t>(capacity), 0xA5);
    check(module.get<PI_GetMeterValuesProc>(kPI_GetMeterValues)(proc, values.data(), c.data(), capacity),
          "meter values");
    if (clips)
        *clips = c;
    return values;
}

int32_t Instance::sendMIDI(uint8_t status, uint8_t data1, uint8_t data2, int32_t timestamp, int32_t flag)
{
    PI_MIDIPacket packet{};
    packet.timestamp = timestamp;
    // The length is 3 for whatever status is sent, so a message with fewer data bytes carries its
    // unused ones along.
    packet.length = 3;
    packet.data[0] = status;
    packet.data[1] = data1;
    packet.data[2] = data2;
    int32_t answer = 0;
    check(module.get<PI_DeliverMIDIProc>(kPI_DeliverMIDI)(proc, flag, &packet, &answer), "MIDI");
    return answer;
}

int32_t Instance::midiNodeCount() const
{
    int32_t count = 0;
    check(module.get<PI_CountMIDINodesProc>(kPI_CountMIDINodes)(proc, &count), "MIDI node count");
    return count;
}

std::string Instance::midiNodeName(int32_t node, bool* active) const
{
    // Zeroed, so a plug-in that writes no name yields an empty string.
    char name[128] = {};
    int32_t on = 0;
    check(module.get<PI_GetMIDINodeInfoProc>(kPI_GetMIDINodeInfo)(proc, node, name, sizeof(name), &on),
          "MIDI node");
    if (active)
        *active = on != 0;
    return name;
}

// Keeps the plug-in's own order, which saveProject and restoreProject carry through.
std::vector<PI_ChunkInfo> Instance::chunkList() const
{
    int32_t count = 0;
    check(module.get<PI_CountChunksProc>(kPI_CountChunks)(proc, &count), "chunk count");
    std::vector<PI_ChunkInfo> out(static_cast<size_t>(std::max(count, 0)));
    for (int32_t i = 0; i < count; ++i)
        check(module.get<PI_GetChunkInfoProc>(kPI_GetChunkInfo)(proc, i, &out[static_cast<size_t>(i)]),
              "chunk information");
    return out;
}

// Asks for the size first and then fetches into a buffer of that size, so the plug-in's state
// should not change between the two calls.
std::vector<unsigned char> Instance::getChunk(OSType id)
{
    int32_t size = 0;
    check(module.get<PI_GetChunkSizeProc>(kPI_GetChunkSize)(proc, id, &size), "chunk size");
    std::vector<unsigned char> record(static_cast<size_t>(std::max(size, 0)));
    check(module.get<PI_GetChunkProc>(kPI_GetChunk)(proc, id, record.data(), size), "chunk");
    return record;
}

// Returns the plug-in's result rather than throwing, so that restoreProject can carry on past a
// chunk that is refused.
int32_t Instance::setChunk(OSType id, const std::vector<unsigned char>& record)
{
    return module.get<PI_SetChunkProc>(kPI_SetChunk)(proc, id, record.data(),
                                                     static_cast<int32_t>(record.size()));
}

// Stores the records with the type code, which tells what to instantiate before restoring them.
Project Instance::saveProject()
{
    Project project;
    project.typeID = type;
    for (const PI_ChunkInfo& c : chunkList())
        project.chunks.push_back({c.id, c.name, getChunk(c.id)});
    return project;
}

// Offers every chunk even after one fails, and returns the first failure: results 0, -3, -5 return
// -3, and a chunk after those is still set. An empty project returns 0.
int32_t Instance::restoreProject(const Project& project)
{
    int32_t first = 0;
    for (const SavedChunk& c : project.chunks) {
        const int32_t r = setChunk(c.id, c.record);
        if (r != 0 && first == 0)
            first = r;
    }
    return first;
}

// Two separate outcomes: the result code says whether the call worked, and made whether there is a
// view. The EditorWindow constructor needs both.
int32_t Instance::createView(bool* made)
{
    int32_t m = 0;
    const int32_t r = module.get<PI_CreateViewProc>(kPI_CreateView)(proc, &m);
    if (made)
        *made = m != 0;
    return r;
}

Rect Instance::viewRect() const
{
    Rect r{};
    check(module.get<PI_GetViewRectProc>(kPI_GetViewRect)(proc, &r), "view rectangle");
    return r;
}

// A null port detaches the view. The code is returned, not thrown, because EditorWindow::release
// calls this from a destructor.
int32_t Instance::setViewPort(PI_Port port)
{
    return module.get<PI_SetViewPortProc>(kPI_SetViewPort)(proc, port);
}

void Instance::drawView()
{
    check(module.get<PI_DrawViewProc>(kPI_DrawView)(proc, nullptr), "drawing the view");
}

// One round of the plug-in's idle. It moves no time itself; EditorWindow::idle advances the clock
// before calling it.
void Instance::idle()
{
    check(module.get<PI_IdleProc>(kPI_Idle)(proc), "idle");
}

} // namespace simhost
