#pragma once
// The module-wide random source: L'Ecuyer's combination of two multiplicative
// congruential generators with a Bays-Durham shuffle of 32 entries, as
// published as ran2 in Numerical Recipes in C, 2nd edition (Press et al.,
// 1992, section 7.1), in 32-bit Schrage arithmetic. One state per loaded
// module, zero at load and seeded on first use, so every load gives the same
// sequence; there is no seeding interface.
//
// Calling context: any thread (the audio thread for random LFO shapes and the
// sequencer's random order, the editor thread for shape choices), without a
// lock. Each draw computes in locals and stores the state once at its end,
// so a draw never sees a half-updated shuffle value and never indexes
// outside the table.

/// Uniform in (0, 1): at least 1/(2^31 - 85), at most 1 - 1.2e-7.
double randomUniform();

/// 2 * randomUniform() - 1, in (-1, 1).
double randomBipolar();
