// The routine table behind _PI_GetRoutineDescriptor: each entry takes the
// global lock, finds the group and the process, calls their virtual
// operations and turns every exception into a host result (a host error its
// code, memory -9006, anything else -7401).
#include "PlugInRoutines.h"

#include "CDAEError.h"
#include "CEffectProcessMIDI.h"
#include "CEffectProcessRTAS.h"
#include "CEffectType.h"
#include "CProcessGroup.h"
#include "PlugInEntry.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <new>
#include <vector>

namespace {

// Runs the body of a table entry and turns its outcome into a result code. Helpers such as
// process, control and required can therefore refuse bad input by throwing, and no exception
// reaches the host through the untyped routine pointers.
template <typename Body>
ComponentResult guarded(Body&& body)
{
    try {
        // Taken inside the try, so it is released before a handler runs and a failure to lock also
        // becomes a result. The lock is recursive: an entry called again on the same thread from a
        // host callback does not block itself.
        CPlugInLock lock;
        return body();
    } catch (const CDAEError& error) {
        return error.Code();
    } catch (const std::bad_alloc&) {
        return kErrOutOfMemory;
    } catch (...) {
        return kErrUnknownException;
    }
}

CProcessGroup& group()
{
    // The group is null before the module's open has made it and after the last close, so entries
    // called then answer kErrNotOpen.
    CProcessGroup* g = GetPlugInGroup();
    if (!g)
        throw CDAEError(kErrNotOpen);
    return *g;
}

// Handles are the processes' addresses; a handle counts only while the group
// lists it as live, so a stale or foreign handle is refused, not followed.
CEffectProcess& process(PI_Process handle)
{
    // The cast reads no memory; the address is merely compared with the group's list before it is
    // followed. Null is refused the same way.
    auto* p = reinterpret_cast<CEffectProcess*>(handle);
    if (!group().IsLiveProcess(p))
        throw CDAEError(kErrBadHandle);
    return *p;
}

PI_Process handleOf(CEffectProcess* p)
{
    return reinterpret_cast<PI_Process>(p);
}

// Turns a 1-based control index into a reference. Index 0 and indexes past the count give null
// from GetControl, which becomes kErrBadIndex.
CPluginControl& control(CEffectProcess& p, int32_t index)
{
    CPluginControl* c = p.GetControl(index);
    if (!c)
        throw CDAEError(kErrBadIndex);
    return *c;
}

// Checks an output pointer and hands back a reference to write through; null becomes
// kErrInvalidArgument by way of guarded.
template <typename T>
T& required(T* out)
{
    if (!out)
        throw CDAEError(kErrInvalidArgument);
    return *out;
}

// Copies text into a fixed buffer, cut to fit and terminated. The size must be at least 1, because
// size - 1 would wrap around for 0. With size 32 and a text of 40 characters, n is 31 and the
// terminator goes to out[31].
void copyText(char* out, size_t size, const char* text)
{
    const size_t n = text ? strnlen(text, size - 1) : 0;
    // memcpy needs a valid pointer even for zero bytes, hence the empty string in place of null.
    std::memcpy(out, text ? text : "", n);
    out[n] = 0;
}

// Sizes measured by kPI_GetChunkSize, per process and chunk ID, used by the
// kPI_GetChunk that follows. A new process starts without entries.
std::map<const void*, std::map<OSType, int32_t>>& measuredSizes()
{
    // Built on first use. Callers reach it from inside guarded, so the global lock protects it.
    static std::map<const void*, std::map<OSType, int32_t>> sizes;
    return sizes;
}

// --- group and types ---------------------------------------------------------------

ComponentResult getGroupInfo(PI_GroupInfo* out)
{
    return guarded([&]() -> ComponentResult {
        // Looked up before the output pointer is checked, so a closed module is reported as
        // kErrNotOpen even when out is null.
        CProcessGroup& g = group();
        PI_GroupInfo& info = required(out);
        // Clearing the whole record first leaves no old host bytes in fields or name tails that
        // are not written below.
        info = PI_GroupInfo{};
        copyText(info.manufacturerNames, sizeof(info.manufacturerNames), g.GetManufacturerNames());
        info.manufacturerID = g.GetManufacturerID();
        copyText(info.productNames, sizeof(info.productNames), g.GetProductNames());
        info.productNumber = g.GetProductNumber();
        info.typeCount = g.GetNumProcessTypes();
        return kNoErr;
    });
}

ComponentResult hasGestalt(int32_t code, int32_t* answer)
{
    return guarded([&]() -> ComponentResult {
        required(answer) = group().HasGestalt(code) ? 1 : 0;
        return kNoErr;
    });
}

ComponentResult countTypes(int32_t* count)
{
    return guarded([&]() -> ComponentResult {
        required(count) = group().GetNumProcessTypes();
        return kNoErr;
    });
}

ComponentResult getTypeInfo(int32_t index, PI_TypeInfo* out)
{
    return guarded([&]() -> ComponentResult {
        // The index is 0-based and counts offered types in the order they were added; types that
        // are merely kept cannot be reached from here.
        CEffectType* type = group().GetProcessType(index);
        if (!type)
            return kErrBadIndex;
        PI_TypeInfo& info = required(out);
        info = PI_TypeInfo{};
        info.typeID = type->GetTypeID();
        info.productID = type->GetProductID();
        info.kind = type->GetKind();
        copyText(info.names, sizeof(info.names), type->GetNames());
        type->GetChannelCodes(&info.channelCodes[0], &info.channelCodes[1], &info.channelCodes[2]);
        info.stemFormats[0] = type->GetInputStemFormat();
        info.stemFormats[1] = type->GetOutputStemFormat();
        for (int32_t k = 0; k < kNumNumericSettings; ++k)
            info.numericSettings[k] = type->GetNumericSetting(k);
        info.linkedToGroup = type->GetGroup() != nullptr ? 1 : 0;
        // propertyCount starts at 0 from the clearing above and doubles as the write position.
        // Codes beyond kPI_MaxTypeProperties are dropped without an error, so the count never
        // exceeds the array.
        for (int32_t code : type->GetTypeProperties())
            if (info.propertyCount < kPI_MaxTypeProperties)
                info.properties[info.propertyCount++] = code;
        return kNoErr;
    });
}

// --- processes ----------------------------------------------------------------------

ComponentResult createProcess(int32_t typeIndex, int32_t sampleRate, uint32_t hostReference, PI_Process* out)
{
    return guarded([&]() -> ComponentResult {
        CProcessGroup& g = group();
        CEffectType* type = g.GetProcessType(typeIndex);
        if (!type)
            return kErrBadIndex;
        // Checked before the factory runs, so a null result pointer is refused without a process
        // having been built.
        PI_Process& result = required(out);
        if (sampleRate <= 0)
            return kErrInvalidArgument;
        // The factory frees what it half built when it throws; the throw
        // becomes this entry's result.
        std::unique_ptr<CProcess> made(type->CreateProcess());
        if (!made)
            return kErrOutOfMemory;
        // The factory answers a plain CProcess, while the table works with CEffectProcess. If the
        // object is not one, the unique_ptr deletes it on return.
        auto* p = dynamic_cast<CEffectProcess*>(made.get());
        if (!p)
            return kErrUnsupported;
        // Type, sample rate, host reference and handle are set before InitEffect, so the plug-in's
        // own set-up runs with them in place. Callbacks start as null, so automation goes nowhere
        // until the host calls setHostCallbacks.
        p->SetUpProcess(type, sampleRate, hostReference);
        p->SetHostCallbacks(nullptr, handleOf(p));
        // A new process can get the address of a deleted one; without this it could inherit that
        // one's measured chunk sizes.
        measuredSizes().erase(p);
        // The process is still owned by made here, so an exception from InitEffect deletes it. It
        // is not yet listed as live either, so its handle would be refused if used during this
        // call.
        p->InitEffect();
        // Ownership moves from the unique_ptr to the group; keeping both owners would delete the
        // process twice.
        made.release();
        g.AdoptProcess(p);
        result = handleOf(p);
        return kNoErr;
    });
}

ComponentResult deleteProcess(PI_Process handle)
{
    return guarded([&]() -> ComponentResult {
        CEffectProcess& p = process(handle);
        // The map is keyed by address, so its entry goes before the address becomes free for
        // reuse.
        measuredSizes().erase(&p);
        group().DeleteProcess(&p);
        return kNoErr;
    });
}

ComponentResult getProcessInfo(PI_Process handle, PI_ProcessInfo* out)
{
    return guarded([&]() -> ComponentResult {
        CEffectProcess& p = process(handle);
        PI_ProcessInfo& info = required(out);
        info = PI_ProcessInfo{};
        // A process without a type reports type ID 0.
        info.typeID = p.GetEffectType() ? p.GetEffectType()->GetTypeID() : 0;
        info.sampleRate = p.GetSampleRate();
        info.inputChannels = p.GetNumInputs();
        info.outputChannels = p.GetNumOutputs();
        info.hostReference = p.HostReference();
        info.controlCount = p.GetNumControls();
        info.masterBypassControl = p.GetMasterBypassControl();
        info.meterCount = p.GetNumMeters();
        // MIDI is an optional ability found by the object's real class; a process without it
        // reports 0 nodes, not an error.
        auto* midi = dynamic_cast<CEffectProcessMIDI*>(&p);
        info.midiNodeCount = midi ? midi->GetNumMIDINodes() : 0;
        info.chunkCount = p.GetNumChunks();
        info.processFlag = p.GetProcessFlag();
        return kNoErr;
    });
}

ComponentResult setHostCallbacks(PI_Process handle, const PI_HostCallbacks* callbacks)
{
    return guarded([&]() -> ComponentResult {
        // The handle is passed along because the callbacks identify the process to the host by it.
        // Null callbacks are allowed and switch reporting off.
        process(handle).SetHostCallbacks(callbacks, handle);
        return kNoErr;
    });
}

ComponentResult processTypeQuery(PI_Process handle, int32_t argument, int32_t* answer)
{
    return guarded([&]() -> ComponentResult {
        CEffectProcess& p = process(handle);
        required(answer) = p.ProcessQuery(argument);
        return kNoErr;
    });
}

// --- controls --------------------------------------------------------------------------

ComponentResult getControlInfo(PI_Process handle, int32_t index, PI_ControlInfo* out)
{
    return guarded([&]() -> ComponentResult {
        // Handle, index and output pointer are checked in this order, and the first one that fails
        // decides the result.
        CEffectProcess& p = process(handle);
        CPluginControl& c = control(p, index);
        PI_ControlInfo& info = required(out);
        info = PI_ControlInfo{};
        info.id = c.GetID();
        copyText(info.name, sizeof(info.name), c.GetName());
        info.steps = c.GetNumberOfSteps();
        // The two casts fill separate groups of fields. A discrete control leaves the display
        // range at 0 unless it is also continuous, and a continuous one leaves discrete at 0
        // unless it is also discrete.
        if (auto* discrete = dynamic_cast<CPluginControl_Discrete*>(&c)) {
            info.discrete = 1;
            info.minimum = discrete->GetMinimum();
            info.maximum = discrete->GetMaximum();
        }
        if (auto* continuous = dynamic_cast<CPluginControl_Continuous*>(&c)) {
            info.displayMinimum = continuous->GetDisplayMinimum();
            info.displayMaximum = continuous->GetDisplayMaximum();
        }
        info.defaultValue = c.GetDefaultValue();
        info.value = c.GetValue();
        info.inCompleteChunk = p.IsControlInCompleteChunk(c.GetID()) ? 1 : 0;
        return kNoErr;
    });
}

ComponentResult getControlValue(PI_Process handle, int32_t index, int32_t* value)
{
    return guarded([&]() -> ComponentResult {
        CEffectProcess& p = process(handle);
        // Checked here because the process's method is virtual and gets the raw pointer; an
        // override can then count on it not being null.
        required(value);
        return p.GetControlValue(index, value);
    });
}

ComponentResult setControlValue(PI_Process handle, int32_t index, int32_t value)
{
    // Uses the host-side setter, which calls ControlValueChanged. SetControlValue would instead
    // report the host's own change back to it as automation.
    return guarded([&]() -> ComponentResult { return process(handle).SetControlValueFromHost(index, value); });
}

ComponentResult getControlDefaultValue(PI_Process handle, int32_t index, int32_t* value)
{
    return guarded([&]() -> ComponentResult {
        CEffectProcess& p = process(handle);
        required(value);
        return p.GetControlDefaultValue(index, value);
    });
}

ComponentResult getControlValueString(PI_Process handle, int32_t index, int32_t value, char* text, int32_t length)
{
    return guarded([&]() -> ComponentResult {
        CEffectProcess& p = process(handle);
        CPluginControl& c = control(p, index);
        // The length leaves out the terminator, which is written to text[length], so the buffer
        // needs length + 1 bytes. A length of 0 is accepted and gives an empty string.
        if (!text || length < 0)
            return kErrInvalidArgument;
        // Leaves an empty string if the control writes nothing; the terminator after the call ends
        // a text that fills the whole length.
        text[0] = 0;
        c.GetValueString(text, length, value);
        text[length] = 0;
        return kNoErr;
    });
}

ComponentResult convertDisplayToControl(PI_Process handle, int32_t index, double display, int32_t* value)
{
    return guarded([&]() -> ComponentResult {
        CEffectProcess& p = process(handle);
        CPluginControl& c = control(p, index);
        // The control does the conversion; nothing is stored by this entry, so the host needs a
        // separate set call to apply the value.
        required(value) = c.ConvertDisplayToControl(display);
        return kNoErr;
    });
}

ComponentResult convertControlToDisplay(PI_Process handle, int32_t index, int32_t value, double* display)
{
    return guarded([&]() -> ComponentResult {
        CEffectProcess& p = process(handle);
        CPluginControl& c = control(p, index);
        required(display) = c.ConvertControlToDisplay(value);
        return kNoErr;
    });
}

ComponentResult queryControlProperty(PI_Process handle, int32_t index, int32_t value, int32_t selector,
                                     int32_t* answer)
{
    return guarded([&]() -> ComponentResult { return process(handle).QueryControlProperty(index, value, selector, answer); });
}

ComponentResult setBypass(PI_Process handle, int32_t on)
{
    return guarded([&]() -> ComponentResult {
        CEffectProcess& p = process(handle);
        // Index 0 means no master bypass control. Controls are numbered from 1, so the validity
        // check covers that case as well as an index past the count.
        const int32_t master = p.GetMasterBypassControl();
        if (p.IsValidControlIndex(master))
            return p.SetControlValueFromHost(master, on ? INT32_MAX : INT32_MIN);
        // Without a bypass control there is no value to store and ControlValueChanged is not
        // called; just the state changes.
        p.SetBypassed(on != 0);
        return kNoErr;
    });
}

ComponentResult getBypass(PI_Process handle, int32_t* on)
{
    return guarded([&]() -> ComponentResult {
        CEffectProcess& p = process(handle);
        // Reads the bypass state and not the control, so it answers correctly for processes
        // without a master bypass control too.
        required(on) = p.IsBypassed() ? 1 : 0;
        return kNoErr;
    });
}

ComponentResult resetControlState(PI_Process handle)
{
    return guarded([&]() -> ComponentResult { return process(handle).ResetControlState(); });
}

ComponentResult setProcessFlag(PI_Process handle, int32_t value)
{
    return guarded([&]() -> ComponentResult { return process(handle).SetProcessFlag(value); });
}

// --- render, latency, meters ------------------------------------------------------------

CEffectProcessRTAS& realTime(CEffectProcess& p)
{
    // Rendering and side chain belong to the real-time class; a process of another class ends in
    // kErrUnsupported.
    auto* rt = dynamic_cast<CEffectProcessRTAS*>(&p);
    if (!rt)
        throw CDAEError(kErrUnsupported);
    return *rt;
}

ComponentResult setSideChain(PI_Process handle, int32_t enabled, int32_t connection)
{
    return guarded([&]() -> ComponentResult {
        // The flag is narrowed to its low 8 bits, so hosts should pass 0 or 1: a value of 256
        // would arrive as 0.
        realTime(process(handle)).SetSideChain(static_cast<uint8_t>(enabled), connection);
        return kNoErr;
    });
}

ComponentResult render(PI_Process handle, float** inputs, float** outputs, int32_t frames)
{
    return guarded([&]() -> ComponentResult {
        CEffectProcess& p = process(handle);
        CEffectProcessRTAS& rt = realTime(p);
        // Zero frames are accepted and still reach the plug-in.
        if (!inputs || !outputs || frames < 0)
            return kErrInvalidArgument;
        // Every buffer the plug-in will read or write must be there.
        int32_t needed = p.GetNumInputs();
        // A connected side chain arrives as one more input pointer after the main ones. With 2
        // inputs and the side chain enabled and connected, needed is 3 and inputs[0] to inputs[2]
        // must be set; without it, inputs[2] is not looked at.
        if (rt.IsSideChainEnabled() && rt.GetSideChainConnection() != kSideChainUnconnected)
            ++needed;
        for (int32_t c = 0; c < needed; ++c)
            if (!inputs[c])
                return kErrInvalidArgument;
        for (int32_t c = 0; c < p.GetNumOutputs(); ++c)
            if (!outputs[c])
                return kErrInvalidArgument;
        // Runs with the global lock held, so other threads' table calls wait until the block is
        // done. Automation sent from here can still call back into the table on this thread.
        rt.RenderAudio(inputs, outputs, frames);
        return kNoErr;
    });
}

ComponentResult getDelaySamples(PI_Process handle, int32_t* samples)
{
    return guarded([&]() -> ComponentResult {
        CEffectProcess& p = process(handle);
        int32_t value = 0;
        const ComponentResult r = p.GetDelaySamples(&value);
        // The output pointer is checked on success alone; when the plug-in refuses, its own result
        // goes back and the host's variable stays as it was.
        if (r == kNoErr)
            required(samples) = value;
        return r;
    });
}

ComponentResult getMeterInfo(PI_Process handle, int32_t index, PI_MeterInfo* out)
{
    return guarded([&]() -> ComponentResult {
        const hostMeter* meter = process(handle).GetMeter(index);
        if (!meter)
            return kErrBadIndex;
        PI_MeterInfo& info = required(out);
        info = PI_MeterInfo{};
        copyText(info.name, sizeof(info.name), meter->name);
        info.kind = meter->kind;
        info.flag = meter->flag;
        return kNoErr;
    });
}

ComponentResult getMeterValues(PI_Process handle, int32_t* values, uint8_t* clips, int32_t capacity)
{
    return guarded([&]() -> ComponentResult {
        CEffectProcess& p = process(handle);
        const int32_t count = p.GetNumMeters();
        if (!values || !clips)
            return kErrInvalidArgument;
        // The host learns the count from getProcessInfo. A capacity that is too small is refused
        // outright, not filled in part.
        if (capacity < count)
            return kErrBufferTooSmall;
        // The plug-in writes into room of the library's own (it may write one
        // entry per channel and kind); the host gets one per meter.
        int32_t localValues[64] = {};
        uint8_t localClips[64] = {};
        // Refused before the plug-in is called, because the copy below reads count entries from
        // arrays of 64.
        if (count > 64)
            return kErrUnsupported;
        const ComponentResult r = p.GetMeterValues(localValues, localClips);
        // Values go to the host after success, so a failed call leaves both of its arrays
        // untouched.
        if (r != kNoErr)
            return r;
        std::copy(localValues, localValues + count, values);
        std::copy(localClips, localClips + count, clips);
        return kNoErr;
    });
}

ComponentResult getClipIndicator(PI_Process handle, int32_t* clipped)
{
    return guarded([&]() -> ComponentResult {
        CEffectProcess& p = process(handle);
        // Reading does not clear the indicator; it stays set until the process calls
        // SetClipIndicator with false.
        required(clipped) = p.GetClipIndicator() ? 1 : 0;
        return kNoErr;
    });
}

// --- chunks ---------------------------------------------------------------------------------

ComponentResult countChunks(PI_Process handle, int32_t* count)
{
    return guarded([&]() -> ComponentResult {
        CEffectProcess& p = process(handle);
        required(count) = p.GetNumChunks();
        return kNoErr;
    });
}

ComponentResult getChunkInfo(PI_Process handle, int32_t index, PI_ChunkInfo* out)
{
    return guarded([&]() -> ComponentResult {
        CEffectProcess& p = process(handle);
        OSType id = 0;
        const char* name = nullptr;
        // The entry lookup doubles as the range check; id and name are used after it has
        // succeeded.
        if (!p.GetChunkEntry(index, &id, &name))
            return kErrBadIndex;
        PI_ChunkInfo& info = required(out);
        info = PI_ChunkInfo{};
        info.id = id;
        copyText(info.name, sizeof(info.name), name);
        return kNoErr;
    });
}

// Asks the plug-in for a chunk's record size and checks it, for both the size query and a fetch
// without one. Failures are thrown, so callers get a usable size or do not continue.
int32_t measure(CEffectProcess& p, OSType id)
{
    int32_t size = 0;
    // A result other than 0 is thrown with its code, and guarded hands the same code to the host.
    if (const ComponentResult r = p.GetChunkSize(id, &size))
        throw CDAEError(r);
    // Size starts at 0, so a plug-in that answers success without setting it ends here too.
    if (size < kPlugInChunkHeaderSize)
        throw CDAEError(kErrBadChunk);
    return size;
}

// Finds a chunk's name by searching the process's chunk entries. The first match wins, and an
// unlisted ID gives an empty name, not an error.
const char* chunkName(const CEffectProcess& p, OSType id)
{
    for (int32_t k = 0; k < p.GetNumChunks(); ++k) {
        OSType entry = 0;
        const char* name = "";
        if (p.GetChunkEntry(k, &entry, &name) && entry == id)
            return name;
    }
    return "";
}

// The library's header bytes 4..55 of a record about to go to the plug-in.
void fillHeader(SFicPlugInChunk* record, const CEffectProcess& p, OSType id, int32_t recordSize)
{
    // fSize is left out on purpose: it is the caller's starting value and later the plug-in's
    // answer, so this can run again without losing it.
    record->fVersion = 1;
    const CProcessGroup* g = GetPlugInGroup();
    // A missing group or type gives zero IDs.
    record->fManufacturerID = g ? g->GetManufacturerID() : 0;
    const CEffectType* type = p.GetEffectType();
    record->fProductID = type ? type->GetProductID() : 0;
    record->fTypeID = type ? type->GetTypeID() : 0;
    record->fChunkID = id;
    record->fRecordSize = recordSize;
    copyText(record->fName, sizeof(record->fName), chunkName(p, id));
}

ComponentResult getChunkSize(PI_Process handle, OSType id, int32_t* size)
{
    return guarded([&]() -> ComponentResult {
        CEffectProcess& p = process(handle);
        int32_t& out = required(size);
        const int32_t measured = measure(p, id);
        // Remembered so that the fetch uses the size the host allocated for, even if the plug-in's
        // state grows in between. Told 500 bytes, the host gets a record of 500, not 600. A new
        // query replaces the old size.
        measuredSizes()[&p][id] = measured;
        out = measured;
        return kNoErr;
    });
}

ComponentResult getChunk(PI_Process handle, OSType id, void* hostRecord, int32_t capacity)
{
    return guarded([&]() -> ComponentResult {
        CEffectProcess& p = process(handle);
        if (!hostRecord)
            return kErrInvalidArgument;
        // The record is exactly as large as the size the host was told; a
        // fetch without a size query measures first.
        auto& sizes = measuredSizes()[&p];
        auto found = sizes.find(id);
        // A size measured here is used for this call and not remembered.
        const int32_t size = found != sizes.end() ? found->second : measure(p, id);
        if (capacity < size)
            return kErrBufferTooSmall;
        // Zero-filled, so bytes the plug-in leaves alone reach the host as zeros and not as
        // leftover memory. Working on a copy also leaves the host's buffer untouched if the
        // plug-in fails.
        std::vector<unsigned char> memory(static_cast<size_t>(size), 0);
        auto* record = reinterpret_cast<SFicPlugInChunk*>(memory.data());
        // Starts as the full record; the plug-in may lower it to the length it really used.
        record->fSize = size;
        fillHeader(record, p, id, size);
        const ComponentResult r = p.GetChunk(id, record);
        if (r != kNoErr)
            return r;
        // With a record of 500 bytes, an answer of 300 is accepted if it covers the header, and
        // 501 is refused.
        if (record->fSize < kPlugInChunkHeaderSize || record->fSize > size)
            return kErrBadChunk;
        // Filled again because the plug-in had the whole record to write to and may have changed
        // these fields. The length it set in fSize is kept.
        fillHeader(record, p, id, size);
        // Copies the whole measured size, which can be more than fSize; capacity was checked
        // against this same size.
        std::memcpy(hostRecord, memory.data(), memory.size());
        // Used up by a successful fetch, so the next one measures afresh. Earlier returns keep it:
        // after kErrBufferTooSmall the host can retry with more room for the same size.
        sizes.erase(id);
        return kNoErr;
    });
}

ComponentResult setChunk(PI_Process handle, OSType id, const void* hostRecord, int32_t size)
{
    return guarded([&]() -> ComponentResult {
        CEffectProcess& p = process(handle);
        if (!hostRecord)
            return kErrInvalidArgument;
        // Must come before the record's fields are read, since a shorter buffer would not hold the
        // header.
        if (size < kPlugInChunkHeaderSize)
            return kErrBadChunk;
        // A copy the plug-in may read whole; its sizes come from a saved
        // project and are checked against what is really there.
        std::vector<unsigned char> memory(static_cast<const unsigned char*>(hostRecord),
                                          static_cast<const unsigned char*>(hostRecord) + size);
        auto* record = reinterpret_cast<SFicPlugInChunk*>(memory.data());
        // fSize may be smaller than the buffer but not larger. With 500 bytes passed in, a record
        // claiming 600 is refused before the plug-in could read past the copy.
        if (record->fSize < kPlugInChunkHeaderSize || record->fSize > size)
            return kErrBadChunk;
        // Replaces the saved value with the number of bytes really present, which is what SetChunk
        // may rely on. The change is made in the copy; the host's record stays as it was.
        record->fRecordSize = size;
        return p.SetChunk(id, record);
    });
}

// --- MIDI ------------------------------------------------------------------------------------------

ComponentResult countMIDINodes(PI_Process handle, int32_t* count)
{
    return guarded([&]() -> ComponentResult {
        // The handle is checked before the cast, so a bad handle is still an error while a process
        // without MIDI answers 0.
        auto* midi = dynamic_cast<CEffectProcessMIDI*>(&process(handle));
        required(count) = midi ? midi->GetNumMIDINodes() : 0;
        return kNoErr;
    });
}

ComponentResult getMIDINodeInfo(PI_Process handle, int32_t index, char* name, int32_t size, int32_t* active)
{
    return guarded([&]() -> ComponentResult {
        auto* midi = dynamic_cast<CEffectProcessMIDI*>(&process(handle));
        // A process without MIDI has no nodes, so every index is a bad one here; this agrees with
        // countMIDINodes answering 0.
        CEffectMIDIDirectDeliveryNode* node = midi ? midi->GetMIDINode(index) : nullptr;
        if (!node)
            return kErrBadIndex;
        // Both outputs are optional. The size must be positive because copyText needs room for at
        // least the terminator.
        if (name && size > 0)
            copyText(name, static_cast<size_t>(size), node->GetName());
        if (active)
            *active = node->IsActive() ? 1 : 0;
        return kNoErr;
    });
}

ComponentResult deliverMIDI(PI_Process handle, int32_t flag, const PI_MIDIPacket* packet, int32_t* answer)
{
    return guarded([&]() -> ComponentResult {
        auto* midi = dynamic_cast<CEffectProcessMIDI*>(&process(handle));
        // Unlike the node queries, delivery to a process without MIDI is an error, as the packet
        // would have nowhere to go.
        if (!midi)
            return kErrUnsupported;
        if (!packet)
            return kErrInvalidArgument;
        return midi->DeliverDirectMIDI(flag, packet, answer);
    });
}

// --- views ----------------------------------------------------------------------------------------------

ComponentResult createView(PI_Process handle, int32_t* made)
{
    return guarded([&]() -> ComponentResult {
        CEffectProcess& p = process(handle);
        CPlugInView* view = p.CreateView();
        // The process takes ownership and deletes the view it had before. When CreateView makes
        // none, the old view stays and made answers 0 with a success result.
        if (view)
            p.SetProcessView(view);
        if (made)
            *made = view ? 1 : 0;
        return kNoErr;
    });
}

ComponentResult getViewRect(PI_Process handle, Rect* out)
{
    return guarded([&]() -> ComponentResult {
        CEffectProcess& p = process(handle);
        // Starts empty, and reaches the host just when the plug-in succeeds.
        Rect r = {0, 0, 0, 0};
        const ComponentResult result = p.GetViewRect(&r);
        if (result == kNoErr)
            required(out) = r;
        return result;
    });
}

ComponentResult setViewPort(PI_Process handle, PI_Port port)
{
    // Null is a valid port and means detach, so it is passed on and not refused.
    return guarded([&]() -> ComponentResult { return process(handle).SetViewPort(port); });
}

ComponentResult drawView(PI_Process handle, const Rect* area)
{
    return guarded([&]() -> ComponentResult {
        // The process's current view comes from an earlier createView; without one, drawing
        // answers kErrUnsupported.
        CPlugInView* view = process(handle).GetProcessView();
        if (!view)
            return kErrUnsupported;
        // A null area means the whole view. DrawRect gets a pointer to a local copy, so the host's
        // rectangle stays unchanged.
        Rect r = area ? *area : view->GetRect();
        view->DrawRect(&r);
        return kNoErr;
    });
}

ComponentResult idle(PI_Process handle)
{
    return guarded([&]() -> ComponentResult {
        process(handle).Idle();
        return kNoErr;
    });
}

ComponentResult getViewState(PI_Process handle, PI_ViewState* out)
{
    return guarded([&]() -> ComponentResult {
        CEffectProcess& p = process(handle);
        PI_ViewState& state = required(out);
        state = PI_ViewState{};
        // Filled before the view is looked at, because a port can be set while there is no view.
        state.port = p.GetViewPort();
        CPlugInView* view = p.GetProcessView();
        // Having no view is a valid state: the call succeeds with hasView at 0 and the view fields
        // cleared.
        if (!view)
            return kNoErr;
        state.hasView = 1;
        state.viewRect = view->GetRect();
        state.viewVisible = view->IsVisible() ? 1 : 0;
        // Subviews are reported for container views alone, and the details describe the first one.
        // An empty container gives a count of 0 and cleared details.
        if (auto* container = dynamic_cast<CNoResourceView*>(view)) {
            state.subviewCount = container->GetNumSubviews();
            if (CPlugInView* first = container->GetSubview(0)) {
                state.subviewRect = first->GetRect();
                state.subviewVisible = first->IsVisible() ? 1 : 0;
                state.subviewID = first->GetViewID();
            }
        }
        return kNoErr;
    });
}

ComponentResult highlightControl(PI_Process handle, int32_t index, int32_t on, int32_t colour)
{
    return guarded([&]() -> ComponentResult {
        // The table carries 32-bit arguments while the process takes 16-bit ones, so values must
        // fit into 16 bits to arrive unchanged.
        return process(handle).HighlightControl(index, static_cast<int16_t>(on), static_cast<int16_t>(colour));
    });
}

ComponentResult getControlIndexAtPoint(PI_Process handle, int32_t packedPoint, int32_t* index)
{
    return guarded([&]() -> ComponentResult {
        CEffectProcess& p = process(handle);
        int32_t found = 0;
        // The packed point goes on undivided: x = 10, y = 20 arrives as 10 * 65536 + 20 = 655380.
        // A found index of 0 with success means no control is there.
        const ComponentResult r = p.GetControlIndexAtPoint(packedPoint, &found);
        if (r == kNoErr)
            required(index) = found;
        return r;
    });
}

// --- the table -------------------------------------------------------------------------------------------

template <typename F>
void* entry(F* function)
{
    // The cast drops the signature, so the compiler cannot check the caller: it must cast back to
    // the exact parameter list of the selector it asked for.
    return reinterpret_cast<void*>(function);
}

// Maps selector numbers to entries. Slots start as null, so a selector without an assignment below
// is answered as null. A new entry needs a selector below kPI_SelectorCount and a line here.
struct RoutineTable {
    void* routines[kPI_SelectorCount] = {};
    RoutineTable()
    {
        routines[kPI_GetGroupInfo] = entry(getGroupInfo);
        routines[kPI_HasGestalt] = entry(hasGestalt);
        routines[kPI_CountTypes] = entry(countTypes);
        routines[kPI_GetTypeInfo] = entry(getTypeInfo);
        routines[kPI_CreateProcess] = entry(createProcess);
        routines[kPI_DeleteProcess] = entry(deleteProcess);
        routines[kPI_GetProcessInfo] = entry(getProcessInfo);
        routines[kPI_SetHostCallbacks] = entry(setHostCallbacks);
        routines[kPI_ProcessTypeQuery] = entry(processTypeQuery);
        routines[kPI_GetControlInfo] = entry(getControlInfo);
        routines[kPI_GetControlValue] = entry(getControlValue);
        routines[kPI_SetControlValue] = entry(setControlValue);
        routines[kPI_GetControlDefaultValue] = entry(getControlDefaultValue);
        routines[kPI_GetControlValueString] = entry(getControlValueString);
        routines[kPI_ConvertDisplayToControl] = entry(convertDisplayToControl);
        routines[kPI_ConvertControlToDisplay] = entry(convertControlToDisplay);
        routines[kPI_QueryControlProperty] = entry(queryControlProperty);
        routines[kPI_SetBypass] = entry(setBypass);
        routines[kPI_GetBypass] = entry(getBypass);
        routines[kPI_ResetControlState] = entry(resetControlState);
        routines[kPI_SetProcessFlag] = entry(setProcessFlag);
        routines[kPI_SetSideChain] = entry(setSideChain);
        routines[kPI_Render] = entry(render);
        routines[kPI_GetDelaySamples] = entry(getDelaySamples);
        routines[kPI_GetMeterInfo] = entry(getMeterInfo);
        routines[kPI_GetMeterValues] = entry(getMeterValues);
        routines[kPI_GetClipIndicator] = entry(getClipIndicator);
        routines[kPI_CountChunks] = entry(countChunks);
        routines[kPI_GetChunkInfo] = entry(getChunkInfo);
        routines[kPI_GetChunkSize] = entry(getChunkSize);
        routines[kPI_GetChunk] = entry(getChunk);
        routines[kPI_SetChunk] = entry(setChunk);
        routines[kPI_CountMIDINodes] = entry(countMIDINodes);
        routines[kPI_GetMIDINodeInfo] = entry(getMIDINodeInfo);
        routines[kPI_DeliverMIDI] = entry(deliverMIDI);
        routines[kPI_CreateView] = entry(createView);
        routines[kPI_GetViewRect] = entry(getViewRect);
        routines[kPI_SetViewPort] = entry(setViewPort);
        routines[kPI_DrawView] = entry(drawView);
        routines[kPI_Idle] = entry(idle);
        routines[kPI_GetViewState] = entry(getViewState);
        routines[kPI_HighlightControl] = entry(highlightControl);
        routines[kPI_GetControlIndexAtPoint] = entry(getControlIndexAtPoint);
    }
};

} // namespace

extern "C" void* _PI_GetRoutineDescriptor(int32_t selector)
{
    // Built once on the first call, and C++ makes that initialisation thread-safe, so no lock is
    // taken. The table does not depend on the group: pointers can be fetched before the module is
    // open, and the entries then answer kErrNotOpen.
    static const RoutineTable table;
    // Both ends are checked because the selector comes from the host as a signed number and
    // indexes the array directly.
    if (selector < 0 || selector >= kPI_SelectorCount)
        return nullptr;
    return table.routines[selector];
}
