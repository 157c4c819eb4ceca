/*
 * Provides the two rendering halves of an effect process: a real-time one that copies each input
 * block to its output, and an offline one that keeps a table of caller-supplied buffers per
 * channel. Offline setters fill a channel's slot, getters hand the slot out while it is connected,
 * and the release step, which the destructor also runs, empties the whole table.
 */
#include "CEffectProcessAS.h"
#include "CEffectProcessRTAS.h"

#include <cstring>

// --- real time ------------------------------------------------------------------------

CEffectProcessRTAS::CEffectProcessRTAS() : mSideChainConnection(kSideChainUnconnected) {}

CEffectProcessRTAS::~CEffectProcessRTAS() = default;

void CEffectProcessRTAS::RenderAudio(float** inputs, float** outputs, int32_t frames)
{
    if (!inputs || !outputs || frames <= 0)
        return;
    // The loop counts outputs, so with two outputs and inputs {L, R, K} only L and R are copied. A
    // channel with a null pointer is skipped and its output left untouched; equal pointers mean
    // the audio is already in place.
    for (int32_t c = 0; c < GetNumOutputs(); ++c)
        if (inputs[c] && outputs[c] && inputs[c] != outputs[c])
            std::memmove(outputs[c], inputs[c], sizeof(float) * static_cast<size_t>(frames));
}

void CEffectProcessRTAS::SetSideChain(uint8_t enabled, int32_t connection)
{
    mSideChainEnabled = enabled;
    mSideChainConnection = connection;
}

// --- offline -----------------------------------------------------------------------------

CEffectProcessAS::CEffectProcessAS() = default;

CEffectProcessAS::~CEffectProcessAS()
{
    ReleaseOfflinePart();
}

int32_t CEffectProcessAS::RenderAudio(int32_t)
{
    return 0;
}

OfflineConnection* CEffectProcessAS::GetInputConnection(int32_t channel)
{
    if (channel < 0 || channel >= kMaxOfflineConnections || !mInputConnected[channel])
        return nullptr;
    return &mInputs[channel];
}

OfflineConnection* CEffectProcessAS::GetOutputConnection(int32_t channel)
{
    if (channel < 0 || channel >= kMaxOfflineConnections || !mOutputConnected[channel])
        return nullptr;
    return &mOutputs[channel];
}

bool CEffectProcessAS::SetInputConnection(int32_t channel, float* buffer, int32_t count)
{
    if (channel < 0 || channel >= kMaxOfflineConnections)
        return false;
    // A null buffer disconnects the channel: the count is forced to 0 and the getter then answers
    // null. The call still succeeds, because only a bad index makes it fail.
    mInputs[channel] = OfflineConnection{buffer, buffer ? count : 0};
    mInputConnected[channel] = buffer != nullptr;
    return true;
}

bool CEffectProcessAS::SetOutputConnection(int32_t channel, float* buffer, int32_t count)
{
    if (channel < 0 || channel >= kMaxOfflineConnections)
        return false;
    mOutputs[channel] = OfflineConnection{buffer, buffer ? count : 0};
    mOutputConnected[channel] = buffer != nullptr;
    return true;
}

void CEffectProcessAS::ReleaseOfflinePart()
{
    // Only forgets the pointers; the buffers are not freed here.
    for (int32_t c = 0; c < kMaxOfflineConnections; ++c) {
        mInputs[c] = OfflineConnection{nullptr, 0};
        mOutputs[c] = OfflineConnection{nullptr, 0};
        mInputConnected[c] = false;
        mOutputConnected[c] = false;
    }
}
