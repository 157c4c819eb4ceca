// The built-in test signal, for renders without an input file: a chord of
// three sines (A3, C#4, E4) that swells in and out once a second, with a
// short burst of noise at the start of every second, the same on every run.
// Stereo has the chord in both channels and different noise in each.
#pragma once

#include <cstdint>
#include <vector>

namespace vltool {

constexpr double kTestSignalSeconds = 4.0;

/// kTestSignalSeconds of the signal at rate, with 1 or 2 channels; peaks
/// stay below 0.8.
std::vector<std::vector<float>> makeTestSignal(int32_t rate, int32_t channels);

} // namespace vltool
