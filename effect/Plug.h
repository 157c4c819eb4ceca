#pragma once
// Plug: the product's effect.
//
// Two pitch-shift engines (Shifter) with delay and filter, three tempo-synced
// LFOs reading drawn shapes, an envelope follower, a 4 x 9 modulation matrix
// per engine, pitch lock, three stereo modes and a preset sequencer, over the
// framework's effect base (programs, A/B slots, undo, state chunk).
//
// Calling context:
//   - construction, resume, chunks, programs: host or editor thread, never
//     while a block runs (resume);
//   - setParameter / updateDSP: any thread (host controls, editor, and the
//     audio thread when the preset sequencer changes the program);
//   - processBlock / processBlockDouble / processEvents: the audio thread.
//     Nothing there allocates, except a block longer than any before (work
//     buffer growth), the sequencer's program change and the random LFO
//     shapes, which regenerate their shape text at each cycle wrap.
//   - idleTick: the module's 10 ms idle timer (latency report).
//
// What a host drives, in order:
//   1. createEffectInstance(hostCallback): a complete effect (programs from the
//      default or factory bank, resumed at 44100 Hz, on the idle timer); null
//      when it cannot be made. The editor library installs its factory
//      (EditorFactory.h) before the first construction.
//   2. setSampleRate(rate), then resume(), before the first block.
//   3. processReplacing / processDoubleReplacing with 4 input and 2 output
//      pointers: stereo in[0], in[1] main, in[2], in[3] side chain; mono
//      in[0] main, in[1] side chain, out[1] null. Absent inputs are null.
//      The host callback answers audioMasterGetTime (tempo, musical position,
//      bars and time signature asked for) with the transport, or 0.
//   4. processEvents for MIDI notes and pitch bend (effective from the next block).
//   5. getChunk(&data, false) / setChunk(data, size, false): the whole state as
//      a bank; the effect keeps owning the data until its next getChunk,
//      resume or destruction.
//   6. Latency: AEffect::initialDelay, kLatencySamples or 0 while bypassed, updated by the
//      idle tick, which announces a change with audioMasterIOChanged.

#include <cstdint>
#include <string>

#include "dsp/EnvelopeFollower.h"
#include "dsp/LFOShape.h"
#include "dsp/OnePoleSmoother.h"
#include "dsp/Shifter.h"
#include "framework/PlugBaseJSON.h"

struct JSONItem;
struct VstTimeInfo;

/// Per-program editor values (numbers 1000..1007) and the three LFO shape texts.
struct ProgramGUIData {
    ProgramGUIData();
    float guiValues[8];
    std::string shapeTexts[3];
};

/// The default shape text of every program's three LFOs (two segments).
extern const char* const kDefaultShapeText;

class Plug : public PlugBaseJSON {
public:
    static constexpr int kLFOTableSize = 2048;
    static constexpr int kHistorySize = 8192;
    static constexpr int kNumWorkBuffers = 15;
    /// The engines' dry-path length.
    static constexpr int kLatencySamples = Shifter::kDryDelay;

    /// `hostCallback`: the host the effect talks to (the adapter's callback; may be null).
    explicit Plug(audioMasterCallback hostCallback);
    ~Plug() override;

    // --- effect interface -------------------------------------------------
    void resume() override;
    void setParameter(VstInt32 index, float value) override;
    float getParameter(VstInt32 index) override;
    void setProgram(VstInt32 program) override;
    bool setBypass(bool onOff) override;
    VstInt32 processEvents(VstEvents* events) override;
    bool getProductString(char* text) override;
    VstInt32 getVendorVersion() override;
    VstInt32 canDo(char* text) override;

    // --- framework extensions ---------------------------------------------
    void displayValue(VstInt32 index, float value, char* text, bool alternate) override;
    void idleTick() override;
    void updateDSP(bool all) override;
    void processBlockDouble(double** inputs, double** outputs, VstInt32 frames,
                            double accumulate) override;
    void processBlock(float** inputs, float** outputs, VstInt32 frames,
                      double accumulate) override;
    JSONItem* buildStateJSON(bool isPreset) override;
    JSONItem* applyStateJSON(const char* text, bool isPreset) override;
    void writeProgramJSON(JSONItem* object, int program) override;
    void readProgramJSON(JSONItem* object, int program) override;

    // --- own operations ---------------------------------------------------
    /// Path of the default bank file (filled at construction).
    virtual const char* getDefaultsPath();
    /// LFO k's shape (k = 0..2), edited in place by the shape editor; null outside.
    virtual LFOShape* getLFOShape(int k);
    /// Latency kLatencySamples, 0 while bypassed; tells the host when it changed.
    virtual void updateLatency();
    /// "Sync New Extra Range" into both engines, then the editor's settings.
    virtual void applyGlobalSettings();
    /// True when the processing side replaced or re-rendered a shape; clears it.
    virtual bool takeShapesChanged();
    /// Knob position 0..1 of modulated destination i (0..8 first engine, 9..17 second).
    virtual float getModulatedValue(int i);
    /// Replaces LFO k's shape by a new random one (stepped: one flat segment).
    virtual void randomizeLFOShape(int k, bool stepped);
    /// Copies the 8192 history values, oldest first, into out.
    virtual void copyEnvelopeHistory(float* out);
    /// LFO k's play position in whole cycles (not wrapped).
    virtual float getLFOPhase(int k);
    /// Grows the work buffers to frames (new buffers are zeroed); 0 releases them.
    virtual void allocateBuffers(VstInt32 frames);

    /// Fills out with LFO k's table values, unsmoothed, and answers true;
    /// writes nothing without a valid tempo and answers false.
    bool generateLFO(int k, const VstTimeInfo* time, double* out, VstInt32 frames);

    // --- fields (read by the editor and the block process) ------------------
    union DisplayValue {
        float f;
        int32_t i;
    };

    ProgramGUIData programGUIData[kNumPrograms];
    float lfoTables[3][kLFOTableSize];
    DisplayValue displayValues[24];
    double noteOffset = 0.0;
    double pitchBend = 8192.0;
    EnvelopeFollower envelopeFollower;
    OnePoleSmoother lfoSmoothers[3];
    float envelopeHistory[kHistorySize];
    int historyWriteIndex = 0;
    bool shapesChanged = false;
    double* workBuffers[kNumWorkBuffers];
    int bufferCapacity = 0;
    int stereoMode = 0;
    bool bypassed = false;
    Shifter engineA;
    Shifter engineB;
    LFOShape lfoShapes[3];
    char defaultsPath[2048];

private:
    template <typename Sample>
    void runBlock(Sample** inputs, Sample** outputs, VstInt32 frames);
    void runSequencer(const VstTimeInfo* time, VstInt32 frames);
    void buildDestinations(int engine, VstInt32 frames, double tempo);
    void renderDirtyTables();
    void releaseBuffers();
};

/// Creates one effect; null when it cannot be allocated. The effect base talks
/// to the host through `hostCallback` (the adapter passes its own; tests a fake).
AudioEffect* createEffectInstance(audioMasterCallback hostCallback);

/// Note length of noteLengthTable row index (clamped to 0..13) in seconds.
double tempoSyncSeconds(int index, float beatsPerMinute);

/// Runs the envelope follower over buffer in place.
void followEnvelope(VstInt32 frames, double* buffer, Plug* effect);

/// Stores every eighth sample of buffer into the history ring; returns the new
/// write index. A null buffer stores zeros.
int writeEnvelopeHistory(int writeIndex, const double* buffer, float* history, VstInt32 frames);

/// Knob position 0..1 that shows modulated value x of destination index 0..8.
float modValueToNormalized(int index, float x);

/// The effect's ten modes as the engine's five mode flags (bit 0 old,
/// 1 reverse, 2 sync, 3 geo, 4 semi).
extern const int modeFlagTable[10];

/// The nine filter choices as an EQ type and an order.
struct FilterTypeRow {
    int type;
    int order;
};
extern const FilterTypeRow filterTypeTable[9];

/// Note lengths of the tempo-synced delay: divisor of a whole note, dotted, triplet.
struct NoteLengthRow {
    int note;
    bool dotted;
    bool triplet;
};
extern const NoteLengthRow noteLengthTable[14];
