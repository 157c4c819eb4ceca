// The harness's own checks: the output check sees each kind of bad output,
// the allocation counter sees C and C++ allocations inside a render scope
// only, and a child that crashes, aborts, fails or hangs is reported as such.
#include <gtest/gtest.h>

#include <csignal>
#include <cmath>
#include <cfloat>
#include <cstdlib>
#include <cstring>
#include <memory>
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
        // A sanitizer catches a segfault itself, reports it and exits with 1.
        const bool caughtBySanitizer = sanitizerBuild() && c.expected == ChildResult::Crashed
            && r.kind == ChildResult::Failed;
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
