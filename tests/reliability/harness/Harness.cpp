/*
 * Runs test bodies in forked children, so that a crash, hang or leak costs one child and not the
 * test program, and gathers their counts. A child writes its figures into a mapping shared with
 * the parent; runChild turns its exit status into a result, runGroup and runCases report failures
 * with a replay command and merge the figures into the totals, and summaryLines and writeFigures
 * print them. Seeded random streams make a run repeatable. The clock, the floating-point mode
 * guard and the resident-memory readings serve the measurements.
 */
#include "harness/Harness.h"

#include "harness/OutputCheck.h"

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cinttypes>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#if defined(__SSE__) || defined(__x86_64__)
#include <xmmintrin.h>
#define VL_HAVE_MXCSR 1
#else
#define VL_HAVE_MXCSR 0
#endif

#if defined(__SANITIZE_ADDRESS__)
// One compiler family predefines the macro, the other answers through __has_feature. Where neither
// applies the value falls to 0 and the leak check in runChild is compiled out.
#define VL_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VL_ASAN 1
#endif
#endif
#ifndef VL_ASAN
#define VL_ASAN 0
#endif

#if VL_ASAN
#include <sanitizer/lsan_interface.h>
#endif

namespace rel {
namespace {

// Advances x by a fixed odd step and scrambles the result, so repeated calls on the same x give a
// series of words.
uint64_t splitmix(uint64_t& x)
{
    uint64_t z = (x += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// FNV-1a with fixed constants: unlike std::hash, it gives a name the same value under any standard
// library, so a replayed seed leads to the same streams.
uint64_t fnv1a(const std::string& text)
{
    uint64_t h = 0xCBF29CE484222325ull;
    for (unsigned char c : text) {
        h ^= c;
        h *= 0x100000001B3ull;
    }
    return h;
}

uint64_t makeSeed()
{
    // Base 0 accepts "0x1F" as well as "31", which the hexadecimal seed printed by replayCommand
    // needs. A value given here is used as it is, 0 included.
    if (const char* text = std::getenv("VL_SEED"); text && *text)
        return std::strtoull(text, nullptr, 0);
    uint64_t seed = 0;
    if (FILE* f = std::fopen("/dev/urandom", "rb")) {
        if (std::fread(&seed, sizeof seed, 1, f) != 1)
            seed = 0;
        std::fclose(f);
    }
    // Zero means that the random device could not be opened or read in full; the clock then
    // supplies the seed.
    if (seed == 0)
        seed = static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    return seed;
}

std::string& programName()
{
    static std::string name = "test_reliability";
    return name;
}

Figures& totals()
{
    static Figures f;
    return f;
}

std::vector<std::function<void()>>& groupEndHooks()
{
    static std::vector<std::function<void()>> hooks;
    return hooks;
}

void runGroupEndHooks()
{
    // The list is moved out before it is walked, so a hook that registers another does not disturb
    // the loop; the new one waits for the next run.
    auto hooks = std::move(groupEndHooks());
    groupEndHooks().clear();
    for (auto& hook : hooks)
        hook();
}

// The figures of the running group. In a child this points into memory
// shared with the parent.
Figures* currentFigures = nullptr;

// Receives what is counted while no child body is running; runGroup and runCases do not merge it
// into the totals.
Figures& localFigures()
{
    static Figures f;
    return f;
}

std::string withCommas(int64_t n)
{
    std::string digits = std::to_string(n < 0 ? -n : n);
    std::string out;
    for (size_t i = 0; i < digits.size(); ++i) {
        // A comma goes in wherever the digits still to come are a multiple of three: for 1234567
        // that is before index 1 and index 4, giving 1,234,567.
        if (i > 0 && (digits.size() - i) % 3 == 0)
            out += ',';
        out += digits[i];
    }
    return n < 0 ? "-" + out : out;
}

}  // namespace

uint64_t runSeed()
{
    static const uint64_t seed = makeSeed();
    return seed;
}

Rng::Rng(uint64_t seed)
{
    uint64_t x = seed;
    // Four successive splitmix outputs come from four different counters through a one-to-one
    // mixing, so at most one word can be zero. The generator needs this, since an all-zero state
    // would yield zeros forever.
    for (uint64_t& word : s)
        word = splitmix(x);
}

uint64_t Rng::next()
{
    auto rotl = [](uint64_t v, int k) { return (v << k) | (v >> (64 - k)); };
    // A step of xoshiro256**. The result and t are both taken from s[1] before the exclusive-ors
    // change it, and the order of those updates is part of the algorithm: swapping them would
    // change the sequence behind a given seed.
    const uint64_t result = rotl(s[1] * 5, 7) * 9;
    const uint64_t t = s[1] << 17;
    s[2] ^= s[0];
    s[3] ^= s[1];
    s[1] ^= s[2];
    s[0] ^= s[3];
    s[2] ^= t;
    s[3] = rotl(s[3], 45);
    return result;
}

// The top 53 bits fit a double exactly, so nothing rounds up: the result lies in [0, 1) and is at
// most 1 - 2^-53.
double Rng::uniform() { return static_cast<double>(next() >> 11) * 0x1.0p-53; }

int Rng::range(int lo, int hi)
{
    // Both ends are included: range(-2, 3) has a span of 6, and a remainder of 5 gives 3. The
    // subtraction is done in 64 bits so that the full int range does not overflow. hi must not be
    // below lo; hi = lo - 1 would make the span 0 and the remainder a division by zero.
    const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(hi) - lo) + 1;
    return static_cast<int>(lo + static_cast<int64_t>(next() % span));
}

// Mixing in the name gives a stream its own sequence, which does not depend on how many numbers
// other streams have drawn.
Rng rngFor(const std::string& stream) { return Rng(runSeed() ^ fnv1a(stream)); }

void Figures::add(const Figures& o)
{
    instances += o.instances;
    editorCycles += o.editorCycles;
    audioSeconds += o.audioSeconds;
    soakSeconds += o.soakSeconds;
    groupFailures += o.groupFailures;
    cellsRun += o.cellsRun;
    cellsPassed += o.cellsPassed;
    inputsTried += o.inputsTried;
    inputCrashes += o.inputCrashes;
    stateChangesOnReject += o.stateChangesOnReject;
    rejectedInputs += o.rejectedInputs;
    // Peaks, levels and ratios are worst cases, so they merge by maximum while counts and seconds
    // add up: growths of 300 and 500 KB merge to 500, not 800.
    peakRssGrowthKb = std::max(peakRssGrowthKb, o.peakRssGrowthKb);
    peakBombRssGrowthKb = std::max(peakBombRssGrowthKb, o.peakBombRssGrowthKb);
    fieldsCompared += o.fieldsCompared;
    fieldDifferences += o.fieldDifferences;
    bytesCompared += o.bytesCompared;
    byteDifferences += o.byteDifferences;
    leakReports += o.leakReports;
    largestRandomLevel = std::max(largestRandomLevel, o.largestRandomLevel);
    loudRandomBlocks += o.loudRandomBlocks;
    denormalSlowdown = std::max(denormalSlowdown, o.denormalSlowdown);
    subnormalOutputs += o.subnormalOutputs;
    largestUngatedClick = std::max(largestUngatedClick, o.largestUngatedClick);
    byDesignAllocations += o.byDesignAllocations;
}

Figures& figures() { return currentFigures ? *currentFigures : localFigures(); }

// Keeps the watcher's own maximum beside the one in the group's figures. A NaN peak fails both
// comparisons and leaves the maxima alone.
void LevelWatch::observe(const CheckResult& r)
{
    if (r.peak > largest)
        largest = r.peak;
    if (r.overLevel > 0)
        ++loudBlocks;
    Figures& f = figures();
    if (r.peak > f.largestRandomLevel)
        f.largestRandomLevel = r.peak;
    if (r.overLevel > 0)
        ++f.loudRandomBlocks;
}

const Figures& totalFigures() { return totals(); }

std::vector<std::string> summaryLines(const Figures& f)
{
    char line[768];
    std::vector<std::string> out;
    // The temporary strings behind c_str() live until the end of the full expression, so they
    // outlast the snprintf call; the same holds for the calls below.
    std::snprintf(line, sizeof line, "load held: %s failures in %s instantiations, %s editor cycles, %.3f h audio%s",
                  withCommas(f.groupFailures).c_str(), withCommas(f.instances).c_str(),
                  withCommas(f.editorCycles).c_str(), f.audioSeconds / 3600.0,
                  f.soakSeconds > 0 ? (", soak " + std::to_string(f.soakSeconds / 60.0) + " min").c_str() : "");
    out.emplace_back(line);
    std::snprintf(line, sizeof line, "faults survived: %s / %s cells", withCommas(f.cellsPassed).c_str(),
                  withCommas(f.cellsRun).c_str());
    out.emplace_back(line);
    std::snprintf(line, sizeof line,
                  "bad inputs tried: %s (%s crashes, hangs or sanitizer reports, %s state changes on reject of %s "
                  "rejected, peak +%.1f MB per input, +%.0f MB per decompression bomb)",
                  withCommas(f.inputsTried).c_str(), withCommas(f.inputCrashes).c_str(),
                  withCommas(f.stateChangesOnReject).c_str(), withCommas(f.rejectedInputs).c_str(),
                  static_cast<double>(f.peakRssGrowthKb) / 1024.0, static_cast<double>(f.peakBombRssGrowthKb) / 1024.0);
    out.emplace_back(line);
    std::snprintf(line, sizeof line,
                  "nothing lost: %s fields round-tripped, %s differences, %s bytes re-saved, %s byte differences, "
                  "%s leak reports%s",
                  withCommas(f.fieldsCompared).c_str(), withCommas(f.fieldDifferences).c_str(),
                  withCommas(f.bytesCompared).c_str(), withCommas(f.byteDifferences).c_str(),
                  withCommas(f.leakReports).c_str(), sanitizerBuild() ? "" : " (no leak checker in this build)");
    out.emplace_back(line);
    std::snprintf(line, sizeof line,
                  "measured against the design (reported, not gated): largest level under random settings %.0f "
                  "(%s blocks beyond the bound), denormal input %.2f x the time of noise, %s subnormal outputs "
                  "without flush-to-zero, largest click of an unsmoothed parameter %.2f, %s render-thread "
                  "allocations of by-design events",
                  f.largestRandomLevel, withCommas(f.loudRandomBlocks).c_str(), f.denormalSlowdown,
                  withCommas(f.subnormalOutputs).c_str(), f.largestUngatedClick,
                  withCommas(f.byDesignAllocations).c_str());
    out.emplace_back(line);
    return out;
}

// Writes one key=value pair per line. The stream's default precision applies, so a floating-point
// figure keeps six significant digits: 12345.678 is written as 12345.7.
void writeFigures(const Figures& f, const std::string& path)
{
    std::ofstream out(path);
    out << "instances=" << f.instances << "\neditorCycles=" << f.editorCycles << "\naudioSeconds=" << f.audioSeconds
        << "\nsoakSeconds=" << f.soakSeconds << "\ngroupFailures=" << f.groupFailures << "\ncellsRun=" << f.cellsRun
        << "\ncellsPassed=" << f.cellsPassed << "\ninputsTried=" << f.inputsTried
        << "\ninputCrashes=" << f.inputCrashes << "\nstateChangesOnReject=" << f.stateChangesOnReject
        << "\nrejectedInputs=" << f.rejectedInputs << "\npeakRssGrowthKb=" << f.peakRssGrowthKb
        << "\npeakBombRssGrowthKb=" << f.peakBombRssGrowthKb
        << "\nfieldsCompared=" << f.fieldsCompared << "\nfieldDifferences=" << f.fieldDifferences
        << "\nbytesCompared=" << f.bytesCompared << "\nbyteDifferences=" << f.byteDifferences
        << "\nleakReports=" << f.leakReports << "\nlargestRandomLevel=" << f.largestRandomLevel
        << "\nloudRandomBlocks=" << f.loudRandomBlocks << "\ndenormalSlowdown=" << f.denormalSlowdown
        << "\nsubnormalOutputs=" << f.subnormalOutputs << "\nlargestUngatedClick=" << f.largestUngatedClick
        << "\nbyDesignAllocations=" << f.byDesignAllocations << "\nsanitizer=" << (sanitizerBuild() ? 1 : 0) << "\n";
}

// The meaning of `detail` depends on the kind: an exit code for Failed, a signal number for
// Crashed.
std::string ChildResult::describe() const
{
    switch (kind) {
    case Passed: return "passed";
    case Failed: return "failed (exit code " + std::to_string(detail) + ")";
    case Crashed: return std::string("crashed (signal ") + std::to_string(detail) + ", " + strsignal(detail) + ")";
    case TimedOut: return "missed its deadline (hang)";
    case Leaked: return "leaked memory (LeakSanitizer report above)";
    case SanitizerReport: return "ended with a sanitizer report (above)";
    }
    return "?";
}

namespace {

// Failed parts (assertions) of the test now running.
int failedParts()
{
    // Outside a running test there is no test info, and the count is 0.
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    if (!info)
        return 0;
    int failed = 0;
    const ::testing::TestResult* result = info->result();
    for (int i = 0; i < result->total_part_count(); ++i)
        failed += result->GetTestPartResult(i).failed();
    return failed;
}

}  // namespace

// Runs body in a forked child and reports how it ended. The parent polls, and kills the child once
// deadlineSeconds has passed or `overdue` returns true. Assertion failures recorded in the child
// stay in its own memory, so the exit code carries them across and the caller has to report them.
ChildResult runChild(double deadlineSeconds, const std::function<void()>& body, Figures* figuresOut,
                     const std::function<bool()>& overdue)
{
    // Must differ from 1 and 2, which the child uses for failures and exceptions, and from
    // kSanitizerExitCode, or the parent would take one ending for another.
    constexpr int kLeakExit = 97;
    // Mapped before the fork, so parent and child see the same pages and counts survive a child
    // that dies.
    void* shared = mmap(nullptr, sizeof(Figures), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (shared == MAP_FAILED) {
        ADD_FAILURE() << "mmap for the child's figures failed";
        return {ChildResult::Failed, -1};
    }
    Figures* childFigures = new (shared) Figures();
    // Text still buffered at the fork would be copied into the child and printed twice.
    std::fflush(stdout);
    std::fflush(stderr);

    const char* noFork = std::getenv("VL_NO_FORK");
    // In this mode the body runs in the calling process: no deadline is watched, and a crash takes
    // the whole program down. Figures and hooks work as in a child.
    if (noFork && std::strcmp(noFork, "1") == 0) {
        Figures* saved = currentFigures;
        currentFigures = childFigures;
        const int failedBefore = failedParts();
        body();
        runGroupEndHooks();
        currentFigures = saved;
        if (figuresOut)
            *figuresOut = *childFigures;
        munmap(shared, sizeof(Figures));
        return {failedParts() > failedBefore ? ChildResult::Failed : ChildResult::Passed, 0};
    }

    // The child fails by failures of its own, not by those the test had
    // before it (an earlier group of the same test).
    const int failedBefore = failedParts();
    const pid_t pid = fork();
    if (pid == 0) {
        currentFigures = childFigures;
        int code = 0;
        // An exception must not leave this block: it would unwind into the copied frames of the
        // test framework, and the child would go on running the parent's tests.
        try {
            body();
        } catch (const std::exception& e) {
            std::fprintf(stdout, "uncaught exception: %s\n", e.what());
            code = 2;
        } catch (...) {
            std::fprintf(stdout, "uncaught exception\n");
            code = 2;
        }
        // Hooks run before the leak check, so that memory they release is not reported as leaked.
        runGroupEndHooks();
        // Compared with the count at the fork, and only while the code is 0, so that an exception
        // keeps its code 2.
        if (code == 0 && failedParts() > failedBefore)
            code = 1;
#if VL_ASAN
        if (__lsan_do_recoverable_leak_check() != 0) {
            ++childFigures->leakReports;
            if (code == 0)
                code = kLeakExit;
        }
#endif
        std::fflush(stdout);
        std::fflush(stderr);
        // Leaves without running the exit handlers and static destructors inherited from the
        // parent. It does not flush stdio either, hence the two flushes before it.
        _exit(code);
    }
    if (pid < 0) {
        munmap(shared, sizeof(Figures));
        ADD_FAILURE() << "fork failed: " << std::strerror(errno);
        return {ChildResult::Failed, -1};
    }

    // The parent watches the deadline and kills a child that overruns it.
    ChildResult result;
    const double deadline = nowSeconds() + deadlineSeconds;
    int status = 0;
    for (;;) {
        const pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid)
            break;
        if (nowSeconds() > deadline || (overdue && overdue())) {
            kill(pid, SIGKILL);
            // Waits for the killed child, so that no zombie process stays behind.
            waitpid(pid, &status, 0);
            result = {ChildResult::TimedOut, 0};
            break;
        }
        usleep(2000);
    }
    // A child killed for its deadline also shows SIGKILL in its status; without this test it would
    // be reported as crashed.
    if (result.kind != ChildResult::TimedOut) {
        if (WIFSIGNALED(status))
            result = {ChildResult::Crashed, WTERMSIG(status)};
        else if (WIFEXITED(status) && WEXITSTATUS(status) == kLeakExit)
            result = {ChildResult::Leaked, kLeakExit};
        else if (WIFEXITED(status) && WEXITSTATUS(status) == kSanitizerExitCode)
            result = {ChildResult::SanitizerReport, kSanitizerExitCode};
        else if (WIFEXITED(status) && WEXITSTATUS(status) != 0)
            result = {ChildResult::Failed, WEXITSTATUS(status)};
    }
    // Copied whatever the ending was, so a crashed child still delivers what it counted before it
    // died.
    if (figuresOut)
        *figuresOut = *childFigures;
    munmap(shared, sizeof(Figures));
    return result;
}

namespace {

// Bad-input groups are named B1..B4: a crash, hang or sanitizer report of
// their child is a crash of the bad-input figure.
bool isBadInputGroup(const std::string& name)
{
    // "B1" matches and "Basic" does not. The cast is needed because isdigit is undefined for
    // negative char values.
    return name.size() > 1 && name[0] == 'B' && std::isdigit(static_cast<unsigned char>(name[1]));
}

bool endedBadly(const ChildResult& r)
{
    return r.kind == ChildResult::Crashed || r.kind == ChildResult::TimedOut || r.kind == ChildResult::SanitizerReport;
}

}  // namespace

// Runs one body as a group in its own child. A leak or a failed assertion counts as a group
// failure; for a bad-input group, a crash, hang or sanitizer report counts as an input crash too.
void runGroup(const std::string& name, double deadlineSeconds, const std::function<void()>& body)
{
    Figures f;
    const ChildResult result = runChild(deadlineSeconds, body, &f);
    if (result.kind != ChildResult::Passed) {
        ++f.groupFailures;
        if (isBadInputGroup(name) && endedBadly(result))
            ++f.inputCrashes;
        ADD_FAILURE() << "group " << name << " " << result.describe() << "\n  seed 0x" << std::hex << runSeed()
                      << std::dec << "\n  replay: " << replayCommand();
    }
    totals().add(f);
}

namespace {

// Where the children of a case run are; in memory shared with the parent.
struct CaseProgress {
    int count = -1;          ///< the number of cases, once a child's set-up told
    int next = 0;            ///< the first case not yet finished
    int current = -1;        ///< the case running, -1 before the first
    double started = 0.0;    ///< when it started
    double deadline = 0.0;   ///< its seconds
    char name[200] = {};     ///< its name
    int overMemory = 0;      ///< cases that grew the peak resident set beyond their limit
};

}  // namespace

// Runs numbered cases in as few children as their endings allow. One child works through the cases
// until it ends; if it ended inside a case, that case is reported and a new child starts at the
// one after it. If case 3 of 10 crashes, current and next are both 3, next becomes 4, and the
// second child runs cases 4 to 9.
void runCases(const std::string& group, const CaseRun& run, Figures* figuresOut)
{
    void* shared = mmap(nullptr, sizeof(CaseProgress), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (shared == MAP_FAILED) {
        ADD_FAILURE() << "mmap for the case progress failed";
        return;
    }
    CaseProgress* progress = new (shared) CaseProgress();
    auto nameOf = [&run](int i) { return run.name ? run.name(i) : "case " + std::to_string(i); };
    Figures total;
    bool failed = false;
    while (progress->count < 0 || progress->next < progress->count) {
        // Back to -1 before each child, so that overdue() does not measure the new set-up against
        // the start time of the last child's case.
        progress->current = -1;
        auto body = [&] {
            // Set-up runs again in each child, because what an earlier child built was lost with
            // its process.
            progress->count = run.setup();
            for (int i = progress->next; i < progress->count; ++i) {
                const std::string name = nameOf(i);
                // The name is copied into the shared array because the parent cannot read the
                // child's std::string; names beyond 199 characters are cut.
                std::snprintf(progress->name, sizeof progress->name, "%s", name.c_str());
                const bool measured = resetPeakResident();
                const int64_t before = residentKb();
                progress->deadline = run.deadlineSeconds ? run.deadlineSeconds(i) : 10.0;
                progress->started = nowSeconds();
                // Set after the deadline and start time, which overdue() consults once this is not
                // negative.
                progress->current = i;
                run.body(i);
                // Without a reset the peak could stem from an earlier case, so the growth then
                // counts as 0 and no limit is applied.
                const int64_t grown = measured ? std::max<int64_t>(0, peakResidentKb() - before) : 0;
                int64_t& peak = run.isBomb && run.isBomb(i) ? figures().peakBombRssGrowthKb : figures().peakRssGrowthKb;
                peak = std::max(peak, grown);
                if (run.memoryLimitKb && grown > run.memoryLimitKb(i)) {
                    ++progress->overMemory;
                    std::printf("%s: %s: the peak resident set grew by %lld MB (limit %lld MB)\n", group.c_str(),
                                name.c_str(), static_cast<long long>(grown / 1024),
                                static_cast<long long>(run.memoryLimitKb(i) / 1024));
                }
                // Moves on only after the case and its memory check are done, so a child that dies
                // in the body leaves next equal to current.
                progress->next = i + 1;
            }
        };
        auto overdue = [progress] {
            return progress->current >= 0 && nowSeconds() - progress->started > progress->deadline;
        };
        Figures f;
        // The child's own deadline covers its set-up; each case has its own.
        const ChildResult result = runChild(3600.0, body, &f, overdue);
        total.add(f);
        if (result.kind == ChildResult::Passed)
            continue;
        failed = true;
        if (progress->count >= 0 && progress->next >= progress->count)
            continue;  // every case ran; the child's own checks (or LeakSanitizer) reported the failure
        const int at = progress->current;
        // Either set-up failed, with current still -1, or the last started case had already
        // finished. No case can be blamed and skipped, so the loop stops instead of meeting the
        // same failure again.
        if (at < progress->next) {
            ADD_FAILURE() << "group " << group << " " << result.describe() << " outside its cases (at case "
                          << progress->next << ")\n  replay: " << replayCommand();
            break;
        }
        // It ended inside case `at`: that case failed, the next child goes on after it.
        if (endedBadly(result))
            ++total.inputCrashes;
        // The artifact is written in a child of its own, after a fresh set-up. Its result is
        // ignored, so a crash while saving does not stop the remaining cases.
        if (run.artifact)
            runChild(120.0, [&] {
                run.setup();
                run.artifact(at);
            }, nullptr);
        ADD_FAILURE() << group << ": " << progress->name << " " << result.describe() << "\n  seed 0x" << std::hex
                      << runSeed() << std::dec << "\n  replay: " << replayCommand();
        progress->next = at + 1;
    }
    if (progress->overMemory > 0) {
        failed = true;
        ADD_FAILURE() << group << ": " << progress->overMemory << " cases grew the peak resident set beyond their limit";
    }
    // However many cases failed, the group counts as one failure.
    if (failed) {
        ++total.groupFailures;
        ADD_FAILURE() << "group " << group << " failed (above)\n  seed 0x" << std::hex << runSeed() << std::dec
                      << "\n  replay: " << replayCommand();
    }
    // A caller that asks for the figures gets them instead of the totals and has to merge them
    // itself.
    if (figuresOut)
        *figuresOut = total;
    else
        totals().add(total);
    munmap(shared, sizeof(CaseProgress));
}

// A hook registered inside a body belongs to that child and runs there once the body is over; a
// crash or a kill skips it.
void atGroupEnd(std::function<void()> cleanup) { groupEndHooks().push_back(std::move(cleanup)); }

std::string replayCommand()
{
    std::ostringstream out;
    out << "VL_SEED=0x" << std::hex << runSeed() << std::dec << " " << programName();
    // Outside a running test the command carries the seed and program name without a filter.
    if (const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info())
        out << " --gtest_filter=" << info->test_suite_name() << "." << info->name();
    return out.str();
}

std::string saveArtifact(const std::string& name, const void* data, size_t size)
{
    const char* folder = std::getenv("VL_ARTIFACTS");
    const std::string dir = folder && *folder ? folder : "reliability-artifacts";
    // The result is ignored because the folder may exist already; a single level is created, so
    // parent folders must be there.
    mkdir(dir.c_str(), 0755);
    char prefix[32];
    // The seed is padded to 16 digits, so 0x2a becomes 000000000000002a-. The same seed and name
    // overwrite the earlier file.
    std::snprintf(prefix, sizeof prefix, "%016" PRIx64 "-", runSeed());
    const std::string path = dir + "/" + prefix + name;
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        if (size)
            std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    return path;
}

void setProgramName(const std::string& argv0) { programName() = argv0; }

double nowSeconds()
{
    // The steady clock does not jump with changes of the system time, and parent and child read
    // the same one: runCases compares a start time stored by the child with the parent's own
    // reading.
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

double renderDeadlineSeconds(int frames, double sampleRate)
{
    const double block = sampleRate > 0 ? frames / sampleRate : 0.0;
    const double limit = 50.0 * block;
    // Fifty times the block's duration, but no less than half a second: 512 frames at 44100 Hz
    // allow about 0.58 s, while 64 frames at 48000 Hz would give 0.067 s and get 0.5 s.
    return limit > 0.5 ? limit : 0.5;
}

FpuMode::FpuMode(bool flushToZero)
{
#if VL_HAVE_MXCSR
    // The register belongs to the thread, so the object must be destroyed on the thread that made
    // it, and nested ones in reverse order. The whole register is kept, so the destructor also
    // restores rounding mode and exception flags.
    saved = _mm_getcsr();
    const unsigned bits = 0x8040u;  // FTZ (bit 15) and DAZ (bit 6)
    _mm_setcsr(flushToZero ? (saved | bits) : (saved & ~bits));
#else
    (void)flushToZero;
#endif
}

FpuMode::~FpuMode()
{
#if VL_HAVE_MXCSR
    _mm_setcsr(saved);
#endif
}

bool FpuMode::available() { return VL_HAVE_MXCSR != 0; }

bool FpuMode::flushing()
{
#if VL_HAVE_MXCSR
    // Both bits have to be set; with just one of them the answer is false.
    return (_mm_getcsr() & 0x8040u) == 0x8040u;
#else
    return false;
#endif
}

int64_t residentKb()
{
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    // The second field of statm counts pages: with 4096-byte pages, 2560 of them make 10240 KB. A
    // file that cannot be read gives 0.
    return static_cast<int64_t>(resident) * (sysconf(_SC_PAGESIZE) / 1024);
}

namespace {

int64_t statusField(const char* field)
{
    int64_t kb = 0;
    if (FILE* f = std::fopen("/proc/self/status", "r")) {
        char line[256];
        const size_t n = std::strlen(field);
        while (std::fgets(line, sizeof line, f))
            if (std::strncmp(line, field, n) == 0) {
                // atoll skips the blanks after the name and stops at the unit, so "VmHWM:   12345
                // kB" gives 12345. Callers pass the colon too, so that a longer field name cannot
                // match.
                kb = std::atoll(line + n);
                break;
            }
        std::fclose(f);
    }
    return kb;
}

}  // namespace

int64_t peakResidentKb() { return statusField("VmHWM:"); }

// Writing 5 to clear_refs makes the kernel lower the peak resident set to the current one. Returns
// false where that is not possible, and runCases then skips its measurement.
bool resetPeakResident()
{
    FILE* f = std::fopen("/proc/self/clear_refs", "w");
    if (!f)
        return false;
    const bool ok = std::fputs("5", f) >= 0;
    // The text is buffered and reaches the kernel at fclose, so its result counts as well. It
    // stands first in the expression so that the file is closed even when fputs failed.
    return std::fclose(f) == 0 && ok;
}

// Reports AddressSanitizer alone; summaryLines uses it to say whether a leak count of zero was
// checked.
bool sanitizerBuild() { return VL_ASAN != 0; }

}  // namespace rel
