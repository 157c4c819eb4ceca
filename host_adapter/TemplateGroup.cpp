#include "host_adapter/TemplateGroup.h"

#include "host_adapter/TemplateNoUIView.h"
#include "host_adapter/TemplateProcess.h"

#include <memory>
#include <new>

CTemplateNoUIGroup::CTemplateNoUIGroup()
{
    DefineManufacturerNamesAndID("Tarnwick\nTWK", FourCharCode("Trnw"));
    DefineProductNamesAndNumber("Tarnwick Vibrolune\nVibrolune", 1);
    AddGestalt(14);
}

void CTemplateNoUIGroup::Initialize()
{
    CEffectGroupMIDI::Initialize();
    RegisterViewCreator("NoUIView", createNoUIView);
}

void CTemplateNoUIGroup::CreateEffectTypes()
{
    // The order matters: each copy takes over everything its source holds
    // (all but the type ID and the kind).
    auto asMono = std::make_unique<CEffectTypeAS>(FourCharCode("ASMN"));
    auto rtMono = std::make_unique<CEffectTypeRTAS>(FourCharCode("RTMN"));
    asMono->DefineNumericSetting(0, 6);
    asMono->AddTypeProperty(5);
    asMono->AddTypeProperty(8);
    asMono->AddTypeProperty(29);
    asMono->DefineChannelCodes(0, 0, 0);
    asMono->DefineStemFormats(GetStemFormatForChannels(0), GetStemFormatForChannels(0));
    asMono->DefineProductID(FourCharCode("Vblu"));
    asMono->DefineFactory(createASProcess);

    rtMono->CopySettingsFrom(asMono.get());
    rtMono->DefineFactory(createRTASProcess);
    rtMono->AddTypeProperty(48);

    auto asStereo = std::make_unique<CEffectTypeAS>(FourCharCode("ASST"));
    auto rtStereo = std::make_unique<CEffectTypeRTAS>(FourCharCode("RTST"));
    rtStereo->CopySettingsFrom(rtMono.get());
    rtStereo->AddTypeProperty(29);
    rtStereo->DefineChannelCodes(1, 1, 0);
    rtStereo->DefineStemFormats(GetStemFormatForChannels(1), GetStemFormatForChannels(1));

    asStereo->CopySettingsFrom(rtStereo.get());
    asStereo->DefineFactory(createASProcess);

    asMono->DefineNames("Tarnwick Vibrolune Mono\nVibrolune Mono");
    rtMono->DefineNames("Tarnwick Vibrolune\nVibrolune");
    asStereo->DefineNames("Tarnwick Vibrolune Stereo\nVibrolune Stereo");
    rtStereo->DefineNames("Tarnwick Vibrolune\nVibrolune");

    // Only the real-time types are offered. The offline ones are built
    // completely and kept by the group, so they are freed with it.
    for (CEffectType* type : {static_cast<CEffectType*>(rtMono.get()), static_cast<CEffectType*>(rtStereo.get())})
        if (type->GetKind() == kEffectTypeKindRealTime)
            type->SetGroup(this);
    AddProcessType(rtMono.release());
    AddProcessType(rtStereo.release());
    KeepEffectType(asMono.release());
    KeepEffectType(asStereo.release());
}

CProcessGroup* newPlugInGroup()
{
    return new (std::nothrow) CTemplateNoUIGroup();
}

CProcess* createRTASProcess()
{
    // The process is handed over as its CProcess part; a constructor that
    // throws frees the memory and passes the exception on.
    CTemplateNoUIProcessRTAS* process = new (std::nothrow) CTemplateNoUIProcessRTAS();
    return process;
}

CProcess* createASProcess()
{
    CTemplateNoUIProcessAS* process = new (std::nothrow) CTemplateNoUIProcessAS();
    return process;
}

extern "C" int16_t NewPlugIn(uint32_t)
{
    try {
        CProcessGroup* group = newPlugInGroup();
        // Kept before initialising: the open procedure deletes it on failure.
        SetPlugInGroup(group);
        if (!group)
            return static_cast<int16_t>(kErrAllocFailed);
        group->Initialize();
        return 0;
    } catch (const CDAEError& error) {
        return static_cast<int16_t>(error.Code());
    } catch (...) {
        return static_cast<int16_t>(kErrUnknownException);
    }
}
