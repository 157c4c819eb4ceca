// Plug: construction, reset, destruction, the overridden effect operations,
// MIDI input, value texts and the effect's additions to the JSON program rows.

#include "effect/Plug.h"

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <windows.h>

#include "effect/EditorFactory.h"
#include "effect/ParameterTable.h"
#include "effect/TextFormat.h"
#include "framework/GlobalSettings.h"
#include "framework/JSON.h"
#include "framework/ParameterNames.h"
#include "framework/SystemServices.h"

const char* const kDefaultShapeText = "0,0.5,0.5,0.5,0.2,0.0,0.3,0,0.5,0.5,1,0.5,0.7,1,0.8,1";

namespace {

PlugEditorFactory editorFactory = nullptr;

// Numbers of the per-program editor values (1000..1007).
constexpr int kFirstGUIValue = 1000;
constexpr int kNumGUIValues = 8;
constexpr int kFirstShapeKind = 1004;  // kGUILFOShape1..3 = 1004..1006

// Parameters 0..130 belong to programs; 131..134 (the sequencer) are global.
constexpr int kNumProgramParams = 131;

// VST 2.4 MIDI message kinds (status byte with the channel masked off).
constexpr unsigned char kNoteOff = 0x80;
constexpr unsigned char kNoteOn = 0x90;
constexpr unsigned char kPitchBendMessage = 0xE0;

}  // namespace

void setPlugEditorFactory(PlugEditorFactory factory) { editorFactory = factory; }
PlugEditorFactory getPlugEditorFactory() { return editorFactory; }

ProgramGUIData::ProgramGUIData() {
    for (float& v : guiValues) v = 0.0f;
    for (int k = 0; k < 3; ++k) guiValues[kFirstShapeKind - kFirstGUIValue + k] = 4.0f;  // "Sine"
    for (auto& text : shapeTexts) text = kDefaultShapeText;
}

AudioEffect* createEffectInstance(audioMasterCallback hostCallback) {
    // The object itself is about 4.7 MB, and its base allocates its tables.
    try {
        return new Plug(hostCallback);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

static_assert(sizeof(Plug::defaultsPath) == kDefaultsPathSize, "the default-bank loader fills this field");

// ---------------------------------------------------------------------------
// Construction, reset, destruction

Plug::Plug(audioMasterCallback hostCallback) : PlugBaseJSON(hostCallback, parameterTable) {
    // engineA, engineB and the three lfoShapes are members, constructed in
    // that order right after the framework base.
    loadParameterNames();
    setNumInputs(4);
    for (auto& shape : lfoShapes) shape.parse(kDefaultShapeText);
    // programGUIData holds its defaults from its member construction.
    std::memset(lfoTables, 0, sizeof lfoTables);
    std::memset(envelopeHistory, 0, sizeof envelopeHistory);
    for (auto& d : displayValues) d.i = 0;
    defaultsPath[0] = '\0';

    bufferCapacity = 0;
    for (auto& b : workBuffers) b = nullptr;
    allocateBuffers(1024);

    if (editorFactory) {
        if (AEffEditor* made = editorFactory(this)) setEditor(made);
    }

    // Settings defaults from the module's "defaults" resource (the module
    // that carries the effect holds the resources: no other handle is needed).
    GlobalSettings* settings = getGlobalSettings();
    const HMODULE module = nullptr;
    HRSRC found = FindResourceA(module, "defaults", "json");
    HGLOBAL loaded = found ? LoadResource(module, found) : nullptr;
    const void* bytes = loaded ? LockResource(loaded) : nullptr;
    if (bytes) {
        const DWORD size = SizeofResource(module, found);
        char* text = static_cast<char*>(std::malloc(size + 1));
        if (text) {
            std::memcpy(text, bytes, size);
            text[size] = '\0';
            settings->initDefaults(text);
            std::free(text);
        }
    }

    applyGlobalSettings();
    loadDefaultBank(settings, defaultsPath, this);
    resume();
    registerIdleClient(this);
}

Plug::~Plug() {
    unregisterIdleClient(this);
    releaseBuffers();
    // lfoShapes, engineB, engineA and programGUIData go with the members; the
    // framework base frees programs, slots and the chunk text, and the SDK base
    // deletes the editor object.
}

void Plug::resume() {
    wantEvents(1);
    applyGlobalSettings();

    historyWriteIndex = 0;
    std::memset(envelopeHistory, 0, sizeof envelopeHistory);
    for (int b = 0; b < kNumWorkBuffers; ++b)
        if (workBuffers[b] && bufferCapacity > 0)
            std::memset(workBuffers[b], 0, sizeof(double) * static_cast<size_t>(bufferCapacity));

    for (int k = 0; k < 3; ++k) {
        displayValues[k].f = 0.0f;
        displayValues[3 + k].i = 0;
        lfoSmoothers[k].reset();
        lfoShapes[k].render(kLFOTableSize, lfoTables[k], 0.04f);
    }

    envelopeFollower.reset();

    noteOffset = 0.0;
    shapesChanged = true;
    pitchBend = 8192.0;

    // Knob positions of the unmodulated destinations: the pitch base without
    // MIDI, the delay base from the delay parameter (no tempo sync).
    static const int firstSet[9] = {kWetDry, kPitchShift, kDelay, kFeedback, kFreq, kQ, kGain, kFadeTime, kOutMix};
    static const int secondSet[9] = {kWetDry_b, kPitchShift_b, kDelay_b, kFeedback_b, kFreq_b,
                                     kQ_b, kGain_b, kFadeTime_b, kOutMix_b};
    for (int e = 0; e < 2; ++e) {
        const int* set = e == 0 ? firstSet : secondSet;
        for (int d = 0; d < 9; ++d) {
            double base;
            if (d == 0) base = getParameterPlain(set[d]) * 0.01;
            else if (d == 1) base = getParameterPlain(set[d]) * 0.005;
            else if (d == 2) base = getParameterPlain(set[d]) * 0.001;
            else base = getParameter(set[d]);
            displayValues[6 + 9 * e + d].f = modValueToNormalized(d, static_cast<float>(base));
        }
    }

    engineA.reset(static_cast<int32_t>(getSampleRate()));
    engineB.reset(static_cast<int32_t>(getSampleRate()));

    // The framework's resume releases the kept chunk text, asks for MIDI again
    // and runs the full DSP update.
    PlugBaseJSON::resume();
    updateDSP(false);
}

// ---------------------------------------------------------------------------
// Parameters and programs

void Plug::setParameter(VstInt32 index, float value) {
    if (!std::isfinite(value)) return;
    PlugBaseJSON::setParameter(index, value);
    if (index >= kPresetSequence && index < kNumParams) {
        for (int p = 0; p < kNumPrograms; ++p) programs[p].values[index] = value;
    }
    if (index >= 500) updateDSP(false);
    if (index >= kFirstGUIValue && index < kFirstGUIValue + kNumGUIValues) {
        ProgramGUIData& gui = programGUIData[getProgram()];
        gui.guiValues[index - kFirstGUIValue] = value;
        if (index >= kFirstShapeKind && index < kFirstShapeKind + 3) {
            const int k = index - kFirstShapeKind;
            gui.shapeTexts[k] = lfoShapes[k].toText();
        }
    }
}

float Plug::getParameter(VstInt32 index) {
    if (index >= kFirstGUIValue && index < kFirstGUIValue + kNumGUIValues)
        return programGUIData[getProgram()].guiValues[index - kFirstGUIValue];
    if (index < 0 || index >= kNumParams) return 0.0f;
    return PlugBaseJSON::getParameter(index);
}

void Plug::setProgram(VstInt32 program) {
    if (program < 0 || program >= kNumPrograms) return;
    applyingFlag = true;
    setCurrentProgramIndex(program);
    for (int i = 0; i < kNumProgramParams; ++i) setParameterAutomated(i, programs[program].values[i]);
    updateDSP(true);
    if (iPlugEditor* ed = plugEditor())
        for (int i = 0; i < kNumProgramParams; ++i) ed->setParameter(i, parameters[i].value);
    applyingFlag = false;

    const ProgramGUIData& gui = programGUIData[program];
    for (int k = 0; k < 3; ++k) lfoShapes[k].parse(gui.shapeTexts[k].c_str());
    // The tables follow the new shapes at once, so a program change by the
    // sequencer is heard with its own LFO shapes from its first block.
    renderDirtyTables();
    if (iPlugEditor* ed = plugEditor()) ed->programChanged(program);
}

bool Plug::setBypass(bool onOff) {
    setParameter(kBypass, onOff ? 1.0f : 0.0f);
    return true;
}

VstInt32 Plug::processEvents(VstEvents* events) {
    if (!events) return 1;
    for (VstInt32 e = 0; e < events->numEvents; ++e) {
        const VstEvent* event = events->events[e];
        if (!event || event->type != kVstMidiType) continue;
        const auto* midi = reinterpret_cast<const VstMidiEvent*>(event);
        const unsigned char status = static_cast<unsigned char>(midi->midiData[0]) & 0xF0;
        const int data1 = static_cast<unsigned char>(midi->midiData[1]);
        const int data2 = static_cast<unsigned char>(midi->midiData[2]);
        if (status == kNoteOn && data2 > 0) {
            noteOffset = data1 - 60;
        } else if (status == kNoteOff || status == kNoteOn) {
            if (noteOffset == data1 - 60) noteOffset = 0.0;
        } else if (status == kPitchBendMessage) {
            pitchBend = (data2 & 0x7F) * 128 + (data1 & 0x7F);
        }
    }
    return 1;
}

bool Plug::getProductString(char* text) {
    std::strcpy(text, "Vibrolune");
    return true;
}

VstInt32 Plug::getVendorVersion() { return 1; }

VstInt32 Plug::canDo(char* text) {
    if (!text) return 0;
    if (!std::strcmp(text, "bypass") || !std::strcmp(text, "receiveVstEvents") ||
        !std::strcmp(text, "receiveVstMidiEvent"))
        return 1;
    return 0;
}

void Plug::displayValue(VstInt32 index, float value, char* text, bool alternate) {
    if (index < 0 || index >= kNumParams) return;
    const float plain = toPlain(index, value);
    if (alternate && (index == kPitchShift || index == kPitchShift_b)) {
        // Cents (plain x 12), truncated toward zero. The value reaches here
        // through the bipolar cube curve in single precision, which gives a
        // whole setting back up to about 0.001 cent short of it (+100 % as
        // 99.99998 %); that round-off is absorbed, so that a whole setting
        // shows its own cents (+100 % gives +1200) and fractions still drop.
        constexpr double kCurveRoundOff = 0.01;  // cents
        const double cents = static_cast<double>(plain) * 12.0;
        const double absorbed = cents + (cents < 0.0 ? -kCurveRoundOff : kCurveRoundOff);
        std::snprintf(text, 32, "%+d", static_cast<int>(absorbed));
        return;
    }
    if (!std::strcmp(parameters[index].label, "%")) {
        using vl_effect::appendFixed;
        using vl_effect::appendText;
        // The bounds are the decimal numbers: a plain value held as the
        // float just below 0.005 still counts as below 0.005.
        const double magnitude = std::fabs(static_cast<double>(plain));
        if (magnitude < 0.005) {
            std::strcpy(text, "0 %");
            return;
        }
        const int decimals = magnitude < 1.0 ? 2 : magnitude < 5.0 ? 1 : 0;
        std::size_t pos = appendFixed(text, 32, 0, plain, decimals);
        appendText(text, 32, pos, " %");
        return;
    }
    PlugBaseJSON::displayValue(index, value, text, alternate);
}

// ---------------------------------------------------------------------------
// Idle, latency, global settings

void Plug::idleTick() { updateLatency(); }

void Plug::updateLatency() {
    const VstInt32 latency = bypassed ? 0 : kLatencySamples;
    if (latency != cEffect.initialDelay) {
        setInitialDelay(latency);
        ioChanged();
    }
}

void Plug::applyGlobalSettings() {
    // getValue answers -2 for a setting it does not know (no defaults
    // resource); only an option index above 0 switches the range on.
    const bool extraRange = getGlobalSettings()->getValue("Sync New Extra Range") > 0;
    engineA.setExtraRange(extraRange);
    engineB.setExtraRange(extraRange);
    if (iPlugEditor* ed = plugEditor()) ed->applyGlobalSettings();
}

// ---------------------------------------------------------------------------
// Own operations for the editor

const char* Plug::getDefaultsPath() { return defaultsPath; }

LFOShape* Plug::getLFOShape(int k) { return k >= 0 && k < 3 ? &lfoShapes[k] : nullptr; }

bool Plug::takeShapesChanged() {
    const bool changed = shapesChanged;
    shapesChanged = false;
    return changed;
}

float Plug::getModulatedValue(int i) { return i >= 0 && i < 18 ? displayValues[6 + i].f : 0.0f; }

float Plug::getLFOPhase(int k) { return k >= 0 && k < 3 ? displayValues[k].f : 0.0f; }

void Plug::copyEnvelopeHistory(float* out) {
    const int start = historyWriteIndex;
    for (int j = 0; j < kHistorySize; ++j) out[j] = envelopeHistory[(start + j) & (kHistorySize - 1)];
}

// ---------------------------------------------------------------------------
// Work buffers

void Plug::releaseBuffers() {
    for (auto& b : workBuffers) {
        delete[] b;
        b = nullptr;
    }
    bufferCapacity = 0;
}

void Plug::allocateBuffers(VstInt32 frames) {
    if (bufferCapacity >= frames && frames != 0) return;
    releaseBuffers();
    if (frames <= 0) return;
    for (auto& b : workBuffers) {
        // Zeroed: a grown LFO buffer may be read before any LFO writes it.
        b = new (std::nothrow) double[static_cast<size_t>(frames)]();
        if (!b) {
            releaseBuffers();
            return;
        }
    }
    bufferCapacity = frames;
}

// ---------------------------------------------------------------------------
// State chunk

JSONItem* Plug::buildStateJSON(bool isPreset) {
    JSONItem* tree = PlugBaseJSON::buildStateJSON(isPreset);
    if (iPlugEditor* ed = plugEditor(); tree && ed) ed->writeEditorState(tree, isPreset);
    return tree;
}

JSONItem* Plug::applyStateJSON(const char* text, bool isPreset) {
    JSONItem* tree = PlugBaseJSON::applyStateJSON(text, isPreset);
    const VstInt32 appliedProgram = getProgram();
    applyingFlag = true;
    if (iPlugEditor* ed = plugEditor(); tree && ed) ed->readEditorState(tree, isPreset);
    applyingFlag = false;
    // The editor state names the program that was current when the bank was
    // saved; the bank applied the one current before. Apply the named one, so
    // that the live values are that program's and later edits land in it.
    if (tree && !isPreset && getProgram() != appliedProgram) setProgram(getProgram());
    return tree;
}

void Plug::writeProgramJSON(JSONItem* object, int program) {
    PlugBaseJSON::writeProgramJSON(object, program);
    const ProgramGUIData& gui = programGUIData[program];
    JSONItem* values = jsonCreateObject();
    for (int n = 0; n < kNumGUIValues; ++n)
        jsonAddItemToObject(values, parameterNameOf(kFirstGUIValue + n), jsonCreateNumber(gui.guiValues[n]));
    jsonAddItemToObject(object, "gui_parameters", values);
    for (int k = 0; k < 3; ++k) {
        char key[16];
        std::snprintf(key, sizeof key, "LFO%d", k);
        jsonAddItemToObject(object, key, jsonCreateString(gui.shapeTexts[k].c_str()));
    }
}

void Plug::readProgramJSON(JSONItem* object, int program) {
    if (!object || program < 0 || program >= kNumPrograms) return;
    // As for the parameters: a member that is not a number reads as 0, a
    // value that is not finite as a float keeps the stored one.
    auto numberOf = [](const JSONItem* item) { return item->type == kJSONNumber ? item->numberValue : 0.0; };

    // Program parameters only: the sequencer's (131..134) stay as they are.
    readParameterMembers(object, programs[program].values, kNumProgramParams);
    ProgramGUIData& gui = programGUIData[program];
    if (JSONItem* values = jsonGetObjectItem(object, "gui_parameters")) {
        for (int n = 0; n < kNumGUIValues; ++n) {
            JSONItem* member = jsonGetObjectItem(values, parameterNameOf(kFirstGUIValue + n));
            if (!member) continue;
            // Outside the float range the narrowing is undefined: keep the old value.
            const double number = numberOf(member);
            if (!(std::fabs(number) <= FLT_MAX)) continue;
            const float v = static_cast<float>(number);
            if (std::isfinite(v)) gui.guiValues[n] = v;
        }
    }
    for (int k = 0; k < 3; ++k) {
        char key[16];
        std::snprintf(key, sizeof key, "LFO%d", k);
        JSONItem* member = jsonGetObjectItem(object, key);
        if (member && member->type == kJSONString && member->stringValue) gui.shapeTexts[k] = member->stringValue;
    }
}
