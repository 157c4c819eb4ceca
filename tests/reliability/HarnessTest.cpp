// The harness's own checks: the output check sees each kind of bad output,
// the allocation counter sees C and C++ allocations inside a render scope
// only, and a child that crashes, aborts, fails or hangs is reported as such.
#include <gtest/gtest.h>
#include <gtest/gtest-spi.h>

#include <sys/mman.h>

#include <csignal>
#include <cmath>
#include <cfloat>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>
#include <unistd.h>

#include "harness/AllocCounter.h"
#include "harness/Harness.h"
#include "harness/OutputCheck.h"

namespace rel {
namespace {

TEST(Harness, OutputCheckFindsEachFault)
{
    struct Case {
        const char* what;
        void (*spoil)(Buffers& out, Buffers& inAfter);
        bool flushToZero;
        bool expectOk;
    };
    const Case cases[] = {
        {"clean", [](Buffers&, Buffers&) {}, true, true},
        {"unwritten", [](Buffers& o, Buffers&) { o.channel(1)[7] = unwrittenMarker(); }, true, false},
        {"nan", [](Buffers& o, Buffers&) { o.channel(0)[3] = std::nanf(""); }, true, false},
        {"inf", [](Buffers& o, Buffers&) { o.channel(0)[0] = -INFINITY; }, true, false},
        {"subnormal ftz on", [](Buffers& o, Buffers&) { o.channel(0)[5] = FLT_MIN / 4; }, true, false},
        {"subnormal ftz off", [](Buffers& o, Buffers&) { o.channel(0)[5] = FLT_MIN / 4; }, false, true},
        {"level", [](Buffers& o, Buffers&) { o.channel(1)[9] = 256.5f; }, true, false},
        {"input changed", [](Buffers&, Buffers& i) { i.channel(0)[2] += 1.0f; }, true, false},
        {"output canary", [](Buffers& o, Buffers&) { o.channel(0)[16] = 0.0f; }, true, false},
        {"input canary", [](Buffers&, Buffers& i) { i.channel(1)[-1] = 0.0f; }, true, false},
    };
    for (const Case& c : cases) {
        Buffers out(2, 16), before(2, 16);
        out.fill(0.25f);
        before.fill(0.5f);
        Buffers after = before;
        c.spoil(out, after);
        const CheckResult r = checkOutput(out, 2, 16, &before, &after, c.flushToZero);
        EXPECT_EQ(r.ok(), c.expectOk) << c.what << ": " << r.first;
    }
}

// The pointers escape through a volatile sink so that the compiler cannot
// drop a malloc/free pair.
void* volatile sink;

TEST(Harness, AllocationCounterSeesMallocAndNewInsideRenderOnly)
{
    if (!alloc::available())
        GTEST_SKIP() << "sanitizer build: the allocator is not interposed";
    const int64_t start = alloc::count();
    void* outside = std::malloc(64);
    sink = outside;
    const int64_t afterOutside = alloc::count();
    int64_t inside = 0;
    {
        alloc::RenderScope scope;
        void* p = std::malloc(32);
        sink = p;
        void* q = std::calloc(4, 8);
        sink = q;
        p = std::realloc(p, 4096);
        sink = p;
        int* r = new int[10];
        sink = r;
        void* a = nullptr;
        if (posix_memalign(&a, 64, 128) == 0)
            sink = a;
        inside = alloc::count() - start;
        std::free(a);
        std::free(q);
        std::free(p);
        delete[] r;
    }
    std::free(outside);
    EXPECT_EQ(afterOutside, start);
    EXPECT_EQ(inside, 5);
    EXPECT_EQ(alloc::count() - start, 5);
}

TEST(Harness, ChildEndingsAreTellable)
{
    struct Case {
        const char* what;
        std::function<void()> body;
        ChildResult::Kind expected;
    };
    const Case cases[] = {
        {"passes", [] {}, ChildResult::Passed},
        {"gtest failure", [] { ADD_FAILURE() << "(expected: the harness's own test of a failing child)"; },
         ChildResult::Failed},
        {"abort", [] { std::abort(); }, ChildResult::Crashed},
        {"segfault", [] { std::raise(SIGSEGV); }, ChildResult::Crashed},
        {"throws", [] { throw std::runtime_error("(expected)"); }, ChildResult::Failed},
        {"hangs", [] { for (;;) pause(); }, ChildResult::TimedOut},
    };
    if (std::getenv("VL_NO_FORK"))
        GTEST_SKIP() << "runs children";
    for (const Case& c : cases) {
        Figures f;
        const ChildResult r = runChild(c.expected == ChildResult::TimedOut ? 0.3 : 30.0, c.body, &f);
        // A sanitizer catches a segfault itself, reports it and exits with its own code.
        const bool caughtBySanitizer = sanitizerBuild() && c.expected == ChildResult::Crashed
            && r.kind == ChildResult::SanitizerReport;
        EXPECT_TRUE(r.kind == c.expected || caughtBySanitizer) << c.what << ": " << r.describe();
    }
}

TEST(Harness, ChildFiguresReachTheParentEvenAfterACrash)
{
    if (std::getenv("VL_NO_FORK"))
        GTEST_SKIP() << "runs children";
    Figures f;
    const ChildResult r = runChild(30.0, [] {
        figures().cellsRun += 3;
        figures().cellsPassed += 2;
        std::abort();
    }, &f);
    EXPECT_EQ(r.kind, ChildResult::Crashed);
    EXPECT_EQ(f.cellsRun, 3);
    EXPECT_EQ(f.cellsPassed, 2);
}

// Bad-input cases run one after the other in children: a case that
// crashes, trips a sanitizer or hangs is one crash of the figure and the run
// goes on with the next case in a new child; a case that grows the peak
// resident set beyond its limit fails the group; the other cases run once.
TEST(Harness, CasesThatCrashHangOrGrowAreCountedAndTheRunGoesOn)
{
    if (std::getenv("VL_NO_FORK"))
        GTEST_SKIP() << "runs children";
    enum What { Fine, Aborts, Segfaults, Hangs, Grows };
    struct Run {
        std::vector<What> cases;
        int64_t crashes;
        bool fails;
    };
    const Run runs[] = {
        {{Fine, Fine, Fine}, 0, false},
        {{Fine, Aborts, Fine}, 1, true},
        {{Hangs, Fine, Segfaults, Fine}, 2, true},
        {{Fine, Grows, Fine}, 0, true},
    };
    // Which cases ran to their end, in memory the children share.
    void* shared = mmap(nullptr, sizeof(int) * 8, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(shared, MAP_FAILED);
    int* finished = static_cast<int*>(shared);
    for (const Run& r : runs) {
        std::fill(finished, finished + 8, 0);
        CaseRun run;
        run.setup = [&r] { return static_cast<int>(r.cases.size()); };
        // Short for the hang only, so that a loaded machine cannot make a
        // slow case look like one.
        run.deadlineSeconds = [&r](int i) { return r.cases[static_cast<size_t>(i)] == Hangs ? 0.3 : 60.0; };
        run.memoryLimitKb = [](int) { return int64_t{64} * 1024; };
        run.body = [&](int i) {
            ++figures().inputsTried;
            switch (r.cases[static_cast<size_t>(i)]) {
            case Fine: break;
            case Aborts: std::abort();
            case Segfaults: std::raise(SIGSEGV); break;
            case Hangs: for (;;) pause();
            case Grows: {
                std::vector<char> big(size_t{100} << 20, 1);
                sink = big.data();
                break;
            }
            }
            ++finished[i];
        };
        Figures f;
        ::testing::TestPartResultArray failures;
        {
            ::testing::ScopedFakeTestPartResultReporter reporter(
                ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &failures);
            runCases("harness cases", run, &f);
        }
        const std::string at = "run of " + std::to_string(r.cases.size()) + " cases with " + std::to_string(r.crashes)
            + " crashes";
        EXPECT_EQ(f.inputCrashes, r.crashes) << at;
        EXPECT_EQ(f.inputsTried, static_cast<int64_t>(r.cases.size())) << at;
        EXPECT_EQ(f.groupFailures, r.fails ? 1 : 0) << at;
        EXPECT_EQ(failures.size() > 0, r.fails) << at;
        for (size_t i = 0; i < r.cases.size(); ++i) {
            const bool ends = r.cases[i] == Fine || r.cases[i] == Grows;
            EXPECT_EQ(finished[i], ends ? 1 : 0) << at << ", case " << i;
            if (r.cases[i] == Grows) {
                EXPECT_GE(f.peakRssGrowthKb, 90 * 1024) << at;
            }
        }
    }
    munmap(shared, sizeof(int) * 8);
}

TEST(Harness, StreamsReplayFromTheSeed)
{
    Rng a = rngFor("stream"), b = rngFor("stream"), c = rngFor("other");
    bool differs = false;
    for (int i = 0; i < 8; ++i) {
        const uint64_t x = a.next();
        EXPECT_EQ(x, b.next());
        differs = differs || x != c.next();
    }
    EXPECT_TRUE(differs);
}

TEST(Harness, FlushToZeroModeFlushes)
{
    if (!FpuMode::available())
        GTEST_SKIP() << "no MXCSR on this machine";
    volatile float tiny = FLT_MIN;
    {
        FpuMode on(true);
        EXPECT_TRUE(FpuMode::flushing());
        volatile float half = tiny / 2.0f;
        EXPECT_EQ(half, 0.0f);
    }
    {
        FpuMode off(false);
        EXPECT_FALSE(FpuMode::flushing());
        volatile float half = tiny / 2.0f;
        EXPECT_EQ(std::fpclassify(half), FP_SUBNORMAL);
    }
}

}  // namespace
}  // namespace rel
