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
    int64_t inputCrashes = 0;  ///< bad-input cases that crashed, tripped a sanitizer or hung
    int64_t stateChangesOnReject = 0;
    int64_t rejectedInputs = 0;
    int64_t peakRssGrowthKb = 0;      ///< largest growth of the peak resident set over one input
    int64_t peakBombRssGrowthKb = 0;  ///< the same for decompression bombs (bounded apart)
    // nothing lost
    int64_t fieldsCompared = 0;
    int64_t fieldDifferences = 0;
    int64_t bytesCompared = 0;
    int64_t byteDifferences = 0;
    int64_t leakReports = 0;
    // measured where a validator's criterion collides with the specified
    // design: reported under their own names, never counted as passed
    double largestRandomLevel = 0.0;   ///< largest |output| under random settings
    int64_t loudRandomBlocks = 0;      ///< blocks beyond the level bound under random settings
    double denormalSlowdown = 0.0;     ///< render time of denormal input over that of noise (FTZ off)
    int64_t subnormalOutputs = 0;      ///< subnormal output samples with FTZ off
    double largestUngatedClick = 0.0;  ///< click ratio of a parameter the engines apply unsmoothed
    int64_t byDesignAllocations = 0;   ///< render-thread allocations of the events the design places there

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
    enum Kind { Passed, Failed, Crashed, TimedOut, Leaked, SanitizerReport } kind = Passed;
    int detail = 0;  ///< exit code or signal number
    std::string describe() const;
};

/// Runs body in a child process with a deadline of `deadlineSeconds` for the
/// whole group and reports its failure to the current GoogleTest test. The
/// child's GoogleTest failures count as a failure of the group.
void runGroup(const std::string& name, double deadlineSeconds, const std::function<void()>& body);

/// The bare mechanism: body in a child, how it ended (used by runGroup,
/// runCases and the harness's own tests). `overdue`, when set, is asked
/// while the child runs; true ends it as a hang.
ChildResult runChild(double deadlineSeconds, const std::function<void()>& body, Figures* figuresOut,
                     const std::function<bool()>& overdue = nullptr);

/// The exit code of a child that a sanitizer ended with a report (set in the
/// test program's sanitizer default options).
constexpr int kSanitizerExitCode = 98;

/// One bad-input group run case by case, everything inside child processes:
/// each child calls `setup` (which answers the number of cases) and then runs
/// the cases in order from where the last child stopped. A case that crashes
/// its child, ends it with a sanitizer report or overruns its deadline counts
/// as one crash of the bad-input figure and one failure of the group (with the
/// case's name and the replay command; `artifact`, when set, then runs in a
/// fresh child after `setup` to save the case's input); a new child goes on
/// with the next case. Around each case the child measures the growth of its
/// peak resident set over its resident set before the case (the kernel's
/// peak, reset through /proc/self/clear_refs), adds it to the figures
/// (decompression bombs apart) and gates it at the case's memory limit.
struct CaseRun {
    std::function<int()> setup;
    std::function<void(int)> body;
    std::function<std::string(int)> name;
    std::function<double(int)> deadlineSeconds;  ///< default 10 s
    std::function<int64_t(int)> memoryLimitKb;   ///< default none
    std::function<bool(int)> isBomb;             ///< default none
    std::function<void(int)> artifact;
};
/// The run's figures go to the process's totals, or to *figuresOut instead
/// (the harness's own tests).
void runCases(const std::string& group, const CaseRun& run, Figures* figuresOut = nullptr);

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

/// Peak resident set of this process in kB since it started or since the
/// last resetPeakResident (VmHWM); 0 where the kernel does not tell.
int64_t peakResidentKb();
/// Starts a new peak (VmHWM) from the resident set now; false where the
/// kernel cannot.
bool resetPeakResident();

/// True in a build with AddressSanitizer.
bool sanitizerBuild();

}  // namespace rel
