// The effect process: the host's instance of the plug-in. It owns one effect,
// presents its parameters as host controls, passes control changes, MIDI,
// latency, meters and the process flag between host and effect, renders the
// host's blocks and keeps the effect's state in the host's project chunk.
#pragma once

#include "PlugInLibrary.h"
#include "audioeffectx.h"

#include <cstdint>
#include <vector>

class AudioEffect;
class PlugBase;
class CEffectMIDIDirectDeliveryNode;
class ITemplateCustomUI;

/// The adapter's own interface, offered to the effect's host callback and to
/// the custom-UI window.
class ITemplateProcess {
public:
    virtual ~ITemplateProcess() = default;
    virtual int32_t SetControlValue(int32_t index, int32_t value) = 0;
    virtual int32_t GetControlValue(int32_t index, int32_t* value) = 0;
    virtual int32_t GetControlDefaultValue(int32_t index, int32_t* value) = 0;
    virtual void SetCustomUI(ITemplateCustomUI* ui) = 0;
    virtual int32_t TouchControl(int32_t index) = 0;
    virtual int32_t ReleaseControl(int32_t index) = 0;
    /// The library's process idle; distinct from CProcess::Idle (no caller).
    virtual void Idle(bool processIdle) = 0;
    virtual void* GetModuleInstance() = 0;
    virtual void* UsePlugInResourceFile() = 0;
    virtual void RestoreResourceFile(void* previous) = 0;
    virtual int32_t EditorSizeChanged() = 0;
    virtual AEffEditor* GetEditor() = 0;
};

/// Holder of the MIDI part's transport record, read by the host callback.
struct TransportHolder {
    const SFicTransportRecord* record;
};

class CTemplateNoUIProcess : public ITemplateProcess, public CEffectProcessMIDI {
public:
    CTemplateNoUIProcess();
    ~CTemplateNoUIProcess() override;

    // ITemplateProcess
    int32_t SetControlValue(int32_t index, int32_t value) override;
    int32_t GetControlValue(int32_t index, int32_t* value) override;
    int32_t GetControlDefaultValue(int32_t index, int32_t* value) override;
    void SetCustomUI(ITemplateCustomUI* ui) override;
    int32_t TouchControl(int32_t index) override;
    int32_t ReleaseControl(int32_t index) override;
    void Idle(bool processIdle) override;
    void* GetModuleInstance() override;
    void* UsePlugInResourceFile() override;
    void RestoreResourceFile(void* previous) override;
    int32_t EditorSizeChanged() override;
    AEffEditor* GetEditor() override;

    // Host library (CProcess and its descendants)
    void Idle() override;
    int32_t GetViewRect(Rect* rect) override;
    int32_t SetViewPort(GrafPtr port) override;
    int32_t QueryControlProperty(int32_t index, int32_t value, int32_t selector, int32_t* answer) override;
    int32_t GetChunkSize(OSType chunkID, int32_t* size) override;
    int32_t GetChunk(OSType chunkID, SFicPlugInChunk* chunk) override;
    int32_t SetChunk(OSType chunkID, SFicPlugInChunk* chunk) override;
    int32_t UpdateControlGraphic(int32_t index, int32_t value) override;
    void ControlValueChanged(int32_t index) override;
    int32_t HighlightControl(int32_t index, int16_t on, int16_t colour) override;
    int32_t GetControlIndexAtPoint(int32_t packedPoint, int32_t* index) override;
    CPlugInView* CreateView() override;
    int32_t ProcessQuery(int32_t argument) override;
    void InitEffect() override;

    /// Fills timeInfo for a time request with the given mask (host callback).
    VstTimeInfo* fillTimeInfo(int32_t mask);
    AudioEffect* getEffect() const { return effect; }
    PlugBase* getPlugBase() const { return plug; }

protected:
    CEffectMIDIDirectDeliveryNode* midiNode = nullptr;
    TransportHolder* transport = nullptr;
    GrafPtr hostPort = nullptr;
    ITemplateCustomUI* customUI = nullptr;
    int16_t editorRect[4] = {0, 0, 0, 0}; // top, left, bottom, right
    CPlugInView* hostView = nullptr;
    AudioEffect* effect = nullptr;
    void* moduleInstance = nullptr;
    VstTimeInfo timeInfo = {};

    PlugBase* plug = nullptr; // the same object as effect, as its framework class

    // The bytes measured by the last own-chunk size query, written by the fetch
    // that follows it so the fetch never exceeds what the host allocated.
    std::vector<char> measuredChunk;
    bool chunkMeasured = false;

    friend int32_t deliverDirectMIDI(int32_t flag, const void* packet, void* context);
};

/// Real-time process: renders the host's blocks as they come.
class CTemplateNoUIProcessRTAS : public CTemplateNoUIProcess, public CEffectProcessRTAS {
public:
    CTemplateNoUIProcessRTAS();
    ~CTemplateNoUIProcessRTAS() override = default;

    void RenderAudio(float** inputs, float** outputs, int32_t frames) override;
    int32_t ResetControlState() override;
    int32_t GetMeterValues(int32_t* values, uint8_t* clips) override;
    int32_t GetDelaySamples(int32_t* delay) override;
    int32_t SetProcessFlag(int32_t value) override;

private:
    int32_t lastDelay = 0;
};

/// Offline process: renders the buffers of an offline pass.
class CTemplateNoUIProcessAS : public CTemplateNoUIProcess, public CEffectProcessAS {
public:
    CTemplateNoUIProcessAS();
    ~CTemplateNoUIProcessAS() override;

    int32_t RenderAudio(int32_t unused) override;
    int32_t GetMeterValues(int32_t* values, uint8_t* clips) override;
    int32_t StartRender(int32_t unused) override;
};

/// Delivery routine of the process's direct-MIDI node: one packet, one event.
int32_t deliverDirectMIDI(int32_t flag, const void* packet, void* context);
