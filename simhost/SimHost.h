// The simulated host: loads a built plug-in module through its exported entry
// points, opens it as the host would (interface 73), reaches the group, the
// effect types and the processes through the module's routine table only, and
// drives instances: controls, automation and edit gestures, render, transport,
// MIDI, latency, meters and project chunks. Used by the end-to-end tests and
// by the command-line tool. Single-threaded: one thread drives a Module and
// its Instances.
#pragma once

#include "CDAEError.h"
#include "PlugInRoutines.h"

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace simhost {

/// A four-character code from its text ("RTMN").
constexpr OSType fourCC(const char (&c)[5])
{
    return (static_cast<OSType>(static_cast<unsigned char>(c[0])) << 24)
         | (static_cast<OSType>(static_cast<unsigned char>(c[1])) << 16)
         | (static_cast<OSType>(static_cast<unsigned char>(c[2])) << 8)
         | static_cast<OSType>(static_cast<unsigned char>(c[3]));
}
/// The text of a four-character code.
std::string fourCCText(OSType code);

/// A failed host call: the routine's host result and what was asked.
class HostError : public std::runtime_error {
public:
    HostError(int32_t code, const std::string& what)
        : std::runtime_error(what + " (host result " + std::to_string(code) + ")"), result(code) {}
    int32_t result;
};

/// One thing the plug-in told the host on its own (not an answer to a call).
struct AutomationEvent {
    enum Kind { Set, Touch, Release };
    Kind kind;
    int32_t control;     ///< 1-based
    int32_t value;       ///< Set only
    bool insideRender;   ///< the plug-in did it from inside a render call
};

/// A saved chunk: its ID and the whole record as the plug-in filled it.
struct SavedChunk {
    OSType id = 0;
    std::string name;
    std::vector<unsigned char> record;
};

/// Everything the host saves of an instance in a project.
struct Project {
    OSType typeID = 0;
    std::vector<SavedChunk> chunks; ///< in the order the library lists them
};

/// The host's transport. The state is host-wide (every instance sees the
/// same transport); render calls advance a playing transport.
class Transport {
public:
    /// Back to 120 bpm, 4/4, stopped at 0, no loop, version 7, at rate.
    static void reset(double sampleRate = 44100.0);
    static void setVersion(int32_t version);
    static void setTempo(double beatsPerMinute);
    static void setTimeSignature(int32_t numerator, int32_t denominator);
    static void setPlaying(bool playing);
    static void setPosition(int64_t sampleLocation);
    static void setLoop(bool active, int64_t startTicks, int64_t endTicks);
    static void advance(int64_t frames);
    static int64_t sampleLocation();
    static int64_t tickPosition();
    /// Refuse new direct-MIDI connections (the instance then gets no transport).
    static void setConnectionRefused(bool refused);
    static constexpr int64_t kTicksPerQuarter = 960000;
};

class Instance;

/// A loaded module. Unloads it (after closing every open made through this
/// object) when destroyed; instances must be gone by then.
class Module {
public:
    /// dlopen of path; throws HostError (-1) with dlerror's text on failure.
    explicit Module(const std::string& path);
    ~Module();
    Module(const Module&) = delete;
    Module& operator=(const Module&) = delete;

    /// WinPlugInOpen with the interface number; answers its result.
    int32_t open(int32_t interfaceNumber = kPlugInInterfaceNumber);
    /// WinPlugInClose; answers its result.
    int32_t close();
    int32_t openCount() const { return opens; }

    /// The routine behind a selector, null when the module has none.
    void* routine(int32_t selector) const;
    /// The routine as its function type; throws HostError when missing.
    template <typename F>
    F get(int32_t selector) const
    {
        void* r = routine(selector);
        if (!r)
            throw HostError{kErrUnsupported, "no routine for selector " + std::to_string(selector)};
        return reinterpret_cast<F>(r);
    }

    /// Group information (throws HostError, e.g. -7015 while not open).
    PI_GroupInfo group() const;
    /// Result of the group-info call without throwing.
    int32_t groupResult() const;
    bool hasGestalt(int32_t code) const;
    /// The offered effect types, in the order offered.
    std::vector<PI_TypeInfo> types() const;
    /// Index of an offered type by ID, -1 when not offered.
    int32_t typeIndex(OSType typeID) const;

    /// A new instance of the offered type at the sample rate. The host's
    /// transport counts at that rate from then on (one transport per host).
    /// Throws HostError when the type is not offered or the process fails.
    std::unique_ptr<Instance> instantiate(OSType typeID, int32_t sampleRate = 44100,
                                          uint32_t hostReference = 0x48535431);

    const std::string& path() const { return modulePath; }

private:
    std::string modulePath;
    void* handle = nullptr;
    void* (*getRoutine)(int32_t) = nullptr;
    int32_t (*openProc)(int32_t) = nullptr;
    int32_t (*closeProc)() = nullptr;
    int32_t opens = 0;
};

/// One plug-in instance (a process). Destroying it deletes the process.
class Instance {
public:
    Instance(const Module& module, PI_Process process, OSType typeID);
    ~Instance();
    Instance(const Instance&) = delete;
    Instance& operator=(const Instance&) = delete;

    PI_Process handle() const { return proc; }
    OSType typeID() const { return type; }
    PI_ProcessInfo info() const;
    int32_t inputChannels() const { return inputs; }
    int32_t outputChannels() const { return outputs; }

    // --- controls (1-based) ---------------------------------------------
    int32_t controlCount() const;
    PI_ControlInfo control(int32_t index) const;
    /// Control number of a parameter name (as the control is named), or of a
    /// parameter number given as digits; 0 when none.
    int32_t findControl(const std::string& name) const;
    int32_t value(int32_t index) const;
    int32_t defaultValue(int32_t index) const;
    /// Host-side change (the user or the host's automation playback).
    void setValue(int32_t index, int32_t value);
    /// Sets a control to the host value of a 0..1 position.
    void setFraction(int32_t index, double fraction);
    std::string valueString(int32_t index, int32_t value, int32_t length = 31) const;
    int32_t displayToControl(int32_t index, double display) const;
    double controlToDisplay(int32_t index, int32_t value) const;
    /// The plug-in's answer to a control-property query (and the answer).
    int32_t queryControlProperty(int32_t index, int32_t value, int32_t selector, int32_t* answer) const;

    /// What the plug-in told the host since the last clear.
    const std::vector<AutomationEvent>& automation() const { return events; }
    void clearAutomation() { events.clear(); }

    // --- bypass, flags ---------------------------------------------------
    void setBypass(bool on);
    bool bypassed() const;
    void setProcessFlag(int32_t value);
    int32_t resetControlState();
    int32_t typeQuery(int32_t argument) const;

    // --- render ------------------------------------------------------------
    void setSideChain(bool enabled, int32_t connection);
    /// One host block: in holds the main channels then the side-chain buffer
    /// ({L, R, K} or {M, K}); the transport advances when playing.
    void render(float** in, float** out, int32_t frames);
    /// Renders whole signals in blocks of blockSize. main: one vector per
    /// input channel (all of one length); sideChain may be empty (silence).
    std::vector<std::vector<float>> process(const std::vector<std::vector<float>>& main,
                                            const std::vector<float>& sideChain, int32_t blockSize);

    // --- latency and meters ----------------------------------------------
    int32_t delaySamples();
    int32_t meterCount() const;
    PI_MeterInfo meter(int32_t index) const;
    std::vector<int32_t> meterValues(std::vector<uint8_t>* clips = nullptr);

    // --- MIDI -------------------------------------------------------------
    /// One packet to every active MIDI node; answers the node's answer.
    int32_t sendMIDI(uint8_t status, uint8_t data1, uint8_t data2, int32_t timestamp = 0, int32_t flag = 0);
    int32_t midiNodeCount() const;
    std::string midiNodeName(int32_t node, bool* active = nullptr) const;

    // --- chunks and projects -------------------------------------------------
    std::vector<PI_ChunkInfo> chunkList() const;
    /// Size query then fetch of one chunk (the whole record).
    std::vector<unsigned char> getChunk(OSType id);
    /// Restores one chunk record; answers the host result.
    int32_t setChunk(OSType id, const std::vector<unsigned char>& record);
    /// Every chunk, in list order.
    Project saveProject();
    /// Every chunk of the project, in the order saved (plug-in chunk first,
    /// the complete-controls chunk last); answers the first failure or 0.
    int32_t restoreProject(const Project& project);

    // --- views ---------------------------------------------------------------
    // (EditorWindow.h shows the view in a host window and drives it.)
    int32_t createView(bool* made = nullptr);
    Rect viewRect() const;
    /// Attaches the view to a host port (null: detaches it); answers the host result.
    int32_t setViewPort(PI_Port port);
    /// Draws the host's view of the process (all of it), as the host does
    /// when its window is painted.
    void drawView();
    void idle();

private:
    static void onAutomate(void* context, PI_Process process, int32_t index, int32_t value);
    static void onTouch(void* context, PI_Process process, int32_t index);
    static void onRelease(void* context, PI_Process process, int32_t index);

    const Module& module;
    PI_Process proc;
    OSType type;
    int32_t inputs = 0;
    int32_t outputs = 0;
    bool rendering = false;
    std::vector<AutomationEvent> events;
    PI_HostCallbacks callbacks = {};
};

/// The host's message loop: moves the host clock on by `ms` milliseconds and
/// dispatches every window timer that falls due on the way (the effect's 10 ms
/// idle timer among them), on the calling thread. The module and the host share
/// one Windows layer, as a process shares its system libraries; the host clock
/// stands still between calls, so runs are repeatable.
void pumpMessages(uint32_t ms);

/// Fraction (0..1) of a host control value and the value of a fraction, as
/// the host spreads its controls (-2^31 = 0, 2^31-1 = 1).
double valueToFraction(int32_t value);
int32_t fractionToValue(double fraction);

} // namespace simhost
