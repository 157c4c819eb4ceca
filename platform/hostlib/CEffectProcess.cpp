/*
 * Describes a process's chunks to the host and saves and restores its control values in the
 * complete-controls chunk. SetUpProcess fixes the type, rate and channels first. GetNumChunks and
 * GetChunkEntry then give the chunk order, with the complete-controls chunk last. GetChunkSize,
 * GetChunk and SetChunk share one payload layout and one filter, IsControlInCompleteChunk, so a
 * change to either has to be made in all three. Values are matched by control ID on restore, so
 * saved records survive a reordering of the controls.
 */
#include "CEffectProcess.h"

#include "CDAEError.h"
#include "CEffectType.h"
#include "DigiExt.h"

#include <cstring>
#include <vector>

namespace {

// The complete-controls payload: version, count, then (ID, value) pairs, each
// a 32-bit word in machine byte order.
constexpr int32_t kCompleteControlsVersion = 1;
constexpr int32_t kCompleteControlsPrefix = 8;
constexpr int32_t kCompleteControlsEntry = 8;

// Copies bytes instead of casting the pointer, because the payload address need not be aligned for
// a 32-bit word.
void putWord(unsigned char* at, uint32_t word)
{
    std::memcpy(at, &word, sizeof(word));
}

uint32_t getWord(const unsigned char* at)
{
    uint32_t word;
    std::memcpy(&word, at, sizeof(word));
    return word;
}

} // namespace

CEffectProcess::CEffectProcess() = default;
CEffectProcess::~CEffectProcess() = default;

void CEffectProcess::InitEffect() {}

int32_t CEffectProcess::ProcessQuery(int32_t)
{
    return 0;
}

void CEffectProcess::AddCustomChunk(const char* name, OSType chunkID)
{
    // The first registration of an ID wins, and a later name for the same ID is dropped without an
    // error.
    for (const ChunkEntry& entry : mCustomChunks)
        if (entry.id == chunkID)
            return;
    // The library's own IDs are refused even for a process that lists no MIDI chunk; otherwise
    // GetChunkEntry could list the same ID twice.
    if (chunkID == kCompleteControlsChunkID || chunkID == kMIDIChunkID)
        return;
    mCustomChunks.push_back(ChunkEntry{chunkID, name ? name : ""});
}

int32_t CEffectProcess::GetNumChunks() const
{
    // The final 1 is the complete-controls chunk, which is present even when no custom chunk was
    // added.
    return static_cast<int32_t>(mCustomChunks.size()) + (mListsMIDIChunk ? 1 : 0) + 1;
}

// With two custom chunks and the MIDI chunk listed, indexes 0 and 1 are custom, 2 is 'midi' and 3
// is 'elck'. A custom chunk's name points into mCustomChunks, so a later AddCustomChunk can
// invalidate it.
bool CEffectProcess::GetChunkEntry(int32_t index, OSType* chunkID, const char** name) const
{
    if (index < 0 || index >= GetNumChunks())
        return false;
    const int32_t custom = static_cast<int32_t>(mCustomChunks.size());
    OSType id;
    const char* text;
    if (index < custom) {
        id = mCustomChunks[static_cast<size_t>(index)].id;
        text = mCustomChunks[static_cast<size_t>(index)].name.c_str();
    } else if (mListsMIDIChunk && index == custom) {
        id = kMIDIChunkID;
        text = "MIDI";
    } else {
        id = kCompleteControlsChunkID;
        text = kCompleteControlsChunkName;
    }
    if (chunkID) *chunkID = id;
    if (name) *name = text;
    return true;
}

ComponentResult CEffectProcess::GetChunkSize(OSType chunkID, int32_t* size)
{
    if (chunkID != kCompleteControlsChunkID)
        return kErrUnsupported;
    int32_t count = 0;
    // Control indexes are 1-based, here and in the loops below.
    for (int32_t i = 1; i <= GetNumControls(); ++i)
        if (IsControlInCompleteChunk(GetControl(i)->GetID()))
            ++count;
    // Three included controls give the header plus 8 + 3 * 8 = 32 bytes.
    if (size)
        *size = kPlugInChunkHeaderSize + kCompleteControlsPrefix + count * kCompleteControlsEntry;
    return kNoErr;
}

ComponentResult CEffectProcess::GetChunk(OSType chunkID, SFicPlugInChunk* chunk)
{
    if (chunkID != kCompleteControlsChunkID)
        return kErrUnsupported;
    if (!chunk)
        return kErrInvalidArgument;
    int32_t size = 0;
    GetChunkSize(chunkID, &size);
    // The room behind the record is checked before the first write, so a buffer that is too small
    // is left untouched.
    if (GetChunkRecordSize(chunk) < size)
        return kErrBufferTooSmall;
    unsigned char* payload = reinterpret_cast<unsigned char*>(chunk) + kPlugInChunkHeaderSize;
    // Works back from the size to the entry count: 24 bytes after the header give (24 - 8) / 8 =
    // 2. The loop below must apply the same filter as GetChunkSize, or it would write more or
    // fewer entries than were counted.
    const int32_t count = (size - kPlugInChunkHeaderSize - kCompleteControlsPrefix) / kCompleteControlsEntry;
    putWord(payload, kCompleteControlsVersion);
    putWord(payload + 4, static_cast<uint32_t>(count));
    unsigned char* at = payload + kCompleteControlsPrefix;
    for (int32_t i = 1; i <= GetNumControls(); ++i) {
        const CPluginControl* control = GetControl(i);
        if (!IsControlInCompleteChunk(control->GetID()))
            continue;
        putWord(at, control->GetID());
        putWord(at + 4, static_cast<uint32_t>(control->GetValue()));
        at += kCompleteControlsEntry;
    }
    chunk->fSize = size;
    return kNoErr;
}

ComponentResult CEffectProcess::SetChunk(OSType chunkID, SFicPlugInChunk* chunk)
{
    if (chunkID != kCompleteControlsChunkID)
        return kErrUnsupported;
    if (!chunk)
        return kErrInvalidArgument;
    // The record comes from a saved project: its sizes are checked against
    // the memory behind it before anything is read or applied.
    const int32_t total = chunk->fSize;
    // The lower bound guarantees that the version and count words can be read. A record with no
    // entries passes and changes nothing.
    if (total < kPlugInChunkHeaderSize + kCompleteControlsPrefix || total > GetChunkRecordSize(chunk))
        return kErrBadChunk;
    const unsigned char* payload = reinterpret_cast<const unsigned char*>(chunk) + kPlugInChunkHeaderSize;
    // Held in 64 bits so that the size check below cannot wrap: a count of 536870912 times 8 is
    // 4294967296, which would become 0 in 32 bits and pass for an empty record.
    const int64_t count = static_cast<int32_t>(getWord(payload + 4));
    if (static_cast<int32_t>(getWord(payload)) != kCompleteControlsVersion || count < 0
        || kPlugInChunkHeaderSize + kCompleteControlsPrefix + count * kCompleteControlsEntry != total)
        return kErrBadChunk;

    // Match IDs first so that a record is applied whole or not at all;
    // unknown and excluded IDs are skipped.
    std::vector<std::pair<int32_t, int32_t>> changes;
    const unsigned char* at = payload + kCompleteControlsPrefix;
    for (int64_t k = 0; k < count; ++k, at += kCompleteControlsEntry) {
        const OSType id = getWord(at);
        if (!IsControlInCompleteChunk(id))
            continue;
        for (int32_t i = 1; i <= GetNumControls(); ++i)
            if (GetControl(i)->GetID() == id) {
                changes.emplace_back(i, static_cast<int32_t>(getWord(at + 4)));
                break;
            }
    }
    // Runs in record order, so if an ID occurs twice the later value is the one left in place.
    for (const auto& change : changes)
        SetControlValueFromHost(change.first, change.second);
    return kNoErr;
}

void CEffectProcess::GetEffectTypeName(char* name, int32_t maxLength) const
{
    if (!name || maxLength < 0)
        return;
    // Holds a length byte and up to 255 characters. Zero filling makes it an empty string, which
    // is what a process without a type converts to "".
    unsigned char hostString[256] = {0};
    if (mEffectType)
        mEffectType->GetProcessNameOfLength(hostString, maxLength);
    DigiExt_PStrToCStr(hostString, name, maxLength + 1);
}

void CEffectProcess::SetUpProcess(CEffectType* type, int32_t sampleRate, uint32_t hostReference)
{
    // All checks come before the first assignment, so a throw leaves the process as it was.
    if (!type || sampleRate <= 0)
        throw CDAEError(kErrInvalidArgument);
    const int32_t inputs = GetChannelCountForStemFormat(type->GetInputStemFormat());
    const int32_t outputs = GetChannelCountForStemFormat(type->GetOutputStemFormat());
    if (inputs == 0 || outputs == 0)
        throw CDAEError(kErrUnsupported);
    mEffectType = type;
    SetSampleRateAndChannels(sampleRate, inputs, outputs);
    SetHostReference(hostReference);
}
