/*
 * Keeps the effect types and processes of a plug-in as plain pointers and decides when they are
 * deleted. Types sit in two lists: one says what to delete, the other what the host sees and in
 * which order. Processes enter through AdoptProcess and leave through DeleteProcess or the
 * destructor. Liveness is an address search in that list, which the routine table relies on to
 * check handles. Nothing here locks; callers hold the global lock where they need it.
 */
#include "CProcessGroup.h"

#include "CDAEError.h"
#include "CEffectGroupMIDI.h"
#include "CEffectProcess.h"
#include "CEffectType.h"

#include <algorithm>

CProcessGroup::CProcessGroup() = default;

CProcessGroup::~CProcessGroup()
{
    // Processes first: they refer to their types.
    std::vector<CEffectProcess*> processes;
    // Emptying the member first means IsLiveProcess answers false for a process whose destructor
    // is running, and the loop's list cannot change under it.
    processes.swap(mProcesses);
    for (CEffectProcess* process : processes)
        delete process;
    // Own lists a type once, so none is deleted twice.
    for (CEffectType* type : mOwned)
        delete type;
}

void CProcessGroup::Initialize()
{
    CreateEffectTypes();
}

void CProcessGroup::CreateEffectTypes() {}

void CProcessGroup::DefineManufacturerNamesAndID(const char* names, OSType id)
{
    // A std::string cannot be assigned from null, so null becomes an empty name.
    mManufacturerNames = names ? names : "";
    mManufacturerID = id;
}

void CProcessGroup::DefineProductNamesAndNumber(const char* names, int32_t number)
{
    mProductNames = names ? names : "";
    mProductNumber = number;
}

void CProcessGroup::Own(CEffectType* type)
{
    if (std::find(mOwned.begin(), mOwned.end(), type) == mOwned.end())
        mOwned.push_back(type);
}

void CProcessGroup::AddProcessType(CEffectType* type)
{
    if (!type)
        throw CDAEError(kErrInvalidArgument);
    Own(type);
    // Checked apart from ownership: a type kept earlier by KeepEffectType can still be offered
    // later.
    if (std::find(mOffered.begin(), mOffered.end(), type) == mOffered.end())
        mOffered.push_back(type);
}

void CProcessGroup::KeepEffectType(CEffectType* type)
{
    if (type)
        Own(type);
}

CEffectType* CProcessGroup::GetProcessType(int32_t index) const
{
    if (index < 0 || index >= GetNumProcessTypes())
        return nullptr;
    return mOffered[static_cast<size_t>(index)];
}

void CProcessGroup::RegisterViewCreator(const char* name, ViewCreatorProc creator)
{
    if (!name || !creator)
        throw CDAEError(kErrInvalidArgument);
    mViewCreators[name] = creator;
}

ViewCreatorProc CProcessGroup::FindViewCreator(const char* name) const
{
    if (!name)
        return nullptr;
    auto it = mViewCreators.find(name);
    return it == mViewCreators.end() ? nullptr : it->second;
}

void CProcessGroup::AdoptProcess(CEffectProcess* process)
{
    // A second entry would make the destructor delete the process twice.
    if (process && !IsLiveProcess(process))
        mProcesses.push_back(process);
}

bool CProcessGroup::DeleteProcess(CEffectProcess* process)
{
    auto it = std::find(mProcesses.begin(), mProcesses.end(), process);
    if (it == mProcesses.end())
        return false;
    // Unlisted before deletion, so the process is already not live while its destructor runs.
    mProcesses.erase(it);
    delete process;
    return true;
}

bool CProcessGroup::IsLiveProcess(const CEffectProcess* process) const
{
    return process && std::find(mProcesses.begin(), mProcesses.end(), process) != mProcesses.end();
}

CDSPProcessGroup::CDSPProcessGroup() = default;
CDSPProcessGroup::~CDSPProcessGroup() = default;
CEffectGroup::CEffectGroup() = default;
CEffectGroup::~CEffectGroup() = default;
CEffectGroupMIDI::CEffectGroupMIDI() = default;
CEffectGroupMIDI::~CEffectGroupMIDI() = default;
