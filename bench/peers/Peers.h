// The pitch shifters the effect is measured against, each behind one small
// interface that takes a stereo block of 256 frames or fewer and pulls out
// what the peer has ready: SoundTouch (default and quick seek), Rubber Band's
// real-time engines R2 and R3, and the LADSPA plug-ins TAP Pitch Shifter and
// AM pitchshifter (one instance per channel), all as Debian installs them.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace vlbench {

class Peer {
public:
    virtual ~Peer() = default;
    /// Shifts one stereo block (`frames` samples in each of left and right).
    virtual void process(const float* left, const float* right, int frames) = 0;
};

/// Every peer at `semitones` of shift for 48 kHz stereo, in table order; a
/// peer that cannot be made is left out with a note on standard error.
struct NamedPeer {
    std::string name;
    std::unique_ptr<Peer> peer;
};
std::vector<NamedPeer> makePeers(double semitones, int sampleRate, int maxBlock);

/// The names makePeers gives, in its order.
std::vector<std::string> peerNames();

}  // namespace vlbench
