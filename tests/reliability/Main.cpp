// The reliability suite's entry: prints the run's seed first, runs the test
// groups (each in its own child process) and prints the four figures.
// VL_FIGURES_OUT=path also writes them as key=value lines; VL_FIGURES_DIR=dir
// writes them to dir/figures-<pid>.fig (one file per process, for runs of
// several slices at once).
#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>

#include "harness/Harness.h"

// A sanitizer that ends a child with a report exits with a code of its own
// (rel::kSanitizerExitCode), so the harness tells the report from a failed
// check.
static_assert(rel::kSanitizerExitCode == 98, "the options below say 98");
extern "C" const char* __asan_default_options() { return "exitcode=98"; }
extern "C" const char* __ubsan_default_options() { return "exitcode=98:print_stacktrace=1"; }

int main(int argc, char** argv)
{
    rel::setProgramName(argv[0]);
    std::printf("reliability seed: 0x%016" PRIx64 " (replay the run: VL_SEED=0x%016" PRIx64 " %s)\n",
                rel::runSeed(), rel::runSeed(), argv[0]);
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    for (const std::string& line : rel::summaryLines(rel::totalFigures()))
        std::printf("%s\n", line.c_str());
    if (const char* path = std::getenv("VL_FIGURES_OUT"); path && *path)
        rel::writeFigures(rel::totalFigures(), path);
    if (const char* dir = std::getenv("VL_FIGURES_DIR"); dir && *dir)
        rel::writeFigures(rel::totalFigures(), std::string(dir) + "/figures-" + std::to_string(getpid()) + ".fig");
    return result;
}
