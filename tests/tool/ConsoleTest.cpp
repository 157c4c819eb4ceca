// The filter of the module's standard error: exactly the per-block transport
// line is dropped; everything else, a sanitizer's report above all, reaches
// the real standard error, even when the process dies before the filter ends.
#include "ToolTestSupport.h"

#include "simhost/tool/Console.h"

#include <chrono>
#include <cstring>
#include <thread>

using tooltest::ScratchFolder;
using tooltest::slurp;
using vltool::ModuleStderrFilter;

namespace {

void put(const std::string& text)
{
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = write(2, text.data() + done, text.size() - done);
        if (n <= 0)
            return;
        done += static_cast<size_t>(n);
    }
}

/// What reaches standard error of the texts, each written with one call,
/// while a filter lives.
std::string filtered(const std::vector<std::string>& texts, const ScratchFolder& dir)
{
    const std::string path = dir.path("stderr");
    const int file = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int real = dup(2);
    dup2(file, 2);
    close(file);
    {
        ModuleStderrFilter filter;
        for (const std::string& t : texts)
            put(t);
    }
    dup2(real, 2);
    close(real);
    return slurp(path);
}

} // namespace

TEST(ModuleStderr, ExactlyTheTransportLineIsDropped)
{
    ScratchFolder dir;
    const struct {
        const char* line;
        bool dropped;
    } cases[] = {
        {"bar: 1, beat: 1, ticks: 0\n", true},
        {"bar: -3, beat: 2, ticks: -123456789012\n", true},
        {"bar: 12, beat: 4, ticks: 959999\n", true},
        {"bar: 1, beat: 1, ticks: 0 \n", false},
        {"bar: 1, beat: 1\n", false},
        {"bar: , beat: 1, ticks: 0\n", false},
        {"xbar: 1, beat: 1, ticks: 0\n", false},
        {"==4242==ERROR: AddressSanitizer: heap-use-after-free on address 0x602000000010\n", false},
        {"bar: 1, beat: 1, ticks: 0==4242==ERROR: AddressSanitizer\n", false},
        {"effect.cpp:12:3: runtime error: signed integer overflow\n", false},
    };
    std::vector<std::string> texts;
    std::string kept;
    for (const auto& c : cases) {
        texts.push_back(c.line);
        if (!c.dropped)
            kept += c.line;
    }
    EXPECT_EQ(filtered(texts, dir), kept);
    // Split anywhere, and a last line without its line feed.
    const std::string all = "bar: 7, beat: 3, ticks: 42\nkept line\nbar: 8, beat: 1, ticks: 0\nlast";
    std::vector<std::string> bytes;
    for (char c : all)
        bytes.emplace_back(1, c);
    EXPECT_EQ(filtered(bytes, dir), "kept line\nlast");
    const std::string longLine(10000, 'x');
    EXPECT_EQ(filtered({longLine + "\n", "bar: 1, beat: 1, ticks: 1\n"}, dir), longLine + "\n");
}

TEST(ModuleStderr, AReportWrittenJustBeforeTheProcessDiesStillArrives)
{
    ScratchFolder dir;
    const std::string path = dir.path("stderr");
    const std::string report = "==4242==ERROR: AddressSanitizer: stack-buffer-overflow\n    #0 0x1 in render";
    const pid_t pid = fork();
    if (pid == 0) {
        const int file = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(file, 2);
        auto* filter = new ModuleStderrFilter;
        put("bar: 1, beat: 1, ticks: 0\n");
        put(report);
        (void)filter;
        _exit(1); // dies as a sanitizer ends the process: the filter never ends
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    std::string got;
    for (int i = 0; i < 500 && got != report; ++i) {
        got = slurp(path);
        if (got != report)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(got, report);
}
