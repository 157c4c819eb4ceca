// The effect object: MIDI notes and pitch bend, latency through the idle tick,
// programs with their GUI values and shapes, the state chunk, value texts.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "support/DSPProbes.h"
#include "support/EffectRig.h"
#include "support/Signals.h"

namespace {

// The pitch destination's base after one block (work buffer 7).
double pitchBaseAfterBlock(Rig& rig) {
    // The buffer is written while audio is processed, so a block has to run before it is read.
    // Index 63 is the last sample of that block.
    std::vector<float> in(64, 0.0f), outL(in), outR(in);
    rig.processStereo(in.data(), in.data(), outL.data(), outR.data(), 64);
    return rig.plug().workBuffers[7][63];
}

}  // namespace

// The rows of the table depend on each other: they all run on a single rig, and held notes and
// bend carry over from row to row. Inserting or moving a row changes what later rows must expect.
TEST(Midi, NotesAndBendMoveThePitchBase) {
    struct Step {
        int status, data1, data2;
        // Note 60 counts as 0, so note 64 gives 4. Full bend spans 24 semitones: data 0x7F, 0x7F
        // is 16383, and 24 x (16383 / 8192 - 1) is about 23.997. Note and bend add up, so note 61
        // under a full downward bend gives 1 - 24 = -23.
        double semitones;  // expected pitch base in semitones after the step
    };
    // One sequence: the newest note wins, releasing an older note does nothing,
    // a note-on of velocity 0 releases, every channel counts, other messages
    // are ignored; bend data are LSB then MSB, 8192 the centre.
    const Step steps[] = {
        {0x90, 64, 100, 4.0},   {0x91, 67, 90, 7.0},  {0x80, 64, 0, 7.0},    {0xB0, 1, 127, 7.0},
        {0x9F, 72, 0, 7.0},     {0x80, 67, 64, 0.0},  {0x90, 48, 1, -12.0},  {0x90, 48, 0, 0.0},
        {0xE0, 0x00, 0x40, 0.0}, {0xE3, 0x7F, 0x7F, 24.0 * (16383.0 / 8192.0 - 1.0)},
        {0xE0, 0x00, 0x00, -24.0}, {0x90, 61, 5, -23.0}, {0xE0, 0x00, 0x40, 1.0},
    };
    Rig rig;
    for (const Step& s : steps) {
        rig.midi(s.status, s.data1, s.data2);
        // The buffer holds the pitch as a fraction of 24 semitones, so note 67 is stored as 7 / 24
        // and the factor turns it back into 7.
        EXPECT_NEAR(pitchBaseAfterBlock(rig) * 24.0, s.semitones, 1e-9)
            << std::hex << s.status << " " << s.data1 << " " << s.data2;
    }
}

TEST(Midi, NoteOnShiftsTheHeardPitch) {
    // A 441 Hz sine through the first engine, fully wet: note 72 gives an
    // octave up, note 53 seven semitones down.
    struct Case {
        int note;
        double ratio;
    };
    // Seven semitones down is a ratio of about 0.667, so the 441 Hz sine should come out near 294
    // Hz. Note 60 is the control that must leave the pitch alone.
    const Case cases[] = {{72, 2.0}, {53, std::pow(2.0, -7.0 / 12.0)}, {60, 1.0}};
    for (const Case& c : cases) {
        Rig rig;
        rig.setPlain(kOutMix, 0.0f);  // the shifter's output alone
        rig.noteOn(c.note, 100);
        // One second at 44100 Hz, which is exactly 100 blocks of 441. A length that is not a
        // multiple of the block size would make the last block run past the vectors.
        const int n = 44100;
        const auto x = vltest::sine(n, 441.0, 44100.0, 0.5f);
        std::vector<float> outL(n), outR(n);
        for (int at = 0; at < n; at += 441)
            rig.processStereo(x.data() + at, x.data() + at, outL.data() + at, outR.data() + at, 441);
        // Only the second half is measured, which keeps the shifter's start-up out of the
        // frequency.
        const double f = vltest::zeroCrossingFrequency(outL, n / 2, n, 44100.0);
        // The tolerance is 1 % of the ratio. Neighbouring notes differ by about 6 %, so a result
        // one semitone off still fails.
        EXPECT_NEAR(f / 441.0, c.ratio, 0.01 * c.ratio) << "note " << c.note;
    }
}

// A latency change has two steps: the parameter changes at once, but initialDelay and the host's
// notification follow on the next tick. Ten pumped idle calls make one tick.
TEST(Latency, ReportedThroughTheIdleTick) {
    Rig rig;
    Plug& p = rig.plug();
    const int before = rig.host().ioChangedCount;
    rig.pumpIdle(20);  // two ticks of the module's idle timer
    EXPECT_EQ(p.getAeffect()->initialDelay, 288);
    const int afterFirst = rig.host().ioChangedCount;
    // Whether the first latency still has to be announced at this point is left open, so zero or
    // one notification passes. The later counts are exact and build on afterFirst.
    EXPECT_LE(afterFirst - before, 1);

    rig.setPlain(kBypass, 1.0f);
    EXPECT_EQ(p.getAeffect()->initialDelay, 288) << "only the tick reports";
    rig.pumpIdle(10);
    EXPECT_EQ(p.getAeffect()->initialDelay, 0);
    EXPECT_EQ(rig.host().ioChangedCount, afterFirst + 1);
    // Five more ticks with the latency unchanged must not notify the host again.
    rig.pumpIdle(50);
    EXPECT_EQ(rig.host().ioChangedCount, afterFirst + 1) << "no change, no report";

    // Bypass is switched on through the parameter but off through the host's own call, so both
    // ways are shown to reach the tick.
    EXPECT_TRUE(p.setBypass(false));
    rig.pumpIdle(10);
    EXPECT_EQ(p.getAeffect()->initialDelay, 288);
    EXPECT_EQ(rig.host().ioChangedCount, afterFirst + 2);
}

TEST(Programs, ApplyProgramParametersButNotTheSequencerOnes) {
    Rig rig;
    Plug& p = rig.plug();
    p.setProgram(5);
    // The delay goes into the current program, number 5, alone. That is why program 0 still shows
    // 0 ms further down and program 5 gets its 500 ms back.
    rig.setPlain(kDelay, 500.0f);
    rig.setPlain(kSequenceRate, 3.0f);  // global: into all 64 programs
    for (int i = 0; i < kNumPrograms; ++i)
        EXPECT_EQ(p.programs[i].values[kSequenceRate], p.getParameter(kSequenceRate)) << i;
    p.setProgram(0);
    EXPECT_EQ(p.getParameterPlain(kDelay), 0.0f);
    EXPECT_EQ(p.getParameterPlain(kSequenceRate), 3.0f);
    // A program whose stored sequencer values differ does not apply them.
    p.programs[7].values[kSequenceRate] = 0.0f;
    // Program 7 now stores 0 for the sequence rate, yet the live value must stay at 3. Otherwise a
    // program change made by the sequencer could alter the sequencer's own rate.
    p.setProgram(7);
    EXPECT_EQ(p.getParameterPlain(kSequenceRate), 3.0f);
    p.setProgram(5);
    // The value was stored in normalised form, so it comes back with a small rounding error
    // instead of exactly 500.
    EXPECT_NEAR(p.getParameterPlain(kDelay), 500.0f, 0.01f);
    // Valid numbers run from 0 to 63. 64 is the first one past the end, and a rejected number
    // leaves the current program selected.
    for (int bad : {64, -1, 1000}) {
        p.setProgram(bad);
        EXPECT_EQ(p.getProgram(), 5) << bad;
    }
}

TEST(Programs, GUIValuesAndShapesBelongToEachProgram) {
    Rig rig;
    Plug& p = rig.plug();
    // GUI values are addressed from index 1000 on: 1003 is guiValues[3], and 1004 to 1006 are the
    // kinds of the three LFOs.
    EXPECT_EQ(p.getParameter(1004), 4.0f);  // "Sine"
    // An index that names neither a parameter nor a GUI value reads as 0.
    EXPECT_EQ(p.getParameter(600), 0.0f);
    EXPECT_EQ(p.getParameter(135), 0.0f);

    p.setProgram(2);
    // The shape must be parsed before the kind is set, because setting the kind to 8 is what
    // copies the shape's text into the program. The other way round, the program would hold the
    // earlier shape.
    p.lfoShapes[1].parse("0,0.2,1,0.8,0.3,0.2,0.6,0.8");
    p.setParameter(1005, 8.0f);  // LFO 2 kind "Custom": its shape is stored with the program
    p.setParameter(1001, 3.0f);
    // The text is taken back from the shape, so the comparisons do not rely on toText repeating
    // the parsed string character for character.
    const std::string drawn = p.lfoShapes[1].toText();
    EXPECT_EQ(p.programGUIData[2].shapeTexts[1], drawn);

    p.setProgram(0);
    EXPECT_EQ(p.getParameter(1005), 4.0f);
    EXPECT_EQ(p.getParameter(1001), 0.0f);
    EXPECT_NE(p.lfoShapes[1].toText(), drawn);
    p.setProgram(2);
    EXPECT_EQ(p.getParameter(1005), 8.0f);
    EXPECT_EQ(p.lfoShapes[1].toText(), drawn);
    // The LFO table follows the program's shape at once.
    float table[Plug::kLFOTableSize];
    // Starting from the effect's own table means that any entry render leaves alone compares
    // equal, while every entry it does write must match bit for bit.
    std::memcpy(table, p.lfoTables[1], sizeof table);
    LFOShape copy;
    copy.parse(drawn.c_str());
    copy.render(Plug::kLFOTableSize, table, 0.04f);
    EXPECT_EQ(0, std::memcmp(table, p.lfoTables[1], sizeof table));
}

// One effect saves a bank and a second, fresh one loads it, so nothing found after loading can be
// left over from the saving side.
TEST(Chunk, BankRoundTripKeepsProgramsGUIValuesAndShapes) {
    std::vector<char> bank;
    std::string shapes[3];
    {
        Rig rig;
        Plug& p = rig.plug();
        // The first program, one in the middle and the last one. Their pitch shifts are -20, -17
        // and 43, so mixed-up programs would show.
        for (int prog : {0, 3, 63}) {
            p.setProgram(prog);
            char name[24];
            std::snprintf(name, sizeof name, "Program %d", prog);
            p.setProgramName(name);
            rig.setPlain(kPitchShift, static_cast<float>(prog) - 20.0f);
            rig.setPlain(kMod23, 37.0f);
            p.setParameter(1003, 1.0f);
        }
        p.setProgram(3);
        for (int k = 0; k < 3; ++k) {
            p.randomizeLFOShape(k, k == 2);
            // Kind 8 stores the shape in the program, so it has to follow the randomising. With
            // the shapes being random, their texts are kept for the comparison after loading.
            p.setParameter(1004 + k, 8.0f);
            shapes[k] = p.lfoShapes[k].toText();
        }
        // Leaving program 3 before saving makes the bank take its shapes from the stored program
        // data, not from the live LFO shapes.
        p.setProgram(0);
        void* data = nullptr;
        // The second argument selects the whole bank when false and the current program when true.
        const VstInt32 size = p.getChunk(&data, false);
        // Asserted, not expected: the comparison below reads four bytes and must not run on a
        // shorter chunk.
        ASSERT_GT(size, 4);
        ASSERT_EQ(0, std::memcmp(data, "ZIP ", 4));
        // The bytes are copied because the effect that supplied the pointer is destroyed at the
        // end of this scope.
        bank.assign(static_cast<char*>(data), static_cast<char*>(data) + size);
    }
    Rig rig;
    Plug& p = rig.plug();
    p.setChunk(bank.data(), static_cast<VstInt32>(bank.size()), false);
    for (int prog : {0, 3, 63}) {
        SCOPED_TRACE(prog);
        char name[32];
        p.getProgramNameIndexed(0, prog, name);
        EXPECT_EQ(std::string(name), "Program " + std::to_string(prog));
        // Programs store normalised values, so the expected plain value is converted the same way
        // before it is compared.
        const float wantShift = p.toNormalized(kPitchShift, static_cast<float>(prog) - 20.0f);
        EXPECT_NEAR(p.programs[prog].values[kPitchShift], wantShift, 1e-6);
        EXPECT_NEAR(p.programs[prog].values[kMod23], p.toNormalized(kMod23, 37.0f), 1e-6);
        EXPECT_EQ(p.programGUIData[prog].guiValues[3], 1.0f);
    }
    // A program that was never named keeps its placeholder through the round trip.
    EXPECT_EQ(std::string(p.programs[1].name), "-");
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(p.programGUIData[3].shapeTexts[k], shapes[k]) << k;
        EXPECT_EQ(p.programGUIData[3].guiValues[4 + k], 8.0f);
        EXPECT_EQ(p.programGUIData[0].shapeTexts[k], kDefaultShapeText);
    }
    // Loading fills the program data; selecting program 3 is what must bring its texts into the
    // live LFO shapes.
    p.setProgram(3);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(p.lfoShapes[k].toText(), shapes[k]);
}

TEST(Chunk, ProgramRowWithoutGUIMembersKeepsWhatTheProgramHad) {
    Rig rig;
    Plug& p = rig.plug();
    p.setParameter(1002, 5.0f);
    const std::string shape = "0.1,0.5,0.9,0.5,0.3,0.1,0.6,0.9";
    p.programGUIData[0].shapeTexts[0] = shape;
    // The row has no GUI object and no LFO0, which must leave the present values in place. It also
    // shows that plain JSON without the ZIP header loads, and that member names match in any
    // letter case, as lfo2 is read into the third shape.
    const char* preset =
        "{\"parameters\": {\"kWetDry\": 0.25, \"KPRESETSEQUENCE\": 1, \"kSequenceRate\": 0.5},"
        " \"LFO1\": 12, \"lfo2\": \"0,0.3,1,0.3,0,0.3,1,0.3\", \"name\": \"Row\", \"settings\": {}}";
    // The size includes the terminating zero, and true marks the data as a single program.
    p.setChunk(const_cast<char*>(preset), static_cast<VstInt32>(std::strlen(preset) + 1), true);
    EXPECT_NEAR(p.getParameter(kWetDry), 0.25f, 1e-6);
    EXPECT_EQ(p.getParameter(kPresetSequence), 0.0f) << "sequencer values are not read from a program";
    EXPECT_EQ(p.getParameter(kSequenceRate), 0.0f);
    EXPECT_EQ(p.getParameter(1002), 5.0f);
    EXPECT_EQ(p.programGUIData[0].shapeTexts[0], shape);
    EXPECT_EQ(p.programGUIData[0].shapeTexts[1], kDefaultShapeText) << "LFO1 is not a string";
    EXPECT_EQ(p.programGUIData[0].shapeTexts[2], "0,0.3,1,0.3,0,0.3,1,0.3");
}

TEST(Chunk, LoadedGUIValueBeyondTheFloatRangeKeepsTheOldValue) {
    Rig rig;
    Plug& p = rig.plug();
    // The old values are 1 and 2, not 0, so that a member reset to zero would be noticed as well
    // as one turned into infinity.
    p.setParameter(1003, 1.0f);
    p.setParameter(1001, 2.0f);
    // The largest float is about 3.4e38. Both 1e39 and -1e300 are ordinary doubles in the JSON but
    // would become infinite when narrowed to float.
    const char* preset =
        "{\"parameters\": {}, \"gui_parameters\": {\"kGUISnap\": 1e39, \"kGUISubdivideX\": -1e300,"
        " \"kGUISubdivideY\": 6}, \"name\": \"Big\", \"settings\": {}}";
    p.setChunk(const_cast<char*>(preset), static_cast<VstInt32>(std::strlen(preset) + 1), true);
    EXPECT_EQ(p.getParameter(1003), 1.0f);
    EXPECT_EQ(p.getParameter(1001), 2.0f);
    EXPECT_EQ(p.getParameter(1002), 6.0f) << "the finite member is read";
}

// Just above FLT_MAX, though near enough to round to it: outside the float
// range all the same, so the old value stays.
TEST(Chunk, LoadedGUIValueJustBeyondTheFloatRangeKeepsTheOldValue) {
    Rig rig;
    Plug& p = rig.plug();
    p.setParameter(1003, 1.0f);
    // Narrowing this number gives FLT_MAX, which is finite. A check for infinity after the
    // conversion would let it through, so the range has to be tested on the double.
    const char* preset = "{\"parameters\": {}, \"gui_parameters\": {\"kGUISnap\": 3.4028235e38}, \"name\": \"Big\"}";
    p.setChunk(const_cast<char*>(preset), static_cast<VstInt32>(std::strlen(preset) + 1), true);
    EXPECT_EQ(p.getParameter(1003), 1.0f);
}

TEST(Chunk, PresetChunkCarriesGUIValuesAndShapeTexts) {
    Rig rig;
    Plug& p = rig.plug();
    p.setParameter(1000, 1.0f);
    void* data = nullptr;
    const VstInt32 size = p.getChunk(&data, true);
    ASSERT_GT(size, 4);
    std::vector<char> chunk(static_cast<char*>(data), static_cast<char*>(data) + size);
    bool madeBuffer = false;
    char* text = chunk.data();
    // unpackChunk may point text at a new buffer and then sets madeBuffer, which makes the caller
    // responsible for freeing it. The JSON is therefore copied into a string before the free.
    ASSERT_TRUE(unpackChunk(&text, size, &madeBuffer));
    const std::string json(text);
    if (madeBuffer) std::free(text);
    const size_t gui = json.find("\"gui_parameters\"");
    ASSERT_NE(gui, std::string::npos);
    // The search starts at the GUI object, so an equal name earlier in the text cannot satisfy it.
    // The tab after the colon is part of the written format.
    EXPECT_NE(json.find("\"kGUISavedParams\":\t1", gui), std::string::npos);
    EXPECT_NE(json.find("\"kGUILFOShape3\":\t4", gui), std::string::npos);
    const size_t lfo0 = json.find("\"LFO0\"");
    const size_t lfo2 = json.find("\"LFO2\"");
    const size_t name = json.find("\"name\"");
    // The members must follow in this order. A missing LFO0 or LFO2 gives npos, the largest
    // size_t, and so fails the comparison where it stands on the left.
    EXPECT_LT(gui, lfo0);
    EXPECT_LT(lfo0, lfo2);
    EXPECT_LT(lfo2, name);
}

TEST(EffectObject, FixedAnswers) {
    Rig rig;
    Plug& p = rig.plug();
    char text[64] = {};
    EXPECT_TRUE(p.getProductString(text));
    EXPECT_STREQ(text, "Vibrolune");
    EXPECT_EQ(p.getVendorVersion(), 1);
    struct CanDo {
        const char* what;
        VstInt32 answer;
    };
    // The match is exact: a capital letter or an empty string gets 0, the same answer as an
    // ability the effect does not have.
    const CanDo cans[] = {{"bypass", 1}, {"receiveVstEvents", 1}, {"receiveVstMidiEvent", 1},
                          {"Bypass", 0}, {"sendVstEvents", 0},    {"", 0}};
    for (const CanDo& c : cans) EXPECT_EQ(p.canDo(const_cast<char*>(c.what)), c.answer) << c.what;
    EXPECT_EQ(p.getAeffect()->numInputs, 4);
    EXPECT_EQ(p.getAeffect()->numOutputs, 2);
    // This flag tells the host to save and restore through getChunk and setChunk instead of
    // reading single parameters.
    EXPECT_TRUE(p.getAeffect()->flags & effFlagsProgramChunks);
}

TEST(EffectObject, ValueTexts) {
    struct Case {
        int index;
        float plain;
        bool alternate;
        const char* text;
    };
    // The number of decimals follows the size before rounding, so 0.999 becomes "1.00 %" and not
    // "1.0 %". The alternate pitch text is in whole cents, 12 to the percent, cut towards zero:
    // 10.04 % is 120.48 cents and shows "+120", while -0.05 % is -0.6 cents and shows "+0" without
    // a minus.
    const Case cases[] = {
        {kWetDry, 0.004f, false, "0 %"},       {kWetDry, 0.3f, false, "0.30 %"},
        {kWetDry, 3.0f, false, "3.0 %"},       {kWetDry, 50.0f, false, "50 %"},
        {kPitchShift, 100.0f, false, "100 %"}, {kPitchShift, 100.0f, true, "+1200"},
        {kPitchShift, 50.0f, true, "+600"},    {kPitchShift, -199.0f, true, "-2388"},
        {kPitchShift, 0.05f, true, "+0"},      {kPitchShift, -0.05f, true, "+0"},
        {kPitchShift, 10.04f, true, "+120"},   {kPitchShift_b, -10.04f, true, "-120"},
        {kPitchShift, 0.0f, true, "+0"},       {kPitchShift, 200.0f, true, "+2400"},
        {kPitchShift_b, -200.0f, true, "-2400"}, {kFeedback, -0.5f, false, "-0.50 %"},
        {kFeedback, -4.0f, false, "-4.0 %"},   {kWetDry, 50.0f, true, "50 %"},
        {kDelay, 250.0f, false, "250.00 ms"},  // not a "%" label: the framework's text
        // 0.005 typed in is held as the float just below 0.005: still "0 %".
        {kWetDry, 0.005f, false, "0 %"},       {kWetDry, 0.0051f, false, "0.01 %"},
        {kWetDry, 0.999f, false, "1.00 %"},    {kWetDry, 4.96f, false, "5.0 %"},
    };
    Rig rig;
    Plug& p = rig.plug();
    for (const Case& c : cases) {
        // The filler shows whether displayValue wrote anything; for index 135 below it must still
        // be there.
        char text[64] = "unchanged";
        p.displayValue(c.index, p.toNormalized(c.index, c.plain), text, c.alternate);
        EXPECT_STREQ(text, c.text) << c.index << " " << c.plain;
    }
    char text[64] = "unchanged";
    p.displayValue(135, 0.5f, text, false);
    EXPECT_STREQ(text, "unchanged");
}

TEST(EffectObject, AlternatePitchTextShowsTheCentsOfEveryWholeCentSetting) {
    // A setting of c cents travels as its normalised value through the
    // bipolar cube curve; the text must give c back, whichever side of c the
    // curve's single-precision round trip lands on.
    Rig rig;
    Plug& p = rig.plug();
    int wrong = 0;
    // The whole range of two octaves either way, for both engines' pitch parameters: 4801
    // settings, 9602 texts.
    for (int cents = -2400; cents <= 2400; ++cents) {
        char want[16];
        std::snprintf(want, sizeof want, "%+d", cents);
        for (int index : {kPitchShift, kPitchShift_b}) {
            char text[64] = "";
            // One cent is 1/12 %. Since the text cuts fractions off, a setting of 1200 that came
            // back as 1199.9999 would read "+1199" if the rounding error were not allowed for.
            p.displayValue(index, p.toNormalized(index, static_cast<float>(cents) / 12.0f), text, true);
            // The counter rises on every mismatch, but just the first five are printed, which
            // keeps a broken curve from flooding the log.
            if (std::strcmp(text, want) != 0 && ++wrong <= 5) ADD_FAILURE() << text << " for " << want;
        }
    }
    EXPECT_EQ(wrong, 0);
}

TEST(EffectObject, UpdateTurnsParametersIntoFollowerAndLFOSettings) {
    Rig rig;
    Plug& p = rig.plug();
    EnvelopeFollowerProbe follower(p.envelopeFollower);
    // 0.1 ms is 4.41 samples, which gives a coefficient of 1 - exp(-2 / 4.41), about 0.365.
    EXPECT_NEAR(OnePoleSmootherProbe(p.lfoSmoothers[0]).coefficient, 1.0 - std::exp(-2.0 / 4.41),
                1e-7);  // 0.1 ms at 44.1 kHz
    // The default threshold is -48 dB, and 10^(-48 / 20) is about 0.004.
    EXPECT_NEAR(follower.threshold, std::pow(10.0, -2.4), 1e-12);
    EXPECT_NEAR(follower.scale, 1.0, 1e-12);
    EXPECT_NEAR(follower.attack, 1.0 - std::exp(-2.0 / 441.0), 1e-12);  // 10 ms
    // The probes are created before the parameters change and read afterwards, so they must look
    // at the live engines and not at copies.
    ShifterProbe engineA(p.engineA), engineB(p.engineB);
    rig.setPlain(kFiltType_b, 8.0f);
    EXPECT_EQ(engineB.filters[0].getType(), 4);
    EXPECT_EQ(engineB.filters[0].getOrder(), 2);
    EXPECT_EQ(engineA.filters[0].getType(), 6) << "the first engine keeps its filter";
    // Mode 9 combines three flags, so a single parameter value has to set semi, sync and reverse
    // together and leave the other two clear.
    rig.setPlain(kMode, 9.0f);
    EXPECT_TRUE(engineA.modeSemi && engineA.modeSync && engineA.modeReverse);
    EXPECT_FALSE(engineA.modeOld || engineA.modeGeo);
}

TEST(EffectObject, UpdateSetsEachEngineFromItsOwnOrTheSharedParameters) {
    // Character values are the normalised positions; delay mode, mode and
    // filter come from each engine's own set; routing is shared.
    struct Case {
        const char* what;
        int index;
        float plain;
        // These matter for the delay mode, mode and filter rows, where the engine not marked must
        // keep its default. The shared parameters are checked on both engines regardless.
        bool checkA, checkB;  // which engine must show the change
    };
    const Case cases[] = {
        {"aliasing", kAliasing, 30.0f, true, true},       {"distortion", kDistortion, 40.0f, true, true},
        {"delay mode", kDelayMode, 2.0f, true, false},    {"delay mode 2", kDelayMode_b, 1.0f, false, true},
        {"mode 2 geo", kMode_b, 6.0f, false, true},       {"filter 48 dB HP", kFiltType, 5.0f, true, false},
        {"gain point", kGainPoint, 2.0f, true, true},     {"mix point", kFXMixPoint, 1.0f, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new rig for each row keeps one row's setting from hiding a fault in the next.
        Rig rig;
        Plug& p = rig.plug();
        rig.setPlain(c.index, c.plain);
        Shifter* engines[2] = {&p.engineA, &p.engineB};
        const bool changed[2] = {c.checkA, c.checkB};
        for (int e = 0; e < 2; ++e) {
            ShifterProbe s(*engines[e]);
            SCOPED_TRACE(e == 0 ? "first engine" : "second engine");
            switch (c.index) {
                case kAliasing: EXPECT_NEAR(s.aliasing, 0.3, 1e-6); break;
                case kDistortion: EXPECT_NEAR(s.distortion, 0.4, 1e-6); break;
                case kDelayMode:
                case kDelayMode_b: EXPECT_EQ(s.delayMode, changed[e] ? static_cast<int>(c.plain) : 0); break;
                case kMode_b:
                    EXPECT_EQ(s.modeGeo != 0, changed[e]);
                    EXPECT_EQ(s.modeSync != 0, !changed[e]) << "mode 0 is Sync Fwd New";
                    break;
                case kFiltType:
                    // Choice 5 becomes filter type 1 of order 8. The other engine keeps the
                    // default, type 6 of order 2.
                    EXPECT_EQ(s.filters[0].getType(), changed[e] ? 1 : 6);
                    EXPECT_EQ(s.filters[0].getOrder(), changed[e] ? 8 : 2);
                    break;
                case kGainPoint: EXPECT_EQ(s.gainPoint, 2); break;
                case kFXMixPoint: EXPECT_EQ(s.fxMixFromFilter, 1); break;
            }
        }
    }
}

TEST(EffectObject, UpdateRendersOnlyAShapeThatChanged) {
    Rig rig;
    Plug& p = rig.plug();
    p.lfoTables[0][100] = 42.0f;  // marks the table as it stands
    rig.setPlain(kWetDry, 20.0f);
    EXPECT_EQ(p.lfoTables[0][100], 42.0f) << "no shape changed: no render";
    const char* flat = "0,0.9,1,0.9,0.3,0.9,0.6,0.9";
    // Parsing changes the shape but not the table. The next parameter change, here an unrelated
    // one, runs the update that renders it and clears tableDirty.
    p.lfoShapes[0].parse(flat);
    rig.setPlain(kWetDry, 30.0f);
    EXPECT_FALSE(p.lfoShapes[0].tableDirty);
    LFOShape copy;
    copy.parse(flat);
    float table[Plug::kLFOTableSize] = {};
    copy.render(Plug::kLFOTableSize, table, 0.04f);
    EXPECT_EQ(0, std::memcmp(table, p.lfoTables[0], sizeof table));
    // A height of 0.9 in the box becomes 1 - 2 x 0.9 = -0.8 in the table.
    EXPECT_NEAR(p.lfoTables[0][100], -0.8f, 0.01f);  // y grows downwards in the box
}

TEST(EffectObject, ResumeClearsTheStateThatBlocksLeave) {
    Rig rig;
    Plug& p = rig.plug();
    rig.playAt(120.0, 0.7);
    rig.setPlain(kEnvThresh, -72.0f);
    rig.noteOn(67, 100);
    // MSB 0x60 with LSB 0 is 96 x 128 = 12288, well off the centre of 8192 that resume must
    // restore.
    rig.pitchBend(0x00, 0x60);
    const auto x = vltest::noise(2048, 5);
    std::vector<float> outL(2048), outR(2048);
    rig.processStereo(x.data(), x.data(), outL.data(), outR.data(), 2048);
    // The asserts before resume prove that the block did leave something behind; without them the
    // checks for zero could pass on an effect that was never touched.
    ASSERT_NE(p.historyWriteIndex, 0);
    EnvelopeFollowerProbe follower(p.envelopeFollower);
    ASSERT_GT(follower.level, 0.0);
    ASSERT_NE(OnePoleSmootherProbe(p.lfoSmoothers[0]).state, 0.0);
    p.lfoTables[2][7] = 42.0f;
    // Reading the flag also clears it, so the true value expected later can only come from resume.
    p.takeShapesChanged();

    p.resume();
    EXPECT_EQ(p.historyWriteIndex, 0);
    for (int j = 0; j < Plug::kHistorySize; ++j) ASSERT_EQ(p.envelopeHistory[j], 0.0f) << j;
    EXPECT_EQ(follower.level, 0.0);
    for (double s : follower.state) EXPECT_EQ(s, 0.0);
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(OnePoleSmootherProbe(p.lfoSmoothers[k]).state, 0.0) << k;
        // Entries 0 to 2 are the LFO phases as floats, entries 3 to 5 the table indexes as
        // integers.
        EXPECT_EQ(p.displayValues[k].f, 0.0f) << k;
        EXPECT_EQ(p.displayValues[3 + k].i, 0) << k;
    }
    EXPECT_NE(p.lfoTables[2][7], 42.0f) << "the tables are rendered again";
    EXPECT_EQ(p.noteOffset, 0.0);
    EXPECT_EQ(p.pitchBend, 8192.0);
    EXPECT_TRUE(p.takeShapesChanged());
    for (int b = 0; b < Plug::kNumWorkBuffers; ++b)
        for (int i = 0; i < p.bufferCapacity; ++i) ASSERT_EQ(p.workBuffers[b][i], 0.0) << b << " " << i;
}

TEST(Envelope, ConstantInputRisesWithTheAttackAndFallsWithTheRelease) {
    Rig rig;
    Plug& p = rig.plug();
    rig.setPlain(kEnvThresh, -72.0f);
    // The follower's output is its level minus the threshold, and -72 dB is 10^-3.6, about
    // 0.00025.
    const double target = 1.0 - std::pow(10.0, -3.6);
    std::vector<double> ones(44100, 1.0);
    followEnvelope(44100, ones.data(), &p);
    EXPECT_NEAR(ones.back(), target, 1e-6);
    EXPECT_LT(ones[10], ones[100]);
    // The follower keeps its level between calls, so this block falls from where the first one
    // ended. Sample 8000 is still above the threshold, which the decay crosses after about 9140
    // samples.
    std::vector<double> zeros(44100, 0.0);
    followEnvelope(44100, zeros.data(), &p);
    // Release 50 ms: the level falls by exp(-2 / (44100 x 0.05)) per sample.
    // The level had risen to the filtered input, 1.
    EXPECT_NEAR(zeros[8000] + EnvelopeFollowerProbe(p.envelopeFollower).threshold,
                std::exp(-8001.0 * 2.0 / 2205.0), 1e-5);
    // Below the threshold the output is held at exactly 0 and does not go negative.
    EXPECT_EQ(zeros.back(), 0.0);
}

TEST(Envelope, HistoryKeepsEveryEighthSampleOfEachBlock) {
    struct Case {
        int start, frames, end;
    };
    // The rows cover a remainder (100 / 8 stores 12), a wrap (8190 + 5 - 8192 = 3), a block too
    // short to store anything, and one that fills the whole ring and ends where it began.
    const Case cases[] = {{0, 100, 12}, {8190, 40, 3}, {5, 7, 5}, {8000, 8192 * 8, 8000}};
    for (const Case& c : cases) {
        std::vector<float> history(Plug::kHistorySize, -1.0f);
        std::vector<double> block(static_cast<size_t>(c.frames));
        // Every sample holds its own position, so entry j of the history must read 8j.
        for (int i = 0; i < c.frames; ++i) block[i] = i;
        EXPECT_EQ(writeEnvelopeHistory(c.start, block.data(), history.data(), c.frames), c.end);
        const int stored = c.frames / 8;
        for (int j = 0; j < std::min(stored, 16); ++j)
            EXPECT_EQ(history[(c.start + j) % Plug::kHistorySize], static_cast<float>(8 * j));
    }
    std::vector<float> history(Plug::kHistorySize, -1.0f);
    // Without a block, zeros are stored at the same pace: 20 frames give two entries, at 10 and
    // 11, and entry 12 stays untouched.
    EXPECT_EQ(writeEnvelopeHistory(10, nullptr, history.data(), 20), 12);
    EXPECT_EQ(history[10], 0.0f);
    EXPECT_EQ(history[11], 0.0f);
    EXPECT_EQ(history[12], -1.0f);

    Rig rig;
    Plug& p = rig.plug();
    for (int j = 0; j < Plug::kHistorySize; ++j) p.envelopeHistory[j] = static_cast<float>(j);
    p.historyWriteIndex = 100;
    std::vector<float> out(Plug::kHistorySize);
    // The copy starts at the write index, the oldest entry, and wraps around, so it runs in time
    // order and ends with entry 99, the newest.
    p.copyEnvelopeHistory(out.data());
    EXPECT_EQ(out[0], 100.0f);
    EXPECT_EQ(out[Plug::kHistorySize - 1], 99.0f);
}

TEST(EffectObject, NonFiniteValuesAreIgnored) {
    Rig rig;
    Plug& p = rig.plug();
    rig.setPlain(kWetDry, 40.0f);
    p.setParameter(1003, 2.0f);
    for (float bad : {NAN, INFINITY, -INFINITY}) {
        p.setParameter(kWetDry, bad);
        p.setParameter(1003, bad);
        // A sequencer value is written to all programs, so one bad number let through here would
        // spread to all 64. That is why each program is checked below.
        p.setParameter(kPresetSequence, bad);
    }
    EXPECT_NEAR(p.getParameterPlain(kWetDry), 40.0f, 1e-4f);
    EXPECT_EQ(p.getParameter(1003), 2.0f);
    for (int i = 0; i < kNumPrograms; ++i) EXPECT_EQ(p.programs[i].values[kPresetSequence], 0.0f) << i;
}
