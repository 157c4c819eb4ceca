#pragma once
// EnvelopeFollower: the level of a signal for the modulation matrix. Each
// sample's magnitude runs through a second-order low-pass (Q = sqrt 2), then
// a level that rises with the attack coefficient and falls with the release
// coefficient; the output is scale x max(0, level - threshold).
//
// Lifecycle, as for every DSP unit here: construction holds nothing but
// numbers; design(rate, settings) sets the rate-dependent coefficients;
// reset() zeroes the filter state and the level; process is noexcept and
// allocates nothing. design runs on the thread that applies the effect's
// settings, everything else on the audio thread.

#include <cstdint>

class EnvelopeFollower {
public:
    struct Settings {
        double lowPassHz;    ///< low-pass corner; limited to 0.45 x the rate
        double attackMs;     ///< rise time of the level (0: no rise)
        double releaseMs;    ///< fall time of the level (0: no fall)
        double thresholdDb;  ///< level subtracted from the output
        double scaleDb;      ///< gain of the output
    };

    /// Coefficients for `settings` at `sampleRate`. The low-pass is the
    /// cookbook form (R. Bristow-Johnson, "Cookbook formulae for audio EQ
    /// biquad filter coefficients") with alpha = sin(w) / sqrt 8.
    void design(double sampleRate, const Settings& settings) noexcept;
    /// Clears the filter state and the level.
    void reset() noexcept;
    /// Replaces each of the `frames` samples of `buffer` by the follower's output.
    void process(double* buffer, int32_t frames) noexcept;

private:
    friend struct EnvelopeFollowerProbe;

    double filter[5] = {0, 0, 0, 0, 0};  ///< b0, b1, b2, a1, a2
    double state[4] = {0, 0, 0, 0};      ///< x1, x2, y1, y2
    double level = 0.0;
    double attack = 0.0;
    double release = 0.0;
    double threshold = 0.0;
    double scale = 1.0;
};
