// Stands in for the host library's MIDI-capable effect process: the
// direct-MIDI client registration with the host's engine, the transport
// record (interface and version) it yields, the process's direct-MIDI nodes,
// and the 'midi' chunk (header only: the nodes keep no state).
#pragma once

#include "CEffectMIDIDirectDeliveryNode.h"
#include "CEffectProcess.h"
#include "DAE.h"

#include <vector>

/// The host's transport as the MIDI part obtained it.
struct SFicTransportRecord {
    const DAETransportInterface* interface;
    int32_t version;
};

// Transport queries. Each answers 0 with its outputs filled, kErrUnsupported
// without an interface, or kErrTransportTooOld (-9145), asking nothing, when
// the interface's version is too old (ticks are 960000 per quarter note): sample location needs a version above
// 6; tempo, time signature and playing above 1; ticks and loop above 3; bar,
// beat and ticks of a sample location 7 or later.
ComponentResult TransportGetCurrentLocation(const SFicTransportRecord& transport, int64_t* sampleLocation);
ComponentResult TransportGetTempo(const SFicTransportRecord& transport, double* beatsPerMinute);
ComponentResult TransportGetTimeSignature(const SFicTransportRecord& transport, int32_t* numerator,
                                          int32_t* denominator);
ComponentResult TransportIsPlaying(const SFicTransportRecord& transport, uint8_t* playing);
ComponentResult TransportGetCurrentTicks(const SFicTransportRecord& transport, int64_t* ticks);
ComponentResult TransportGetLoop(const SFicTransportRecord& transport, uint8_t* active, int64_t* startTicks,
                                 int64_t* endTicks);
ComponentResult TransportGetBarBeatTicks(const SFicTransportRecord& transport, int64_t sampleLocation,
                                         int32_t* bar, int32_t* beat, int64_t* ticks);

class CEffectProcessMIDI : public virtual CEffectProcess {
public:
    CEffectProcessMIDI();
    /// Unregisters the client and deletes the nodes still listed.
    ~CEffectProcessMIDI() override;

    /// Registers the direct-MIDI client with the engine and obtains the
    /// transport; answers 0, or the engine's error (the record then holds no
    /// interface).
    ComponentResult ConnectTransport();
    const SFicTransportRecord* GetTransportRecord() const { return &mTransport; }
    /// The MIDI part that nodes are made for.
    CEffectProcessMIDI* GetMIDIPart() { return this; }

    int32_t GetNumMIDINodes() const { return static_cast<int32_t>(mNodes.size()); }
    CEffectMIDIDirectDeliveryNode* GetMIDINode(int32_t index) const;
    /// Delivers a packet to each active node; answer = the last routine's
    /// result. kErrBadIndex when no node is active.
    ComponentResult DeliverDirectMIDI(int32_t flag, const void* packet, int32_t* answer);

    /// 'midi': the MIDI part's chunk; everything else goes to the effect process.
    ComponentResult GetChunkSize(OSType chunkID, int32_t* size) override;
    ComponentResult GetChunk(OSType chunkID, SFicPlugInChunk* chunk) override;
    ComponentResult SetChunk(OSType chunkID, SFicPlugInChunk* chunk) override;

private:
    friend class CEffectMIDIDirectDeliveryNode;
    void AddNode(CEffectMIDIDirectDeliveryNode* node) { mNodes.push_back(node); }
    void RemoveNode(CEffectMIDIDirectDeliveryNode* node);

    std::vector<CEffectMIDIDirectDeliveryNode*> mNodes;
    SFicTransportRecord mTransport = {nullptr, 0};
    bool mRegistered = false;
};
