// Stands in for the host library's direct-MIDI node: a named input of a MIDI
// process whose delivery routine gets each host packet while it is active.
#pragma once

#include <cstdint>
#include <string>

class CEffectProcessMIDI;

/// Delivery routine: flag (0 for a plain packet), the packet (timestamp word
/// at byte 0, MIDI bytes at 8..10), the node's context. Answers a result.
typedef int32_t (*DirectMIDIDeliveryProc)(int32_t flag, const void* packet, void* context);

class CEffectMIDIDirectDeliveryNode {
public:
    /// A node of midiPart (which lists it until the node is deleted); throws
    /// CDAEError(kErrInvalidArgument) without a part or a routine.
    CEffectMIDIDirectDeliveryNode(CEffectProcessMIDI* midiPart, const char* name, void* context,
                                  DirectMIDIDeliveryProc routine);
    virtual ~CEffectMIDIDirectDeliveryNode();
    CEffectMIDIDirectDeliveryNode(const CEffectMIDIDirectDeliveryNode&) = delete;
    CEffectMIDIDirectDeliveryNode& operator=(const CEffectMIDIDirectDeliveryNode&) = delete;

    /// Packets reach the routine only while the node is active.
    void Activate() { mActive = true; }
    void Deactivate() { mActive = false; }
    bool IsActive() const { return mActive; }
    const char* GetName() const { return mName.c_str(); }
    /// Calls the routine with the packet; answers its result.
    int32_t Deliver(int32_t flag, const void* packet);

private:
    friend class CEffectProcessMIDI;
    CEffectProcessMIDI* mPart;
    std::string mName;
    void* mContext;
    DirectMIDIDeliveryProc mRoutine;
    bool mActive = false;
};
