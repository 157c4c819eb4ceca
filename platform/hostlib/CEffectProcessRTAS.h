// Stands in for the host library's real-time part of an effect process: the
// block render the host calls and the side-chain state it reads.
#pragma once

#include "CDAEError.h"
#include "CEffectProcess.h"

class CEffectProcessRTAS : public virtual CEffectProcess {
public:
    CEffectProcessRTAS();
    ~CEffectProcessRTAS() override;

    /// Renders one block: inputs are the host's channels (mono {M, K},
    /// stereo {L, R, K}, K the side chain), outputs its output channels. The
    /// library's own copies each input to its output.
    virtual void RenderAudio(float** inputs, float** outputs, int32_t frames);

    /// Side-chain state as the host sets it: enabled byte (1 = enabled) and
    /// connection (kSideChainUnconnected = none).
    void SetSideChain(uint8_t enabled, int32_t connection);
    bool IsSideChainEnabled() const { return mSideChainEnabled == 1; }
    int32_t GetSideChainConnection() const { return mSideChainConnection; }

private:
    uint8_t mSideChainEnabled = 0;
    int32_t mSideChainConnection;
};
