/*
 * Keeps the description of one plug-in type as plain values and turns it into a process through a
 * stored factory. The Define methods fill in the values, the getters return them, and a whole
 * description can be cloned from another type. Bad channel codes, bad setting indexes and an
 * absent factory are reported by throwing CDAEError, while null pointers are skipped.
 */
#include "CEffectType.h"

#include "CDAEError.h"
#include "CProcess.h"

#include <algorithm>
#include <cstring>
#include <vector>

int32_t GetStemFormatForChannels(int32_t channelCode)
{
    if (channelCode < 0 || channelCode > 10)
        throw CDAEError(kErrUnknownException);
    return channelCode + 1;
}

int32_t GetChannelCountForStemFormat(int32_t stemFormat)
{
    // Formats 1 and 2 equal their channel counts, so they pass straight through. Channel code 1
    // becomes format 2 and so two channels; code 2 becomes format 3, which answers 0.
    return stemFormat == 1 || stemFormat == 2 ? stemFormat : 0;
}

CEffectType::CEffectType(OSType typeID, int32_t kind) : mTypeID(typeID), mKind(kind)
{
    mProperties.insert(kDefaultTypeProperty);
}

CEffectType::~CEffectType() = default;

void CEffectType::DefineNames(const char* names)
{
    mNames = names ? names : "";
}

void CEffectType::GetProcessNameOfLength(unsigned char* hostString, int32_t maxLength) const
{
    if (!hostString)
        return;
    // One length byte can express at most 255 characters; a negative maxLength counts as 0.
    const size_t limit = static_cast<size_t>(std::clamp(maxLength, 0, 255));
    std::vector<std::string> names;
    size_t start = 0;
    // Splits at newlines and always yields at least one entry, even for empty names, so
    // names.back() below is valid.
    for (;;) {
        const size_t end = mNames.find('\n', start);
        names.push_back(mNames.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    // Fallback for when nothing fits, replaced by the first name that does. With
    // "Compressor\nComp", a limit of 6 picks "Comp" and a limit of 3 leaves "Com". Because the
    // first fit wins, names must be listed longest first.
    std::string chosen = names.back().substr(0, limit);
    for (const std::string& name : names)
        if (name.size() <= limit) {
            chosen = name;
            break;
        }
    // The string carries no terminating NUL, so the caller's buffer needs room for the limit plus
    // the length byte.
    hostString[0] = static_cast<unsigned char>(chosen.size());
    std::memcpy(hostString + 1, chosen.data(), chosen.size());
}

void CEffectType::DefineChannelCodes(int32_t input, int32_t output, int32_t third)
{
    mChannelCodes[0] = input;
    mChannelCodes[1] = output;
    mChannelCodes[2] = third;
}

void CEffectType::GetChannelCodes(int32_t* input, int32_t* output, int32_t* third) const
{
    if (input) *input = mChannelCodes[0];
    if (output) *output = mChannelCodes[1];
    if (third) *third = mChannelCodes[2];
}

void CEffectType::DefineStemFormats(int32_t input, int32_t output)
{
    mInputStemFormat = input;
    mOutputStemFormat = output;
}

void CEffectType::DefineNumericSetting(int32_t index, int32_t value)
{
    if (index < 0 || index >= kNumNumericSettings)
        throw CDAEError(kErrBadIndex);
    mNumericSettings[index] = value;
}

int32_t CEffectType::GetNumericSetting(int32_t index) const
{
    if (index < 0 || index >= kNumNumericSettings)
        throw CDAEError(kErrBadIndex);
    return mNumericSettings[index];
}

void CEffectType::CopySettingsFrom(const CEffectType* source)
{
    if (!source || source == this)
        return;
    mNames = source->mNames;
    std::copy(std::begin(source->mChannelCodes), std::end(source->mChannelCodes), mChannelCodes);
    mInputStemFormat = source->mInputStemFormat;
    mOutputStemFormat = source->mOutputStemFormat;
    mProductID = source->mProductID;
    mFactory = source->mFactory;
    std::copy(std::begin(source->mNumericSettings), std::end(source->mNumericSettings), mNumericSettings);
    mProperties = source->mProperties;
}

CProcess* CEffectType::CreateProcess() const
{
    if (!mFactory)
        throw CDAEError(kErrUnsupported);
    // A null from the factory is passed on, so callers must check for it as well as catch the
    // exception.
    return mFactory();
}

CEffectTypeRTAS::CEffectTypeRTAS(OSType typeID) : CEffectType(typeID, kEffectTypeKindRealTime) {}

CEffectTypeAS::CEffectTypeAS(OSType typeID) : CEffectType(typeID, kEffectTypeKindOffline) {}
