// Host-call sequences on the effect as a VST-style host drives it: the
// fixed sequences validators use (rates and resumes in every order, a render
// right after construction, a rate changed while running with a render at
// once, resumes twice), then seeded random steps over rates, resumes, renders
// of any length, programs, parameters, chunks, MIDI and the transport. Every
// render passes the output check; every chunk saved parses.
#include "GroupSupport.h"
#include "StateSupport.h"

#include <climits>
#include <type_traits>

namespace rel {
namespace {

// Only the exact value "1" in VL_NIGHTLY selects the nightly count; unset, empty or any other text
// gives the ci count. The null test has to come first, as strcmp needs a real string.
int nightlyOr(int ci, int nightly)
{
    const char* n = std::getenv("VL_NIGHTLY");
    return n && std::strcmp(n, "1") == 0 ? nightly : ci;
}

// Runs a table of named call sequences, each on its own rig, and reports the first failed render
// of each by the sequence's name.
TEST(LoadSequences, FixedSequences)
{
    runGroup("L2 fixed sequences", 300, [] {
        CellTally tally("L2 fixed sequences");
        Rng rng = rngFor("L2 fixed");
        FpuMode mode(true);
        struct Sequence {
            const char* name;
            // Returns an empty string when the sequence passed, else the text of its first
            // failure.
            std::function<std::string(EffectRig&)> run;
        };
        // The generator is captured by reference, so the noise runs on from one sequence to the
        // next; adding or reordering sequences changes the input of those after it.
        auto render = [&rng](EffectRig& rig, int frames) {
            return renderNoise(rig, 0.0, frames, Layout::StereoSideChain, true, rng, 1, 1);
        };
        const Sequence sequences[] = {
            {"render right after construction", [&](EffectRig& rig) { return render(rig, 512); }},
            {"4 x (rate, resume, render)", [&](EffectRig& rig) {
                 std::string f;
                 for (double rate : {44100.0, 96000.0, 22050.0, 48000.0}) {
                     rig.setSampleRate(rate);
                     rig.plug().resume();
                     // After a failure the remaining rates are still set and resumed, but no
                     // longer rendered, so the first message is kept.
                     if (f.empty())
                         f = render(rig, 512);
                 }
                 return f;
             }},
            {"rate changed while running, render at once", [&](EffectRig& rig) {
                 std::string f = render(rig, 512);
                 for (double rate : {192000.0, 8000.0, 44100.0}) {
                     // No resume follows the rate change here, unlike the sequence above: the next
                     // render meets the new rate directly.
                     rig.setSampleRate(rate);
                     if (f.empty())
                         f = render(rig, 512);
                 }
                 return f;
             }},
            {"resume twice", [&](EffectRig& rig) {
                 rig.plug().resume();
                 rig.plug().resume();
                 return render(rig, 512);
             }},
            {"rate without a resume, then a resume", [&](EffectRig& rig) {
                 rig.setSampleRate(176400.0);
                 std::string f = render(rig, 2048);
                 rig.plug().resume();
                 return f.empty() ? render(rig, 2048) : f;
             }},
            {"block sizes growing and shrinking", [&](EffectRig& rig) {
                 std::string f;
                 // The 0 sits between 64 and 8192, so an empty block is followed by a large one on
                 // the same running effect.
                 for (int frames : {1, 4096, 2, 16384, 64, 0, 8192})
                     if (f.empty())
                         f = render(rig, frames);
                 return f;
             }},
        };
        for (const Sequence& s : sequences) {
            // A new rig for each sequence, so that no rate or resume carries over from the one
            // before.
            EffectRig rig(44100, false);
            tally.cell(true, s.name);
            const std::string failure = s.run(rig);
            tally.cell(failure.empty(), std::string(s.name) + ": " + failure);
        }
    });
}

// Count must stay last: the random draw runs from 0 to Count - 1, so a step added before it is
// drawn without further change, but needs its own case.
enum class Step { Rate, Resume, Render, Program, Parameter, Save, Restore, Midi, Transport, Count };

// One rig lives through the whole walk, so a failure can depend on every step before it, and the
// loop ends at the first one.
TEST(LoadSequences, RandomSteps)
{
    runGroup("L2 random steps on the effect", 900, [] {
        CellTally tally("L2 random steps on the effect");
        Rng rng = rngFor("L2 effect steps");
        FpuMode mode(true);
        const double rates[] = {8000, 22050, 44100, 48000, 96000, 192000, 384000, 1234.5678};
        EffectRig rig(44100);
        rig.setTransport(120.0, 0.0, true);
        // Taken before the first step, so that a Restore drawn before any Save has a chunk to
        // apply.
        Bytes saved = chunkOf(rig.plug(), false);
        std::string failure;
        LevelWatch watch;
        const int steps = nightlyOr(10000, 1000000);
        int renders = 0;
        for (int s = 0; s < steps && failure.empty(); ++s) {
            switch (static_cast<Step>(rng.range(0, static_cast<int>(Step::Count) - 1))) {
            // The bounds 0 to 7 match the eight entries of rates and must change with them.
            case Step::Rate: rig.setSampleRate(rates[rng.range(0, 7)]); break;
            case Step::Resume: rig.plug().resume(); break;
            case Step::Render: {
                // About one render in ten asks for -2 to 1 frames, which covers negative, empty
                // and single-frame blocks; the others take 2 to 2048.
                const int frames = rng.chance(0.1) ? rng.range(-2, 1) : rng.range(2, 2048);
                failure = renderNoise(rig, 0.0, frames, Layout::StereoSideChain, true, rng, 1, 1, nullptr, &watch);
                ++renders;
                break;
            }
            // The wide draw reaches below 0 and above 63, the bounds of the usual draw, but can
            // also land between them.
            case Step::Program: rig.plug().setProgram(rng.chance(0.1) ? rng.range(-5, 70) : rng.range(0, 63)); break;
            case Step::Parameter: {
                const int i = rng.range(0, kNumParams - 1);
                // The preset sequence parameter is only ever set to 0 here, so this step never
                // gives it a random value.
                rig.plug().setParameter(i, i == kPresetSequence ? 0.0f : randomValue(rig.plug(), i, rng));
                break;
            }
            case Step::Save: {
                // The flag varies for the parse check only. The chunk kept for Restore is taken
                // again with false, because Restore applies it with false.
                const Bytes chunk = chunkOf(rig.plug(), rng.chance(0.3));
                if (!chunkParses(chunk))
                    failure = "a saved chunk does not parse";
                else if (rng.chance(0.3))
                    saved = chunkOf(rig.plug(), false);
                break;
            }
            case Step::Restore: applyChunk(rig.plug(), saved, false); break;
            case Step::Midi: {
                std::vector<VstMidiEvent> events(static_cast<size_t>(rng.range(1, 8)));
                for (VstMidiEvent& e : events) {
                    e = VstMidiEvent();
                    e.type = kVstMidiType;
                    e.byteSize = sizeof(VstMidiEvent);
                    // Bytes take the full 0 to 255, so data bytes with the high bit set and
                    // incomplete or meaningless messages occur too.
                    for (auto& b : e.midiData)
                        b = static_cast<std::remove_reference_t<decltype(b)>>(rng.range(0, 255));
                    // Offsets may be negative or lie beyond the longest render of 2048 frames.
                    e.deltaFrames = rng.range(-100, 4096);
                }
                rig.sendMidi(events);
                break;
            }
            case Step::Transport:
                // The shift gives 1, 2, 4, 8, 16 or 32 for the last argument, paired with 1 to 16
                // before it.
                rig.setTransport(rng.uniform() * 300.0, rng.uniform() * 1000.0, rng.chance(0.8), rng.range(1, 16),
                                 1 << rng.range(0, 5));
                break;
            // Never drawn; it is listed so that the switch names every enumerator.
            case Step::Count: break;
            }
        }
        tally.cell(failure.empty(), "random steps: " + failure);
        std::printf("L2 effect: %d steps, %d renders\n", steps, renders);
    });
}

}  // namespace
}  // namespace rel
