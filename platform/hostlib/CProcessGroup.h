// Stands in for the host library's process groups: the plug-in's maker and
// product, its capability (gestalt) codes, the effect types it offers, the
// view creators, and the processes made on the host's behalf. The group owns
// its types and the processes still alive when it is deleted.
#pragma once

#include "CPlugInView.h"
#include "PlugInTypes.h"

#include <map>
#include <set>
#include <string>
#include <vector>

class CEffectType;
class CEffectProcess;

class CProcessGroup {
public:
    CProcessGroup();
    virtual ~CProcessGroup();

    /// Sets the group up for the host: the library's own calls
    /// CreateEffectTypes. Overrides call it first.
    virtual void Initialize();
    /// Builds the effect types and hands them over; the library's own does nothing.
    virtual void CreateEffectTypes();

    /// Maker's names ("long\nshort") and four-character ID.
    void DefineManufacturerNamesAndID(const char* names, OSType id);
    /// Product names ("long\nshort") and product number.
    void DefineProductNamesAndNumber(const char* names, int32_t number);
    /// Adds a capability code the group answers 1 (supported) for.
    void AddGestalt(int32_t code) { mGestalts.insert(code); }
    bool HasGestalt(int32_t code) const { return mGestalts.count(code) != 0; }

    const char* GetManufacturerNames() const { return mManufacturerNames.c_str(); }
    OSType GetManufacturerID() const { return mManufacturerID; }
    const char* GetProductNames() const { return mProductNames.c_str(); }
    int32_t GetProductNumber() const { return mProductNumber; }

    /// Offers a type to the host, after those offered before; the group owns
    /// it from now on. A null type throws CDAEError(kErrInvalidArgument); a
    /// type offered twice is offered once.
    void AddProcessType(CEffectType* type);
    /// Takes ownership of a type that is not offered.
    void KeepEffectType(CEffectType* type);
    int32_t GetNumProcessTypes() const { return static_cast<int32_t>(mOffered.size()); }
    /// Offered type by 0-based index, null when out of range.
    CEffectType* GetProcessType(int32_t index) const;

    /// Keeps (name, creator) for view descriptions; a later registration of
    /// the same name replaces the creator.
    void RegisterViewCreator(const char* name, ViewCreatorProc creator);
    /// The creator registered under name, null when none.
    ViewCreatorProc FindViewCreator(const char* name) const;

    // Processes made by the library for the host (the routine table).
    void AdoptProcess(CEffectProcess* process);
    /// Deletes a live process; answers false when it is not one.
    bool DeleteProcess(CEffectProcess* process);
    bool IsLiveProcess(const CEffectProcess* process) const;

private:
    void Own(CEffectType* type);

    std::string mManufacturerNames;
    OSType mManufacturerID = 0;
    std::string mProductNames;
    int32_t mProductNumber = 0;
    std::set<int32_t> mGestalts;
    std::vector<CEffectType*> mOffered;
    std::vector<CEffectType*> mOwned;
    std::map<std::string, ViewCreatorProc> mViewCreators;
    std::vector<CEffectProcess*> mProcesses;
};

/// A group of signal-processing plug-ins.
class CDSPProcessGroup : public CProcessGroup {
public:
    CDSPProcessGroup();
    ~CDSPProcessGroup() override;
};

/// A group of effects.
class CEffectGroup : public CDSPProcessGroup {
public:
    CEffectGroup();
    ~CEffectGroup() override;
};
