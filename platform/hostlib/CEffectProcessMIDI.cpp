/*
 * Connects a MIDI process to the host's transport and passes host packets to its nodes.
 * ConnectTransport stores the interface and its version in a transport record, and the query
 * functions check such a record before they call through it. DeliverDirectMIDI walks the node
 * list, which nodes join in their constructor and leave in their destructor. The process deletes
 * the nodes still listed when it is destroyed, so they must be allocated with new. The MIDI chunk
 * is a bare header; other chunk IDs go to CEffectProcess.
 */
#include "CEffectProcessMIDI.h"

#include "CDAEError.h"

#include <algorithm>

// --- transport queries ----------------------------------------------------------

namespace {

// The version must be strictly above versionAbove, so passing 6 demands at least 7. With version
// 5, tempo (above 1) and ticks (above 3) are answered, while the sample location (above 6) gives
// kErrTransportTooOld. A record without an interface fails first, whatever its version.
ComponentResult check(const SFicTransportRecord& transport, int32_t versionAbove)
{
    if (!transport.interface)
        return kErrUnsupported;
    return transport.version > versionAbove ? kNoErr : kErrTransportTooOld;
}

} // namespace

ComponentResult TransportGetCurrentLocation(const SFicTransportRecord& transport, int64_t* sampleLocation)
{
    // kNoErr is 0, so the branch is taken for errors alone and the interface is never called after
    // a failed check.
    if (ComponentResult r = check(transport, 6))
        return r;
    return transport.interface->GetCurrentSampleLocation(sampleLocation);
}

ComponentResult TransportGetTempo(const SFicTransportRecord& transport, double* beatsPerMinute)
{
    if (ComponentResult r = check(transport, 1))
        return r;
    return transport.interface->GetTempo(beatsPerMinute);
}

ComponentResult TransportGetTimeSignature(const SFicTransportRecord& transport, int32_t* numerator,
                                          int32_t* denominator)
{
    if (ComponentResult r = check(transport, 1))
        return r;
    return transport.interface->GetTimeSignature(numerator, denominator);
}

ComponentResult TransportIsPlaying(const SFicTransportRecord& transport, uint8_t* playing)
{
    if (ComponentResult r = check(transport, 1))
        return r;
    return transport.interface->IsPlaying(playing);
}

ComponentResult TransportGetCurrentTicks(const SFicTransportRecord& transport, int64_t* ticks)
{
    if (ComponentResult r = check(transport, 3))
        return r;
    return transport.interface->GetCurrentTickPosition(ticks);
}

ComponentResult TransportGetLoop(const SFicTransportRecord& transport, uint8_t* active, int64_t* startTicks,
                                 int64_t* endTicks)
{
    if (ComponentResult r = check(transport, 3))
        return r;
    return transport.interface->GetLoop(active, startTicks, endTicks);
}

ComponentResult TransportGetBarBeatTicks(const SFicTransportRecord& transport, int64_t sampleLocation,
                                         int32_t* bar, int32_t* beat, int64_t* ticks)
{
    if (ComponentResult r = check(transport, 6))
        return r;
    return transport.interface->GetBarBeatTicks(sampleLocation, bar, beat, ticks);
}

// --- the MIDI part ------------------------------------------------------------------

CEffectProcessMIDI::CEffectProcessMIDI()
{
    ListMIDIChunk();
}

CEffectProcessMIDI::~CEffectProcessMIDI()
{
    // Unregisters before the nodes go, while the object is still intact, because the registration
    // was made with this pointer.
    if (mRegistered)
        DAE_UnregisterDirectMIDIClient(this);
    std::vector<CEffectMIDIDirectDeliveryNode*> nodes;
    // Emptying the list and clearing mPart stops the node destructor from calling RemoveNode,
    // which would otherwise change the list during the loop. A node deleted earlier has already
    // left the list, so it is not deleted twice.
    nodes.swap(mNodes);
    for (CEffectMIDIDirectDeliveryNode* node : nodes) {
        node->mPart = nullptr;
        delete node;
    }
}

ComponentResult CEffectProcessMIDI::ConnectTransport()
{
    const DAETransportInterface* interface = nullptr;
    int32_t version = 0;
    const ComponentResult result = DAE_RegisterDirectMIDIClient(this, &interface, &version);
    if (result != kNoErr) {
        // Clearing the record makes later queries answer kErrUnsupported instead of using an
        // interface from an earlier connection. mRegistered is left alone, so an earlier
        // registration is still undone by the destructor.
        mTransport = SFicTransportRecord{nullptr, 0};
        return result;
    }
    mRegistered = true;
    mTransport = SFicTransportRecord{interface, version};
    return kNoErr;
}

CEffectMIDIDirectDeliveryNode* CEffectProcessMIDI::GetMIDINode(int32_t index) const
{
    if (index < 0 || index >= GetNumMIDINodes())
        return nullptr;
    return mNodes[static_cast<size_t>(index)];
}

ComponentResult CEffectProcessMIDI::DeliverDirectMIDI(int32_t flag, const void* packet, int32_t* answer)
{
    bool delivered = false;
    int32_t result = 0;
    // A routine may delete or add nodes; deliver to the nodes present now
    // that are still listed when their turn comes.
    const std::vector<CEffectMIDIDirectDeliveryNode*> nodes = mNodes;
    for (CEffectMIDIDirectDeliveryNode* node : nodes) {
        // The list search must come before IsActive, since a node that is no longer listed may be
        // deleted and must not be dereferenced. Nodes added by a routine wait for the next packet.
        if (std::find(mNodes.begin(), mNodes.end(), node) == mNodes.end() || !node->IsActive())
            continue;
        // Each delivery overwrites the result, so with several active nodes the caller gets the
        // answer of the last one.
        result = node->Deliver(flag, packet);
        delivered = true;
    }
    // Without an active node the answer is left unwritten.
    if (!delivered)
        return kErrBadIndex;
    if (answer)
        *answer = result;
    return kNoErr;
}

void CEffectProcessMIDI::RemoveNode(CEffectMIDIDirectDeliveryNode* node)
{
    // Keeps the order of the remaining nodes, which is also the delivery order, and does nothing
    // for a node that is not listed.
    mNodes.erase(std::remove(mNodes.begin(), mNodes.end(), node), mNodes.end());
}

ComponentResult CEffectProcessMIDI::GetChunkSize(OSType chunkID, int32_t* size)
{
    if (chunkID != kMIDIChunkID)
        return CEffectProcess::GetChunkSize(chunkID, size);
    if (size)
        *size = kPlugInChunkHeaderSize;
    return kNoErr;
}

ComponentResult CEffectProcessMIDI::GetChunk(OSType chunkID, SFicPlugInChunk* chunk)
{
    if (chunkID != kMIDIChunkID)
        return CEffectProcess::GetChunk(chunkID, chunk);
    if (!chunk)
        return kErrInvalidArgument;
    if (GetChunkRecordSize(chunk) < kPlugInChunkHeaderSize)
        return kErrBufferTooSmall;
    chunk->fSize = kPlugInChunkHeaderSize;
    return kNoErr;
}

ComponentResult CEffectProcessMIDI::SetChunk(OSType chunkID, SFicPlugInChunk* chunk)
{
    if (chunkID != kMIDIChunkID)
        return CEffectProcess::SetChunk(chunkID, chunk);
    if (!chunk)
        return kErrInvalidArgument;
    // A record longer than the header is accepted if it fits its memory, but its payload is
    // ignored and no state changes.
    if (chunk->fSize < kPlugInChunkHeaderSize || chunk->fSize > GetChunkRecordSize(chunk))
        return kErrBadChunk;
    return kNoErr;
}

// --- nodes -----------------------------------------------------------------------------

CEffectMIDIDirectDeliveryNode::CEffectMIDIDirectDeliveryNode(CEffectProcessMIDI* midiPart, const char* name,
                                                             void* context, DirectMIDIDeliveryProc routine)
    : mPart(midiPart), mName(name ? name : ""), mContext(context), mRoutine(routine)
{
    // Throws before the node is listed. A constructor that throws runs no destructor, so the
    // process never holds a pointer to a failed node.
    if (!midiPart || !routine)
        throw CDAEError(kErrInvalidArgument);
    // The node is listed from here on but starts inactive, so it gets no packets from
    // DeliverDirectMIDI until Activate is called.
    midiPart->AddNode(this);
}

CEffectMIDIDirectDeliveryNode::~CEffectMIDIDirectDeliveryNode()
{
    // mPart is null when the process itself is deleting the node.
    if (mPart)
        mPart->RemoveNode(this);
}

int32_t CEffectMIDIDirectDeliveryNode::Deliver(int32_t flag, const void* packet)
{
    // Does not test mActive; DeliverDirectMIDI does that. The routine cannot be null, as the
    // constructor rejects that.
    return mRoutine(flag, packet, mContext);
}
