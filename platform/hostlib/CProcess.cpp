/*
 * Carries the state a host works with in a plug-in process: owned controls, open touch gestures,
 * bypass, meters, the view and the resource file. Control changes take one of two paths:
 * SetControlValue reports the change to the host, while SetControlValueFromHost informs the
 * process instead, and both store the value and refresh the graphic. Callbacks are optional, so
 * without SetHostCallbacks the state still changes but nothing is reported. Many remaining methods
 * are neutral defaults that succeed with zeros or answer kErrUnsupported.
 */
#include "CProcess.h"

#include "CDAEError.h"
#include "PlugInEntry.h"

#include <cstring>
#include <string>

hostMeter::hostMeter(const char* meterName, int32_t meterKind, int32_t meterFlag) : kind(meterKind), flag(meterFlag)
{
    std::memset(name, 0, sizeof(name));
    // Copies at most all but the last byte, which the memset left 0, so a long name is cut but
    // stays terminated.
    if (meterName)
        std::strncpy(name, meterName, sizeof(name) - 1);
}

CProcess::CProcess() = default;

CProcess::~CProcess()
{
    // A resource file still opened for an unbalanced UsePlugInResourceFile.
    if (mOpenedResourceFile)
        DigiExt_CloseResFile(static_cast<DigiExtResFile>(mOpenedResourceFile));
}

// --- controls -------------------------------------------------------------------

void CProcess::AddControl(CPluginControl* control)
{
    if (!control)
        throw CDAEError(kErrInvalidArgument);
    // The process takes ownership. The order of adding fixes each control's index, starting at 1.
    mControls.emplace_back(control);
}

CPluginControl* CProcess::GetControl(int32_t index) const
{
    // Indexes are 1-based: index 1 is the first element, and 0 or anything above the count gives
    // null.
    return IsValidControlIndex(index) ? mControls[static_cast<size_t>(index - 1)].get() : nullptr;
}

bool CProcess::IsValidControlIndex(int32_t index) const
{
    return index >= 1 && index <= GetNumControls();
}

void CProcess::ApplyBypass(int32_t index, int32_t value)
{
    // Bypass is on in the upper half of the value range: 0 and above switch it on, -1 and below
    // switch it off. Other controls leave it alone.
    if (index == mMasterBypassControl)
        mBypassed = value >= 0;
}

ComponentResult CProcess::SetControlValue(int32_t index, int32_t value)
{
    CPluginControl* control = GetControl(index);
    if (!control)
        return kErrBadIndex;
    // The host hears of the change before it is stored, so a callback that reads the control back
    // still sees the old value. ControlValueChanged is not called on this path.
    if (mCallbacks.automate)
        mCallbacks.automate(mCallbacks.context, mHandle, index, value);
    control->SetValue(value);
    ApplyBypass(index, value);
    // Stays set until ResetControlState clears it.
    mControlStatePending = true;
    UpdateControlGraphic(index, value);
    return kNoErr;
}

ComponentResult CProcess::SetControlValueFromHost(int32_t index, int32_t value)
{
    CPluginControl* control = GetControl(index);
    if (!control)
        return kErrBadIndex;
    // No automate call here, as the change came from the host. The value and bypass state are
    // stored before ControlValueChanged runs, so that method can read the new state.
    control->SetValue(value);
    ApplyBypass(index, value);
    mControlStatePending = true;
    ControlValueChanged(index);
    UpdateControlGraphic(index, value);
    return kNoErr;
}

ComponentResult CProcess::GetControlValue(int32_t index, int32_t* value)
{
    CPluginControl* control = GetControl(index);
    if (!control)
        return kErrBadIndex;
    // The index is checked first, so a bad index wins over a null pointer.
    if (!value)
        return kErrInvalidArgument;
    *value = control->GetValue();
    return kNoErr;
}

ComponentResult CProcess::GetControlDefaultValue(int32_t index, int32_t* value)
{
    CPluginControl* control = GetControl(index);
    if (!control)
        return kErrBadIndex;
    if (!value)
        return kErrInvalidArgument;
    *value = control->GetDefaultValue();
    return kNoErr;
}

ComponentResult CProcess::TouchControl(int32_t index)
{
    if (!IsValidControlIndex(index))
        return kErrBadIndex;
    // The set keeps one entry however often a control is touched, yet the host is told each time.
    mTouched.insert(index);
    if (mCallbacks.touch)
        mCallbacks.touch(mCallbacks.context, mHandle, index);
    return kNoErr;
}

ComponentResult CProcess::ReleaseControl(int32_t index)
{
    if (!IsValidControlIndex(index))
        return kErrBadIndex;
    // Erasing an index that was not touched does nothing, but the host is still notified.
    mTouched.erase(index);
    if (mCallbacks.release)
        mCallbacks.release(mCallbacks.context, mHandle, index);
    return kNoErr;
}

void CProcess::ControlValueChanged(int32_t) {}

ComponentResult CProcess::UpdateControlGraphic(int32_t, int32_t)
{
    return kNoErr;
}

ComponentResult CProcess::HighlightControl(int32_t, int16_t, int16_t)
{
    return kNoErr;
}

ComponentResult CProcess::GetControlIndexAtPoint(int32_t, int32_t* index)
{
    if (index)
        *index = 0;
    return kNoErr;
}

ComponentResult CProcess::QueryControlProperty(int32_t, int32_t, int32_t, int32_t*)
{
    return kErrUnsupported;
}

ComponentResult CProcess::ResetControlState()
{
    // Gestures still open end here, so the host's touch state matches.
    std::set<int32_t> touched;
    // Emptying the member first means a release callback that touches or releases controls cannot
    // disturb the loop below, which walks the local copy. A second reset finds nothing left to
    // release.
    touched.swap(mTouched);
    for (int32_t index : touched)
        if (mCallbacks.release)
            mCallbacks.release(mCallbacks.context, mHandle, index);
    mControlStatePending = false;
    return kNoErr;
}

// --- process flag, meters, latency ----------------------------------------------------

ComponentResult CProcess::SetProcessFlag(int32_t value)
{
    mProcessFlag = value;
    return kNoErr;
}

const hostMeter* CProcess::GetMeter(int32_t index) const
{
    // Meters count from 0, unlike controls.
    if (index < 0 || index >= GetNumMeters())
        return nullptr;
    return &mMeters[static_cast<size_t>(index)];
}

ComponentResult CProcess::GetMeterValues(int32_t* values, uint8_t* clips)
{
    // Reports silence on all meters. Either array may be null; one that is given needs
    // GetNumMeters() entries.
    for (int32_t k = 0; k < GetNumMeters(); ++k) {
        if (values) values[k] = 0;
        if (clips) clips[k] = 0;
    }
    return kNoErr;
}

ComponentResult CProcess::GetDelaySamples(int32_t* samples)
{
    if (samples)
        *samples = 0;
    return kNoErr;
}

// --- chunks -----------------------------------------------------------------------------

ComponentResult CProcess::GetChunkSize(OSType, int32_t*)
{
    return kErrUnsupported;
}

ComponentResult CProcess::GetChunk(OSType, SFicPlugInChunk*)
{
    return kErrUnsupported;
}

ComponentResult CProcess::SetChunk(OSType, SFicPlugInChunk*)
{
    return kErrUnsupported;
}

// --- views and idle ------------------------------------------------------------------------

CPlugInView* CProcess::CreateView()
{
    return nullptr;
}

ComponentResult CProcess::GetViewRect(Rect* rect)
{
    if (rect)
        *rect = Rect{0, 0, 0, 0};
    return kNoErr;
}

ComponentResult CProcess::SetViewPort(GrafPtr port)
{
    mViewPort = port;
    return kNoErr;
}

void CProcess::SetProcessView(CPlugInView* view)
{
    // Resetting to the view already held would delete it and leave a dangling pointer, so that
    // case is skipped. Any other pointer, null included, deletes the old view.
    if (view != mProcessView.get())
        mProcessView.reset(view);
}

void CProcess::Idle() {}

void CProcess::DoIdle() {}

ComponentResult CProcess::StartRender(int32_t)
{
    return kNoErr;
}

// --- environment -------------------------------------------------------------------------------

void* CProcess::UsePlugInResourceFile()
{
    // Read before the switch below, so the caller can hand it to RestoreResourceFile later.
    DigiExtResFile previous = DigiExt_CurResFile();
    DigiExtResFile file = PlugInResourceFile();
    if (!file) {
        // The module's file is not open (the process outlived the open
        // state, or runs without the glue): open it for this nesting.
        if (!mOpenedResourceFile) {
            // Opened once and reused by nested calls until the outermost restore closes it.
            const std::string path = std::string(PlugInModulePath()) + ".rsr";
            mOpenedResourceFile = DigiExt_OpenResFile(path.c_str());
        }
        file = static_cast<DigiExtResFile>(mOpenedResourceFile);
    }
    // Counted even when the module's own file was used, so each call needs one matching
    // RestoreResourceFile.
    ++mResourceDepth;
    DigiExt_UseResFile(file);
    return previous;
}

void CProcess::RestoreResourceFile(void* previous)
{
    // Only the outermost restore closes the file. With two nested uses the depth goes 2, 1, 0: the
    // inner restore leaves the file open because the outer user still needs it. The check for a
    // positive depth keeps surplus calls from driving the count negative.
    if (mResourceDepth > 0 && --mResourceDepth == 0 && mOpenedResourceFile) {
        DigiExt_CloseResFile(static_cast<DigiExtResFile>(mOpenedResourceFile));
        mOpenedResourceFile = nullptr;
    }
    // Done after the close, so the file current before the matching use is selected again.
    DigiExt_UseResFile(static_cast<DigiExtResFile>(previous));
}

void CProcess::SetHostCallbacks(const PI_HostCallbacks* callbacks, PI_Process handle)
{
    // The struct is copied, so the caller need not keep it, though whatever its context points to
    // must stay valid. Null clears all the callbacks, which turns reporting off.
    mCallbacks = callbacks ? *callbacks : PI_HostCallbacks{nullptr, nullptr, nullptr, nullptr};
    mHandle = handle;
}

CDSPProcess::CDSPProcess() = default;
CDSPProcess::~CDSPProcess() = default;

void CDSPProcess::SetSampleRateAndChannels(int32_t sampleRate, int32_t inputs, int32_t outputs)
{
    // Only records the three numbers as given; nothing is allocated or reset here.
    mSampleRate = sampleRate;
    mNumInputs = inputs;
    mNumOutputs = outputs;
}
