// Stands in for the host library's process, the host's plug-in instance:
// its controls (numbered from 1 in the order added, owned by the process),
// automation and edit gestures reported to the host, the master bypass, the
// process flag, meters, latency, chunks, views and the plug-in resource file.
// Control values set by the host call ControlValueChanged; values the plug-in
// sets are reported as automation and stored without calling it back.
#pragma once

#include "CPluginControl.h"
#include "CPlugInView.h"
#include "PlugInRoutines.h"
#include "PlugInTypes.h"

#include <memory>
#include <set>
#include <vector>

class CEffectType;

/// A meter offered to the host: kind 1 / flag 0 an output meter, kind 2 /
/// flag 1 a gain-reduction meter.
struct hostMeter {
    hostMeter(const char* meterName, int32_t meterKind, int32_t meterFlag);
    char name[32];
    int32_t kind;
    int32_t flag;
};

class CProcess {
public:
    CProcess();
    virtual ~CProcess();
    CProcess(const CProcess&) = delete;
    CProcess& operator=(const CProcess&) = delete;

    // --- controls -----------------------------------------------------------
    /// Appends a control (it becomes control count + 1); the process owns and
    /// deletes it. Throws CDAEError(kErrInvalidArgument) for null.
    void AddControl(CPluginControl* control);
    /// Control by 1-based index, null when not valid.
    CPluginControl* GetControl(int32_t index) const;
    int32_t GetNumControls() const { return static_cast<int32_t>(mControls.size()); }
    /// True for 1..count.
    bool IsValidControlIndex(int32_t index) const;
    /// Plug-in side change: reported to the host as automation, stored,
    /// applied to the bypass state when it is the master bypass, and redrawn
    /// (UpdateControlGraphic). ControlValueChanged is not called.
    virtual ComponentResult SetControlValue(int32_t index, int32_t value);
    virtual ComponentResult GetControlValue(int32_t index, int32_t* value);
    virtual ComponentResult GetControlDefaultValue(int32_t index, int32_t* value);
    /// Start and end of an edit gesture on a control, reported to the host.
    ComponentResult TouchControl(int32_t index);
    ComponentResult ReleaseControl(int32_t index);
    /// Host side change: stored, applied to the bypass state when it is the
    /// master bypass, then ControlValueChanged and UpdateControlGraphic.
    ComponentResult SetControlValueFromHost(int32_t index, int32_t value);
    /// Called when the host changed a control's value; the library's own does nothing.
    virtual void ControlValueChanged(int32_t index);
    /// Redraw hook for a control; the library's own answers 0.
    virtual ComponentResult UpdateControlGraphic(int32_t index, int32_t value);
    /// The host highlights a control; the library's own answers 0.
    virtual ComponentResult HighlightControl(int32_t index, int16_t on, int16_t colour);
    /// The control under a point packed as x (high 16 bits) and y (low 16
    /// bits); the library's own answers 0 with index 0 (none).
    virtual ComponentResult GetControlIndexAtPoint(int32_t packedPoint, int32_t* index);
    /// A control property query; the library's own answers kErrUnsupported.
    virtual ComponentResult QueryControlProperty(int32_t index, int32_t value, int32_t selector, int32_t* answer);
    /// The library's reset of its control state: ends open edit gestures and
    /// clears its pending flag; answers 0.
    virtual ComponentResult ResetControlState();
    /// True while a control changed since the last ResetControlState.
    bool IsControlStatePending() const { return mControlStatePending; }

    /// The control whose value is the process's bypass state (0: none).
    void SetMasterBypassControl(int32_t index) { mMasterBypassControl = index; }
    int32_t GetMasterBypassControl() const { return mMasterBypassControl; }
    /// The bypass state: the master-bypass control's value is in its upper half.
    bool IsBypassed() const { return mBypassed; }
    /// Sets the bypass state directly, as the master-bypass control would.
    void SetBypassed(bool bypassed) { mBypassed = bypassed; }

    /// Leaves a control ID out of the complete-controls chunk.
    void ExcludeControlFromCompleteChunk(OSType id) { mExcludedControlIDs.insert(id); }
    bool IsControlInCompleteChunk(OSType id) const { return mExcludedControlIDs.count(id) == 0; }

    // --- process flag, meters, latency ----------------------------------------
    /// Stores the process flag; answers 0.
    virtual ComponentResult SetProcessFlag(int32_t value);
    int32_t GetProcessFlag() const { return mProcessFlag; }
    /// Appends a meter record and counts it.
    void AddMeter(const hostMeter& meter) { mMeters.push_back(meter); }
    int32_t GetNumMeters() const { return static_cast<int32_t>(mMeters.size()); }
    const hostMeter* GetMeter(int32_t index) const;
    /// One value and one clip byte per meter; the library's own writes zeros.
    virtual ComponentResult GetMeterValues(int32_t* values, uint8_t* clips);
    void SetClipIndicator(bool clipped) { mClipped = clipped; }
    bool GetClipIndicator() const { return mClipped; }
    /// The latency in samples; the library's own answers 0 samples.
    virtual ComponentResult GetDelaySamples(int32_t* samples);

    // --- chunks ---------------------------------------------------------------
    /// Record size (header included) of a chunk; the library's own knows none.
    virtual ComponentResult GetChunkSize(OSType chunkID, int32_t* size);
    /// Fills a record allocated from GetChunkSize's answer (its fRecordSize).
    virtual ComponentResult GetChunk(OSType chunkID, SFicPlugInChunk* chunk);
    /// Applies a record (fRecordSize bytes readable).
    virtual ComponentResult SetChunk(OSType chunkID, SFicPlugInChunk* chunk);

    // --- views and idle ---------------------------------------------------------
    /// The plug-in's view for the host; the library's own makes none.
    virtual CPlugInView* CreateView();
    /// The view's rectangle; the library's own answers an empty one.
    virtual ComponentResult GetViewRect(Rect* rect);
    /// Stores the port (null detaches); answers 0.
    virtual ComponentResult SetViewPort(GrafPtr port);
    GrafPtr GetViewPort() const { return mViewPort; }
    /// The library's own view of the process: the last view CreateView made.
    CPlugInView* GetProcessView() const { return mProcessView.get(); }
    /// Takes the view the host asked for (replacing and deleting the old one).
    void SetProcessView(CPlugInView* view);
    /// The host's periodic idle call; the library's own has no tokens to
    /// deliver and does nothing.
    virtual void Idle();
    /// The library's process idle (nothing to do here).
    void DoIdle();
    /// Start of an offline render pass; the library's own answers 0.
    virtual ComponentResult StartRender(int32_t argument);

    // --- environment ---------------------------------------------------------------
    /// The host's 32-bit reference for this process.
    uint32_t HostReference() const { return mHostReference; }
    /// Makes the plug-in's resource file current (opening it on first use;
    /// nesting counted) and answers the file that was current.
    void* UsePlugInResourceFile();
    /// Makes previous current again (closes the file at the outermost level
    /// when UsePlugInResourceFile opened it).
    void RestoreResourceFile(void* previous);

    /// Where automation and gestures go (copied; null: nowhere), and the
    /// handle the host knows this process by.
    void SetHostCallbacks(const PI_HostCallbacks* callbacks, PI_Process handle);

protected:
    void SetHostReference(uint32_t reference) { mHostReference = reference; }

private:
    void ApplyBypass(int32_t index, int32_t value);

    std::vector<std::unique_ptr<CPluginControl>> mControls;
    std::set<int32_t> mTouched;
    bool mControlStatePending = false;
    int32_t mMasterBypassControl = 0;
    bool mBypassed = false;
    std::set<OSType> mExcludedControlIDs;
    int32_t mProcessFlag = 0;
    std::vector<hostMeter> mMeters;
    bool mClipped = false;
    GrafPtr mViewPort = nullptr;
    std::unique_ptr<CPlugInView> mProcessView;
    uint32_t mHostReference = 0;
    int32_t mResourceDepth = 0;
    void* mOpenedResourceFile = nullptr;
    PI_HostCallbacks mCallbacks = {nullptr, nullptr, nullptr, nullptr};
    PI_Process mHandle = nullptr;
};

/// A signal-processing process: sample rate and channel counts.
class CDSPProcess : public CProcess {
public:
    CDSPProcess();
    ~CDSPProcess() override;

    /// The host's sample rate, an integer.
    int32_t GetSampleRate() const { return mSampleRate; }
    int32_t GetNumInputs() const { return mNumInputs; }
    int32_t GetNumOutputs() const { return mNumOutputs; }

protected:
    void SetSampleRateAndChannels(int32_t sampleRate, int32_t inputs, int32_t outputs);

private:
    int32_t mSampleRate = 44100;
    int32_t mNumInputs = 1;
    int32_t mNumOutputs = 1;
};
