// The effect's editor seam: an editor made through the installed factory
// receives the effect's calls; without one every such call is skipped.

#include <gtest/gtest.h>

#include <vector>

#include "support/EffectRig.h"
#include "effect/EditorFactory.h"
#include "framework/JSON.h"

namespace {

// Kept outside the editor so that a test can still read it, including the deleted flag, after the
// effect has destroyed the editor.
struct EditorLog {
    std::vector<int> parameters;
    std::vector<int> programs;
    int writes = 0, reads = 0, settings = 0;
    bool lastWriteWasPreset = false;
    bool deleted = false;
};

// A factory receives only the effect, so the log reaches the editor through this pointer. It must
// be set before a Rig is built; the editor then keeps its own copy.
EditorLog* activeLog = nullptr;

class RecordingEditor : public AEffEditor, public iPlugEditor {
public:
    RecordingEditor(Plug* effect, EditorLog* log) : AEffEditor(effect), plug(effect), log(log) {}
    ~RecordingEditor() override { log->deleted = true; }
    void setParameter(VstInt32 index, float) override { log->parameters.push_back(index); }
    void programChanged(VstInt32 program) override { log->programs.push_back(program); }
    // The editor state of a bank names the current program, as the editor keeps it.
    void writeEditorState(JSONItem* tree, bool isPreset) override {
        ++log->writes;
        log->lastWriteWasPreset = isPreset;
        JSONItem* settings = jsonCreateObject();
        // A single preset gets an empty settings object; only a bank records which program is
        // current.
        if (!isPreset) jsonAddItemToObject(settings, "currentPreset", jsonCreateNumber(plug->getProgram()));
        jsonAddItemToObject(tree, "settings", settings);
    }
    void readEditorState(JSONItem* tree, bool isPreset) override {
        ++log->reads;
        const JSONItem* settings = jsonGetObjectItem(tree, "settings");
        const JSONItem* current = settings ? jsonGetObjectItem(settings, "currentPreset") : nullptr;
        // A preset, or a bank lacking either JSON item, leaves the program index alone.
        if (!isPreset && current) plug->setCurrentProgramIndex(current->intValue);
    }
    void applyGlobalSettings() override { ++log->settings; }

private:
    Plug* plug;
    EditorLog* log;
};

AEffEditor* makeRecordingEditor(Plug* effect) { return new RecordingEditor(effect, activeLog); }
AEffEditor* makeNoEditor(Plug*) { return nullptr; }

// Installs a factory for the lifetime of a test.
struct FactoryScope {
    explicit FactoryScope(PlugEditorFactory f) { setPlugEditorFactory(f); }
    // Resets to no factory instead of restoring an earlier one, so scopes must not be nested.
    ~FactoryScope() { setPlugEditorFactory(nullptr); }
};

}  // namespace

TEST(EditorSeam, AnEditorFromTheFactoryReceivesTheEffectsCalls) {
    EditorLog log;
    activeLog = &log;
    {
        // Must come before the Rig, whose construction already asks the factory for an editor.
        FactoryScope scope(&makeRecordingEditor);
        Rig rig;
        Plug& p = rig.plug();
        ASSERT_NE(p.getEditor(), nullptr);
        EXPECT_GE(log.settings, 1) << "the global settings reach the editor at construction";

        // Drops what construction logged, so that the entries checked below come from setProgram
        // alone.
        log.parameters.clear();
        p.setProgram(3);
        ASSERT_EQ(log.programs.size(), 1u);
        EXPECT_EQ(log.programs[0], 3);
        int programValues = 0;
        for (int index : log.parameters) {
            EXPECT_LT(index, 131) << "the sequencer's parameters are not applied";
            ++programValues;
        }
        // A lower bound, since a parameter may be reported more than once; the loop has already
        // required every index to be below 131.
        EXPECT_GE(programValues, 131);

        log.parameters.clear();
        p.setParameter(1002, 2.0f);
        ASSERT_FALSE(log.parameters.empty());
        // Only the last entry is compared, so the call may report other parameters before 1002.
        EXPECT_EQ(log.parameters.back(), 1002);

        void* data = nullptr;
        const VstInt32 size = p.getChunk(&data, true);
        EXPECT_EQ(log.writes, 1);
        EXPECT_TRUE(log.lastWriteWasPreset);
        // Loads from a copy, so setChunk does not read the buffer that getChunk handed out.
        std::vector<char> chunk(static_cast<char*>(data), static_cast<char*>(data) + size);
        p.setChunk(chunk.data(), size, true);
        EXPECT_EQ(log.reads, 1);

        // Compared as a difference because construction, and possibly later calls, have already
        // raised the count.
        const int before = log.settings;
        p.applyGlobalSettings();
        EXPECT_EQ(log.settings, before + 1);
        EXPECT_FALSE(log.deleted);
    }
    // The inner block has ended and destroyed the Rig, while the log lives on outside it.
    EXPECT_TRUE(log.deleted) << "the effect deletes its editor";
    activeLog = nullptr;
}

// The program number makes the round trip through the editor's JSON: saving writes currentPreset
// 5, and loading hands it back through setCurrentProgramIndex.
TEST(EditorSeam, AReloadedBankAppliesTheProgramThatWasCurrent) {
    // Declared first and so destroyed last: the second Rig lives to the end of the test, and its
    // editor still writes to the log when deleted.
    EditorLog log;
    activeLog = &log;
    FactoryScope scope(&makeRecordingEditor);
    // Outlives the first Rig, so the second one can learn about program 5 only from these bytes.
    std::vector<char> bank;
    {
        Rig rig;
        Plug& p = rig.plug();
        p.setProgram(5);
        rig.setPlain(kDelay, 400.0f);
        rig.setPlain(kWetDry, 20.0f);
        void* data = nullptr;
        const VstInt32 size = p.getChunk(&data, false);
        bank.assign(static_cast<char*>(data), static_cast<char*>(data) + size);
    }
    Rig rig;
    Plug& p = rig.plug();
    p.setChunk(bank.data(), static_cast<VstInt32>(bank.size()), false);
    EXPECT_EQ(p.getProgram(), 5);
    EXPECT_NEAR(p.getParameterPlain(kDelay), 400.0f, 0.1f);
    EXPECT_NEAR(p.getParameterPlain(kWetDry), 20.0f, 0.01f);
    // A later edit lands in program 5 and leaves program 0 as it was.
    rig.setPlain(kFeedback, 50.0f);
    EXPECT_EQ(p.programs[5].values[kFeedback], p.getParameter(kFeedback));
    // Program 0 still holds 0.5, which shows that the loaded index also directs later edits and
    // not just the values read back above.
    EXPECT_EQ(p.programs[0].values[kFeedback], 0.5f);
    activeLog = nullptr;
}

TEST(EditorSeam, WithoutAnEditorEveryEditorCallIsSkipped) {
    // Covers both ways to have no editor: no factory installed, and a factory that returns null.
    // The cast gives both list elements the same type, which the braced list needs.
    for (PlugEditorFactory factory : {static_cast<PlugEditorFactory>(nullptr), &makeNoEditor}) {
        FactoryScope scope(factory);
        Rig rig;
        Plug& p = rig.plug();
        EXPECT_EQ(p.getEditor(), nullptr);
        p.setProgram(2);
        p.setParameter(1004, 1.0f);
        p.applyGlobalSettings();
        void* data = nullptr;
        const VstInt32 size = p.getChunk(&data, false);
        ASSERT_GT(size, 0);
        std::vector<char> chunk(static_cast<char*>(data), static_cast<char*>(data) + size);
        p.setChunk(chunk.data(), size, false);
        // The bank goes back into the same Rig, where program 2 is already current, so this checks
        // that loading without an editor keeps the selection.
        EXPECT_EQ(p.getProgram(), 2);
    }
}
