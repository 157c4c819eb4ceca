#include "host_adapter/TemplateProcess.h"

#include "effect/Plug.h" // createEffectInstance
#include "framework/PlugBase.h"
#include "host_adapter/HostValues.h"
#include "host_adapter/HostCallback.h"
#include "host_adapter/PBControl.h"
#include "host_adapter/TemplateCustomUI.h"
#include "host_adapter/TemplateNoUIView.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

namespace {

constexpr int32_t kMasterBypassControl = 1;
constexpr int32_t kMaxDelaySamples = 4095;
constexpr int32_t kQuerySelectorTwoState = 1;

} // namespace

// ---------------------------------------------------------------------------
// Construction and destruction

CTemplateNoUIProcess::CTemplateNoUIProcess()
{
    moduleInstance = PlugInModuleInstance();

    effect = createEffectInstance(adapterHostCallback);
    plug = dynamic_cast<PlugBase*>(effect);
    if (!effect || !plug) {
        // Without its effect the process can do nothing; the factory frees
        // the half-built process and the library reports the error.
        delete effect;
        effect = nullptr;
        plug = nullptr;
        throw CDAEError(kErrOutOfMemory);
    }
    AEffect* record = effect->getAeffect();
    record->user = static_cast<ITemplateProcess*>(this);
    if (record->flags & effFlagsProgramChunks)
        AddCustomChunk("Plugin Chunk", static_cast<OSType>(record->uniqueID));
}

CTemplateNoUIProcess::~CTemplateNoUIProcess()
{
    // The MIDI node goes first: no packet may reach the effect once its
    // deletion has begun.
    if (midiNode) {
        midiNode->Deactivate();
        delete midiNode;
        midiNode = nullptr;
    }
    delete transport;
    transport = nullptr;
    // The custom UI closes the editor before the effect (its owner) goes.
    delete customUI;
    customUI = nullptr;
    if (effect) {
        effect->getAeffect()->user = nullptr;
        delete effect;
    }
    effect = nullptr;
    plug = nullptr;
    hostView = nullptr;
}

// ---------------------------------------------------------------------------
// Set-up

void CTemplateNoUIProcess::InitEffect()
{
    AEffect* record = effect->getAeffect();
    for (int32_t j = 0; j < record->numParams; ++j) {
        char name[256] = {};
        effect->dispatcher(effGetParamName, j, 0, name, 0.0f);
        name[sizeof(name) - 1] = 0;
        CPluginControl* control;
        if (plug->getParameterSteps(j) != 0)
            control = new CPBControlDiscrete(j, plug, name);
        else
            control = new CPBControl(j, plug, name);
        AddControl(control);
    }

    SetMasterBypassControl(kMasterBypassControl);
    if (auto* discrete = dynamic_cast<CPluginControl_Discrete*>(GetControl(kMasterBypassControl)))
        if (discrete->GetID() != 0)
            ExcludeControlFromCompleteChunk(discrete->GetID());

    for (int i = 0; i < 2; ++i) {
        char name[32];
        std::snprintf(name, sizeof(name), "Meter %d\n", i + 1);
        if (plug->getMeterLevel(i) != -1.0f)
            AddMeter(hostMeter(name, 1, 0));
    }
    for (int i = 0; i < 2; ++i) {
        char name[32];
        std::snprintf(name, sizeof(name), "GR %d\n", i + 1);
        if (plug->getGainReduction(i) != -1.0f)
            AddMeter(hostMeter(name, 2, 1));
    }

    if (ConnectTransport() == 0) {
        char typeName[64] = {};
        GetEffectTypeName(typeName, 63);
        midiNode = new CEffectMIDIDirectDeliveryNode(GetMIDIPart(), typeName, this, deliverDirectMIDI);
        midiNode->Activate();
    }
    transport = new TransportHolder{GetTransportRecord()};

    // The host library's rate is any 32-bit integer; the effect gets it
    // limited into the range it is built for (a rate of 0 or below leaves the
    // effect at the rate it was made with).
    effect->setSampleRate(limitedSampleRate(GetSampleRate(), effect->getSampleRate()));
    effect->resume();
}

// ---------------------------------------------------------------------------
// ITemplateProcess

int32_t CTemplateNoUIProcess::SetControlValue(int32_t index, int32_t value)
{
    return CProcess::SetControlValue(index, value);
}

int32_t CTemplateNoUIProcess::GetControlValue(int32_t index, int32_t* value)
{
    return CProcess::GetControlValue(index, value);
}

int32_t CTemplateNoUIProcess::GetControlDefaultValue(int32_t index, int32_t* value)
{
    return CProcess::GetControlDefaultValue(index, value);
}

void CTemplateNoUIProcess::SetCustomUI(ITemplateCustomUI* ui)
{
    customUI = ui;
}

int32_t CTemplateNoUIProcess::TouchControl(int32_t index)
{
    return CProcess::TouchControl(index);
}

int32_t CTemplateNoUIProcess::ReleaseControl(int32_t index)
{
    return CProcess::ReleaseControl(index);
}

void CTemplateNoUIProcess::Idle(bool)
{
    CProcess::DoIdle();
}

void* CTemplateNoUIProcess::GetModuleInstance()
{
    return moduleInstance;
}

void* CTemplateNoUIProcess::UsePlugInResourceFile()
{
    return CProcess::UsePlugInResourceFile();
}

void CTemplateNoUIProcess::RestoreResourceFile(void* previous)
{
    CProcess::RestoreResourceFile(previous);
}

int32_t CTemplateNoUIProcess::EditorSizeChanged()
{
    Rect rect = {0, 0, 0, 0};
    GetViewRect(&rect);
    if (hostView)
        hostView->SetRect(rect);
    if (CPlugInView* own = GetProcessView())
        own->SetRect(rect);

    // The size token for the host's engine: reference, 'SETV', 'WNRS',
    // 'DGDN', 'Proc', reference, three zero words and the length 38.
    unsigned char token[38] = {};
    const uint32_t words[9] = {HostReference(),      FourCharCode("SETV"), FourCharCode("WNRS"),
                               FourCharCode("DGDN"), FourCharCode("Proc"), HostReference(),
                               0,                    0,                    0};
    std::memcpy(token, words, sizeof(words));
    const int16_t length = 38;
    std::memcpy(token + 36, &length, sizeof(length));
    return _FicSDSDispatchToken(token);
}

AEffEditor* CTemplateNoUIProcess::GetEditor()
{
    return effect ? effect->getEditor() : nullptr;
}

// ---------------------------------------------------------------------------
// Host-library overrides

void CTemplateNoUIProcess::Idle()
{
    CProcess::Idle();
    if (customUI)
        customUI->Idle();
}

int32_t CTemplateNoUIProcess::GetViewRect(Rect* rect)
{
    if (!customUI)
        customUI = createCustomUI(this);
    customUI->GetRect(&editorRect[1], &editorRect[0], &editorRect[3], &editorRect[2]);
    if (rect) {
        rect->top = editorRect[0];
        rect->left = editorRect[1];
        rect->bottom = editorRect[2];
        rect->right = editorRect[3];
    }
    return 0;
}

int32_t CTemplateNoUIProcess::SetViewPort(GrafPtr port)
{
    hostPort = port;
    const int32_t result = CProcess::SetViewPort(port);
    if (port) {
        // A port with no custom UI (no editor) shows nothing more.
        if (!customUI)
            return result;
        // The child window sits below the port's origin when the port is
        // scrolled up and left, else at the top.
        const DigiExtPoint origin = DigiExt_GetPortOrigin(port);
        const int32_t top = (origin.v <= 0 && origin.h <= 0) ? -origin.v : 0;
        customUI->Open(DigiExt_GetPortWindow(port), top);
        if (hostView)
            hostView->SetVisible(1);
        customUI->Draw(editorRect[1], editorRect[0], editorRect[3], editorRect[2]);
        return result;
    }
    if (customUI)
        customUI->Close();
    if (hostView)
        hostView->SetVisible(0);
    return result;
}

int32_t CTemplateNoUIProcess::QueryControlProperty(int32_t index, int32_t value, int32_t selector,
                                                   int32_t* answer)
{
    if (selector == kQuerySelectorTwoState && IsValidControlIndex(index)
        && plug->isParameterTwoState(index - 1)) {
        if (answer)
            *answer = value >= 0 ? 1 : 0;
        return 0;
    }
    return kErrUnsupported;
}

int32_t CTemplateNoUIProcess::UpdateControlGraphic(int32_t index, int32_t value)
{
    return customUI ? customUI->UpdateControlGraphic(index, value) : 0;
}

void CTemplateNoUIProcess::ControlValueChanged(int32_t index)
{
    // The master bypass acts on the process, never on the effect's parameter.
    if (!IsValidControlIndex(index) || index == kMasterBypassControl)
        return;
    const int32_t value = GetControl(index)->GetValue();
    effect->setParameter(index - 1, hostToEffectValue(plug, index - 1, value));
}

int32_t CTemplateNoUIProcess::HighlightControl(int32_t index, int16_t on, int16_t colour)
{
    if (customUI)
        customUI->HighlightControl(index, on, colour);
    return 0;
}

int32_t CTemplateNoUIProcess::GetControlIndexAtPoint(int32_t packedPoint, int32_t* index)
{
    if (index)
        *index = 0;
    if (customUI && index) {
        // x in the high 16 bits, y in the low 16 bits, each signed.
        const int32_t x = static_cast<int16_t>(static_cast<uint32_t>(packedPoint) >> 16);
        const int32_t y = static_cast<int16_t>(static_cast<uint32_t>(packedPoint) & 0xFFFF);
        customUI->GetControlIndexAtPoint(x, y, index);
        // Editor commands and editor values carry tags past the effect's
        // parameters: the host hears of no control for them.
        if (*index != 0 && !IsValidControlIndex(*index))
            *index = 0;
    }
    return 0;
}

CPlugInView* CTemplateNoUIProcess::CreateView()
{
    // Only what this call made is undone on failure: a custom UI made
    // earlier may be open and known to an earlier view and to the editor.
    ITemplateCustomUI* madeHere = nullptr;
    CPlugInView* previousView = hostView;
    CNoResourceView* container = nullptr;
    try {
        if (!customUI) {
            customUI = madeHere = createCustomUI(this);
            customUI->GetRect(&editorRect[1], &editorRect[0], &editorRect[3], &editorRect[2]);
        }
        container = new CNoResourceView();
        container->SetSize(editorRect[3], editorRect[2]);
        hostView = container->Build("!NoUIView[('NoID')]", 0, 0, editorRect[3], editorRect[2], 0);
        if (auto* view = dynamic_cast<CTemplateNoUIView*>(hostView))
            view->SetCustomUI(customUI);
        return container;
    } catch (...) {
        delete container;
        hostView = previousView;
        if (madeHere) {
            delete madeHere;
            customUI = nullptr;
        }
        return nullptr;
    }
}

int32_t CTemplateNoUIProcess::ProcessQuery(int32_t)
{
    return 0;
}

// ---------------------------------------------------------------------------
// Project chunk

int32_t CTemplateNoUIProcess::GetChunkSize(OSType chunkID, int32_t* size)
{
    if (!effect || chunkID != static_cast<OSType>(effect->getAeffect()->uniqueID))
        return CEffectProcessMIDI::GetChunkSize(chunkID, size);
    void* data = nullptr;
    const int32_t n = effect->getChunk(&data, false);
    measuredChunk.assign(static_cast<const char*>(data), static_cast<const char*>(data) + (n > 0 ? n : 0));
    chunkMeasured = true;
    if (size)
        *size = static_cast<int32_t>(measuredChunk.size()) + kChunkHeaderSize;
    return 0;
}

int32_t CTemplateNoUIProcess::GetChunk(OSType chunkID, SFicPlugInChunk* chunk)
{
    if (!effect || chunkID != static_cast<OSType>(effect->getAeffect()->uniqueID))
        return CEffectProcessMIDI::GetChunk(chunkID, chunk);
    if (!chunk)
        return kErrUnsupported;
    if (!chunkMeasured) {
        // A fetch without a size query: build the chunk now.
        int32_t ignored = 0;
        GetChunkSize(chunkID, &ignored);
    }
    // Exactly the bytes measured by the size query: the effect may have
    // changed since, and the host allocated the record from that answer.
    const int32_t n = static_cast<int32_t>(measuredChunk.size());
    if (n + kChunkHeaderSize > GetChunkRecordSize(chunk))
        return kErrBufferTooSmall;
    chunk->fSize = n + kChunkHeaderSize;
    if (n > 0)
        std::memcpy(reinterpret_cast<char*>(chunk) + kChunkHeaderSize, measuredChunk.data(),
                    static_cast<size_t>(n));
    measuredChunk.clear();
    chunkMeasured = false;
    return 0;
}

int32_t CTemplateNoUIProcess::SetChunk(OSType chunkID, SFicPlugInChunk* chunk)
{
    if (!effect || chunkID != static_cast<OSType>(effect->getAeffect()->uniqueID))
        return CEffectProcessMIDI::SetChunk(chunkID, chunk);
    if (!chunk)
        return kErrUnsupported;
    // The record's first word comes from the host's project file: a size
    // below the header or beyond the record the host handed over applies
    // nothing.
    const int32_t total = chunk->fSize;
    const int32_t recordSize = GetChunkRecordSize(chunk);
    if (total < kChunkHeaderSize || total > recordSize)
        return kErrBadChunk;
    // The effect answers 0 for a state it refused whole (it applied nothing):
    // the host learns of it instead of taking it for a loaded project.
    if (effect->setChunk(reinterpret_cast<char*>(chunk) + kChunkHeaderSize, total - kChunkHeaderSize, false) == 0)
        return kErrBadChunk;
    return 0;
}

// ---------------------------------------------------------------------------
// MIDI

int32_t deliverDirectMIDI(int32_t flag, const void* packet, void* context)
{
    if (flag != 0 || !packet || !context)
        return 0;
    auto* process = static_cast<CTemplateNoUIProcess*>(context);
    if (!process->effect)
        return 0;
    const auto* bytes = static_cast<const uint8_t*>(packet);
    int32_t timestamp;
    std::memcpy(&timestamp, bytes, sizeof(timestamp));

    VstMidiEvent event = {};
    event.type = kVstMidiType;
    event.byteSize = 32;
    event.deltaFrames = timestamp;
    event.midiData[0] = static_cast<char>(bytes[8]);
    event.midiData[1] = static_cast<char>(bytes[9]);
    event.midiData[2] = static_cast<char>(bytes[10]);
    event.midiData[3] = 0;

    VstEvents events = {};
    events.numEvents = 1;
    events.reserved = 0;
    events.events[0] = reinterpret_cast<VstEvent*>(&event);
    return static_cast<int32_t>(static_cast<AudioEffectX*>(process->effect)->processEvents(&events));
}

// ---------------------------------------------------------------------------
// Real-time process

CTemplateNoUIProcessRTAS::CTemplateNoUIProcessRTAS()
{
    lastDelay = 0;
}

void CTemplateNoUIProcessRTAS::RenderAudio(float** inputs, float** outputs, int32_t frames)
{
    float* in[4] = {inputs[0], nullptr, nullptr, nullptr};
    float* out[2] = {outputs[0], nullptr};
    const int32_t inputCount = GetNumInputs();
    const int32_t outputCount = GetNumOutputs();
    if (outputCount == 2) {
        in[1] = inputs[1];
        out[1] = outputs[1];
    }
    if (IsSideChainEnabled() && GetSideChainConnection() != kNoSideChainConnection) {
        if (inputCount == 2)
            in[2] = in[3] = inputs[2];
        else
            in[1] = inputs[1];
    }
    if (!IsBypassed()) {
        effect->processReplacing(in, out, frames);
        return;
    }
    if (frames <= 0)
        return;
    // Each output takes its input; an output whose input is missing is
    // silent rather than left holding an older block.
    const size_t bytes = sizeof(float) * static_cast<size_t>(frames);
    for (int32_t c = 0; c < outputCount; ++c) {
        if (!outputs[c])
            continue;
        if (!inputs[c])
            std::memset(outputs[c], 0, bytes);
        else if (inputs[c] != outputs[c])
            std::memcpy(outputs[c], inputs[c], bytes);
    }
}

int32_t CTemplateNoUIProcessRTAS::ResetControlState()
{
    CProcess::ResetControlState();
    SetProcessFlag(0);
    return 0;
}

int32_t CTemplateNoUIProcessRTAS::GetMeterValues(int32_t* values, uint8_t* clips)
{
    const bool clipping = plug->isClipping();
    SetClipIndicator(clipping);
    int k = 0;
    const int32_t outputCount = GetNumOutputs();
    auto toHost = [](float level) {
        const double scaled = static_cast<double>(level) * 2147483648.0;
        if (scaled >= 2147483647.0) return static_cast<int32_t>(2147483647);
        if (scaled <= -2147483648.0) return static_cast<int32_t>(-2147483647 - 1);
        return static_cast<int32_t>(scaled);
    };
    for (int32_t j = 0; j < outputCount; ++j) {
        const float level = plug->getMeterLevel(j);
        if (level == -1.0f)
            continue;
        values[k] = toHost(level);
        clips[k] = 0;
        if (clipping) {
            values[k] = -1;
            clips[k] = 1;
        }
        ++k;
    }
    for (int32_t j = 0; j < outputCount; ++j) {
        const float reduction = plug->getGainReduction(j);
        if (reduction == -1.0f)
            continue;
        values[k] = toHost(reduction);
        clips[k] = 0;
        ++k;
    }
    return 0;
}

int32_t CTemplateNoUIProcessRTAS::GetDelaySamples(int32_t* delay)
{
    // The host receives the value computed at its previous query.
    if (delay)
        *delay = lastDelay;
    int32_t now = IsBypassed() ? 0 : effect->getAeffect()->initialDelay;
    lastDelay = std::min(now, kMaxDelaySamples);
    return 0;
}

int32_t CTemplateNoUIProcessRTAS::SetProcessFlag(int32_t value)
{
    CProcess::SetProcessFlag(value);
    plug->setProcessFlag(value);
    return 0;
}

// ---------------------------------------------------------------------------
// Offline process

CTemplateNoUIProcessAS::CTemplateNoUIProcessAS() = default;

CTemplateNoUIProcessAS::~CTemplateNoUIProcessAS()
{
    ReleaseOfflinePart();
}

int32_t CTemplateNoUIProcessAS::RenderAudio(int32_t)
{
    if (!effect)
        return 0;
    OfflineConnection* in1 = GetInputConnection(0);
    OfflineConnection* out1 = GetOutputConnection(0);
    if (!in1 || !out1)
        return 0;
    OfflineConnection* in2 = GetInputConnection(1);
    OfflineConnection* out2 = GetOutputConnection(1);
    float* in[4] = {in1->buffer, nullptr, in1->buffer, nullptr};
    float* out[2] = {out1->buffer, nullptr};
    // The block length is the smallest count among the buffers used, so no
    // buffer is read or written past its end.
    int32_t n = std::min(in1->count, out1->count);
    if (in2 && out2) {
        in[1] = in[3] = in2->buffer;
        out[1] = out2->buffer;
        n = std::min({n, in2->count, out2->count});
    }
    if (n < 0)
        n = 0;
    effect->processReplacing(in, out, n);
    for (int32_t c = 0; c < GetNumInputs(); ++c)
        if (OfflineConnection* r = GetInputConnection(c)) r->count = 0;
    for (int32_t c = 0; c < GetNumOutputs(); ++c)
        if (OfflineConnection* r = GetOutputConnection(c)) r->count = n;
    return n;
}

int32_t CTemplateNoUIProcessAS::GetMeterValues(int32_t* values, uint8_t* clips)
{
    for (int32_t j = 0; j < GetNumOutputs(); ++j) {
        values[j] = 0;
        clips[j] = 0;
    }
    return 0;
}

int32_t CTemplateNoUIProcessAS::StartRender(int32_t)
{
    effect->resume();
    return 0;
}
