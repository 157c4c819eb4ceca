#include "harness/Harness.h"

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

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

uint64_t splitmix(uint64_t& x)
{
    uint64_t z = (x += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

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
    if (const char* text = std::getenv("VL_SEED"); text && *text)
        return std::strtoull(text, nullptr, 0);
    uint64_t seed = 0;
    if (FILE* f = std::fopen("/dev/urandom", "rb")) {
        if (std::fread(&seed, sizeof seed, 1, f) != 1)
            seed = 0;
        std::fclose(f);
    }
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
    auto hooks = std::move(groupEndHooks());
    groupEndHooks().clear();
    for (auto& hook : hooks)
        hook();
}

// The figures of the running group. In a child this points into memory
// shared with the parent.
Figures* currentFigures = nullptr;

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
    for (uint64_t& word : s)
        word = splitmix(x);
}

uint64_t Rng::next()
{
    auto rotl = [](uint64_t v, int k) { return (v << k) | (v >> (64 - k)); };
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

double Rng::uniform() { return static_cast<double>(next() >> 11) * 0x1.0p-53; }

int Rng::range(int lo, int hi)
{
    const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(hi) - lo) + 1;
    return static_cast<int>(lo + static_cast<int64_t>(next() % span));
}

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
    if (o.peakRssGrowthKb > peakRssGrowthKb)
        peakRssGrowthKb = o.peakRssGrowthKb;
    fieldsCompared += o.fieldsCompared;
    fieldDifferences += o.fieldDifferences;
    bytesCompared += o.bytesCompared;
    byteDifferences += o.byteDifferences;
    leakReports += o.leakReports;
}

Figures& figures() { return currentFigures ? *currentFigures : localFigures(); }

const Figures& totalFigures() { return totals(); }

std::vector<std::string> summaryLines(const Figures& f)
{
    char line[512];
    std::vector<std::string> out;
    std::snprintf(line, sizeof line, "load held: %s failures in %s instantiations, %s editor cycles, %.3f h audio%s",
                  withCommas(f.groupFailures).c_str(), withCommas(f.instances).c_str(),
                  withCommas(f.editorCycles).c_str(), f.audioSeconds / 3600.0,
                  f.soakSeconds > 0 ? (", soak " + std::to_string(f.soakSeconds / 60.0) + " min").c_str() : "");
    out.emplace_back(line);
    std::snprintf(line, sizeof line, "faults survived: %s / %s cells", withCommas(f.cellsPassed).c_str(),
                  withCommas(f.cellsRun).c_str());
    out.emplace_back(line);
    std::snprintf(line, sizeof line,
                  "bad inputs tried: %s (%s crashes, %s state changes on reject of %s rejected, peak +%.0f MB)",
                  withCommas(f.inputsTried).c_str(), withCommas(f.inputCrashes).c_str(),
                  withCommas(f.stateChangesOnReject).c_str(), withCommas(f.rejectedInputs).c_str(),
                  static_cast<double>(f.peakRssGrowthKb) / 1024.0);
    out.emplace_back(line);
    std::snprintf(line, sizeof line,
                  "nothing lost: %s fields round-tripped, %s differences, %s bytes re-saved, %s byte differences, "
                  "%s leak reports%s",
                  withCommas(f.fieldsCompared).c_str(), withCommas(f.fieldDifferences).c_str(),
                  withCommas(f.bytesCompared).c_str(), withCommas(f.byteDifferences).c_str(),
                  withCommas(f.leakReports).c_str(), sanitizerBuild() ? "" : " (no leak checker in this build)");
    out.emplace_back(line);
    return out;
}

void writeFigures(const Figures& f, const std::string& path)
{
    std::ofstream out(path);
    out << "instances=" << f.instances << "\neditorCycles=" << f.editorCycles << "\naudioSeconds=" << f.audioSeconds
        << "\nsoakSeconds=" << f.soakSeconds << "\ngroupFailures=" << f.groupFailures << "\ncellsRun=" << f.cellsRun
        << "\ncellsPassed=" << f.cellsPassed << "\ninputsTried=" << f.inputsTried
        << "\ninputCrashes=" << f.inputCrashes << "\nstateChangesOnReject=" << f.stateChangesOnReject
        << "\nrejectedInputs=" << f.rejectedInputs << "\npeakRssGrowthKb=" << f.peakRssGrowthKb
        << "\nfieldsCompared=" << f.fieldsCompared << "\nfieldDifferences=" << f.fieldDifferences
        << "\nbytesCompared=" << f.bytesCompared << "\nbyteDifferences=" << f.byteDifferences
        << "\nleakReports=" << f.leakReports << "\nsanitizer=" << (sanitizerBuild() ? 1 : 0) << "\n";
}

std::string ChildResult::describe() const
{
    switch (kind) {
    case Passed: return "passed";
    case Failed: return "failed (exit code " + std::to_string(detail) + ")";
    case Crashed: return std::string("crashed (signal ") + std::to_string(detail) + ", " + strsignal(detail) + ")";
    case TimedOut: return "missed its deadline (hang)";
    case Leaked: return "leaked memory (LeakSanitizer report above)";
    }
    return "?";
}

ChildResult runChild(double deadlineSeconds, const std::function<void()>& body, Figures* figuresOut)
{
    constexpr int kLeakExit = 97;
    void* shared = mmap(nullptr, sizeof(Figures), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (shared == MAP_FAILED) {
        ADD_FAILURE() << "mmap for the child's figures failed";
        return {ChildResult::Failed, -1};
    }
    Figures* childFigures = new (shared) Figures();
    std::fflush(stdout);
    std::fflush(stderr);

    const char* noFork = std::getenv("VL_NO_FORK");
    if (noFork && std::strcmp(noFork, "1") == 0) {
        Figures* saved = currentFigures;
        currentFigures = childFigures;
        const bool failedBefore = ::testing::Test::HasFailure();
        body();
        runGroupEndHooks();
        currentFigures = saved;
        if (figuresOut)
            *figuresOut = *childFigures;
        munmap(shared, sizeof(Figures));
        return {(!failedBefore && ::testing::Test::HasFailure()) ? ChildResult::Failed : ChildResult::Passed, 0};
    }

    const pid_t pid = fork();
    if (pid == 0) {
        currentFigures = childFigures;
        int code = 0;
        try {
            body();
        } catch (const std::exception& e) {
            std::fprintf(stdout, "uncaught exception: %s\n", e.what());
            code = 2;
        } catch (...) {
            std::fprintf(stdout, "uncaught exception\n");
            code = 2;
        }
        runGroupEndHooks();
        if (code == 0 && ::testing::Test::HasFailure())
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
        if (nowSeconds() > deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            result = {ChildResult::TimedOut, 0};
            break;
        }
        usleep(2000);
    }
    if (result.kind != ChildResult::TimedOut) {
        if (WIFSIGNALED(status))
            result = {ChildResult::Crashed, WTERMSIG(status)};
        else if (WIFEXITED(status) && WEXITSTATUS(status) == kLeakExit)
            result = {ChildResult::Leaked, kLeakExit};
        else if (WIFEXITED(status) && WEXITSTATUS(status) != 0)
            result = {ChildResult::Failed, WEXITSTATUS(status)};
    }
    if (figuresOut)
        *figuresOut = *childFigures;
    munmap(shared, sizeof(Figures));
    return result;
}

void runGroup(const std::string& name, double deadlineSeconds, const std::function<void()>& body)
{
    Figures f;
    const ChildResult result = runChild(deadlineSeconds, body, &f);
    if (result.kind != ChildResult::Passed) {
        ++f.groupFailures;
        ADD_FAILURE() << "group " << name << " " << result.describe() << "\n  seed 0x" << std::hex << runSeed()
                      << std::dec << "\n  replay: " << replayCommand();
    }
    totals().add(f);
}

void atGroupEnd(std::function<void()> cleanup) { groupEndHooks().push_back(std::move(cleanup)); }

std::string replayCommand()
{
    std::ostringstream out;
    out << "VL_SEED=0x" << std::hex << runSeed() << std::dec << " " << programName();
    if (const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info())
        out << " --gtest_filter=" << info->test_suite_name() << "." << info->name();
    return out.str();
}

std::string saveArtifact(const std::string& name, const void* data, size_t size)
{
    const char* folder = std::getenv("VL_ARTIFACTS");
    const std::string dir = folder && *folder ? folder : "reliability-artifacts";
    mkdir(dir.c_str(), 0755);
    char prefix[32];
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
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

double renderDeadlineSeconds(int frames, double sampleRate)
{
    const double block = sampleRate > 0 ? frames / sampleRate : 0.0;
    const double limit = 50.0 * block;
    return limit > 0.5 ? limit : 0.5;
}

FpuMode::FpuMode(bool flushToZero)
{
#if VL_HAVE_MXCSR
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
    return static_cast<int64_t>(resident) * (sysconf(_SC_PAGESIZE) / 1024);
}

bool sanitizerBuild() { return VL_ASAN != 0; }

}  // namespace rel
