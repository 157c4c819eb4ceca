// Stands in for the host library's effect process: the process of an effect
// type, set up by the library (type, sample rate, channels, host reference)
// before InitEffect, with the plug-in's own chunks and the library's
// complete-controls chunk 'elck' (every control's value except the excluded
// IDs), saved after the plug-in's chunks and restored after them.
#pragma once

#include "CProcess.h"

#include <string>
#include <vector>

/// Chunk IDs the library handles itself.
constexpr OSType kCompleteControlsChunkID = FourCharCode("elck");
constexpr OSType kMIDIChunkID = FourCharCode("midi");
constexpr const char* kCompleteControlsChunkName = "Complete Controls State";

class CEffectProcess : public CDSPProcess {
public:
    CEffectProcess();
    ~CEffectProcess() override;

    /// Called once by the library after set-up, before the host uses the
    /// process; the library's own does nothing.
    virtual void InitEffect();
    /// The per-process query that the effect type forwards; the library's own
    /// answers 0.
    virtual int32_t ProcessQuery(int32_t argument);

    /// Registers a chunk of the plug-in's own under a name; the plug-in
    /// answers its GetChunkSize, GetChunk and SetChunk. A second registration
    /// of an ID is ignored.
    void AddCustomChunk(const char* name, OSType chunkID);
    /// Chunks in save and restore order: the plug-in's, 'midi' for a MIDI
    /// process, then 'elck'.
    int32_t GetNumChunks() const;
    /// Chunk by 0-based index; false when out of range.
    bool GetChunkEntry(int32_t index, OSType* chunkID, const char** name) const;

    /// 'elck': the complete-controls chunk; other IDs are unknown (kErrUnsupported).
    ComponentResult GetChunkSize(OSType chunkID, int32_t* size) override;
    ComponentResult GetChunk(OSType chunkID, SFicPlugInChunk* chunk) override;
    ComponentResult SetChunk(OSType chunkID, SFicPlugInChunk* chunk) override;

    /// The type the process was made for (null before set-up).
    CEffectType* GetEffectType() const { return mEffectType; }
    /// The type's name of at most maxLength characters, as a C string (the
    /// buffer holds maxLength + 1 bytes); "" before set-up.
    void GetEffectTypeName(char* name, int32_t maxLength) const;

    /// Library set-up: type, sample rate, channel counts from the type's stem
    /// formats, host reference. Throws CDAEError for a rate <= 0 or a stem
    /// format other than mono or stereo.
    void SetUpProcess(CEffectType* type, int32_t sampleRate, uint32_t hostReference);

protected:
    /// Lists 'midi' among the chunks (MIDI processes).
    void ListMIDIChunk() { mListsMIDIChunk = true; }

private:
    struct ChunkEntry {
        OSType id;
        std::string name;
    };
    std::vector<ChunkEntry> mCustomChunks;
    bool mListsMIDIChunk = false;
    CEffectType* mEffectType = nullptr;
};
