// Stands in for the host library's effect types: what the host is offered
// for each kind of plug-in instance (IDs, names, channel and stem-format
// codes, property codes, numeric settings) and the factory that makes its
// process. The codes' meanings belong to the host; the library keeps values.
#pragma once

#include "PlugInTypes.h"

#include <set>
#include <string>

class CProcess;
class CProcessGroup;

/// Makes a new process; null when memory cannot be had.
typedef CProcess* (*ProcessFactoryProc)();

/// Type kinds the library reports.
enum : int32_t {
    kEffectTypeKindOffline = 2,
    kEffectTypeKindRealTime = 3,
};

/// The property code every new type carries.
constexpr int32_t kDefaultTypeProperty = 1;
/// Number of numeric type settings; each starts at 1.
constexpr int32_t kNumNumericSettings = 5;

/// Stem format of a channel code: 0 (mono) -> 1, 1 (stereo) -> 2, and the
/// other valid codes 2..10 -> code + 1. Throws CDAEError(-7401) for a code
/// outside 0..10.
int32_t GetStemFormatForChannels(int32_t channelCode);

/// Channel count of a stem format the library can render (1 or 2), 0 for any
/// other format.
int32_t GetChannelCountForStemFormat(int32_t stemFormat);

class CEffectType {
public:
    CEffectType(OSType typeID, int32_t kind);
    virtual ~CEffectType();

    OSType GetTypeID() const { return mTypeID; }
    int32_t GetKind() const { return mKind; }

    /// Names as "long\nshort" (any number of lines, longest first).
    void DefineNames(const char* names);
    const char* GetNames() const { return mNames.c_str(); }
    /// Writes the longest of the names that fits maxLength characters as a
    /// length-prefixed host string (the last name cut when none fits).
    void GetProcessNameOfLength(unsigned char* hostString, int32_t maxLength) const;

    void DefineChannelCodes(int32_t input, int32_t output, int32_t third);
    void GetChannelCodes(int32_t* input, int32_t* output, int32_t* third) const;
    void DefineStemFormats(int32_t input, int32_t output);
    int32_t GetInputStemFormat() const { return mInputStemFormat; }
    int32_t GetOutputStemFormat() const { return mOutputStemFormat; }
    void DefineProductID(OSType id) { mProductID = id; }
    OSType GetProductID() const { return mProductID; }
    void DefineFactory(ProcessFactoryProc factory) { mFactory = factory; }
    ProcessFactoryProc GetFactory() const { return mFactory; }
    /// Numeric setting index 0..4; throws CDAEError(kErrBadIndex) otherwise.
    void DefineNumericSetting(int32_t index, int32_t value);
    int32_t GetNumericSetting(int32_t index) const;

    /// Adds a property code (a set: a present code changes nothing).
    void AddTypeProperty(int32_t code) { mProperties.insert(code); }
    bool HasTypeProperty(int32_t code) const { return mProperties.count(code) != 0; }
    const std::set<int32_t>& GetTypeProperties() const { return mProperties; }

    /// Takes over source's property set, names, channel codes, stem formats,
    /// product ID, factory and numeric settings, replacing its own; the type
    /// ID, the kind and the group link stay. A null source changes nothing.
    void CopySettingsFrom(const CEffectType* source);

    /// The link from the type to its group.
    void SetGroup(CProcessGroup* group) { mGroup = group; }
    CProcessGroup* GetGroup() const { return mGroup; }

    /// A new process from the factory: null when the factory gives none;
    /// throws CDAEError(kErrUnsupported) without a factory. Exceptions from
    /// the factory pass on.
    CProcess* CreateProcess() const;

private:
    OSType mTypeID;
    int32_t mKind;
    std::string mNames;
    int32_t mChannelCodes[3] = {0, 0, 0};
    int32_t mInputStemFormat = 1;
    int32_t mOutputStemFormat = 1;
    OSType mProductID = 0;
    ProcessFactoryProc mFactory = nullptr;
    int32_t mNumericSettings[kNumNumericSettings] = {1, 1, 1, 1, 1};
    std::set<int32_t> mProperties;
    CProcessGroup* mGroup = nullptr;
};

/// A real-time type (kind 3).
class CEffectTypeRTAS : public CEffectType {
public:
    explicit CEffectTypeRTAS(OSType typeID);
};

/// An offline type (kind 2).
class CEffectTypeAS : public CEffectType {
public:
    explicit CEffectTypeAS(OSType typeID);
};
