// The reliability harness: one seed per run, each test group in a child
// process, deadlines, the two floating-point modes, the figures the suite
// reports, and failure artifacts.
//
// Every test group calls runGroup() with its body. The body runs in a forked
// child (VL_NO_FORK=1 runs it in place, for a debugger); a crash, an abort, a
// sanitizer report, a leak report or a missed deadline of the child is one
// failure of the group, reported with the seed and the replay command, and
// the run goes on with the next group. Random choices derive from the run's
// seed (VL_SEED, else random) through rngFor(), so a printed seed replays a
// run exactly.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace rel {

// --- seed and random numbers ---------------------------------------------

/// The run's 64-bit seed: VL_SEED (decimal or 0x hex) when set, else random.
uint64_t runSeed();

/// xoshiro256** (Blackman and Vigna), seeded through splitmix64.
class Rng {
public:
    explicit Rng(uint64_t seed);
    uint64_t next();
    /// Uniform in [0, 1).
    double uniform();
    /// Uniform in [lo, hi].
    int range(int lo, int hi);
    bool chance(double p) { return uniform() < p; }
    /// Uniform in [-amplitude, amplitude).
    float noise(float amplitude = 1.0f) { return static_cast<float>((2.0 * uniform() - 1.0) * amplitude); }

private:
    uint64_t s[4];
};

/// A generator for one named stream of choices, derived from the run's seed.
Rng rngFor(const std::string& stream);

// --- figures ----------------------------------------------------------------

/// What the suite counts. Plain data: the child adds to a copy in memory
/// shared with the parent, so counts survive a crash of the child.
struct Figures {
    // load held
    int64_t instances = 0;
    int64_t editorCycles = 0;
    double audioSeconds = 0.0;
    double soakSeconds = 0.0;
    int64_t groupFailures = 0;  ///< groups that failed (any figure)
    // faults survived
    int64_t cellsRun = 0;
    int64_t cellsPassed = 0;
    // bad inputs tried
    int64_t inputsTried = 0;
    int64_t inputCrashes = 0;
    int64_t stateChangesOnReject = 0;
    int64_t rejectedInputs = 0;
    int64_t peakRssGrowthKb = 0;
    // nothing lost
    int64_t fieldsCompared = 0;
    int64_t fieldDifferences = 0;
    int64_t bytesCompared = 0;
    int64_t byteDifferences = 0;
    int64_t leakReports = 0;

    void add(const Figures& other);
};

/// The figures of the group now running (the child's shared copy).
Figures& figures();
/// The figures of every group run so far in this process.
const Figures& totalFigures();
/// The four summary lines.
std::vector<std::string> summaryLines(const Figures& f);
/// Writes the figures as key=value lines (for scripts/reliability.sh).
void writeFigures(const Figures& f, const std::string& path);

// --- groups -------------------------------------------------------------------

/// How a child ended.
struct ChildResult {
    enum Kind { Passed, Failed, Crashed, TimedOut, Leaked } kind = Passed;
    int detail = 0;  ///< exit code or signal number
    std::string describe() const;
};

/// Runs body in a child process with a deadline of `deadlineSeconds` for the
/// whole group and reports its failure to the current GoogleTest test. The
/// child's GoogleTest failures count as a failure of the group.
void runGroup(const std::string& name, double deadlineSeconds, const std::function<void()>& body);

/// The bare mechanism: body in a child, how it ended (used by runGroup and
/// by the harness's own tests).
ChildResult runChild(double deadlineSeconds, const std::function<void()>& body, Figures* figuresOut);

/// Runs `cleanup` when the current group's body has ended (the child leaves
/// with _exit, so static destructors do not run there).
void atGroupEnd(std::function<void()> cleanup);

/// "VL_SEED=0x... <program> --gtest_filter=<current test>".
std::string replayCommand();

/// Saves bytes that reproduce a failure into the artifact folder
/// (VL_ARTIFACTS, default ./reliability-artifacts); answers the path.
std::string saveArtifact(const std::string& name, const void* data, size_t size);

/// The program name given to main (for the replay line).
void setProgramName(const std::string& argv0);

// --- deadlines and floating point --------------------------------------------

/// Seconds on a monotonic clock.
double nowSeconds();

/// The hang deadline of one render call of `frames` at `sampleRate`:
/// 50 block durations, at least 0.5 s (scheduling noise on a loaded machine).
double renderDeadlineSeconds(int frames, double sampleRate);

/// Sets flush-to-zero and denormals-are-zero on this thread while alive.
class FpuMode {
public:
    explicit FpuMode(bool flushToZero);
    ~FpuMode();
    FpuMode(const FpuMode&) = delete;
    FpuMode& operator=(const FpuMode&) = delete;
    static bool available();
    static bool flushing();

private:
    unsigned saved = 0;
};

/// Resident set size of this process in kB (from /proc/self/statm).
int64_t residentKb();

/// True in a build with AddressSanitizer.
bool sanitizerBuild();

}  // namespace rel
