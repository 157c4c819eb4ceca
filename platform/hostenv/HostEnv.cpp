// The host's audio engine and extension library as one process-wide state
// object: the module reaches it through DAE.h and DigiExt.h, the simulated
// host through HostEnv.h. One mutex guards everything; nothing here calls back
// into the module, so the lock never nests.
#include "HostEnv.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// The record's address is the handle the module holds. State::files keeps records behind
// unique_ptr so that the address stays put when the vector grows.
struct DigiExtResFileRecord {
    std::string path;
};

// Held like the file records, with the address as the handle. The window pointer is only stored
// and handed back, never dereferenced here.
struct DigiExtPortRecord {
    void* window;
    DigiExtPoint origin;
};

namespace {

constexpr double kTicksPerQuarter = 960000.0;

// Sample locations and tick positions stay within +-2^61, so that their sums
// and differences (a loop's length, a position past its end, bars times
// ticks per bar) cannot overflow, whatever position, loop or tempo is set.
constexpr int64_t kPositionLimit = int64_t{1} << 61;

// The nearest integer of x within -kPositionLimit..kPositionLimit (0 for NaN).
int64_t roundWithinLimit(double x)
{
    // A power of two converts to double exactly, so both comparisons below are against the true
    // limit.
    constexpr double limit = static_cast<double>(kPositionLimit);
    // Written negated so that NaN, which fails every ordered comparison, enters this branch too.
    // There x == x tells it apart: a value at or below the limit gives -kPositionLimit, NaN gives
    // 0.
    if (!(x > -limit))
        return x == x ? -kPositionLimit : 0;
    if (!(x < limit))
        return kPositionLimit;
    // Only values strictly inside the limits get here, so llround cannot overflow its result.
    return std::llround(x);
}

int64_t withinLimit(int64_t v) { return std::clamp(v, -kPositionLimit, kPositionLimit); }

// The sample location is the stored position; ticks are worked out from it on demand through the
// anchor. Code that changes the tempo or sample rate must call anchorHere() first.
struct Transport {
    int32_t version = 7;
    bool refused = false;
    double sampleRate = 44100.0;
    double tempo = 120.0;
    int32_t numerator = 4;
    int32_t denominator = 4;
    bool playing = false;
    int64_t sampleLocation = 0;
    // Ticks are counted from an anchor so that a tempo change keeps the
    // position: ticks(s) = anchorTicks + (s - anchorSample) * ticksPerSample.
    int64_t anchorSample = 0;
    int64_t anchorTicks = 0;
    bool loopActive = false;
    int64_t loopStart = 0;
    int64_t loopEnd = 0;

    // At the defaults, 120 / 60 gives 2 quarters or 1920000 ticks a second, and dividing by 44100
    // gives about 43.54 ticks per sample. The setters refuse zero, negative and non-finite values
    // for both inputs, since the rate is a divisor here and AdvanceTransport divides by the
    // result.
    double ticksPerSample() const { return tempo / 60.0 * kTicksPerQuarter / sampleRate; }
    int64_t ticksAt(int64_t sample) const
    {
        return roundWithinLimit(static_cast<double>(anchorTicks)
                                + static_cast<double>(sample - anchorSample) * ticksPerSample());
    }
    void anchorHere()
    {
        // The ticks must be taken before anchorSample moves, because ticksAt measures from the old
        // anchor.
        anchorTicks = ticksAt(sampleLocation);
        anchorSample = sampleLocation;
    }
};

struct State {
    std::mutex mutex;
    bool registrationOffered = true;
    DAEPlugInProc openProc = nullptr;
    DAEPlugInProc closeProc = nullptr;
    // Kept apart from the procedures so that a registration with null pointers still counts as
    // one.
    bool registered = false;

    std::vector<std::vector<uint8_t>> tokens;
    int32_t tokenResult = 0;

    Transport transport;
    std::vector<const void*> clients;
    // Counts each accepted registration, repeats included, while clients holds an identity once.
    int32_t registrations = 0;

    std::vector<std::unique_ptr<DigiExtPortRecord>> ports;
    uint8_t keys[16] = {};

    std::vector<std::unique_ptr<DigiExtResFileRecord>> files;
    // Either null or the address of a record in files, so whatever removes a record must clear it
    // as well.
    DigiExtResFile current = nullptr;
    int32_t opens = 0;
    int32_t closes = 0;
    // A copy of its own, so that the path can still be asked for after the file is closed.
    std::string lastPath;
};

State& state()
{
    // Built on the first call, which C++ makes thread-safe, so callers need no set-up step.
    static State s;
    return s;
}

using Lock = std::lock_guard<std::mutex>;

// DAE_GetProcAddress hands out this function's address. It stores the procedures without calling
// them, and a later registration replaces an earlier one.
int32_t setRegisteredProcs(DAEPlugInProc openProc, DAEPlugInProc closeProc)
{
    State& s = state();
    Lock lock(s.mutex);
    s.openProc = openProc;
    s.closeProc = closeProc;
    s.registered = true;
    return 0;
}

// --- the transport interface ---------------------------------------------------

int32_t getSampleLocation(int64_t* out)
{
    // Each query locks for itself, so a client that asks for several values may see the host
    // change the transport between two calls.
    State& s = state();
    Lock lock(s.mutex);
    if (out) *out = s.transport.sampleLocation;
    return 0;
}

int32_t getTempo(double* out)
{
    State& s = state();
    Lock lock(s.mutex);
    if (out) *out = s.transport.tempo;
    return 0;
}

int32_t getTimeSignature(int32_t* numerator, int32_t* denominator)
{
    State& s = state();
    Lock lock(s.mutex);
    if (numerator) *numerator = s.transport.numerator;
    if (denominator) *denominator = s.transport.denominator;
    return 0;
}

int32_t isPlaying(uint8_t* out)
{
    State& s = state();
    Lock lock(s.mutex);
    if (out) *out = s.transport.playing ? 1 : 0;
    return 0;
}

int32_t getTickPosition(int64_t* out)
{
    State& s = state();
    Lock lock(s.mutex);
    if (out) *out = s.transport.ticksAt(s.transport.sampleLocation);
    return 0;
}

int32_t getLoop(uint8_t* active, int64_t* start, int64_t* end)
{
    State& s = state();
    Lock lock(s.mutex);
    if (active) *active = s.transport.loopActive ? 1 : 0;
    if (start) *start = s.transport.loopStart;
    if (end) *end = s.transport.loopEnd;
    return 0;
}

int64_t floorDiv(int64_t a, int64_t b)
{
    // C++ division truncates towards zero, so a quotient with a remainder and operands of opposite
    // sign is one too high: -1 / 960000 gives 0, corrected to -1. This keeps positions before zero
    // in the right beat and bar.
    int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

// Splits the position into whole beats, then the beats into whole bars. In 4/4, tick 4800000 is 5
// beats and 1 bar, so bar 2, beat 2, tick 0. Tick -1 floors to beat -1 and bar -1, so bar 0, beat
// 4, tick 959999.
int32_t getBarBeatTicks(int64_t sample, int32_t* bar, int32_t* beat, int64_t* ticks)
{
    State& s = state();
    Lock lock(s.mutex);
    const Transport& t = s.transport;
    // A denominator of 8 gives 480000 ticks. The range check in HostEnv_SetTimeSignature keeps
    // this at 1 or more, so floorDiv never divides by zero.
    const int64_t ticksPerBeat = static_cast<int64_t>(kTicksPerQuarter) * 4 / t.denominator;
    const int64_t position = t.ticksAt(sample);
    const int64_t beats = floorDiv(position, ticksPerBeat);
    const int64_t bars = floorDiv(beats, t.numerator);
    if (bar) *bar = static_cast<int32_t>(bars + 1);
    if (beat) *beat = static_cast<int32_t>(beats - bars * t.numerator + 1);
    if (ticks) *ticks = position - beats * ticksPerBeat;
    return 0;
}

// The entries are positional and must follow the field order of DAETransportInterface. The sample
// and tick queries have the same signature, so swapping those two would still compile.
const DAETransportInterface kTransportInterface = {
    getSampleLocation, getTempo, getTimeSignature, isPlaying, getTickPosition, getLoop, getBarBeatTicks,
};

// The caller holds the lock. The handle is compared but not dereferenced, so one that is not in
// the list gives null instead of a bad read.
DigiExtPortRecord* findPort(State& s, GrafPtr port)
{
    for (auto& p : s.ports)
        if (p.get() == port)
            return p.get();
    return nullptr;
}

bool isOpenFile(State& s, DigiExtResFile file)
{
    for (auto& f : s.files)
        if (f.get() == file)
            return true;
    return false;
}

} // namespace

extern "C" {

// --- engine --------------------------------------------------------------------

void* DAE_GetProcAddress(const char* name)
{
    State& s = state();
    Lock lock(s.mutex);
    // The offer is checked only at look-up: a module that already has the address can still
    // register after the offer is withdrawn.
    if (name && s.registrationOffered && std::strcmp(name, "SetPlugInOpenAndCloseProcs") == 0)
        return reinterpret_cast<void*>(&setRegisteredProcs);
    return nullptr;
}

int32_t _FicSDSDispatchToken(const void* token)
{
    State& s = state();
    Lock lock(s.mutex);
    if (!token)
        return -1;
    const auto* bytes = static_cast<const uint8_t*>(token);
    int16_t length = 0;
    // Copied bytewise because the token pointer need not be aligned for a 16-bit read.
    std::memcpy(&length, bytes + 36, sizeof(length));
    // A length that is negative or below 38 is raised to 38, so the stored copy includes the
    // length field itself; a length of 100 stores 100 bytes.
    const size_t n = std::max<size_t>(38, length > 0 ? static_cast<size_t>(length) : 0);
    s.tokens.emplace_back(bytes, bytes + n);
    return s.tokenResult;
}

int32_t DAE_RegisterDirectMIDIClient(const void* client, const DAETransportInterface** transport,
                                     int32_t* version)
{
    State& s = state();
    Lock lock(s.mutex);
    // The outputs are cleared before the refusal test, so a failed call leaves no stale interface
    // or version behind.
    if (transport) *transport = nullptr;
    if (version) *version = 0;
    if (!client || s.transport.refused)
        return -1;
    // A client that registers again is not listed twice, so one unregister removes it however
    // often it registered.
    if (std::find(s.clients.begin(), s.clients.end(), client) == s.clients.end())
        s.clients.push_back(client);
    ++s.registrations;
    if (transport) *transport = &kTransportInterface;
    if (version) *version = s.transport.version;
    return 0;
}

void DAE_UnregisterDirectMIDIClient(const void* client)
{
    State& s = state();
    Lock lock(s.mutex);
    s.clients.erase(std::remove(s.clients.begin(), s.clients.end(), client), s.clients.end());
}

// --- extension library -------------------------------------------------------------

DigiExtResFile DigiExt_OpenResFile(const char* path)
{
    State& s = state();
    Lock lock(s.mutex);
    if (!path || !*path)
        return nullptr;
    // Opening the same path twice makes two records with separate handles, each to be closed on
    // its own.
    s.files.push_back(std::make_unique<DigiExtResFileRecord>(DigiExtResFileRecord{path}));
    s.current = s.files.back().get();
    s.lastPath = path;
    ++s.opens;
    return s.current;
}

void DigiExt_CloseResFile(DigiExtResFile file)
{
    State& s = state();
    Lock lock(s.mutex);
    auto it = std::find_if(s.files.begin(), s.files.end(), [&](auto& f) { return f.get() == file; });
    if (it == s.files.end())
        return;
    // This must come before the erase, which frees the record and would leave current dangling.
    if (s.current == file)
        s.current = nullptr;
    s.files.erase(it);
    ++s.closes;
}

DigiExtResFile DigiExt_CurResFile(void)
{
    State& s = state();
    Lock lock(s.mutex);
    return s.current;
}

void DigiExt_UseResFile(DigiExtResFile file)
{
    State& s = state();
    Lock lock(s.mutex);
    if (!file || isOpenFile(s, file))
        s.current = file;
}

void DigiExt_PStrToCStr(const unsigned char* hostString, char* out, int32_t outSize)
{
    if (!out || outSize <= 0)
        return;
    // The first byte is the length, so at most 255 characters follow. A null string counts as
    // empty.
    size_t n = hostString ? hostString[0] : 0;
    // Leaves room for the terminator: with outSize 4, "Hello" becomes "Hel".
    n = std::min(n, static_cast<size_t>(outSize - 1));
    if (n)
        std::memcpy(out, hostString + 1, n);
    out[n] = 0;
}

DigiExtPoint DigiExt_GetPortOrigin(GrafPtr port)
{
    State& s = state();
    Lock lock(s.mutex);
    DigiExtPortRecord* p = findPort(s, port);
    // The origin is returned by value, so the result stays valid if the port is later moved or
    // destroyed.
    return p ? p->origin : DigiExtPoint{0, 0};
}

void* DigiExt_GetPortWindow(GrafPtr port)
{
    State& s = state();
    Lock lock(s.mutex);
    DigiExtPortRecord* p = findPort(s, port);
    return p ? p->window : nullptr;
}

void DigiExt_GetKeys(uint8_t keyMap[16])
{
    State& s = state();
    Lock lock(s.mutex);
    if (keyMap)
        std::memcpy(keyMap, s.keys, sizeof(s.keys));
}

// --- the host's side ----------------------------------------------------------------

void HostEnv_Reset(void)
{
    // Fields are reset one by one because the mutex is part of State and is held meanwhile. The
    // close procedure is forgotten without being called, and port and file handles given out
    // earlier become invalid.
    State& s = state();
    Lock lock(s.mutex);
    s.registrationOffered = true;
    s.openProc = s.closeProc = nullptr;
    s.registered = false;
    s.tokens.clear();
    s.tokenResult = 0;
    s.transport = Transport{};
    s.clients.clear();
    s.registrations = 0;
    s.ports.clear();
    std::memset(s.keys, 0, sizeof(s.keys));
    s.files.clear();
    s.current = nullptr;
    s.opens = s.closes = 0;
    s.lastPath.clear();
}

void HostEnv_SetOpenCloseRegistration(int offered)
{
    State& s = state();
    Lock lock(s.mutex);
    s.registrationOffered = offered != 0;
}

int HostEnv_GetRegisteredProcs(DAEPlugInProc* openProc, DAEPlugInProc* closeProc)
{
    State& s = state();
    Lock lock(s.mutex);
    if (openProc) *openProc = s.openProc;
    if (closeProc) *closeProc = s.closeProc;
    return s.registered ? 1 : 0;
}

void HostEnv_ClearRegisteredProcs(void)
{
    State& s = state();
    Lock lock(s.mutex);
    s.openProc = s.closeProc = nullptr;
    s.registered = false;
}

int32_t HostEnv_TokenCount(void)
{
    State& s = state();
    Lock lock(s.mutex);
    return static_cast<int32_t>(s.tokens.size());
}

// Answers the token's full size even when fewer bytes were copied, so a caller can pass a null out
// to measure first and then fetch. An index out of range gives -1.
int32_t HostEnv_GetToken(int32_t index, void* out, int32_t size)
{
    State& s = state();
    Lock lock(s.mutex);
    if (index < 0 || index >= static_cast<int32_t>(s.tokens.size()))
        return -1;
    const auto& token = s.tokens[static_cast<size_t>(index)];
    if (out && size > 0)
        std::memcpy(out, token.data(), std::min(token.size(), static_cast<size_t>(size)));
    return static_cast<int32_t>(token.size());
}

void HostEnv_SetTokenResult(int32_t result)
{
    State& s = state();
    Lock lock(s.mutex);
    s.tokenResult = result;
}

void HostEnv_SetTransportVersion(int32_t version)
{
    State& s = state();
    Lock lock(s.mutex);
    // Clients read the version when they register, so those already registered keep the one they
    // were given.
    s.transport.version = version;
}

void HostEnv_SetConnectionRefused(int refused)
{
    State& s = state();
    Lock lock(s.mutex);
    // Affects new registrations only; clients already listed stay.
    s.transport.refused = refused != 0;
}

void HostEnv_SetTransportSampleRate(double sampleRate)
{
    State& s = state();
    Lock lock(s.mutex);
    if (!(sampleRate > 0.0) || !std::isfinite(sampleRate))
        return;
    // Fixes the tick position at the old rate first. At the defaults, sample 44100 is tick
    // 1920000; without the anchor, a change to 88200 would drop it to 960000.
    s.transport.anchorHere();
    s.transport.sampleRate = sampleRate;
}

void HostEnv_SetTempo(double beatsPerMinute)
{
    State& s = state();
    Lock lock(s.mutex);
    if (!(beatsPerMinute > 0.0) || !std::isfinite(beatsPerMinute))
        return;
    // Must precede the new tempo, for the same reason as with the sample rate: ticks already
    // passed keep their count, and only later samples advance at the new tempo.
    s.transport.anchorHere();
    s.transport.tempo = beatsPerMinute;
}

void HostEnv_SetTimeSignature(int32_t numerator, int32_t denominator)
{
    State& s = state();
    Lock lock(s.mutex);
    // A beat is kTicksPerQuarter * 4 / denominator ticks: a denominator above
    // kTicksPerQuarter * 4 would leave no tick per beat to count bars with.
    if (numerator <= 0 || denominator <= 0 || denominator > kTicksPerQuarter * 4)
        return;
    s.transport.numerator = numerator;
    s.transport.denominator = denominator;
}

void HostEnv_SetPlaying(int playing)
{
    State& s = state();
    Lock lock(s.mutex);
    s.transport.playing = playing != 0;
}

void HostEnv_SetPosition(int64_t sampleLocation)
{
    State& s = state();
    Lock lock(s.mutex);
    Transport& t = s.transport;
    t.sampleLocation = withinLimit(sampleLocation);
    t.anchorSample = t.sampleLocation;
    // A jump counts ticks from sample 0 at the current tempo, as if it had held throughout, and so
    // drops the effect of earlier tempo changes. At the defaults, sample 88200 becomes tick
    // 3840000.
    t.anchorTicks = roundWithinLimit(static_cast<double>(t.sampleLocation) * t.ticksPerSample());
}

void HostEnv_SetLoop(int active, int64_t startTicks, int64_t endTicks)
{
    State& s = state();
    Lock lock(s.mutex);
    s.transport.loopActive = active != 0;
    // The order of start and end is not checked here; HostEnv_AdvanceTransport plays straight on
    // when the end is not after the start.
    s.transport.loopStart = withinLimit(startTicks);
    s.transport.loopEnd = withinLimit(endTicks);
}

void HostEnv_AdvanceTransport(int64_t frames)
{
    State& s = state();
    Lock lock(s.mutex);
    Transport& t = s.transport;
    if (!t.playing || frames <= 0)
        return;
    // Capping frames first keeps the sum at or below 2^62, which fits in int64_t, before it is
    // brought back within the limit.
    t.sampleLocation = withinLimit(t.sampleLocation + std::min<int64_t>(frames, kPositionLimit));
    if (!t.loopActive || t.loopEnd <= t.loopStart)
        return;
    const int64_t ticks = t.ticksAt(t.sampleLocation);
    if (ticks < t.loopEnd)
        return;
    // Past the loop's end: go on from its start by the overshoot, and anchor
    // the ticks there so the loop start is hit exactly.
    const int64_t wrapped = t.loopStart + (ticks - t.loopEnd) % (t.loopEnd - t.loopStart);
    // Turns the wrapped tick back into samples from the anchor. With a loop of 0 to 3840000 at the
    // defaults and the anchor at zero, moving from sample 88000 by 512 gives tick 3853584. That
    // wraps to 13584, about 312 samples, so play goes on at sample 312.
    const double back = static_cast<double>(wrapped - t.anchorTicks) / t.ticksPerSample();
    t.sampleLocation = roundWithinLimit(static_cast<double>(t.anchorSample) + back);
    t.anchorSample = t.sampleLocation;
    // Stores the exact tick rather than one recomputed from the rounded sample, so rounding errors
    // do not build up over many passes.
    t.anchorTicks = wrapped;
}

int64_t HostEnv_GetSampleLocation(void)
{
    State& s = state();
    Lock lock(s.mutex);
    return s.transport.sampleLocation;
}

int64_t HostEnv_GetTickPosition(void)
{
    State& s = state();
    Lock lock(s.mutex);
    // Calls ticksAt directly: getTickPosition would lock the mutex a second time, and it is not
    // recursive.
    return s.transport.ticksAt(s.transport.sampleLocation);
}

int32_t HostEnv_DirectMIDIClientCount(void)
{
    State& s = state();
    Lock lock(s.mutex);
    return static_cast<int32_t>(s.clients.size());
}

int32_t HostEnv_DirectMIDIRegistrations(void)
{
    State& s = state();
    Lock lock(s.mutex);
    return s.registrations;
}

GrafPtr HostEnv_CreatePort(void* window, int16_t v, int16_t h)
{
    State& s = state();
    Lock lock(s.mutex);
    s.ports.push_back(std::make_unique<DigiExtPortRecord>(DigiExtPortRecord{window, DigiExtPoint{v, h}}));
    return s.ports.back().get();
}

void HostEnv_SetPortOrigin(GrafPtr port, int16_t v, int16_t h)
{
    State& s = state();
    Lock lock(s.mutex);
    if (DigiExtPortRecord* p = findPort(s, port))
        p->origin = DigiExtPoint{v, h};
}

void HostEnv_DestroyPort(GrafPtr port)
{
    State& s = state();
    Lock lock(s.mutex);
    // The record is freed here. Later look-ups with the old handle find no match and answer null
    // or 0, 0.
    s.ports.erase(std::remove_if(s.ports.begin(), s.ports.end(), [&](auto& p) { return p.get() == port; }),
                  s.ports.end());
}

void HostEnv_SetKeyDown(int key, int down)
{
    State& s = state();
    Lock lock(s.mutex);
    if (key < 0 || key > 127)
        return;
    // Key 10, for example, is bit 2 of byte 1, mask 0x04.
    const uint8_t bit = static_cast<uint8_t>(1u << (key % 8));
    if (down)
        s.keys[key / 8] = static_cast<uint8_t>(s.keys[key / 8] | bit);
    else
        s.keys[key / 8] = static_cast<uint8_t>(s.keys[key / 8] & ~bit);
}

int32_t HostEnv_ResFileOpens(void)
{
    State& s = state();
    Lock lock(s.mutex);
    return s.opens;
}

int32_t HostEnv_ResFileCloses(void)
{
    State& s = state();
    Lock lock(s.mutex);
    return s.closes;
}

int32_t HostEnv_ResFilesOpenNow(void)
{
    State& s = state();
    Lock lock(s.mutex);
    // Equals opens minus closes, since a reset clears the files and both counters together.
    return static_cast<int32_t>(s.files.size());
}

int32_t HostEnv_LastResFilePath(char* out, int32_t size)
{
    State& s = state();
    Lock lock(s.mutex);
    if (out && size > 0) {
        const size_t n = std::min(s.lastPath.size(), static_cast<size_t>(size - 1));
        std::memcpy(out, s.lastPath.data(), n);
        out[n] = 0;
    }
    // The full length, even if the copy was cut short: a 10-character path with size 4 copies 3
    // characters and answers 10, which shows the caller how much room is needed.
    return static_cast<int32_t>(s.lastPath.size());
}

} // extern "C"
