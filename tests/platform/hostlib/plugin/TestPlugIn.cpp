// A small plug-in over the host library, loaded by the library's tests the
// way a host loads a module. Its group offers a mono and a stereo real-time
// type; its process has four controls:
//   1 "Bypass" (discrete 0..1, the master bypass),
//   2 "Gain"   (continuous, display 0..2, the render's gain),
//   3 "Mode"   (discrete 0..9: 7 makes the chunk misreport its size,
//               9 makes the render automate control 3 from inside itself),
//   4 "Trap"   (discrete 0..3: a host change to 1, 2 or 3 throws a host
//               error -1234, std::bad_alloc or an unsigned system code).
// Its render multiplies by the gain and adds the side chain when connected.
// MIDI: note-on sets Mode to note % 10 (plug-in side); CC 1 is a whole edit
// gesture on Gain, CC 2 only touches Gain, CC 3 only releases it, CC 4 sets
// the bypass (value 0 off, else on). ProcessQuery(k) answers how often
// control k was changed by the host. The environment variable
// VL_TESTPLUGIN_FAIL picks a failure for NewPlugIn or the process:
// "alloc", "stem", "nulltype", "throw", "factory".
#include "CEffectGroupMIDI.h"
#include "CEffectProcessMIDI.h"
#include "CEffectProcessRTAS.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <stdexcept>
#include <string>

namespace {

// Read afresh on each call, so a test can choose a failure after the module is loaded. An unset
// variable gives an empty string, which matches none of the failure names.
std::string failure()
{
    const char* mode = std::getenv("VL_TESTPLUGIN_FAIL");
    return mode ? mode : "";
}

class TestView : public CCustomView {};

// Registered under the name "TestView", which is the name the description in CreateView uses.
CPlugInView* createTestView()
{
    return new TestView();
}

constexpr OSType kChunkID = FourCharCode("TsPc");

class TestProcess : public CEffectProcessMIDI, public CEffectProcessRTAS {
public:
    // The forced failure comes first, so it leaves a half-built process for the library to cope
    // with. Controls wait for InitEffect, which can ask for the channel count.
    TestProcess()
    {
        if (failure() == "factory")
            throw CDAEError(kErrOutOfMemory);
        AddCustomChunk("Plugin Chunk", kChunkID);
    }

    // The order of the AddControl calls fixes the control numbers 1 to 4. The rest of the class
    // and the tests use those numbers directly, so a new control belongs at the end.
    void InitEffect() override
    {
        AddControl(new CPluginControl_Discrete(FourCharCode("Tbyp"), "Bypass", 0, 1, 0, true));
        // The stored range is 0..1 and the displayed one 0..2, so the default 0.5 shows as 1.0 and
        // agrees with the initial value of the gain member.
        auto* gain = new CPluginControl_Continuous(FourCharCode("Tgan"), "Gain", 0.0, 1.0, 0.5, true);
        gain->SetDisplayRange(0.0, 2.0);
        AddControl(gain);
        AddControl(new CPluginControl_Discrete(FourCharCode("Tmod"), "Mode", 0, 9, 0, true));
        AddControl(new CPluginControl_Discrete(FourCharCode("Ttrp"), "Trap", 0, 3, 0, true));
        SetMasterBypassControl(1);
        ExcludeControlFromCompleteChunk(GetControl(1)->GetID());
        for (int32_t c = 0; c < GetNumOutputs(); ++c)
            AddMeter(hostMeter(c == 0 ? "Meter 1\n" : "Meter 2\n", 1, 0));
        // If the transport refuses, node stays null and the process simply has no MIDI node.
        if (ConnectTransport() == 0) {
            char name[64] = {};
            // One less than the zeroed buffer, so the name stays terminated.
            GetEffectTypeName(name, 63);
            node = new CEffectMIDIDirectDeliveryNode(GetMIDIPart(), name, this, deliver);
            node->Activate();
        }
    }

    ~TestProcess() override
    {
        delete node;
    }

    void ControlValueChanged(int32_t index) override
    {
        if (!IsValidControlIndex(index))
            return;
        // Counted before the switch below can throw, so a change that ends in an exception is
        // counted too.
        ++changes[index];
        // The render uses this cached factor instead of converting the control value for each
        // block.
        if (index == 2)
            gain = static_cast<float>(GetControl(2)->ConvertControlToDisplay(GetControl(2)->GetValue()));
        if (index == 4) {
            switch (step(4)) {
            case 1: throw CDAEError(-1234);
            case 2: throw std::bad_alloc();
            case 3: throw 1410u;
            default: break;
            }
        }
    }

    int32_t ProcessQuery(int32_t argument) override
    {
        return argument >= 0 && argument < 5 ? changes[argument] : 0;
    }

    void RenderAudio(float** inputs, float** outputs, int32_t frames) override
    {
        // Moving Mode to step 8 ends the condition, so this happens once for each time Mode is set
        // to 9.
        if (step(3) == 9)
            SetControlValue(3, mode().StepToValue(8));
        const int32_t channels = GetNumOutputs();
        const float* side = nullptr;
        // The side chain buffer comes right after the main inputs, at index 1 for mono and 2 for
        // stereo. Side stays null when disabled or unconnected, and that slot is then not read.
        if (IsSideChainEnabled() && GetSideChainConnection() != kNoSideChainConnection)
            side = inputs[GetNumInputs()];
        for (int32_t c = 0; c < channels; ++c)
            for (int32_t i = 0; i < frames; ++i) {
                // Bypass copies the input and leaves out both the gain and the side chain.
                if (IsBypassed())
                    outputs[c][i] = inputs[c][i];
                else
                    outputs[c][i] = inputs[c][i] * gain + (side ? side[i] : 0.0f);
            }
    }

    int32_t GetDelaySamples(int32_t* samples) override
    {
        *samples = 32;
        return 0;
    }

    // Writes one entry for each meter, so both arrays must be at least that long. The first meter
    // gives 1000 without a clip, the second 2000 with one.
    int32_t GetMeterValues(int32_t* values, uint8_t* clips) override
    {
        for (int32_t k = 0; k < GetNumMeters(); ++k) {
            values[k] = 1000 * (k + 1);
            clips[k] = static_cast<uint8_t>(k);
        }
        SetClipIndicator(true);
        return 0;
    }

    // The plug-in chunk: "TPCK", then Mode's value as the program. Restoring
    // it recalls the program, which sets Gain to the program's own gain.
    int32_t GetChunkSize(OSType id, int32_t* size) override
    {
        // Chunks with another ID belong to the base class, here and in the two methods below.
        if (id != kChunkID)
            return CEffectProcessMIDI::GetChunkSize(id, size);
        *size = kChunkHeaderSize + 8;
        return 0;
    }

    int32_t GetChunk(OSType id, SFicPlugInChunk* chunk) override
    {
        if (id != kChunkID)
            return CEffectProcessMIDI::GetChunk(id, chunk);
        // The room must be checked before the eight data bytes are written.
        if (GetChunkRecordSize(chunk) < kChunkHeaderSize + 8)
            return kErrBufferTooSmall;
        const int32_t value = GetControl(3)->GetValue();
        std::memcpy(chunk->fData, "TPCK", 4);
        std::memcpy(chunk->fData + 4, &value, 4);
        chunk->fSize = kChunkHeaderSize + 8;
        // The claimed size ends 4 bytes past the record, while the bytes actually written stay
        // inside it.
        if (step(3) == 7)
            chunk->fSize = GetChunkRecordSize(chunk) + 4;
        return 0;
    }

    int32_t SetChunk(OSType id, SFicPlugInChunk* chunk) override
    {
        if (id != kChunkID)
            return CEffectProcessMIDI::SetChunk(id, chunk);
        // The size is checked first, so the comparison and the copy below read bytes that the
        // chunk claims to have.
        if (chunk->fSize != kChunkHeaderSize + 8 || std::memcmp(chunk->fData, "TPCK", 4) != 0)
            return kErrBadChunk;
        int32_t value;
        std::memcpy(&value, chunk->fData + 4, 4);
        SetControlValue(3, value);
        // A stored value of 0 is step 5, whose program gain is 0.5.
        SetControlValue(2, GetControl(2)->ConvertDisplayToControl(programGain(mode().GetStep(value))));
        // ControlValueChanged is not called for the plug-in's own changes, so the cached factor
        // has to be set here too.
        gain = static_cast<float>(programGain(mode().GetStep(value)));
        return 0;
    }

    CPlugInView* CreateView() override
    {
        auto* view = new CNoResourceView();
        try {
            view->SetSize(200, 100);
            view->Build("!TestView[('TVid')]", 0, 0, 200, 100, 0);
        } catch (...) {
            // The view is still a bare pointer, so it must be freed here if building fails. Once
            // returned, it is kept by the library.
            delete view;
            throw;
        }
        return view;
    }

    // Rect lists top, left, bottom and right, so this is 200 wide and 100 high, like the view made
    // in CreateView.
    int32_t GetViewRect(Rect* rect) override
    {
        *rect = Rect{0, 0, 100, 200};
        return 0;
    }

    int32_t SetViewPort(GrafPtr port) override
    {
        // Opening a window needs the plug-in's resources current.
        void* previous = UsePlugInResourceFile();
        // The answer is stored and the earlier file restored before anything is thrown, so a
        // failure cannot leave the plug-in's file current.
        const bool current = DigiExt_CurResFile() != nullptr;
        RestoreResourceFile(previous);
        if (!current)
            throw CDAEError(kErrNotOpen);
        return CEffectProcessMIDI::SetViewPort(port);
    }

private:
    static double programGain(int32_t program) { return 0.1 * program; }

    CPluginControl_Discrete& mode() const { return *static_cast<CPluginControl_Discrete*>(GetControl(3)); }
    // The cast is valid for the discrete controls 1, 3 and 4. Gain is continuous and must not be
    // passed here.
    int32_t step(int32_t index) const
    {
        return static_cast<CPluginControl_Discrete*>(GetControl(index))->GetStep(GetControl(index)->GetValue());
    }

    // Called with the process as context, as given to the node in InitEffect. It returns 1 for a
    // packet with flag 0, even when the message has no effect.
    static int32_t deliver(int32_t flag, const void* packet, void* context)
    {
        if (flag != 0)
            return 0;
        auto* self = static_cast<TestProcess*>(context);
        const auto* bytes = static_cast<const uint8_t*>(packet);
        // The mask drops the channel, so messages on all channels are treated alike.
        const uint8_t status = bytes[8] & 0xF0;
        if (status == 0x90) {
            self->SetControlValue(3, self->mode().StepToValue(bytes[9] % 10));
        } else if (status == 0xB0) {
            // Spreads the controller value over the full control range: 0 gives INT32_MIN and 127
            // gives INT32_MAX.
            const int32_t value = CPluginControl::FractionToValue(bytes[10] / 127.0);
            switch (bytes[9]) {
            case 1:
                self->TouchControl(2);
                self->SetControlValue(2, value);
                self->ReleaseControl(2);
                break;
            case 2: self->TouchControl(2); break;
            case 3: self->ReleaseControl(2); break;
            case 4: self->SetControlValue(1, bytes[10] ? INT32_MAX : INT32_MIN); break;
            default: break;
            }
        }
        return 1;
    }

    CEffectMIDIDirectDeliveryNode* node = nullptr;
    float gain = 1.0f;
    // Indexed by control number, so slot 0 stays unused.
    int32_t changes[5] = {};
};

// The nothrow form gives null if memory runs out, but an exception from the constructor still
// passes through to the library.
CProcess* createProcess()
{
    return new (std::nothrow) TestProcess();
}

class TestGroup : public CEffectGroupMIDI {
public:
    TestGroup()
    {
        DefineManufacturerNamesAndID("Testmaker\nTM", FourCharCode("Tmkr"));
        DefineProductNamesAndNumber("Test Plug\nTP", 7);
        AddGestalt(14);
    }

    void Initialize() override
    {
        // Thrown before the base class is initialised. NewPlugIn turns it into
        // kErrUnknownException, as it is not a CDAEError.
        if (failure() == "throw")
            throw std::runtime_error("initialise");
        CEffectGroupMIDI::Initialize();
        RegisterViewCreator("TestView", createTestView);
    }

    // Settings are passed along by copying, so the order of the statements decides what each type
    // gets: whatever is set on the source after a copy does not reach the copy. Each type is
    // handed to KeepEffectType right after it is made, before a later step can throw.
    void CreateEffectTypes() override
    {
        auto* offline = new CEffectTypeAS(FourCharCode("TSAM"));
        KeepEffectType(offline);
        auto* mono = new CEffectTypeRTAS(FourCharCode("TSMN"));
        KeepEffectType(mono);
        offline->DefineNumericSetting(0, 6);
        offline->AddTypeProperty(5);
        offline->AddTypeProperty(8);
        offline->AddTypeProperty(29);
        offline->DefineChannelCodes(0, 0, 0);
        offline->DefineStemFormats(GetStemFormatForChannels(0), GetStemFormatForChannels(0));
        offline->DefineProductID(FourCharCode("Tstp"));
        offline->DefineFactory(createProcess);
        mono->CopySettingsFrom(offline);
        mono->AddTypeProperty(48);

        auto* stereo = new CEffectTypeRTAS(FourCharCode("TSST"));
        KeepEffectType(stereo);
        stereo->CopySettingsFrom(mono);
        stereo->DefineChannelCodes(1, 1, 0);
        stereo->DefineStemFormats(GetStemFormatForChannels(1), GetStemFormatForChannels(1));
        mono->DefineNames("Test Plug\nTP");
        stereo->DefineNames("Test Plug Stereo\nTP St");
        offline->DefineNames("Test Plug Offline\nTP Off");

        // The two forced failures strike when all types are kept but none has been offered yet.
        if (failure() == "stem")
            GetStemFormatForChannels(11);
        if (failure() == "nulltype")
            AddProcessType(nullptr);
        // The offline type is missing from this list, so it stays kept but is not offered. The
        // position in the list becomes the host's type index.
        for (CEffectType* type : {static_cast<CEffectType*>(mono), static_cast<CEffectType*>(stereo)}) {
            if (type->GetKind() == kEffectTypeKindRealTime)
                type->SetGroup(this);
            AddProcessType(type);
        }
    }
};

} // namespace

// The host calls this as a C function, so no exception may leave it. A CDAEError returns its own
// code and anything else kErrUnknownException.
extern "C" int16_t NewPlugIn(uint32_t)
{
    try {
        CProcessGroup* group = failure() == "alloc" ? nullptr : new (std::nothrow) TestGroup();
        // The group is handed over before Initialize runs, so it is already registered if that
        // throws. With "alloc" a null group is handed over and the call reports kErrAllocFailed.
        SetPlugInGroup(group);
        if (!group)
            return kErrAllocFailed;
        group->Initialize();
        return 0;
    } catch (const CDAEError& error) {
        return static_cast<int16_t>(error.Code());
    } catch (...) {
        return kErrUnknownException;
    }
}
