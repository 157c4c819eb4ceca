// Stands in for the host library's offline part of an effect process: one
// connection record per input and output channel (buffer and sample count)
// and the offline render the host calls.
#pragma once

#include "CEffectProcess.h"

/// A channel's buffer in an offline pass and its sample count.
struct OfflineConnection {
    float* buffer;
    int32_t count;
};

constexpr int32_t kMaxOfflineConnections = 48;

class CEffectProcessAS : public virtual CEffectProcess {
public:
    CEffectProcessAS();
    ~CEffectProcessAS() override;

    /// Processes the connected buffers; answers the frames done. The
    /// library's own does nothing and answers 0.
    virtual int32_t RenderAudio(int32_t argument);

    /// The record of channel 0..47, null when the channel is not connected.
    OfflineConnection* GetInputConnection(int32_t channel);
    OfflineConnection* GetOutputConnection(int32_t channel);
    /// Connects (buffer non-null) or disconnects a channel; false for a bad channel.
    bool SetInputConnection(int32_t channel, float* buffer, int32_t count);
    bool SetOutputConnection(int32_t channel, float* buffer, int32_t count);
    /// Releases the offline part: every record disconnected. Safe to repeat.
    void ReleaseOfflinePart();

private:
    OfflineConnection mInputs[kMaxOfflineConnections] = {};
    OfflineConnection mOutputs[kMaxOfflineConnections] = {};
    bool mInputConnected[kMaxOfflineConnections] = {};
    bool mOutputConnected[kMaxOfflineConnections] = {};
};
